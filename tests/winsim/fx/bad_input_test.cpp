// Hostile and broken input: every case ends in an error message, never a crash, a hang or a
// recursion as deep as the input.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "fx_test_support.h"

namespace {

// Concatenates count copies of text. reserve sizes the result once, since the cases below repeat
// short pieces thousands of times.
std::string Repeat(const std::string& text, int count) {
  std::string result;
  result.reserve(text.size() * static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) result += text;
  return result;
}

// The first 256 bytes are 0 through 255 in order, so a zero byte comes first and the expected
// error is at (1,1), naming the zero character. The remaining 3840 bytes come from the generator
// below.
std::string Junk() {
  // A fixed pseudo-random byte soup, with every byte value present.
  std::string junk;
  unsigned state = 12345;
  for (int i = 0; i < 4096; ++i) {
    // A linear congruential step. Unsigned arithmetic wraps modulo 2^32, and bits 16 to 23 of the
    // state give the next byte.
    state = state * 1103515245u + 12345u;
    junk += static_cast<char>(i < 256 ? i : (state >> 16) & 0xFF);
  }
  return junk;
}

// One bad-input case. name becomes the test name suffix, text is the main file, files holds
// include files by name, and errors is the exact formatted output expected.
struct Case {
  const char* name;
  std::string text;
  std::map<std::string, std::string> files;
  std::string errors;
};

class BadInput : public testing::TestWithParam<Case> {};

TEST_P(BadInput, GivesAnError) {
  // Errors parses text with the given include files and returns its diagnostics as formatted
  // lines.
  EXPECT_EQ(fxtest::Errors(GetParam().text, GetParam().files), GetParam().errors);
}

// Shared by every nesting case; each case prepends the location of the token that goes one level
// past the limit.
const std::string kNesting = "error X3504: nesting deeper than 128 levels\n";

// In ParenthesesInAnExpression, "float a = " is 10 characters, so the i-th '(' sits at column 10 +
// i and the error at column 139 is the 129th, one past 128 levels. The same holds for both brace
// cases. With two-character pieces, the i-th '-' or macro O is at 9 + 2i, giving 267, and the i-th
// '?' is at 9 + 4i, giving 525. In LongLineOfOperators, 4096 copies of "1+" end at column 8202, so
// the ';' is at 8203. The include cycle is reported at the include line of b.fxh.
INSTANTIATE_TEST_SUITE_P(
    Cases, BadInput,
    testing::Values(
        Case{"BinaryJunk", Junk(), {}, "test.fx(1,1): error X3000: syntax error: invalid character '\\000'\n"},
        Case{"HighBytes", "float \x82\xa0 = 1;", {},
             "test.fx(1,7): error X3000: syntax error: unexpected token '\x82'\n"},
        Case{"UnterminatedComment", "float a;\n/* never closed", {},
             "test.fx(2,1): error X3000: syntax error: unterminated comment\n"},
        Case{"UnterminatedString", "string s = \"never closed", {},
             "test.fx(1,12): error X3000: syntax error: unterminated string\n"},
        Case{"UnterminatedBlock", "struct S { float x;", {},
             "test.fx(1,20): error X3000: syntax error: unexpected end of file\n"},
        Case{"UnterminatedAnnotation", "float a < int x = 1;", {},
             "test.fx(1,21): error X3000: syntax error: unexpected end of file\n"},
        Case{"MissingInclude", "#include \"nowhere.fxh\"\n", {},
             "test.fx(1,1): error X3511: cannot open include file 'nowhere.fxh'\n"},
        Case{"RecursiveIncludes", "#include \"a.fxh\"\n",
             {{"a.fxh", "#include \"b.fxh\"\n"}, {"b.fxh", "#include \"a.fxh\"\n"}},
             "b.fxh(1,1): error X3512: #include nested more than 32 levels deep (recursive "
             "#include?)\n"},
        Case{"SelfReferencingMacros", "#define A B B\n#define B A A\nfloat x = A;\n", {},
             "test.fx(3,11): error X3004: undeclared identifier 'A'\n"},
        Case{"ParenthesesInAnExpression",
             "float a = " + Repeat("(", 10000) + "1" + Repeat(")", 10000) + ";", {},
             "test.fx(1,139): " + kNesting},
        Case{"BracesInAList", "float a = " + Repeat("{", 10000) + "1" + Repeat("}", 10000) + ";",
             {}, "test.fx(1,139): " + kNesting},
        Case{"BracesInABody", "float f() " + Repeat("{", 10000) + Repeat("}", 10000), {},
             "test.fx(1,139): " + kNesting},
        Case{"UnaryOperators", "float a = " + Repeat("- ", 10000) + "1;", {},
             "test.fx(1,267): " + kNesting},
        Case{"ConditionalChain",
             "float a = " + Repeat("1 ? ", 1000) + "1" + Repeat(" : 0", 1000) + ";", {},
             "test.fx(1,525): " + kNesting},
        Case{"ParenthesesFromMacros",
             "#define O (\n#define C )\nfloat a = " + Repeat("O ", 10000) + "1" +
                 Repeat(" C", 10000) + ";",
             {}, "test.fx(3,267): " + kNesting},
        // Long flat expressions are parsed in a loop, not by recursion.
        Case{"LongLineOfOperators", "float a = " + Repeat("1+", 1 << 12) + ";", {},
             "test.fx(1,8203): error X3000: syntax error: unexpected token ';'\n"},
        Case{"OneMegabyteName", "float " + std::string(1 << 20, 'n') + " = 1 1;", {},
             "test.fx(1,1048588): error X3000: syntax error: unexpected integer constant\n"},
        Case{"OneMegabyteString", "string s = \"" + std::string(1 << 20, 'x') + "\" 1;", {},
             "test.fx(1,1048591): error X3000: syntax error: unexpected integer constant\n"}),
    [](const auto& info) { return info.param.name; });

TEST(BadInputEdge, EmptyFilesGiveAnEmptyEffect) {
  // D3DX refuses zero-length effect data before parsing; the front end just finds nothing.
  for (const char* text : {"", "\n\n", "// only a comment\n", "/* */;;;"}) {
    // Each text holds no declarations: it is empty, blank, a comment or bare semicolons. Parsing
    // succeeds and yields an effect with no parameters and no techniques.
    const winsim::fx::ParseResult result = winsim::fx::ParseEffectText("test.fx", text, {});
    EXPECT_TRUE(result.succeeded) << text;
    EXPECT_TRUE(result.effect.parameters.empty());
    EXPECT_TRUE(result.effect.techniques.empty());
  }
}

TEST(BadInputEdge, ReaderThatThrowsIsAMissingFile) {
  winsim::fx::ParseOptions options;
  // A reader that throws is reported like one that returns false. The result is a missing-include
  // error at the #include line, and no exception escapes the parse.
  options.reader = [](const std::string&, std::string&) -> bool { throw std::runtime_error("x"); };
  const winsim::fx::ParseResult result =
      winsim::fx::ParseEffectText("test.fx", "#include \"a.fxh\"\n", options);
  EXPECT_EQ(winsim::fx::FormatDiagnostics(result.errors),
            "test.fx(1,1): error X3511: cannot open include file 'a.fxh'\n");
}

TEST(BadInputEdge, MissingMainFile) {
  winsim::fx::ParseOptions options;
  options.reader = fxtest::MemoryReader({});
  const winsim::fx::ParseResult result = winsim::fx::ParseEffectFile("C:\\fx\\none.fx", options);
  EXPECT_EQ(winsim::fx::FormatDiagnostics(result.errors),
            "C:\\fx\\none.fx(1,1): error X3511: cannot open file 'C:\\fx\\none.fx'\n");
}

}  // namespace

namespace {

// The tools' reader of the file system takes regular files only: a folder or a device given as
// an effect file is a file that cannot be opened, not an exception or an endless read.
TEST(FileSystemReader, ReadsRegularFilesAndRefusesFoldersAndDevices) {
  // The process id keeps the folder name apart from other runs that share the temporary directory.
  const std::string folder = ::testing::TempDir() + "fennivar-fx-reader-" + std::to_string(::getpid());
  std::filesystem::create_directories(folder);
  // The unnamed stream is destroyed at the end of this statement, which closes the file before it
  // is read.
  std::ofstream(folder + "/a.fx", std::ios::binary) << "float4 Tint;";
  const winsim::fx::SourceReader reader = winsim::fx::FileSystemReader();
  // Reused across reads; its contents after a refused read are not checked. The loop below must
  // refuse the folder, a missing file, /dev/zero, which never ends, and /dev/null.
  std::string text;
  EXPECT_TRUE(reader(folder + "/a.fx", text));
  EXPECT_EQ(text, "float4 Tint;");
  for (const std::string& path : {folder, folder + "/missing.fx", std::string("/dev/zero"), std::string("/dev/null")})
    EXPECT_FALSE(reader(path, text)) << path;
  winsim::fx::ParseOptions options;
  options.reader = reader;
  // The folder, given as the main effect file, fails to parse instead of throwing.
  const winsim::fx::ParseResult result = winsim::fx::ParseEffectFile(folder, options);
  EXPECT_FALSE(result.succeeded);
  // Removes the folder together with the file written into it.
  std::filesystem::remove_all(folder);
}

}  // namespace

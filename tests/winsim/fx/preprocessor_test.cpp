// The preprocessor of effect files: macros, conditionals, includes through the reader, pragmas,
// positions, and the limits that stop hostile input.
#include "fx/Preprocessor.h"

#include <gtest/gtest.h>

#include "fx/IncludePath.h"
#include "fx_test_support.h"

namespace winsim::fx {
namespace {

// Tokens joined by spaces; pack_matrix pragmas show as #pack(...).
std::string Joined(const PreprocessResult& result) {
  // Tokens after the End token are ignored, so the end marker never shows in the joined text.
  std::string text;
  for (const Token& token : result.tokens.tokens) {
    if (token.kind == TokenKind::End) break;
    if (!text.empty()) text += ' ';
    text += token.kind == TokenKind::PackMatrix ? "#pack(" + token.text + ")" : token.text;
  }
  return text;
}

// files maps each path to its text for the in-memory reader; a path missing from it cannot be
// included.
PreprocessResult PreprocessText(const std::string& path, const std::string& text,
                     std::map<std::string, std::string> files = {},
                     std::vector<MacroDefinition> macros = {}) {
  return Preprocess(path, text, fxtest::MemoryReader(std::move(files)), macros);
}

struct TextCase {
  const char* name;
  const char* text;
  const char* tokens;
};

class PreprocessorText : public testing::TestWithParam<TextCase> {};

TEST_P(PreprocessorText, GivesTokens) {
  const PreprocessResult result = PreprocessText("test.fx", GetParam().text);
  EXPECT_EQ(FormatDiagnostics(result.errors), "");
  EXPECT_EQ(Joined(result), GetParam().tokens);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PreprocessorText,
    testing::Values(
        TextCase{"ObjectMacro", "#define N 4\nfloat a[N];", "float a [ 4 ] ;"},
        TextCase{"FunctionMacro", "#define SQ(x) ((x)*(x))\nfloat b = SQ(2);",
                 "float b = ( ( 2 ) * ( 2 ) ) ;"},
        TextCase{"Conditionals",
                 "#define LEVEL 2\n#if LEVEL > 2\nA\n#elif LEVEL == 2 && defined(LEVEL)\nB\n"
                 "#else\nC\n#endif",
                 "B"},
        TextCase{"IfdefAndUndef", "#define X\n#undef X\n#ifdef X\nA\n#endif\n#ifndef X\nB\n#endif",
                 "B"},
        TextCase{"LineContinuation", "#define LONG 1 + \\\n  2\nfloat c = LONG;",
                 "float c = 1 + 2 ;"},
        TextCase{"PragmasPassOverExceptPackMatrix",
                 "#pragma warning(disable : 3571)\n#pragma pack_matrix(row_major)\n"
                 "#pragma pack_matrix( column_major )\nfloat4x4 m;",
                 "#pack(row_major) #pack(column_major) float4x4 m ;"},
        TextCase{"LiteralsKeepTheirSpelling", "x = 0x1F + .5f + 1e3 + \"a\\\\b\";",
                 "x = 0x1F + .5f + 1e3 + \"a\\\\b\" ;"},
        TextCase{"BackslashesOfUnknownEscapesStay", "s = \"textures\\wood.png\";",
                 "s = \"textures\\wood.png\" ;"},
        TextCase{"EmptyPragmasPassOver", "#pragma\nfloat a;\n#  pragma // nothing\n#pragma", "float a ;"},
        TextCase{"EmptyFile", "", ""},
        TextCase{"OnlyComments", "// line\n/* block\n over lines */", ""}),
    [](const auto& info) { return info.param.name; });

// The ten tokens are float x = 12 + 1.5 + "s" ; and End, so index 3 is 12, index 5 is 1.5 and
// index 7 is the string.
TEST(Preprocessor, TokensKnowTheirKinds) {
  const PreprocessResult result = PreprocessText("test.fx", "float x = 12 + 1.5 + \"s\";");
  const std::vector<Token>& t = result.tokens.tokens;
  ASSERT_EQ(t.size(), 10u);
  EXPECT_EQ(t[0].kind, TokenKind::Identifier);
  EXPECT_EQ(t[2].kind, TokenKind::Punctuator);
  EXPECT_EQ(t[3].kind, TokenKind::Integer);
  EXPECT_EQ(t[5].kind, TokenKind::Float);
  EXPECT_EQ(t[7].kind, TokenKind::String);
  EXPECT_EQ(t[9].kind, TokenKind::End);
}

TEST(Preprocessor, MacroTextIsPlacedWhereTheMacroIsUsed) {
  const PreprocessResult result =
      PreprocessText("test.fx", "#define TWICE(x) (x) * 2\n\nfloat v =\n  TWICE(3);");
  const TokenList& list = result.tokens;
  ASSERT_GE(list.tokens.size(), 6u);
  // "(" comes from the definition on line 1; it is reported at the use on line 4, column 3.
  const Location paren = list.LocationOf(list.tokens[3]);
  EXPECT_EQ(paren.file, "test.fx");
  EXPECT_EQ(paren.line, 4);
  EXPECT_EQ(paren.column, 3);
  // The argument keeps its own place.
  const Location three = list.LocationOf(list.tokens[4]);
  EXPECT_EQ(three.line, 4);
  EXPECT_EQ(three.column, 9);
}

TEST(Preprocessor, IncludesAreReadThroughTheReaderRelativeToTheIncludingFile) {
  const PreprocessResult result =
      PreprocessText("C:\\fx\\main.fx", "#include \"inc\\new.fxh\"\nmain;",
          {{"C:\\fx\\inc\\new.fxh", "#include \"..\\wood\\..\\other.fxh\"\nfirst;"},
           {"C:\\fx\\other.fxh", "second;"}});
  EXPECT_EQ(FormatDiagnostics(result.errors), "");
  EXPECT_EQ(Joined(result), "second ; first ; main ;");
  const TokenList& list = result.tokens;
  EXPECT_EQ(list.LocationOf(list.tokens[0]).file, "C:\\fx\\other.fxh");
  EXPECT_EQ(list.LocationOf(list.tokens[2]).file, "C:\\fx\\inc\\new.fxh");
  EXPECT_EQ(list.LocationOf(list.tokens[2]).line, 2);
  EXPECT_EQ(list.LocationOf(list.tokens[4]).file, "C:\\fx\\main.fx");
}

TEST(Preprocessor, IncludeGuardsAndPragmaOnceIncludeOnce) {
  const PreprocessResult result =
      PreprocessText("/fx/main.fx",
          "#include \"a.fxh\"\n#include \"a.fxh\"\n#include <b.fxh>\n#include \"./b.fxh\"\n",
          {{"/fx/a.fxh", "#ifndef A_FXH\n#define A_FXH\na;\n#endif\n"},
           {"/fx/b.fxh", "#pragma once\nb;\n"}});
  EXPECT_EQ(FormatDiagnostics(result.errors), "");
  EXPECT_EQ(Joined(result), "a ; b ;");
}

TEST(Preprocessor, FileAndLineMacrosNameTheSource) {
  const PreprocessResult result =
      PreprocessText("C:\\fx\\main.fx", "\n#include \"a.fxh\"\nf = __FILE__; l = __LINE__;",
                     {{"C:\\fx\\a.fxh", "g = __FILE__;"}});
  EXPECT_EQ(FormatDiagnostics(result.errors), "");
  // __FILE__ becomes a string literal with each backslash doubled, and __LINE__ is 3 because the
  // text starts with an empty line.
  EXPECT_EQ(Joined(result),
            "g = \"C:\\\\fx\\\\a.fxh\" ; f = \"C:\\\\fx\\\\main.fx\" ; l = 3 ;");
}

TEST(Preprocessor, PredefinedMacros) {
  const PreprocessResult result =
      PreprocessText("test.fx", "#ifdef FENNIVAR\nx = LEVEL;\n#endif", {}, {{"FENNIVAR", ""}, {"LEVEL", "3"}});
  EXPECT_EQ(FormatDiagnostics(result.errors), "");
  EXPECT_EQ(Joined(result), "x = 3 ;");
}

TEST(Preprocessor, LongMacrosOutsideConditionsAreFine) {
  std::string sum = "0";
  for (int i = 0; i < 1000; ++i) sum += " - (1) + !0";
  const PreprocessResult result =
      PreprocessText("test.fx", "#define SUM " + sum + "\nfloat x = SUM;\n#if 1\n#endif\n");
  EXPECT_EQ(FormatDiagnostics(result.errors), "");
  // The tokens are float x = ; (4), End (1), the leading 0 (1), and seven tokens (- ( 1 ) + ! 0)
  // for each of the 1000 repeats.
  EXPECT_EQ(result.tokens.tokens.size(), 4u + 1u + 1000u * 7u + 1u);
}

TEST(Preprocessor, OneMegabyteLine) {
  const std::string name(1 << 20, 'a');
  // A single identifier of one MiB must come through whole as one token: float, name, =, 1, ; and
  // End make six.
  const PreprocessResult result = PreprocessText("test.fx", "float " + name + " = 1;\n");
  EXPECT_EQ(FormatDiagnostics(result.errors), "");
  ASSERT_EQ(result.tokens.tokens.size(), 6u);
  EXPECT_EQ(result.tokens.tokens[1].text.size(), name.size());
}

struct ErrorCase {
  const char* name;
  std::string text;
  std::map<std::string, std::string> files;
  const char* errors;
};

class PreprocessorError : public testing::TestWithParam<ErrorCase> {};

TEST_P(PreprocessorError, IsReported) {
  const PreprocessResult result = PreprocessText("test.fx", GetParam().text, GetParam().files);
  EXPECT_EQ(FormatDiagnostics(result.errors), GetParam().errors);
}

std::string Repeat(const std::string& text, int count) {
  std::string result;
  for (int i = 0; i < count; ++i) result += text;
  return result;
}

// Thirty macros, each twice the one before: 2^30 tokens if nothing stopped it.
std::string DoublingMacros() {
  std::string text = "#define M0 x\n";
  for (int i = 1; i <= 30; ++i) {
    text += "#define M" + std::to_string(i) + " M" + std::to_string(i - 1) + " M" +
            std::to_string(i - 1) + "\n";
  }
  return text + "M30\n";
}

// count macros, each defined as the one before it.
std::string ChainedMacros(int count) {
  std::string text = "#define M0 x\n";
  for (int i = 1; i < count; ++i) {
    text += "#define M" + std::to_string(i) + " M" + std::to_string(i - 1) + "\n";
  }
  // The use stands on line count + 1, and the macro name starts at column 7 after "float ", which
  // is where the depth error points for 2000 macros; 150 stays within the 200-level limit.
  return text + "float M" + std::to_string(count - 1) + ";\n";
}

// Paren cases fail at the 129th "(": column 139 after the 10 characters of "float a = ", and
// column 133 after "#if ". In OperatorsOnAnIfLine the first "!" is at column 5, so the error at
// column 517 is on the 513th.
INSTANTIATE_TEST_SUITE_P(
    Cases, PreprocessorError,
    testing::Values(
        ErrorCase{"ErrorDirective", "float a;\n#error stop   here  \nfloat b;", {},
                  "test.fx(2,1): error X3510: #error stop   here\n"},
        ErrorCase{"ErrorInSkippedBlockIsIgnored", "#if 0\n#error never\n#endif\n", {}, ""},
        ErrorCase{"MissingInclude", "\n#include \"sub\\missing.fxh\"\n", {},
                  "test.fx(2,1): error X3511: cannot open include file 'sub\\missing.fxh'\n"},
        ErrorCase{"ErrorInsideInclude", "#include \"a.fxh\"\n", {{"a.fxh", "\n#error in a\n"}},
                  "a.fxh(2,1): error X3510: #error in a\n"},
        ErrorCase{"RecursiveInclude", "#include \"test.fx\"\n", {{"test.fx", "#include \"test.fx\"\n"}},
                  "test.fx(1,1): error X3512: #include nested more than 32 levels deep "
                  "(recursive #include?)\n"},
        ErrorCase{"MacroThatExpandsWithoutEnd", DoublingMacros(), {},
                  "test.fx(32,1): error X3513: macro expansion produces more than 200000 tokens\n"},
        ErrorCase{"MacrosInsideMacrosWithoutEnd", ChainedMacros(2000), {},
                  "test.fx(2001,7): error X3513: macros expand inside each other more than 200 "
                  "levels deep\n"},
        ErrorCase{"MacrosInsideMacrosWithinTheLimit", ChainedMacros(150), {}, ""},
        ErrorCase{"UnterminatedComment", "float a;\n/* no end\nfloat b;\n", {},
                  "test.fx(2,1): error X3000: syntax error: unterminated comment\n"},
        ErrorCase{"UnterminatedCommentAfterLookAlikes",
                  "a /* x */ \"/*\" // /*\n  /* here\n", {},
                  "test.fx(2,3): error X3000: syntax error: unterminated comment\n"},
        ErrorCase{"BinaryJunk", std::string("float\x01\x02 a;", 10), {},
                  "test.fx(1,6): error X3000: syntax error: invalid character '\\001'\n"},
        ErrorCase{"TenThousandParentheses", "float a = " + Repeat("(", 10000) + "1" +
                                                Repeat(")", 10000) + ";",
                  {}, "test.fx(1,139): error X3504: nesting deeper than 128 levels\n"},
        ErrorCase{"TenThousandParenthesesInIf",
                  "#if " + Repeat("(", 10000) + "1" + Repeat(")", 10000) + "\n#endif\n", {},
                  "test.fx(1,133): error X3504: nesting deeper than 128 levels\n"},
        ErrorCase{"ParenthesesMultipliedByMacros",
                  "#define P(x) ((((((((((x))))))))))\n#define Q(x) P(P(P(P(P(x)))))\n"
                  "#if Q(Q(Q(1)))\n#endif\n",
                  {}, "test.fx(3,9): error X3504: #if expression nests too deeply\n"},
        ErrorCase{"OperatorsPiledUpByMacrosInIf",
                  "#define A !!!!!!!!!!!!!!!!\n#define B " + Repeat("A ", 32) + "\n#if " +
                      Repeat("B ", 100) + "1\n#endif\n",
                  {}, "test.fx(3,5): error X3504: #if expression nests too deeply\n"},
        ErrorCase{"OperatorsOnAnIfLine", "#if " + Repeat("!", 600) + "1\n#endif\n", {},
                  "test.fx(1,517): error X3504: #if expression nests too deeply\n"},
        ErrorCase{"UnbalancedEndif", "#endif\n", {},
                  "test.fx(1,1): error X3514: the #if for this directive is missing: #endif\n"},
        ErrorCase{"TooFewMacroArguments", "#define F(a, b) a + b\nF(1);\n", {},
                  "test.fx(2,1): error X3514: too few macro arguments: F\n"},
        ErrorCase{"TooManyMacroArguments", "#define F(a) a\nF(1, 2);\n", {},
                  "test.fx(2,1): error X3514: too many macro arguments: F\n"},
        ErrorCase{"RedefinedMacroIsAccepted", "#define A 1\n#define A 2\nA;\n", {}, ""}),
    [](const auto& info) { return info.param.name; });

struct IncludePathCase {
  const char* including;
  const char* name;
  const char* resolved;
};

class ResolveInclude : public testing::TestWithParam<IncludePathCase> {};

TEST_P(ResolveInclude, JoinsAndFolds) {
  EXPECT_EQ(ResolveIncludePath(GetParam().including, GetParam().name), GetParam().resolved);
}

// Either separator joins names, and the result takes the including path's style. A ".." above a
// drive root stays at the root (C:\main.fx with ..\..\a.fxh gives C:\a.fxh), while a relative
// including path keeps the excess ".." (fx/main.fx with ../../a.fxh gives ../a.fxh).
INSTANTIATE_TEST_SUITE_P(
    Cases, ResolveInclude,
    testing::Values(IncludePathCase{"C:\\fx\\main.fx", "common.fxh", "C:\\fx\\common.fxh"},
                    IncludePathCase{"C:\\fx\\main.fx", "sub/a.fxh", "C:\\fx\\sub\\a.fxh"},
                    IncludePathCase{"C:\\fx\\sub\\main.fx", "..\\a.fxh", "C:\\fx\\a.fxh"},
                    IncludePathCase{"C:\\fx\\main.fx", ".\\.\\a.fxh", "C:\\fx\\a.fxh"},
                    IncludePathCase{"C:\\fx\\main.fx", "D:\\lib\\a.fxh", "D:\\lib\\a.fxh"},
                    IncludePathCase{"C:\\main.fx", "..\\..\\a.fxh", "C:\\a.fxh"},
                    IncludePathCase{"/home/u/main.fx", "sub\\a.fxh", "/home/u/sub/a.fxh"},
                    IncludePathCase{"/home/u/main.fx", "/etc/x.fxh", "/etc/x.fxh"},
                    IncludePathCase{"main.fx", "a.fxh", "a.fxh"},
                    IncludePathCase{"fx/main.fx", "../../a.fxh", "../a.fxh"}));

}  // namespace
}  // namespace winsim::fx

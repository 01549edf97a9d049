// The INI reader and writer: the line grammar, the messages of a failed load, the hooks of a
// derived class and the text written.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "assignment/IniFile.h"
#include "assignment/file_fixture.h"

namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Sections as "[name] key=value key=value", one string each.
std::vector<std::string> Dump(const IniFile& ini) {
  // One string per section, in stored order with entries in stored order, so duplicate sections
  // and keys show.
  std::vector<std::string> dump;
  for (const IniSection& section : ini.sections) {
    std::string text = "[" + section.name + "]";
    for (const auto& [key, value] : section.entries) text += " " + key + "=" + value;
    dump.push_back(text);
  }
  return dump;
}

class IniFileTest : public FileTest {};

struct GrammarCase {
  const char* name;
  std::string text;
  std::vector<std::string> sections;  // what loads
};

// Every case loads with an empty log. Blanks and tabs are trimmed around key and value but kept
// inside them. A value is split at its first '=' only, and ';' or '#' ends it even inside a path.
// Only LF ends a line: the CR of CR LF is dropped, but a lone CR is data. Duplicate keys and
// sections are kept. A line starting with '[' that holds '=' inside a section is a key. The NUL
// case builds its strings with explicit lengths, since a literal would stop at the NUL.
TEST_F(IniFileTest, ReadsTheLinesOfTheGrammar) {
  const std::vector<GrammarCase> cases = {
      {"comments and blanks only", "; a comment\n\n   \t\n# another\n", {}},
      {"one section", "[A]\nk=v\n", {"[A] k=v"}},
      {"blanks around key, equals and value", "[A]\r\n \t key \t= \t value with blanks \t\r\n", {"[A] key=value with blanks"}},
      {"comments end values", "[A] ; header\nk = C:\\a;b.fx\nj = x # y\n", {"[A] k=C:\\a j=x"}},
      {"an empty value", "[A]\nk =\nj=   ; nothing\n", {"[A] k= j="}},
      {"duplicates are kept", "[A]\nk=1\nk=2\n[A]\n", {"[A] k=1 k=2", "[A]"}},
      {"blanks inside the brackets belong to the name", "[ Info ]\n", {"[ Info ]"}},
      {"a key may hold brackets", "[A]\n[a]=b\n", {"[A] [a]=b"}},
      {"the value keeps equals signs", "[A]\nk = a = b\n", {"[A] k=a = b"}},
      {"the last line needs no end", "[A]\nk=v", {"[A] k=v"}},
      {"a lone CR does not end a line", "[A]\nk=v\rw\n", {"[A] k=v\rw"}},
      {"NUL bytes are ordinary bytes", std::string("[A]\nk=v\0w\n", 10), {std::string("[A] k=v\0w", 9)}},
      {"bytes of code page 932", "[\x83\x5c]\n\x95\x5c=\x83\x7e\n", {"[\x83\x5c] \x95\x5c=\x83\x7e"}},
  };
  for (const GrammarCase& c : cases) {
    SCOPED_TRACE(c.name);
    IniFile ini;
    // Each case writes over the same file name in the fresh folder.
    EXPECT_TRUE(ini.Load(Write("grammar.ini", c.text)));
    EXPECT_EQ(Dump(ini), c.sections);
    EXPECT_THAT(NewLog(), IsEmpty());
  }
  // Boxes are never cleared in the loop, so this one check covers every case.
  EXPECT_THAT(Boxes(), IsEmpty());
}

struct LineErrorCase {
  const char* name;
  std::string text;
  int line;
  std::string quoted;  // the line as read
};

TEST_F(IniFileTest, ALineOutsideTheGrammarStopsTheLoadWithItsNumber) {
  const std::vector<LineErrorCase> cases = {
      {"a key before any section", "; head\nk = v\n[A]\n", 2, "k = v"},
      {"a line without an equals sign", "[A]\nno equals here\n", 2, "no equals here"},
      {"an empty key", "[A]\n\n = v\n", 3, " = v"},
      {"a key with a blank inside", "[A]\nk x = v\n", 2, "k x = v"},
      {"empty brackets", "[]\n", 1, "[]"},
      {"a bracket inside the name", "[a]b]\n", 1, "[a]b]"},
      {"two headers on a line", "[A][B]\n", 1, "[A][B]"},
      {"an unclosed header", "[A\n", 1, "[A"},
      {"the CR of a CR LF end is not quoted", "[A]\r\nbroken\r\n", 2, "broken"},
      {"the last line without its end", "[A]\nk=v\nbroken", 3, "broken"},
  };
  for (const LineErrorCase& c : cases) {
    SCOPED_TRACE(c.name);
    winsim::ClearMessageBoxes();
    IniFile ini;
    const std::string path = Write("broken.ini", c.text);
    EXPECT_FALSE(ini.Load(path));
    // The same head format as the FVM reader's line errors.
    const std::string head = "Error: failed to load file: " + path + " (line " + std::to_string(c.line) + "):";
    EXPECT_THAT(NewLog(), ElementsAre(head, "  '" + c.quoted + "'"));
    EXPECT_THAT(Boxes(), ElementsAre(head + "\r\n  '" + c.quoted + "'\r\n"));
  }
}

// A failed open gives its own message, with no colon or line. The path is stored even though the
// file could not be read.
TEST_F(IniFileTest, AFileThatCannotBeOpenedIsReported) {
  IniFile ini;
  const std::string path = Path("missing.ini");
  EXPECT_FALSE(ini.Load(path));
  EXPECT_EQ(ini.path, path);
  EXPECT_THAT(NewLog(), ElementsAre("Error: failed to open file " + path));
  EXPECT_THAT(Boxes(), ElementsAre("Error: failed to open file " + path + "\r\n"));
}

// A second load drops the earlier sections, turns reportErrors back on and takes the new path.
TEST_F(IniFileTest, ALoadStartsAfresh) {
  IniFile ini;
  ASSERT_TRUE(ini.Load(Write("a.ini", "[A]\nk=v\n")));
  ini.reportErrors = false;
  ASSERT_TRUE(ini.Load(Write("b.ini", "[B]\n")));
  EXPECT_THAT(Dump(ini), ElementsAre("[B]"));
  EXPECT_TRUE(ini.reportErrors);
  EXPECT_EQ(ini.path, Path("b.ini"));
}

TEST_F(IniFileTest, ManyLinesAndALongLineAreReadWhole) {
  std::string text = "[A]\n";
  for (int i = 0; i < 100000; ++i) text += "k" + std::to_string(i) + " = v\n";
  const std::string longValue(3'000'000, 'x');  // longer than any read chunk
  text += "long = " + longValue + "\n";
  IniFile ini;
  ASSERT_TRUE(ini.Load(Write("big.ini", text)));
  ASSERT_EQ(ini.sections.size(), 1u);
  ASSERT_EQ(ini.sections[0].entries.size(), 100001u);
  EXPECT_EQ(ini.sections[0].entries[99999].first, "k99999");
  EXPECT_EQ(ini.sections[0].entries.back().second, longValue);

  // A bad line is quoted in part: the message says how long it really is.
  EXPECT_FALSE(ini.Load(Write("big.ini", text + std::string(200'000, 'y'))));
  // A 200000-byte line is quoted by its first 256 bytes, then a note of its full length.
  const auto log = NewLog();
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[0], "Error: failed to load file: " + Path("big.ini") + " (line 100003):");
  EXPECT_EQ(log[1], "  '" + std::string(256, 'y') + "' (cut: the line has 200000 bytes)");
}

// One 'x' and 300 two-byte characters make 601 bytes. Byte 256 would be the first half of the
// 128th character, so the quote stops at 255 bytes: the 'x' and 127 whole characters.
TEST_F(IniFileTest, ACutQuoteEndsBetweenCharacters) {
  // "x" and double-byte characters: 256 bytes would end inside one.
  std::string line = "x";
  for (int i = 0; i < 300; ++i) line += "表";
  IniFile ini;
  EXPECT_FALSE(ini.Load(Write("wide.ini", line)));
  const auto log = NewLog();
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[1], "  '" + line.substr(0, 255) + "' (cut: the line has 601 bytes)");
  // A line that fits is quoted whole, as before.
  EXPECT_FALSE(ini.Load(Write("short.ini", "no equals sign")));
  EXPECT_THAT(NewLog(), ElementsAre("Error: failed to load file: " + Path("short.ini") + " (line 1):",
                                    "  'no equals sign'"));
}

// Records the hooks and refuses where told to.
class HookedIni : public IniFile {
 public:
  std::vector<std::string> calls;
  std::string refuse;       // "begin", "end", a section name or a key
  bool silent = false;      // a refusing hook reports itself

 protected:
  bool OnBeginLoad() override { return Answer("begin", "begin"); }
  bool OnSection(const std::string& name) override {
    // sections.size() shows how many sections were stored before this header's hook ran.
    return Answer("section " + name + " after " + std::to_string(sections.size()), name);
  }
  bool OnKey(const IniSection& section, const std::string& key, const std::string& value) override {
    // section.entries.size() counts the entries stored before this key.
    return Answer("key " + section.name + " " + key + "=" + value + " after " + std::to_string(section.entries.size()),
                  key);
  }
  bool OnEndLoad() override { return Answer("end", "end"); }

 private:
  // Only a refusal in silent mode clears reportErrors, and it does so before returning false, so
  // the load writes nothing.
  bool Answer(const std::string& call, const std::string& what) {
    calls.push_back(call);
    if (what != refuse) return true;
    if (silent) reportErrors = false;
    return false;
  }
};

// "section B after 1" shows A stored and B not yet, and "key A j=2 after 1" shows k=1 stored and
// j=2 not. Each hook runs before its line is kept.
TEST_F(IniFileTest, HooksSeeEveryLineBeforeItIsStored) {
  HookedIni ini;
  ASSERT_TRUE(ini.Load(Write("hooks.ini", "[A]\nk=1\nj=2\n[B]\nk=3\n")));
  EXPECT_THAT(ini.calls, ElementsAre("begin", "section A after 0", "key A k=1 after 0", "key A j=2 after 1",
                                     "section B after 1", "key B k=3 after 0", "end"));
}

// A refusal from begin logs only the path. A refusal from a header or a key gives the line number,
// a colon and, on the next log line, the quoted line. A refusal from end gives the last line
// number, 4 here since the comment line counts, with no colon and no quote.
TEST_F(IniFileTest, ARefusingHookStopsTheLoadWithItsMessage) {
  const std::string text = "[A]\nk=1\n\n; tail\n";
  struct Case {
    std::string refuse;
    std::string message;  // after the path
  };
  for (const Case& c : std::vector<Case>{{"begin", ""}, {"A", " (line 1):"}, {"k", " (line 2):"}, {"end", " (line 4)"}}) {
    SCOPED_TRACE(c.refuse);
    HookedIni ini;
    ini.refuse = c.refuse;
    const std::string path = Write("hooks.ini", text);
    EXPECT_FALSE(ini.Load(path));
    const auto log = NewLog();
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log[0], "Error: failed to load file: " + path + c.message);
    // Only the header and key refusals may add a second, quoted line.
    EXPECT_TRUE(c.refuse == "A" || c.refuse == "k" || log.size() == 1);

    HookedIni quiet;
    quiet.refuse = c.refuse;
    quiet.silent = true;
    EXPECT_FALSE(quiet.Load(path));
    EXPECT_THAT(NewLog(), IsEmpty());
  }
}

// The written text is "[name]", then "key = value" per entry, each ending in CR LF, and an empty
// line after every section, the empty one too. Save writes exactly Text, stores the path, and
// loads back to the same dump.
TEST_F(IniFileTest, WritesOneLinePerEntryAndAnEmptyLineAfterEverySection) {
  IniFile ini;
  ini.sections = {IniSection{"Info", {{"Version", "1"}}}, IniSection{"Empty", {}},
                  IniSection{"Object", {{"Pmd1", "Model\\a.pmd"}, {"Acs1", "b.x"}}}};
  const std::string expected =
      "[Info]\r\nVersion = 1\r\n\r\n[Empty]\r\n\r\n[Object]\r\nPmd1 = Model\\a.pmd\r\nAcs1 = b.x\r\n\r\n";
  EXPECT_EQ(ini.Text(), expected);
  const std::string path = Path("out.ini");
  ASSERT_TRUE(ini.Save(path));
  EXPECT_EQ(ini.path, path);
  EXPECT_EQ(Read("out.ini"), expected);

  IniFile again;
  ASSERT_TRUE(again.Load(path));
  EXPECT_EQ(Dump(again), Dump(ini));
}

// The Windows call to fail, the HRESULT it returns, and the system message the log must end with.
struct SaveFault {
  const char* method;
  HRESULT hr;
  const char* reason;
};

class IniFileSaveFaults : public IniFileTest, public ::testing::WithParamInterface<SaveFault> {};

// A fault at any write, flush or move keeps the old content, logs the system message, and leaves
// the folder holding only the one file. Faults are cleared before the next calls, so the retry
// writes normally.
TEST_P(IniFileSaveFaults, KeepTheOldFileAndSayWhy) {
  const std::string path = Write("mapping.fvm", "old content");
  IniFile ini;
  ini.sections = {IniSection{"Info", {{"Version", "1"}}}};
  winsim::InjectFault(GetParam().method, 1, GetParam().hr);
  EXPECT_FALSE(ini.Save(path));
  winsim::ClearFaults();
  EXPECT_EQ(Read("mapping.fvm"), "old content");
  const std::string message = "Error: failed to save file " + path + ": " + GetParam().reason;
  EXPECT_THAT(NewLog(), ElementsAre(message));
  EXPECT_THAT(Boxes(), ElementsAre(message + "\r\n"));
  // Nothing is left beside it.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(std::filesystem::path(winsim::ToHostPath(Folder()))),
                          std::filesystem::directory_iterator{}),
            1);
  // The next save goes through.
  EXPECT_TRUE(ini.Save(path));
  EXPECT_EQ(Read("mapping.fvm"), "[Info]\r\nVersion = 1\r\n\r\n");
}

INSTANTIATE_TEST_SUITE_P(
    Faults, IniFileSaveFaults,
    ::testing::Values(SaveFault{"WriteFile", HRESULT(0x80070070), "There is not enough space on the disk."},
                      SaveFault{"FlushFileBuffers", HRESULT(0x8007001D), "The system cannot write to the specified device."},
                      SaveFault{"MoveFileExA", HRESULT(0x80070005), "Access is denied."},
                      SaveFault{"WriteFile", E_FAIL, "A device attached to the system is not functioning."}));

// A value holding ';' or '#' would read back cut, so Save refuses it and leaves the old file as it
// was.
TEST_F(IniFileTest, TextsHoldingACommentCharacterAreNotSaved) {
  const std::string path = Write("out.ini", "old");
  for (const char* value : {"C:\\effects\\#1.fx", "a;b"}) {
    IniFile ini;
    ini.sections = {IniSection{"Effect", {{"Pmd1", value}}}};
    EXPECT_FALSE(ini.Save(path));
    const std::string message = "Error: failed to save file " + path + ": '" + value +
                                "' contains ';' or '#', which the file cannot hold";
    EXPECT_THAT(NewLog(), ElementsAre(message));
    EXPECT_EQ(Read("out.ini"), "old");
  }
}

// Save reports a file it cannot create with the same message that Load uses for a file it cannot
// open.
TEST_F(IniFileTest, AFileThatCannotBeCreatedIsReported) {
  IniFile ini;
  ini.sections = {IniSection{"A", {}}};
  const std::string path = Path("no-such-folder\\out.ini");
  EXPECT_FALSE(ini.Save(path));
  EXPECT_THAT(NewLog(), ElementsAre("Error: failed to open file " + path));
  EXPECT_THAT(Boxes(), ElementsAre("Error: failed to open file " + path + "\r\n"));
}

}  // namespace

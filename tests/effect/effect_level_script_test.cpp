// Splitting the effect-level Script into commands: white space and separators, the syntax
// error text, and huge or adversarial scripts (which must take time linear in their length).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "effect/EffectLevelScript.h"

namespace {

// One table row: the script, the command texts expected before any error, and the unparsable text
// quoted as the error, if any.
struct SplitCase {
  const char* script;
  std::vector<std::string> commands;  // text of each command
  const char* error;                  // nullptr: no syntax error
};

// Collects each command's text so that a whole split compares against one vector.
std::vector<std::string> Texts(const EffectScriptSplit& split) {
  std::vector<std::string> texts;
  for (const auto& command : split.commands) texts.push_back(command.text);
  return texts;
}

// The rows show that spaces inside a name or value are dropped and that empty commands between
// separators vanish. An empty value is allowed. Splitting stops at the first bad command, which is
// quoted up to its separator, and later commands are left out.
TEST(EffectLevelScript, SplitsCommandsAndFindsTheUnparsableRest) {
  const SplitCase cases[] = {
      {"", {}, nullptr},
      {" \t\r\n ", {}, nullptr},
      {";;;", {}, nullptr},
      {"Technique=A;", {"Technique=A"}, nullptr},
      {"Technique=A", {"Technique=A"}, nullptr},
      {" Tech nique = A ;\n Dummy = 1 ", {"Technique=A", "Dummy=1"}, nullptr},
      {";;Technique=A;;;;Technique=B;;", {"Technique=A", "Technique=B"}, nullptr},
      {"Technique=?A:B:;", {"Technique=?A:B:"}, nullptr},
      {"Technique=;", {"Technique="}, nullptr},
      {"Technique=A=B;", {}, "Technique=A=B"},
      {"=A;Technique=B;", {}, "=A"},
      {"Technique=A;Bad;Technique=B;", {"Technique=A"}, "Bad"},
      {"Technique", {}, "Technique"},
      {"Tech-nique=A;", {}, "Tech-nique=A"},
      {"Technique=\x82\xa0;", {"Technique=\x82\xa0"}, nullptr},  // any byte in a value
      {"\x82\xa0=A;", {}, "\x82\xa0=A"},                          // but not in a name
  };
  for (const SplitCase& c : cases) {
    SCOPED_TRACE(c.script);
    const EffectScriptSplit split = SplitEffectScript(c.script);
    EXPECT_EQ(Texts(split), c.commands);
    // syntaxError and errorText must agree: a row with no error expects an empty text.
    EXPECT_EQ(split.syntaxError, c.error != nullptr);
    EXPECT_EQ(split.errorText, c.error ? c.error : "");
  }
}

TEST(EffectLevelScript, KeepsNameAndValueApart) {
  const EffectScriptSplit split = SplitEffectScript("Technique = ?Main : Fallback ;");
  ASSERT_EQ(split.commands.size(), 1u);
  EXPECT_EQ(split.commands[0].name, "Technique");
  EXPECT_EQ(split.commands[0].value, "?Main:Fallback");
}

TEST(EffectLevelScript, SplitsAMebibyteOfCommands) {
  std::string script;
  while (script.size() < (1u << 20)) script += "Technique=A;";
  const EffectScriptSplit split = SplitEffectScript(script);
  // Each repeat is 12 characters, so the loop stops after 87382 repeats at 1048584 characters, and
  // 1048584 / 12 gives exactly the 87382 expected commands.
  EXPECT_EQ(split.commands.size(), script.size() / 12);
  EXPECT_FALSE(split.syntaxError);
}

TEST(EffectLevelScript, HandlesAMebibyteOfSeparatorsAndSpace) {
  std::string script;
  while (script.size() < (1u << 20)) script += " ;\t;;\n";
  // About a mebibyte of separators and white space comes first; only this final command may
  // survive.
  script += "Technique=A";
  const EffectScriptSplit split = SplitEffectScript(script);
  ASSERT_EQ(split.commands.size(), 1u);
  EXPECT_EQ(split.commands[0].text, "Technique=A");
}

TEST(EffectLevelScript, QuotesAMebibyteSyntaxErrorUpToItsSeparator) {
  const std::string junk(1u << 20, '=');
  // The junk is a single run of '=' characters, which fails as a command; the error quotes all of
  // it, and Technique=B after it is never reached.
  const EffectScriptSplit split = SplitEffectScript("Technique=A;" + junk + ";Technique=B;");
  EXPECT_EQ(Texts(split), std::vector<std::string>{"Technique=A"});
  EXPECT_TRUE(split.syntaxError);
  EXPECT_EQ(split.errorText, junk);
}

TEST(EffectLevelScript, SplitsAMebibyteValue) {
  const std::string value(1u << 20, 'x');
  const EffectScriptSplit split = SplitEffectScript("Technique=" + value);
  ASSERT_EQ(split.commands.size(), 1u);
  EXPECT_EQ(split.commands[0].value, value);
}

}  // namespace

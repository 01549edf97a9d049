// The effect-level script: normalisation with regular expressions, then one command at a time
// from a moving position, so that a huge script costs time in proportion to its length.
#include "effect/EffectLevelScript.h"

#include <algorithm>

#include <boost/regex.hpp>

#include "effect/AsciiCase.h"

namespace {

// Matches each run of white space so that Normalise can delete all of it, inside names and values
// too.
const boost::regex& WhiteSpace() {
  static const boost::regex re(R"(\s+)");
  return re;
}
const boost::regex& RepeatedSeparators() {
  static const boost::regex re(";;+");
  return re;
}
// One command at the current position; the rest of the text follows it.
const boost::regex& Command() {
  // Group 1 is the whole name=value, group 2 the name (word characters only) and group 3 the
  // value, which may be empty and never holds "=" or ";". For example, "Technique=Main;" gives the
  // name "Technique" and the value "Main".
  static const boost::regex re(R"(((\w+)=([^=;]*));)");
  return re;
}

std::string Normalise(std::string_view script) {
  std::string text(script);
  // The added ";" ends a last command written without one. Removing white space first lets the
  // collapse below merge separators that were apart: " Technique = A ; ; " becomes
  // "Technique=A;;;", then "Technique=A;".
  text += ';';
  text = boost::regex_replace(text, WhiteSpace(), "");
  text = boost::regex_replace(text, RepeatedSeparators(), ";");
  // A script that is empty or only separators ends up empty here, so it yields no commands and no
  // syntax error.
  if (!text.empty() && text.front() == ';') text.erase(0, 1);
  return text;
}

}  // namespace

EffectScriptSplit SplitEffectScript(std::string_view script) {
  EffectScriptSplit split;
  const std::string text = Normalise(script);
  auto position = text.cbegin();
  const auto end = text.cend();
  boost::match_results<std::string::const_iterator> match;
  // With match_continuous each search must start exactly at `position`, so every step reads one
  // command and moves past its ";". The loop stops at the end or at the first text that is not a
  // command.
  while (position != end &&
         boost::regex_search(position, end, match, Command(), boost::match_continuous)) {
    split.commands.push_back({match[1].str(), match[2].str(), match[3].str()});
    position = match[0].second;
  }
  if (position != end) {
    split.syntaxError = true;
    // For example, "Technique=A;B;C;" gives the command A and then the error text "B"; C is never
    // read.
    split.errorText.assign(position, std::find(position, end, ';'));
  }
  return split;
}

// Commands parsed before a syntax error still run, and the error is reported only after them. An
// unknown plain technique name returns at once, and the later commands are not run.
int RunEffectLevelScript(EffectData& e, std::string_view script, const std::string& parameterName) {
  e.techniques.clear();
  const EffectScriptSplit split = SplitEffectScript(script);
  const std::string context = "  (parameter: " + parameterName + ")\n";
  for (const EffectScriptCommand& command : split.commands) {
    if (!EqualsIgnoreCase(command.name, "Technique")) {
      e.messages += "Warning: unsupported script command: " + command.text + context;
      continue;
    }
    // From "?" on, the value is a colon-separated list; text before the "?" is not looked at.
    const size_t question = command.value.find('?');
    if (question != std::string::npos) {
      // "?a:b:c" lists fallbacks; the ones that are missing are only warned about.
      size_t start = question + 1;
      // Using "<=" lets the name after the last colon be read. For example, "?A::B" reads "A", ""
      // and "B", and the empty name is skipped.
      while (start <= command.value.size()) {
        size_t colon = command.value.find(':', start);
        if (colon == std::string::npos) colon = command.value.size();
        const std::string name = command.value.substr(start, colon - start);
        if (!name.empty()) {
          if (D3DXHANDLE technique = e.effect->GetTechniqueByName(name.c_str())) {
            e.techniques.push_back(technique);
          } else {
            e.messages += "Warning: unknown technique name: " + name + context;
          }
        }
        start = colon + 1;
      }
    } else if (!command.value.empty()) {
      D3DXHANDLE technique = e.effect->GetTechniqueByName(command.value.c_str());
      if (technique == nullptr) {
        e.messages += "Error: unknown technique name: " + command.value + context;
        return 1;
      }
      e.techniques.push_back(technique);
    }
  }
  if (split.syntaxError) {
    e.messages += "Error: script syntax error: " + split.errorText + context;
    return 1;
  }
  return 0;
}

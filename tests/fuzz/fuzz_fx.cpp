// libFuzzer entry for the effect front end: the input is an effect file, optionally followed by
// the texts of two include files, each part after a line "//@@"; they are served as "a.fxh" and
// "b.fxh" from the main file's folder.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fx/EffectDescription.h"
#include "fx/FrontEnd.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  std::vector<std::string> parts;
  const std::string separator = "\n//@@\n";
  std::size_t start = 0;
  while (parts.size() < 2) {
    const std::size_t at = input.find(separator, start);
    if (at == std::string::npos) break;
    parts.push_back(input.substr(start, at - start));
    start = at + separator.size();
  }
  parts.push_back(input.substr(start));

  winsim::fx::ParseOptions options;
  options.reader = [&parts](const std::string& path, std::string& text) {
    const std::size_t index = path == "C:\\fx\\a.fxh" ? 1 : path == "C:\\fx\\b.fxh" ? 2 : 0;
    if (index == 0 || index >= parts.size()) return false;
    text = parts[index];
    return true;
  };
  options.macros = {{"FUZZ", "1"}};
  const winsim::fx::ParseResult result =
      winsim::fx::ParseEffectText("C:\\fx\\main.fx", parts[0], options);
  // Describing and formatting walk the whole result, so broken data would show here too.
  const std::string text =
      winsim::fx::DescribeEffect(result.effect) + winsim::fx::FormatDiagnostics(result.errors);
  if (result.succeeded != result.errors.empty()) __builtin_trap();
  if (!result.succeeded && text.find(": error X") == std::string::npos) __builtin_trap();
  return 0;
}

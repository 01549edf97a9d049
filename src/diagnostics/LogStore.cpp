// The log line store and the splitting of text into lines.
#include "diagnostics/LogStore.h"

#include "diagnostics/ErrorBox.h"
#include "diagnostics/LogWindow.h"

namespace {

// Lives until the module unloads; nothing trims it.
std::vector<std::string>& MutableLogLines() {
  static std::vector<std::string> lines;
  return lines;
}

}  // namespace

const std::vector<std::string>& LogLines() { return MutableLogLines(); }

void WriteLog(const std::string& text, bool showBox) {
  std::vector<std::string>& lines = MutableLogLines();
  std::string current;
  std::string windowText;
  auto completeLine = [&] {
    lines.push_back(current);
    windowText += current;
    windowText += "\r\n";
    current.clear();
  };
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\n') {
      completeLine();
    } else if (c == '\r') {
      // CR LF is one break; a lone CR is a break of its own.
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
      completeLine();
    } else {
      current += c;
    }
  }
  if (!current.empty()) completeLine();

  AppendToLogWindow(windowText);
  if (showBox) ShowErrorBox(windowText);
}

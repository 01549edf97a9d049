// What fennivar-sim prints: one UTF-8 line per item, each starting with its kind and a blank
// ("log ", "box ", "frame ", "trace ", "event ", "dialog ", "leak "). The format is docs/scene-format.md's.
#pragma once

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

namespace simhost {

struct FrameSummary {
  int number = 0;       // 1 for the first frame of the run
  float time = 0;       // GetCurrentFrameTime during the frame
  int repetitions = 1;  // times the scene was drawn (ExpSetRenderRepeatCount, else 1)
  int draws = 0;        // draw calls the plug-in issued on the device during the frame
};

// Backslash, CR, LF, tab and other control bytes written as \\ \r \n \t \xHH; a quote as \" when
// `quote` is set. The rest of the text is unchanged.
std::string EscapeText(std::string_view text, bool quote);

class Output {
 public:
  // Lines go to `stream` (may be null) and are kept for Lines().
  explicit Output(std::ostream* stream = nullptr) : stream_(stream) {}

  // Called before any item other than a log line is written, so that the log lines written
  // before it come first (the log view and the trace reader hook in here).
  void SetBeforeItem(std::function<void()> poll) { beforeItem_ = std::move(poll); }

  // Texts from the plug-in are ANSI (code page 932); they are printed in UTF-8.
  void Log(std::string_view ansiLine);
  void Box(std::string_view owner, std::string_view ansiCaption, uint32_t style,
           std::string_view ansiText);
  void Frame(const FrameSummary& frame);
  void Trace(std::string_view ansiLine);
  void Event(std::string_view utf8Text);
  // A line of what the mapping dialog shows (ANSI).
  void Dialog(std::string_view ansiText);
  void Leak(std::string_view description);
  // A line of a kind only one host prints (the Windows host's "pixel" and "menu"), in UTF-8.
  void Line(std::string_view kind, std::string_view utf8Text);

  // Every line written, in UTF-8, kind included (none once SetKeepLines(false)).
  const std::vector<std::string>& Lines() const { return lines_; }
  // A long run that only prints may stop keeping its lines.
  void SetKeepLines(bool keep) { keepLines_ = keep; }
  // The lines of one kind ("log"), without the kind and its blank.
  std::vector<std::string> LinesOf(std::string_view kind) const;

 private:
  void Item(std::string_view kind, std::string_view text);
  void Poll();

  std::ostream* stream_;
  std::function<void()> beforeItem_;
  bool polling_ = false;
  bool keepLines_ = true;
  std::vector<std::string> lines_;
};

}  // namespace simhost

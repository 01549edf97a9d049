// The user's view of the plug-in's log: the text of the "Fennivar Log" window's edit control
// 1001. Each poll prints the lines that appeared since the last one. The window always shows
// the log from its first line, so lines written while it was closed appear when it is opened
// again. The last text it showed before closing (Escape, or Cleanup closing it) is read as
// the edit control is destroyed, so those lines are not lost either.
#pragma once

#include <cstddef>
#include <string>

#include "simhost/platform.h"

#include "simhost/output.h"

namespace simhost {

class LogView {
 public:
  explicit LogView(Output& output) : output_(output) {}
  LogView(const LogView&) = delete;
  LogView& operator=(const LogView&) = delete;
  ~LogView();

  // The open log window, or null.
  static HWND Window();
  // The whole text the log window shows now (ANSI), empty when it is closed.
  static std::string Text();

  void Poll();

 private:
  static LRESULT CALLBACK EditProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  static std::string TextOf(HWND edit);
  // Prints the whole lines of `text` after what was printed.
  void Print(const std::string& text);
  void PrintNewLines(HWND edit);
  void Watch(HWND edit);

  Output& output_;
  size_t printedBytes_ = 0;  // the text up to here has been printed (whole lines only)
  HWND watchedEdit_ = nullptr;
  WNDPROC editProc_ = nullptr;  // the edit control's procedure before ours
};

}  // namespace simhost

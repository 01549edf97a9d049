// Message boxes read as a user reads them and closed at once, so that runs are unattended: a
// hook on the host's thread sees every dialog as it finishes initialising; for a message box it
// hands the owner, caption, text and the style its icon and buttons show to the reader, and
// presses the button the reader answers with.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "simhost/platform.h"

namespace winhost {

struct ShownBox {
  HWND owner;
  std::string caption, text;  // ANSI
  uint32_t style;             // MB_ICON* | MB_USERICON and the MB_OK... button set shown
};

class MessageBoxReader {
 public:
  // `answer` reads the box and returns the button to press (IDOK, IDYES, ...).
  explicit MessageBoxReader(std::function<int(const ShownBox&)> answer);
  MessageBoxReader(const MessageBoxReader&) = delete;
  MessageBoxReader& operator=(const MessageBoxReader&) = delete;
  ~MessageBoxReader();

 private:
  static LRESULT CALLBACK Hook(int code, WPARAM wParam, LPARAM lParam);

  std::function<int(const ShownBox&)> answer_;
  HHOOK hook_ = nullptr;
};

}  // namespace winhost

// System error texts through FormatMessageA.
#include "diagnostics/SystemErrorText.h"

std::string SystemErrorText(DWORD code) {
  char text[512] = "";
  // Language id 0 lets the system choose the language, and inserts are ignored because no
  // arguments are passed.
  const DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0,
                                      text, sizeof text, nullptr);
  // A failed lookup returns length 0, so the string is empty and the fallback below applies.
  std::string result(text, length);
  while (!result.empty() && (result.back() == '\r' || result.back() == '\n' || result.back() == ' ')) result.pop_back();
  return result.empty() ? "error " + std::to_string(code) : result;
}

// Message boxes: every box is recorded with what it showed; the control surface's handler plays
// the user and picks the button (the box's default button when no handler is set).
#include <functional>
#include <mutex>
#include <vector>

#include "desktop.h"

namespace {

std::mutex boxesMutex;
std::vector<winsim::MessageBoxRecord> boxes;
std::function<int(const winsim::MessageBoxRecord&)> handler;

// The button Enter would press: the one MB_DEFBUTTONn names among the style's buttons.
int DefaultButton(UINT style) {
  static const std::vector<int> buttons[] = {
      {IDOK},                       // MB_OK
      {IDOK, IDCANCEL},             // MB_OKCANCEL
      {IDABORT, IDRETRY, IDIGNORE}, // MB_ABORTRETRYIGNORE
      {IDYES, IDNO, IDCANCEL},      // MB_YESNOCANCEL
      {IDYES, IDNO},                // MB_YESNO
      {IDRETRY, IDCANCEL},          // MB_RETRYCANCEL
      {IDCANCEL, IDTRYAGAIN, IDCONTINUE},  // MB_CANCELTRYCONTINUE
  };
  UINT type = style & MB_TYPEMASK;
  if (type > 6) return IDOK;
  const std::vector<int>& set = buttons[type];
  size_t index = (style & MB_DEFMASK) >> 8;
  return index < set.size() ? set[index] : set.front();
}

int Show(winsim::MessageBoxRecord record) {
  std::function<int(const winsim::MessageBoxRecord&)> answer;
  {
    std::lock_guard lock(boxesMutex);
    boxes.push_back(record);
    answer = handler;
  }
  return answer ? answer(record) : DefaultButton(record.style);
}

}  // namespace

namespace winsim {

void SetMessageBoxHandler(std::function<int(const MessageBoxRecord&)> newHandler) {
  std::lock_guard lock(boxesMutex);
  handler = std::move(newHandler);
}

const std::vector<MessageBoxRecord>& MessageBoxes() { return boxes; }

void ClearMessageBoxes() {
  std::lock_guard lock(boxesMutex);
  boxes.clear();
}

}  // namespace winsim

namespace winsim::detail {
void ForgetMessageBoxes() {
  std::lock_guard lock(boxesMutex);
  boxes.clear();
  handler = nullptr;
}
}  // namespace winsim::detail

extern "C" int WINAPI MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
  winsim::MessageBoxRecord record;
  record.owner = owner;
  record.text = text ? text : "";
  record.caption = caption ? caption : "Error";  // Windows' caption for a box without one
  record.style = type;
  return Show(std::move(record));
}

extern "C" int WINAPI MessageBoxIndirectA(const MSGBOXPARAMSA* params) {
  if (!params || params->cbSize != sizeof(MSGBOXPARAMSA)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  winsim::MessageBoxRecord record;
  record.owner = params->hwndOwner;
  record.text = params->lpszText && !IS_INTRESOURCE(params->lpszText) ? params->lpszText : "";
  record.caption = params->lpszCaption && !IS_INTRESOURCE(params->lpszCaption)
                       ? params->lpszCaption
                       : "Error";
  record.style = params->dwStyle;
  record.indirect = true;
  record.instance = params->hInstance;
  if ((params->dwStyle & MB_USERICON) && params->lpszIcon && IS_INTRESOURCE(params->lpszIcon))
    record.icon = reinterpret_cast<uintptr_t>(params->lpszIcon);
  record.language = params->dwLanguageId;
  return Show(std::move(record));
}

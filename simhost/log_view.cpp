// Reading the log window as a user reads it.
#include "simhost/log_view.h"

#include <vector>

namespace simhost {

namespace {

constexpr int kLogEdit = 1001;
LogView* watching = nullptr;  // the view whose procedure sits on the log's edit control

}  // namespace

LogView::~LogView() {
  if (watchedEdit_ && IsWindow(watchedEdit_)) {
    SetWindowLongPtrA(watchedEdit_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(editProc_));
  }
  if (watching == this) watching = nullptr;
}

HWND LogView::Window() { return FindWindowA(nullptr, "Fennivar Log"); }

std::string LogView::TextOf(HWND edit) {
  int length = edit ? GetWindowTextLengthA(edit) : 0;
  if (length <= 0) return {};
  std::vector<char> buffer(static_cast<size_t>(length) + 1);
  int copied = GetWindowTextA(edit, buffer.data(), length + 1);
  return std::string(buffer.data(), copied > 0 ? static_cast<size_t>(copied) : 0);
}

std::string LogView::Text() {
  HWND window = Window();
  return TextOf(window ? GetDlgItem(window, kLogEdit) : nullptr);
}

void LogView::Poll() {
  HWND window = Window();
  HWND edit = window ? GetDlgItem(window, kLogEdit) : nullptr;
  if (!edit) return;
  if (edit != watchedEdit_) Watch(edit);
  Print(TextOf(edit));
}

void LogView::Print(const std::string& text) {
  // Every line in the window ends with CR LF, and what was printed is a prefix of the text.
  size_t start = printedBytes_;
  while (start < text.size()) {
    size_t end = text.find("\r\n", start);
    if (end == std::string::npos) break;
    output_.Log(std::string_view(text).substr(start, end - start));
    start = end + 2;
  }
  if (start > printedBytes_) printedBytes_ = start;
}

void LogView::Watch(HWND edit) {
  watchedEdit_ = edit;
  watching = this;
  editProc_ = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrA(edit, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&LogView::EditProc)));
}

LRESULT CALLBACK LogView::EditProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  LogView* view = watching;
  if (!view || window != view->watchedEdit_) return DefWindowProcA(window, message, wParam, lParam);
  WNDPROC previous = view->editProc_;
  if (message == WM_DESTROY) {
    // The window is closing: what it shows now is the last the user saw of it.
    view->Print(TextOf(window));
    SetWindowLongPtrA(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(previous));
    view->watchedEdit_ = nullptr;
    view->editProc_ = nullptr;
  }
  return CallWindowProcA(previous, window, message, wParam, lParam);
}

}  // namespace simhost

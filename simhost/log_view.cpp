// Reading the log window as a user reads it.
#include "simhost/log_view.h"

#include <algorithm>
#include <cstring>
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
  PrintNewLines(edit);
}

void LogView::PrintNewLines(HWND edit) {
  const size_t length = static_cast<size_t>(std::max(GetWindowTextLengthA(edit), 0));
  if (length <= printedBytes_) return;
  // What was printed ends with a line: the lines after it are read one by one, so that a poll
  // costs what was added since the last one and not the whole log again.
  const LRESULT first = SendMessageA(edit, EM_LINEFROMCHAR, printedBytes_, 0);
  if (SendMessageA(edit, EM_LINEINDEX, first, 0) != static_cast<LRESULT>(printedBytes_)) {
    Print(TextOf(edit));  // not a line start: the text is read whole
    return;
  }
  const LRESULT count = SendMessageA(edit, EM_GETLINECOUNT, 0, 0);
  std::vector<char> buffer;
  std::string line;  // a line of the log, from the edit's lines it is shown as
  // Every line of the log but the last ends with CR LF; the last is printed once it does. An edit
  // that wraps long lines shows one line of the log as several, each starting where the one
  // before it ended.
  for (LRESULT shown = first; shown + 1 < count; ++shown) {
    const LRESULT start = SendMessageA(edit, EM_LINEINDEX, shown, 0);
    const LRESULT size = SendMessageA(edit, EM_LINELENGTH, start, 0);
    if (size > 0xFFFF) {  // longer than EM_GETLINE reads
      Print(TextOf(edit));
      return;
    }
    buffer.resize(std::max<size_t>(static_cast<size_t>(size), sizeof(WORD)));
    const WORD room = static_cast<WORD>(size);
    std::memcpy(buffer.data(), &room, sizeof room);
    const LRESULT copied = SendMessageA(edit, EM_GETLINE, shown, reinterpret_cast<LPARAM>(buffer.data()));
    line.append(buffer.data(), static_cast<size_t>(std::max<LRESULT>(copied, 0)));
    if (SendMessageA(edit, EM_LINEINDEX, shown + 1, 0) == start + size) continue;  // wrapped: the line goes on
    printedBytes_ = static_cast<size_t>(start + size) + 2;
    output_.Log(line);
    line.clear();
  }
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

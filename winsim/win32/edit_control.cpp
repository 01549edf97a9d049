// The edit control: single- and multi-line text with a selection, the text limit, line counting
// and vertical scrolling, read-only and typed input, and its colours when it paints. Positions
// are byte offsets into the ANSI text.
#include <algorithm>
#include <string>
#include <vector>

#include "desktop.h"

using namespace winsim::detail;

namespace {

constexpr size_t kDefaultLimit = 0x7FFF;
constexpr int kLineHeight = 13;  // MS Shell Dlg 8 pt

// Where each line starts (after each CR LF), kept as the text changes so that finding a line
// does not rescan the text: an edit at position p rescans the text from p on only, so appending
// costs what is appended.
class LineStarts {
 public:
  // The text was replaced as a whole (WM_SETTEXT, or set at creation).
  void Reset() { indexed_ = false; }
  // The text changed from `from` on.
  void Changed(const std::string& text, size_t from) {
    if (!indexed_) return;
    // A CR LF that ends at or before `from` is untouched; one that starts at from - 1 may not be.
    starts_.erase(std::upper_bound(starts_.begin(), starts_.end(), from), starts_.end());
    Scan(text, std::max(starts_.back(), from > 0 ? from - 1 : 0));
  }
  int Count(const std::string& text) { return static_cast<int>(Of(text).size()); }
  // The line `position` is on; a position between CR and LF counts as on the next line.
  int LineOf(const std::string& text, size_t position) {
    const std::vector<size_t>& starts = Of(text);
    return static_cast<int>(std::upper_bound(starts.begin(), starts.end(), position + 1) - starts.begin()) - 1;
  }
  // The first position of `line`, or npos past the last line.
  size_t Start(const std::string& text, int line) {
    const std::vector<size_t>& starts = Of(text);
    return line >= 0 && static_cast<size_t>(line) < starts.size() ? starts[line] : std::string::npos;
  }

 private:
  const std::vector<size_t>& Of(const std::string& text) {
    if (!indexed_) {
      starts_.assign(1, 0);
      Scan(text, 0);
      indexed_ = true;
    }
    return starts_;
  }
  void Scan(const std::string& text, size_t from) {
    for (size_t pos = text.find("\r\n", from); pos != std::string::npos; pos = text.find("\r\n", pos + 2))
      starts_.push_back(pos + 2);
  }

  std::vector<size_t> starts_{0};
  bool indexed_ = false;
};

struct EditState : ControlState {
  LineStarts lines;
  size_t anchor = 0;  // where the selection started
  size_t caret = 0;   // where it ends (the caret)
  size_t limit = kDefaultLimit;
  int firstVisibleLine = 0;
  bool modified = false;
};

EditState* StateOf(Window* w) { return w ? dynamic_cast<EditState*>(w->control.get()) : nullptr; }

bool IsLeadByte(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }

// The longest prefix of `text` of at most `room` bytes that does not split a double-byte character.
size_t FittingLength(const std::string& text, size_t room) {
  size_t n = 0;
  while (n < text.size()) {
    size_t next = n + (IsLeadByte(static_cast<unsigned char>(text[n])) && n + 1 < text.size() ? 2 : 1);
    if (next > room) break;
    n = next;
  }
  return n;
}

// Where a line ends (before its CR LF) given where the next one starts (npos for the last line).
size_t LineEnd(const std::string& text, size_t nextStart) {
  return nextStart == std::string::npos ? text.size() : nextStart - 2;
}

int VisibleLines(const Window& w) {
  RECT client = ClientRectOf(w);
  return std::max<int>(1, client.bottom / kLineHeight);
}

void Notify(HWND window, WORD code) {
  Window* w = FindWindowObject(window);
  if (!w || !(w->style & WS_CHILD) || !w->parent) return;
  SendMessageA(w->parent, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(w->id), code),
               reinterpret_cast<LPARAM>(window));
}

void ScrollToCaret(Window& w, EditState& state) {
  if (!(w.style & ES_MULTILINE)) return;
  int line = state.lines.LineOf(w.text, state.caret);
  int visible = VisibleLines(w);
  if (line < state.firstVisibleLine) state.firstVisibleLine = line;
  if (line >= state.firstVisibleLine + visible) state.firstVisibleLine = line - visible + 1;
}

// Replaces the selection with as much of `insertion` as the limit allows.
void ReplaceSelection(HWND window, std::string insertion) {
  Window* w = FindWindowObject(window);
  EditState* state = StateOf(w);
  if (!state) return;
  size_t from = std::min(state->anchor, state->caret);
  size_t to = std::max(state->anchor, state->caret);
  size_t remaining = w->text.size() - (to - from);
  size_t room = state->limit > remaining ? state->limit - remaining : 0;
  bool truncated = false;
  if (insertion.size() > room) {
    insertion.resize(FittingLength(insertion, room));
    truncated = true;
  }
  if (!insertion.empty() || to > from) {
    w->text.replace(from, to - from, insertion);
    state->lines.Changed(w->text, from);
    state->modified = true;
  }
  state->anchor = state->caret = from + insertion.size();
  ScrollToCaret(*w, *state);
  w->needsPaint = true;
  if (truncated) Notify(window, EN_MAXTEXT);
  Notify(window, EN_CHANGE);
}

void SetSelection(Window& w, EditState& state, LONG_PTR start, LONG_PTR end) {
  const LONG_PTR length = static_cast<LONG_PTR>(w.text.size());
  if (start == -1) {  // deselect, keeping the caret
    state.anchor = state.caret;
    return;
  }
  if (start < 0) start = 0;
  if (end < 0 || end > length) end = length;
  if (start > length) start = length;
  state.anchor = static_cast<size_t>(start);
  state.caret = static_cast<size_t>(end);
}

void MoveCaret(Window& w, EditState& state, size_t position) {
  state.anchor = state.caret = std::min(position, w.text.size());
  ScrollToCaret(w, state);
}

size_t PreviousCharacter(const std::string& text, size_t position) {
  if (position == 0) return 0;
  // Walk from the start so that trail bytes are never taken for characters.
  size_t pos = 0, previous = 0;
  while (pos < position) {
    previous = pos;
    pos += IsLeadByte(static_cast<unsigned char>(text[pos])) ? 2 : 1;
  }
  return previous;
}

size_t NextCharacter(const std::string& text, size_t position) {
  if (position >= text.size()) return text.size();
  return std::min(text.size(), position + (IsLeadByte(static_cast<unsigned char>(text[position])) ? 2 : 1));
}

void TypeCharacter(HWND window, Window& w, EditState& state, unsigned char c) {
  if (w.style & ES_READONLY) return;
  const bool multiLine = w.style & ES_MULTILINE;
  switch (c) {
    case '\b':
      if (state.anchor == state.caret) state.anchor = PreviousCharacter(w.text, state.caret);
      ReplaceSelection(window, "");
      return;
    case '\r':
      if (multiLine) ReplaceSelection(window, "\r\n");
      return;
    case '\t':
      if (multiLine) ReplaceSelection(window, "\t");
      return;
    default:
      if (c < 0x20) return;
      if ((w.style & ES_NUMBER) && (c < '0' || c > '9')) return;
      if (w.style & ES_UPPERCASE) c = static_cast<unsigned char>(std::toupper(c));
      if (w.style & ES_LOWERCASE) c = static_cast<unsigned char>(std::tolower(c));
      ReplaceSelection(window, std::string(1, static_cast<char>(c)));
  }
}

void KeyDown(HWND window, Window& w, EditState& state, UINT vk) {
  switch (vk) {
    case VK_LEFT: MoveCaret(w, state, PreviousCharacter(w.text, state.caret)); break;
    case VK_RIGHT: MoveCaret(w, state, NextCharacter(w.text, state.caret)); break;
    case VK_HOME: MoveCaret(w, state, 0); break;
    case VK_END: MoveCaret(w, state, w.text.size()); break;
    case VK_DELETE:
      if (w.style & ES_READONLY) break;
      if (state.anchor == state.caret) state.caret = NextCharacter(w.text, state.caret);
      ReplaceSelection(window, "");
      break;
    default: break;
  }
}

}  // namespace

namespace winsim::detail {

LRESULT CALLBACK EditWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  Window* w = FindWindowObject(window);
  if (!w) return 0;
  if (message == WM_NCCREATE) w->control = std::make_unique<EditState>();
  EditState* state = StateOf(w);
  if (!state) return DefWindowProcA(window, message, wParam, lParam);
  const bool multiLine = w->style & ES_MULTILINE;

  switch (message) {
    case WM_SETTEXT: {
      // Not limited: only typing and EM_REPLACESEL honour the limit.
      w->text = lParam ? reinterpret_cast<const char*>(lParam) : "";
      state->lines.Reset();
      state->anchor = state->caret = 0;
      state->firstVisibleLine = 0;
      state->modified = false;
      w->needsPaint = true;
      if (!multiLine) Notify(window, EN_CHANGE);
      return TRUE;
    }
    case EM_GETSEL: {
      DWORD start = static_cast<DWORD>(std::min(state->anchor, state->caret));
      DWORD end = static_cast<DWORD>(std::max(state->anchor, state->caret));
      if (wParam) *reinterpret_cast<DWORD*>(wParam) = start;
      if (lParam) *reinterpret_cast<DWORD*>(lParam) = end;
      return MAKELONG(start, end);
    }
    case EM_SETSEL:
      SetSelection(*w, *state, static_cast<LONG_PTR>(static_cast<INT>(wParam)),
                   static_cast<LONG_PTR>(static_cast<INT>(lParam)));
      return 0;
    case EM_REPLACESEL:
      ReplaceSelection(window, lParam ? reinterpret_cast<const char*>(lParam) : "");
      return 0;
    case EM_GETLINECOUNT:
      return multiLine ? state->lines.Count(w->text) : 1;
    case EM_LINESCROLL: {
      if (!multiLine) return FALSE;
      int lines = static_cast<int>(static_cast<INT>(lParam));
      int last = std::max(0, state->lines.Count(w->text) - VisibleLines(*w));
      state->firstVisibleLine = std::clamp(state->firstVisibleLine + lines, 0, std::max(last, 0));
      w->needsPaint = true;
      return TRUE;
    }
    case EM_SCROLLCARET:
      ScrollToCaret(*w, *state);
      return TRUE;
    case EM_GETFIRSTVISIBLELINE:
      return multiLine ? state->firstVisibleLine : 0;
    case EM_LIMITTEXT: {
      // 0 raises the limit to the most the control can hold.
      size_t limit = static_cast<size_t>(static_cast<UINT>(wParam));
      state->limit = limit ? limit : (multiLine ? 0xFFFFFFFFu : 0x7FFFFFFEu);
      return 0;
    }
    case EM_GETLIMITTEXT:
      return static_cast<LRESULT>(state->limit);
    case EM_SETREADONLY:
      if (wParam)
        w->style |= ES_READONLY;
      else
        w->style &= ~ES_READONLY;
      return TRUE;
    case EM_GETMODIFY:
      return state->modified;
    case EM_SETMODIFY:
      state->modified = wParam != 0;
      return 0;
    case EM_LINEINDEX: {
      int line = static_cast<int>(static_cast<INT>(wParam));
      if (line < 0) line = state->lines.LineOf(w->text, state->caret);
      size_t start = state->lines.Start(w->text, line);
      return start == std::string::npos ? -1 : static_cast<LRESULT>(start);
    }
    case EM_LINELENGTH: {
      // The length of the line holding character wParam; -1 counts the characters of the
      // selection's lines that are not selected.
      const size_t from = std::min(state->anchor, state->caret), to = std::max(state->anchor, state->caret);
      const INT position = static_cast<INT>(wParam);
      if (!multiLine) return static_cast<LRESULT>(w->text.size() - (position < 0 ? to - from : 0));
      auto lineStart = [&](size_t at) { return state->lines.Start(w->text, state->lines.LineOf(w->text, at)); };
      auto lineEnd = [&](size_t at) {
        return LineEnd(w->text, state->lines.Start(w->text, state->lines.LineOf(w->text, at) + 1));
      };
      if (position >= 0) {
        const size_t at = std::min(static_cast<size_t>(position), w->text.size());
        return static_cast<LRESULT>(lineEnd(at) - lineStart(at));
      }
      const size_t before = from > lineStart(from) ? from - lineStart(from) : 0;
      const size_t after = lineEnd(to) > to ? lineEnd(to) - to : 0;
      return static_cast<LRESULT>(before + after);
    }
    case EM_GETLINE: {
      // The line's text without its CR LF; the buffer's first WORD holds its size in characters.
      if (!lParam) return 0;
      char* buffer = reinterpret_cast<char*>(lParam);
      const size_t room = *reinterpret_cast<const WORD*>(buffer);
      size_t start = 0, end = w->text.size();
      if (multiLine) {
        const int line = static_cast<int>(static_cast<INT>(wParam));
        start = state->lines.Start(w->text, line);
        if (start == std::string::npos) return 0;
        end = LineEnd(w->text, state->lines.Start(w->text, line + 1));
      }
      const size_t n = std::min(end - start, room);
      std::copy_n(w->text.data() + start, n, buffer);
      return static_cast<LRESULT>(n);
    }
    case EM_LINEFROMCHAR: {
      LONG_PTR position = static_cast<INT>(wParam);
      return state->lines.LineOf(w->text, position < 0 ? state->caret : static_cast<size_t>(position));
    }
    case WM_GETDLGCODE: {
      LRESULT code = DLGC_HASSETSEL | DLGC_WANTCHARS | DLGC_WANTARROWS;
      auto* msg = reinterpret_cast<const MSG*>(lParam);
      // A multi-line edit that wants Return keeps Enter from the dialog.
      if (msg && msg->message == WM_KEYDOWN && msg->wParam == VK_RETURN && multiLine &&
          (w->style & ES_WANTRETURN))
        code |= DLGC_WANTMESSAGE;
      return code;
    }
    case WM_CHAR:
      TypeCharacter(window, *w, *state, static_cast<unsigned char>(wParam));
      return 0;
    case WM_KEYDOWN:
      KeyDown(window, *w, *state, static_cast<UINT>(wParam));
      return 0;
    case WM_SETFOCUS:
      Notify(window, EN_SETFOCUS);
      return 0;
    case WM_KILLFOCUS:
      Notify(window, EN_KILLFOCUS);
      return 0;
    case WM_SETFONT:
      w->font = reinterpret_cast<HFONT>(wParam);
      return 0;
    case WM_GETFONT:
      return reinterpret_cast<LRESULT>(w->font);
    case WM_PAINT: {
      PAINTSTRUCT ps;
      BeginPaint(window, &ps);
      // Read-only and disabled edits paint as statics do.
      const bool asStatic = (w->style & (ES_READONLY | WS_DISABLED)) != 0;
      AskControlColors(window, asStatic ? WM_CTLCOLORSTATIC : WM_CTLCOLOREDIT);
      EndPaint(window, &ps);
      return 0;
    }
    default:
      return DefWindowProcA(window, message, wParam, lParam);
  }
}

}  // namespace winsim::detail

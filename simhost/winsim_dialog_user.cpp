// The winsim side of the dialog user.
#include "simhost/winsim_dialog_user.h"

#include <cstdio>

#include <winsim/control.h>


namespace simhost {

namespace {

// Formats in upper-case hex with a "0x" prefix, so 255 gives "0xFF"; the 16-byte buffer holds
// "0x", up to eight digits and the terminator.
std::string Hex(uint32_t value) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%X", value);
  return text;
}

// "fx files(*.fx)|*.fx|All files(*.*)|*.*"
std::string FilterText(const winsim::FileDialogRecord& record) {
  // Joins each description and pattern with '|' and puts a '|' only between pairs, so two pairs
  // give "a|*.a|b|*.b" with no leading separator.
  std::string text;
  for (const auto& [description, pattern] : record.filter) {
    text += (text.empty() ? "" : "|") + description + "|" + pattern;
  }
  return text;
}

}  // namespace

WinsimDialogUser::WinsimDialogUser(std::function<void(const std::string&)> report) : report_(std::move(report)) {
  // Each popup menu shown takes the oldest queued answer; with none queued it returns 0, which is
  // reported as "dismissed".
  winsim::SetMenuHandler([this](const winsim::MenuLoopRecord&) {
    const UINT command = popupAnswers_.empty() ? 0 : popupAnswers_.front();
    if (!popupAnswers_.empty()) popupAnswers_.pop_front();
    report_("popup menu -> " + (command ? std::to_string(command) : std::string("dismissed")));
    return command;
  });
  winsim::SetFileDialogHandler([this](const winsim::FileDialogRecord& record) {
    // With no queued answer the default FileAnswer has no path, so the dialog is cancelled.
    FileAnswer answer;
    if (!fileAnswers_.empty()) {
      answer = fileAnswers_.front();
      fileAnswers_.pop_front();
    }
    // The line is built from the record's ANSI strings and only converted to UTF-8 when it is
    // reported, so the answer path appended below must be ANSI too.
    std::string line = std::string(record.save ? "save" : "open") + " dialog filter=\"" + FilterText(record) +
                       "\" folder=\"" + record.initialFolder + "\" file=\"" + record.presetFile + "\" flags=" +
                       Hex(record.flags) + (record.defaultExtension.empty() ? "" : " ext=" + record.defaultExtension);
    // Each entry of record.refused adds its own refused= field, in record order.
    for (const std::string& refused : record.refused) line += " refused=\"" + refused + "\"";
    line += answer.path ? " -> " + *answer.path : std::string(" -> cancel");
    report_(winsim::AnsiToUtf8(line));
    return winsim::FileDialogAnswer{answer.path, answer.replace};
  });
}

// Both handlers capture `this`, so they are cleared here, before winsim could call them on a
// destroyed object.
WinsimDialogUser::~WinsimDialogUser() {
  winsim::SetMenuHandler(nullptr);
  winsim::SetFileDialogHandler(nullptr);
}

void WinsimDialogUser::Click(HWND window, POINT client, UserClick click) {
  winsim::ClickOptions options;
  options.button = click.right ? winsim::MouseButton::Right : winsim::MouseButton::Left;
  options.control = click.control;
  options.shift = click.shift;
  options.doubleClick = click.doubleClick;
  winsim::Click(window, client, options);
}

void WinsimDialogUser::PressKey(UINT virtualKey) { winsim::PressKey(virtualKey); }

bool WinsimDialogUser::ChooseMenuCommand(HWND window, UINT command) {
  return winsim::ChooseMenuCommand(window, command);
}

void WinsimDialogUser::AnswerNextPopupMenu(UINT command) { popupAnswers_.push_back(command); }

void WinsimDialogUser::AnswerNextFileDialog(std::optional<std::string> path, bool replace) {
  fileAnswers_.push_back(FileAnswer{std::move(path), replace});
}

// Drops at the centre of the client area, so a 640x480 client gets (320, 240); true when winsim
// returns a non-null result.
bool WinsimDialogUser::DropFiles(HWND window, const std::vector<std::string>& paths) {
  RECT client{};
  GetClientRect(window, &client);
  return winsim::DropFiles(window, paths, POINT{client.right / 2, client.bottom / 2}) != nullptr;
}

// Null when custom draw did not paint the cell, so an unpainted cell is not mistaken for a colour.
std::optional<COLORREF> WinsimDialogUser::CellTextColor(HWND listView, int item, int subItem) {
  const winsim::CellColors colors = winsim::ListViewCellColors(listView, item, subItem);
  if (!colors.painted) return std::nullopt;
  return colors.text;
}

}  // namespace simhost

// The mappingDialog steps, one action each.
#include "simhost/mapping_dialog_steps.h"

#include <cstdio>
#include <optional>
#include <vector>

#include "simhost/host_platform.h"

namespace simhost {

namespace {

constexpr int kEffectMappingCommand = 40005;

// A row is shown by its index ("3"), its object ("scene.x"), or its object and subset
// ("scene.x#2").
std::string RowText(const DialogRow& row) {
  if (row.object.empty()) return std::to_string(row.index);
  return row.object + (row.subset >= 0 ? "#" + std::to_string(row.subset) : std::string());
}

// The object name is converted to ANSI, because RowIndex compares it with the list's ANSI texts.
RowRef RowOf(const DialogRow& row) { return RowRef{row.index, Utf8ToAnsi(row.object), row.subset}; }

}  // namespace

void PlayMappingDialogStep(const MappingDialogStep& step, MappingDialogDriver& dialog, DialogUser& user,
                           Output& output, const DialogStepHost& host) {
  // Show only describes the dialog. It does not pump messages and cannot fail.
  if (step.action == DialogAction::Show) {
    for (const std::string& line : dialog.Describe()) output.Dialog(line);
    return;
  }
  std::string what;
  bool done = true;
  switch (step.action) {
    // Open and Answer return before the pump below and have no "not possible" report. Answer only
    // queues the reply for the next file dialog.
    case DialogAction::Open:
      output.Event("mappingDialog open");
      host.command(kEffectMappingCommand);
      return;
    case DialogAction::Answer: {
      std::optional<std::string> path;
      // With no file the answer is a cancel. The event adds " keep" when the existing file is not
      // to be replaced.
      if (step.file) path = host.windowsPath(*step.file);
      output.Event("mappingDialog answer " + (path ? AnsiToUtf8(*path) : std::string("cancel")) +
                   (step.replace ? "" : " keep"));
      user.AnswerNextFileDialog(path, step.replace);
      return;
    }
    case DialogAction::Tab:
      what = "tab " + step.tab;
      output.Event("mappingDialog " + what);
      done = dialog.SelectTab(Utf8ToAnsi(step.tab));
      break;
    case DialogAction::Select: {
      what = step.add ? "select add" : "select";
      std::vector<RowRef> rows;
      for (const DialogRow& row : step.rows) {
        what += " " + RowText(row);
        rows.push_back(RowOf(row));
      }
      output.Event("mappingDialog " + what);
      done = dialog.SelectRows(rows, step.add);
      break;
    }
    case DialogAction::Click:
      what = "click " + std::to_string(step.control);
      output.Event("mappingDialog " + what);
      done = dialog.ClickControl(step.control);
      break;
    case DialogAction::Menu:
      what = "menu " + std::to_string(step.command);
      output.Event("mappingDialog " + what);
      done = dialog.ChooseMenu(UINT(step.command));
      break;
    case DialogAction::DoubleClick:
      // Double and right clicks act on the first row only. With no rows, at() throws.
      what = "double click " + RowText(step.rows.at(0));
      output.Event("mappingDialog " + what);
      done = dialog.DoubleClickRow(RowOf(step.rows.at(0)));
      break;
    case DialogAction::RightClick:
      what = "right click " + RowText(step.rows.at(0));
      output.Event("mappingDialog " + what);
      done = dialog.RightClickRow(RowOf(step.rows.at(0)), UINT(step.command));
      break;
    case DialogAction::Key: {
      char text[32];
      std::snprintf(text, sizeof text, "key 0x%02X", step.key);
      what = text;
      output.Event("mappingDialog " + what);
      dialog.PressKey(step.key);
      break;
    }
    case DialogAction::Drop: {
      what = "drop";
      std::vector<std::string> paths;
      for (const std::string& file : step.files) {
        paths.push_back(host.windowsPath(file));
        what += " " + AnsiToUtf8(paths.back());
      }
      output.Event("mappingDialog " + what);
      done = dialog.DropFiles(paths);
      break;
    }
    case DialogAction::Close:
      what = "close " + step.closeBy;
      output.Event("mappingDialog " + what);
      // "closeBox" uses the caption's close box and "cancel" clicks IDCANCEL. Any other value
      // clicks IDOK.
      done = step.closeBy == "closeBox" ? dialog.CloseBox()
                                        : dialog.ClickControl(step.closeBy == "cancel" ? IDCANCEL : IDOK);
      break;
    default:
      return;
  }
  // Messages are pumped so the dialog reacts before the next step. A failed action is then
  // reported after its own event line.
  host.pumpMessages();
  if (!done) output.Event("mappingDialog " + what + ": not possible (no open dialog or no such tab, row or item)");
}

}  // namespace simhost

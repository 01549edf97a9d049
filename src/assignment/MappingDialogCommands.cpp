// What the mapping dialog's commands do: OK, Cancel and Apply with the undo list, the edits of
// the selected rows, choosing an effect file (refusing pre- and post-processing effects), the
// FVM open and save dialogs, and files dropped on the dialog. Paths chosen in a file dialog are
// full paths, so the current directory the dialog may leave behind matters to nothing here.
#include <string>

#include "assignment/BaseDirectory.h"
#include "assignment/EffectAssignmentModel.h"
#include "assignment/MappingDialog.h"
#include "assignment/MappingDialogState.h"
#include "assignment/MappingFile.h"
#include "assignment/PathParts.h"
#include "effect/AsciiCase.h"
#include "effect/EffectData.h"
#include "effect/EffectProbe.h"

namespace {

constexpr DWORD kPathBufferSize = 260;

std::string& LastMappingFolder() {
  static std::string folder;
  if (folder.empty()) folder = BaseDirectory() + "UserFile";
  return folder;
}

std::string& LastEffectFolder() {
  static std::string folder;
  if (folder.empty()) folder = BaseDirectory() + "UserFile";
  return folder;
}

std::string FolderOf(const std::string& path) {
  const PathParts parts = SplitPath(path);
  return parts.drive + parts.directory;
}

bool EndsWithIgnoreCase(const std::string& text, std::string_view ending) {
  return text.size() >= ending.size() && EqualsIgnoreCase(std::string_view(text).substr(text.size() - ending.size()), ending);
}

// A filter list: pairs of NUL-ended texts and a final NUL.
std::string Filter(const char* kind, const char* pattern, bool japanese) {
  std::string filter = std::string(kind) + (japanese ? "ファイル(" : " files(") + pattern + ")";
  filter += '\0';
  filter += pattern;
  filter += '\0';
  filter += japanese ? "全てのファイル(*.*)" : "All files(*.*)";
  filter += '\0';
  filter += "*.*";
  filter += '\0';
  return filter;
}

// Shows a file dialog; the chosen path, or nothing when the user cancelled.
bool AskForFile(bool save, const std::string& filter, const std::string& preset, const std::string* folder,
                DWORD flags, const char* defaultExtension, std::string& chosen) {
  char buffer[kPathBufferSize] = "";
  // A proposal longer than the buffer is not proposed.
  if (preset.size() < sizeof buffer) preset.copy(buffer, preset.size());
  OPENFILENAMEA ofn{};
  ofn.lStructSize = sizeof ofn;
  ofn.hwndOwner = DialogState().window;
  ofn.lpstrFilter = filter.c_str();
  ofn.lpstrFile = buffer;
  ofn.nMaxFile = sizeof buffer;
  ofn.lpstrInitialDir = folder ? folder->c_str() : nullptr;
  ofn.Flags = flags;
  ofn.lpstrDefExt = defaultExtension;
  if (!(save ? GetSaveFileNameA(&ofn) : GetOpenFileNameA(&ofn))) return false;
  chosen = buffer;
  return true;
}

void LoadMapping(const std::string& path) {
  MappingDialogState& state = DialogState();
  LoadMappingFile(path, state.window, state.edits.get());
}

void OpenMapping() {
  std::string path;
  const std::string filter = Filter("fvm", "*.fvm", DialogState().japanese);
  if (!AskForFile(false, filter, "", &LastMappingFolder(), OFN_FILEMUSTEXIST | OFN_HIDEREADONLY, nullptr, path)) return;
  LastMappingFolder() = FolderOf(path);
  LoadMapping(path);
}

void SaveMapping() {
  std::string path;
  const std::string filter = Filter("fvm", "*.fvm", DialogState().japanese);
  if (!AskForFile(true, filter, "", &LastMappingFolder(), OFN_OVERWRITEPROMPT | OFN_NOCHANGEDIR | OFN_PATHMUSTEXIST,
                  "fvm", path))
    return;
  LastMappingFolder() = FolderOf(path);
  SaveMappingFile(path);
}

}  // namespace

void SetEffectFile(const std::string* given) {
  MappingDialogState& state = DialogState();
  if (!state.edits) return;
  const MappingSelection selection = CurrentSelection();
  if (selection.rows.empty()) return;
  std::string path;
  if (given) {
    path = *given;
  } else {
    const std::string proposal = state.edits->CommonValue(selection);
    const std::string filter = Filter("fx", "*.fx", state.japanese);
    if (!AskForFile(false, filter, proposal, proposal.empty() ? &LastEffectFolder() : nullptr,
                    OFN_FILEMUSTEXIST | OFN_HIDEREADONLY, nullptr, path))
      return;
    LastEffectFolder() = FolderOf(path);
  }
  int order = ScriptOrderStandard;
  if (!ProbeEffectFile(path, order)) return;  // the log and a box say why
  if (!DialogState().window) return;          // closed while the probe's box was shown
  if (order == ScriptOrderStandard) {
    DialogState().edits->SetKeyword(CurrentSelection(), path);
    return;
  }
  const bool post = order == ScriptOrderPostprocess;
  ShowDialogError(DialogState().japanese
                      ? std::string(post ? "ポスト" : "プリ") + "エフェクトは指定できません: " + path
                      : std::string(post ? "Post " : "Pre") + "Effect cannot be specified: " + path);
}

bool RunMappingCommand(UINT command) {
  MappingDialogState& state = DialogState();
  HWND dialog = state.window;
  switch (command) {
    case IDOK:
    case kMappingCommandClose:
      if (state.edits) state.edits->ClearUndo();
      DestroyWindow(dialog);
      return true;
    case IDCANCEL:
      if (state.edits) state.edits->RevertChanges();
      DestroyWindow(dialog);
      return true;
    case kMappingApply:
      if (state.edits) state.edits->ClearUndo();
      break;
    case kMappingSetEffect:
    case kMappingCommandSetEffect:
      SetEffectFile(nullptr);
      break;
    case kMappingRemoveEffect:
    case kMappingCommandRemoveEffect:
      if (state.edits) state.edits->SetKeyword(CurrentSelection(), "none");
      break;
    case kMappingHide:
    case kMappingCommandHide:
      if (state.edits) state.edits->SetKeyword(CurrentSelection(), "hide");
      break;
    case kMappingCommandResetDefault:
      if (state.edits) state.edits->ResetWithDefault(CurrentSelection());
      break;
    case kMappingCommandSubsets:
      if (!state.edits) break;
      if (GetMenuState(GetMenu(dialog), kMappingCommandSubsets, MF_BYCOMMAND) & MF_CHECKED) {
        // Folded rows go once the next frame has removed the overrides.
        state.edits->FoldSubsets(CurrentSelection(), state.expanded);
      } else {
        for (const MappingRow& row : CurrentSelection().rows) {
          if (!row.isDefault) state.expanded.insert(row.objectId);
        }
        RefreshMappingDialog(false);
      }
      break;
    case kMappingCommandOpen:
      OpenMapping();
      break;
    case kMappingCommandSave:
      SaveMapping();
      break;
    default:
      return false;
  }
  if (DialogState().window == dialog) UpdateApplyButton();
  return true;
}

void DropOnMappingDialog(HDROP drop) {
  const UINT count = DragQueryFileA(drop, 0xFFFFFFFF, nullptr, 0);
  std::string path;
  if (count == 1) {
    path.resize(DragQueryFileA(drop, 0, nullptr, 0));
    DragQueryFileA(drop, 0, path.data(), UINT(path.size() + 1));
  }
  // The handle goes back on every path, the refused drops included.
  DragFinish(drop);
  const bool japanese = DialogState().japanese;
  if (count != 1) {
    ShowDialogError(japanese ? "2つ以上のファイルは指定できません。" : "Two or more files cannot be specified.");
    return;
  }
  if (EndsWithIgnoreCase(path, ".fvm")) {
    LoadMapping(path);
  } else if (EndsWithIgnoreCase(path, ".fx")) {
    const std::string full = MakeFullPath(path);
    SetEffectFile(&full);
  } else {
    ShowDialogError(japanese ? ".fxファイルまたは.fvmファイルを指定してください。" : "Please specify .fx file or .fvm file.");
  }
  if (DialogState().window) UpdateApplyButton();
}

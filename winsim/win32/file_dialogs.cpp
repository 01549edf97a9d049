// GetOpenFileNameA and GetSaveFileNameA: each call is recorded (owner, filter, folder, preset
// file, flags, default extension) and answered by the control surface's handler as a user
// would answer it. The dialog checks the answer as Windows' does: the default extension is
// appended to a name without one, OFN_FILEMUSTEXIST, OFN_PATHMUSTEXIST and OFN_OVERWRITEPROMPT
// send the user back, and the current directory follows the chosen file unless
// OFN_NOCHANGEDIR is given.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "desktop.h"
#include "winsim/commdlg.h"

namespace {

std::mutex dialogsMutex;
std::vector<winsim::FileDialogRecord> dialogs;
std::function<winsim::FileDialogAnswer(const winsim::FileDialogRecord&)> fileHandler;
thread_local DWORD lastDialogError = 0;

constexpr int kMostAnswers = 32;  // a user who keeps giving refused answers is taken as cancelling

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

bool IsAbsolute(const std::string& path) {
  return (path.size() >= 2 && path[1] == ':') || (!path.empty() && IsSeparator(path[0]));
}

// Splits at the last separator (not inside a code page 932 character).
size_t FileNameStart(const std::string& path) {
  size_t start = 0;
  for (size_t i = 0; i < path.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(path[i]);
    if (((c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC)) && i + 1 < path.size()) {
      ++i;
    } else if (IsSeparator(path[i]) || path[i] == ':') {
      start = i + 1;
    }
  }
  return start;
}

std::string FolderOf(const std::string& path) {
  const size_t start = FileNameStart(path);
  if (start == 0) return {};
  std::string folder = path.substr(0, start);
  if (folder.size() > 3 && IsSeparator(folder.back())) folder.pop_back();  // keep "C:\"
  return folder;
}

std::filesystem::file_status StatusOf(const std::string& windowsPath) {
  const std::string host = winsim::ToHostPath(windowsPath);
  std::error_code ignored;
  return host.empty() ? std::filesystem::file_status{} : std::filesystem::status(host, ignored);
}

std::vector<std::pair<std::string, std::string>> ParseFilter(LPCSTR filter) {
  std::vector<std::pair<std::string, std::string>> pairs;
  if (!filter) return pairs;
  // Pairs of texts, each ended by a NUL; an empty text ends the list.
  while (*filter) {
    std::string description = filter;
    filter += description.size() + 1;
    std::string pattern = filter;
    pairs.emplace_back(description, pattern);
    if (pattern.empty()) break;
    filter += pattern.size() + 1;
  }
  return pairs;
}

std::string FullPath(const std::string& path) {
  char* full = _fullpath(nullptr, path.c_str(), 0);
  if (!full) return path;
  std::string result = full;
  std::free(full);
  return result;
}

// Why the dialog sends this answer back, or "" when it takes it.
std::string Refusal(const std::string& path, const OPENFILENAMEA& ofn, bool save, bool replaceExisting) {
  const std::string folder = FolderOf(path);
  const bool folderExists = std::filesystem::is_directory(StatusOf(folder.empty() ? "." : folder));
  const auto status = StatusOf(path);
  if (std::filesystem::is_directory(status)) return "is a folder";
  if ((ofn.Flags & (OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST)) && !folderExists) return "the folder does not exist";
  const bool exists = std::filesystem::exists(status);
  if (!save && (ofn.Flags & OFN_FILEMUSTEXIST) && !exists) return "the file does not exist";
  if (save && exists && (ofn.Flags & OFN_OVERWRITEPROMPT) && !replaceExisting) return "the file exists and was not replaced";
  return {};
}

BOOL RunFileDialog(LPOPENFILENAMEA ofn, bool save) {
  lastDialogError = 0;
  if (!ofn || ofn->lStructSize != sizeof(OPENFILENAMEA)) {
    lastDialogError = CDERR_STRUCTSIZE;
    return FALSE;
  }
  if (!ofn->lpstrFile || ofn->nMaxFile == 0) {
    lastDialogError = CDERR_INITIALIZATION;
    return FALSE;
  }
  winsim::FileDialogRecord record;
  record.save = save;
  record.owner = ofn->hwndOwner;
  record.filter = ParseFilter(ofn->lpstrFilter);
  record.initialFolder = ofn->lpstrInitialDir ? ofn->lpstrInitialDir : "";
  record.presetFile = std::string(ofn->lpstrFile, strnlen(ofn->lpstrFile, ofn->nMaxFile));
  record.flags = ofn->Flags;
  record.defaultExtension = ofn->lpstrDefExt ? ofn->lpstrDefExt : "";
  record.title = ofn->lpstrTitle ? ofn->lpstrTitle : "";
  // The folder shown: the preset file's own, else the initial folder, else the current one.
  std::string shown = FolderOf(record.presetFile);
  if (shown.empty()) shown = record.initialFolder;
  if (shown.empty()) shown = FullPath(".");

  std::function<winsim::FileDialogAnswer(const winsim::FileDialogRecord&)> handler;
  {
    std::lock_guard lock(dialogsMutex);
    handler = fileHandler;
  }
  std::string chosen;
  for (int asked = 0; asked < kMostAnswers && handler && chosen.empty(); ++asked) {
    const winsim::FileDialogAnswer answer = handler(record);
    if (!answer.path) break;
    std::string path = *answer.path;
    if (!IsAbsolute(path)) path = shown + (IsSeparator(shown.back()) ? "" : "\\") + path;
    const std::string name = path.substr(FileNameStart(path));
    if (!record.defaultExtension.empty() && name.find('.') == std::string::npos) path += "." + record.defaultExtension;
    path = FullPath(path);
    const std::string reason = Refusal(path, *ofn, save, answer.replaceExisting);
    if (reason.empty()) {
      chosen = path;
    } else {
      record.refused.push_back(path + ": " + reason);
    }
  }
  if (!chosen.empty() && chosen.size() + 1 > ofn->nMaxFile) {
    // The buffer's first two bytes tell the size it would have needed.
    lastDialogError = FNERR_BUFFERTOOSMALL;
    if (ofn->nMaxFile >= 2) {
      const WORD needed = static_cast<WORD>(std::min<size_t>(chosen.size() + 1, 0xFFFF));
      std::memcpy(ofn->lpstrFile, &needed, sizeof needed);
    }
    chosen.clear();
  }
  if (!chosen.empty()) {
    std::memcpy(ofn->lpstrFile, chosen.c_str(), chosen.size() + 1);
    const size_t nameStart = FileNameStart(chosen);
    const size_t dot = chosen.rfind('.');
    ofn->nFileOffset = static_cast<WORD>(nameStart);
    ofn->nFileExtension = static_cast<WORD>(dot != std::string::npos && dot >= nameStart ? dot + 1 : chosen.size());
    if (ofn->lpstrFileTitle && ofn->nMaxFileTitle > 0) {
      const std::string title = chosen.substr(nameStart);
      const size_t n = std::min<size_t>(title.size(), ofn->nMaxFileTitle - 1);
      std::memcpy(ofn->lpstrFileTitle, title.data(), n);
      ofn->lpstrFileTitle[n] = '\0';
    }
    if (!(ofn->Flags & OFN_NOCHANGEDIR)) _chdir(FolderOf(chosen).c_str());
  }
  record.result = chosen;
  {
    std::lock_guard lock(dialogsMutex);
    dialogs.push_back(record);
  }
  return chosen.empty() ? FALSE : TRUE;
}

}  // namespace

namespace winsim {

void SetFileDialogHandler(std::function<FileDialogAnswer(const FileDialogRecord&)> handler) {
  std::lock_guard lock(dialogsMutex);
  fileHandler = std::move(handler);
}

const std::vector<FileDialogRecord>& FileDialogs() { return dialogs; }

void ClearFileDialogs() {
  std::lock_guard lock(dialogsMutex);
  dialogs.clear();
}

}  // namespace winsim

namespace winsim::detail {
void ForgetFileDialogs() {
  std::lock_guard lock(dialogsMutex);
  dialogs.clear();
  fileHandler = nullptr;
}
}  // namespace winsim::detail

extern "C" BOOL WINAPI GetOpenFileNameA(LPOPENFILENAMEA ofn) { return RunFileDialog(ofn, false); }
extern "C" BOOL WINAPI GetSaveFileNameA(LPOPENFILENAMEA ofn) { return RunFileDialog(ofn, true); }
extern "C" DWORD WINAPI CommDlgExtendedError(void) { return lastDialogError; }

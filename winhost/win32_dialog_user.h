// The user of the mapping dialog on the real platform. Clicks and keys reach the window under
// the point or with the focus as input messages; the dialog's menu bar is opened the way its
// menu loop tells the owner; popup menus and file dialogs are answered when they wait for the
// user (WM_ENTERIDLE, and a timer once a file dialog is up), the file name typed into the real
// dialog; files are dropped as an HDROP; the colours of the list's custom draw are read from the
// notifications its painting sends. Each popup menu and file dialog is reported in the same
// words as the winsim user's; the file dialog's request is read where the plug-in makes it (its
// import of GetOpenFileNameA and GetSaveFileNameA), which no window of the dialog shows.
#pragma once

#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>

#include "simhost/dialog_user.h"

namespace winhost {

class Win32DialogUser : public simhost::DialogUser {
 public:
  // `report` receives a line (UTF-8) for every popup menu and file dialog the user answers.
  explicit Win32DialogUser(std::function<void(const std::string&)> report);
  ~Win32DialogUser() override;
  Win32DialogUser(const Win32DialogUser&) = delete;
  Win32DialogUser& operator=(const Win32DialogUser&) = delete;

  // Sees the file dialogs `plugin` asks for; until then none is answered.
  void Attach(HMODULE plugin);
  // A message box the user answers as part of a file dialog (a refusal, or "replace?"): the
  // button pressed, or nothing for a box that is not the file dialog's.
  std::optional<int> AnswerFileDialogBox(HWND owner, const std::string& text, uint32_t style);

  void Click(HWND window, POINT client, simhost::UserClick click) override;
  void PressKey(UINT virtualKey) override;
  bool ChooseMenuCommand(HWND window, UINT command) override;
  void AnswerNextPopupMenu(UINT command) override;
  void AnswerNextFileDialog(std::optional<std::string> path, bool replace) override;
  bool DropFiles(HWND window, const std::vector<std::string>& paths) override;
  std::optional<COLORREF> CellTextColor(HWND listView, int item, int subItem) override;

 private:
  struct FileAnswer {
    std::optional<std::string> path;
    bool replace = true;
  };
  static LRESULT CALLBACK Hook(int code, WPARAM wParam, LPARAM lParam);
  static void CALLBACK AnswerFileDialog(HWND dialog, UINT, UINT_PTR timer, DWORD);
  static BOOL WINAPI OpenFileName(OPENFILENAMEA* request);
  static BOOL WINAPI SaveFileName(OPENFILENAMEA* request);
  BOOL AskFileName(bool save, OPENFILENAMEA* request);
  void Seen(const CWPRETSTRUCT& message);
  void AnswerPopupMenu(HWND owner);

  std::function<void(const std::string&)> report_;
  HHOOK hook_ = nullptr;
  std::deque<UINT> popupAnswers_;
  HMENU openPopup_ = nullptr;  // the popup menu being tracked, from WM_INITMENUPOPUP
  std::deque<FileAnswer> fileAnswers_;
  // The file dialog being answered: its answer, its window once up, what it refused.
  std::optional<FileAnswer> fileAnswer_;
  HWND fileDialog_ = nullptr;
  std::string refused_;
  BOOL(WINAPI* realOpen_)(OPENFILENAMEA*) = nullptr;
  BOOL(WINAPI* realSave_)(OPENFILENAMEA*) = nullptr;
  std::map<std::pair<HWND, int>, std::map<int, COLORREF>> cellColors_;  // (list, item) -> column -> text
};

}  // namespace winhost

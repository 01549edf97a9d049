// The user of the mapping dialog played through winsim's control surface: clicks and keys as
// input messages, menu and file dialog answers queued for the next one shown, drops, and the
// colours the list view's custom draw chose. Each popup menu and file dialog shown is reported.
#pragma once

#include <deque>
#include <functional>
#include <optional>
#include <string>

#include "simhost/dialog_user.h"

namespace simhost {

class WinsimDialogUser : public DialogUser {
 public:
  // `report` receives a line (UTF-8) for every popup menu and file dialog the user answers.
  explicit WinsimDialogUser(std::function<void(const std::string&)> report);
  ~WinsimDialogUser() override;
  WinsimDialogUser(const WinsimDialogUser&) = delete;
  WinsimDialogUser& operator=(const WinsimDialogUser&) = delete;

  void Click(HWND window, POINT client, UserClick click) override;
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
  std::function<void(const std::string&)> report_;
  std::deque<UINT> popupAnswers_;
  std::deque<FileAnswer> fileAnswers_;
};

}  // namespace simhost

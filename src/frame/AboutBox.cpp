// The about box: a message box with the plug-in's own icon (resource 104).
#include "frame/AboutBox.h"

#include <string>

#include "diagnostics/WindowOwner.h"
#include "frame/Version.h"
#include "platform/api.h"

namespace {
constexpr int kIconId = 104;
}

void ShowAboutBox() {
  const std::string text = std::string(kVersionText) + "\r\n\r\nEffect plug-in for Korvalis";
  MSGBOXPARAMSA box{};
  box.cbSize = sizeof box;
  box.hwndOwner = Owner().hostMainWindow;
  box.hInstance = Owner().module;
  box.lpszText = text.c_str();
  box.lpszCaption = "About Fennivar";
  box.dwStyle = MB_USERICON | MB_OK;
  box.lpszIcon = MAKEINTRESOURCEA(kIconId);
  box.dwContextHelpId = 0;
  box.lpfnMsgBoxCallback = nullptr;
  box.dwLanguageId = LANG_USER_DEFAULT;
  MessageBoxIndirectA(&box);  // a missing icon or a failed box goes unreported
}

// Where the plug-in's windows come from and whom they belong to: its module, which holds its
// dialogs, menus and icon, and the host's main window, which owns every box and dialog it shows.
// The frame sets them as it learns them.
#pragma once

#include "platform/api.h"

struct WindowOwner {
  HINSTANCE module = nullptr;
  HWND hostMainWindow = nullptr;
};

WindowOwner& Owner();

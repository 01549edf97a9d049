// Playing a scene's mappingDialog step on a host: the event line, the user's action on the
// dialog, and the dialog lines of "show". Both hosts use it with their own DialogUser.
#pragma once

#include <functional>
#include <string>

#include "simhost/dialog_user.h"
#include "simhost/mapping_dialog_driver.h"
#include "simhost/output.h"
#include "simhost/scene.h"

namespace simhost {

// What playing a step needs of the host.
struct DialogStepHost {
  std::function<std::string(const std::string&)> windowsPath;  // a scene's file name -> Windows path (ANSI)
  std::function<void(int)> command;                            // WM_COMMAND to the main window
  std::function<void()> pumpMessages;                          // the host's message loop, until idle
};

void PlayMappingDialogStep(const MappingDialogStep& step, MappingDialogDriver& dialog, DialogUser& user,
                           Output& output, const DialogStepHost& host);

}  // namespace simhost

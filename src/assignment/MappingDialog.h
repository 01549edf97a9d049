// The effect mapping dialog: a modeless dialog (resource 108) in which the user sees and
// changes which effect every object and subset uses on the main render target and on each
// offscreen render target, opens and saves FVM files and drops effect or FVM files.
#pragma once

#include "platform/api.h"

// The dialog's resources, controls and commands.
enum : UINT {
  kMappingDialogId = 108,
  kMappingMenuJapaneseId = 109,
  kMappingMenuEnglishId = 110,
  kMappingTabs = 1002,
  kMappingList = 1003,
  kMappingTargetText = 1004,
  kMappingApply = 1005,
  kMappingGroup = 1006,
  kMappingSetEffect = 1007,
  kMappingRemoveEffect = 1008,
  kMappingHide = 1011,
  kMappingCommandSubsets = 40006,
  kMappingCommandSetEffect = 40007,
  kMappingCommandResetDefault = 40008,
  kMappingCommandOpen = 40009,
  kMappingCommandSave = 40010,
  kMappingCommandClose = 40011,
  kMappingCommandRemoveEffect = 40012,
  kMappingCommandHide = 40013,
};

// Opens the dialog owned by the host's main window, or gives the open one the focus.
void OpenMappingDialog();
// Rebuilds the tabs and rows from the scene; `full` inserts the rows anew even when they are
// the same. OnEndScene calls it when the assignments changed.
void RefreshMappingDialog(bool full);
// Destroys the dialog if it is open (Cleanup: its procedure and hook live in this module).
void CloseMappingDialog();
// The open dialog, or null.
HWND MappingDialog();

INT_PTR CALLBACK MappingDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
// The thread's WH_GETMESSAGE hook: keys go to the dialog unless one of its menus is open.
LRESULT CALLBACK MappingKeyboardHook(int code, WPARAM wParam, LPARAM lParam);

// What the mapping dialog's files share: the state of the open dialog and the scene it edits.
#pragma once

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "assignment/MappingEdits.h"
#include "assignment/MappingRows.h"
#include "platform/api.h"

class EffectAssignmentModel;
class ObjectRegistry;

struct MappingDialogState {
  HWND window = nullptr;
  HHOOK hook = nullptr;
  bool inMenuLoop = false;  // keys belong to the open menu
  bool japanese = false;    // the language the dialog opened in
  int selectedTab = 0;
  bool anySelected = false;  // the enabled state last given to the selection's commands
  bool subsetsShown = false;  // the check mark last given to Subset-Extract
  std::unique_ptr<MappingEdits> edits;
  std::set<int> expanded;  // object ids whose subset rows are shown
  std::vector<MappingRow> rows;  // the list's items, in order
  std::vector<bool> unloaded;    // per row: its effect file is assigned but not loaded
  std::vector<TargetKey> tabTargets;  // the tabs after "Main"
};

MappingDialogState& DialogState();

// The plug-in's scene, or null before Initialize and after Cleanup.
ObjectRegistry* SceneRegistry();
EffectAssignmentModel* SceneModel();
// The declared offscreen targets of the scene now.
std::vector<OffScreenTarget*> SceneTargets();

// The selected rows with the tab's target (an offscreen tab's default row is never selected).
MappingSelection CurrentSelection();
// Enables Apply while there is something to take back.
void UpdateApplyButton();
// A message box owned by the dialog: "Fennivar", the error icon.
void ShowDialogError(const std::string& text);

// Commands of the menu bar, the buttons, a double click, and dropped files
// (MappingDialogCommands.cpp).
bool RunMappingCommand(UINT command);
void SetEffectFile(const std::string* path);
void DropOnMappingDialog(HDROP drop);

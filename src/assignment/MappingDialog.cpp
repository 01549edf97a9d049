// The mapping dialog's window: start, the tabs and rows rebuilt from the scene, the selection
// and its commands' enabled states, grey rows through custom draw, the keyboard hook and the
// end. What the commands do lives in MappingDialogCommands.cpp.
#include "assignment/MappingDialog.h"

#include <algorithm>

#include "assignment/EffectAssignmentModel.h"
#include "assignment/MappingDialogState.h"
#include "diagnostics/Language.h"
#include "diagnostics/WindowOwner.h"
#include "frame/PluginState.h"
#include "scene/ObjectRegistry.h"
#include "scene/OffScreenTarget.h"
#include "scene/SceneRenderer.h"
#include "texture/OffScreenData.h"

namespace {

const UINT kSelectionCommands[] = {kMappingCommandSubsets, kMappingCommandSetEffect, kMappingCommandRemoveEffect,
                                   kMappingCommandHide, kMappingCommandResetDefault};
const int kSelectionButtons[] = {kMappingSetEffect, kMappingRemoveEffect, kMappingHide};

bool IsKeyboardMessage(UINT message) { return message >= 0x100 && message <= 0x109; }

HWND Item(int id) { return GetDlgItem(DialogState().window, id); }

LRESULT ListMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  return SendDlgItemMessageA(DialogState().window, kMappingList, message, wParam, lParam);
}

// The texts of the English dialog; the template carries the Japanese ones.
void SetEnglishTexts(HWND dialog) {
  SetWindowTextA(dialog, "Map Effect File");
  const std::pair<int, const char*> texts[] = {{kMappingGroup, "Selected Items"}, {kMappingSetEffect, "Set Effect"},
                                               {kMappingRemoveEffect, "Remove Effect"}, {kMappingHide, "Hide"},
                                               {IDOK, "OK"}, {IDCANCEL, "Cancel"}, {kMappingApply, "Apply"}};
  for (const auto& [id, text] : texts) SetDlgItemTextA(dialog, id, text);
}

void InsertColumn(HWND list, int index, const char* text, int width) {
  LVCOLUMNA column{};
  column.mask = LVCF_FMT | LVCF_WIDTH | LVCF_TEXT;
  column.fmt = LVCFMT_LEFT;
  column.cx = width;
  column.pszText = const_cast<char*>(text);
  SendMessageA(list, LVM_INSERTCOLUMNA, index, reinterpret_cast<LPARAM>(&column));
}

void InsertTab(int index, const std::string& text, LPARAM data, UINT mask) {
  TCITEMA item{};
  item.mask = mask;
  item.pszText = const_cast<char*>(text.c_str());
  item.lParam = data;
  SendDlgItemMessageA(DialogState().window, kMappingTabs, TCM_INSERTITEMA, index, reinterpret_cast<LPARAM>(&item));
}

void SetListText(int item, int subItem, const std::string& text) {
  LVITEMA lv{};
  lv.iSubItem = subItem;
  lv.pszText = const_cast<char*>(text.c_str());
  ListMessage(LVM_SETITEMTEXTA, item, reinterpret_cast<LPARAM>(&lv));
}

// Enables or greys the selection's buttons and menu items, and checks Subset-Extract, when
// what the selection asks for differs from what was last given.
void UpdateSelectionState() {
  MappingDialogState& state = DialogState();
  bool any = false;
  bool objects = false;
  bool allExpanded = true;
  for (int i = int(ListMessage(LVM_GETNEXTITEM, -1, LVNI_SELECTED)); i >= 0;
       i = int(ListMessage(LVM_GETNEXTITEM, i, LVNI_SELECTED))) {
    any = true;
    if (i >= int(state.rows.size()) || state.rows[i].isDefault) continue;
    objects = true;
    allExpanded = allExpanded && state.expanded.count(state.rows[i].objectId) > 0;
  }
  HMENU menu = GetMenu(state.window);
  if (any != state.anySelected) {
    state.anySelected = any;
    for (UINT command : kSelectionCommands) EnableMenuItem(menu, command, MF_BYCOMMAND | (any ? MF_ENABLED : MF_GRAYED));
    for (int id : kSelectionButtons) EnableWindow(Item(id), any);
  }
  const bool shown = objects && allExpanded;
  if (shown != state.subsetsShown) {
    state.subsetsShown = shown;
    CheckMenuItem(menu, kMappingCommandSubsets, MF_BYCOMMAND | (shown ? MF_CHECKED : MF_UNCHECKED));
  }
}

// The tab's target as the scene has it now; null for "Main" or a target that is gone.
OffScreenTarget* SelectedTarget(const std::vector<OffScreenTarget*>& targets) {
  const MappingDialogState& state = DialogState();
  if (state.selectedTab <= 0 || state.selectedTab > int(state.tabTargets.size())) return nullptr;
  return FindTarget(targets, state.tabTargets[state.selectedTab - 1]);
}

// Tabs: "Main", then one per declared target; the selection stays on its target when it can.
OffScreenTarget* RefreshTabs(const std::vector<OffScreenTarget*>& targets) {
  MappingDialogState& state = DialogState();
  OffScreenTarget* selected = SelectedTarget(targets);
  std::vector<TargetKey> keys;
  for (OffScreenTarget* target : targets) keys.push_back(KeyOf(*target));
  if (!selected) state.selectedTab = 0;
  if (keys != state.tabTargets) {
    HWND tabs = Item(kMappingTabs);
    while (SendMessageA(tabs, TCM_GETITEMCOUNT, 0, 0) > 1) SendMessageA(tabs, TCM_DELETEITEM, 1, 0);
    for (size_t i = 0; i < targets.size(); ++i) InsertTab(int(i) + 1, targets[i]->name, LPARAM(i + 1), TCIF_TEXT | TCIF_PARAM);
    state.tabTargets = keys;
    state.selectedTab = 0;
    if (selected) {
      state.selectedTab = int(std::find(keys.begin(), keys.end(), KeyOf(*selected)) - keys.begin()) + 1;
    }
  }
  SendMessageA(Item(kMappingTabs), TCM_SETCURSEL, state.selectedTab, 0);
  return selected;
}

// Custom draw of the list: an offscreen tab's default row grey on the face colour, and the
// effect column grey where the file is not loaded. Colours are set for every column, so that
// none is carried over from the column before.
LRESULT CustomDraw(NMLVCUSTOMDRAW& draw) {
  const MappingDialogState& state = DialogState();
  const size_t row = draw.nmcd.dwItemSpec;
  const bool known = row < state.rows.size();
  const bool greyRow = known && state.selectedTab > 0 && state.rows[row].isDefault;
  const bool greyPath = known && row < state.unloaded.size() && state.unloaded[row];
  switch (draw.nmcd.dwDrawStage) {
    case CDDS_PREPAINT:
      return CDRF_NOTIFYITEMDRAW;
    case CDDS_ITEMPREPAINT:
      draw.clrText = greyRow ? GetSysColor(COLOR_GRAYTEXT) : CLR_DEFAULT;
      draw.clrTextBk = greyRow ? GetSysColor(COLOR_3DFACE) : CLR_DEFAULT;
      return greyPath ? CDRF_NOTIFYSUBITEMDRAW : CDRF_DODEFAULT;
    case CDDS_ITEMPREPAINT | CDDS_SUBITEM:
      draw.clrText = draw.iSubItem == 1 && greyPath ? GetSysColor(COLOR_GRAYTEXT) : CLR_DEFAULT;
      draw.clrTextBk = CLR_DEFAULT;
      return CDRF_DODEFAULT;
    default:
      return CDRF_DODEFAULT;
  }
}

// The Edit popup of the menu bar, at the cursor.
void ShowContextMenu() {
  HWND dialog = DialogState().window;
  POINT cursor{};
  GetCursorPos(&cursor);
  TrackPopupMenu(GetSubMenu(GetMenu(dialog), 1), TPM_LEFTALIGN | TPM_RIGHTBUTTON, cursor.x, cursor.y, 0, dialog,
                 nullptr);
}

// WM_NOTIFY; the answer goes back through DWLP_MSGRESULT, set for every notification handled
// so that no earlier answer is read for it.
bool Notify(HWND dialog, NMHDR& header) {
  LRESULT answer = 0;
  if (header.idFrom == kMappingTabs && header.code == TCN_SELCHANGE) {
    DialogState().selectedTab = int(SendMessageA(header.hwndFrom, TCM_GETCURSEL, 0, 0));
    RefreshMappingDialog(false);
  } else if (header.code == NM_DBLCLK) {
    SetEffectFile(nullptr);
    if (DialogState().window) UpdateApplyButton();
  } else if (header.idFrom == kMappingList && header.code == LVN_ITEMCHANGED) {
    UpdateSelectionState();
  } else if (header.idFrom == kMappingList && header.code == NM_RCLICK) {
    ShowContextMenu();
  } else if (header.idFrom == kMappingList && header.code == NM_CUSTOMDRAW) {
    answer = CustomDraw(reinterpret_cast<NMLVCUSTOMDRAW&>(header));
  } else {
    return false;
  }
  if (IsWindow(dialog)) SetWindowLongPtrA(dialog, DWLP_MSGRESULT, answer);
  return true;
}

INT_PTR InitDialog(HWND dialog) {
  MappingDialogState& state = DialogState();
  state.window = dialog;
  state.hook = SetWindowsHookExA(WH_GETMESSAGE, MappingKeyboardHook, nullptr, GetCurrentThreadId());
  DragAcceptFiles(dialog, TRUE);
  state.japanese = UseJapanese();
  if (!state.japanese) SetEnglishTexts(dialog);

  InsertTab(0, "Main", 0, TCIF_TEXT);
  HWND list = Item(kMappingList);
  SendMessageA(list, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT,
               LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT);
  InsertColumn(list, 0, "Object", 150);
  InsertColumn(list, 1, "Effect File", 345);

  state.anySelected = state.subsetsShown = false;
  // The template's menu bar is the Japanese one; the window keeps the menu it shows.
  if (HMENU menu = LoadMenuA(Owner().module,
                             MAKEINTRESOURCEA(state.japanese ? kMappingMenuJapaneseId : kMappingMenuEnglishId))) {
    HMENU templateMenu = GetMenu(dialog);
    SetMenu(dialog, menu);
    if (templateMenu) DestroyMenu(templateMenu);
  }
  if (ObjectRegistry* registry = SceneRegistry(); registry && SceneModel()) {
    state.edits = std::make_unique<MappingEdits>(*registry, *SceneModel(), SceneTargets);
  }
  state.expanded.clear();
  state.rows.clear();
  state.unloaded.clear();
  state.tabTargets.clear();
  state.selectedTab = 0;
  RefreshMappingDialog(true);
  state.inMenuLoop = false;
  return TRUE;
}

INT_PTR HandleMessage(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  MappingDialogState& state = DialogState();
  switch (message) {
    case WM_INITDIALOG:
      return InitDialog(dialog);
    case WM_COMMAND:
      return RunMappingCommand(LOWORD(wParam)) ? TRUE : FALSE;
    case WM_NOTIFY:
      return Notify(dialog, *reinterpret_cast<NMHDR*>(lParam)) ? TRUE : FALSE;
    case WM_DROPFILES:
      DropOnMappingDialog(reinterpret_cast<HDROP>(wParam));
      return TRUE;
    case WM_ENTERMENULOOP:
      state.inMenuLoop = true;
      return FALSE;
    case WM_EXITMENULOOP:
      state.inMenuLoop = false;
      return FALSE;
    case WM_DESTROY:
      if (state.hook) UnhookWindowsHookEx(state.hook);
      state = MappingDialogState{};
      return TRUE;
    default:
      return FALSE;
  }
}

}  // namespace

MappingDialogState& DialogState() {
  static MappingDialogState state;
  return state;
}

ObjectRegistry* SceneRegistry() {
  SceneRenderer* renderer = Plugin().sceneRenderer.get();
  return renderer ? &renderer->Registry() : nullptr;
}

EffectAssignmentModel* SceneModel() { return Plugin().assignmentModel.get(); }

std::vector<OffScreenTarget*> SceneTargets() {
  SceneRenderer* renderer = Plugin().sceneRenderer.get();
  if (!renderer) return {};
  return EffectAssignmentModel::ListOffScreenTargets(renderer->OwnedOffScreenTargets(), true);
}

MappingSelection CurrentSelection() {
  const MappingDialogState& state = DialogState();
  MappingSelection selection;
  if (state.selectedTab > 0 && state.selectedTab <= int(state.tabTargets.size()))
    selection.target = state.tabTargets[state.selectedTab - 1];
  for (int i = int(ListMessage(LVM_GETNEXTITEM, -1, LVNI_SELECTED)); i >= 0;
       i = int(ListMessage(LVM_GETNEXTITEM, i, LVNI_SELECTED))) {
    if (i >= int(state.rows.size())) continue;
    if (selection.target && state.rows[i].isDefault) continue;
    selection.rows.push_back(state.rows[i]);
  }
  return selection;
}

void UpdateApplyButton() {
  const MappingDialogState& state = DialogState();
  EnableWindow(Item(kMappingApply), state.edits && !state.edits->UndoList().empty());
}

void ShowDialogError(const std::string& text) {
  MessageBoxA(DialogState().window, text.c_str(), "Fennivar", MB_ICONERROR);
}

HWND MappingDialog() { return DialogState().window; }

void OpenMappingDialog() {
  MappingDialogState& state = DialogState();
  if (state.window) {
    SetFocus(state.window);
    return;
  }
  // The list view and the tab control of the template need their classes.
  INITCOMMONCONTROLSEX icc{sizeof icc, ICC_LISTVIEW_CLASSES | ICC_TAB_CLASSES};
  InitCommonControlsEx(&icc);
  HWND dialog = CreateDialogParamA(Owner().module, MAKEINTRESOURCEA(kMappingDialogId), Owner().hostMainWindow,
                                   MappingDialogProc, 0);
  if (!dialog) return;
  ShowWindow(dialog, SW_SHOW);
  UpdateWindow(dialog);
  SetFocus(dialog);
}

void CloseMappingDialog() {
  if (DialogState().window) DestroyWindow(DialogState().window);
}

void RefreshMappingDialog(bool full) {
  MappingDialogState& state = DialogState();
  ObjectRegistry* registry = SceneRegistry();
  EffectAssignmentModel* model = SceneModel();
  if (!state.window || !registry || !model) return;
  const std::vector<OffScreenTarget*> targets = SceneTargets();
  OffScreenTarget* target = RefreshTabs(targets);
  SetDlgItemTextA(state.window, kMappingTargetText,
                  target && target->declaration ? target->declaration->description.c_str() : "Main Render Target");

  std::vector<MappingRow> rows = BuildMappingRows(*registry, state.expanded);
  const bool rebuild = full || rows != state.rows;
  if (rebuild) {
    ListMessage(LVM_DELETEALLITEMS, 0, 0);
    state.rows = rows;
  }
  state.unloaded.assign(rows.size(), false);
  for (size_t i = 0; i < rows.size(); ++i) {
    const bool lastSubset = rows[i].subset >= 0 && (i + 1 == rows.size() || rows[i + 1].subset < 0);
    const MappingRowText text = RowText(*registry, *model, target, rows[i], lastSubset);
    state.unloaded[i] = text.unloaded;
    if (rebuild) {
      LVITEMA item{};
      item.mask = LVIF_TEXT | LVIF_PARAM;
      item.iItem = int(i);
      item.pszText = const_cast<char*>(text.object.c_str());
      item.lParam = LPARAM(i);
      ListMessage(LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&item));
    }
    SetListText(int(i), 1, text.effect);
  }
  // Deleting the items took the selection without a word: the commands follow it again.
  if (rebuild) UpdateSelectionState();
  InvalidateRect(Item(kMappingList), nullptr, TRUE);
}

INT_PTR CALLBACK MappingDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  try {
    return HandleMessage(dialog, message, wParam, lParam);
  } catch (...) {
    return FALSE;  // nothing may unwind into the host's message loop
  }
}

LRESULT CALLBACK MappingKeyboardHook(int code, WPARAM wParam, LPARAM lParam) {
  const MappingDialogState& state = DialogState();
  HHOOK self = state.hook;  // the dialog may close (Escape) while the key is handled
  if (code >= 0 && wParam == PM_REMOVE && state.window && !state.inMenuLoop) {
    MSG* msg = reinterpret_cast<MSG*>(lParam);
    if (IsKeyboardMessage(msg->message) && IsDialogMessageA(state.window, msg)) {
      // Handled by the dialog: the host must not act on the key as well.
      msg->message = 0;
      msg->wParam = 0;
      msg->lParam = 0;
    }
  }
  return CallNextHookEx(self, code, wParam, lParam);
}

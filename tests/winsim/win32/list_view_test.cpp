// The list view in report view as comctl32 documents it: its class after InitCommonControlsEx,
// items with texts, data and states, the LVN_ITEMCHANGING/LVN_ITEMCHANGED pair (and none for
// deleted items), selection by click, Ctrl+click, Shift+click and arrows, NM_CLICK, NM_DBLCLK
// and NM_RCLICK, and the custom draw cycle with the colours the parent chose.
#include <gmock/gmock.h>

#include <string>
#include <vector>

#include "desktop_fixture.h"
#include "winsim/commctrl.h"

namespace win32_test {
namespace {

// One record per notification the parent receives. Each notification code fills only its own
// fields and the rest stay zero: custom draw fills stage and subItem, state changes fill the three
// state fields, and activations, deletes and inserts fill only code and item.
struct Note {
  UINT code;
  int item;
  UINT newState = 0;
  UINT oldState = 0;
  UINT changed = 0;
  DWORD stage = 0;
  int subItem = 0;
};

// Global because the window procedure is a plain function with no test object to reach. SetUp
// clears it after adding the rows, so each test sees only the notifications its own actions
// caused.
std::vector<Note> notes;
// What the parent answers to custom draw: the stages it asks for and the colours it sets.
LRESULT prepaintAnswer = CDRF_DODEFAULT;
// With -1 no row matches, because painted rows have indices from 0 up. SetUp resets this value but
// not greyColor, which is read only when a row matches.
int greyItem = -1;        // this item asks for column notifications
COLORREF greyColor = 0;   // and its column 1 is drawn in this colour
// When true, the parent answers TRUE to LVN_ITEMCHANGING, which refuses the change. quietDeleteAll
// likewise answers TRUE to LVN_DELETEALLITEMS, which stops the per-item LVN_DELETEITEM
// notifications.
bool refuseChanging = false;
bool quietDeleteAll = false;

// Records each WM_NOTIFY of interest in notes and answers from the globals above. Any other
// message goes to DefWindowProcA, so the parent otherwise behaves as a plain window.
LRESULT CALLBACK NotifyParentProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message != WM_NOTIFY) return DefWindowProcA(window, message, wParam, lParam);
  const auto* header = reinterpret_cast<const NMHDR*>(lParam);
  if (header->code == NM_CUSTOMDRAW) {
    auto* draw = reinterpret_cast<NMLVCUSTOMDRAW*>(lParam);
    // The item comes from dwItemSpec. The state fields stay zero because custom draw carries no
    // state change.
    notes.push_back({header->code, int(draw->nmcd.dwItemSpec), 0, 0, 0, draw->nmcd.dwDrawStage, draw->iSubItem});
    switch (draw->nmcd.dwDrawStage) {
      case CDDS_PREPAINT: return prepaintAnswer;
      // Only greyItem asks for per-column notifications. With greyItem 1, row 1 alone gets the two
      // CDDS_SUBITEM calls that the custom draw test expects.
      case CDDS_ITEMPREPAINT: return int(draw->nmcd.dwItemSpec) == greyItem ? CDRF_NOTIFYSUBITEMDRAW : CDRF_DODEFAULT;
      case CDDS_ITEMPREPAINT | CDDS_SUBITEM:
        // The colour reaches the list only by writing clrText in the structure the list passed.
        // Column 0 keeps the default colour.
        if (draw->iSubItem == 1) draw->clrText = greyColor;
        return CDRF_DODEFAULT;
      default: return CDRF_DODEFAULT;
    }
  }
  if (header->code == LVN_ITEMCHANGING || header->code == LVN_ITEMCHANGED) {
    const auto* change = reinterpret_cast<const NMLISTVIEW*>(lParam);
    notes.push_back({header->code, change->iItem, change->uNewState, change->uOldState, change->uChanged});
    // Only LVN_ITEMCHANGING with refuseChanging returns TRUE. The answer to LVN_ITEMCHANGED is
    // always 0.
    return header->code == LVN_ITEMCHANGING && refuseChanging;
  }
  if (header->code == NM_CLICK || header->code == NM_DBLCLK || header->code == NM_RCLICK) {
    // iItem is -1 when the click hit no row, which the click test checks after clicking below the
    // last row.
    notes.push_back({header->code, reinterpret_cast<const NMITEMACTIVATE*>(lParam)->iItem});
    return 0;
  }
  if (header->code == LVN_DELETEITEM || header->code == LVN_DELETEALLITEMS || header->code == LVN_INSERTITEM) {
    notes.push_back({header->code, reinterpret_cast<const NMLISTVIEW*>(lParam)->iItem});
    // Only LVN_DELETEALLITEMS reads the answer. Insert and single delete answers are 0.
    return header->code == LVN_DELETEALLITEMS && quietDeleteAll;
  }
  return 0;
}

// The last NM_CLICK, NM_DBLCLK or NM_RCLICK (painting may tell the parent more afterwards).
Note LastActivation() {
  // Searches from the newest note back because a click may repaint, and custom draw notes then
  // follow the activation. The fallback item -2 differs from -1, so "no activation at all" is not
  // confused with "an activation on no row".
  for (auto note = notes.rbegin(); note != notes.rend(); ++note) {
    if (note->code == NM_CLICK || note->code == NM_DBLCLK || note->code == NM_RCLICK) return *note;
  }
  return Note{0, -2};
}

// Keeps only the codes, in arrival order, so a test can match the whole sequence with ElementsAre.
std::vector<UINT> Codes() {
  std::vector<UINT> codes;
  for (const Note& note : notes) codes.push_back(note.code);
  return codes;
}

class ListView : public DesktopTest {
 protected:
  // The globals outlive each test, so they are reset first. InitCommonControlsEx must come before
  // creating the list, because the class exists only afterwards (see the ListViewClass test).
  void SetUp() override {
    DesktopTest::SetUp();
    notes.clear();
    prepaintAnswer = CDRF_DODEFAULT;
    greyItem = -1;
    refuseChanging = quietDeleteAll = false;
    WNDCLASSA wc{};
    wc.lpfnWndProc = NotifyParentProc;
    wc.lpszClassName = "NotifyParent";
    ASSERT_NE(RegisterClassA(&wc), 0);
    INITCOMMONCONTROLSEX icc{sizeof icc, ICC_LISTVIEW_CLASSES};
    ASSERT_TRUE(InitCommonControlsEx(&icc));
    parent = CreateWindowExA(0, "NotifyParent", "Parent", WS_POPUP | WS_VISIBLE, 0, 0, 400, 300, nullptr, nullptr,
                             nullptr, nullptr);
    // The height is a 24-pixel header plus four 17-pixel rows. The tests rely on exactly four
    // visible rows: LVM_GETCOUNTPERPAGE returns 4, arrows and LVM_ENSUREVISIBLE scroll by a known
    // amount, and only rows 0 to 3 are painted.
    list = CreateWindowExA(0, WC_LISTVIEWA, "", WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_SHOWSELALWAYS, 10, 10, 300,
                           24 + 17 * 4, parent, reinterpret_cast<HMENU>(1003), nullptr, nullptr);
    ASSERT_TRUE(list);
    AddColumn(0, "Object", 150);
    AddColumn(1, "Effect File", 100);
    // Six rows, "row 0" to "row 5", with data 100 to 105. The clear that follows drops the insert
    // notifications, so tests start with an empty record.
    for (int i = 0; i < 6; ++i) AddItem(i, "row " + std::to_string(i), 100 + i);
    notes.clear();
  }

  // Asserts that the column lands at the requested index, so columns must be added in order 0, 1,
  // and so on. LVCF_FMT sends fmt 0 from the zeroed structure.
  void AddColumn(int index, const char* text, int width) {
    LVCOLUMNA column{};
    column.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_FMT;
    column.pszText = const_cast<char*>(text);
    column.cx = width;
    ASSERT_EQ(SendMessageA(list, LVM_INSERTCOLUMNA, index, reinterpret_cast<LPARAM>(&column)), index);
  }
  // Returns the list's answer, the index where the item actually landed. For example, index 99 on
  // a six-item list gives 6.
  LRESULT AddItem(int index, const std::string& text, LPARAM data) {
    LVITEMA item{};
    item.mask = LVIF_TEXT | LVIF_PARAM;
    item.iItem = index;
    item.pszText = const_cast<char*>(text.c_str());
    item.lParam = data;
    return SendMessageA(list, LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&item));
  }
  // The buffer starts as "?" so a message that writes nothing shows up as "?", not as the empty
  // text of a column that was never set.
  std::string Text(int item, int subItem) {
    char buffer[64] = "?";
    LVITEMA lv{};
    lv.iSubItem = subItem;
    lv.pszText = buffer;
    lv.cchTextMax = sizeof buffer;
    SendMessageA(list, LVM_GETITEMTEXTA, item, reinterpret_cast<LPARAM>(&lv));
    return buffer;
  }
  // The item goes in wParam, and -1 applies the change to every item. Only bits in mask are
  // changed, to the matching bits of state.
  BOOL SetState(int item, UINT state, UINT mask) {
    LVITEMA lv{};
    lv.state = state;
    lv.stateMask = mask;
    return BOOL(SendMessageA(list, LVM_SETITEMSTATE, item, reinterpret_cast<LPARAM>(&lv)));
  }
  // Starting LVM_GETNEXTITEM from -1 searches from the first item. Each found index becomes the
  // next start, until -1 ends the walk, so rows come back in ascending order.
  std::vector<int> Selected() {
    std::vector<int> rows;
    for (int i = int(SendMessageA(list, LVM_GETNEXTITEM, -1, LVNI_SELECTED)); i >= 0;
         i = int(SendMessageA(list, LVM_GETNEXTITEM, i, LVNI_SELECTED)))
      rows.push_back(i);
    return rows;
  }
  int Focused() { return int(SendMessageA(list, LVM_GETNEXTITEM, -1, LVNI_FOCUSED)); }
  // The middle of a row's given column, in the parent's client coordinates.
  POINT RowPoint(int item, int subItem = 0) {
    RECT rect{};
    rect.top = subItem;
    rect.left = LVIR_BOUNDS;
    SendMessageA(list, LVM_GETSUBITEMRECT, item, reinterpret_cast<LPARAM>(&rect));
    POINT point{(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
    MapToParent(point);
    return point;
  }
  // Goes through screen coordinates because no direct list-to-parent mapping call is used here.
  void MapToParent(POINT& point) {
    ClientToScreen(list, &point);
    ScreenToClient(parent, &point);
  }
  // Always clicks column 0, the only column that counts as the item without full-row selection.
  void ClickRow(int item, winsim::ClickOptions options = {}) { winsim::Click(parent, RowPoint(item), options); }

  HWND parent = nullptr;
  HWND list = nullptr;
};

// Uses no fixture. ResetDesktop runs first so no earlier InitCommonControlsEx has already made the
// class, and runs last so this test's registration does not carry into the next test.
TEST(ListViewClass, ExistsOnlyAfterInitCommonControlsEx) {
  winsim::ResetDesktop();
  EXPECT_FALSE(CreateWindowExA(0, WC_LISTVIEWA, "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr));
  INITCOMMONCONTROLSEX tabsOnly{sizeof tabsOnly, ICC_TAB_CLASSES};
  InitCommonControlsEx(&tabsOnly);
  EXPECT_FALSE(CreateWindowExA(0, WC_LISTVIEWA, "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr));
  // A dwSize of 0 makes the call fail and register nothing, so the class still depends on the
  // correctly sized call that follows.
  INITCOMMONCONTROLSEX wrongSize{0, ICC_LISTVIEW_CLASSES};
  EXPECT_FALSE(InitCommonControlsEx(&wrongSize));
  INITCOMMONCONTROLSEX lists{sizeof lists, ICC_LISTVIEW_CLASSES};
  EXPECT_TRUE(InitCommonControlsEx(&lists));
  EXPECT_TRUE(CreateWindowExA(0, WC_LISTVIEWA, "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr));
  winsim::ResetDesktop();
}

TEST_F(ListView, ItemsKeepTheirTextsPerColumnAndTheirData) {
  EXPECT_EQ(SendMessageA(list, LVM_GETITEMCOUNT, 0, 0), 6);
  LVITEMA sub{};
  sub.iSubItem = 1;
  sub.pszText = const_cast<char*>("effect.fx");
  EXPECT_TRUE(SendMessageA(list, LVM_SETITEMTEXTA, 2, reinterpret_cast<LPARAM>(&sub)));
  EXPECT_EQ(Text(2, 0), "row 2");
  EXPECT_EQ(Text(2, 1), "effect.fx");
  EXPECT_EQ(Text(3, 1), "");
  // Setting a column's text is no change of the item: no notification.
  EXPECT_TRUE(notes.empty());

  // Inserting past the end appends; inserting inside moves the later rows down.
  EXPECT_EQ(AddItem(99, "last", 7), 6);
  // Inserting at index 1 pushes every later row down by one, so the "effect.fx" row moves from 2
  // to 3. The list now holds eight items, which makes 7 the "last" row and 8 out of range.
  EXPECT_EQ(AddItem(1, "between", 8), 1);
  EXPECT_EQ(Text(3, 1), "effect.fx");
  LVITEMA get{};
  get.mask = LVIF_PARAM;
  get.iItem = 1;
  ASSERT_TRUE(SendMessageA(list, LVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&get)));
  EXPECT_EQ(get.lParam, 8);
  get.iItem = 7;
  ASSERT_TRUE(SendMessageA(list, LVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&get)));
  EXPECT_EQ(get.lParam, 7);
  get.iItem = 8;
  EXPECT_FALSE(SendMessageA(list, LVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&get)));
  // The width is the one AddColumn gave column 1 in SetUp.
  EXPECT_EQ(SendMessageA(list, LVM_GETCOLUMNWIDTH, 1, 0), 100);
}

TEST_F(ListView, AStateChangeIsAskedForThenToldWithOldAndNewState) {
  EXPECT_TRUE(SetState(1, LVIS_SELECTED, LVIS_SELECTED));
  // Exactly one pair arrives: the question first, then the report. Only the report's fields are
  // checked.
  ASSERT_EQ(notes.size(), 2u);
  EXPECT_EQ(notes[0].code, LVN_ITEMCHANGING);
  EXPECT_EQ(notes[1].code, LVN_ITEMCHANGED);
  EXPECT_EQ(notes[1].item, 1);
  EXPECT_EQ(notes[1].newState, UINT(LVIS_SELECTED));
  EXPECT_EQ(notes[1].oldState, 0u);
  EXPECT_EQ(notes[1].changed, UINT(LVIF_STATE));
  // The same state again changes nothing and says nothing.
  notes.clear();
  EXPECT_TRUE(SetState(1, LVIS_SELECTED, LVIS_SELECTED));
  EXPECT_TRUE(notes.empty());
  // A parent that refuses the change keeps the old state.
  refuseChanging = true;
  // A refused change makes SetState return FALSE, records only the question, and leaves row 1 as
  // the sole selection.
  EXPECT_FALSE(SetState(2, LVIS_SELECTED, LVIS_SELECTED));
  EXPECT_THAT(Codes(), ::testing::ElementsAre(LVN_ITEMCHANGING));
  EXPECT_THAT(Selected(), ::testing::ElementsAre(1));
}

TEST_F(ListView, ChangingEveryItemAtOnceTellsTheParentOnceForItemMinusOne) {
  SetState(1, LVIS_SELECTED, LVIS_SELECTED);
  SetState(4, LVIS_SELECTED, LVIS_SELECTED);
  notes.clear();
  // Clearing the selection on item -1 (every item) deselects rows 1 and 4. It produces a single
  // LVN_ITEMCHANGED for item -1 and no LVN_ITEMCHANGING.
  EXPECT_TRUE(SetState(-1, 0, LVIS_SELECTED));
  ASSERT_EQ(notes.size(), 1u);
  EXPECT_EQ(notes[0].code, LVN_ITEMCHANGED);
  EXPECT_EQ(notes[0].item, -1);
  EXPECT_TRUE(Selected().empty());
}

TEST_F(ListView, OneItemHasTheFocus) {
  SetState(0, LVIS_FOCUSED, LVIS_FOCUSED);
  notes.clear();
  SetState(3, LVIS_FOCUSED, LVIS_FOCUSED);
  EXPECT_EQ(Focused(), 3);
  EXPECT_EQ(SendMessageA(list, LVM_GETITEMSTATE, 0, LVIS_FOCUSED), 0);
  // Item 0 is told it lost the focus before item 3 is told it has it.
  ASSERT_EQ(notes.size(), 4u);
  EXPECT_EQ(notes[1].item, 0);
  EXPECT_EQ(notes[1].oldState, UINT(LVIS_FOCUSED));
  EXPECT_EQ(notes[3].item, 3);
}

TEST_F(ListView, DeletingItemsSendsDeleteNotificationsButNoItemChanged) {
  SetState(2, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  notes.clear();
  // The deleted row was both selected and focused. Deleting it still produces only LVN_DELETEITEM,
  // and afterwards no row is selected or focused.
  EXPECT_TRUE(SendMessageA(list, LVM_DELETEITEM, 2, 0));
  EXPECT_THAT(Codes(), ::testing::ElementsAre(LVN_DELETEITEM));
  EXPECT_TRUE(Selected().empty());
  EXPECT_EQ(Focused(), -1);
  EXPECT_EQ(Text(2, 0), "row 3");

  SetState(0, LVIS_SELECTED, LVIS_SELECTED);
  notes.clear();
  // Five rows remain after the single delete, so LVN_DELETEALLITEMS comes first, followed by five
  // LVN_DELETEITEM.
  EXPECT_TRUE(SendMessageA(list, LVM_DELETEALLITEMS, 0, 0));
  EXPECT_THAT(Codes(), ::testing::ElementsAre(LVN_DELETEALLITEMS, LVN_DELETEITEM, LVN_DELETEITEM, LVN_DELETEITEM,
                                              LVN_DELETEITEM, LVN_DELETEITEM));
  EXPECT_EQ(SendMessageA(list, LVM_GETITEMCOUNT, 0, 0), 0);
  EXPECT_EQ(SendMessageA(list, LVM_GETSELECTEDCOUNT, 0, 0), 0);

  // A parent answering TRUE to LVN_DELETEALLITEMS hears of no single item.
  AddItem(0, "a", 0);
  AddItem(1, "b", 0);
  quietDeleteAll = true;
  notes.clear();
  SendMessageA(list, LVM_DELETEALLITEMS, 0, 0);
  EXPECT_THAT(Codes(), ::testing::ElementsAre(LVN_DELETEALLITEMS));
}

TEST_F(ListView, ClicksSelectAloneToggleWithControlAndExtendWithShift) {
  SendMessageA(list, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_FULLROWSELECT, LVS_EX_FULLROWSELECT);
  ClickRow(1);
  EXPECT_THAT(Selected(), ::testing::ElementsAre(1));
  EXPECT_EQ(Focused(), 1);
  // A click on a row also moves the keyboard focus to the list window.
  EXPECT_EQ(GetFocus(), list);
  EXPECT_EQ(LastActivation().code, UINT(NM_CLICK));
  EXPECT_EQ(LastActivation().item, 1);

  // The second option flag toggles the clicked row, as Ctrl does in the test name. Row 3 is added
  // to the selection, then row 1 is removed.
  ClickRow(3, {winsim::MouseButton::Left, true});
  EXPECT_THAT(Selected(), ::testing::ElementsAre(1, 3));
  ClickRow(1, {winsim::MouseButton::Left, true});
  EXPECT_THAT(Selected(), ::testing::ElementsAre(3));

  // Shift selects from the selection mark: the last row clicked without Shift.
  ClickRow(2);
  EXPECT_THAT(Selected(), ::testing::ElementsAre(2));
  // The third flag extends the selection as Shift does. It runs from the mark, row 2, to row 0,
  // and the focus moves to the clicked row.
  ClickRow(0, {winsim::MouseButton::Left, false, true});
  EXPECT_THAT(Selected(), ::testing::ElementsAre(0, 1, 2));
  EXPECT_EQ(Focused(), 0);

  // Below the last row there is no row: the selection goes.
  RECT client{};
  GetClientRect(list, &client);
  // Rows are deleted from the end so the smaller indices stay valid. Three rows remain, ending
  // about 24 + 3 * 17 = 75 pixels down, so a point 3 pixels above the client bottom lies under no
  // row.
  for (int row : {5, 4, 3}) SendMessageA(list, LVM_DELETEITEM, row, 0);
  POINT empty{20, client.bottom - 3};
  MapToParent(empty);
  winsim::Click(parent, empty);
  EXPECT_TRUE(Selected().empty());
  EXPECT_EQ(LastActivation().item, -1);
}

TEST_F(ListView, WithoutFullRowSelectionOnlyTheFirstColumnIsTheItem) {
  winsim::Click(parent, RowPoint(2, 1));
  EXPECT_TRUE(Selected().empty());
  // A mask of 0 in wParam means all bits, so both styles are set.
  SendMessageA(list, LVM_SETEXTENDEDLISTVIEWSTYLE, 0, LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);
  EXPECT_EQ(SendMessageA(list, LVM_GETEXTENDEDLISTVIEWSTYLE, 0, 0), LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);
  winsim::Click(parent, RowPoint(2, 1));
  EXPECT_THAT(Selected(), ::testing::ElementsAre(2));
  // A mask keeps the other bits as they were.
  EXPECT_EQ(SendMessageA(list, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_GRIDLINES, 0),
            LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);
  EXPECT_EQ(SendMessageA(list, LVM_GETEXTENDEDLISTVIEWSTYLE, 0, 0), LVS_EX_FULLROWSELECT);
}

TEST_F(ListView, ArrowKeysMoveTheFocusAndTheSelectionAndScrollToIt) {
  ClickRow(1);
  // A plain arrow moves the focus and selects the new row alone, so the selection goes from 1 to
  // 2.
  winsim::PressKey(VK_DOWN);
  EXPECT_THAT(Selected(), ::testing::ElementsAre(2));
  winsim::SetKeyDown(VK_SHIFT, true);
  winsim::PressKey(VK_DOWN);
  winsim::PressKey(VK_DOWN);
  winsim::SetKeyDown(VK_SHIFT, false);
  EXPECT_THAT(Selected(), ::testing::ElementsAre(2, 3, 4));
  EXPECT_EQ(Focused(), 4);
  // Four rows fit: the focused fifth row scrolled the list by one.
  EXPECT_EQ(SendMessageA(list, LVM_GETCOUNTPERPAGE, 0, 0), 4);
  // Rows 1 to 4 are now shown, because showing focused row 4 with four rows per page needs top
  // index 1.
  EXPECT_EQ(SendMessageA(list, LVM_GETTOPINDEX, 0, 0), 1);
  winsim::SetKeyDown(VK_CONTROL, true);
  // Ctrl with an arrow moves only the focus and leaves the selection as it was.
  winsim::PressKey(VK_UP);
  winsim::SetKeyDown(VK_CONTROL, false);
  EXPECT_EQ(Focused(), 3);
  EXPECT_THAT(Selected(), ::testing::ElementsAre(2, 3, 4));
  winsim::PressKey(VK_HOME);
  EXPECT_THAT(Selected(), ::testing::ElementsAre(0));
  EXPECT_EQ(SendMessageA(list, LVM_GETTOPINDEX, 0, 0), 0);
}

TEST_F(ListView, DoubleAndRightClicksTellTheParentAfterSelecting) {
  // The fourth option flag makes the click a double click.
  ClickRow(2, {winsim::MouseButton::Left, false, false, true});
  EXPECT_EQ(LastActivation().code, UINT(NM_DBLCLK));
  EXPECT_EQ(LastActivation().item, 2);

  // The right button selects an unselected row alone; a selected one keeps the selection.
  ClickRow(3, {winsim::MouseButton::Right});
  EXPECT_THAT(Selected(), ::testing::ElementsAre(3));
  EXPECT_EQ(LastActivation().code, UINT(NM_RCLICK));
  EXPECT_EQ(LastActivation().item, 3);
  // Ctrl+click adds row 1 to {3}. Right-clicking row 3, which is already selected, then keeps both
  // rows.
  ClickRow(1, {winsim::MouseButton::Left, true});
  ClickRow(3, {winsim::MouseButton::Right});
  EXPECT_THAT(Selected(), ::testing::ElementsAre(1, 3));
}

TEST_F(ListView, RowRectanglesAndHitTestsAgreeAndFollowScrolling) {
  RECT rect{};
  rect.left = LVIR_BOUNDS;
  ASSERT_TRUE(SendMessageA(list, LVM_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&rect)));
  // The width is 150 + 100, the two column widths from SetUp.
  EXPECT_EQ(rect.bottom - rect.top, 17);
  EXPECT_EQ(rect.right - rect.left, 250);
  LVHITTESTINFO hit{};
  hit.pt = POINT{5, rect.top + 2};
  EXPECT_EQ(SendMessageA(list, LVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit)), 1);
  EXPECT_EQ(hit.flags, UINT(LVHT_ONITEMLABEL));
  EXPECT_TRUE(SendMessageA(list, LVM_ENSUREVISIBLE, 5, FALSE));
  // With four rows per page, making row 5 visible needs top index 2. The same point that hit row 1
  // then hits row 1 + 2 = 3.
  EXPECT_EQ(SendMessageA(list, LVM_GETTOPINDEX, 0, 0), 2);
  EXPECT_EQ(SendMessageA(list, LVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit)), 3);
  hit.pt = POINT{5, 3};  // the header
  EXPECT_EQ(SendMessageA(list, LVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit)), -1);
  EXPECT_EQ(hit.flags, UINT(LVHT_NOWHERE));
}

TEST_F(ListView, CustomDrawAsksPerRowAndPerColumnAndKeepsTheColoursChosen) {
  // CDRF_NOTIFYITEMDRAW at prepaint makes the list send CDDS_ITEMPREPAINT for each painted row.
  // greyItem 1 also makes row 1 get one call per column.
  prepaintAnswer = CDRF_NOTIFYITEMDRAW;
  greyItem = 1;
  // The SystemColors test checks that this colour differs from window text, so a match at column 1
  // is not a coincidence.
  greyColor = GetSysColor(COLOR_GRAYTEXT);
  UpdateWindow(list);
  std::vector<std::pair<DWORD, int>> stages;
  // Item and subitem are packed as item * 10 + subItem. For example, row 1 column 1 gives 11 and
  // row 3 column 0 gives 30.
  for (const Note& note : notes) stages.emplace_back(note.stage, note.item * 10 + note.subItem);
  // The four rows shown: item 1 is asked again for each of its two columns.
  EXPECT_THAT(stages, ::testing::ElementsAre(std::pair<DWORD, int>(CDDS_PREPAINT, 0),
                                             std::pair<DWORD, int>(CDDS_ITEMPREPAINT, 0),
                                             std::pair<DWORD, int>(CDDS_ITEMPREPAINT, 10),
                                             std::pair<DWORD, int>(CDDS_ITEMPREPAINT | CDDS_SUBITEM, 10),
                                             std::pair<DWORD, int>(CDDS_ITEMPREPAINT | CDDS_SUBITEM, 11),
                                             std::pair<DWORD, int>(CDDS_ITEMPREPAINT, 20),
                                             std::pair<DWORD, int>(CDDS_ITEMPREPAINT, 30)));
  // ListViewCellColors reports what the list painted for one cell. A cell the parent did not touch
  // gets the window text and window background colours.
  const winsim::CellColors plain = winsim::ListViewCellColors(list, 0, 1);
  EXPECT_TRUE(plain.painted);
  EXPECT_EQ(plain.text, GetSysColor(COLOR_WINDOWTEXT));
  EXPECT_EQ(plain.background, GetSysColor(COLOR_WINDOW));
  EXPECT_EQ(winsim::ListViewCellColors(list, 1, 0).text, GetSysColor(COLOR_WINDOWTEXT));
  EXPECT_EQ(winsim::ListViewCellColors(list, 1, 1).text, GetSysColor(COLOR_GRAYTEXT));
  // Rows scrolled out of view are not painted.
  EXPECT_FALSE(winsim::ListViewCellColors(list, 5, 0).painted);

  // A parent that does not ask for rows is asked once.
  notes.clear();
  prepaintAnswer = CDRF_DODEFAULT;
  // Invalidating the whole list gives UpdateWindow something to repaint.
  InvalidateRect(list, nullptr, TRUE);
  UpdateWindow(list);
  // Answering CDRF_DODEFAULT at prepaint stops the per-row notifications. No one sets clrText this
  // time, so row 1 column 1 goes back to window text.
  ASSERT_EQ(notes.size(), 1u);
  EXPECT_EQ(winsim::ListViewCellColors(list, 1, 1).text, GetSysColor(COLOR_WINDOWTEXT));
}

// Guards the custom draw test, which would prove nothing if grey text equalled one of these
// colours. The streamed index names the colour that matched.
TEST(SystemColors, GreyTextDiffersFromTheOtherTextAndFaceColours) {
  const DWORD grey = GetSysColor(COLOR_GRAYTEXT);
  for (int other : {COLOR_WINDOW, COLOR_WINDOWTEXT, COLOR_BTNFACE, COLOR_BTNTEXT, COLOR_HIGHLIGHT, COLOR_HIGHLIGHTTEXT})
    EXPECT_NE(grey, GetSysColor(other)) << other;
}

}  // namespace
}  // namespace win32_test

// The popup in the host's menu bar and the language it follows.
#include <gtest/gtest.h>

#include "HostWindowFixture.h"
#include "diagnostics/Language.h"

namespace {

// hostLabel is the text of the host's command 260, flip is the argument to AddHostMenu, and
// japanese is the language the plug-in must choose.
struct LanguageCase {
  const char* name;
  const char* hostLabel;  // the host's command 260
  bool flip;
  bool japanese;
};

void PrintTo(const LanguageCase& c, std::ostream* os) { *os << c.name; }

class HostMenuLanguageTest : public HostWindowTest, public ::testing::WithParamInterface<LanguageCase> {};

// Whatever the language, the popup is appended to the bar as one right-justified item titled
// Fennivar, with ID 101 for Japanese and 107 for English. It holds nine entries labelled in that
// language, and the bar is redrawn at least once.
TEST_P(HostMenuLanguageTest, ChoosesTheMenuFromTheHostsLanguageCommand) {
  const LanguageCase& c = GetParam();
  HMENU bar = AddHostMenuBar(c.hostLabel);
  // In every test here the main window is subclassed before AddHostMenu runs.
  SubclassHostMainWindow(host_);
  const int itemsBefore = GetMenuItemCount(bar);

  ASSERT_TRUE(AddHostMenu(c.flip));

  EXPECT_EQ(UseJapanese(), c.japanese);
  ASSERT_EQ(GetMenuItemCount(bar), itemsBefore + 1);
  char title[32] = {};
  MENUITEMINFOA item{};
  item.cbSize = sizeof item;
  item.fMask = MIIM_FTYPE | MIIM_ID | MIIM_SUBMENU | MIIM_STRING;
  item.dwTypeData = title;
  item.cch = sizeof title;
  // The item count before insertion is the index of the new last item.
  ASSERT_TRUE(GetMenuItemInfoA(bar, itemsBefore, TRUE, &item));  // appended at the end
  EXPECT_EQ(item.wID, c.japanese ? 101u : 107u);
  EXPECT_NE(item.fType & MFT_RIGHTJUSTIFY, 0u);
  EXPECT_STREQ(title, "Fennivar");
  EXPECT_EQ(item.hSubMenu, Plugin().popupMenu);
  HMENU popup = Plugin().popupMenu;
  EXPECT_EQ(GetMenuItemCount(popup), 9);
  EXPECT_EQ(MenuText(popup, kCommandEffectMapping), c.japanese ? "エフェクト割当(&M)" : "Effect Mapping(&M)");
  EXPECT_EQ(MenuText(popup, kCommandAbout), c.japanese ? "Fennivarのバージョン情報(&A)" : "About Fennivar(&A)");
  EXPECT_GE(winsim::MenuBarRedrawCount(host_), 1);
}

// The rows show the rule: Japanese when the label contains "English", case-sensitively, within its
// first 31 bytes. In the long label "English" starts at byte 31, so only its first letter falls
// inside. flip inverts the outcome.
INSTANTIATE_TEST_SUITE_P(
    Labels, HostMenuLanguageTest,
    ::testing::Values(LanguageCase{"JapaneseHostOffersEnglish", "English(&E)", false, true},
                      LanguageCase{"EnglishHostOffersJapanese", "日本語(&J)", false, false},
                      LanguageCase{"WordInsideLongerText", "Switch to English", false, true},
                      LanguageCase{"SearchIsCaseSensitive", "english", false, false},
                      LanguageCase{"OnlyThe31FirstBytesCount", "Switch the whole interface to English", false, false},
                      LanguageCase{"FlipGoesEnglish", "English(&E)", true, false},
                      LanguageCase{"FlipGoesJapanese", "日本語(&J)", true, true}),
    [](const ::testing::TestParamInfo<LanguageCase>& info) { return std::string(info.param.name); });

// With no menu bar, AddHostMenu still reports success, leaves popupMenu null and creates no bar.
TEST_F(HostWindowTest, WithoutAMenuBarNothingIsInsertedAndStartUpGoesOn) {
  SubclassHostMainWindow(host_);
  EXPECT_TRUE(AddHostMenu(false));
  EXPECT_EQ(Plugin().popupMenu, nullptr);
  EXPECT_EQ(GetMenu(host_), nullptr);
}

// A bar without command 260 makes AddHostMenu fail and leaves the bar at its single item.
TEST_F(HostWindowTest, WithoutTheLanguageCommandTheMenuFails) {
  HMENU bar = CreateMenu();
  AppendMenuA(bar, MF_STRING, 100, "File(&F)");
  SetMenu(host_, bar);
  SubclassHostMainWindow(host_);
  EXPECT_FALSE(AddHostMenu(false));
  EXPECT_EQ(GetMenuItemCount(bar), 1);
  EXPECT_EQ(Plugin().popupMenu, nullptr);
}

// The auto-reload check mirrors the flag at creation, while Enable Effect is checked whatever the
// renderer holds.
TEST_F(HostWindowTest, AutoReloadCheckFollowsTheFlagAndEnableEffectStartsChecked) {
  AddHostMenuBar("English(&E)");
  SubclassHostMainWindow(host_);
  SetAutoReload(false);
  ASSERT_TRUE(AddHostMenu(false));
  EXPECT_FALSE(IsChecked(Plugin().popupMenu, kCommandAutoReload));
  EXPECT_TRUE(IsChecked(Plugin().popupMenu, kCommandEnableEffect));
}

// Deleting the popup's item from the bar destroys the popup handle, so popupMenu is cleared and
// the bar returns to its earlier count.
TEST_F(HostWindowTest, RemoveHostMenuTakesThePopupOut) {
  HMENU bar = AddHostMenuBar("English(&E)");
  SubclassHostMainWindow(host_);
  const int itemsBefore = GetMenuItemCount(bar);
  ASSERT_TRUE(AddHostMenu(false));
  HMENU popup = Plugin().popupMenu;
  RemoveHostMenu();
  EXPECT_EQ(GetMenuItemCount(bar), itemsBefore);
  EXPECT_EQ(Plugin().popupMenu, nullptr);
  EXPECT_FALSE(IsMenu(popup));  // deleting the item destroys the popup
}

// The plug-in handles the language command by flipping its language and rebuilding the popup in
// the same last slot, yet still forwards the command to the host's procedure.
TEST_F(HostWindowTest, LanguageCommandSwapsThePopupAndStillReachesTheHost) {
  HMENU bar = AddHostMenuBar("English(&E)");
  SubclassHostMainWindow(host_);
  ASSERT_TRUE(AddHostMenu(false));
  ASSERT_TRUE(UseJapanese());
  const int items = GetMenuItemCount(bar);

  Command(kHostLanguageCommand);

  EXPECT_FALSE(UseJapanese());
  EXPECT_EQ(GetMenuItemCount(bar), items);
  EXPECT_EQ(MenuText(Plugin().popupMenu, kCommandEffectMapping), "Effect Mapping(&M)");
  EXPECT_EQ(GetMenuItemID(bar, items - 1), static_cast<UINT>(-1));  // a popup item
  EXPECT_TRUE(HostReceived(WM_COMMAND, kHostLanguageCommand));

  // The host now runs in English and offers Japanese; switching back gives Japanese again.
  MENUITEMINFOA relabel{};
  // The fake host does not relabel itself, so the test plays the host's part. The next command
  // yields Japanese, matching the FlipGoesJapanese row.
  relabel.cbSize = sizeof relabel;
  relabel.fMask = MIIM_STRING;
  char japanese[] = "日本語(&J)";
  relabel.dwTypeData = japanese;
  ASSERT_TRUE(SetMenuItemInfoA(bar, kHostLanguageCommand, FALSE, &relabel));
  Command(kHostLanguageCommand);
  EXPECT_TRUE(UseJapanese());
  EXPECT_EQ(MenuText(Plugin().popupMenu, kCommandEffectMapping), "エフェクト割当(&M)");
}

// Both switches are turned off before the language command rebuilds the popup. The new popup shows
// them unchecked, and the flags themselves stay off.
TEST_F(HostWindowTest, RebuiltPopupKeepsBothSwitches) {
  AddHostMenuBar("English(&E)");
  SubclassHostMainWindow(host_);
  // A renderer must exist for Enable Effect to have a flag to toggle; a null device is enough for
  // that.
  Plugin().sceneRenderer = std::make_unique<SceneRenderer>(nullptr);
  ASSERT_TRUE(AddHostMenu(false));
  Command(kCommandAutoReload);
  Command(kCommandEnableEffect);
  Command(kHostLanguageCommand);
  EXPECT_FALSE(IsChecked(Plugin().popupMenu, kCommandAutoReload));
  EXPECT_FALSE(IsChecked(Plugin().popupMenu, kCommandEnableEffect));
  EXPECT_FALSE(AutoReload());
  EXPECT_FALSE(Plugin().sceneRenderer->EffectsEnabled());
}

}  // namespace

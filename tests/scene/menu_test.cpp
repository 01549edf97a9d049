// The plug-in's popup in the host's menu bar: the language it chooses from the host's command
// 260, the live switch when the host executes that command, and the check marks of Auto Reload
// and Enable Effect.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "scene/scene_fixture.h"

namespace {

struct Popup {
  UINT id = 0;  // 101 Japanese, 107 English
  HMENU menu = nullptr;
};

// The last item of the host's menu bar, where the plug-in appends its popup.
Popup LastPopup(HWND main) {
  HMENU bar = GetMenu(main);
  int count = bar ? GetMenuItemCount(bar) : 0;
  if (count <= 0) return {};
  MENUITEMINFOA info{};
  info.cbSize = sizeof info;
  info.fMask = MIIM_ID | MIIM_SUBMENU;
  if (!GetMenuItemInfoA(bar, count - 1, TRUE, &info)) return {};
  return {info.wID, info.hSubMenu};
}

std::string Label(HMENU menu, UINT command) {
  char text[64] = {};
  GetMenuStringA(menu, command, text, sizeof text, MF_BYCOMMAND);
  return text;
}

bool Checked(HMENU menu, UINT command) {
  return (GetMenuState(menu, command, MF_BYCOMMAND) & MF_CHECKED) != 0;
}

bool HostReceivedCommand(simhost::Simulation& sim, UINT command) {
  for (const simhost::ReceivedMessage& m : sim.Windows().Received()) {
    if (m.message == WM_COMMAND && LOWORD(m.wParam) == command) return true;
  }
  return false;
}

TEST_F(SceneTest, LanguageFollowsTheLabelOfCommand260) {
  struct Case {
    const char* label;  // JSON text of the label
    UINT popup;
    const char* mapping;  // label of 40005 in that popup
  };
  const Case cases[] = {
      {"English", 101, "エフェクト割当(&M)"},
      {"\\u65e5\\u672c\\u8a9e", 107, "Effect Mapping(&M)"},  // 日本語
      {"Switch to English now", 101, "エフェクト割当(&M)"},  // the word inside longer text
      {"english", 107, "Effect Mapping(&M)"},  // the search is case-sensitive
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    Start(std::string(R"({"window": {"languageLabel": ")") + c.label + "\"}}");
    Popup popup = LastPopup(sim->Windows().Main());
    EXPECT_EQ(popup.id, c.popup);
    EXPECT_EQ(Label(GetMenu(sim->Windows().Main()), c.popup), "Fennivar");
    EXPECT_EQ(Label(popup.menu, 40005), c.mapping);
    FinishWithoutLeaks();
  }
}

TEST_F(SceneTest, Command260SwitchesThePopupAndStillReachesTheHost) {
  Start(R"({"window": {"language": "japanese"}})");
  HWND main = sim->Windows().Main();
  ASSERT_EQ(LastPopup(main).id, 101u);

  sim->Command(260);
  Popup english = LastPopup(main);
  EXPECT_EQ(english.id, 107u);
  EXPECT_EQ(Label(english.menu, 40002), "Log Window(&L)");
  EXPECT_TRUE(HostReceivedCommand(*sim, 260));
  EXPECT_EQ(sim->Windows().LanguageLabel(), "日本語");
  EXPECT_EQ(GetMenuItemCount(GetMenu(main)), 2) << "the old popup is gone";

  sim->Command(260);
  Popup japanese = LastPopup(main);
  EXPECT_EQ(japanese.id, 101u);
  EXPECT_EQ(Label(japanese.menu, 40002), "ログウインドウ(&L)");
  EXPECT_EQ(sim->Windows().LanguageLabel(), "English");
  FinishWithoutLeaks();
}

TEST_F(SceneTest, TogglesInvertTheirCheckMarksAndStayWithThePlugin) {
  for (UINT command : {40001u, 40006u}) {
    SCOPED_TRACE(command);
    Start("{}");
    HMENU popup = LastPopup(sim->Windows().Main()).menu;
    EXPECT_TRUE(Checked(popup, command));
    sim->Command(static_cast<int>(command));
    EXPECT_FALSE(Checked(popup, command));
    sim->Command(static_cast<int>(command));
    EXPECT_TRUE(Checked(popup, command));
    EXPECT_FALSE(HostReceivedCommand(*sim, command));
    FinishWithoutLeaks();
  }
}

TEST_F(SceneTest, AutoReloadOffSurvivesTheLanguageSwitch) {
  Start("{}");
  HWND main = sim->Windows().Main();
  sim->Command(40001);
  sim->Command(260);
  EXPECT_FALSE(Checked(LastPopup(main).menu, 40001));
  FinishWithoutLeaks();
}

TEST_F(SceneTest, CleanupRemovesThePopup) {
  Start("{}");
  HWND main = sim->Windows().Main();
  sim->Cleanup();
  EXPECT_EQ(GetMenuItemCount(GetMenu(main)), 1);
  EXPECT_EQ(Label(GetMenu(main), 101), "");
  FinishWithoutLeaks();
}

}  // namespace

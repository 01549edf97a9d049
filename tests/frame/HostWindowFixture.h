// A fresh desktop with a host main window (and, on request, its menu bar with the language
// command 260) that records what reaches the host's own procedure.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <winsim/control.h>

#include "assignment/MappingDialog.h"
#include "diagnostics/ErrorScope.h"
#include "diagnostics/LogStore.h"
#include "diagnostics/LogWindow.h"
#include "diagnostics/WindowOwner.h"
#include "effect/AutoReload.h"
#include "frame/HostMenu.h"
#include "frame/HostWindowProc.h"
#include "frame/PluginState.h"
#include "platform/api.h"
#include "scene/FrameClock.h"
#include "scene/FrameSnapshot.h"
#include "scene/MouseState.h"

struct ReceivedMessage {
  HWND window;
  UINT message;
  WPARAM wParam;
};

class HostWindowTest : public ::testing::Test {
 protected:
  static std::vector<ReceivedMessage>& Received() {
    static std::vector<ReceivedMessage> received;
    return received;
  }

  static LRESULT CALLBACK HostProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    Received().push_back({window, message, wParam});
    return DefWindowProcA(window, message, wParam, lParam);
  }

  void SetUp() override {
    winsim::ResetDesktop();
    Received().clear();
    CloseErrorScope();
    module_ = GetModuleHandleA(nullptr);
    winsim::RegisterModuleResources(module_, FENNIVAR_SOURCE_DIR "/src/resources/fennivar.rc");
    Owner().module = module_;
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = HostProc;
    windowClass.lpszClassName = "FrameTestHost";
    RegisterClassA(&windowClass);  // already registered by an earlier test is fine
    host_ = CreateWindowExA(0, "FrameTestHost", "Host", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 800, 600,
                            nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(host_, nullptr);
    SetAutoReload(true);
    CurrentMouseState() = MouseState{};
    CurrentFrameClock() = FrameClock{};
    CurrentFrameSnapshot().viewport = D3DVIEWPORT9{0, 0, 640, 480, 0.0f, 1.0f};
    firstLine_ = LogLines().size();
  }

  void TearDown() override {
    RemoveHostMenu();
    RestoreHostWindows();
    CloseLogWindow();
    CloseMappingDialog();
    DeleteLogWindowBrush();  // as when the module unloads: the next test starts a new life
    Plugin().sceneRenderer.reset();
    Owner().module = nullptr;
    winsim::ResetDesktop();
  }

  // A menu bar like the host's: a "View" popup holding its language command 260.
  HMENU AddHostMenuBar(const char* languageLabel) {
    HMENU bar = CreateMenu();
    HMENU view = CreatePopupMenu();
    AppendMenuA(view, MF_STRING, 250, "Reset View(&R)");
    AppendMenuA(view, MF_STRING, kHostLanguageCommand, languageLabel);
    AppendMenuA(bar, MF_STRING, 100, "File(&F)");
    AppendMenuA(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(view), "View(&V)");
    SetMenu(host_, bar);
    return bar;
  }

  // A command as the host's menu sends it.
  LRESULT Command(UINT id) { return SendMessageA(host_, WM_COMMAND, MAKEWPARAM(id, 0), 0); }

  bool HostReceived(UINT message, WPARAM wParam) const {
    for (const ReceivedMessage& m : Received())
      if (m.window == host_ && m.message == message && m.wParam == wParam) return true;
    return false;
  }

  std::vector<std::string> NewLines() const {
    return {LogLines().begin() + static_cast<std::ptrdiff_t>(firstLine_), LogLines().end()};
  }

  static std::string MenuText(HMENU menu, UINT command) {
    char text[64] = {};
    GetMenuStringA(menu, command, text, sizeof text, MF_BYCOMMAND);
    return text;
  }

  static bool IsChecked(HMENU menu, UINT command) {
    return (GetMenuState(menu, command, MF_BYCOMMAND) & MF_CHECKED) != 0;
  }

  HINSTANCE module_ = nullptr;
  HWND host_ = nullptr;
  size_t firstLine_ = 0;
};

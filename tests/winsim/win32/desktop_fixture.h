// What the win32 tests share: a fresh desktop per test, the plug-in's real resource script under
// a module handle of its own, and a window class whose procedure records what it receives.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "winsim/control.h"
#include "winsim/windows.h"

namespace win32_test {

inline HINSTANCE FennivarModule() {
  static HINSTANCE module = [] {
    HINSTANCE handle = reinterpret_cast<HINSTANCE>(uintptr_t(0x7E570000));
    winsim::RegisterModuleResources(handle, FENNIVAR_SOURCE_DIR "/src/resources/fennivar.rc");
    return handle;
  }();
  return module;
}

struct Received {
  HWND window;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
};

// The messages the recording class received, in order.
inline std::vector<Received>& Log() {
  static std::vector<Received> log;
  return log;
}

inline LRESULT CALLBACK RecordingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  Log().push_back({window, message, wParam, lParam});
  return DefWindowProcA(window, message, wParam, lParam);
}

inline std::vector<UINT> MessagesOf(HWND window, UINT from, UINT to) {
  std::vector<UINT> messages;
  for (const Received& r : Log())
    if (r.window == window && r.message >= from && r.message <= to) messages.push_back(r.message);
  return messages;
}

class DesktopTest : public ::testing::Test {
 protected:
  void SetUp() override {
    winsim::ResetDesktop();
    Log().clear();
    WNDCLASSA wc{};
    wc.lpfnWndProc = RecordingProc;
    wc.lpszClassName = "Recording";
    ASSERT_NE(RegisterClassA(&wc), 0);
  }
  void TearDown() override { winsim::ResetDesktop(); }

  HWND MakeTopLevel(const char* title = "Host", DWORD style = WS_OVERLAPPEDWINDOW) {
    return CreateWindowExA(0, "Recording", title, style, 10, 20, 300, 200, nullptr, nullptr,
                           nullptr, nullptr);
  }
  HWND MakeChild(HWND parent, int id, DWORD style = WS_CHILD | WS_VISIBLE) {
    return CreateWindowExA(0, "Recording", "", style, 0, 0, 50, 20, parent,
                           reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)), nullptr, nullptr);
  }
};

}  // namespace win32_test

// A fresh desktop with a host main window and the plug-in's resources, for the log and the
// error boxes; lines written by a test are read back from the point it started.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <winsim/control.h>

#include "diagnostics/ErrorScope.h"
#include "diagnostics/LogStore.h"
#include "diagnostics/LogWindow.h"
#include "diagnostics/WindowOwner.h"
#include "platform/api.h"

class DiagnosticsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    winsim::ResetDesktop();
    CloseErrorScope();
    HINSTANCE module = GetModuleHandleA(nullptr);
    winsim::RegisterModuleResources(module, FENNIVAR_SOURCE_DIR "/src/resources/fennivar.rc");
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = DefWindowProcA;
    windowClass.lpszClassName = "DiagnosticsHost";
    RegisterClassA(&windowClass);  // already registered by an earlier test is fine
    host_ = CreateWindowExA(0, "DiagnosticsHost", "Host", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 800,
                            600, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(host_, nullptr);
    Owner().module = module;
    Owner().hostMainWindow = host_;
    firstLine_ = LogLines().size();
  }

  void TearDown() override {
    CloseLogWindow();
    DeleteLogWindowBrush();  // as when the module unloads: the next test starts a new life
    CloseErrorScope();
    Owner().hostMainWindow = nullptr;
    Owner().module = nullptr;
    winsim::ResetDesktop();
  }

  std::vector<std::string> NewLines() const {
    return {LogLines().begin() + static_cast<std::ptrdiff_t>(firstLine_), LogLines().end()};
  }

  HWND host_ = nullptr;
  size_t firstLine_ = 0;
};

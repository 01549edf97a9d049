// Fixture of the INI and FVM reader tests: files written to a fresh folder, and the log lines
// and message boxes each load produced.
#pragma once

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

#include <winsim/control.h>

#include "diagnostics/LogStore.h"

class FileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    static std::atomic<int> counter{0};
    folder_ = std::filesystem::temp_directory_path() /
              ("fennivar-fvm-files-" + std::to_string(getpid()) + "-" + std::to_string(++counter));
    std::filesystem::create_directories(folder_);
    winsim::ClearMessageBoxes();
    logMark_ = LogLines().size();
  }
  void TearDown() override {
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }

  // Writes `bytes` to `name` in the folder and returns the file's Windows path.
  std::string Write(const std::string& name, const std::string& bytes) {
    std::ofstream(folder_ / name, std::ios::binary) << bytes;
    return Path(name);
  }
  std::string Read(const std::string& name) const {
    std::ifstream in(folder_ / name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  std::string Path(const std::string& name) const { return winsim::ToWindowsPath((folder_ / name).string()); }
  // The folder's Windows path with its trailing backslash.
  std::string Folder() const { return winsim::ToWindowsPath(folder_.string()) + "\\"; }

  // The log lines written since the previous call (or since the test started).
  std::vector<std::string> NewLog() {
    const auto& lines = LogLines();
    std::vector<std::string> fresh(lines.begin() + static_cast<std::ptrdiff_t>(logMark_), lines.end());
    logMark_ = lines.size();
    return fresh;
  }
  static std::vector<std::string> Boxes() {
    std::vector<std::string> texts;
    for (const auto& box : winsim::MessageBoxes()) texts.push_back(box.text);
    return texts;
  }

 private:
  std::filesystem::path folder_;
  size_t logMark_ = 0;
};

#include "diagnostics/WindowOwner.h"
#include "frame/HostMenu.h"

// Texts from now on in Japanese or English, as a host offering the other language chooses.
inline void UseLanguage(bool japanese) {
  WNDCLASSA windowClass{};
  windowClass.lpfnWndProc = DefWindowProcA;
  windowClass.lpszClassName = "FvmTestHost";
  RegisterClassA(&windowClass);  // registered by an earlier test is fine
  HWND window = CreateWindowExA(0, "FvmTestHost", "Host", WS_OVERLAPPEDWINDOW, 0, 0, 800, 600, nullptr, nullptr,
                                nullptr, nullptr);
  HMENU bar = CreateMenu();
  // A host whose language command offers "English" runs in Japanese.
  AppendMenuA(bar, MF_STRING, kHostLanguageCommand, japanese ? "English(&E)" : "Japanese(&J)");
  SetMenu(window, bar);
  HWND previous = Owner().hostMainWindow;
  Owner().hostMainWindow = window;
  AddHostMenu(false);  // the language is chosen even without the plug-in's menu resources
  RemoveHostMenu();
  Owner().hostMainWindow = previous;
  DestroyWindow(window);
  DestroyMenu(bar);
}

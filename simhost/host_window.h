// The host's windows: the main window with its menu bar (a host menu holding the language
// command 260) and, when the scene asks for one, a separate window that shows the 3D view.
// The host's own window procedures record the messages that reach them.
#pragma once

#include <string>
#include <vector>

#include "simhost/platform.h"

#include "simhost/scene.h"

namespace simhost {

// The host's language command: the plug-in reads its label to choose its own language.
constexpr UINT kLanguageCommand = 260;

struct ReceivedMessage {
  HWND window;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
};

class HostWindows {
 public:
  HostWindows() = default;
  HostWindows(const HostWindows&) = delete;
  HostWindows& operator=(const HostWindows&) = delete;
  ~HostWindows() { Destroy(); }

  bool Create(const WindowSetup& setup, std::string& error);
  void Destroy();

  HWND Main() const { return main_; }
  HWND Drawn() const { return drawn_; }    // null without a drawn window
  HMENU MenuBar() const { return GetMenu(main_); }
  // The host's own procedure of the main window (what the plug-in must put back).
  static WNDPROC MainProcedure();
  static WNDPROC DrawnProcedure();

  // The label of command 260 now (ANSI), empty when the host has no such command.
  std::string LanguageLabel() const;

  // Commands, keys and mouse messages that reached the host's own procedures, in order.
  const std::vector<ReceivedMessage>& Received() const { return received_; }
  void ClearReceived() { received_.clear(); }

 private:
  static LRESULT CALLBACK MainProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  static LRESULT CALLBACK DrawnProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  void Record(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  void SwitchLanguageLabel();

  HWND main_ = nullptr;
  HWND drawn_ = nullptr;
  HMENU hostMenu_ = nullptr;  // the popup that holds command 260
  std::vector<ReceivedMessage> received_;
};

}  // namespace simhost

// A run of a scene on the real platform: the Windows twin of simhost's Simulation. It builds the
// host's windows, device and effect from the scene, loads Fennivar.dll with LoadLibrary, calls
// the callbacks in the simulated host's order (sharing its frame drawer, host state, exported
// functions, log view and output) and plays the timeline. What only winsim can do (injected
// faults, a clock set by the scene) is reported as not played.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "message_box_reader.h"
#include "win32_dialog_user.h"
#include "simhost/frame_drawer.h"
#include "simhost/host_device.h"
#include "simhost/host_state.h"
#include "simhost/host_window.h"
#include "simhost/log_view.h"
#include "simhost/mapping_dialog_driver.h"
#include "simhost/output.h"
#include "simhost/plugin.h"
#include "simhost/scene.h"

namespace winhost {

struct PixelProbe {
  int x = 0, y = 0;
};

struct SessionOptions {
  std::string pluginPath;  // Fennivar.dll
  std::string dumpFolder;  // when set, the back buffer of every frame as frame-NNNN.png, and
                           // the mapping dialog at every "show" as dialog-NN.png
  std::vector<PixelProbe> probes;  // back buffer pixels printed after every frame ("pixel" lines)
  bool menus = false;      // the menu bar printed after start-up and every command ("menu" lines)
};

class Session {
 public:
  Session(simhost::Scene scene, simhost::Output& output, SessionOptions options);
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;
  ~Session();

  bool Start(std::string& error);
  void RunTimeline();
  // Cleanup, the host's releases, FreeLibrary; false when something outlived them (printed as
  // "leak" lines).
  bool Finish();

 private:
  void Run(const simhost::StepAction& step);
  void Frames(const simhost::FramesStep& frames);
  void Frame(uint32_t clockStepMs);
  void Command(int command);
  void Mouse(simhost::MouseWindow window, uint32_t message, int x, int y);
  void Key(uint32_t virtualKey);
  void ResetDevice(std::optional<uint32_t> width, std::optional<uint32_t> height);
  void Create(const simhost::SceneObject& object);
  void Delete(int id);
  void Poll();
  void CaptureFrame();
  void MappingDialog(const simhost::MappingDialogStep& step);
  void PictureOfDialog();
  void PrintMenus();
  std::string OwnerName(HWND owner) const;
  std::string WindowsPathOf(const std::string& file) const;

  simhost::Scene scene_;
  simhost::Output& output_;
  SessionOptions options_;
  simhost::HostWindows windows_;
  simhost::HostDevice device_;
  simhost::Plugin plugin_;
  simhost::LogView logView_;
  simhost::FrameDrawer drawer_;
  std::unique_ptr<Win32DialogUser> dialogUser_;
  std::unique_ptr<simhost::MappingDialogDriver> dialog_;
  std::unique_ptr<MessageBoxReader> boxes_;
  int dialogPictures_ = 0;
  bool initializeCalled_ = false;
  bool running_ = false;
  bool finished_ = false;
  int frameNumber_ = 0;
};

}  // namespace winhost

// A run of the simulated host: it loads the plug-in, builds the host's windows and device from
// the scene, calls the callbacks under their contracts and plays the timeline, printing the log,
// message boxes, frames (and the device trace) through an Output. Scene tests drive it step by
// step; fennivar-sim runs a whole scene.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "simhost/frame_drawer.h"
#include "simhost/frame_pictures.h"
#include "simhost/host_device.h"
#include "simhost/host_state.h"
#include "simhost/host_window.h"
#include "simhost/log_view.h"
#include "simhost/mapping_dialog_driver.h"
#include "simhost/output.h"
#include "simhost/plugin.h"
#include "simhost/scene.h"
#include "simhost/winsim_dialog_user.h"

namespace simhost {

struct SimulationOptions {
  std::string pluginPath;    // libfennivar.so
  bool trace = false;        // print the device trace as "trace" lines
  bool recordCalls = false;  // keep HostNow().calls
  PictureOptions pictures;   // --dump: the frames drawn as PNG files ("picture" lines)
};

// The clock (GetTickCount, timeGetTime) when a run starts, in milliseconds.
constexpr uint32_t kStartClock = 10000;

class Simulation {
 public:
  Simulation(Scene scene, Output& output, SimulationOptions options);
  Simulation(const Simulation&) = delete;
  Simulation& operator=(const Simulation&) = delete;
  ~Simulation();  // finishes a run that was not finished

  // Windows, device, plug-in (DllMain attach), Initialize; then, if it succeeded, the log
  // window (unless the scene says not) and OnCreateModel for the scene's objects. False with
  // `error` when the host itself cannot start; a failing Initialize is not such an error.
  bool Start(std::string& error);
  bool Running() const { return running_; }  // Initialize returned 0 and Finish has not run
  int InitializeResult() const { return initializeResult_; }

  // The timeline, or one step of it. Steps after a failed Initialize do nothing.
  void RunTimeline();
  void Run(const StepAction& step);

  void Frames(const FramesStep& frames);
  void Frame(uint32_t clockStepMs = 33);
  void Command(int command);  // WM_COMMAND sent to the main window
  void Mouse(MouseWindow window, uint32_t message, int x, int y);
  bool Key(uint32_t virtualKey);  // whether the key reached the focused window
  HRESULT ResetDevice(std::optional<uint32_t> width = {}, std::optional<uint32_t> height = {});
  void Create(const SceneObject& object);
  void Delete(int id);
  void SetShown(int id, bool shown);
  void TouchFile(const TouchFileStep& touch);
  void RemoveFile(const DeleteFileStep& remove);
  void MappingDialog(const MappingDialogStep& step);
  MappingDialogDriver& Dialog() { return *dialog_; }

  // Cleanup, once, if Initialize was called; nothing else runs afterwards but Finish.
  void Cleanup();
  // Cleanup (unless done), the host's objects, effect and device released, live objects
  // printed as "leak" lines and returned, windows closed, DllMain detach and dlclose.
  std::vector<std::string> Finish();

  const Scene& SceneData() const { return scene_; }
  Output& Out() { return output_; }
  HostState& Host() { return HostNow(); }
  HostWindows& Windows() { return windows_; }
  HostDevice& Device() { return device_; }
  Plugin& PluginModule() { return plugin_; }
  int FrameCount() const { return frameNumber_; }
  // Whether dlclose really unloaded the plug-in at Finish.
  bool Unloaded() const { return unloaded_; }

  // Prints the log lines (and trace lines) that appeared since the last look.
  void Poll();

 private:
  void PollTrace();
  void WritePictures();
  std::string OwnerName(HWND owner) const;
  std::string WindowsPathOf(const std::string& file) const;
  std::string HostPathOf(const std::string& file) const;
  // What the plug-in left behind after Cleanup besides Direct3D objects: windows, hooks and
  // drop handles.
  std::vector<std::string> PlatformLeaks() const;

  Scene scene_;
  Output& output_;
  SimulationOptions options_;
  HostWindows windows_;
  HostDevice device_;
  Plugin plugin_;
  LogView logView_;
  FrameDrawer drawer_;
  std::unique_ptr<WinsimDialogUser> dialogUser_;
  std::unique_ptr<MappingDialogDriver> dialog_;
  size_t hostWindows_ = 0;  // the windows of the host itself
  FramePictures pictures_;
  bool started_ = false;
  bool initializeCalled_ = false;
  bool cleanedUp_ = false;
  bool running_ = false;
  bool finished_ = false;
  bool unloaded_ = false;
  int initializeResult_ = -1;
  int frameNumber_ = 0;
};

}  // namespace simhost

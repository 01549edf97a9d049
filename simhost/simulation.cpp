// The run of a scene: start-up, the timeline's steps and shutdown, in the order the host and
// its hook library make them.
#include "simhost/simulation.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include <winsim/control.h>

#include "simhost/input_messages.h"
#include "simhost/mapping_dialog_steps.h"
#include "simhost/object_loader.h"

namespace simhost {

namespace {

// The command sent to the main window at start-up when the scene's window asks for the log window
// to be opened.
constexpr int kLogWindowCommand = 40002;

// Formats a value as "0x" and eight upper-case, zero-padded hex digits, e.g. 255 gives
// "0x000000FF"; the 16-byte buffer holds those ten characters and the terminator.
std::string Hex(uint32_t value) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%08X", value);
  return text;
}

// True for anything whose second character is ':' (a drive form, "C:x" included) or that starts
// with a backslash; a leading forward slash does not count, so such a path is resolved against the
// scene folder.
bool IsWindowsAbsolute(const std::string& path) {
  return (path.size() >= 2 && path[1] == ':') || (!path.empty() && (path[0] == '\\'));
}

}  // namespace

Simulation::Simulation(Scene scene, Output& output, SimulationOptions options)
    : scene_(std::move(scene)),
      output_(output),
      options_(std::move(options)),
      logView_(output),
      drawer_(scene_, HostNow(), device_, plugin_),
      pictures_(options_.pictures) {
  // The pictures hook is set only when a picture directory is given, so without one WritePictures
  // never runs and the render messages are not printed either.
  if (!options_.pictures.directory.empty()) drawer_.SetBeforePresent([this] { WritePictures(); });
}

Simulation::~Simulation() {
  // A run that was started but never finished is finished here, so the plug-in still gets Cleanup
  // and is unloaded; the leak list it returns is dropped, though each leak still reaches the
  // output.
  if (started_ && !finished_) Finish();
}

// The order matters: the host state, clock and faults are reset first, the windows come before the
// device that is created on the main window, and the plug-in is loaded only once the device exists
// for Initialize. False means a set-up failure named in `error`.
bool Simulation::Start(std::string& error) {
  started_ = true;
  ResetHost();
  HostState& host = HostNow();
  host.calls.SetEnabled(options_.recordCalls);
  host.repeatScene = scene_.repeatScene;
  winsim::SetClock(kStartClock);
  winsim::ClearFaults();
  // Log and trace lines are flushed before every output item, so they appear ahead of the item
  // that follows them.
  output_.SetBeforeItem([this] { Poll(); });

  if (!windows_.Create(scene_.window, error)) return false;
  // The windows the host itself made; PlatformLeaks reports only windows beyond this count.
  hostWindows_ = winsim::LiveWindowCount();
  dialogUser_ = std::make_unique<WinsimDialogUser>([this](const std::string& line) { output_.Event(line); });
  dialog_ = std::make_unique<MappingDialogDriver>(*dialogUser_);
  host.mainWindow = windows_.Main();
  host.drawnWindow = windows_.Drawn();
  if (!device_.Create(scene_, windows_.Main(), error)) return false;
  host.effect = device_.Effect();

  winsim::SetMessageBoxHandler([this](const winsim::MessageBoxRecord& box) {
    output_.Box(OwnerName(box.owner), box.caption, box.style, box.text);
    // Every message box is printed with its owner's name and answered at once with OK.
    return IDOK;
  });
  // The trace costs every draw its lines: it is kept only when it is printed.
  winsim::SetTraceEnabled(options_.trace);
  winsim::TakeTrace();  // the host's own set-up is not part of any frame

  if (!plugin_.Load(options_.pluginPath, error)) return false;
  if (!plugin_.Attach()) {
    error = "the plug-in's DllMain failed";
    return false;
  }
  // Set before the call so that Cleanup is still made when Initialize fails.
  initializeCalled_ = true;
  initializeResult_ = plugin_.Initialize(device_.Get());
  if (initializeResult_ != 0) {
    // After a failed Initialize the hook library only calls Cleanup.
    output_.Event("Initialize returned " + std::to_string(initializeResult_));
    // Start still succeeds, but running_ stays false, so every step is skipped while Finish still
    // calls Cleanup.
    return true;
  }
  running_ = true;
  // Command requires running_, so the log window can only be opened after running_ is set.
  if (scene_.window.openLogWindow) Command(kLogWindowCommand);
  for (const SceneObject& object : scene_.objects) Create(object);
  Poll();
  return true;
}

void Simulation::RunTimeline() {
  // Steps run in scene order; once running_ is false each remaining step does nothing.
  for (const TimelineStep& step : scene_.timeline) Run(step.action);
}

// Most steps print an event line and then act; the mapping-dialog step prints its own lines.
void Simulation::Run(const StepAction& step) {
  if (!running_) return;
  std::visit(
      [this](const auto& action) {
        using T = std::decay_t<decltype(action)>;
        if constexpr (std::is_same_v<T, FramesStep>) {
          Frames(action);
        } else if constexpr (std::is_same_v<T, MouseStep>) {
          for (uint32_t message : action.messages) Mouse(action.window, message, action.x, action.y);
        } else if constexpr (std::is_same_v<T, CommandStep>) {
          output_.Event("command " + std::to_string(action.command));
          Command(action.command);
        } else if constexpr (std::is_same_v<T, KeyStep>) {
          char text[32];
          std::snprintf(text, sizeof text, "key 0x%02X", action.virtualKey);
          output_.Event(text);
          Key(action.virtualKey);
        } else if constexpr (std::is_same_v<T, ResetDeviceStep>) {
          output_.Event("reset device");
          ResetDevice(action.width, action.height);
        } else if constexpr (std::is_same_v<T, CreateStep>) {
          output_.Event(std::string("create ") +
                        (action.object.kind == ObjectKind::Model ? "model " : "accessory ") +
                        std::to_string(action.object.id) + " " + action.object.file);
          Create(action.object);
        } else if constexpr (std::is_same_v<T, DeleteStep>) {
          output_.Event("delete " + std::to_string(action.id));
          Delete(action.id);
        } else if constexpr (std::is_same_v<T, FaultStep>) {
          output_.Event("fault " + action.method + " nth=" + std::to_string(action.nth) +
                        " hr=" + Hex(static_cast<uint32_t>(action.hr)));
          winsim::InjectFault(action.method, action.nth, action.hr);
        } else if constexpr (std::is_same_v<T, ClockStep>) {
          output_.Event("clock +" + std::to_string(action.milliseconds));
          winsim::AdvanceClock(action.milliseconds);
        } else if constexpr (std::is_same_v<T, ShowStep>) {
          output_.Event((action.shown ? "show " : "hide ") + std::to_string(action.id));
          SetShown(action.id, action.shown);
        } else if constexpr (std::is_same_v<T, TouchFileStep>) {
          output_.Event("touch " + action.file);
          TouchFile(action);
        } else if constexpr (std::is_same_v<T, DeleteFileStep>) {
          output_.Event("delete file " + action.file);
          RemoveFile(action);
        } else if constexpr (std::is_same_v<T, MappingDialogStep>) {
          MappingDialog(action);
        } else if constexpr (std::is_same_v<T, ViewportStep>) {
          const Viewport& v = action.viewport;
          output_.Event("viewport " + std::to_string(v.x) + "," + std::to_string(v.y) + " " +
                        std::to_string(v.width) + "x" + std::to_string(v.height));
          device_.SetSceneViewport(v);
        } else if constexpr (std::is_same_v<T, CameraStep>) {
          output_.Event("camera");
          scene_.camera = action.camera;
        } else if constexpr (std::is_same_v<T, LightStep>) {
          output_.Event("light");
          scene_.light = action.light;
        } else if constexpr (std::is_same_v<T, BoneStep>) {
          output_.Event("bone " + std::to_string(action.model) + " " + action.name);
          HostNow().SetBone(action);
        } else if constexpr (std::is_same_v<T, MorphStep>) {
          char value[32];
          std::snprintf(value, sizeof value, "%g", double(action.value));
          output_.Event("morph " + std::to_string(action.model) + " " + action.name + "=" + value);
          HostNow().SetMorph(action);
        } else if constexpr (std::is_same_v<T, AccessoryStep>) {
          output_.Event("accessory " + std::to_string(action.id));
          HostNow().SetAccessory(action);
        }
      },
      step);
}

// The optional edit mode and time persist in the host state for later steps. With a 16 ms clock
// step, no time step and edit mode off, each frame adds 0.016, so three frames move the time on by
// 0.048; in edit mode it adds 0. The loop stops early if the run ends partway through.
void Simulation::Frames(const FramesStep& frames) {
  HostState& host = HostNow();
  if (frames.editMode) host.editMode = *frames.editMode;
  if (frames.time) host.frameTime = *frames.time;
  // Editing, the animation time stands still; playing, it follows the clock.
  const float step = frames.timeStep ? *frames.timeStep
                     : host.editMode ? 0.0f
                                     : static_cast<float>(frames.clockStepMs) / 1000.0f;
  for (int i = 0; i < frames.count && running_; ++i) {
    Frame(frames.clockStepMs);
    // The time is advanced after the frame, so the first frame is drawn at the starting time.
    host.frameTime += step;
  }
}

// The clock moves before the frame is drawn, and draws are counted as the difference in winsim's
// draw count across the drawing and the poll that follows it.
void Simulation::Frame(uint32_t clockStepMs) {
  if (!running_) return;
  winsim::AdvanceClock(clockStepMs);
  Poll();
  const uint64_t drawsBefore = winsim::DrawCallCount();
  FrameSummary summary;
  // Numbered before drawing, so the before-present hook writes pictures under this frame's number.
  summary.number = ++frameNumber_;
  summary.time = HostNow().frameTime;
  summary.repetitions = drawer_.Draw();
  Poll();
  summary.draws = static_cast<int>(winsim::DrawCallCount() - drawsBefore);
  output_.Frame(summary);
}

// Runs from the drawer's before-present hook; picture write errors become events and do not stop
// the run.
void Simulation::WritePictures() {
  // Draws that were skipped say why, so that an effect author sees it beside the picture.
  for (const std::string& message : winsim::TakeRenderMessages()) output_.Line("render", message);
  if (!pictures_.Wanted(frameNumber_)) return;
  std::vector<std::string> errors;
  for (const std::string& path : pictures_.Write(device_.Get(), frameNumber_, errors)) output_.Line("picture", path);
  for (const std::string& error : errors) output_.Event(error);
}

void Simulation::Command(int command) {
  if (!running_) return;
  // SendMessageA reaches the window procedure at once; the pump then handles whatever that command
  // posted.
  SendMessageA(windows_.Main(), WM_COMMAND, MAKEWPARAM(command, 0), 0);
  winsim::PumpMessages();
}

void Simulation::Mouse(MouseWindow window, uint32_t message, int x, int y) {
  if (!running_) return;
  // A step aimed at the drawn window falls back to the main window when there is none, and the
  // event line names the window actually used.
  HWND target = window == MouseWindow::Drawn && windows_.Drawn() ? windows_.Drawn() : windows_.Main();
  output_.Event(std::string("mouse ") + MouseName(message) + " " +
                (target == windows_.Main() ? "main " : "drawn ") + std::to_string(x) + "," +
                std::to_string(y));
  // Input arrives through the queue, past the thread's message hooks.
  PostMessageA(target, message, MouseKeys(message), MAKELPARAM(x, y));
  winsim::PumpMessages();
}

// Returns PressKey's result; Run ignores it.
bool Simulation::Key(uint32_t virtualKey) {
  if (!running_) return false;
  return winsim::PressKey(virtualKey);
}

// The plug-in hears of the lost device before Reset and hears OnResetDevice only if Reset
// succeeded; the device pointer fetched beforehand is the one passed to both. A failed Reset's
// code is returned as is.
HRESULT Simulation::ResetDevice(std::optional<uint32_t> width, std::optional<uint32_t> height) {
  if (!running_) return E_FAIL;
  IDirect3DDevice9* device = device_.Get();
  plugin_.OnLostDevice(device);
  HRESULT hr = device_.Reset(width, height);
  if (FAILED(hr)) {
    output_.Event("device Reset failed " + Hex(static_cast<uint32_t>(hr)));
    return hr;
  }
  hr = plugin_.OnResetDevice(device);
  if (hr != 0) output_.Event("OnResetDevice returned " + Hex(static_cast<uint32_t>(hr)));
  return hr;
}

// A relative name is joined to the scene folder, made absolute and lexically normalised, so
// "a/../b.x" under folder F becomes F/b.x before conversion to a Windows path.
std::string Simulation::WindowsPathOf(const std::string& file) const {
  if (IsWindowsAbsolute(file)) return winsim::Utf8ToAnsi(file);
  std::filesystem::path path = std::filesystem::absolute(std::filesystem::path(scene_.folder) / file);
  return winsim::ToWindowsPath(path.lexically_normal().string());
}

void Simulation::Create(const SceneObject& scene) {
  if (!running_) return;
  LoadObject(scene, WindowsPathOf(scene.file), device_, plugin_, output_);
}

void Simulation::Delete(int id) {
  // An unknown id is ignored without telling the plug-in.
  if (!running_ || !HostNow().Find(id)) return;
  // The plug-in hears of the deletion while the host still holds the object.
  plugin_.OnDeleteModel(device_.Get(), id);
  HostNow().Remove(id);
}

// Unlike the other actions this does not check running_; an unknown id is ignored.
void Simulation::SetShown(int id, bool shown) {
  if (HostObject* object = HostNow().Find(id)) object->scene.shown = shown;
}

std::string Simulation::HostPathOf(const std::string& file) const {
  return winsim::ToHostPath(WindowsPathOf(file));
}

// With text the file is rewritten; a missing file is created empty; an existing file without text
// only gets a new time. Filesystem errors are ignored.
void Simulation::TouchFile(const TouchFileStep& touch) {
  namespace fs = std::filesystem;
  const fs::path path = HostPathOf(touch.file);
  std::error_code error;
  const bool existed = fs::exists(path, error);
  const fs::file_time_type before = existed ? fs::last_write_time(path, error) : fs::file_time_type::min();
  if (touch.text || !existed) std::ofstream(path, std::ios::binary | std::ios::trunc) << touch.text.value_or("");
  // A later time than the file had, however quickly the steps follow each other.
  const fs::file_time_type now = fs::file_time_type::clock::now();
  // If the file was last written at T and now is only T plus 200 ms, the new time is T plus one
  // second, so a watcher comparing times always sees a change.
  fs::last_write_time(path, std::max(now, before + std::chrono::seconds(1)), error);
}

void Simulation::RemoveFile(const DeleteFileStep& remove) {
  std::error_code ignored;
  // A file that is already gone is not an error.
  std::filesystem::remove(HostPathOf(remove.file), ignored);
}

// The dialog step is given callbacks into this run for paths, commands and pumping.
void Simulation::MappingDialog(const MappingDialogStep& step) {
  if (!running_) return;
  DialogStepHost host;
  host.windowsPath = [this](const std::string& file) { return WindowsPathOf(file); };
  host.command = [this](int command) { Command(command); };
  host.pumpMessages = [] { winsim::PumpMessages(); };
  PlayMappingDialogStep(step, *dialog_, *dialogUser_, output_, host);
}

// Counts what the platform still holds: windows beyond the host's own, every hook still set and
// every unfinished drop handle. Before Start the list is empty.
std::vector<std::string> Simulation::PlatformLeaks() const {
  std::vector<std::string> leaks;
  if (!started_) return leaks;
  const size_t windows = winsim::LiveWindowCount();
  if (windows > hostWindows_) leaks.push_back("windows: " + std::to_string(windows - hostWindows_) + " left open");
  if (const size_t hooks = winsim::LiveHookCount()) leaks.push_back("hooks: " + std::to_string(hooks) + " set");
  if (const size_t drops = winsim::LiveDropHandles()) leaks.push_back("drop handles: " + std::to_string(drops) + " not finished");
  return leaks;
}

void Simulation::Cleanup() {
  // Cleared first, so no further step runs even when Cleanup is skipped.
  running_ = false;
  // Cleanup reaches the plug-in at most once, and only after an Initialize call.
  if (!initializeCalled_ || cleanedUp_) return;
  cleanedUp_ = true;
  plugin_.Cleanup(device_.Get());
  Poll();
}

// Called again, it does nothing and returns an empty list. Platform leaks are taken while the
// plug-in is still loaded, and object leaks only after the host has released its objects, effect
// and device.
std::vector<std::string> Simulation::Finish() {
  std::vector<std::string> leaks;
  if (finished_) return leaks;
  finished_ = true;
  Cleanup();
  for (const std::string& left : PlatformLeaks()) {
    output_.Leak(left);
    leaks.push_back(left);
  }

  // The host lets go of its objects, effect and device; whatever is left belongs to nobody.
  HostState& host = HostNow();
  host.models.clear();
  host.accessories.clear();
  host.effect = nullptr;
  device_.Release();
  Poll();
  // Anything winsim still sees alive at this point is reported as a leak.
  for (const std::string& live : winsim::LiveObjects()) {
    output_.Leak(live);
    leaks.push_back(live);
  }

  // The log window goes with the main window, before the module whose procedure it runs.
  windows_.Destroy();
  host.mainWindow = host.drawnWindow = nullptr;
  // Load may have failed in Start, leaving nothing to detach.
  if (plugin_.Loaded()) {
    plugin_.Detach();
    unloaded_ = plugin_.Unload();
  }
  // Undoes each global set in Start, and leftover trace lines are discarded, so a later run starts
  // from a clean platform.
  winsim::SetMessageBoxHandler(nullptr);
  dialog_.reset();
  dialogUser_.reset();
  winsim::SetTraceEnabled(false);
  winsim::TakeTrace();
  winsim::ClearFaults();
  output_.SetBeforeItem(nullptr);
  return leaks;
}

void Simulation::Poll() {
  logView_.Poll();
  PollTrace();
}

void Simulation::PollTrace() {
  // The trace is drained even when not printed, so lines cannot pile up between polls.
  for (const std::string& line : winsim::TakeTrace()) {
    if (options_.trace) output_.Trace(line);
  }
}

// Names the host's own windows; any other owner is printed as its handle in hex, and a null owner
// as "none".
std::string Simulation::OwnerName(HWND owner) const {
  if (!owner) return "none";
  if (owner == windows_.Main()) return "main";
  if (owner && owner == windows_.Drawn()) return "drawn";
  if (owner == LogView::Window()) return "log";
  if (dialog_ && owner == dialog_->Find()) return "mapping";
  char text[32];
  std::snprintf(text, sizeof text, "0x%llX", static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(owner)));
  return text;
}

}  // namespace simhost

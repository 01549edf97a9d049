// The run of a scene on Windows: start-up, the timeline and shutdown in the simulated host's
// order, with the platform's own clock, input queue and message boxes.
#include "session.h"

#include <cstdio>
#include <vector>

#include "draw_counter.h"
#include "file_changes.h"
#include "user_input.h"
#include "simhost/mapping_dialog_steps.h"
#include "simhost/host_platform.h"
#include "simhost/input_messages.h"
#include "simhost/object_loader.h"
#include "window_picture.h"

namespace winhost {

namespace {

// Command id sent to the main window during start-up, only when the scene asks for its log window
// to be open.
constexpr int kLogWindowCommand = 40002;
constexpr uint32_t kLongestSleepMs = 2000;  // a scene's clock steps are waited for, up to this

// Formats as 0x plus eight upper-case hex digits, so 255 becomes "0x000000FF".
std::string Hex(uint32_t value) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%08X", value);
  return text;
}

// Sleeps at most kLongestSleepMs: a clock step of 5000 ms waits 2000 ms, one of 16 ms waits 16 ms,
// and zero calls Sleep(0).
void Wait(uint32_t milliseconds) { Sleep(milliseconds < kLongestSleepMs ? milliseconds : kLongestSleepMs); }

// A second character ':' (as in "C:\a" or "D:a") or a leading slash or backslash counts as
// absolute; "models/a.pmd" does not and is later joined to the scene's folder.
bool IsWindowsAbsolute(const std::string& path) {
  return (path.size() >= 2 && path[1] == ':') || (!path.empty() && (path[0] == '\\' || path[0] == '/'));
}

}  // namespace

// drawer_ is declared after scene_, device_ and plugin_, so the references it takes are to members
// that are already built, and scene_ already holds the moved-in scene.
Session::Session(simhost::Scene scene, simhost::Output& output, SessionOptions options)
    : scene_(std::move(scene)),
      output_(output),
      options_(std::move(options)),
      logView_(output),
      drawer_(scene_, simhost::HostNow(), device_, plugin_) {}

// Finish guards itself with finished_, so a session that was finished explicitly is not cleaned up
// twice, and one left unfinished still gets Cleanup and its library unloaded.
Session::~Session() {
  if (!finished_) Finish();
}

// False with `error` set means setup failed before the plug-in ran; true with running_ still false
// means Initialize returned non-zero, so every later step is skipped but Finish still calls
// Cleanup.
bool Session::Start(std::string& error) {
  simhost::ResetHost();
  simhost::HostState& host = simhost::HostNow();
  host.repeatScene = scene_.repeatScene;
  // The output polls the log view before each item it writes, so the plug-in's log lines land in
  // order among events; the callback captures this, which is why Finish clears it.
  output_.SetBeforeItem([this] { Poll(); });

  if (!windows_.Create(scene_.window, error)) return false;
  host.mainWindow = windows_.Main();
  host.drawnWindow = windows_.Drawn();
  if (!device_.Create(scene_, windows_.Main(), error)) return false;
  host.effect = device_.Effect();
  // Draw counting must be in place on the device before the plug-in sees it; otherwise frame
  // summaries would have no draw counts.
  if (!CountDraws(device_.Get())) {
    error = "cannot count the device's draw calls";
    return false;
  }
  // The result is ignored: an existing folder is as good as a new one.
  if (!options_.dumpFolder.empty()) CreateDirectoryA(options_.dumpFolder.c_str(), nullptr);
  // The back buffer is read before each present only when something wants it: dump files or pixel
  // probes.
  if (!options_.dumpFolder.empty() || !options_.probes.empty()) {
    drawer_.SetBeforePresent([this] { CaptureFrame(); });
  }
  // dialogUser_ is made first because dialog_ and the message box callback both use it; Finish
  // resets them in reverse order.
  dialogUser_ = std::make_unique<Win32DialogUser>([this](const std::string& line) { output_.Event(line); });
  dialog_ = std::make_unique<simhost::MappingDialogDriver>(*dialogUser_);
  boxes_ = std::make_unique<MessageBoxReader>([this](const ShownBox& box) {
    // A file dialog's own questions are the file dialog user's to answer.
    if (std::optional<int> button = dialogUser_->AnswerFileDialogBox(box.owner, box.text, box.style)) return *button;
    // Any other box is reported with its owner's name and answered as if OK were pressed, so no
    // box waits for a person.
    output_.Box(OwnerName(box.owner), box.caption, box.style, box.text);
    return IDOK;
  });

  if (!plugin_.Load(options_.pluginPath, error)) return false;
  // The plug-in's file dialog imports are redirected before Initialize, so a dialog opened during
  // initialization is already answered from the queue.
  dialogUser_->Attach(plugin_.Module());
  plugin_.Attach();
  // Set before the call, so Finish calls Cleanup even when Initialize fails.
  initializeCalled_ = true;
  const int result = plugin_.Initialize(device_.Get());
  // A non-zero result is a plug-in outcome, not a host failure: it is reported and Start still
  // succeeds.
  if (result != 0) {
    output_.Event("Initialize returned " + std::to_string(result));
    return true;
  }
  running_ = true;
  // Command does nothing unless running_ is set, which is why this comes after running_ = true.
  if (scene_.window.openLogWindow) Command(kLogWindowCommand);
  for (const simhost::SceneObject& object : scene_.objects) Create(object);
  Poll();
  PrintMenus();
  return true;
}

void Session::RunTimeline() {
  // After a stop, each remaining step returns at once inside Run.
  for (const simhost::TimelineStep& step : scene_.timeline) Run(step.action);
}

// Each step kind writes its event line before acting, so the output shows the step ahead of any
// boxes, log lines or frames it causes.
void Session::Run(const simhost::StepAction& step) {
  if (!running_) return;
  std::visit(
      [this](const auto& action) {
        using T = std::decay_t<decltype(action)>;
        if constexpr (std::is_same_v<T, simhost::FramesStep>) {
          Frames(action);
        } else if constexpr (std::is_same_v<T, simhost::MouseStep>) {
          for (uint32_t message : action.messages) Mouse(action.window, message, action.x, action.y);
        } else if constexpr (std::is_same_v<T, simhost::CommandStep>) {
          output_.Event("command " + std::to_string(action.command));
          Command(action.command);
          PrintMenus();
        } else if constexpr (std::is_same_v<T, simhost::KeyStep>) {
          char text[32];
          std::snprintf(text, sizeof text, "key 0x%02X", action.virtualKey);
          output_.Event(text);
          Key(action.virtualKey);
        } else if constexpr (std::is_same_v<T, simhost::ResetDeviceStep>) {
          output_.Event("reset device");
          ResetDevice(action.width, action.height);
        } else if constexpr (std::is_same_v<T, simhost::CreateStep>) {
          output_.Event(std::string("create ") +
                        (action.object.kind == simhost::ObjectKind::Model ? "model " : "accessory ") +
                        std::to_string(action.object.id) + " " + action.object.file);
          Create(action.object);
        } else if constexpr (std::is_same_v<T, simhost::DeleteStep>) {
          output_.Event("delete " + std::to_string(action.id));
          Delete(action.id);
        } else if constexpr (std::is_same_v<T, simhost::ClockStep>) {
          output_.Event("clock +" + std::to_string(action.milliseconds));
          Wait(action.milliseconds);
        } else if constexpr (std::is_same_v<T, simhost::ShowStep>) {
          output_.Event((action.shown ? "show " : "hide ") + std::to_string(action.id));
          // An unknown id is logged and otherwise ignored.
          if (simhost::HostObject* object = simhost::HostNow().Find(action.id)) object->scene.shown = action.shown;
        } else if constexpr (std::is_same_v<T, simhost::ViewportStep>) {
          const simhost::Viewport& v = action.viewport;
          output_.Event("viewport " + std::to_string(v.x) + "," + std::to_string(v.y) + " " +
                        std::to_string(v.width) + "x" + std::to_string(v.height));
          device_.SetSceneViewport(v);
        } else if constexpr (std::is_same_v<T, simhost::CameraStep>) {
          output_.Event("camera");
          scene_.camera = action.camera;
        } else if constexpr (std::is_same_v<T, simhost::LightStep>) {
          output_.Event("light");
          scene_.light = action.light;
        } else if constexpr (std::is_same_v<T, simhost::BoneStep>) {
          output_.Event("bone " + std::to_string(action.model) + " " + action.name);
          simhost::HostNow().SetBone(action);
        } else if constexpr (std::is_same_v<T, simhost::MorphStep>) {
          char value[32];
          std::snprintf(value, sizeof value, "%g", double(action.value));
          output_.Event("morph " + std::to_string(action.model) + " " + action.name + "=" + value);
          simhost::HostNow().SetMorph(action);
        } else if constexpr (std::is_same_v<T, simhost::AccessoryStep>) {
          output_.Event("accessory " + std::to_string(action.id));
          simhost::HostNow().SetAccessory(action);
        } else if constexpr (std::is_same_v<T, simhost::TouchFileStep>) {
          output_.Event("touch " + action.file);
          // An empty failure text means the write succeeded; otherwise a second event line carries
          // the reason.
          const std::string failure = TouchFile(WindowsPathOf(action.file), action.text);
          if (!failure.empty()) output_.Event("touch " + action.file + ": " + failure);
        } else if constexpr (std::is_same_v<T, simhost::DeleteFileStep>) {
          output_.Event("delete file " + action.file);
          const std::string failure = RemoveFile(WindowsPathOf(action.file));
          if (!failure.empty()) output_.Event("delete file " + action.file + ": " + failure);
        } else if constexpr (std::is_same_v<T, simhost::MappingDialogStep>) {
          MappingDialog(action);
        } else if constexpr (std::is_same_v<T, simhost::FaultStep>) {
          // Faults are injected by winsim's control surface; a real platform has none to inject.
          output_.Event("fault " + action.method + " not played (winsim only)");
        } else {
          // Reached by any step kind without a branch above, so new kinds are reported rather than
          // silently skipped.
          output_.Event("a step of a kind this host does not play yet");
        }
      },
      step);
}

// frameTime advances after each frame, so the first frame draws at the given time; the loop stops
// early if running_ turns false mid-run.
void Session::Frames(const simhost::FramesStep& frames) {
  simhost::HostState& host = simhost::HostNow();
  if (frames.editMode) host.editMode = *frames.editMode;
  if (frames.time) host.frameTime = *frames.time;
  // An explicit timeStep wins; otherwise edit mode holds time still; else the clock step is used,
  // so 33 ms advances 0.033 per frame.
  const float step = frames.timeStep ? *frames.timeStep
                     : host.editMode ? 0.0f
                                     : static_cast<float>(frames.clockStepMs) / 1000.0f;
  for (int i = 0; i < frames.count && running_; ++i) {
    Frame(frames.clockStepMs);
    host.frameTime += step;
  }
}

void Session::Frame(uint32_t clockStepMs) {
  if (!running_) return;
  // Order per frame: wait, deliver queued input, take log lines, discard draws made outside the
  // frame, draw, and count only the frame's own draws.
  Wait(clockStepMs);
  PumpMessages();
  Poll();
  TakeDrawCount();
  simhost::FrameSummary summary;
  // Numbered before Draw, so CaptureFrame, called before present, names its file and pixel lines
  // with this frame's number.
  summary.number = ++frameNumber_;
  summary.time = simhost::HostNow().frameTime;
  summary.repetitions = drawer_.Draw();
  summary.draws = TakeDrawCount();
  Poll();
  output_.Frame(summary);
}

void Session::Command(int command) {
  if (!running_) return;
  // SendMessage runs the handler at once; the pump then delivers whatever it posted.
  SendMessageA(windows_.Main(), WM_COMMAND, MAKEWPARAM(command, 0), 0);
  PumpMessages();
}

void Session::Mouse(simhost::MouseWindow window, uint32_t message, int x, int y) {
  if (!running_) return;
  // The drawn window is chosen only when asked for and it exists; otherwise the main window gets
  // the input.
  HWND target = window == simhost::MouseWindow::Drawn && windows_.Drawn() ? windows_.Drawn() : windows_.Main();
  output_.Event(std::string("mouse ") + simhost::MouseName(message) + " " +
                (target == windows_.Main() ? "main " : "drawn ") + std::to_string(x) + "," +
                std::to_string(y));
  // Posted rather than sent, so the message goes through the queue and the thread's hooks the way
  // a user's click would.
  PostMessageA(target, message, simhost::MouseKeys(message), MAKELPARAM(x, y));
  PumpMessages();
}

void Session::Key(uint32_t virtualKey) {
  if (!running_) return;
  PressKey(virtualKey, windows_.Main());
}

void Session::ResetDevice(std::optional<uint32_t> width, std::optional<uint32_t> height) {
  if (!running_) return;
  IDirect3DDevice9* device = device_.Get();
  // OnLostDevice comes before Reset; after a failed Reset, OnResetDevice is not called.
  plugin_.OnLostDevice(device);
  HRESULT hr = device_.Reset(width, height);
  if (FAILED(hr)) {
    output_.Event("device Reset failed " + Hex(static_cast<uint32_t>(hr)));
    return;
  }
  hr = plugin_.OnResetDevice(device);
  if (hr != 0) output_.Event("OnResetDevice returned " + Hex(static_cast<uint32_t>(hr)));
}

std::string Session::WindowsPathOf(const std::string& file) const {
  std::string path = IsWindowsAbsolute(file) ? file : scene_.folder + "\\" + file;
  for (char& c : path) {
    if (c == '/') c = '\\';
  }
  std::string ansi = simhost::Utf8ToAnsi(path);
  char full[MAX_PATH];
  // GetFullPathNameA resolves "." and ".."; it returns the needed size when the buffer is too
  // small, hence the length check, with the unresolved ANSI path as the fallback. Example: folder
  // "C:\s", file "tex/a.png" gives "C:\s\tex\a.png".
  DWORD length = GetFullPathNameA(ansi.c_str(), sizeof full, full, nullptr);
  return length > 0 && length < sizeof full ? std::string(full, length) : ansi;
}

void Session::Create(const simhost::SceneObject& scene) {
  if (!running_) return;
  simhost::LoadObject(scene, WindowsPathOf(scene.file), device_, plugin_, output_);
}

void Session::Delete(int id) {
  // Unknown ids never reach the plug-in.
  if (!running_ || !simhost::HostNow().Find(id)) return;
  plugin_.OnDeleteModel(device_.Get(), id);
  simhost::HostNow().Remove(id);
}

bool Session::Finish() {
  if (finished_) return true;
  finished_ = true;
  running_ = false;
  if (initializeCalled_) {
    plugin_.Cleanup(device_.Get());
    Poll();
  }
  simhost::HostState& host = simhost::HostNow();
  // The host's own objects are dropped first, so the reference count below shows what the plug-in
  // alone still holds.
  host.models.clear();
  host.accessories.clear();
  host.effect = nullptr;
  // The host's reference is the last one when the plug-in released everything it made.
  bool clean = true;
  if (IDirect3DDevice9* device = device_.Get()) {
    // An extra reference keeps the device alive while device_ drops its own; the final Release
    // then returns exactly what is left, which is zero when the plug-in released everything it
    // made.
    device->AddRef();
    device_.Release();
    const ULONG left = device->Release();
    if (left != 0) {
      output_.Leak("IDirect3DDevice9 still has " + std::to_string(left) + " references after Cleanup");
      clean = false;
    }
  }
  Poll();
  windows_.Destroy();
  host.mainWindow = host.drawnWindow = nullptr;
  if (plugin_.Loaded()) {
    // Imports and hooks are undone before the library is freed; Unload returning false means the
    // module stayed in memory.
    plugin_.Detach();
    if (!plugin_.Unload()) {
      output_.Leak("Fennivar.dll is still loaded after FreeLibrary");
      clean = false;
    }
  }
  // boxes_ goes first because its callback uses dialogUser_, which dialog_ also refers to.
  boxes_.reset();
  dialog_.reset();
  dialogUser_.reset();
  output_.SetBeforeItem(nullptr);
  return clean;
}

void Session::Poll() { logView_.Poll(); }

void Session::MappingDialog(const simhost::MappingDialogStep& step) {
  simhost::DialogStepHost host;
  // These callbacks let the shared dialog step player reach this session's paths, commands and
  // message loop.
  host.windowsPath = [this](const std::string& file) { return WindowsPathOf(file); };
  host.command = [this](int command) { Command(command); };
  host.pumpMessages = [] { PumpMessages(); };
  simhost::PlayMappingDialogStep(step, *dialog_, *dialogUser_, output_, host);
  // Pictures are taken only for Show steps and only when a dump folder is set.
  if (step.action == simhost::DialogAction::Show && !options_.dumpFolder.empty()) PictureOfDialog();
}

// The dialog as it is on the screen, for the eye: DIR\dialog-NN.png.
void Session::PictureOfDialog() {
  HWND dialog = dialog_->Find();
  if (!dialog) return;
  char name[32];
  // Numbers start at 01; past 99 they simply grow wider.
  std::snprintf(name, sizeof name, "\\dialog-%02d.png", ++dialogPictures_);
  const std::string path = options_.dumpFolder + name;
  const std::string failure = SaveWindowPicture(dialog, device_.Get(), path);
  output_.Line("picture", failure.empty() ? simhost::AnsiToUtf8(path) : path + ": " + failure);
}

void Session::CaptureFrame() {
  IDirect3DDevice9* device = device_.Get();
  IDirect3DSurface9* backBuffer = nullptr;
  // GetRenderTargetData into a system-memory surface is how a D3D9 render target is read on the
  // CPU; any failure skips the frame's capture.
  if (FAILED(device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &backBuffer))) return;
  D3DSURFACE_DESC desc{};
  backBuffer->GetDesc(&desc);
  IDirect3DSurface9* copy = nullptr;
  if (SUCCEEDED(device->CreateOffscreenPlainSurface(desc.Width, desc.Height, desc.Format,
                                                    D3DPOOL_SYSTEMMEM, &copy, nullptr))) {
    if (SUCCEEDED(device->GetRenderTargetData(backBuffer, copy))) {
      if (!options_.dumpFolder.empty()) {
        char name[32];
        std::snprintf(name, sizeof name, "\\frame-%04d.png", frameNumber_);
        D3DXSaveSurfaceToFileA((options_.dumpFolder + name).c_str(), D3DXIFF_PNG, copy, nullptr, nullptr);
      }
      D3DLOCKED_RECT locked{};
      if (!options_.probes.empty() && SUCCEEDED(copy->LockRect(&locked, nullptr, D3DLOCK_READONLY))) {
        for (const PixelProbe& probe : options_.probes) {
          // Probes outside the surface are skipped silently.
          if (probe.x < 0 || probe.y < 0 || UINT(probe.x) >= desc.Width || UINT(probe.y) >= desc.Height) continue;
          // Rows are stepped by Pitch, not width, because a row may carry padding.
          const auto* row = static_cast<const uint8_t*>(locked.pBits) + probe.y * locked.Pitch;
          // The top byte is masked off, so a pixel 0xFF336699 prints as 336699.
          const uint32_t pixel = reinterpret_cast<const uint32_t*>(row)[probe.x] & 0xFFFFFF;
          char text[64];
          std::snprintf(text, sizeof text, "%d %d,%d %06X", frameNumber_, probe.x, probe.y, pixel);
          output_.Line("pixel", text);
        }
        copy->UnlockRect();
      }
    }
    copy->Release();
  }
  backBuffer->Release();
}

// The menu bar as a user sees it: every top-level item, and the items of the plug-in's popup
// with their check marks ("[x] " checked, "[ ] " not; "-" a separator).
void Session::PrintMenus() {
  // Runs only when the menus option is set.
  if (!options_.menus) return;
  HMENU bar = GetMenu(windows_.Main());
  if (!bar) {
    output_.Line("menu", "(no menu bar)");
    return;
  }
  // One line per top-level item: its label, then its popup items after " | ", for example "Edit: |
  // [x] Show | - | [ ] Hide".
  for (int i = 0; i < GetMenuItemCount(bar); ++i) {
    char label[128] = {};
    GetMenuStringA(bar, static_cast<UINT>(i), label, sizeof label, MF_BYPOSITION);
    std::string line = simhost::AnsiToUtf8(label) + ":";
    HMENU popup = GetSubMenu(bar, i);
    for (int j = 0; popup && j < GetMenuItemCount(popup); ++j) {
      const UINT state = GetMenuState(popup, static_cast<UINT>(j), MF_BYPOSITION);
      if (state & MF_SEPARATOR) {
        line += " | -";
        continue;
      }
      char item[128] = {};
      GetMenuStringA(popup, static_cast<UINT>(j), item, sizeof item, MF_BYPOSITION);
      line += std::string(" | ") + ((state & MF_CHECKED) ? "[x] " : "[ ] ") + simhost::AnsiToUtf8(item);
    }
    output_.Line("menu", line);
  }
}

// Known windows get their short names; any other owner is printed as its handle in hex.
std::string Session::OwnerName(HWND owner) const {
  if (!owner) return "none";
  if (owner == windows_.Main()) return "main";
  if (owner == windows_.Drawn()) return "drawn";
  if (owner == simhost::LogView::Window()) return "log";
  char text[32];
  std::snprintf(text, sizeof text, "0x%llX", static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(owner)));
  return text;
}

}  // namespace winhost

// The simulated platform's own costs, which every test and every simulated frame pays: a device
// call with no fault armed (its fault check), a clear and a colour fill of a 640x480 target, and
// one line appended to the log window against the lines already in it, in the edit control alone
// and read back by the simulated host's log view (the time per append must not grow with the log).
#include <string>

#include <winsim/control.h>
#include <winsim/d3d9.h>
#include <winsim/windows.h>

#include "bench/bench_support.h"
#include "simhost/log_view.h"
#include "simhost/output.h"

namespace {

class Device_ {
 public:
  bool Open() {
    d3d_ = Direct3DCreate9(D3D_SDK_VERSION);
    D3DPRESENT_PARAMETERS params{};
    params.Windowed = TRUE;
    params.SwapEffect = D3DSWAPEFFECT_DISCARD;
    return d3d_ && SUCCEEDED(d3d_->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, nullptr,
                                                D3DCREATE_SOFTWARE_VERTEXPROCESSING, &params, &device_));
  }
  ~Device_() {
    if (target_) target_->Release();
    if (device_) device_->Release();
    if (d3d_) d3d_->Release();
  }
  IDirect3DDevice9* Get() const { return device_; }
  // A 640x480 A8R8G8B8 render target, bound as target 0.
  IDirect3DSurface9* Target() {
    if (!target_ &&
        SUCCEEDED(device_->CreateRenderTarget(640, 480, D3DFMT_A8R8G8B8, D3DMULTISAMPLE_NONE, 0, FALSE, &target_,
                                              nullptr)))
      device_->SetRenderTarget(0, target_);
    return target_;
  }

 private:
  IDirect3D9* d3d_ = nullptr;
  IDirect3DDevice9* device_ = nullptr;
  IDirect3DSurface9* target_ = nullptr;
};

[[gnu::noinline]] void MeasuredDeviceCall(IDirect3DDevice9* device, DWORD value) {
  device->SetRenderState(D3DRS_ALPHAREF, value);
}

void BM_DeviceCall(benchmark::State& state) {
  Device_ device;
  if (!device.Open()) {
    state.SkipWithError("no device");
    return;
  }
  DWORD value = 0;
  for (auto _ : state) MeasuredDeviceCall(device.Get(), ++value & 0xFF);
}
BENCHMARK(BM_DeviceCall);

[[gnu::noinline]] void MeasuredClear(IDirect3DDevice9* device, D3DCOLOR color) {
  device->Clear(0, nullptr, D3DCLEAR_TARGET, color, 1.0f, 0);
}

void BM_Clear640x480(benchmark::State& state) {
  Device_ device;
  if (!device.Open() || !device.Target()) {
    state.SkipWithError("no device or target");
    return;
  }
  D3DCOLOR color = 0xFF000000;
  for (auto _ : state) MeasuredClear(device.Get(), ++color);
  state.SetItemsProcessed(state.iterations() * 640 * 480);
}
BENCHMARK(BM_Clear640x480);

[[gnu::noinline]] void MeasuredColorFill(IDirect3DDevice9* device, IDirect3DSurface9* surface, D3DCOLOR color) {
  device->ColorFill(surface, nullptr, color);
}

void BM_ColorFill640x480(benchmark::State& state) {
  Device_ device;
  if (!device.Open() || !device.Target()) {
    state.SkipWithError("no device or target");
    return;
  }
  D3DCOLOR color = 0xFF000000;
  for (auto _ : state) MeasuredColorFill(device.Get(), device.Target(), ++color);
  state.SetItemsProcessed(state.iterations() * 640 * 480);
}
BENCHMARK(BM_ColorFill640x480);

constexpr char kLogLine[] = "[12:34:56] effect loaded: C:\\effects\\model\\subset.fx\r\n";

// The log so far: `count` lines.
std::string Lines(int64_t count) {
  std::string text;
  text.reserve(static_cast<size_t>(count) * (sizeof kLogLine - 1));
  for (int64_t i = 0; i < count; ++i) text += kLogLine;
  return text;
}

// Appends as the plug-in's log window does: the caret to the end, the line replacing the
// (empty) selection.
void Append(HWND edit, const char* text) {
  const int length = GetWindowTextLengthA(edit);
  SendMessageA(edit, EM_SETSEL, length, length);
  SendMessageA(edit, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(text));
}

// Appends a line and takes it back, so that every iteration appends to a log of the same length.
void AppendAndTakeBack(HWND edit) {
  Append(edit, kLogLine);
  const int length = GetWindowTextLengthA(edit);
  SendMessageA(edit, EM_SETSEL, length - static_cast<int>(sizeof kLogLine - 1), length);
  SendMessageA(edit, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(""));
}

[[gnu::noinline]] void MeasuredLogAppend(HWND edit) { AppendAndTakeBack(edit); }

void BM_LogAppend(benchmark::State& state) {
  HWND edit = CreateWindowExA(0, "EDIT", "", WS_POPUP | ES_MULTILINE | ES_READONLY, 0, 0, 400, 300, nullptr, nullptr,
                              nullptr, nullptr);
  if (!edit) {
    state.SkipWithError("no edit control");
    return;
  }
  SendMessageA(edit, EM_SETLIMITTEXT, 0, 0);
  SetWindowTextA(edit, Lines(state.range(0)).c_str());
  AppendAndTakeBack(edit);  // the first edit after SetWindowText finds the lines once
  for (auto _ : state) MeasuredLogAppend(edit);
  state.SetComplexityN(state.range(0));
  DestroyWindow(edit);
}
BENCHMARK(BM_LogAppend)->Arg(1000)->Arg(10000)->Arg(100000)->Complexity();

[[gnu::noinline]] void MeasuredLogAppendAndPoll(HWND edit, simhost::LogView& view) {
  Append(edit, kLogLine);
  view.Poll();
}

// The log window as the plug-in opens it ("Fennivar Log" with its edit control 1001), read by the
// host's log view after every append. The log grows by the 500 appends measured.
void BM_LogAppendReadByHost(benchmark::State& state) {
  HWND window = CreateWindowExA(0, "STATIC", "Fennivar Log", WS_POPUP, 0, 0, 400, 300, nullptr, nullptr, nullptr,
                                nullptr);
  HWND edit = CreateWindowExA(0, "EDIT", "", WS_CHILD | ES_MULTILINE | ES_READONLY, 0, 0, 400, 300, window,
                              reinterpret_cast<HMENU>(UINT_PTR(1001)), nullptr, nullptr);
  if (!window || !edit) {
    state.SkipWithError("no log window");
    return;
  }
  SendMessageA(edit, EM_SETLIMITTEXT, 0, 0);
  SetWindowTextA(edit, Lines(state.range(0)).c_str());
  {
    simhost::Output output;
    output.SetKeepLines(false);
    simhost::LogView view(output);
    view.Poll();  // the lines already there
    // One more line first: the text's storage grows once, not inside the measured appends.
    Append(edit, kLogLine);
    view.Poll();
    for (auto _ : state) MeasuredLogAppendAndPoll(edit, view);
  }
  state.SetComplexityN(state.range(0));
  DestroyWindow(window);
}
BENCHMARK(BM_LogAppendReadByHost)->Arg(1000)->Arg(10000)->Arg(100000)->Iterations(500)->Complexity();

}  // namespace

BENCHMARK_MAIN();

// The ten callbacks against a fake host: start-up and its failures, device loss and reset, the
// error scope of a frame and draws passed through, with no Direct3D object left behind.
#include <gtest/gtest.h>

#include <algorithm>

#include "FakeHost.h"
#include "HostWindowFixture.h"
#include "TestDevice.h"
#include "diagnostics/Language.h"
#include "effect/SharedEffectResources.h"
#include "platform/ComPtr.h"

extern "C" {
// The plug-in's callbacks under C linkage, so the test links to them by their unmangled names.
int Initialize(IDirect3DDevice9* device);
void Cleanup(IDirect3DDevice9* device);
void OnBeginScene(IDirect3DDevice9* device);
void OnEndScene(IDirect3DDevice9* device);
HRESULT OnDrawPrimitive(IDirect3DDevice9* device, D3DPRIMITIVETYPE type, UINT startVertex, UINT primitiveCount);
HRESULT OnDrawIndexedPrimitive(IDirect3DDevice9* device, D3DPRIMITIVETYPE type, INT baseVertexIndex,
                               UINT minVertexIndex, UINT numVertices, UINT startIndex, UINT primitiveCount);
void OnLostDevice(IDirect3DDevice9* device);
HRESULT OnResetDevice(IDirect3DDevice9* device);
}

namespace {

constexpr WPARAM kLeftHeld = 0x0001;  // MK_LBUTTON

// Parameter names the host effect is created with; start-up looks parameters up by name, and the
// tests check that matWorld and transp are found.
const std::vector<std::string> kHostEffectParameters = {
    "matWorld", "matWorldViewProj", "matLightViewProj", "matRotate", "EgColor", "ToonColor", "LightDir",
    "SpcColor", "Place", "DifColor", "parthf", "spadd", "transp"};

class LifecycleTest : public HostWindowTest {
 protected:
  // The order matters: faults are cleared before anything is created, the host effect exists
  // before the fake host is handed it, the fake host is reset so no state carries over from an
  // earlier test, and the live-object baseline is taken last.
  void SetUp() override {
    HostWindowTest::SetUp();
    winsim::ClearFaults();
    device_.Create(host_);
    ASSERT_EQ(winsim::CreateHostEffect(device_.device, kHostEffectParameters, &hostEffect_), D3D_OK);
    TheFakeHost() = FakeHost{};
    TheFakeHost().mainWindow = host_;
    TheFakeHost().effect = hostEffect_;
    // Taken after the device and host effect exist, so it holds exactly what the host owns;
    // TearDown expects this same list back once Cleanup has run.
    hostObjects_ = winsim::LiveObjects();
  }

  void TearDown() override {
    // Skipped when the test already called Stop, so Cleanup runs once per test.
    if (!cleanedUp_) Cleanup(device_.device);
    winsim::ClearFaults();
    // Compared before the host's own effect and device are released, since both are part of the
    // baseline.
    EXPECT_EQ(winsim::LiveObjects(), hostObjects_) << "the plug-in left Direct3D objects behind";
    if (hostEffect_) hostEffect_->Release();
    device_.Release();
    EXPECT_TRUE(winsim::LiveObjects().empty());
    HostWindowTest::TearDown();
  }

  // Returns Initialize's code: the tests expect 0 for success and 1 for failure.
  int Start() { return Initialize(device_.device); }
  void Stop() {
    Cleanup(device_.device);
    // Tells TearDown not to call Cleanup a second time.
    cleanedUp_ = true;
  }

  // What the host binds before it draws: a vertex format, a vertex and an index buffer.
  void BindGeometry() {
    IDirect3DDevice9* device = device_.device;
    // Four 12-byte vertices (D3DFVF_XYZ is three floats) and twelve 16-bit indices, in the managed
    // pool; ReleaseAndGetAddressOf drops any buffer from an earlier bind.
    ASSERT_EQ(device->CreateVertexBuffer(4 * 12, 0, D3DFVF_XYZ, D3DPOOL_MANAGED, vertices_.ReleaseAndGetAddressOf(), nullptr), D3D_OK);
    ASSERT_EQ(device->CreateIndexBuffer(12 * 2, 0, D3DFMT_INDEX16, D3DPOOL_MANAGED, indices_.ReleaseAndGetAddressOf(), nullptr), D3D_OK);
    device->SetFVF(D3DFVF_XYZ);
    device->SetStreamSource(0, vertices_.Get(), 0, 12);
    device->SetIndices(indices_.Get());
  }

  // The device's bindings are cleared before the buffers are released, so the device holds no
  // reference that would keep them in the live list at TearDown.
  void UnbindGeometry() {
    device_.device->SetStreamSource(0, nullptr, 0, 0);
    device_.device->SetIndices(nullptr);
    vertices_.Reset();
    indices_.Reset();
  }

  // Counts trace lines that start with one of the two draw names; the trailing space keeps a
  // longer name such as "DrawPrimitiveUP" from matching.
  static int CountDraws(const std::vector<std::string>& trace) {
    return static_cast<int>(std::count_if(trace.begin(), trace.end(), [](const std::string& line) {
      return line.rfind("DrawPrimitive ", 0) == 0 || line.rfind("DrawIndexedPrimitive ", 0) == 0;
    }));
  }

  // Takes any live 16x16 surface as the plug-in's auxiliary target: present after start-up and
  // after a reset, gone after device loss or when the effect pool fails.
  static bool HasAuxTarget() {
    for (const std::string& object : winsim::LiveObjects())
      if (object.rfind("IDirect3DSurface9 ", 0) == 0 && object.find(" 16x16 ") != std::string::npos) return true;
    return false;
  }

  TestDevice device_;
  // Owned by the fixture and released in TearDown, after the baseline check.
  ID3DXEffect* hostEffect_ = nullptr;
  std::vector<std::string> hostObjects_;
  bool cleanedUp_ = false;
  ComPtr<IDirect3DVertexBuffer9> vertices_;
  ComPtr<IDirect3DIndexBuffer9> indices_;
};

TEST_F(LifecycleTest, StartUpLogsBannerAndDeviceAndCleanupUndoesEverything) {
  // With a bar that offers "English", the plug-in chooses the Japanese interface, as checked
  // below.
  HMENU bar = AddHostMenuBar("English(&E)");
  const int items = GetMenuItemCount(bar);
  ASSERT_EQ(Start(), 0);

  const std::vector<std::string> lines = NewLines();
  ASSERT_EQ(lines.size(), 6u);
  EXPECT_EQ(lines[0], "Fennivar  ver.0.22");
  EXPECT_EQ(lines[1], "");
  EXPECT_EQ(lines[2].rfind("Device: HAL: ", 0), 0u);
  EXPECT_EQ(lines[3].rfind("ShaderVersion: ", 0), 0u);
  EXPECT_EQ(lines[4], "");
  EXPECT_EQ(lines[5], "");
  // Start-up replaces the host window's procedure; Stop must restore HostProc.
  EXPECT_EQ(reinterpret_cast<WNDPROC>(GetWindowLongA(host_, GWL_WNDPROC)), HostWindowProc);
  // Start-up adds exactly one item to the host's menu bar, and Cleanup removes it.
  EXPECT_EQ(GetMenuItemCount(bar), items + 1);
  EXPECT_TRUE(UseJapanese());
  EXPECT_TRUE(HasAuxTarget());
  EXPECT_NE(Plugin().hostEffectParams.matWorld, nullptr);
  EXPECT_NE(Plugin().hostEffectParams.transp, nullptr);

  Stop();
  const std::vector<std::string> after = NewLines();
  // The last two log lines after Stop: the farewell and a rule of 96 dashes.
  EXPECT_EQ(after[after.size() - 2], "Terminating Fennivar...");
  EXPECT_EQ(after.back(), std::string(96, '-'));
  EXPECT_EQ(reinterpret_cast<WNDPROC>(GetWindowLongA(host_, GWL_WNDPROC)), HostProc);
  EXPECT_EQ(GetMenuItemCount(bar), items);
  EXPECT_EQ(Plugin().sceneRenderer, nullptr);
  EXPECT_EQ(Plugin().assignmentModel, nullptr);
}

TEST_F(LifecycleTest, HostWithoutMenuBarStartsWithoutMenu) {
  EXPECT_EQ(Start(), 0);
  EXPECT_EQ(Plugin().popupMenu, nullptr);
}

// A bar without a language command makes Start return 1 with no Direct3D object created, yet the
// window procedure is already replaced, so Stop must still restore it.
TEST_F(LifecycleTest, HostWithoutLanguageCommandFailsBeforeCreatingAnything) {
  HMENU bar = CreateMenu();
  AppendMenuA(bar, MF_STRING, 100, "File(&F)");
  SetMenu(host_, bar);
  EXPECT_EQ(Start(), 1);
  EXPECT_EQ(reinterpret_cast<WNDPROC>(GetWindowLongA(host_, GWL_WNDPROC)), HostWindowProc);
  EXPECT_EQ(winsim::LiveObjects(), hostObjects_);
  EXPECT_EQ(Plugin().sceneRenderer, nullptr);
  Stop();
  EXPECT_EQ(reinterpret_cast<WNDPROC>(GetWindowLongA(host_, GWL_WNDPROC)), HostProc);
}

// The renderer and assignment model already exist when the null effect is found, so Cleanup in
// TearDown has them to release.
TEST_F(LifecycleTest, NullHostEffectFailsAfterCreatingTheRenderer) {
  AddHostMenuBar("English(&E)");
  TheFakeHost().effect = nullptr;
  EXPECT_EQ(Start(), 1);
  EXPECT_NE(Plugin().sceneRenderer, nullptr);
  EXPECT_NE(Plugin().assignmentModel, nullptr);
  EXPECT_EQ(Plugin().hostEffectParams.matWorld, nullptr);
}

TEST_F(LifecycleTest, FailingEffectPoolIsSilentAndSkipsTheAuxTarget) {
  AddHostMenuBar("English(&E)");
  // With the pool missing, start-up still succeeds, skips the auxiliary target and shows no box.
  winsim::InjectFault("D3DXCreateEffectPool", 1, E_OUTOFMEMORY);
  EXPECT_EQ(Start(), 0);
  EXPECT_FALSE(SharedResources().effectPool);
  EXPECT_FALSE(HasAuxTarget());
  EXPECT_TRUE(winsim::MessageBoxes().empty());
}

TEST_F(LifecycleTest, DeviceLossAndResetRepeatedKeepOneAuxTarget) {
  AddHostMenuBar("English(&E)");
  ASSERT_EQ(Start(), 0);
  for (int i = 0; i < 3; ++i) {
    // The log size before this round, so only the lines of this loss and reset are compared.
    const size_t mark = LogLines().size();
    OnLostDevice(device_.device);
    EXPECT_FALSE(HasAuxTarget());
    ASSERT_EQ(device_.device->Reset(&device_.parameters), D3D_OK);  // nothing of ours in the default pool
    EXPECT_EQ(OnResetDevice(device_.device), D3D_OK);
    EXPECT_TRUE(HasAuxTarget());
    EXPECT_EQ(std::vector<std::string>(LogLines().begin() + static_cast<std::ptrdiff_t>(mark), LogLines().end()),
              (std::vector<std::string>{"Resetting Fennivar...", "done."}));
  }
  EXPECT_TRUE(winsim::MessageBoxes().empty());
}

// One language case: the suite's name suffix, the host's menu label that selects the language, and
// the expected box text.
struct ResetFailureCase {
  const char* name;
  const char* hostLabel;
  const char* boxText;
};

// Makes gtest print a case by its name rather than its raw bytes.
void PrintTo(const ResetFailureCase& c, std::ostream* os) { *os << c.name; }

class ResetFailureTest : public LifecycleTest, public ::testing::WithParamInterface<ResetFailureCase> {};

TEST_P(ResetFailureTest, ReportsInTheInterfaceLanguageAndReturnsTheCode) {
  AddHostMenuBar(GetParam().hostLabel);
  ASSERT_EQ(Start(), 0);
  OnLostDevice(device_.device);
  ASSERT_EQ(device_.device->Reset(&device_.parameters), D3D_OK);
  // The render target created during reset fails, and OnResetDevice must pass that same code back
  // to the host.
  winsim::InjectFault("IDirect3DDevice9::CreateRenderTarget", 1, D3DERR_OUTOFVIDEOMEMORY);
  EXPECT_EQ(OnResetDevice(device_.device), D3DERR_OUTOFVIDEOMEMORY);
  EXPECT_EQ(LogLines().back(), "failed.");
  ASSERT_EQ(winsim::MessageBoxes().size(), 1u);
  EXPECT_EQ(winsim::MessageBoxes()[0].text, GetParam().boxText);
  EXPECT_EQ(winsim::MessageBoxes()[0].caption, "Fennivar");
}

// The host label names the other language: a bar offering "日本語" gives an English interface, and
// one offering "English" gives a Japanese interface.
INSTANTIATE_TEST_SUITE_P(Languages, ResetFailureTest,
                         ::testing::Values(ResetFailureCase{"English", "日本語(&J)", "Failed to reset Fennivar"},
                                           ResetFailureCase{"Japanese", "English(&E)",
                                                            "Fennivarのリセットに失敗しました"}),
                         [](const ::testing::TestParamInfo<ResetFailureCase>& info) {
                           // Gives the tests the suffixes English and Japanese.
                           return std::string(info.param.name);
                         });

// Inside a frame, the same error text shows one box, and OnEndScene closes the scope; outside a
// frame each write shows its own box, so 1 + 2 = 3.
TEST_F(LifecycleTest, SameErrorManyTimesInAFrameShowsOneBox) {
  AddHostMenuBar("English(&E)");
  ASSERT_EQ(Start(), 0);
  OnBeginScene(device_.device);
  for (int i = 0; i < 5; ++i) WriteLog("Error: the same failure\n", true);
  OnEndScene(device_.device);
  EXPECT_EQ(winsim::MessageBoxes().size(), 1u);
  EXPECT_FALSE(ErrorScopeIsOpen());
  // Between frames (a menu command, say) every box shows.
  WriteLog("Error: the same failure\n", true);
  WriteLog("Error: the same failure\n", true);
  EXPECT_EQ(winsim::MessageBoxes().size(), 3u);
}

// No object is registered: draws of unknown objects are dropped, and the background the host
// drew first waits for the end of the frame.
TEST_F(LifecycleTest, DrawsOfUnknownObjectsAreDropped) {
  AddHostMenuBar("English(&E)");
  ASSERT_EQ(Start(), 0);
  BindGeometry();
  winsim::SetTraceEnabled(true);
  // Discards earlier trace so only this frame's draws are counted.
  winsim::TakeTrace();
  OnBeginScene(device_.device);
  EXPECT_EQ(OnDrawPrimitive(device_.device, D3DPT_TRIANGLELIST, 0, 2), 0);
  EXPECT_EQ(CountDraws(winsim::TakeTrace()), 0);
  TheFakeHost().drawType = 1;
  EXPECT_EQ(OnDrawIndexedPrimitive(device_.device, D3DPT_TRIANGLELIST, 0, 0, 4, 0, 2), 0);
  EXPECT_EQ(OnDrawIndexedPrimitive(device_.device, D3DPT_TRIANGLELIST, 0, 0, 4, 6, 2), 0);
  OnEndScene(device_.device);
  // Of the two indexed draws, the trace holds one draw in all, counted after OnEndScene.
  EXPECT_EQ(CountDraws(winsim::TakeTrace()), 1);
  winsim::SetTraceEnabled(false);
  EXPECT_EQ(TheFakeHost().lightMatrixFetches, 1);  // once per frame
  EXPECT_EQ(TheFakeHost().repeatCountReads, 1);    // until it said 0
  EXPECT_EQ(TheFakeHost().lastRequestedRepeats, -1);  // no offscreen targets: never asked

  OnBeginScene(device_.device);
  OnDrawIndexedPrimitive(device_.device, D3DPT_TRIANGLELIST, 0, 0, 4, 0, 2);
  // The second frame fetches the light matrix again before its first draw finishes.
  EXPECT_EQ(TheFakeHost().lightMatrixFetches, 2);
  OnEndScene(device_.device);
  // Unbound before TearDown so the buffers do not count as objects left behind.
  UnbindGeometry();
}

TEST_F(LifecycleTest, NonIndexedDrawsOfEarlierRepetitionsAreDropped) {
  AddHostMenuBar("English(&E)");
  ASSERT_EQ(Start(), 0);
  BindGeometry();
  winsim::SetTraceEnabled(true);
  OnBeginScene(device_.device);
  // Taken after OnBeginScene so anything the frame start draws is not counted.
  winsim::TakeTrace();
  TheFakeHost().renderRepeatCount = 1;  // one more repetition comes after this one
  OnDrawPrimitive(device_.device, D3DPT_TRIANGLELIST, 0, 2);
  OnDrawIndexedPrimitive(device_.device, D3DPT_TRIANGLELIST, 0, 0, 4, 0, 2);  // not dropped for that alone
  TheFakeHost().renderRepeatCount = 0;
  OnDrawPrimitive(device_.device, D3DPT_TRIANGLELIST, 0, 2);
  // Without objects the non-object draws wait for the end of the frame: the indexed one and the
  // last repetition's non-indexed one.
  OnEndScene(device_.device);
  // Two draws: the indexed one and the non-indexed draw of the last repetition; the first
  // non-indexed draw, made while renderRepeatCount was 1, is dropped.
  EXPECT_EQ(CountDraws(winsim::TakeTrace()), 2);
  winsim::SetTraceEnabled(false);
  UnbindGeometry();
}

// Frame start replaces the procedure of whatever window the host says it draws into, and Stop
// restores it there too.
TEST_F(LifecycleTest, FrameStartFollowsTheDrawnWindow) {
  AddHostMenuBar("English(&E)");
  ASSERT_EQ(Start(), 0);
  HWND view = CreateWindowExA(0, "FrameTestHost", "View", WS_CHILD | WS_VISIBLE, 0, 0, 640, 480, host_, nullptr,
                              nullptr, nullptr);
  TheFakeHost().drawnWindow = view;
  OnBeginScene(device_.device);
  OnEndScene(device_.device);
  EXPECT_EQ(reinterpret_cast<WNDPROC>(GetWindowLongA(view, GWL_WNDPROC)), HostWindowProc);
  Stop();
  EXPECT_EQ(reinterpret_cast<WNDPROC>(GetWindowLongA(view, GWL_WNDPROC)), HostProc);
}

TEST_F(LifecycleTest, FrameStartReadsViewportAndClockForTheMouse) {
  AddHostMenuBar("English(&E)");
  // The clock is set before Start, so the first frame's time is read at 10000.
  winsim::SetClock(10000);
  ASSERT_EQ(Start(), 0);
  D3DVIEWPORT9 viewport{0, 0, 200, 100, 0.0f, 1.0f};
  device_.device->SetViewport(&viewport);
  OnBeginScene(device_.device);  // first frame in edit mode: Time 0
  OnEndScene(device_.device);
  winsim::AdvanceClock(1500);
  OnBeginScene(device_.device);
  OnEndScene(device_.device);
  // A click at x 200, y 0 in the 200x100 viewport lands on the right and top edges, both mapped to
  // 1.0; the press comes 1500 ms after the first frame, giving time 1.5.
  SendMessageA(host_, WM_LBUTTONDOWN, kLeftHeld, MAKELPARAM(200, 0));
  const MouseButtonRecord& left = CurrentMouseState().left;
  EXPECT_EQ(left.x, 1.0f);
  EXPECT_EQ(left.y, 1.0f);
  EXPECT_FLOAT_EQ(left.time, 1.5f);
}

}  // namespace

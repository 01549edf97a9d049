// Render targets, depth-stencil targets and viewports switched by scripts and put back after the
// run, the spare target for a missing texture, target failures with their messages, and the
// clear colour and depth.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "effect/ScriptRunner.h"
#include "effect/SharedEffectResources.h"
#include "script_run_fixture.h"

namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// ClearColor holds out-of-range components for the clamping cases. DepthVector shows that a depth
// clear reads only the first component.
constexpr const char kTargets[] =
    "texture ScnMap : RENDERCOLORTARGET;\n"
    "texture Second : RENDERCOLORTARGET;\n"
    "texture Third : RENDERCOLORTARGET;\n"
    "textureCUBE Cube : RENDERCOLORTARGET;\n"
    "texture DepthBuffer : RENDERDEPTHSTENCILTARGET;\n"
    "float4 ClearColor = {0.5, 1.5, -1, 0.25};\n"
    "float ClearDepth = 0.25;\n"
    "float4 DepthVector = {0.75, 0, 0, 0};\n";

// Viewport of the host before every run: not at the origin and with its own depth range.
constexpr D3DVIEWPORT9 kHostViewport = {10, 20, 300, 200, 0.25f, 0.75f};

// Builds effects whose scripts switch targets, and checks that the host's setup comes back.
class ScriptRunTarget : public ScriptRunTest {
 protected:
  // kTargets and technique T (passes P0 and P1) with the technique script `script` and the pass
  // script `passScript` on P1. ScnMap, Second and Third hold 64 x 32 render targets (texture#1-3),
  // Cube an 8 x 8 one (cubetexture#1), DepthBuffer a placeholder (texture#4) mapped to a 64 x 32
  // depth surface (surface#2).
  std::unique_ptr<EffectData> TargetEffect(const std::string& script, const std::string& passScript = "") {
    auto e = Compile(std::string(kTargets) + ScriptedTechnique("T", script, PassText("P0") + PassText("P1", passScript)));
    // Bound in this order, they are logged as texture#1 to texture#3.
    for (const char* name : {"ScnMap", "Second", "Third"}) Bind(*e, name, RenderTargetTexture(64, 32).Get());
    ComPtr<IDirect3DCubeTexture9> cube;
    EXPECT_EQ(Device()->CreateCubeTexture(8, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT,
                                          cube.ReleaseAndGetAddressOf(), nullptr),
              D3D_OK);
    Bind(*e, "Cube", cube.Get());
    // DepthBuffer holds a plain texture. DepthStencilMap maps it to the depth surface, which is
    // what RenderDepthStencilTarget binds.
    placeholder_ = RenderTargetTexture(64, 32);
    EXPECT_EQ(Device()->CreateDepthStencilSurface(64, 32, D3DFMT_D24S8, D3DMULTISAMPLE_NONE, 0, FALSE,
                                                  depth_.ReleaseAndGetAddressOf(), nullptr),
              D3D_OK);
    Bind(*e, "DepthBuffer", placeholder_.Get());
    DepthStencilMap::Add(placeholder_.Get(), depth_.Get());
    // Set last, so that every run starts from the host viewport.
    EXPECT_EQ(Device()->SetViewport(&kHostViewport), D3D_OK);
    return e;
  }

  // Starts a fresh log and runs the object mode for subset 0 with no material flags.
  HRESULT Run(EffectData& e) {
    Record();
    return RunObjectScript(e, PassModeObject, 0, false, false, false, Callback());
  }

  // Every test ends with the host's targets and viewport back in place.
  void ExpectHostTargets() {
    ComPtr<IDirect3DSurface9> surface;
    ComPtr<IDirect3DSurface9> backBuffer;
    Device()->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, backBuffer.ReleaseAndGetAddressOf());
    Device()->GetRenderTarget(0, surface.ReleaseAndGetAddressOf());
    EXPECT_EQ(surface, backBuffer);
    for (DWORD i = 1; i < 4; ++i) {
      Device()->GetRenderTarget(i, surface.ReleaseAndGetAddressOf());
      EXPECT_EQ(surface, nullptr) << "target " << i;
    }
    const D3DVIEWPORT9 vp = Viewport();
    EXPECT_EQ(vp.X, kHostViewport.X);
    EXPECT_EQ(vp.Y, kHostViewport.Y);
    EXPECT_EQ(vp.Width, kHostViewport.Width);
    EXPECT_EQ(vp.Height, kHostViewport.Height);
    EXPECT_EQ(vp.MinZ, kHostViewport.MinZ);
    EXPECT_EQ(vp.MaxZ, kHostViewport.MaxZ);
  }

  // Empties the depth map and drops the fixture's own references before the base teardown runs.
  void TearDown() override {
    DepthStencilMap::Clear();
    depth_.Reset();
    placeholder_.Reset();
    ScriptRunTest::TearDown();
  }

  ComPtr<IDirect3DTexture9> placeholder_;
  ComPtr<IDirect3DSurface9> depth_;
};

// Binding slot 0 moves the viewport to the target's 64x32 at the origin while keeping the host
// depth range. RenderColorTarget= without a slot puts back the host target and viewport.
TEST_F(ScriptRunTarget, ColorTargetZeroSetsTheViewportToItsSizeAndAnEmptyValuePutsBackTheHosts) {
  auto e = TargetEffect("RenderColorTarget0=ScnMap; Pass=P0; RenderColorTarget=; Pass=P0;");
  EXPECT_EQ(Run(*e), 0);
  // The explicit restore cleared the restore mask: the run's end sets nothing more.
  EXPECT_THAT(Log(), ElementsAre("SetRenderTarget 0 texture#1/0", "DrawGeometry T/0 @0,0,64x32 z0.25-0.75",
                                 "SetRenderTarget 0 backbuffer", "DrawGeometry T/0 @10,20,300x200 z0.25-0.75"));
  ExpectHostTargets();
}

// Slots 1 and 3 and the depth-stencil stay changed until the end, where they come back after slot
// 0 in that order. Slot 2 was never touched and is not set.
TEST_F(ScriptRunTarget, TargetsLeftChangedArePutBackAtTheEndOfTheRun) {
  auto e = TargetEffect(
      "RenderColorTarget0=ScnMap; RenderColorTarget1=Second; RenderColorTarget3=Third; "
      "RenderDepthStencilTarget=DepthBuffer; Pass=P0;");
  EXPECT_EQ(Run(*e), 0);
  EXPECT_THAT(Log(), ElementsAre("SetRenderTarget 0 texture#1/0", "SetRenderTarget 1 texture#2/0",
                                 "SetRenderTarget 3 texture#3/0", "SetDepthStencilSurface surface#2",
                                 "DrawGeometry T/0 @0,0,64x32 z0.25-0.75", "SetRenderTarget 0 backbuffer",
                                 "SetRenderTarget 1 null", "SetRenderTarget 3 null",
                                 "SetDepthStencilSurface autodepthstencil"));
  ExpectHostTargets();
}

// Only slot 0 sets the viewport, so both draws use the host's 10,20,300x200; the script's own
// restores leave the end nothing to do.
TEST_F(ScriptRunTarget, OtherTargetsAndTheDepthStencilKeepTheViewport) {
  auto e = TargetEffect("RenderColorTarget1=Second; RenderDepthStencilTarget=DepthBuffer; Pass=P0; "
                        "RenderDepthStencilTarget=; RenderColorTarget1=; Pass=P0;");
  EXPECT_EQ(Run(*e), 0);
  EXPECT_THAT(Log(), ElementsAre("SetRenderTarget 1 texture#2/0", "SetDepthStencilSurface surface#2",
                                 "DrawGeometry T/0 @10,20,300x200 z0.25-0.75", "SetDepthStencilSurface autodepthstencil",
                                 "SetRenderTarget 1 null", "DrawGeometry T/0 @10,20,300x200 z0.25-0.75"));
  ExpectHostTargets();
}

// P1 runs first, binds ScnMap and clears it with the default colour before drawing.
TEST_F(ScriptRunTarget, PassScriptsChangeTargetsThatTheTechniquePutsBack) {
  auto e = TargetEffect("Pass=P1; Pass=P0;", "RenderColorTarget0=ScnMap; Clear=Color; Draw=Geometry;");
  EXPECT_EQ(Run(*e), 0);
  // The target of P1 is still bound while P0 draws.
  EXPECT_THAT(Log(), ElementsAre("SetRenderTarget 0 texture#1/0", "Clear flags=1 color=00FFFFFF z=1 @0,0,64x32 z0.25-0.75",
                                 "DrawGeometry T/1 @0,0,64x32 z0.25-0.75", "DrawGeometry T/0 @0,0,64x32 z0.25-0.75",
                                 "SetRenderTarget 0 backbuffer"));
  ExpectHostTargets();
}

// The technique has no Script. P0's pass script binds ScnMap, P1 draws into it too, and the end of
// the run restores slot 0.
TEST_F(ScriptRunTarget, APassScriptInATechniqueWithoutScriptHasItsTargetsPutBack) {
  auto e = Compile(std::string(kTargets) +
                   TechniqueText("T", "", PassText("P0", "RenderColorTarget0=ScnMap; Draw=Geometry;") + PassText("P1")));
  Bind(*e, "ScnMap", RenderTargetTexture(64, 32).Get());
  ASSERT_EQ(Device()->SetViewport(&kHostViewport), D3D_OK);
  EXPECT_EQ(Run(*e), 0);
  EXPECT_THAT(Log(), ElementsAre("SetRenderTarget 0 texture#1/0", "DrawGeometry T/0 @0,0,64x32 z0.25-0.75",
                                 "DrawGeometry T/1 @0,0,64x32 z0.25-0.75", "SetRenderTarget 0 backbuffer"));
  ExpectHostTargets();
}

// With no texture, slot 0 falls back to the spare target, logged as surface#1 at 16x16, while slot
// 2 and the depth-stencil are unbound. All three are put back at the end.
TEST_F(ScriptRunTarget, AParameterWithoutTextureDrawsIntoTheSpareTargetOrUnbinds) {
  auto e = TargetEffect("RenderColorTarget0=ScnMap; RenderColorTarget2=Third; RenderDepthStencilTarget=DepthBuffer; "
                        "Pass=P0;");
  for (const char* name : {"ScnMap", "Third", "DepthBuffer"}) Bind(*e, name, nullptr);
  EXPECT_EQ(Run(*e), 0);
  EXPECT_THAT(Log(), ElementsAre("SetRenderTarget 0 surface#1", "SetRenderTarget 2 null", "SetDepthStencilSurface null",
                                 "DrawGeometry T/0 @0,0,16x16 z0.25-0.75", "SetRenderTarget 0 backbuffer",
                                 "SetRenderTarget 2 null", "SetDepthStencilSurface autodepthstencil"));
  ExpectHostTargets();
}

// Face indices follow the D3DCUBEMAP_FACES order, so 3 is -Y and 4 is +Z, and the viewport takes
// the 8x8 face size.
TEST_F(ScriptRunTarget, ACubeFaceIsBoundWithTheFacesSize) {
  auto e = TargetEffect("RenderColorTarget0=Cube[3]; Pass=P0; RenderColorTarget0=Cube[4]; Pass=P0;");
  EXPECT_EQ(Run(*e), 0);
  EXPECT_THAT(Log(), ElementsAre("SetRenderTarget 0 cubetexture#1/-Y/0", "DrawGeometry T/0 @0,0,8x8 z0.25-0.75",
                                 "SetRenderTarget 0 cubetexture#1/+Z/0", "DrawGeometry T/0 @0,0,8x8 z0.25-0.75",
                                 "SetRenderTarget 0 backbuffer"));
  ExpectHostTargets();
}

// One failure scenario: the run's expected result, the message text, and the calls logged around
// the failure.
struct TargetFailure {
  const char* what;
  const char* script;
  const char* passScript;
  const char* fault;   // a call of this method fails with E_FAIL, or nothing
  int nth;             // which call of it
  const char* rebind;  // the parameter that gets the wrong kind of texture, or nothing
  // 1 for a wrong kind of texture, otherwise the failing call's E_FAIL.
  HRESULT code;
  const char* message;  // after "Error: invalid render target: "
  // The calls logged, including the targets put back after the failure.
  std::vector<std::string> log;
};

// One case per test, so that every case's device names its objects from #1.
class ScriptRunTargetFailure : public ScriptRunTarget, public ::testing::WithParamInterface<TargetFailure> {};

// The run returns the expected code, marks the effect, and logs and shows the message, leaving the
// host targets in place.
TEST_P(ScriptRunTargetFailure, IsReportedAndEndsTheRunAfterPuttingTargetsBack) {
  const TargetFailure& c = GetParam();
  auto e = TargetEffect(c.script, c.passScript);
  NewLog();
  if (c.rebind) {
    // The wrong kind of texture for the command: a cube texture for a plain target and back.
    if (std::string(c.rebind) == "Cube") {
      // A plain texture where a cube face is asked for.
      Bind(*e, "Cube", RenderTargetTexture(8, 8).Get());
    } else {
      ComPtr<IDirect3DCubeTexture9> cube;
      ASSERT_EQ(Device()->CreateCubeTexture(8, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT,
                                            cube.ReleaseAndGetAddressOf(), nullptr),
                D3D_OK);
      Bind(*e, c.rebind, cube.Get());
    }
  }
  // The nth call of the named method fails with E_FAIL.
  if (c.fault) winsim::InjectFault(c.fault, c.nth, E_FAIL);
  EXPECT_EQ(Run(*e), c.code);
  EXPECT_EQ(Log(), c.log);
  EXPECT_TRUE(e->unloadRequested);
  // The message names only the command and the technique, even when the command sits in a pass
  // script.
  const std::string text = e->path + ":\nError: invalid render target: " + c.message + "  (technique: T)\n";
  EXPECT_THAT(NewLog(), ElementsAre(e->path + ":", std::string("Error: invalid render target: ") + c.message +
                                                       "  (technique: T)"));
  EXPECT_THAT(Boxes(), ElementsAre("Failed to run the effect script:\n" + text));
  ExpectHostTargets();
}

// Kind mismatches give code 1 and no hex code, while failing calls give E_FAIL with its value in
// brackets. Targets bound before the failure are put back before the run ends.
const TargetFailure kTargetFailures[] = {
    {"CubeTextureWithoutFace", "RenderColorTarget0=ScnMap; Pass=P0;", "", nullptr, 0, "ScnMap", 1,
     "RenderColorTarget0=ScnMap", {}},
    {"PlainTextureWithFace", "RenderColorTarget1=Second; RenderColorTarget0=Cube[1]; Pass=P0;", "", nullptr, 0, "Cube",
     1, "RenderColorTarget0=Cube", {"SetRenderTarget 1 texture#2/0", "SetRenderTarget 1 null"}},
    {"TextureNotReadable", "RenderColorTarget3=Third; Pass=P0;", "", "ID3DXEffect::GetTexture", 1, nullptr, E_FAIL,
     "RenderColorTarget3=Third [80004005]", {}},
    {"DepthTextureNotReadable", "RenderDepthStencilTarget=DepthBuffer; Pass=P0;", "", "ID3DXEffect::GetTexture", 1,
     nullptr, E_FAIL, "RenderDepthStencilTarget=DepthBuffer [80004005]", {}},
    {"SurfaceNotAvailable", "RenderColorTarget0=ScnMap; Pass=P0;", "", "IDirect3DTexture9::GetSurfaceLevel", 1, nullptr,
     E_FAIL, "RenderColorTarget0=ScnMap [80004005]", {}},
    {"FaceNotAvailable", "RenderColorTarget0=Cube[0]; Pass=P0;", "", "IDirect3DCubeTexture9::GetCubeMapSurface", 1,
     nullptr, E_FAIL, "RenderColorTarget0=Cube [80004005]", {}},
    {"TargetRefused", "RenderDepthStencilTarget=DepthBuffer; RenderColorTarget2=Third; Pass=P0;", "",
     "IDirect3DDevice9::SetRenderTarget", 1, nullptr, E_FAIL, "RenderColorTarget2=Third [80004005]",
     {"SetDepthStencilSurface surface#2", "SetDepthStencilSurface autodepthstencil"}},
    {"RestoreRefused", "RenderColorTarget0=ScnMap; RenderColorTarget0=; Pass=P0;", "",
     "IDirect3DDevice9::SetRenderTarget", 2, nullptr, E_FAIL, "RenderColorTarget0= [80004005]",
     {"SetRenderTarget 0 texture#1/0", "SetRenderTarget 0 backbuffer"}},
    {"DepthStencilRefused", "RenderColorTarget0=ScnMap; RenderDepthStencilTarget=DepthBuffer; Pass=P0;", "",
     "IDirect3DDevice9::SetDepthStencilSurface", 1, nullptr, E_FAIL, "RenderDepthStencilTarget=DepthBuffer [80004005]",
     {"SetRenderTarget 0 texture#1/0", "SetRenderTarget 0 backbuffer"}},
    {"InAPassScriptNamedByItsTechnique", "Pass=P0; Pass=P1; Pass=P0;",
     "RenderColorTarget1=Second; Draw=Geometry; RenderColorTarget0=ScnMap; Draw=Geometry;", nullptr, 0, "ScnMap", 1,
     "RenderColorTarget0=ScnMap",
     {"DrawGeometry T/0 @10,20,300x200 z0.25-0.75", "SetRenderTarget 1 texture#2/0",
      "DrawGeometry T/1 @10,20,300x200 z0.25-0.75", "SetRenderTarget 1 null"}},
};

// Each case is named by its what field.
INSTANTIATE_TEST_SUITE_P(Cases, ScriptRunTargetFailure, ::testing::ValuesIn(kTargetFailures),
                         [](const ::testing::TestParamInfo<TargetFailure>& info) { return info.param.what; });

// A placeholder that the map no longer knows cannot become a depth surface. The run returns 1,
// touches no target, and the message carries no hex code.
TEST_F(ScriptRunTarget, ADepthStencilTextureOutsideTheMapFailsWithoutCode) {
  auto e = TargetEffect("RenderDepthStencilTarget=DepthBuffer; Pass=P0;");
  DepthStencilMap::Remove(placeholder_.Get());
  NewLog();
  EXPECT_EQ(Run(*e), 1);
  EXPECT_THAT(Log(), IsEmpty());
  EXPECT_THAT(NewLog(), ElementsAre(e->path + ":", "Error: invalid render target: RenderDepthStencilTarget=DepthBuffer  "
                                                   "(technique: T)"));
  EXPECT_TRUE(e->unloadRequested);
}

// With the shared spare target released, a parameter without a texture cannot be bound, and the
// run fails with 1 before any device call.
TEST_F(ScriptRunTarget, WithoutTheSpareTargetAMissingTextureCannotBeBound) {
  auto e = TargetEffect("RenderColorTarget0=ScnMap; Pass=P0;");
  Bind(*e, "ScnMap", nullptr);
  SharedResources().auxRenderTarget.Reset();
  EXPECT_EQ(Run(*e), 1);
  EXPECT_THAT(Log(), IsEmpty());
  EXPECT_THAT(Boxes(), ElementsAre("Failed to run the effect script:\n" + e->path +
                                   ":\nError: invalid render target: RenderColorTarget0=ScnMap  (technique: T)\n"));
}

// The failing draw's result is returned only after slot 0 and the depth-stencil are put back, so
// P1 never draws.
TEST_F(ScriptRunTarget, TargetsArePutBackWhenAPassFailsAfterThem) {
  auto e = TargetEffect("RenderColorTarget0=ScnMap; RenderDepthStencilTarget=DepthBuffer; Pass=P0; Pass=P1;");
  Callback().failAt = 1;
  Callback().drawResult = D3DERR_INVALIDCALL;
  EXPECT_EQ(Run(*e), D3DERR_INVALIDCALL);
  EXPECT_THAT(Log(), ElementsAre("SetRenderTarget 0 texture#1/0", "SetDepthStencilSurface surface#2",
                                 "DrawGeometry T/0 @0,0,64x32 z0.25-0.75", "SetRenderTarget 0 backbuffer",
                                 "SetDepthStencilSurface autodepthstencil"));
  EXPECT_EQ(Callback().draws, 1);
  ExpectHostTargets();
}

// Components go into ARGB bytes, clamped to 0 to 1 and truncated after scaling by 255. NaN becomes
// 0, and without ClearSetColor the state's default 00FFFFFF is used.
TEST_F(ScriptRunTarget, TheClearColourIsClampedAndPackedAsBytes) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    std::vector<float> rgba;  // empty: ClearColor is not read
    const char* colour;
  };
  // 0.25 gives 63.75, so 3F; 0.5 gives 127.5, so 7F; 1.5 clamps to FF and -1 to 00. In the fourth
  // case 0.999 gives 254.7, so FE, and 0.004 gives 1.02, so 01.
  const Case cases[] = {
      {{0.5f, 1.5f, -1.0f, 0.25f}, "3F7FFF00"},
      {{1, 1, 1, 1}, "FFFFFFFF"},
      {{0, 0, 0, 0}, "00000000"},
      {{0.999f, 0.004f, 0.5f, 1.0f}, "FFFE017F"},
      {{nan, 0.2f, 0.2f, 1.0f}, "FF003333"},
      {{}, "00FFFFFF"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.colour);
    auto e = TargetEffect(c.rgba.empty() ? "Clear=Color;" : "ClearSetColor=ClearColor; Clear=Color;");
    if (!c.rgba.empty()) {
      ASSERT_EQ(e->effect->SetFloatArray("ClearColor", c.rgba.data(), 4), D3D_OK);
    }
    EXPECT_EQ(Run(*e), 0);
    EXPECT_THAT(Log(), ElementsAre(std::string("Clear flags=1 color=") + c.colour + " z=1 @10,20,300x200 z0.25-0.75"));
  }
}

// Each ClearSetColor reads the parameter again. The third read fails, and that clear uses opaque
// white FFFFFFFF rather than the default.
TEST_F(ScriptRunTarget, TheClearColourIsReadAtEveryCommandAndAFailedReadGivesWhite) {
  auto e = TargetEffect("ClearSetColor=ClearColor; Clear=Color; ClearSetColor=ClearColor; Clear=Color; "
                        "ClearSetColor=ClearColor; Clear=Color;");
  winsim::InjectFault("ID3DXEffect::GetFloatArray", 3, E_FAIL);
  EXPECT_EQ(Run(*e), 0);
  EXPECT_THAT(Log(), ElementsAre("Clear flags=1 color=3F7FFF00 z=1 @10,20,300x200 z0.25-0.75",
                                 "Clear flags=1 color=3F7FFF00 z=1 @10,20,300x200 z0.25-0.75",
                                 "Clear flags=1 color=FFFFFFFF z=1 @10,20,300x200 z0.25-0.75"));
}

// flags=6 is D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL with colour 0. The depth is not clamped and a
// vector gives its first component; without ClearSetDepth, or on a failed read, the depth is 1.
TEST_F(ScriptRunTarget, ClearDepthClearsDepthAndStencilWithTheValueAsItIs) {
  struct Case {
    const char* script;
    float depth;  // put into ClearDepth
    const char* fault;
    const char* line;
  };
  const Case cases[] = {
      {"ClearSetDepth=ClearDepth; Clear=Depth;", 0.25f, nullptr, "Clear flags=6 color=00000000 z=0.25"},
      {"Clear=Depth;", 0.25f, nullptr, "Clear flags=6 color=00000000 z=1"},
      {"ClearSetDepth=ClearDepth; Clear=Depth;", 2.5f, nullptr, "Clear flags=6 color=00000000 z=2.5"},
      {"ClearSetDepth=DepthVector; Clear=Depth;", 0.0f, nullptr, "Clear flags=6 color=00000000 z=0.75"},
      {"ClearSetDepth=ClearDepth; Clear=Depth;", 0.5f, "ID3DXEffect::GetFloatArray", "Clear flags=6 color=00000000 z=1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    auto e = TargetEffect(c.script);
    // ClearDepth is written in every case, but only a script naming it reads it.
    ASSERT_EQ(e->effect->SetFloat("ClearDepth", c.depth), D3D_OK);
    if (c.fault) winsim::InjectFault(c.fault, 1, E_FAIL);
    EXPECT_EQ(Run(*e), 0);
    EXPECT_THAT(Log(), ElementsAre(std::string(c.line) + " @10,20,300x200 z0.25-0.75"));
  }
}

// A failed clear and a failed viewport change do not stop the run: the pass still draws, the
// effect is not marked and no box appears.
TEST_F(ScriptRunTarget, FailedClearsAndViewportsAreIgnored) {
  auto e = TargetEffect("RenderColorTarget0=ScnMap; ClearSetColor=ClearColor; Clear=Color; Clear=Depth; Pass=P0;");
  Callback().clearResult = E_FAIL;
  winsim::InjectFault("IDirect3DDevice9::SetViewport", 1, E_FAIL);
  EXPECT_EQ(Run(*e), 0);
  EXPECT_EQ(Callback().draws, 1);
  EXPECT_FALSE(e->unloadRequested);
  EXPECT_THAT(Boxes(), IsEmpty());
}

}  // namespace

// The state of one technique run: what it captures from the device, the references it holds,
// its initial clear values, and the loop stack that keeps its first frames inline.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "effect/ScriptState.h"
#include "script_run_fixture.h"

namespace {

using ::testing::IsEmpty;

// Groups the state tests under ScriptRunTest.
class ScriptRunState : public ScriptRunTest {};

// Constructing a state records colour targets 0 to 3, the depth-stencil surface and the viewport.
// The viewport is copied into both the saved and the current one.
TEST_F(ScriptRunState, CapturesTargetsDepthStencilAndViewportAndStartsClean) {
  ComPtr<IDirect3DTexture9> texture = RenderTargetTexture(32, 16);
  ComPtr<IDirect3DSurface9> level;
  ASSERT_EQ(texture->GetSurfaceLevel(0, level.ReleaseAndGetAddressOf()), D3D_OK);
  ASSERT_EQ(Device()->SetRenderTarget(2, level.Get()), D3D_OK);
  const D3DVIEWPORT9 viewport = {4, 8, 100, 50, 0.5f, 1.0f};
  ASSERT_EQ(Device()->SetViewport(&viewport), D3D_OK);

  ScriptState state(Device());
  ComPtr<IDirect3DSurface9> backBuffer, depth;
  Device()->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, backBuffer.ReleaseAndGetAddressOf());
  Device()->GetDepthStencilSurface(depth.ReleaseAndGetAddressOf());
  EXPECT_EQ(state.savedColorTargets[0], backBuffer);
  EXPECT_EQ(state.savedColorTargets[1], nullptr);
  EXPECT_EQ(state.savedColorTargets[2], level);
  EXPECT_EQ(state.savedColorTargets[3], nullptr);
  EXPECT_EQ(state.savedDepthStencil, depth);
  for (const D3DVIEWPORT9* vp : {&state.savedViewport, &state.currentViewport}) {
    EXPECT_EQ(vp->X, 4u);
    EXPECT_EQ(vp->Y, 8u);
    EXPECT_EQ(vp->Width, 100u);
    EXPECT_EQ(vp->Height, 50u);
    EXPECT_EQ(vp->MinZ, 0.5f);
    EXPECT_EQ(vp->MaxZ, 1.0f);
  }
  // A new state has nothing to restore or resume and no open loop; it clears to 00FFFFFF with
  // depth 1.
  EXPECT_EQ(state.resumeIndex, 0);
  EXPECT_EQ(state.restoreMask, 0u);
  EXPECT_EQ(state.clearColor, 0x00FFFFFFu);
  EXPECT_EQ(state.clearDepth, 1.0f);
  EXPECT_TRUE(state.loopStack.empty());
  // Unbinds slot 2 so that the device ends with only the back buffer bound.
  Device()->SetRenderTarget(2, nullptr);
}

// The state holds its own references to the captured surfaces: the texture outlives every test
// reference and goes away only with the state.
TEST_F(ScriptRunState, KeepsTheCapturedSurfacesAliveUntilItIsDestroyed) {
  // Declared outside the block so that the state outlives the test's own references.
  auto state = std::make_unique<ScriptState>(nullptr);
  {
    ComPtr<IDirect3DTexture9> texture = RenderTargetTexture(32, 16);
    ComPtr<IDirect3DSurface9> level;
    ASSERT_EQ(texture->GetSurfaceLevel(0, level.ReleaseAndGetAddressOf()), D3D_OK);
    ASSERT_EQ(Device()->SetRenderTarget(1, level.Get()), D3D_OK);
    state = std::make_unique<ScriptState>(Device());
    Device()->SetRenderTarget(1, nullptr);
  }
  // Only the state's reference keeps the texture.
  bool textureAlive = false;
  for (const std::string& object : winsim::LiveObjects())
    textureAlive = textureAlive || object.find("IDirect3DTexture9") != std::string::npos;
  EXPECT_TRUE(textureAlive);
  state.reset();
  for (const std::string& object : winsim::LiveObjects())
    EXPECT_EQ(object.find("IDirect3DTexture9"), std::string::npos) << object;
}

TEST_F(ScriptRunState, FailedQueriesLeaveNullSurfaces) {
  // Each injected fault hits the first call, so target 0 and the depth-stencil stay null while the
  // viewport is still read.
  winsim::InjectFault("IDirect3DDevice9::GetRenderTarget", 1, E_FAIL);
  winsim::InjectFault("IDirect3DDevice9::GetDepthStencilSurface", 1, E_FAIL);
  ScriptState state(Device());
  EXPECT_EQ(state.savedColorTargets[0], nullptr);
  EXPECT_EQ(state.savedDepthStencil, nullptr);
  EXPECT_EQ(state.savedViewport.Width, 640u);
}

// Nine frames go past the inline ones and come back in reverse order with their fields intact,
// including an index changed through back().
TEST(LoopStackTest, KeepsFramesInOrderPastItsInlineFrames) {
  LoopStack stack;
  EXPECT_TRUE(stack.empty());
  for (int i = 0; i < 9; ++i) {
    stack.push_back({i, 10 + i, 0});
    EXPECT_EQ(stack.back().start, i);
  }
  EXPECT_EQ(stack.size(), 9u);
  stack.back().index = 5;
  EXPECT_EQ(stack.back().index, 5);
  for (int i = 8; i >= 0; --i) {
    ASSERT_FALSE(stack.empty());
    EXPECT_EQ(stack.back().start, i);
    EXPECT_EQ(stack.back().count, 10 + i);
    EXPECT_EQ(stack.back().index, i == 8 ? 5 : 0);
    stack.pop_back();
  }
  EXPECT_TRUE(stack.empty());
}

}  // namespace

// The state block pool: blocks are created only when every block of the frame is in use, come
// back at the next frame, and go on device loss.
#include <gtest/gtest.h>

#include "render/render_fixture.h"
#include "scene/StateBlockPool.h"

namespace {

TEST_F(RenderTest, PoolReusesItsBlocksFrameAfterFrame) {
  StateBlockPool pool(Device());
  IDirect3DStateBlock9* first = pool.Acquire();
  IDirect3DStateBlock9* second = pool.Acquire();
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_NE(first, second);
  EXPECT_EQ(pool.Used(), 2u);

  pool.ResetUsed();
  EXPECT_EQ(pool.Acquire(), first);
  EXPECT_EQ(pool.Acquire(), second);
  EXPECT_NE(pool.Acquire(), nullptr);
  EXPECT_EQ(pool.Size(), 3u);

  pool.Release();
  EXPECT_EQ(pool.Size(), 0u);
  EXPECT_EQ(pool.Used(), 0u);
}

TEST_F(RenderTest, PoolAnswersNullWhenNoBlockCanBeMade) {
  StateBlockPool pool(Device());
  winsim::InjectFault("IDirect3DDevice9::CreateStateBlock", 1, E_OUTOFMEMORY);
  EXPECT_EQ(pool.Acquire(), nullptr);
  EXPECT_EQ(pool.Used(), 0u);
  EXPECT_NE(pool.Acquire(), nullptr);
}

TEST_F(RenderTest, PoolBlocksCaptureAndApplyTheDeviceState) {
  StateBlockPool pool(Device());
  IDirect3DStateBlock9* block = pool.Acquire();
  ASSERT_NE(block, nullptr);
  ASSERT_EQ(Device()->SetRenderState(D3DRS_LIGHTING, FALSE), D3D_OK);
  ASSERT_EQ(block->Capture(), D3D_OK);
  ASSERT_EQ(Device()->SetRenderState(D3DRS_LIGHTING, TRUE), D3D_OK);
  ASSERT_EQ(block->Apply(), D3D_OK);
  DWORD lighting = TRUE;
  ASSERT_EQ(Device()->GetRenderState(D3DRS_LIGHTING, &lighting), D3D_OK);
  EXPECT_EQ(lighting, static_cast<DWORD>(FALSE));
}

}  // namespace

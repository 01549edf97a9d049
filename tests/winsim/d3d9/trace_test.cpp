// The device trace: one line per call that changes what would be drawn.
#include "device_fixture.h"

using TraceTest = DeviceTest;

TEST_F(TraceTest, RecordsTargetsClearsCopiesAndDraws) {
  IDirect3DSurface9* target = RenderTarget(8, 8);
  IDirect3DTexture9* texture = nullptr;
  ASSERT_EQ(device->CreateTexture(8, 8, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &texture, nullptr),
            D3D_OK);
  IDirect3DSurface9* level = nullptr;
  ASSERT_EQ(texture->GetSurfaceLevel(0, &level), D3D_OK);
  IDirect3DStateBlock9* block = nullptr;
  // The texture, its level, the block and the FVF are all set up before tracing starts, so none of
  // these calls appear in the trace.
  ASSERT_EQ(device->CreateStateBlock(D3DSBT_ALL, &block), D3D_OK);
  ASSERT_EQ(device->SetFVF(D3DFVF_XYZ), D3D_OK);
  // Four zeroed vertices of three floats each, a 12-byte stride.
  const float quad[4][3] = {};

  winsim::SetTraceEnabled(true);
  ASSERT_EQ(device->BeginScene(), D3D_OK);
  ASSERT_EQ(device->SetRenderTarget(0, target), D3D_OK);
  ASSERT_EQ(device->SetDepthStencilSurface(nullptr), D3D_OK);
  const D3DVIEWPORT9 viewport{1, 2, 6, 5, 0.25f, 0.5f};
  ASSERT_EQ(device->SetViewport(&viewport), D3D_OK);
  // The trace prints the clear colour as eight hex digits and names the flags without their
  // prefix.
  ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, 0x00FFFFFF, 1.0f, 0), D3D_OK);
  // A viewport recorded into a state block changes nothing on the device: not traced.
  ASSERT_EQ(device->BeginStateBlock(), D3D_OK);
  ASSERT_EQ(device->SetViewport(&viewport), D3D_OK);
  IDirect3DStateBlock9* recorded = nullptr;
  ASSERT_EQ(device->EndStateBlock(&recorded), D3D_OK);
  recorded->Release();
  // A fan of 2 triangles uses 4 vertices, 12 bytes apart.
  ASSERT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, quad, 12), D3D_OK);
  // Objects are named by serial. texture#1/0 is level 0 of the texture.
  ASSERT_EQ(device->StretchRect(target, nullptr, level, nullptr, D3DTEXF_NONE), D3D_OK);
  // GenerateMipSubLevels returns nothing but is still traced.
  texture->GenerateMipSubLevels();
  ASSERT_EQ(block->Apply(), D3D_OK);
  ASSERT_EQ(device->EndScene(), D3D_OK);
  // Once tracing is off nothing is recorded, so the Clear below is missing from the expected list.
  winsim::SetTraceEnabled(false);
  ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0), D3D_OK);  // not traced

  const std::vector<std::string> expected = {
      "BeginScene",
      "SetRenderTarget 0 surface#1",
      "SetDepthStencilSurface null",
      "SetViewport 1,2 6x5 z=0.25..0.5",
      "Clear TARGET color=00FFFFFF z=1 stencil=0",
      "DrawPrimitiveUP TRIANGLEFAN count=2 stride=12",
      "StretchRect surface#1 -> texture#1/0 filter=NONE",
      "GenerateMipSubLevels texture#1",
      "Apply stateblock#1",
      "EndScene",
  };
  // TakeTrace returns the lines and empties the trace, so a second call gets nothing.
  EXPECT_EQ(winsim::TakeTrace(), expected);
  EXPECT_TRUE(winsim::TakeTrace().empty());
  block->Release();
  IDirect3DSurface9* back = nullptr;
  ASSERT_EQ(device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back), D3D_OK);
  // Rebinding the back buffer unbinds the 8x8 target before it is released.
  ASSERT_EQ(device->SetRenderTarget(0, back), D3D_OK);
  back->Release();
  level->Release();
  texture->Release();
  target->Release();
}

TEST_F(TraceTest, DrawsRequireADeclarationAndIndexedDrawsIndices) {
  // Drawing is refused until an FVF or a declaration is bound.
  EXPECT_EQ(device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 1), D3DERR_INVALIDCALL);
  ASSERT_EQ(device->SetFVF(D3DFVF_XYZ | D3DFVF_DIFFUSE), D3D_OK);
  EXPECT_EQ(device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 1), D3D_OK);
  // An indexed draw is refused while no index buffer is bound.
  EXPECT_EQ(device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 3, 0, 1), D3DERR_INVALIDCALL);
  // 7 is not a D3DPRIMITIVETYPE value, so the draw is refused.
  EXPECT_EQ(device->DrawPrimitive(D3DPRIMITIVETYPE(7), 0, 1), D3DERR_INVALIDCALL);
  IDirect3DIndexBuffer9* indices = nullptr;
  // 6 bytes hold three 16-bit indices, enough for the one triangle drawn below.
  ASSERT_EQ(device->CreateIndexBuffer(6, 0, D3DFMT_INDEX16, D3DPOOL_MANAGED, &indices, nullptr), D3D_OK);
  ASSERT_EQ(device->SetIndices(indices), D3D_OK);
  winsim::SetTraceEnabled(true);
  // The trace line lists base vertex, minimum index, vertex count, start index and primitive count
  // in call order.
  EXPECT_EQ(device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 1, 0, 3, 0, 1), D3D_OK);
  EXPECT_EQ(winsim::TakeTrace(),
            std::vector<std::string>{"DrawIndexedPrimitive TRIANGLELIST base=1 min=0 vertices=3 start=0 count=1"});
  ASSERT_EQ(device->SetIndices(nullptr), D3D_OK);
  indices->Release();
}

TEST_F(TraceTest, DrawCallCountCountsTheDrawsThatPassTheirChecksWithTheTraceOnOrOff) {
  // DrawCallCount counts only draws that pass their checks, whether or not tracing is on. Here
  // DrawPrimitive and DrawPrimitiveUP count, and the two refused draws do not, giving 2.
  const uint64_t before = winsim::DrawCallCount();
  EXPECT_EQ(device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 1), D3DERR_INVALIDCALL);  // no declaration
  ASSERT_EQ(device->SetFVF(D3DFVF_XYZ | D3DFVF_DIFFUSE), D3D_OK);
  EXPECT_EQ(device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 1), D3D_OK);
  const float vertices[3 * 4] = {};
  // Stride 16 is XYZ's 12 bytes plus the 4-byte diffuse colour. The 12 floats make three such
  // vertices.
  EXPECT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, vertices, 16), D3D_OK);
  EXPECT_EQ(device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 3, 0, 1), D3DERR_INVALIDCALL);  // no indices
  EXPECT_EQ(winsim::DrawCallCount() - before, 2u);
  winsim::SetTraceEnabled(true);
  const WORD indices[3] = {0, 1, 2};
  EXPECT_EQ(device->DrawIndexedPrimitiveUP(D3DPT_TRIANGLELIST, 0, 3, 1, indices, D3DFMT_INDEX16, vertices, 16),
            D3D_OK);
  winsim::InjectFault("IDirect3DDevice9::DrawPrimitive", 1, D3DERR_DEVICELOST);
  // A draw failed by an injected fault is neither counted nor traced. The count rises to 3 only
  // from the indexed user-pointer draw, which is the single trace line.
  EXPECT_EQ(device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 1), D3DERR_DEVICELOST);
  EXPECT_EQ(winsim::DrawCallCount() - before, 3u);
  EXPECT_EQ(winsim::TakeTrace().size(), 1u);
}

// State blocks capture and apply the device's real state.
#include "device_fixture.h"

using StateBlockTest = DeviceTest;

namespace {
// An identity matrix translated along x, with the offset in _41 for row vectors.
D3DMATRIX Translation(float x) {
  D3DMATRIX m{};
  m._11 = m._22 = m._33 = m._44 = 1.0f;
  m._41 = x;
  return m;
}
}  // namespace

TEST_F(StateBlockTest, AllStateBlockRestoresWhatItCaptured) {
  IDirect3DTexture9* texture = nullptr;
  ASSERT_EQ(device->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr), D3D_OK);
  ASSERT_EQ(device->SetRenderState(D3DRS_ZENABLE, FALSE), D3D_OK);
  ASSERT_EQ(device->SetTexture(0, texture), D3D_OK);
  const D3DMATRIX world = Translation(3.0f);
  ASSERT_EQ(device->SetTransform(D3DTS_WORLD, &world), D3D_OK);
  IDirect3DStateBlock9* block = nullptr;
  // A D3DSBT_ALL block takes the z-enable, the texture in stage 0 and the world transform as they
  // are now. The changes that follow are undone by Apply.
  ASSERT_EQ(device->CreateStateBlock(D3DSBT_ALL, &block), D3D_OK);

  ASSERT_EQ(device->SetRenderState(D3DRS_ZENABLE, TRUE), D3D_OK);
  ASSERT_EQ(device->SetTexture(0, nullptr), D3D_OK);
  const D3DMATRIX other = Translation(-1.0f);
  ASSERT_EQ(device->SetTransform(D3DTS_WORLD, &other), D3D_OK);
  ASSERT_EQ(block->Apply(), D3D_OK);

  DWORD value = 0;
  ASSERT_EQ(device->GetRenderState(D3DRS_ZENABLE, &value), D3D_OK);
  EXPECT_EQ(value, DWORD(FALSE));
  IDirect3DBaseTexture9* bound = nullptr;
  ASSERT_EQ(device->GetTexture(0, &bound), D3D_OK);
  // The texture is compared through its base interface, and GetTexture added a reference that is
  // released below.
  EXPECT_EQ(bound, static_cast<IDirect3DBaseTexture9*>(texture));
  bound->Release();
  D3DMATRIX read;
  ASSERT_EQ(device->GetTransform(D3DTS_WORLD, &read), D3D_OK);
  EXPECT_EQ(read._41, 3.0f);

  // Capture takes the current values into the same block.
  ASSERT_EQ(device->SetRenderState(D3DRS_ZENABLE, TRUE), D3D_OK);
  // Capture overwrites the values stored in the block with the current ones. The next Apply
  // therefore restores TRUE, not the FALSE taken at creation.
  ASSERT_EQ(block->Capture(), D3D_OK);
  ASSERT_EQ(device->SetRenderState(D3DRS_ZENABLE, FALSE), D3D_OK);
  ASSERT_EQ(block->Apply(), D3D_OK);
  ASSERT_EQ(device->GetRenderState(D3DRS_ZENABLE, &value), D3D_OK);
  EXPECT_EQ(value, DWORD(TRUE));

  ASSERT_EQ(device->SetTexture(0, nullptr), D3D_OK);
  texture->Release();  // the block keeps it alive
  // The texture's last reference was held by the block, so releasing the block frees both. Release
  // returns the block's own count, 0.
  EXPECT_EQ(block->Release(), 0u);
}

TEST_F(StateBlockTest, StateBlocksLeaveRenderTargetsAlone) {
  IDirect3DStateBlock9* block = nullptr;
  ASSERT_EQ(device->CreateStateBlock(D3DSBT_ALL, &block), D3D_OK);
  IDirect3DSurface9* target = RenderTarget(32, 32);
  ASSERT_EQ(device->SetRenderTarget(0, target), D3D_OK);
  // The block was created while the back buffer was bound. Binding the 32x32 target shrank the
  // viewport to 32 wide, and Apply brings back the captured 640 width without touching the target
  // binding.
  ASSERT_EQ(block->Apply(), D3D_OK);
  IDirect3DSurface9* bound = nullptr;
  ASSERT_EQ(device->GetRenderTarget(0, &bound), D3D_OK);
  EXPECT_EQ(bound, target);
  D3DVIEWPORT9 viewport;
  ASSERT_EQ(device->GetViewport(&viewport), D3D_OK);
  EXPECT_EQ(viewport.Width, 640u);  // the viewport is state; the target is not
  bound->Release();
  IDirect3DSurface9* back = nullptr;
  ASSERT_EQ(device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back), D3D_OK);
  // Rebinding the back buffer unbinds the 32x32 target, so its release below is final.
  ASSERT_EQ(device->SetRenderTarget(0, back), D3D_OK);
  back->Release();
  target->Release();
  block->Release();
}

TEST_F(StateBlockTest, RecordedBlockHoldsOnlyWhatWasSetAndDoesNotChangeTheDevice) {
  ASSERT_EQ(device->BeginStateBlock(), D3D_OK);
  // Recording cannot be nested, so a second BeginStateBlock is refused.
  EXPECT_EQ(device->BeginStateBlock(), D3DERR_INVALIDCALL);
  ASSERT_EQ(device->SetRenderState(D3DRS_LIGHTING, FALSE), D3D_OK);
  DWORD value = 0;
  ASSERT_EQ(device->GetRenderState(D3DRS_LIGHTING, &value), D3D_OK);
  EXPECT_EQ(value, DWORD(TRUE));  // recording does not touch the device
  IDirect3DStateBlock9* block = nullptr;
  // The recorded block holds only the lighting state set while recording.
  ASSERT_EQ(device->EndStateBlock(&block), D3D_OK);

  ASSERT_EQ(device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE), D3D_OK);
  // Applying sets lighting to FALSE and leaves the later cull mode of NONE in place, because the
  // block holds no cull mode.
  ASSERT_EQ(block->Apply(), D3D_OK);
  ASSERT_EQ(device->GetRenderState(D3DRS_LIGHTING, &value), D3D_OK);
  EXPECT_EQ(value, DWORD(FALSE));
  ASSERT_EQ(device->GetRenderState(D3DRS_CULLMODE, &value), D3D_OK);
  EXPECT_EQ(value, DWORD(D3DCULL_NONE));
  block->Release();
}

TEST_F(StateBlockTest, PixelAndVertexBlocksSplitTheRenderStates) {
  IDirect3DStateBlock9* pixel = nullptr;
  IDirect3DStateBlock9* vertex = nullptr;
  // Both blocks capture the default states at creation: alpha blending FALSE and lighting TRUE.
  ASSERT_EQ(device->CreateStateBlock(D3DSBT_PIXELSTATE, &pixel), D3D_OK);
  ASSERT_EQ(device->CreateStateBlock(D3DSBT_VERTEXSTATE, &vertex), D3D_OK);
  ASSERT_EQ(device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE), D3D_OK);
  ASSERT_EQ(device->SetRenderState(D3DRS_LIGHTING, FALSE), D3D_OK);
  // The pixel block restores alpha blending to FALSE but holds no lighting state, so lighting
  // stays FALSE.
  ASSERT_EQ(pixel->Apply(), D3D_OK);
  DWORD blend = 0, lighting = 0;
  device->GetRenderState(D3DRS_ALPHABLENDENABLE, &blend);
  device->GetRenderState(D3DRS_LIGHTING, &lighting);
  EXPECT_EQ(blend, DWORD(FALSE));
  EXPECT_EQ(lighting, DWORD(FALSE));
  // The vertex block holds lighting and restores its captured TRUE.
  ASSERT_EQ(vertex->Apply(), D3D_OK);
  device->GetRenderState(D3DRS_LIGHTING, &lighting);
  EXPECT_EQ(lighting, DWORD(TRUE));
  pixel->Release();
  vertex->Release();
}

TEST_F(StateBlockTest, FvfAndDeclarationTravelTogether) {
  ASSERT_EQ(device->SetFVF(D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1), D3D_OK);
  IDirect3DStateBlock9* block = nullptr;
  ASSERT_EQ(device->CreateStateBlock(D3DSBT_ALL, &block), D3D_OK);
  // Setting an FVF also binds a vertex declaration built from it. XYZRHW with DIFFUSE gives a
  // POSITIONT element, a colour element and the end marker, three in all.
  ASSERT_EQ(device->SetFVF(D3DFVF_XYZRHW | D3DFVF_DIFFUSE), D3D_OK);
  IDirect3DVertexDeclaration9* declaration = nullptr;
  ASSERT_EQ(device->GetVertexDeclaration(&declaration), D3D_OK);
  ASSERT_NE(declaration, nullptr);
  D3DVERTEXELEMENT9 elements[MAXD3DDECLLENGTH];
  UINT count = 0;
  ASSERT_EQ(declaration->GetDeclaration(elements, &count), D3D_OK);
  EXPECT_EQ(count, 3u);  // position, colour, end
  EXPECT_EQ(elements[0].Usage, D3DDECLUSAGE_POSITIONT);
  declaration->Release();
  // The block captured the FVF XYZ|NORMAL|TEX1, and Apply restores it in place of the later one.
  ASSERT_EQ(block->Apply(), D3D_OK);
  DWORD fvf = 0;
  ASSERT_EQ(device->GetFVF(&fvf), D3D_OK);
  EXPECT_EQ(fvf, DWORD(D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1));
  block->Release();
}

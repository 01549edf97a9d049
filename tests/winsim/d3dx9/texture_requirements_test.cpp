// D3DXCheck*Requirements and D3DXCreate*Texture: defaults, rounding to the device's caps, format
// fallback, and the usage and pool rules.
#include <string>

#include "winsim/d3dx9/texture_fixture.h"

namespace {

// One row of the table: caps added to the default device, an optional size limit, the inputs given
// to both D3DXCheckTextureRequirements and D3DXCreateTexture, the expected result and the values
// both must arrive at.
struct RequirementCase {
  const char* name;
  uint32_t capsAdded;
  uint32_t maxSize;  // 0: the default configuration's
  UINT width, height, levels;
  DWORD usage;
  D3DFORMAT format;
  D3DPOOL pool;
  HRESULT result;
  UINT wantWidth, wantHeight, wantLevels;
  D3DFORMAT wantFormat;
};

// A full chain counts halvings down to 1 on the larger side. So 100x60 gives 100, 50, 25, 12, 6,
// 3, 1, which is 7 levels. 128x64 gives 8 levels, and the clamped 512x100 gives 10. Asking 10
// levels of 8x4 yields its 4. DXT5 rounds 5x9 up to whole 4-texel blocks, 8x12. Failing rows
// repeat their inputs as the wanted values.
const RequirementCase kRequirementCases[] = {
    {"BothDefaultAre256", 0, 0, D3DX_DEFAULT, D3DX_DEFAULT, D3DX_DEFAULT, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, D3D_OK,
     256, 256, 9, D3DFMT_A8R8G8B8},
    {"OneDefaultFollowsTheOther", 0, 0, 64, D3DX_DEFAULT, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, D3D_OK, 64, 64, 1,
     D3DFMT_A8R8G8B8},
    {"NonPow2DefaultIs256Too", 0, 0, D3DX_DEFAULT_NONPOW2, D3DX_DEFAULT_NONPOW2, 1, 0, D3DFMT_A8R8G8B8,
     D3DPOOL_MANAGED, D3D_OK, 256, 256, 1, D3DFMT_A8R8G8B8},
    {"ZeroIsOne", 0, 0, 0, 0, 0, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, D3D_OK, 1, 1, 1, D3DFMT_A8R8G8B8},
    {"NonPow2KeptWithoutThePow2Cap", 0, 0, 100, 60, 0, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, D3D_OK, 100, 60, 7,
     D3DFMT_A8R8G8B8},
    {"Pow2CapRoundsUp", D3DPTEXTURECAPS_POW2, 0, 100, 60, 0, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, D3D_OK, 128, 64, 8,
     D3DFMT_A8R8G8B8},
    {"ConditionalKeepsOneLevel", D3DPTEXTURECAPS_POW2 | D3DPTEXTURECAPS_NONPOW2CONDITIONAL, 0, 100, 60, 1, 0,
     D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, D3D_OK, 100, 60, 1, D3DFMT_A8R8G8B8},
    {"ConditionalRoundsAChain", D3DPTEXTURECAPS_POW2 | D3DPTEXTURECAPS_NONPOW2CONDITIONAL, 0, 100, 60, 2, 0,
     D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, D3D_OK, 128, 64, 2, D3DFMT_A8R8G8B8},
    {"SquareOnlyTakesTheLarger", D3DPTEXTURECAPS_SQUAREONLY, 0, 32, 8, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED,
     D3D_OK, 32, 32, 1, D3DFMT_A8R8G8B8},
    {"ClampedToTheMaximum", 0, 512, 2000, 100, 0, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, D3D_OK, 512, 100, 10,
     D3DFMT_A8R8G8B8},
    {"TooManyLevelsAreTheFullChain", 0, 0, 8, 4, 10, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, D3D_OK, 8, 4, 4,
     D3DFMT_A8R8G8B8},
    {"CompressedRoundsToBlocks", 0, 0, 5, 9, 1, 0, D3DFMT_DXT5, D3DPOOL_MANAGED, D3D_OK, 8, 12, 1, D3DFMT_DXT5},
    {"UnknownFormatIsA8R8G8B8", 0, 0, 4, 4, 1, 0, D3DFMT_UNKNOWN, D3DPOOL_MANAGED, D3D_OK, 4, 4, 1, D3DFMT_A8R8G8B8},
    {"PaletteFallsBackToA8R8G8B8", 0, 0, 4, 4, 1, 0, D3DFMT_P8, D3DPOOL_MANAGED, D3D_OK, 4, 4, 1, D3DFMT_A8R8G8B8},
    {"RenderTargetOfL8TakesAColourTarget", 0, 0, 4, 4, 1, D3DUSAGE_RENDERTARGET, D3DFMT_L8, D3DPOOL_DEFAULT, D3D_OK,
     4, 4, 1, D3DFMT_X8R8G8B8},
    {"RenderTargetOfR8G8B8IsX8R8G8B8", 0, 0, 4, 4, 1, D3DUSAGE_RENDERTARGET, D3DFMT_R8G8B8, D3DPOOL_DEFAULT, D3D_OK,
     4, 4, 1, D3DFMT_X8R8G8B8},
    {"DepthTexture", 0, 0, 4, 4, 1, D3DUSAGE_DEPTHSTENCIL, D3DFMT_D24S8, D3DPOOL_DEFAULT, D3D_OK, 4, 4, 1,
     D3DFMT_D24S8},
    {"AutoGenerationKeepsOneLevel", 0, 0, 16, 16, 0, D3DUSAGE_AUTOGENMIPMAP, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED,
     D3D_OK, 16, 16, 1, D3DFMT_A8R8G8B8},
    {"RenderTargetsNeedTheDefaultPool", 0, 0, 4, 4, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED,
     D3DERR_INVALIDCALL, 4, 4, 1, D3DFMT_A8R8G8B8},
    {"DepthStencilNeedsTheDefaultPool", 0, 0, 4, 4, 1, D3DUSAGE_DEPTHSTENCIL, D3DFMT_D24S8, D3DPOOL_SYSTEMMEM,
     D3DERR_INVALIDCALL, 4, 4, 1, D3DFMT_D24S8},
    {"DynamicIsNotManaged", 0, 0, 4, 4, 1, D3DUSAGE_DYNAMIC, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, D3DERR_INVALIDCALL,
     4, 4, 1, D3DFMT_A8R8G8B8},
    {"UnknownUsageBits", 0, 0, 4, 4, 1, D3DUSAGE_POINTS, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, D3DERR_INVALIDCALL, 4,
     4, 1, D3DFMT_A8R8G8B8},
    {"DepthFormatWithoutDepthUsage", 0, 0, 4, 4, 1, 0, D3DFMT_D24S8, D3DPOOL_MANAGED, D3DERR_NOTAVAILABLE, 4, 4, 1,
     D3DFMT_D24S8},
};

// Parameterised over kRequirementCases; each row runs on a device recreated for it.
class Requirements : public TextureTest, public ::testing::WithParamInterface<RequirementCase> {};

TEST_P(Requirements, RoundToTheDevice) {
  const RequirementCase& c = GetParam();
  winsim::DeviceConfig config = Caps(c.capsAdded);
  // A maxSize of 0 leaves the configuration's own width and height limits in place.
  if (c.maxSize) config.maxTextureWidth = config.maxTextureHeight = c.maxSize;
  Recreate(config);
  // These are copies because the check writes its results back through these pointers, while the
  // row's own values must stay the inputs for D3DXCreateTexture.
  UINT width = c.width, height = c.height, levels = c.levels;
  D3DFORMAT format = c.format;
  // On failing rows the wanted values equal the inputs, so the checks below then require the
  // outputs to come back as given.
  ASSERT_EQ(D3DXCheckTextureRequirements(device, &width, &height, &levels, c.usage, &format, c.pool), c.result);
  EXPECT_EQ(width, c.wantWidth);
  EXPECT_EQ(height, c.wantHeight);
  EXPECT_EQ(levels, c.wantLevels);
  EXPECT_EQ(format, c.wantFormat);

  // D3DXCreateTexture rounds the same way and the texture shows it.
  IDirect3DTexture9* texture = nullptr;
  // Given the unrounded row values, so the creation has to round them itself to match the check.
  ASSERT_EQ(D3DXCreateTexture(device, c.width, c.height, c.levels, c.usage, c.format, c.pool, &texture), c.result);
  // A failed creation must leave the out-pointer null, and there is nothing to release.
  if (FAILED(c.result)) {
    EXPECT_EQ(texture, nullptr);
    return;
  }
  D3DSURFACE_DESC desc{};
  ASSERT_EQ(texture->GetLevelDesc(0, &desc), D3D_OK);
  EXPECT_EQ(desc.Width, c.wantWidth);
  EXPECT_EQ(desc.Height, c.wantHeight);
  EXPECT_EQ(desc.Format, c.wantFormat);
  // The requested pool is expected back unchanged.
  EXPECT_EQ(desc.Pool, c.pool);
  EXPECT_EQ(texture->GetLevelCount(), c.wantLevels);
  EXPECT_EQ(texture->Release(), 0u);
}

// Each row's name becomes its test name, so names must be unique and usable as identifiers.
INSTANTIATE_TEST_SUITE_P(Table, Requirements, ::testing::ValuesIn(kRequirementCases),
                         [](const auto& info) { return std::string(info.param.name); });

using TextureRequirements = TextureTest;

TEST_F(TextureRequirements, NullOutValuesAreAllowedAndFormatsTheDeviceRefusesFallBack) {
  // With every output pointer null the call still succeeds, since it has nothing to round.
  EXPECT_EQ(D3DXCheckTextureRequirements(device, nullptr, nullptr, nullptr, 0, nullptr, D3DPOOL_MANAGED), D3D_OK);
  winsim::DeviceConfig config;
  // The device refuses both formats, so each check below must pick a fallback.
  config.unsupportedFormats = {D3DFMT_A8R8G8B8, D3DFMT_A16B16G16R16F};
  Recreate(config);
  D3DFORMAT format = D3DFMT_A8R8G8B8;
  ASSERT_EQ(D3DXCheckTextureRequirements(device, nullptr, nullptr, nullptr, 0, &format, D3DPOOL_MANAGED), D3D_OK);
  EXPECT_EQ(format, D3DFMT_A8B8G8R8) << "the same channels in another order";
  format = D3DFMT_A16B16G16R16F;
  ASSERT_EQ(D3DXCheckTextureRequirements(device, nullptr, nullptr, nullptr, 0, &format, D3DPOOL_MANAGED), D3D_OK);
  EXPECT_EQ(format, D3DFMT_A32B32G32R32F) << "floats stay floats, with more bits rather than fewer";
}

TEST_F(TextureRequirements, CubesAndVolumesFollowTheirOwnCaps) {
  // Only the cube and volume power-of-two caps are added; no 2D texture is involved here.
  Recreate(Caps(D3DPTEXTURECAPS_CUBEMAP_POW2 | D3DPTEXTURECAPS_VOLUMEMAP_POW2));
  UINT size = 20, levels = D3DX_DEFAULT;
  D3DFORMAT format = D3DFMT_X8R8G8B8;
  // 20 rounds up to 32, and its full chain 32, 16, 8, 4, 2, 1 has 6 levels.
  ASSERT_EQ(D3DXCheckCubeTextureRequirements(device, &size, &levels, 0, &format, D3DPOOL_MANAGED), D3D_OK);
  EXPECT_EQ(size, 32u);
  EXPECT_EQ(levels, 6u);
  // 3x5 rounds to 4x8, a default depth becomes 1, and levels 0 asks for the full chain of the
  // larger side (8, 4, 2, 1), which is 4 levels.
  UINT width = 3, height = 5, depth = D3DX_DEFAULT;
  levels = 0;
  ASSERT_EQ(D3DXCheckVolumeTextureRequirements(device, &width, &height, &depth, &levels, 0, &format,
                                               D3DPOOL_MANAGED),
            D3D_OK);
  EXPECT_EQ(width, 4u);
  EXPECT_EQ(height, 8u);
  EXPECT_EQ(depth, 1u);
  EXPECT_EQ(levels, 4u);
  width = 1000;
  // Only the width is asked for; the other outputs may be null.
  ASSERT_EQ(D3DXCheckVolumeTextureRequirements(device, &width, nullptr, nullptr, nullptr, 0, nullptr,
                                               D3DPOOL_MANAGED),
            D3D_OK);
  EXPECT_EQ(width, 512u) << "clamped to the largest volume extent";
  // Volumes are refused as render targets.
  EXPECT_EQ(D3DXCheckVolumeTextureRequirements(device, nullptr, nullptr, nullptr, nullptr, D3DUSAGE_RENDERTARGET,
                                               nullptr, D3DPOOL_DEFAULT),
            D3DERR_NOTAVAILABLE);

  // The second argument of Caps takes caps away. Without the cube cap, cube requirements are
  // unavailable, and without mipmapped volumes a full chain shrinks to one level.
  Recreate(Caps(0, D3DPTEXTURECAPS_CUBEMAP | D3DPTEXTURECAPS_MIPVOLUMEMAP));
  EXPECT_EQ(D3DXCheckCubeTextureRequirements(device, nullptr, nullptr, 0, nullptr, D3DPOOL_MANAGED),
            D3DERR_NOTAVAILABLE);
  levels = 0;
  ASSERT_EQ(D3DXCheckVolumeTextureRequirements(device, nullptr, nullptr, nullptr, &levels, 0, nullptr,
                                               D3DPOOL_MANAGED),
            D3D_OK);
  EXPECT_EQ(levels, 1u) << "no mipmapped volumes";
}

TEST_F(TextureRequirements, CreatedCubesAndVolumesHaveTheRoundedSizes) {
  IDirect3DCubeTexture9* cube = nullptr;
  // Default size for a render target in the default pool: 256 wide, with the 9 levels from 256
  // down to 1.
  ASSERT_EQ(D3DXCreateCubeTexture(device, D3DX_DEFAULT, D3DX_DEFAULT, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8,
                                  D3DPOOL_DEFAULT, &cube),
            D3D_OK);
  D3DSURFACE_DESC desc{};
  ASSERT_EQ(cube->GetLevelDesc(0, &desc), D3D_OK);
  EXPECT_EQ(desc.Width, 256u);
  EXPECT_EQ(desc.Usage, DWORD(D3DUSAGE_RENDERTARGET));
  EXPECT_EQ(cube->GetLevelCount(), 9u);
  EXPECT_EQ(cube->Release(), 0u);

  IDirect3DVolumeTexture9* volume = nullptr;
  // Levels 0 on 8x4x2 gives the chain 8, 4, 2, 1, so level 3 is 1 wide; the half-float format is
  // kept.
  ASSERT_EQ(D3DXCreateVolumeTexture(device, 8, 4, 2, 0, 0, D3DFMT_A16B16G16R16F, D3DPOOL_MANAGED, &volume), D3D_OK);
  D3DVOLUME_DESC volumeDesc{};
  ASSERT_EQ(volume->GetLevelDesc(3, &volumeDesc), D3D_OK);
  EXPECT_EQ(volumeDesc.Width, 1u);
  EXPECT_EQ(volumeDesc.Format, D3DFMT_A16B16G16R16F);
  EXPECT_EQ(volume->GetLevelCount(), 4u);
  EXPECT_EQ(volume->Release(), 0u);
}

TEST_F(TextureRequirements, BadArgumentsAndInjectedFaults) {
  // Seeded with a non-null value so the test can see the failure clear it.
  IDirect3DTexture9* texture = reinterpret_cast<IDirect3DTexture9*>(1);
  EXPECT_EQ(D3DXCreateTexture(nullptr, 4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture), D3DERR_INVALIDCALL);
  EXPECT_EQ(texture, nullptr) << "the out-pointer is cleared first";
  EXPECT_EQ(D3DXCreateTexture(device, 4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, nullptr), D3DERR_INVALIDCALL);
  EXPECT_EQ(D3DXCheckTextureRequirements(nullptr, nullptr, nullptr, nullptr, 0, nullptr, D3DPOOL_MANAGED),
            D3DERR_INVALIDCALL);
  // A pool value outside the enumeration.
  EXPECT_EQ(D3DXCreateTexture(device, 4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL(7), &texture), D3DERR_INVALIDCALL);

  // Each method is made to fail on its first call. Whether the failure arises in the entry point,
  // the device's texture creation or its caps query, the error comes back unchanged and the
  // out-pointer is null. ClearFaults starts each round with no leftover fault.
  for (const char* method : {"D3DXCreateTexture", "IDirect3DDevice9::CreateTexture", "IDirect3DDevice9::GetDeviceCaps"}) {
    winsim::InjectFault(method, 1, E_OUTOFMEMORY);
    EXPECT_EQ(D3DXCreateTexture(device, 4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture), E_OUTOFMEMORY)
        << method;
    EXPECT_EQ(texture, nullptr);
    winsim::ClearFaults();
  }
  IDirect3DCubeTexture9* cube = nullptr;
  // Faults on the cube and volume entry points come back the same way, with another error code.
  winsim::InjectFault("D3DXCreateCubeTexture", 1, D3DERR_OUTOFVIDEOMEMORY);
  EXPECT_EQ(D3DXCreateCubeTexture(device, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &cube), D3DERR_OUTOFVIDEOMEMORY);
  IDirect3DVolumeTexture9* volume = nullptr;
  winsim::InjectFault("D3DXCreateVolumeTexture", 1, D3DERR_OUTOFVIDEOMEMORY);
  EXPECT_EQ(D3DXCreateVolumeTexture(device, 4, 4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &volume),
            D3DERR_OUTOFVIDEOMEMORY);
  // Even a check with every output null returns the injected error.
  winsim::InjectFault("D3DXCheckTextureRequirements", 1, E_FAIL);
  EXPECT_EQ(D3DXCheckTextureRequirements(device, nullptr, nullptr, nullptr, 0, nullptr, D3DPOOL_MANAGED), E_FAIL);
}

}  // namespace

// Mip chains from files: box-filtered levels, a DDS file's own levels, cube and volume DDS
// files, DXT blocks kept or decoded, and D3DXFilterTexture.
#include "winsim/d3dx9/texture_file_fixture.h"

namespace {

using TextureMips = TextureFileTest;
using imagewriter::Put32;

TEST_F(TextureMips, LevelsAreBoxFilteredFromTheLevelAbove) {
  // Quadrants of 2x2 pixels whose averages are whole numbers.
  const std::vector<uint32_t> argb = {
      0xff000000, 0xff400000, 0xff008000, 0xff008000,  //
      0xff800000, 0xffc00000, 0xff008000, 0xff008000,  //
      0x00000000, 0x00000000, 0xff0000f0, 0xff000010,  //
      0x00000000, 0x00000000, 0xff000010, 0xff0000f0,
  };
  const std::string path = File("mips.png", imagewriter::Png({4, 4, argb}, true));
  IDirect3DTexture9* texture = nullptr;
  // Default levels on a 4x4 image give the full chain 4x4, 2x2, 1x1, which is 3 levels.
  ASSERT_EQ(D3DXCreateTextureFromFileExA(device, path.c_str(), D3DX_DEFAULT, D3DX_DEFAULT, D3DX_DEFAULT, 0,
                                         D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, D3DX_DEFAULT, D3DX_DEFAULT, 0, nullptr,
                                         nullptr, &texture),
            D3D_OK);
  ASSERT_EQ(texture->GetLevelCount(), 3u);
  EXPECT_EQ(Argb(texture, 0), argb);
  // Each level-1 texel is the plain mean of one quadrant. Top-left red is (0 + 0x40 + 0x80 + 0xc0)
  // / 4 = 0x60. Top-right green is 0x80. Bottom-left is transparent black. Bottom-right blue is
  // (0xf0 + 0x10 + 0x10 + 0xf0) / 4 = 0x80.
  EXPECT_EQ(Argb(texture, 1), (std::vector<uint32_t>{0xff600000, 0xff008000, 0x00000000, 0xff000080}));
  // Level 2 averages level 1. Alpha is 3 × 0xff / 4 = 191.25, truncated to 0xbf. Red is 0x60 / 4 =
  // 0x18, and green and blue are 0x80 / 4 = 0x20. The transparent quadrant still pulls the colour
  // down, so colour is not weighted by alpha.
  EXPECT_EQ(Argb(texture, 2), (std::vector<uint32_t>{0xbf182020}));

  // No mip filter: the levels below the file's stay as created.
  EXPECT_EQ(texture->Release(), 0u);
  // A MipLevels of 0 also asks for the full chain of 3 levels.
  ASSERT_EQ(D3DXCreateTextureFromFileExA(device, path.c_str(), D3DX_DEFAULT, D3DX_DEFAULT, 0, 0, D3DFMT_A8R8G8B8,
                                         D3DPOOL_MANAGED, D3DX_DEFAULT, D3DX_FILTER_NONE, 0, nullptr, nullptr,
                                         &texture),
            D3D_OK);
  EXPECT_EQ(Argb(texture, 2), (std::vector<uint32_t>{0}));
  // D3DXFilterTexture fills them afterwards.
  ASSERT_EQ(D3DXFilterTexture(texture, nullptr, 0, D3DX_DEFAULT), D3D_OK);
  EXPECT_EQ(Argb(texture, 2), (std::vector<uint32_t>{0xbf182020}));
  // Source level 3 does not exist in a texture with levels 0 to 2.
  EXPECT_EQ(D3DXFilterTexture(texture, nullptr, 3, D3DX_DEFAULT), D3DERR_INVALIDCALL);
  EXPECT_EQ(texture->Release(), 0u);
}

TEST_F(TextureMips, ADdsFileBringsItsOwnLevels) {
  imagewriter::Dds dds;
  dds.width = 4, dds.height = 4, dds.levels = 2;
  // 16 pixels fill the 4x4 level 0 and 4 pixels fill the 2x2 level 1.
  dds.data = Fill(16, 0xff112233) + Fill(4, 0xff445566);  // level 1 is not the average of level 0
  const std::string path = File("levels.dds", imagewriter::WriteDds(dds));
  D3DXIMAGE_INFO info{};
  IDirect3DTexture9* texture = nullptr;
  // Default levels still give the full 3-level chain, even though the file holds only 2.
  ASSERT_EQ(D3DXCreateTextureFromFileExA(device, path.c_str(), D3DX_DEFAULT, D3DX_DEFAULT, D3DX_DEFAULT, 0,
                                         D3DFMT_UNKNOWN, D3DPOOL_MANAGED, D3DX_DEFAULT, D3DX_DEFAULT, 0, &info,
                                         nullptr, &texture),
            D3D_OK);
  EXPECT_EQ(info.MipLevels, 2u);
  ASSERT_EQ(texture->GetLevelCount(), 3u);
  EXPECT_EQ(Argb(texture, 1), std::vector<uint32_t>(4, 0xff445566));
  EXPECT_EQ(Argb(texture, 2), std::vector<uint32_t>(1, 0xff445566)) << "generated from the file's last level";
  EXPECT_EQ(texture->Release(), 0u);

  // D3DX_FROM_FILE takes exactly the file's level count.
  ASSERT_EQ(D3DXCreateTextureFromFileExA(device, path.c_str(), D3DX_DEFAULT, D3DX_DEFAULT, D3DX_FROM_FILE, 0,
                                         D3DFMT_UNKNOWN, D3DPOOL_MANAGED, D3DX_DEFAULT, D3DX_DEFAULT, 0, nullptr,
                                         nullptr, &texture),
            D3D_OK);
  EXPECT_EQ(texture->GetLevelCount(), 2u);
  EXPECT_EQ(texture->Release(), 0u);
}

TEST_F(TextureMips, CubeDdsFilesFillEveryFace) {
  imagewriter::Dds dds;
  dds.width = 2, dds.height = 2, dds.levels = 2, dds.cube = true;
  const uint32_t colours[6] = {0xffff0000, 0xff00ff00, 0xff0000ff, 0xffffff00, 0xff00ffff, 0xffff00ff};
  // Data runs face by face, each face's 2x2 level followed by its 1x1 level. Masking each
  // channel's top bit turns 0xff into 0x7f, so level 1 cannot be mistaken for an average of level
  // 0.
  for (uint32_t c : colours) dds.data += Fill(4, c) + Fill(1, c & 0xff7f7f7f);
  const std::string path = File("cube.dds", imagewriter::WriteDds(dds));
  D3DXIMAGE_INFO info{};
  ASSERT_EQ(D3DXGetImageInfoFromFileA(path.c_str(), &info), D3D_OK);
  EXPECT_EQ(info.ResourceType, D3DRTYPE_CUBETEXTURE);
  IDirect3DCubeTexture9* cube = nullptr;
  ASSERT_EQ(D3DXCreateCubeTextureFromFileA(device, path.c_str(), &cube), D3D_OK);
  ASSERT_EQ(cube->GetLevelCount(), 2u);
  // Only the first texel of each face and level is compared, which is enough to show the face
  // order and the level order.
  for (UINT face = 0; face < 6; ++face) {
    for (UINT level = 0; level < 2; ++level) {
      D3DLOCKED_RECT locked{};
      ASSERT_EQ(cube->LockRect(D3DCUBEMAP_FACES(face), level, &locked, nullptr, D3DLOCK_READONLY), D3D_OK);
      uint32_t value;
      std::memcpy(&value, locked.pBits, 4);
      EXPECT_EQ(value, level ? colours[face] & 0xff7f7f7f : colours[face]) << face << "/" << level;
      cube->UnlockRect(D3DCUBEMAP_FACES(face), level);
    }
  }
  EXPECT_EQ(cube->Release(), 0u);

  // A plain image is not a cube map, and a cube map is not a plain texture.
  const std::string flat = File("flat.png", imagewriter::Png({2, 2, std::vector<uint32_t>(4, 0xff000000)}, false));
  EXPECT_EQ(D3DXCreateCubeTextureFromFileA(device, flat.c_str(), &cube), D3DXERR_INVALIDDATA);
  EXPECT_EQ(cube, nullptr);
  IDirect3DTexture9* texture = nullptr;
  EXPECT_EQ(D3DXCreateTextureFromFileA(device, path.c_str(), &texture), D3DXERR_INVALIDDATA);
  EXPECT_EQ(texture, nullptr);
}

TEST_F(TextureMips, VolumeDdsFilesAndFlatImagesAsVolumes) {
  imagewriter::Dds dds;
  dds.width = 2, dds.height = 2, dds.depth = 2, dds.levels = 2, dds.volume = true;
  // Level 0 is two 2x2 slices, the front black and the back 0xff0000fe. Level 1 is the file's
  // single 1x1x1 pixel.
  dds.data = Fill(4, 0xff000000) + Fill(4, 0xff0000fe) + Fill(1, 0xff00ff00);
  const std::string path = File("volume.dds", imagewriter::WriteDds(dds));
  IDirect3DVolumeTexture9* volume = nullptr;
  D3DXIMAGE_INFO info{};
  ASSERT_EQ(D3DXCreateVolumeTextureFromFileExA(device, path.c_str(), D3DX_DEFAULT, D3DX_DEFAULT, D3DX_DEFAULT,
                                               D3DX_DEFAULT, 0, D3DFMT_UNKNOWN, D3DPOOL_MANAGED, D3DX_DEFAULT,
                                               D3DX_DEFAULT, 0, &info, nullptr, &volume),
            D3D_OK);
  EXPECT_EQ(info.Depth, 2u);
  EXPECT_EQ(info.ResourceType, D3DRTYPE_VOLUMETEXTURE);
  ASSERT_EQ(volume->GetLevelCount(), 2u);
  D3DLOCKED_BOX box{};
  ASSERT_EQ(volume->LockBox(0, &box, nullptr, D3DLOCK_READONLY), D3D_OK);
  uint32_t back, front;
  std::memcpy(&front, box.pBits, 4);
  // The back slice begins SlicePitch bytes after the front one, whatever the row pitch is.
  std::memcpy(&back, static_cast<uint8_t*>(box.pBits) + box.SlicePitch, 4);
  EXPECT_EQ(front, 0xff000000u);
  EXPECT_EQ(back, 0xff0000feu);
  volume->UnlockBox(0);
  ASSERT_EQ(volume->LockBox(1, &box, nullptr, D3DLOCK_READONLY), D3D_OK);
  std::memcpy(&front, box.pBits, 4);
  EXPECT_EQ(front, 0xff00ff00u) << "the file's level, not an average";
  volume->UnlockBox(1);
  EXPECT_EQ(volume->Release(), 0u);

  // A 2D image is a volume of depth one; mip levels average whole 2x2x2 boxes.
  const std::string flat = File("flat.bmp", imagewriter::Bmp({2, 2, {0xff000000, 0xff000000, 0xff0000fe, 0xff0000fe}}, 24));
  // A MipLevels of 0 on a 2x2 image of depth 1 gives 2 levels: 2x2x1, then 1x1x1.
  ASSERT_EQ(D3DXCreateVolumeTextureFromFileExA(device, flat.c_str(), D3DX_DEFAULT, D3DX_DEFAULT, D3DX_DEFAULT, 0, 0,
                                               D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, D3DX_DEFAULT, D3DX_DEFAULT, 0,
                                               nullptr, nullptr, &volume),
            D3D_OK);
  D3DVOLUME_DESC desc{};
  volume->GetLevelDesc(0, &desc);
  EXPECT_EQ(desc.Depth, 1u);
  EXPECT_EQ(volume->GetLevelCount(), 2u);
  EXPECT_EQ(volume->Release(), 0u);
}

TEST_F(TextureMips, DxtBlocksAreKeptOrDecoded) {
  // One 4x4 DXT1 block: red and blue end points; rows of indices 0, 1, 2, 3.
  std::string block;
  imagewriter::Put16(&block, 0xf800);
  imagewriter::Put16(&block, 0x001f);
  // Put32 writes the bytes 0x00, 0x55, 0xaa, 0xff for rows 0 to 3. Each byte packs four 2-bit
  // indices, which are all 0, all 1, all 2 and all 3 respectively.
  Put32(&block, 0xffaa5500);
  imagewriter::Dds dds;
  dds.width = 4, dds.height = 4, dds.levels = 1, dds.fourCC = imagewriter::FourCC("DXT1");
  dds.data = block;
  const std::string path = File("block.dds", imagewriter::WriteDds(dds));

  IDirect3DTexture9* texture = nullptr;
  // D3DFMT_UNKNOWN keeps the file's DXT1, so the block's 8 bytes must come back unchanged.
  ASSERT_EQ(D3DXCreateTextureFromFileExA(device, path.c_str(), D3DX_DEFAULT, D3DX_DEFAULT, 1, 0, D3DFMT_UNKNOWN,
                                         D3DPOOL_MANAGED, D3DX_DEFAULT, D3DX_DEFAULT, 0, nullptr, nullptr, &texture),
            D3D_OK);
  D3DSURFACE_DESC desc{};
  texture->GetLevelDesc(0, &desc);
  EXPECT_EQ(desc.Format, D3DFMT_DXT1) << "kept compressed";
  D3DLOCKED_RECT locked{};
  ASSERT_EQ(texture->LockRect(0, &locked, nullptr, D3DLOCK_READONLY), D3D_OK);
  EXPECT_EQ(std::string(static_cast<const char*>(locked.pBits), 8), block);
  texture->UnlockRect(0);
  EXPECT_EQ(texture->Release(), 0u);

  ASSERT_EQ(D3DXCreateTextureFromFileExA(device, path.c_str(), D3DX_DEFAULT, D3DX_DEFAULT, 1, 0, D3DFMT_A8R8G8B8,
                                         D3DPOOL_MANAGED, D3DX_DEFAULT, D3DX_DEFAULT, 0, nullptr, nullptr, &texture),
            D3D_OK);
  const std::vector<uint32_t> argb = Argb(texture);
  // Since 0xf800 > 0x001f, the block is in four-colour mode. Index 0 is red, and index 1 is blue.
  // Index 2 is two thirds red and one third blue (0xaa, 0x55), and index 3 is the reverse.
  // argb[4k] is the first pixel of row k.
  EXPECT_EQ(argb[0], 0xffff0000u);
  EXPECT_EQ(argb[4], 0xff0000ffu);
  EXPECT_EQ(argb[8], 0xffaa0055u);
  EXPECT_EQ(argb[12], 0xff5500aau);
  EXPECT_EQ(texture->Release(), 0u);

  // A PNG asked for as DXT5 is compressed: one opaque red block.
  const std::string red = File("red.png", imagewriter::Png({4, 4, std::vector<uint32_t>(16, 0xffff0000)}, true));
  ASSERT_EQ(D3DXCreateTextureFromFileExA(device, red.c_str(), D3DX_DEFAULT, D3DX_DEFAULT, 1, 0, D3DFMT_DXT5,
                                         D3DPOOL_MANAGED, D3DX_DEFAULT, D3DX_DEFAULT, 0, nullptr, nullptr, &texture),
            D3D_OK);
  ASSERT_EQ(texture->LockRect(0, &locked, nullptr, D3DLOCK_READONLY), D3D_OK);
  // A 4x4 image fills exactly one 16-byte DXT5 block, so exactly those 16 bytes are compared.
  const std::string expected("\xff\xff\0\0\0\0\0\0\0\xf8\0\xf8\0\0\0\0", 16);
  EXPECT_EQ(std::string(static_cast<const char*>(locked.pBits), 16), expected);
  texture->UnlockRect(0);
  EXPECT_EQ(texture->Release(), 0u);
}

}  // namespace

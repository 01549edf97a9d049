// Texture-loading tests: image files written into a fresh folder per test, and the pixels of
// loaded levels read back through LockRect.
#pragma once

#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "support/image_writers.h"
#include "winsim/d3dx9/texture_fixture.h"

class TextureFileTest : public TextureTest {
 protected:
  void SetUp() override {
    TextureTest::SetUp();
    folder_ = std::filesystem::path(::testing::TempDir()) /
              ("wtex_" + std::to_string(::getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_);
  }
  void TearDown() override {
    std::filesystem::remove_all(folder_);
    TextureTest::TearDown();
  }

  // Writes the file and returns its Windows path.
  std::string File(const std::string& name, const std::string& bytes) {
    const std::filesystem::path path = folder_ / name;
    EXPECT_TRUE(imagewriter::WriteFile(path.string(), bytes));
    return winsim::ToWindowsPath(path.string());
  }

  // Level `level` of a lockable 32-bit or L8 texture as 0xAARRGGBB, rows top to bottom.
  static std::vector<uint32_t> Argb(IDirect3DTexture9* texture, UINT level = 0) {
    D3DSURFACE_DESC desc{};
    EXPECT_EQ(texture->GetLevelDesc(level, &desc), D3D_OK);
    D3DLOCKED_RECT locked{};
    EXPECT_EQ(texture->LockRect(level, &locked, nullptr, D3DLOCK_READONLY), D3D_OK);
    std::vector<uint32_t> out;
    for (UINT y = 0; y < desc.Height; ++y) {
      const uint8_t* row = static_cast<const uint8_t*>(locked.pBits) + size_t(locked.Pitch) * y;
      for (UINT x = 0; x < desc.Width; ++x) {
        if (desc.Format == D3DFMT_L8) {
          out.push_back(0xff000000u | row[x] * 0x010101u);
        } else {
          uint32_t value;
          std::memcpy(&value, row + 4 * x, 4);
          out.push_back(value);
        }
      }
    }
    texture->UnlockRect(level);
    return out;
  }

  static imagewriter::Pixels Image(uint32_t width, uint32_t height, std::vector<uint32_t> argb) {
    return {width, height, std::move(argb)};
  }

  // A little-endian A8R8G8B8 DDS surface filled with one colour.
  static std::string Fill(uint32_t pixels, uint32_t argb) {
    std::string out;
    for (uint32_t i = 0; i < pixels; ++i) imagewriter::Put32(&out, argb);
    return out;
  }

 private:
  std::filesystem::path folder_;
};

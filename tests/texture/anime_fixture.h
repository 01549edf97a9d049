// Test fixture for the animated textures: a device, image files written by the fixture writers
// into a folder of the test's own, and texels read back from textures. Every test ends with no
// Direct3D object and no GDI+ object alive.
#pragma once

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <winsim/control.h>

#include "platform/ComPtr.h"
#include "platform/api.h"
#include "support/apng_writer.h"
#include "support/gif_writer.h"
#include "support/live_objects.h"

class AnimeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    static std::atomic<int> counter{0};
    folder_ = std::filesystem::temp_directory_path() /
              ("fennivar-anime-" + std::to_string(getpid()) + "-" + std::to_string(++counter));
    std::filesystem::create_directories(folder_);
    winsim::ClearFaults();
    d3d_.Attach(Direct3DCreate9(D3D_SDK_VERSION));
    ASSERT_TRUE(d3d_);
    ASSERT_EQ(d3d_->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, nullptr, D3DCREATE_SOFTWARE_VERTEXPROCESSING,
                                 &params_, device_.ReleaseAndGetAddressOf()),
              D3D_OK);
  }

  void TearDown() override {
    device_.Reset();
    d3d_.Reset();
    winsim::ClearFaults();
    EXPECT_TRUE(NoLiveDirect3DObjects());
    EXPECT_EQ(winsim::LiveGdiplusObjects(), 0);
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }

  IDirect3DDevice9* Device() const { return device_.Get(); }

  // Writes `bytes` to `name` in the test's folder; the file's Windows path.
  std::string WriteFile(const std::string& name, const std::string& bytes) {
    std::ofstream(folder_ / name, std::ios::binary) << bytes;
    return Path(name);
  }
  std::string Path(const std::string& name) const { return winsim::ToWindowsPath((folder_ / name).string()); }
  std::string Gif(const std::string& name, const gifwriter::Gif& gif) { return WriteFile(name, gifwriter::Write(gif)); }
  std::string Png(const std::string& name, const std::vector<apngwriter::Chunk>& chunks) {
    return WriteFile(name, apngwriter::Write(chunks));
  }

  // The texel (x, y) of level 0 as 0xAARRGGBB.
  static uint32_t Texel(IDirect3DTexture9* texture, UINT x, UINT y) {
    D3DLOCKED_RECT locked{};
    if (!texture || FAILED(texture->LockRect(0, &locked, nullptr, D3DLOCK_READONLY))) return 0xDEADBEEF;
    uint32_t value = 0;
    std::memcpy(&value, static_cast<const uint8_t*>(locked.pBits) + y * locked.Pitch + x * 4, 4);
    texture->UnlockRect(0);
    return value;
  }
  static void SetTexel(IDirect3DTexture9* texture, UINT x, UINT y, uint32_t value) {
    D3DLOCKED_RECT locked{};
    ASSERT_EQ(texture->LockRect(0, &locked, nullptr, 0), D3D_OK);
    std::memcpy(static_cast<uint8_t*>(locked.pBits) + y * locked.Pitch + x * 4, &value, 4);
    texture->UnlockRect(0);
  }
  static D3DPOOL Pool(IDirect3DTexture9* texture) {
    D3DSURFACE_DESC desc{};
    texture->GetLevelDesc(0, &desc);
    return desc.Pool;
  }

  // The device loses its default-pool resources and is reset: only possible once none is alive.
  HRESULT ResetDevice() {
    winsim::SetDeviceLost(Device(), true);
    winsim::SetDeviceLost(Device(), false);
    D3DPRESENT_PARAMETERS params = params_;
    return Device()->Reset(&params);
  }

 private:
  static inline D3DPRESENT_PARAMETERS params_ = [] {
    D3DPRESENT_PARAMETERS p{};
    p.Windowed = TRUE;
    p.SwapEffect = D3DSWAPEFFECT_DISCARD;
    p.BackBufferFormat = D3DFMT_UNKNOWN;
    return p;
  }();
  std::filesystem::path folder_;
  ComPtr<IDirect3D9> d3d_;
  ComPtr<IDirect3DDevice9> device_;
};

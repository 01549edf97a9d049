// Effects compiled from effect text on a fresh device: from memory, or from files written to a
// temporary folder. Every effect the fixture made is released before the device, and the test
// fails if any Direct3D object outlives it.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>
#include <winsim/control.h>
#include <winsim/d3dx9.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "winsim/d3d9/device_fixture.h"

class EffectSourceTest : public DeviceTest {
 protected:
  void SetUp() override {
    DeviceTest::SetUp();
    static std::atomic<int> counter{0};
    folder_ = std::filesystem::temp_directory_path() /
              ("winsim-effects-" + std::to_string(getpid()) + "-" + std::to_string(++counter));
    std::filesystem::create_directories(folder_);
  }

  void TearDown() override {
    for (ID3DXEffect* effect : effects_) effect->Release();
    effects_.clear();
    for (ID3DXEffectPool* pool : pools_) pool->Release();
    pools_.clear();
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
    DeviceTest::TearDown();
  }

  // The compiler's text of a buffer (empty for none), released.
  static std::string Text(ID3DXBuffer* buffer) {
    if (!buffer) return {};
    std::string text(static_cast<const char*>(buffer->GetBufferPointer()));
    buffer->Release();
    return text;
  }

  // `source` compiled from memory; null (and a test failure) when it does not compile.
  ID3DXEffect* Compile(const std::string& source, ID3DXEffectPool* pool = nullptr, DWORD flags = 0) {
    ID3DXEffect* effect = nullptr;
    ID3DXBuffer* errors = nullptr;
    const HRESULT hr = D3DXCreateEffect(device, source.data(), UINT(source.size()), nullptr, nullptr, flags, pool,
                                        &effect, &errors);
    const std::string messages = Text(errors);
    EXPECT_EQ(hr, D3D_OK) << messages;
    if (effect) effects_.push_back(effect);
    return effect;
  }

  // The failure of `source`: its HRESULT, and its messages in `messages`.
  HRESULT Fail(const std::string& source, std::string* messages, ID3DXEffectPool* pool = nullptr) {
    ID3DXEffect* effect = nullptr;
    ID3DXBuffer* errors = nullptr;
    const HRESULT hr = D3DXCreateEffect(device, source.data(), UINT(source.size()), nullptr, nullptr, 0, pool,
                                        &effect, &errors);
    EXPECT_EQ(effect, nullptr);
    if (effect) effects_.push_back(effect);
    *messages = Text(errors);
    return hr;
  }

  ID3DXEffectPool* NewPool() {
    ID3DXEffectPool* pool = nullptr;
    EXPECT_EQ(D3DXCreateEffectPool(&pool), D3D_OK);
    if (pool) pools_.push_back(pool);
    return pool;
  }

  // Keeps an effect made by the test itself until the end of the test.
  void Keep(ID3DXEffect* effect) {
    if (effect) effects_.push_back(effect);
  }

  // Writes `text` to `name` (which may name subfolders) and returns its Windows path.
  std::string Write(const std::string& name, const std::string& text) {
    const std::filesystem::path path = folder_ / name;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
    return winsim::ToWindowsPath(path.string());
  }

 private:
  std::filesystem::path folder_;
  std::vector<ID3DXEffect*> effects_;
  std::vector<ID3DXEffectPool*> pools_;
};

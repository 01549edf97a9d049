// Test fixture for loading effect files as the plug-in does: a device, the shared effect pool,
// effect files written to a temporary folder with chosen write times, and the log lines and
// message boxes each step produced. Every test ends with no Direct3D object alive.
#pragma once

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>
#include <utime.h>
#include <vector>

#include <winsim/control.h>

#include "diagnostics/LogStore.h"
#include "effect/AutoReload.h"
#include "effect/EffectCacheTable.h"
#include "effect/EffectData.h"
#include "effect/EffectLoading.h"
#include "effect/EffectUpdate.h"
#include "effect/SharedEffectResources.h"
#include "frame/PluginState.h"

class EffectFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    static std::atomic<int> counter{0};
    folder_ = std::filesystem::temp_directory_path() /
              ("fennivar-effect-files-" + std::to_string(getpid()) + "-" + std::to_string(++counter));
    std::filesystem::create_directories(folder_);
    winsim::ClearMessageBoxes();
    winsim::ClearFaults();
    winsim::SetClock(100000);
    winsim::SetDeviceConfig(Hardware());
    SetAutoReload(true);
    ClearEffectCacheTable();

    d3d_.Attach(Direct3DCreate9(D3D_SDK_VERSION));
    ASSERT_TRUE(d3d_);
    D3DPRESENT_PARAMETERS params{};
    params.Windowed = TRUE;
    params.SwapEffect = D3DSWAPEFFECT_DISCARD;
    params.BackBufferFormat = D3DFMT_UNKNOWN;
    params.EnableAutoDepthStencil = TRUE;
    params.AutoDepthStencilFormat = D3DFMT_D24S8;
    ASSERT_EQ(d3d_->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, nullptr, D3DCREATE_SOFTWARE_VERTEXPROCESSING,
                                 &params, device_.ReleaseAndGetAddressOf()),
              D3D_OK);
    ASSERT_EQ(D3DXCreateEffectPool(SharedResources().effectPool.ReleaseAndGetAddressOf()), D3D_OK);
    logMark_ = LogLines().size();
  }

  void TearDown() override {
    ClearEffectCacheTable();
    SharedResources().effectPool.Reset();
    SharedResources().auxRenderTarget.Reset();
    device_.Reset();
    d3d_.Reset();
    winsim::ClearFaults();
    winsim::SetDeviceConfig(winsim::DeviceConfig{});
    EXPECT_THAT(winsim::LiveObjects(), ::testing::IsEmpty());
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }

  // The device a test runs on; a fixture for other hardware overrides it.
  virtual winsim::DeviceConfig Hardware() const { return {}; }

  IDirect3DDevice9* Device() const { return device_.Get(); }

  // Writes `text` to `name` in the test folder with the write time `seconds` (Unix time) and
  // returns the file's Windows path.
  // Names are ANSI text (code page 932), as the narrow literals of the tests are.
  std::string Write(const std::string& name, const std::string& text, time_t seconds = 1'600'000'000) {
    { std::ofstream(HostPath(name), std::ios::binary) << text; }
    SetWriteTime(name, seconds);
    return Path(name);
  }
  void SetWriteTime(const std::string& name, time_t seconds) {
    utimbuf times{seconds, seconds};
    ASSERT_EQ(utime(HostPath(name).c_str(), &times), 0);
  }
  void Remove(const std::string& name) { std::filesystem::remove(HostPath(name)); }
  std::string Path(const std::string& name) const { return winsim::ToWindowsPath(HostPath(name).string()); }
  std::filesystem::path HostPath(const std::string& name) const { return folder_ / winsim::AnsiToUtf8(name); }

  std::unique_ptr<EffectData> NewEffect(const std::string& path, bool probeOnly = false) {
    return std::make_unique<EffectData>(device_.Get(), path, probeOnly);
  }

  // `source` written to a fresh file and loaded by LoadEffect for one subset; `rc` gets its result.
  std::unique_ptr<EffectData> Load(const std::string& source, int& rc, bool probeOnly = false) {
    const std::string path = Write("load" + std::to_string(++loads_) + ".fx", source);
    auto e = NewEffect(path, probeOnly);
    rc = LoadEffect(*e, 1);
    return e;
  }

  // The registered entry of the top-level parameter `name`, or null.
  static const ParameterEntry* Entry(const EffectData& e, const char* name) {
    if (!e.effect) return nullptr;
    auto it = e.parameters.find(e.effect->GetParameterByName(nullptr, name));
    return it == e.parameters.end() ? nullptr : &it->second;
  }

  // The names of e.techniques, in order.
  static std::vector<std::string> TechniqueNames(const EffectData& e) {
    std::vector<std::string> names;
    for (D3DXHANDLE t : e.techniques) {
      D3DXTECHNIQUE_DESC desc{};
      e.effect->GetTechniqueDesc(t, &desc);
      names.push_back(desc.Name ? desc.Name : "");
    }
    return names;
  }

  // One update; returns its result and stores `changed`.
  int Update(EffectData& e, int subsetCount = 1) { return UpdateEffect(e, subsetCount, changed_); }
  bool Changed() const { return changed_; }

  // A file the loaded effect `e` (at `path`) needs has just gone: the next check tolerates it, the
  // one after unloads the effect with one log line, and the checks after that stay quiet.
  void ExpectToleratedOnceThenUnloaded(EffectData& e, const std::string& path) {
    winsim::AdvanceClock(100);
    EXPECT_EQ(Update(e), 0);
    EXPECT_FALSE(Changed());
    EXPECT_TRUE(e.missingOnce);
    EXPECT_TRUE(e.effect);

    winsim::AdvanceClock(100);
    EXPECT_EQ(Update(e), 0);
    EXPECT_TRUE(Changed());
    EXPECT_FALSE(e.effect);
    EXPECT_THAT(NewLog(), ::testing::ElementsAre("Unload effect file: " + path, ""));

    winsim::AdvanceClock(100);
    EXPECT_EQ(Update(e), 0);
    EXPECT_FALSE(Changed());
  }

  // The log lines written since the previous call (or since the test started).
  std::vector<std::string> NewLog() {
    const auto& lines = LogLines();
    std::vector<std::string> fresh(lines.begin() + static_cast<std::ptrdiff_t>(logMark_), lines.end());
    logMark_ = lines.size();
    return fresh;
  }

  // The texts of the message boxes shown so far.
  static std::vector<std::string> Boxes() {
    std::vector<std::string> texts;
    for (const auto& box : winsim::MessageBoxes()) texts.push_back(box.text);
    return texts;
  }

 private:
  std::filesystem::path folder_;
  ComPtr<IDirect3D9> d3d_;
  ComPtr<IDirect3DDevice9> device_;
  size_t logMark_ = 0;
  int loads_ = 0;
  bool changed_ = false;
};

// A small effect that compiles on any shader model 2 device.
inline const char kPlainEffect[] =
    "float4x4 WorldViewProj : WORLDVIEWPROJECTION;\n"
    "float4 VS(float4 p : POSITION) : POSITION { return mul(p, WorldViewProj); }\n"
    "float4 PS() : COLOR { return float4(1, 1, 1, 1); }\n"
    "technique Main { pass P0 { VertexShader = compile vs_2_0 VS(); PixelShader = compile ps_2_0 PS(); } }\n";

// kPlainEffect preceded by `declarations` (parameters under test).
inline std::string EffectWith(const std::string& declarations) { return declarations + "\n" + kPlainEffect; }

// Test helper: effect text written to a file, compiled by D3DX on a fresh device and handed over
// in an EffectData, with its techniques in declaration order (as ParseEffect lists them).
// Every test ends with no Direct3D object alive.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>

#include <winsim/control.h>

#include "effect/EffectData.h"

class CompiledEffectTest : public ::testing::Test {
 protected:
  // Devices get shader model 3 unless a test lowers the pixel shader version first.
  void UseDevice(uint32_t pixelShaderVersion) {
    winsim::DeviceConfig config;
    config.pixelShaderVersion = pixelShaderVersion;
    winsim::SetDeviceConfig(config);
    device_.Reset();
  }

  void TearDown() override {
    device_.Reset();
    d3d_.Reset();
    winsim::SetDeviceConfig(winsim::DeviceConfig{});
    for (const std::string& object : winsim::LiveObjects()) ADD_FAILURE() << "still alive: " << object;
    std::error_code ignored;
    std::filesystem::remove_all(Folder(), ignored);
  }

  IDirect3DDevice9* Device() {
    if (!device_) {
      if (!d3d_) d3d_.Attach(Direct3DCreate9(D3D_SDK_VERSION));
      D3DPRESENT_PARAMETERS params{};
      params.Windowed = TRUE;
      params.SwapEffect = D3DSWAPEFFECT_DISCARD;
      params.BackBufferFormat = D3DFMT_UNKNOWN;
      params.EnableAutoDepthStencil = TRUE;
      params.AutoDepthStencilFormat = D3DFMT_D24S8;
      EXPECT_EQ(d3d_->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, nullptr,
                                   D3DCREATE_SOFTWARE_VERTEXPROCESSING, &params,
                                   device_.ReleaseAndGetAddressOf()),
                D3D_OK);
    }
    return device_.Get();
  }

  // Compiles `source`; a compile error fails the test and gives an EffectData without effect.
  std::unique_ptr<EffectData> Compile(const std::string& source) {
    std::filesystem::create_directories(Folder());
    static std::atomic<int> counter{0};
    const std::filesystem::path file = Folder() / ("effect" + std::to_string(++counter) + ".fx");
    std::ofstream(file, std::ios::binary) << source;
    const std::string path = winsim::ToWindowsPath(file.string());

    auto e = std::make_unique<EffectData>(Device(), path, false);
    ID3DXBuffer* errors = nullptr;
    ID3DXEffect* effect = nullptr;
    const HRESULT hr =
        D3DXCreateEffectFromFileA(Device(), path.c_str(), nullptr, nullptr, 0, nullptr, &effect, &errors);
    if (errors) {
      if (FAILED(hr)) ADD_FAILURE() << static_cast<const char*>(errors->GetBufferPointer());
      errors->Release();
    }
    EXPECT_EQ(hr, D3D_OK) << source;
    if (FAILED(hr)) return e;
    e->effect.Attach(effect);
    D3DXEFFECT_DESC desc{};
    effect->GetDesc(&desc);
    for (UINT i = 0; i < desc.Techniques; ++i) e->techniques.push_back(effect->GetTechnique(i));
    return e;
  }

  static D3DXHANDLE Technique(const EffectData& e, const char* name) {
    return e.effect ? e.effect->GetTechniqueByName(name) : nullptr;
  }

 private:
  static std::filesystem::path Folder() {
    return std::filesystem::temp_directory_path() / ("fennivar-effect-test-" + std::to_string(getpid()));
  }

  ComPtr<IDirect3D9> d3d_;
  ComPtr<IDirect3DDevice9> device_;
};

// Two trivial shaders for passes; compile them with any profile.
inline constexpr const char kShaders[] =
    "float4 VS(float4 p : POSITION) : POSITION { return p; }\n"
    "float4 PS() : COLOR { return float4(1, 1, 1, 1); }\n";

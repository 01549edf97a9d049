// Creating an ID3DXEffect from a generated 500-line effect file (preprocessing, parsing and
// building the effect) and cloning it, as the plug-in does for the first and the later users of
// one file.
#include <benchmark/benchmark.h>

#include <string>

#include "bench/generated_effect.h"

#include <winsim/control.h>
#include <winsim/d3dx9.h>

namespace {

class Device {
 public:
  Device() {
    d3d_ = Direct3DCreate9(D3D_SDK_VERSION);
    D3DPRESENT_PARAMETERS params{};
    params.Windowed = TRUE;
    params.SwapEffect = D3DSWAPEFFECT_DISCARD;
    if (d3d_) d3d_->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, nullptr, D3DCREATE_SOFTWARE_VERTEXPROCESSING,
                                 &params, &device_);
    D3DXCreateEffectPool(&pool_);
  }
  ~Device() {
    if (pool_) pool_->Release();
    if (device_) device_->Release();
    if (d3d_) d3d_->Release();
  }
  IDirect3DDevice9* device() const { return device_; }
  ID3DXEffectPool* pool() const { return pool_; }

 private:
  IDirect3D9* d3d_ = nullptr;
  IDirect3DDevice9* device_ = nullptr;
  ID3DXEffectPool* pool_ = nullptr;
};

size_t Lines(const std::string& text) {
  size_t lines = 0;
  for (char c : text) lines += c == '\n';
  return lines;
}

void BM_CreateEffect500Lines(benchmark::State& state) {
  const std::string text = GeneratedEffect();
  Device device;
  for (auto _ : state) {
    ID3DXEffect* effect = nullptr;
    if (FAILED(D3DXCreateEffect(device.device(), text.data(), UINT(text.size()), nullptr, nullptr, 0, device.pool(),
                                &effect, nullptr))) {
      state.SkipWithError("the generated effect does not compile");
      break;
    }
    effect->Release();
  }
  state.counters["lines"] = double(Lines(text));
}
BENCHMARK(BM_CreateEffect500Lines)->Unit(benchmark::kMillisecond);

void BM_CloneEffect500Lines(benchmark::State& state) {
  const std::string text = GeneratedEffect();
  Device device;
  ID3DXEffect* effect = nullptr;
  if (FAILED(D3DXCreateEffect(device.device(), text.data(), UINT(text.size()), nullptr, nullptr, 0, device.pool(),
                              &effect, nullptr))) {
    state.SkipWithError("the generated effect does not compile");
    return;
  }
  for (auto _ : state) {
    ID3DXEffect* clone = nullptr;
    if (FAILED(effect->CloneEffect(device.device(), &clone))) {
      state.SkipWithError("clone failed");
      break;
    }
    clone->Release();
  }
  effect->Release();
  state.counters["lines"] = double(Lines(text));
}
BENCHMARK(BM_CloneEffect500Lines)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();

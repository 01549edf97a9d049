// Creating an ID3DXEffect from a generated 500-line effect file (preprocessing, parsing and
// building the effect) and cloning it, as the plug-in does for the first and the later users of
// one file.
#include <benchmark/benchmark.h>

#include <string>

#include "bench/bench_support.h"
#include "bench/generated_effect.h"

#include <winsim/control.h>
#include <winsim/d3dx9.h>

namespace {

// A device and an effect pool.
class Device {
 public:
  // The pool is passed to every D3DXCreateEffect call in this file; if its creation fails, pool_
  // stays null and the destructor skips the release.
  Device() { D3DXCreateEffectPool(&pool_); }
  ~Device() {
    if (pool_) pool_->Release();
  }
  // Copying is deleted because pool_ is a raw pointer released once in the destructor, so a copy
  // would release it a second time.
  Device(const Device&) = delete;
  Device& operator=(const Device&) = delete;
  IDirect3DDevice9* device() const { return device_.Get(); }
  ID3DXEffectPool* pool() const { return pool_; }

 private:
  bench::Device device_;
  ID3DXEffectPool* pool_ = nullptr;
};

// Counts newline characters only, so a last line without a trailing '\n' is not counted; the
// result feeds the "lines" counter.
size_t Lines(const std::string& text) {
  size_t lines = 0;
  for (char c : text) lines += c == '\n';
  return lines;
}

// Each iteration builds a whole effect from the text and releases it, the cost the first user of a
// file pays; a failed build marks the run as an error and leaves the loop.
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

// The effect is built once, outside the timed loop; each iteration only clones it onto the same
// device and releases the clone, the cost each later user of the file pays.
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

// Running compiled technique scripts for one object draw, as the plug-in does once per subset per
// host pass: a technique of plain passes, and a script that switches targets, clears and loops.
// The "allocations" counter is the number of operator new calls per run; it must stay 0.
#include "bench/bench_support.h"

#include <memory>
#include <string>

#include <winsim/d3dx9.h>

#include "effect/EffectData.h"
#include "effect/ScriptRunner.h"
#include "effect/TechniqueParser.h"
#include "effect/TechniqueSelection.h"

namespace {

// Subset "0" selects Scripted and subset "1" selects Plain. Scripted renders into ScnMap, clears
// with ClearColor and runs P0 Count (4) times with Index set by the loop. It then restores the
// target and runs P1, whose own script draws the buffer.
constexpr const char kEffect[] =
    "texture ScnMap : RENDERCOLORTARGET;\n"
    "float4 ClearColor = {0.2, 0.4, 0.6, 1};\n"
    "int Count = 4;\n"
    "int Index;\n"
    "float4 VS(float4 p : POSITION) : POSITION { return p; }\n"
    "float4 PS() : COLOR { return float4(1, 1, 1, 1); }\n"
    "technique Scripted < string Subset = \"0\"; string Script =\n"
    "  \"RenderColorTarget0=ScnMap; ClearSetColor=ClearColor; Clear=Color;\"\n"
    "  \"LoopByCount=Count; LoopGetIndex=Index; Pass=P0; LoopEnd=;\"\n"
    "  \"RenderColorTarget0=; Pass=P1;\"; > {\n"
    "  pass P0 { VertexShader = compile vs_2_0 VS(); PixelShader = compile ps_2_0 PS(); }\n"
    "  pass P1 < string Script = \"Draw=Buffer;\"; > { VertexShader = compile vs_2_0 VS(); }\n"
    "}\n"
    "technique Plain < string Subset = \"1\"; > {\n"
    "  pass P0 { VertexShader = compile vs_2_0 VS(); PixelShader = compile ps_2_0 PS(); }\n"
    "  pass P1 { VertexShader = compile vs_2_0 VS(); PixelShader = compile ps_2_0 PS(); }\n"
    "}\n";

// Draws and clears nothing: what is measured is the interpreter, not the drawing.
class CountingCallback : public RenderCallback {
 public:
  HRESULT DrawGeometry(EffectData*, int) override { return ++calls, D3D_OK; }
  HRESULT DrawBuffer(EffectData*, int) override { return ++calls, D3D_OK; }
  HRESULT Clear(DWORD, D3DCOLOR, float) override { return ++calls, D3D_OK; }
  long calls = 0;
};

class Fixture {
 public:
  // Any failing step returns early and leaves ready_ false. The technique handles are pushed
  // before ParseTechniquesAndPasses and BuildTechniqueTable read them, and ScnMap is bound to a
  // 256x256 render-target texture so that the script's target switch has a surface.
  Fixture() {
    d3d_ = Direct3DCreate9(D3D_SDK_VERSION);
    D3DPRESENT_PARAMETERS params{};
    params.Windowed = TRUE;
    params.SwapEffect = D3DSWAPEFFECT_DISCARD;
    params.EnableAutoDepthStencil = TRUE;
    params.AutoDepthStencilFormat = D3DFMT_D24S8;
    if (!d3d_ || FAILED(d3d_->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, nullptr,
                                           D3DCREATE_SOFTWARE_VERTEXPROCESSING, &params, &device_)))
      return;
    effect_ = std::make_unique<EffectData>(device_, "bench.fx", false);
    if (FAILED(D3DXCreateEffect(device_, kEffect, sizeof kEffect - 1, nullptr, nullptr, 0, nullptr,
                                effect_->effect.ReleaseAndGetAddressOf(), nullptr)))
      return;
    ID3DXEffect* fx = effect_->effect.Get();
    // Pushes the two techniques' handles in the order kEffect declares them; the 2 matches the
    // count given to BuildTechniqueTable.
    for (UINT i = 0; i < 2; ++i) effect_->techniques.push_back(fx->GetTechnique(i));
    if (ParseTechniquesAndPasses(*effect_) != 0 || BuildTechniqueTable(*effect_, 2) != 0) return;
    if (FAILED(device_->CreateTexture(256, 256, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &target_,
                                      nullptr)))
      return;
    fx->SetTexture("ScnMap", target_);
    ready_ = true;
  }
  // The EffectData, which was created with device_, is destroyed before the texture, the device
  // and the Direct3D object are released.
  ~Fixture() {
    effect_.reset();
    if (target_) target_->Release();
    if (device_) device_->Release();
    if (d3d_) d3d_->Release();
  }
  bool ready() const { return ready_; }
  EffectData& effect() { return *effect_; }

 private:
  IDirect3D9* d3d_ = nullptr;
  IDirect3DDevice9* device_ = nullptr;
  IDirect3DTexture9* target_ = nullptr;
  std::unique_ptr<EffectData> effect_;
  bool ready_ = false;
};

// Kept out of line so that the measured call stays one visible frame.
[[gnu::noinline]] HRESULT MeasuredRun(EffectData& effect, int subset, RenderCallback& callback) {
  return RunObjectScript(effect, 0, subset, false, false, false, callback);
}

void RunSubset(benchmark::State& state, int subset) {
  Fixture fixture;
  if (!fixture.ready()) {
    state.SkipWithError("the benchmark effect did not load");
    return;
  }
  CountingCallback callback;
  // Counting starts after the fixture is built, so only allocations made during the runs are
  // reported.
  bench::StartCountingAllocations();
  for (auto _ : state) {
    if (MeasuredRun(fixture.effect(), subset, callback) != 0) {
      state.SkipWithError("the script failed");
      break;
    }
  }
  bench::ReportAllocations(state);
  // Total callback calls divided by the number of runs; with 10 runs and 40 calls this reads 4.
  state.counters["callbacks/run"] = double(callback.calls) / double(state.iterations());
}

// Two passes without scripts.
void BM_RunPlainPasses(benchmark::State& state) { RunSubset(state, 1); }
BENCHMARK(BM_RunPlainPasses);

// Target switch, clear colour, a loop of four passes, restore, and a pass script.
void BM_RunScriptWithTargetsAndLoop(benchmark::State& state) { RunSubset(state, 0); }
BENCHMARK(BM_RunScriptWithTargetsAndLoop);

}  // namespace

BENCHMARK_MAIN();

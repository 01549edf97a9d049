// Loading a small effect file for one use: compiling it (the first user of a file version)
// against loading it from the effect cache (every later user of the same file version). Both
// include the plug-in's reading of the effect (parameters, techniques, passes, technique table).
#include <string>

#include <winsim/control.h>
#include <winsim/d3dx9.h>

#include "bench/bench_support.h"
#include "effect/EffectCacheTable.h"
#include "effect/EffectData.h"
#include "effect/EffectLoading.h"

namespace {

constexpr char kEffect[] =
    "float4x4 WorldViewProjection : WORLDVIEWPROJECTION;\n"
    "float4x4 World : WORLD;\n"
    "float4 MaterialDiffuse : DIFFUSE < string Object = \"Geometry\"; >;\n"
    "float3 MaterialSpecular : SPECULAR < string Object = \"Geometry\"; >;\n"
    "float SpecularPower : SPECULARPOWER < string Object = \"Geometry\"; >;\n"
    "float3 LightDirection : DIRECTION < string Object = \"Light\"; >;\n"
    "texture ObjectTexture : MATERIALTEXTURE;\n"
    "bool use_texture;\n"
    "float4 VS(float4 p : POSITION) : POSITION { return mul(p, WorldViewProjection); }\n"
    "float4 PS() : COLOR { return MaterialDiffuse; }\n"
    "technique Main < string KvlPass = \"object\"; > {\n"
    "  pass P0 { VertexShader = compile vs_2_0 VS(); PixelShader = compile ps_2_0 PS(); }\n"
    "}\n";

struct Fixture {
  bench::Device device;
  bench::ScratchFolder folder{"load"};
  std::string path;
  Fixture() {
    folder.Write("small.fx", kEffect);
    path = folder.WindowsPath("small.fx");
  }
  ~Fixture() { ClearEffectCacheTable(); }
};

[[gnu::noinline]] int MeasuredLoad(EffectData& e) { return LoadEffect(e, 1); }

// Loads `e` again and again; every load starts from an unloaded effect, the unload untimed.
// `fromCache` keeps a first load of the file alive, so that every load clones it.
void RunLoads(benchmark::State& state, bool fromCache) {
  Fixture f;
  EffectData first(f.device.Get(), f.path, false);
  if (LoadEffect(first, 1) != 0 || !first.effect) {
    state.SkipWithError(("the effect does not load: " + first.messages).c_str());
    return;
  }
  if (!fromCache) UnloadEffect(first);
  EffectData e(f.device.Get(), f.path, false);
  for (auto _ : state) {
    state.PauseTiming();
    UnloadEffect(e);
    if (!fromCache) ClearEffectCacheTable();
    state.ResumeTiming();
    if (MeasuredLoad(e) != 0) {
      state.SkipWithError("the load failed");
      break;
    }
  }
  UnloadEffect(e);
  UnloadEffect(first);
}

void BM_CompileSmallEffect(benchmark::State& state) { RunLoads(state, false); }
void BM_LoadSmallEffectFromCache(benchmark::State& state) { RunLoads(state, true); }
BENCHMARK(BM_CompileSmallEffect)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LoadSmallEffectFromCache)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();

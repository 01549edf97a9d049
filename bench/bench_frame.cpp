// Whole frames as the simulated host draws them, with the plug-in module loaded: the draws of a
// real frame through an effect (self-shadow depth, object with self-shadow and edge per subset),
// and the cost of a frame against the number of draws, objects, effects and offscreen targets,
// which must grow linearly. The plug-in's frame work (the frame start, every draw, the frame
// end) is measured together with the host's own drawing.
#include <memory>
#include <string>

#include <winsim/control.h>

#include "bench/bench_support.h"
#include "simhost/scene_reader.h"
#include "simhost/simulation.h"

namespace {

// An object effect with a technique for each draw the host makes of a subset.
constexpr char kObjectEffect[] =
    "float4x4 WorldViewProjection : WORLDVIEWPROJECTION;\n"
    "float4x4 World : WORLD;\n"
    "float4x4 LightWorldViewProjection : WORLDVIEWPROJECTION < string Object = \"Light\"; >;\n"
    "float4 MaterialDiffuse : DIFFUSE < string Object = \"Geometry\"; >;\n"
    "float3 MaterialSpecular : SPECULAR < string Object = \"Geometry\"; >;\n"
    "float SpecularPower : SPECULARPOWER < string Object = \"Geometry\"; >;\n"
    "float4 EdgeColor : EDGECOLOR;\n"
    "float3 LightDirection : DIRECTION < string Object = \"Light\"; >;\n"
    "texture ObjectTexture : MATERIALTEXTURE;\n"
    "bool use_texture;\n"
    "float4 VS(float4 p : POSITION) : POSITION { return mul(p, WorldViewProjection); }\n"
    "float4 ShadowVS(float4 p : POSITION) : POSITION { return mul(p, LightWorldViewProjection); }\n"
    "float4 PS() : COLOR { return MaterialDiffuse; }\n"
    "float4 EdgePS() : COLOR { return EdgeColor; }\n"
    "technique MainSS < string KvlPass = \"object_ss\"; > {\n"
    "  pass P0 { VertexShader = compile vs_2_0 VS(); PixelShader = compile ps_2_0 PS(); }\n"
    "}\n"
    "technique Main < string KvlPass = \"object\"; > {\n"
    "  pass P0 { VertexShader = compile vs_2_0 VS(); PixelShader = compile ps_2_0 PS(); }\n"
    "}\n"
    "technique Edge < string KvlPass = \"edge\"; > {\n"
    "  pass P0 { VertexShader = compile vs_2_0 VS(); PixelShader = compile ps_2_0 EdgePS(); }\n"
    "}\n"
    "technique ZPlot < string KvlPass = \"zplot\"; > {\n"
    "  pass P0 { VertexShader = compile vs_2_0 ShadowVS(); PixelShader = compile ps_2_0 PS(); }\n"
    "}\n";

// The effect of an object that declares `targets` offscreen render targets; every other object
// is drawn into each of them with its own effect.
std::string OffScreenEffect(int targets) {
  std::string text = "float4x4 WorldViewProjection : WORLDVIEWPROJECTION;\n";
  for (int i = 0; i < targets; ++i) {
    const std::string n = std::to_string(i);
    text += "texture Target" + n + " : OFFSCREENRENDERTARGET < string Description = \"target " + n +
            "\"; int Width = 64; int Height = 64; string DefaultEffect = \"self = hide; * = thing.fx\"; >;\n";
  }
  return text +
         "float4 VS(float4 p : POSITION) : POSITION { return mul(p, WorldViewProjection); }\n"
         "float4 PS() : COLOR { return float4(1, 1, 1, 1); }\n"
         "technique Main < string KvlPass = \"object\"; > {\n"
         "  pass P0 { VertexShader = compile vs_2_0 VS(); PixelShader = compile ps_2_0 PS(); }\n"
         "}\n";
}

std::string Subsets(int count, const char* draws) {
  std::string text = "[";
  for (int i = 0; i < count; ++i) text += std::string(i ? ", " : "") + "{\"draws\": " + draws + "}";
  return text + "]";
}

std::string Model(int id, const std::string& file, const std::string& subsets) {
  return "{\"id\": " + std::to_string(id) + ", \"file\": \"" + file + "\", \"subsets\": " + subsets + "}";
}

// A running simulation of `models` (a JSON list) in a scratch folder holding `files`.
class Frames {
 public:
  Frames() : folder_("frame") {}

  bool Start(const std::string& models, std::string& error) {
    winsim::ResetDesktop();
    const std::string json = "{\"window\": {\"openLogWindow\": false}, \"models\": " + models + ", \"timeline\": []}";
    simhost::Scene scene;
    if (!simhost::ReadSceneText(json, folder_.Path().string(), scene, error)) return false;
    simhost::SimulationOptions options;
    options.pluginPath = FENNIVAR_BINARY_DIR "/bin/libfennivar.so";
    simulation_ = std::make_unique<simhost::Simulation>(std::move(scene), output_, options);
    if (!simulation_->Start(error)) return false;
    simulation_->Frame();  // effects load in the first frame
    simulation_->Frame();
    for (const std::string& line : output_.LinesOf("box")) {
      error = "a message box: " + line;
      return false;
    }
    return true;
  }
  void Frame() { simulation_->Frame(); }
  const bench::ScratchFolder& Folder() const { return folder_; }

  ~Frames() {
    if (simulation_) simulation_->Finish();
    simulation_.reset();
    winsim::ResetDesktop();
  }

 private:
  bench::ScratchFolder folder_;
  simhost::Output output_;
  std::unique_ptr<simhost::Simulation> simulation_;
};

[[gnu::noinline]] void MeasuredFrame(Frames& frames) { frames.Frame(); }

void RunFrames(benchmark::State& state, Frames& frames, const std::string& models, double drawsPerFrame) {
  std::string error;
  if (!frames.Start(models, error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  bench::StartCountingAllocations();
  for (auto _ : state) MeasuredFrame(frames);
  bench::ReportAllocations(state);
  state.counters["draws"] = drawsPerFrame;
}

// Eight subsets drawn as the host draws self-shadowed models: the depth map, the object and
// its edge. bench/run counts the plug-in's instructions per OnDrawIndexedPrimitive here.
void BM_RealFrameDraws(benchmark::State& state) {
  Frames frames;
  frames.Folder().Write("thing.fx", kObjectEffect);
  RunFrames(state, frames, "[" + Model(1, "thing.pmd", Subsets(8, "[\"zplot\", \"object_ss\", \"edge\"]")) + "]", 24);
}
BENCHMARK(BM_RealFrameDraws)->Unit(benchmark::kMicrosecond);

// One object of N subsets through one effect.
void BM_FrameByDraws(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  Frames frames;
  frames.Folder().Write("thing.fx", kObjectEffect);
  RunFrames(state, frames, "[" + Model(1, "thing.pmd", Subsets(n, "[\"object\"]")) + "]", n);
  state.SetComplexityN(n);
}
BENCHMARK(BM_FrameByDraws)->Arg(10)->Arg(100)->Arg(1000)->Complexity(benchmark::oN)->Unit(benchmark::kMicrosecond);

// N objects of one subset sharing one effect file.
void BM_FrameByObjects(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  Frames frames;
  frames.Folder().Write("thing.fx", kObjectEffect);
  std::string models = "[";
  for (int i = 0; i < n; ++i) models += (i ? ", " : "") + Model(i + 1, "thing.pmd", "1");
  RunFrames(state, frames, models + "]", n);
  state.SetComplexityN(n);
}
BENCHMARK(BM_FrameByObjects)->Arg(10)->Arg(100)->Arg(1000)->Complexity(benchmark::oN)->Unit(benchmark::kMicrosecond);

// N objects, each with an effect file of its own.
void BM_FrameByEffects(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  Frames frames;
  std::string models = "[";
  for (int i = 0; i < n; ++i) {
    const std::string name = "thing" + std::to_string(i);
    frames.Folder().Write(name + ".fx", kObjectEffect);
    models += (i ? ", " : "") + Model(i + 1, name + ".pmd", "1");
  }
  RunFrames(state, frames, models + "]", n);
  state.SetComplexityN(n);
}
BENCHMARK(BM_FrameByEffects)->Arg(10)->Arg(100)->Arg(1000)->Complexity(benchmark::oN)->Unit(benchmark::kMicrosecond);

// Ten objects, one of which declares 0-8 offscreen targets: the scene is drawn once more per
// target, the other nine objects into each.
void BM_FrameByOffScreenTargets(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  Frames frames;
  frames.Folder().Write("thing.fx", kObjectEffect);
  frames.Folder().Write("mirror.fx", OffScreenEffect(n));
  std::string models = "[" + Model(1, "mirror.pmd", "1");
  for (int i = 1; i < 10; ++i) models += ", " + Model(i + 1, "thing.pmd", "1");
  RunFrames(state, frames, models + "]", 10 + 9 * n);
  state.SetComplexityN(n + 1);
}
BENCHMARK(BM_FrameByOffScreenTargets)
    ->DenseRange(0, 8, 2)
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();

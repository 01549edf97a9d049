// One frame of the demo (examples/demo/scene.json) at 640x480, as ./dev demo draws it: the
// simulated host with the plug-in loaded, every object through its effect, the stage's mirror
// target, the animated banner and the colour grade, all on winsim's software rasteriser on one
// thread, so CPU time is the whole cost (no picture is written). The goal is under a second of
// CPU a frame.
#include <memory>
#include <string>

#include <winsim/control.h>

#include "bench/bench_support.h"
#include "simhost/scene_reader.h"
#include "simhost/simulation.h"

namespace {

[[gnu::noinline]] void MeasuredFrame(simhost::Simulation& simulation) { simulation.Frame(); }

void BM_DemoFrame(benchmark::State& state) {
  winsim::ResetDesktop();
  winsim::SetRendering(true);
  winsim::SetRenderThreads(1);
  simhost::Scene scene;
  std::string error;
  if (!simhost::ReadSceneFile(FENNIVAR_SOURCE_DIR "/examples/demo/scene.json", scene, error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  scene.device.backBufferWidth = scene.window.width = 640;
  scene.device.backBufferHeight = scene.window.height = 480;
  scene.window.openLogWindow = false;
  simhost::Output output;
  simhost::SimulationOptions options;
  options.pluginPath = FENNIVAR_BINARY_DIR "/bin/libfennivar.so";
  auto simulation = std::make_unique<simhost::Simulation>(std::move(scene), output, options);
  if (!simulation->Start(error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  simulation->Frame();  // effects load in the first frame
  simulation->Frame();
  for (const std::string& line : output.LinesOf("box")) {
    state.SkipWithError(("a message box: " + line).c_str());
    break;
  }
  for (auto _ : state) MeasuredFrame(*simulation);
  simulation->Finish();
  simulation.reset();
  winsim::SetRendering(false);
  winsim::SetRenderThreads(0);
  winsim::ResetDesktop();
}
BENCHMARK(BM_DemoFrame)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

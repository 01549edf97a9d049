// LoadMappingFile of FVM files of 64 KiB, 256 KiB and 1 MiB: ten models of many subsets, every
// subset with an effect file of its own that does not exist (the load lists them all). The time
// must grow linearly with the file.
#include <memory>
#include <string>

#include <winsim/control.h>
#include <winsim/d3dx9.h>

#include "assignment/BaseDirectory.h"
#include "assignment/EffectAssignmentModel.h"
#include "assignment/MappingFile.h"
#include "bench/bench_support.h"
#include "frame/HostApi.h"
#include "scene/ObjectRegistry.h"
#include "simhost/host_state.h"

namespace {

// Each model gets one [Object] line, one effect line of its own and one line for each of its
// subsets.
constexpr int kModels = 10;

// An FVM file of about `bytes` bytes for kModels models whose subsets all have effects.
std::string MappingFileText(size_t bytes, int& subsetsPerModel) {
  std::string text = "[Info]\r\nVersion = 1\r\n\r\n[Object]\r\n";
  for (int m = 1; m <= kModels; ++m) text += "Pmd" + std::to_string(m) + " = model" + std::to_string(m) + ".pmd\r\n";
  text += "\r\n[Effect]\r\nDefault = none\r\n";
  const std::string sample = "Pmd10[10000] = C:\\effects\\model10\\subset10000.fx\r\n";
  // For 64 KiB, the header so far is 253 bytes and the sample line, the longest any subset line
  // can be, is 50 bytes, so (65536 - 253) / 50 / 10 + 1 = 131 subsets a model; the +1 rounds up.
  // bytes is expected to exceed the header.
  subsetsPerModel = static_cast<int>((bytes - text.size()) / sample.size() / kModels) + 1;
  for (int m = 1; m <= kModels; ++m) {
    const std::string name = "Pmd" + std::to_string(m);
    // None of these effect files is written to the folder, so the load reports every one of them
    // as missing.
    text += name + " = C:\\effects\\model" + std::to_string(m) + ".fx\r\n";
    for (int s = 0; s < subsetsPerModel; ++s) {
      text += name + "[" + std::to_string(s) + "] = C:\\effects\\model" + std::to_string(m) + "\\subset" +
              std::to_string(s) + ".fx\r\n";
    }
  }
  return text;
}

// Holds a device, kModels host objects registered with as many subsets as the generated file
// names, and the file in a scratch folder, so that Load can be repeated against the same state.
class MappingScene_ {
 public:
  bool Open(size_t bytes, std::string& error) {
    d3d_ = Direct3DCreate9(D3D_SDK_VERSION);
    D3DPRESENT_PARAMETERS params{};
    params.Windowed = TRUE;
    params.SwapEffect = D3DSWAPEFFECT_DISCARD;
    if (!d3d_ || FAILED(d3d_->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, nullptr,
                                           D3DCREATE_SOFTWARE_VERTEXPROCESSING, &params, &device_))) {
      error = "no device";
      return false;
    }
    std::string missing;
    if (!LoadHostApi(missing)) {
      error = "host functions missing: " + missing;
      return false;
    }
    simhost::ResetHost();
    // The boxes of the load (the missing effect files) are answered at once.
    winsim::SetMessageBoxHandler([](const winsim::MessageBoxRecord&) { return IDOK; });
    int subsets = 0;
    const std::string text = MappingFileText(bytes, subsets);
    folder_.Write("scene.fvm", text);
    path_ = folder_.WindowsPath("scene.fvm");
    SetBaseDirectory(folder_.WindowsPath(""));
    model_ = std::make_unique<EffectAssignmentModel>(device_);
    for (int m = 1; m <= kModels; ++m) {
      auto object = std::make_unique<simhost::HostObject>();
      object->scene.id = m;
      simhost::HostNow().models.push_back(std::move(object));
      const std::string file = folder_.WindowsPath("model" + std::to_string(m) + ".pmd");
      // The subset count must match the one the generated text was sized for, so that every subset
      // line names an existing subset; drawingOrder follows the model id.
      ModelData* registered = registry_.Register(device_, m, file.c_str(), ObjectKindModel, subsets, nullptr, nullptr, *model_);
      registered->drawingOrder = m;
    }
    size_ = text.size();
    return true;
  }

  bool Load() {
    // A new MappingScene is built over the same registry and model on each call, and pending
    // assignments are cleared afterwards, so the next iteration does not start with the ones this
    // load left.
    MappingScene scene{registry_, *model_, nullptr, nullptr};
    const bool loaded = LoadMappingFile(path_, nullptr, scene);
    model_->ClearPendingAssignments();
    return loaded;
  }
  size_t Size() const { return size_; }

  // The registry and the assignment model are released before the device they were created with;
  // the message box handler and base directory are reset so later benchmarks in the process start
  // from defaults.
  ~MappingScene_() {
    registry_.Clear();
    model_.reset();
    SetBaseDirectory("");
    winsim::SetMessageBoxHandler(nullptr);
    simhost::ResetHost();
    if (device_) device_->Release();
    if (d3d_) d3d_->Release();
  }

 private:
  IDirect3D9* d3d_ = nullptr;
  IDirect3DDevice9* device_ = nullptr;
  bench::ScratchFolder folder_{"mapping"};
  std::string path_;
  size_t size_ = 0;
  std::unique_ptr<EffectAssignmentModel> model_;
  ObjectRegistry registry_;
};

[[gnu::noinline]] bool MeasuredLoad(MappingScene_& scene) { return scene.Load(); }

void BM_LoadMappingFile(benchmark::State& state) {
  MappingScene_ scene;
  std::string error;
  if (!scene.Open(static_cast<size_t>(state.range(0)), error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  for (auto _ : state) {
    if (!MeasuredLoad(scene)) {
      state.SkipWithError("the file was rejected");
      break;
    }
  }
  // The complexity N is the real size of the generated text, not the requested argument, so the
  // linear fit uses actual bytes.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * scene.Size()));
  state.SetComplexityN(static_cast<int64_t>(scene.Size()));
}
// The arguments are 65536, 262144 and 1048576 bytes.
BENCHMARK(BM_LoadMappingFile)
    ->Arg(64 << 10)
    ->Arg(256 << 10)
    ->Arg(1 << 20)
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

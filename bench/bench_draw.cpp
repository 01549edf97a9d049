// The per-draw path: one object draw of the host through SceneRenderer (the draw's record, the
// material values, the effect's pass), against a draw passed through with effects disabled.
// The "allocations" counter is the number of operator new calls per draw and must stay 0.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <new>
#include <string>

#include <winsim/control.h>
#include <winsim/d3dx9.h>

#include "assignment/EffectAssignmentModel.h"
#include "effect/EffectData.h"
#include "frame/HostApi.h"
#include "scene/ModelData.h"
#include "scene/SceneRenderer.h"
#include "simhost/host_state.h"

namespace {

std::atomic<bool> counting{false};
std::atomic<long long> allocations{0};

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

// A device, one listed model whose same-named effect is loaded, and its geometry bound, as the
// host has it when it draws the model.
class DrawScene {
 public:
  bool Open(std::string& error) {
    d3d_ = Direct3DCreate9(D3D_SDK_VERSION);
    D3DPRESENT_PARAMETERS params{};
    params.Windowed = TRUE;
    params.SwapEffect = D3DSWAPEFFECT_DISCARD;
    params.EnableAutoDepthStencil = TRUE;
    params.AutoDepthStencilFormat = D3DFMT_D24S8;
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
    folder_ = std::filesystem::temp_directory_path() / ("fennivar-bench-draw-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder_);
    std::ofstream(folder_ / "thing.fx") << kEffect;

    simhost::ResetHost();
    auto object = std::make_unique<simhost::HostObject>();
    object->scene.id = 1;
    object->scene.subsets.resize(1);
    simhost::HostNow().models.push_back(std::move(object));
    simhost::HostNow().draw = {simhost::DrawType::Object, 1, 0, false, 0, false};

    assignments_ = std::make_unique<EffectAssignmentModel>(device_);
    renderer_ = std::make_unique<SceneRenderer>(device_);
    const std::string path = winsim::ToWindowsPath((folder_ / "thing.pmd").string());
    ModelData* model = renderer_->RegisterObject(1, path.c_str(), ObjectKindModel, 1, nullptr, nullptr, *assignments_);
    renderer_->BeginFrame(*assignments_);
    if (!model->mainEffect || !model->mainEffect->effect) {
      error = "the effect did not load";
      return false;
    }

    device_->CreateVertexBuffer(4 * 32, 0, D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1, D3DPOOL_MANAGED, &vertices_, nullptr);
    device_->CreateIndexBuffer(6 * 2, 0, D3DFMT_INDEX16, D3DPOOL_MANAGED, &indices_, nullptr);
    device_->SetFVF(D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1);
    device_->SetStreamSource(0, vertices_, 0, 32);
    device_->SetIndices(indices_);
    device_->BeginScene();
    Draw();  // the first object draw of the frame runs the scene effects and the replay
    return true;
  }

  void Draw() { renderer_->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 4, 0, 2); }
  SceneRenderer& Renderer() { return *renderer_; }

  ~DrawScene() {
    if (device_) device_->EndScene();
    renderer_.reset();
    assignments_.reset();
    simhost::ResetHost();
    if (indices_) indices_->Release();
    if (vertices_) vertices_->Release();
    if (device_) device_->Release();
    if (d3d_) d3d_->Release();
    std::error_code ignored;
    if (!folder_.empty()) std::filesystem::remove_all(folder_, ignored);
  }

 private:
  IDirect3D9* d3d_ = nullptr;
  IDirect3DDevice9* device_ = nullptr;
  IDirect3DVertexBuffer9* vertices_ = nullptr;
  IDirect3DIndexBuffer9* indices_ = nullptr;
  std::filesystem::path folder_;
  std::unique_ptr<EffectAssignmentModel> assignments_;
  std::unique_ptr<SceneRenderer> renderer_;
};

void RunDraws(benchmark::State& state, bool effects) {
  DrawScene scene;
  std::string error;
  if (!scene.Open(error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  scene.Renderer().SetEffectsEnabled(effects);
  allocations = 0;
  counting = true;
  for (auto _ : state) scene.Draw();
  counting = false;
  state.counters["allocations"] = benchmark::Counter(double(allocations.load()), benchmark::Counter::kAvgIterations);
}

void BM_ObjectDrawThroughEffect(benchmark::State& state) { RunDraws(state, true); }
void BM_ObjectDrawPassedThrough(benchmark::State& state) { RunDraws(state, false); }
BENCHMARK(BM_ObjectDrawThroughEffect);
BENCHMARK(BM_ObjectDrawPassedThrough);

}  // namespace

// Every allocation of the program goes through here, so the draw's can be counted.
void* operator new(std::size_t size) {
  if (counting.load(std::memory_order_relaxed)) allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

BENCHMARK_MAIN();

// The per-draw path: object draws of the host through SceneRenderer::DrawIndexedPrimitive.
// Through an effect of 8 parameters and one pass; through an effect that declares 12 more
// parameters which the draw does not change (frame and object values); the draws of a real
// frame (self-shadow depth, object with self-shadow and edge of every subset, through the host's
// effect); of an object whose effect is "none" (the host's shading); and passed through with
// effects disabled. The "allocations" counter is the number of operator new calls per draw and
// must stay 0.
#include <memory>
#include <string>
#include <vector>

#include <winsim/control.h>
#include <winsim/d3dx9.h>

#include "assignment/EffectAssignmentModel.h"
#include "bench/bench_support.h"
#include "effect/EffectData.h"
#include "frame/HostApi.h"
#include "frame/PluginState.h"
#include "scene/ModelData.h"
#include "scene/SceneRenderer.h"
#include "simhost/host_state.h"

namespace {

// The eight parameters an object effect sets for its draws.
constexpr char kParameters8[] =
    "float4x4 WorldViewProjection : WORLDVIEWPROJECTION;\n"
    "float4x4 World : WORLD;\n"
    "float4 MaterialDiffuse : DIFFUSE < string Object = \"Geometry\"; >;\n"
    "float3 MaterialSpecular : SPECULAR < string Object = \"Geometry\"; >;\n"
    "float SpecularPower : SPECULARPOWER < string Object = \"Geometry\"; >;\n"
    "float3 LightDirection : DIRECTION < string Object = \"Light\"; >;\n"
    "texture ObjectTexture : MATERIALTEXTURE;\n"
    "bool use_texture;\n";

// Twelve more that only the frame or a change of pass kind sets.
constexpr char kParameters12More[] =
    "float4x4 View : VIEW;\n"
    "float4x4 Projection : PROJECTION;\n"
    "float4x4 ViewProjection : VIEWPROJECTION;\n"
    "float3 CameraPosition : POSITION < string Object = \"Camera\"; >;\n"
    "float3 LightDiffuse : DIFFUSE < string Object = \"Light\"; >;\n"
    "float3 LightAmbient : AMBIENT < string Object = \"Light\"; >;\n"
    "float3 LightSpecular : SPECULAR < string Object = \"Light\"; >;\n"
    "float Time : TIME;\n"
    "float ElapsedTime : ELAPSEDTIME;\n"
    "float2 ViewportSize : VIEWPORTPIXELSIZE;\n"
    "float2 Mouse : MOUSEPOSITION;\n"
    "float4x4 LightWorldViewProjection : WORLDVIEWPROJECTION < string Object = \"Light\"; >;\n";

// The names of the host's own effect parameters.
const std::vector<std::string> kHostEffectNames = {"matWorld", "matWorldViewProj", "matLightViewProj", "matRotate",
                                                   "EgColor",  "ToonColor",        "LightDir",         "SpcColor",
                                                   "Place",    "DifColor",         "parthf",           "spadd",
                                                   "transp"};

// An object effect with a technique for each draw the host makes of a self-shadowed subset.
constexpr char kFrameEffect[] =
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
    "technique Edge < string KvlPass = \"edge\"; > {\n"
    "  pass P0 { VertexShader = compile vs_2_0 VS(); PixelShader = compile ps_2_0 EdgePS(); }\n"
    "}\n"
    "technique ZPlot < string KvlPass = \"zplot\"; > {\n"
    "  pass P0 { VertexShader = compile vs_2_0 ShadowVS(); PixelShader = compile ps_2_0 PS(); }\n"
    "}\n";

constexpr char kTechnique[] =
    "float4 VS(float4 p : POSITION) : POSITION { return mul(p, WorldViewProjection); }\n"
    "float4 PS() : COLOR { return MaterialDiffuse; }\n"
    "technique Main < string KvlPass = \"object\"; > {\n"
    "  pass P0 { VertexShader = compile vs_2_0 VS(); PixelShader = compile ps_2_0 PS(); }\n"
    "}\n";

// A device, one listed model of `subsets` subsets with `effect` beside it (none when empty)
// loaded, and its geometry bound, as the host has it when it draws the model; with
// `hostEffect`, the host's own effect and draws that use it.
class DrawScene {
 public:
  DrawScene() : folder_("draw") {}

  bool Open(const std::string& effect, int subsets, bool hostEffect, std::string& error) {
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
    if (!effect.empty()) folder_.Write("thing.fx", effect);

    simhost::ResetHost();
    auto object = std::make_unique<simhost::HostObject>();
    object->scene.id = 1;
    object->scene.subsets.resize(static_cast<size_t>(subsets));
    simhost::HostNow().models.push_back(std::move(object));
    if (hostEffect) {
      if (FAILED(winsim::CreateHostEffect(device_, kHostEffectNames, &hostEffect_))) {
        error = "no host effect";
        return false;
      }
      simhost::HostNow().effect = hostEffect_;
      Plugin().hostEffect = ComPtr<ID3DXEffect>(hostEffect_);
      Plugin().hostEffectParams.Fetch(hostEffect_);
    }
    hostEffectUsed_ = hostEffect;
    SetDraw(simhost::DrawType::Object, 0);

    assignments_ = std::make_unique<EffectAssignmentModel>(device_);
    renderer_ = std::make_unique<SceneRenderer>(device_);
    const std::string path = folder_.WindowsPath("thing.pmd");
    ModelData* model =
        renderer_->RegisterObject(1, path.c_str(), ObjectKindModel, subsets, nullptr, nullptr, *assignments_);
    renderer_->BeginFrame(*assignments_);
    if (!effect.empty() && (!model->mainEffect || !model->mainEffect->effect)) {
      error = "the effect did not load";
      return false;
    }
    if (effect.empty() && (!model->mainEffect || model->mainEffect->effect)) {
      error = "the model should draw with the host's shading";
      return false;
    }

    device_->CreateVertexBuffer(4 * 32 * subsets, 0, D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1, D3DPOOL_MANAGED, &vertices_, nullptr);
    device_->CreateIndexBuffer(6 * 2 * subsets, 0, D3DFMT_INDEX16, D3DPOOL_MANAGED, &indices_, nullptr);
    device_->SetFVF(D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1);
    device_->SetStreamSource(0, vertices_, 0, 32);
    device_->SetIndices(indices_);
    device_->BeginScene();
    Draw();  // the first object draw of the frame runs the scene effects and the replay
    return true;
  }

  void Draw() { renderer_->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 4, 0, 2); }
  // A draw of `subset` with draw type `type`, as the hook library reports it.
  void Draw(simhost::DrawType type, int subset) {
    SetDraw(type, subset);
    const UINT first = static_cast<UINT>(subset);
    renderer_->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, first * 4, 4, first * 6, 2);
  }
  SceneRenderer& Renderer() { return *renderer_; }

  ~DrawScene() {
    if (device_) device_->EndScene();
    renderer_.reset();
    assignments_.reset();
    Plugin().hostEffect.Reset();
    Plugin().hostEffectParams = HostEffectParams{};
    simhost::ResetHost();
    if (hostEffect_) hostEffect_->Release();
    if (indices_) indices_->Release();
    if (vertices_) vertices_->Release();
    if (device_) device_->Release();
    if (d3d_) d3d_->Release();
  }

 private:
  void SetDraw(simhost::DrawType type, int subset) {
    simhost::HostNow().draw = {type, 1, subset, hostEffectUsed_, 0, false};
  }

  IDirect3D9* d3d_ = nullptr;
  ID3DXEffect* hostEffect_ = nullptr;
  bool hostEffectUsed_ = false;
  IDirect3DDevice9* device_ = nullptr;
  IDirect3DVertexBuffer9* vertices_ = nullptr;
  IDirect3DIndexBuffer9* indices_ = nullptr;
  bench::ScratchFolder folder_;
  std::unique_ptr<EffectAssignmentModel> assignments_;
  std::unique_ptr<SceneRenderer> renderer_;
};

[[gnu::noinline]] void MeasuredDraw(DrawScene& scene) { scene.Draw(); }

void RunDraws(benchmark::State& state, const std::string& effect, bool effectsEnabled) {
  DrawScene scene;
  std::string error;
  if (!scene.Open(effect, 1, false, error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  scene.Renderer().SetEffectsEnabled(effectsEnabled);
  bench::StartCountingAllocations();
  for (auto _ : state) MeasuredDraw(scene);
  bench::ReportAllocations(state);
}

void BM_DrawThroughEffect8Parameters(benchmark::State& state) {
  RunDraws(state, std::string(kParameters8) + kTechnique, true);
}
void BM_DrawThroughEffect20Parameters(benchmark::State& state) {
  RunDraws(state, std::string(kParameters8) + kParameters12More + kTechnique, true);
}
constexpr int kFrameSubsets = 8;
constexpr int kFrameDraws = 3 * kFrameSubsets;

// The draws of one drawing of the scene: the self-shadow depth of every subset first, then the
// object with self-shadow and the edge of each subset.
[[gnu::noinline]] void MeasuredFrameDraws(DrawScene& scene) {
  for (int s = 0; s < kFrameSubsets; ++s) scene.Draw(simhost::DrawType::ZPlot, s);
  for (int s = 0; s < kFrameSubsets; ++s) {
    scene.Draw(simhost::DrawType::ObjectSelfShadow, s);
    scene.Draw(simhost::DrawType::Edge, s);
  }
}

void BM_DrawsOfRealFrame(benchmark::State& state) {
  DrawScene scene;
  std::string error;
  if (!scene.Open(kFrameEffect, kFrameSubsets, true, error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  bench::StartCountingAllocations();
  for (auto _ : state) MeasuredFrameDraws(scene);
  bench::ReportAllocations(state, kFrameDraws);
  state.counters["draws"] = kFrameDraws;
}
BENCHMARK(BM_DrawsOfRealFrame);

void BM_DrawWithEffectNone(benchmark::State& state) { RunDraws(state, "", true); }
void BM_DrawPassedThrough(benchmark::State& state) { RunDraws(state, std::string(kParameters8) + kTechnique, false); }
BENCHMARK(BM_DrawThroughEffect8Parameters);
BENCHMARK(BM_DrawThroughEffect20Parameters);
BENCHMARK(BM_DrawWithEffectNone);
BENCHMARK(BM_DrawPassedThrough);

}  // namespace

BENCHMARK_MAIN();

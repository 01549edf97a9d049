// The per-draw parameter walk: ApplyMaterialParams with a ModelData as setter for one object
// draw of an effect with a typical set of semantics. It must not allocate; the "allocations"
// counter is the number of operator new calls per walk.
#include "bench/bench_support.h"

#include <string>

#include <winsim/d3dx9.h>

#include "effect/EffectData.h"
#include "effect/ParseEffect.h"
#include "scene/ModelData.h"
#include "scene/ParameterDispatch.h"

namespace {

// What an object effect usually declares: the material walk sets the first block and skips the
// rest, which the frame and object walks set.
constexpr char kEffect[] =
    "float4 MaterialDiffuse : DIFFUSE < string Object = \"Geometry\"; >;\n"
    "float3 MaterialAmbient : AMBIENT < string Object = \"Geometry\"; >;\n"
    "float3 MaterialEmissive : EMISSIVE < string Object = \"Geometry\"; >;\n"
    "float3 MaterialSpecular : SPECULAR < string Object = \"Geometry\"; >;\n"
    "float SpecularPower : SPECULARPOWER < string Object = \"Geometry\"; >;\n"
    "float3 MaterialToon : TOONCOLOR;\n"
    "float4 EdgeColor : EDGECOLOR;\n"
    "texture ObjectTexture : MATERIALTEXTURE;\n"
    "texture ObjectSphereMap : MATERIALSPHEREMAP;\n"
    "bool use_texture; bool use_spheremap; bool use_toon; bool spadd;\n"
    "float4x4 WorldViewProjMatrix : WORLDVIEWPROJECTION;\n"
    "float4x4 WorldMatrix : WORLD;\n"
    "float4x4 ViewMatrix : VIEW;\n"
    "float3 LightDirection : DIRECTION < string Object = \"Light\"; >;\n"
    "float3 CameraPosition : POSITION < string Object = \"Camera\"; >;\n"
    "float3 LightDiffuse : DIFFUSE < string Object = \"Light\"; >;\n"
    "float Time : TIME;\n"
    "float4 VS(float4 p : POSITION) : POSITION { return mul(p, WorldViewProjMatrix); }\n"
    "float4 PS() : COLOR { return MaterialDiffuse; }\n"
    "technique Main { pass P0 { VertexShader = compile vs_2_0 VS(); PixelShader = compile ps_2_0 PS(); } }\n";

[[gnu::noinline]] void MeasuredWalk(EffectData& effect, ModelData& model) { ApplyMaterialParams(effect, model); }

void BM_ApplyMaterialParams(benchmark::State& state) {
  IDirect3D9* d3d = Direct3DCreate9(D3D_SDK_VERSION);
  IDirect3DDevice9* device = nullptr;
  D3DPRESENT_PARAMETERS params{};
  params.Windowed = TRUE;
  params.SwapEffect = D3DSWAPEFFECT_DISCARD;
  if (!d3d || FAILED(d3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, nullptr,
                                       D3DCREATE_SOFTWARE_VERTEXPROCESSING, &params, &device))) {
    state.SkipWithError("no device");
    if (d3d) d3d->Release();
    return;
  }
  {
    // The device as the host leaves it for an object draw: material, light 0, a texture.
    D3DMATERIAL9 material{};
    material.Diffuse = {0.8f, 0.7f, 0.6f, 1.0f};
    material.Power = 5.0f;
    device->SetMaterial(&material);
    D3DLIGHT9 light{};
    light.Type = D3DLIGHT_DIRECTIONAL;
    light.Direction = D3DXVECTOR3(0, -1, 0);
    light.Diffuse = {0.6f, 0.6f, 0.6f, 1.0f};
    device->SetLight(0, &light);
    IDirect3DTexture9* texture = nullptr;
    device->CreateTexture(8, 8, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr);
    device->SetTexture(0, texture);

    ID3DXBuffer* materials = nullptr;
    D3DXCreateBuffer(sizeof(D3DXMATERIAL), &materials);
    ModelData model(device, 1, "C:\\models\\bench.pmd", ObjectKindModel, 1, materials, nullptr);
    DrawRecord record;
    record.subset = 0;
    record.drawType = 1;
    record.texture = texture;
    record.textureUsed = true;
    model.currentRecord = &record;

    EffectData effect(device, "C:\\models\\bench.fx", false);
    if (FAILED(D3DXCreateEffect(device, kEffect, sizeof kEffect - 1, nullptr, nullptr, 0, nullptr,
                                effect.effect.ReleaseAndGetAddressOf(), nullptr)) ||
        ParseEffect(effect) != 0) {
      state.SkipWithError(("the effect does not load: " + effect.messages).c_str());
    } else {
      ApplyMaterialParams(effect, model);  // the first walk reads the texture's toon colour
      bench::StartCountingAllocations();
      for (auto _ : state) MeasuredWalk(effect, model);
      bench::ReportAllocations(state);
      state.counters["parameters"] = double(effect.parameters.size());
    }
    if (materials) materials->Release();
    device->SetTexture(0, nullptr);
    if (texture) texture->Release();
  }
  device->Release();
  d3d->Release();
}
BENCHMARK(BM_ApplyMaterialParams);

}  // namespace

BENCHMARK_MAIN();

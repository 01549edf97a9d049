// Creating an ID3DXEffect from a generated 500-line effect file (preprocessing, parsing and
// building the effect) and cloning it, as the plug-in does for the first and the later users of
// one file.
#include <benchmark/benchmark.h>

#include <string>

#include <winsim/control.h>
#include <winsim/d3dx9.h>

namespace {

// About 500 lines in the shape of the plug-in's effects: a description parameter, parameters
// with semantics and annotations, textures and samplers, a struct, functions and techniques.
std::string GeneratedEffect() {
  std::string text =
      "#define SCALE(x) ((x) * 0.5)\n"
      "float Script : STANDARDSGLOBAL < string ScriptOutput = \"color\";\n"
      "  string ScriptClass = \"object\"; string ScriptOrder = \"standard\"; > = 0.8;\n"
      "struct VS_OUTPUT {\n  float4 Pos : POSITION;\n  float2 Tex : TEXCOORD0;\n"
      "  float3 Normal : TEXCOORD1;\n};\n";
  for (int i = 0; i < 30; ++i) {
    const std::string n = std::to_string(i);
    text += "float4 Color" + n + " : DIFFUSE < string Object = \"Geometry\"; > = float4(" + n + ", SCALE(" + n +
            "), 0.25, 1);\n";
    text += "float4x4 Matrix" + n + " : WORLDVIEWPROJECTION;\n";
    text += "texture Texture" + n + " < string ResourceName = \"tex" + n + ".png\"; >;\n";
    text += "sampler Sampler" + n + " = sampler_state {\n  texture = <Texture" + n +
            ">;\n  MinFilter = LINEAR;\n  MagFilter = LINEAR;\n};\n";
  }
  for (int i = 0; i < 12; ++i) {
    const std::string n = std::to_string(i);
    text += "VS_OUTPUT VS" + n + "(float4 Pos : POSITION, float3 Normal : NORMAL, float2 Tex : TEXCOORD0)\n{\n"
            "  VS_OUTPUT Out = (VS_OUTPUT)0;\n  Out.Pos = mul(Pos, Matrix" + n + ");\n"
            "  Out.Normal = normalize(Normal);\n  Out.Tex = Tex;\n  return Out;\n}\n";
    text += "float4 PS" + n + "(VS_OUTPUT IN, uniform bool useTexture) : COLOR0\n{\n"
            "  float4 color = Color" + n + ";\n"
            "  if (useTexture) color *= tex2D(Sampler" + n + ", IN.Tex);\n  return color;\n}\n";
  }
  for (int i = 0; i < 10; ++i) {
    const std::string n = std::to_string(i);
    text += "technique Tec" + n + " < string KvlPass = \"object\"; bool UseTexture = true; > {\n"
            "  pass P0 {\n    VertexShader = compile vs_2_0 VS" + n + "();\n"
            "    PixelShader = compile ps_2_0 PS" + n + "(true);\n"
            "    AlphaBlendEnable = TRUE;\n    CullMode = CCW;\n  }\n}\n";
  }
  return text;
}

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

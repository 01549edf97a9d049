// Pictures: the same 20-operation pixel shader run as lane code and written by hand in C++ over a
// 640x480 target, side by side (the lane code should stay within 5x of the C++); and a textured,
// lit full-screen pass through the whole device pipeline, in pixels per second.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include <winsim/control.h>
#include <winsim/d3dx9.h>

#include "fx/FrontEnd.h"
#include "fx/LaneProgram.h"

namespace {

// Both sizes are multiples of 4, so the 4x4 blocks of the lane benchmark tile the target exactly:
// 160 blocks across and 120 down.
constexpr int kWidth = 640, kHeight = 480;

// About twenty operations: a normal from the coordinates, a diffuse and a specular term, a tint.
constexpr char kShader[] =
    "float4 Light = float4(0.3, 0.5, 0.8, 0);\n"
    "float4 Tint = float4(0.9, 0.6, 0.3, 1);\n"
    "float4 PS(float2 uv : TEXCOORD0) : COLOR {\n"
    "  float3 n = normalize(float3(uv * 2 - 1, 1));\n"
    "  float d = saturate(dot(n, Light.xyz));\n"
    "  float s = pow(saturate(dot(reflect(-Light.xyz, n), float3(0, 0, 1))), 16);\n"
    "  float3 c = Tint.rgb * d + s;\n"
    "  return float4(c * (0.5 + 0.5 * uv.x), Tint.a);\n"
    "}\n";

// Works out per pixel what kShader's PS works out. For the centre, u = v = 0.5: n = (0, 0, 1), d =
// 0.8, twice = -1.6, r = 0.8, s = 0.8^16 ≈ 0.028, scale = 0.75, so out[0] = (0.9 * 0.8 + 0.028) *
// 0.75 ≈ 0.561.
void Native(const float light[3], const float tint[4], float u, float v, float out[4]) {
  float n[3] = {u * 2 - 1, v * 2 - 1, 1};
  const float inverse = 1.0f / std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
  for (float& c : n) c *= inverse;
  const float d = std::clamp(n[0] * light[0] + n[1] * light[1] + n[2] * light[2], 0.0f, 1.0f);
  // reflect(-L, n) is -L - 2 * dot(n, -L) * n, and this is the 2 * dot(n, -L) factor.
  const float twice = 2.0f * (-light[0] * n[0] - light[1] * n[1] - light[2] * n[2]);
  const float r = -light[2] - twice * n[2];  // the reflection's z, dotted with (0, 0, 1)
  const float s = std::pow(std::clamp(r, 0.0f, 1.0f), 16.0f);
  const float scale = 0.5f + 0.5f * u;
  for (int k = 0; k < 3; ++k) out[k] = (tint[k] * d + s) * scale;
  out[3] = tint[3];
}

// Parses kShader, collects the source that PS needs, and compiles it as a pixel-stage lane
// program. Diagnostics go into a local vector that is never read, so the caller can only test the
// returned pointer.
std::shared_ptr<const winsim::fx::lane::Program> Compile() {
  winsim::fx::ParseOptions options;
  // Refuses every file the parser asks to read, so only kShader's own text is compiled.
  options.reader = [](const std::string&, std::string&) { return false; };
  const winsim::fx::ParseResult parsed = winsim::fx::ParseEffectText("bench.fx", kShader, options);
  const winsim::fx::ShaderSource source = winsim::fx::CollectShaderSource(parsed.effect, parsed.tokens, "PS", true);
  std::vector<winsim::fx::Diagnostic> errors;
  return winsim::fx::lane::CompileStageShader(source, winsim::fx::interp::ShaderKind::Pixel, {}, errors);
}

void BM_PixelShaderLaneCode(benchmark::State& state) {
  const std::shared_ptr<const winsim::fx::lane::Program> program = Compile();
  if (!program) {
    state.SkipWithError("the shader does not compile");
    return;
  }
  // These are the initial values of Light and Tint in kShader, passed to Load as two four-float
  // constants, so both benchmarks compute the same picture.
  const float constants[2][4] = {{0.3f, 0.5f, 0.8f, 0}, {0.9f, 0.6f, 0.3f, 1}};
  winsim::fx::lane::LaneMachine machine;
  machine.Load(program, constants, 2);
  // Each register is one component spread over 16 lanes. Input registers 0 and 1 carry u and v,
  // and output registers 0 to 3 carry the colour's four components.
  const winsim::fx::lane::StageRegisters& in = program->inputs[0];
  const winsim::fx::lane::StageRegisters& out = program->outputs[0];
  std::vector<float> target(std::size_t(kWidth) * kHeight * 4);
  for (auto _ : state) {
    // Blocks of 4x4 pixels, as the rasteriser hands them over.
    for (int y = 0; y < kHeight; y += 4) {
      for (int x = 0; x < kWidth; x += 4) {
        float* u = machine.Reg(in.regs[0]);
        float* v = machine.Reg(in.regs[1]);
        for (int l = 0; l < 16; ++l) {
          // Maps a lane to its pixel. Bit 0 adds 1 to x, bit 1 adds 1 to y, bit 2 adds 2 to x and
          // bit 3 adds 2 to y, so lanes 0 to 3 form the top-left 2x2 quad. For example, lane 5 is
          // (x+3, y) and lane 10 is (x, y+3).
          const int px = x + (l & 1) + ((l >> 2) & 1) * 2, py = y + ((l >> 1) & 1) + ((l >> 3) & 1) * 2;
          u[l] = float(px) / kWidth;
          v[l] = float(py) / kHeight;
        }
        // All 16 lanes run, because every block is fully inside the target.
        machine.Run(winsim::fx::lane::kAllLanes, nullptr);
        for (int l = 0; l < 16; ++l) {
          // Reads back with the same mapping as the inputs, so each lane's colour lands on the
          // pixel whose coordinates it was given.
          const int px = x + (l & 1) + ((l >> 2) & 1) * 2, py = y + ((l >> 1) & 1) + ((l >> 3) & 1) * 2;
          float* pixel = &target[(std::size_t(py) * kWidth + px) * 4];
          for (int k = 0; k < 4; ++k) pixel[k] = machine.Reg(out.regs[k])[l];
        }
      }
    }
    // Keeps the stores into target from being optimised away.
    benchmark::DoNotOptimize(target.data());
  }
  // 640 * 480 = 307200 pixels per iteration, which the counter turns into pixels per second.
  state.counters["pixels/s"] = benchmark::Counter(double(kWidth) * kHeight, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_PixelShaderLaneCode)->Unit(benchmark::kMillisecond);

void BM_PixelShaderHandWritten(benchmark::State& state) {
  const float light[3] = {0.3f, 0.5f, 0.8f}, tint[4] = {0.9f, 0.6f, 0.3f, 1};
  std::vector<float> target(std::size_t(kWidth) * kHeight * 4);
  for (auto _ : state) {
    // Visits one pixel at a time in row order and writes the same four-floats-per-pixel layout as
    // the lane version, so the two timings compare like for like.
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x)
        Native(light, tint, float(x) / kWidth, float(y) / kHeight, &target[(std::size_t(y) * kWidth + x) * 4]);
    benchmark::DoNotOptimize(target.data());
  }
  state.counters["pixels/s"] = benchmark::Counter(double(kWidth) * kHeight, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_PixelShaderHandWritten)->Unit(benchmark::kMillisecond);

// A textured, lit pass over the whole 640x480 back buffer: vertex shader, rasteriser, pixel
// shader with a linear-filtered texture read, output merger.
constexpr char kPassEffect[] =
    "float3 LightDirection = float3(-0.5, -1, 0.5);\n"
    "texture Tex;\n"
    "sampler S = sampler_state { Texture = <Tex>; MinFilter = LINEAR; MagFilter = LINEAR; MipFilter = LINEAR; };\n"
    "struct VS_OUT { float4 pos : POSITION; float2 uv : TEXCOORD0; float3 normal : TEXCOORD1; };\n"
    "VS_OUT VS(float4 pos : POSITION, float2 uv : TEXCOORD0) {\n"
    "  VS_OUT o; o.pos = pos; o.uv = uv; o.normal = float3(uv * 2 - 1, -1); return o; }\n"
    "float4 PS(VS_OUT i) : COLOR {\n"
    "  float3 n = normalize(i.normal);\n"
    "  float light = saturate(dot(n, -normalize(LightDirection))) * 0.8 + 0.2;\n"
    "  float4 texel = tex2D(S, i.uv * 3);\n"
    "  return float4(texel.rgb * light, texel.a);\n}\n"
    "technique T { pass P { VertexShader = compile vs_3_0 VS(); PixelShader = compile ps_3_0 PS(); } }\n";

// Arg: rasterising threads (0: one per core). With one, CPU time is the whole cost.
void BM_TexturedLitFullScreenPass(benchmark::State& state) {
  // Switches the device pipeline on and sets the rasterising thread count. Both settings are put
  // back to off and 0 at the end.
  winsim::SetRendering(true);
  winsim::SetRenderThreads(int(state.range(0)));
  IDirect3D9* d3d = Direct3DCreate9(D3D_SDK_VERSION);
  D3DPRESENT_PARAMETERS pp{};
  pp.Windowed = TRUE;
  pp.SwapEffect = D3DSWAPEFFECT_DISCARD;
  pp.BackBufferWidth = kWidth;
  pp.BackBufferHeight = kHeight;
  pp.EnableAutoDepthStencil = TRUE;
  pp.AutoDepthStencilFormat = D3DFMT_D24S8;
  IDirect3DDevice9* device = nullptr;
  ID3DXEffect* effect = nullptr;
  IDirect3DTexture9* texture = nullptr;
  // Needs a device, the effect compiled from kPassEffect and a 64x64 texture with a full mip
  // chain. A failure in any of them skips the benchmark.
  if (!d3d || FAILED(d3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, nullptr, D3DCREATE_HARDWARE_VERTEXPROCESSING, &pp, &device)) ||
      FAILED(D3DXCreateEffect(device, kPassEffect, UINT(std::strlen(kPassEffect)), nullptr, nullptr, 0, nullptr, &effect, nullptr)) ||
      FAILED(D3DXCreateTexture(device, 64, 64, 0, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture))) {
    state.SkipWithError("no device, effect or texture");
    return;
  }
  // Fills every mip level (64, 32, ... 1) with a checkerboard of 4-texel squares. Bit 2 of x ^ y
  // picks the colour: x = 4, y = 0 gives the light one, and x = y = 4 gives the dark one.
  for (UINT level = 0; level < texture->GetLevelCount(); ++level) {
    D3DLOCKED_RECT locked;
    D3DSURFACE_DESC desc;
    texture->GetLevelDesc(level, &desc);
    texture->LockRect(level, &locked, nullptr, 0);
    for (UINT y = 0; y < desc.Height; ++y)
      for (UINT x = 0; x < desc.Width; ++x) {
        const DWORD texel = ((x ^ y) & 4) ? 0xFFE0C080 : 0xFF304070;
        // Rows are addressed through Pitch rather than the width, because a locked row can be
        // longer than its texels.
        std::memcpy(static_cast<BYTE*>(locked.pBits) + y * locked.Pitch + x * 4, &texel, 4);
      }
    texture->UnlockRect(level);
  }
  effect->SetTexture("Tex", texture);
  struct Vertex {
    float x, y, z, w, u, v;
  };
  // Two triangles cover clip space from -1 to 1 with w = 1. The vertex shader passes the position
  // through unchanged, so the quad fills the back buffer, and the pixel shader tiles the texture
  // three times across it.
  const Vertex quad[6] = {{-1, 1, 0.5f, 1, 0, 0}, {1, 1, 0.5f, 1, 1, 0}, {-1, -1, 0.5f, 1, 0, 1},
                          {1, 1, 0.5f, 1, 1, 0},  {1, -1, 0.5f, 1, 1, 1}, {-1, -1, 0.5f, 1, 0, 1}};
  // XYZW followed by TEX1 matches Vertex: four position floats, then one uv pair.
  device->SetFVF(D3DFVF_XYZW | D3DFVF_TEX1);
  for (auto _ : state) {
    // Colour and depth are cleared on every iteration, so every frame starts from the same state.
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0, 1.0f, 0);
    UINT passes = 0;
    effect->Begin(&passes, 0);
    effect->BeginPass(0);
    device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 2, quad, sizeof(Vertex));
    effect->EndPass();
    effect->End();
  }
  // One full-screen quad per iteration, which is 307200 pixels.
  state.counters["pixels/s"] = benchmark::Counter(double(kWidth) * kHeight, benchmark::Counter::kIsIterationInvariantRate);
  effect->Release();
  texture->Release();
  device->Release();
  d3d->Release();
  winsim::SetRendering(false);
  winsim::SetRenderThreads(0);
}
BENCHMARK(BM_TexturedLitFullScreenPass)->Arg(1)->Unit(benchmark::kMillisecond);
// With one thread per core the work runs off the benchmark thread, so wall time is measured
// instead of CPU time.
BENCHMARK(BM_TexturedLitFullScreenPass)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();

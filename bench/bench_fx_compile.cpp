// Preprocessing and parsing of a generated 500-line effect file by the winsim effect front end.
#include <benchmark/benchmark.h>

#include <string>

#include "fx/FrontEnd.h"

namespace {

// About 500 lines in the shape of real effects: an include, macros, parameters with
// semantics and annotations, samplers, a struct, functions and techniques.
std::string GeneratedEffect() {
  std::string text =
      "#include \"common.fxh\"\n"
      "#define SCALE(x) ((x) * 0.5)\n"
      "float Script : STANDARDSGLOBAL < string ScriptOutput = \"color\";\n"
      "  string ScriptClass = \"object\"; string ScriptOrder = \"standard\"; > = 0.8;\n"
      "struct VS_OUTPUT {\n  float4 Pos : POSITION;\n  float2 Tex : TEXCOORD0;\n"
      "  float3 Normal : TEXCOORD1;\n};\n";
  for (int i = 0; i < 30; ++i) {
    const std::string n = std::to_string(i);
    text += "float4 Color" + n + " : DIFFUSE < string Object = \"Geometry\"; > = float4(" +
            n + ", SCALE(" + n + "), 0.25, 1);\n";
    text += "float4x4 Matrix" + n + " : WORLDVIEWPROJECTION;\n";
    text += "texture Texture" + n + " < string ResourceName = \"tex" + n + ".png\"; >;\n";
    text += "sampler Sampler" + n + " = sampler_state {\n  texture = <Texture" + n +
            ">;\n  MinFilter = LINEAR;\n  MagFilter = LINEAR;\n};\n";
  }
  for (int i = 0; i < 12; ++i) {
    const std::string n = std::to_string(i);
    text += "VS_OUTPUT VS" + n +
            "(float4 Pos : POSITION, float3 Normal : NORMAL, float2 Tex : TEXCOORD0)\n{\n"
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

winsim::fx::ParseOptions Options() {
  winsim::fx::ParseOptions options;
  options.reader = [](const std::string& path, std::string& text) {
    if (path != "C:\\effects\\common.fxh") return false;
    text = "#pragma once\nstatic const float PI = 3.14159265;\n";
    return true;
  };
  return options;
}

void BM_PreprocessAndParse500Lines(benchmark::State& state) {
  const std::string text = GeneratedEffect();
  const winsim::fx::ParseOptions options = Options();
  std::size_t lines = 0;
  for (char c : text) lines += c == '\n';
  for (auto _ : state) {
    winsim::fx::ParseResult result =
        winsim::fx::ParseEffectText("C:\\effects\\generated.fx", text, options);
    if (!result.succeeded) state.SkipWithError("the generated effect has errors");
    benchmark::DoNotOptimize(result);
  }
  state.counters["lines"] = static_cast<double>(lines);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_PreprocessAndParse500Lines)->Unit(benchmark::kMillisecond);

void BM_PreprocessOnly500Lines(benchmark::State& state) {
  const std::string text = GeneratedEffect();
  const winsim::fx::ParseOptions options = Options();
  for (auto _ : state) {
    winsim::fx::PreprocessResult result =
        winsim::fx::Preprocess("C:\\effects\\generated.fx", text, options.reader, {});
    benchmark::DoNotOptimize(result);
  }
}
BENCHMARK(BM_PreprocessOnly500Lines)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

// A generated effect of about 500 lines in the shape of real effects: a description parameter,
// macros, parameters with semantics and annotations, textures and samplers, a struct, functions
// and techniques. Shared by the benchmarks of the front end and of the effect object.
#pragma once

#include <string>
#include <string_view>

inline std::string GeneratedEffect(std::string_view prelude = {}) {
  std::string text = std::string(prelude) +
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

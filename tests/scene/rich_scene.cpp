// The rich scene's files: fixture effects copied beside images written by the test helpers.
#include "scene/rich_scene.h"

#include <fstream>

#include <winsim/control.h>

#include "support/apng_writer.h"
#include "support/gif_writer.h"
#include "support/image_writers.h"

namespace {

// This object effect holds a file texture, an animated GIF, an animated PNG strip, two
// half-viewport targets and a texture filled by the function Fill. Its pixel shader adds samples
// of all five samplers, so each texture is read in every draw. The script clears Glow to
// ClearColor and runs pass Draw into it, then empties both target names to return to the default
// targets and runs Draw again.
constexpr char kTextured[] = R"(// Every kind of texture an object effect can hold.
float4x4 WorldViewProjection : WORLDVIEWPROJECTION;
float Time : TIME;
texture Pattern < string ResourceName = "pattern.png"; >;
texture Clip : ANIMATEDTEXTURE < string ResourceName = "clip.gif"; >;
texture Strip : ANIMATEDTEXTURE < string ResourceName = "strip.png"; float Speed = 2; >;
texture Glow : RENDERCOLORTARGET < float2 ViewportRatio = {0.5, 0.5}; string Format = "A8R8G8B8"; >;
texture Depth : RENDERDEPTHSTENCILTARGET < float2 ViewportRatio = {0.5, 0.5}; >;
texture Generated < string Function = "Fill"; int Width = 8; int Height = 8; >;
sampler PatternSampler = sampler_state { texture = <Pattern>; };
sampler ClipSampler = sampler_state { texture = <Clip>; };
sampler StripSampler = sampler_state { texture = <Strip>; };
sampler GlowSampler = sampler_state { texture = <Glow>; };
sampler GeneratedSampler = sampler_state { texture = <Generated>; };
float4 ClearColor = {0, 0, 0, 1};

float4 Fill(float2 uv : POSITION, float2 size : PSIZE) : COLOR { return float4(uv, 0, 1); }
float4 Textured_VS(float4 Pos : POSITION) : POSITION { return mul(Pos, WorldViewProjection); }
float4 Textured_PS() : COLOR {
    return tex2D(PatternSampler, float2(0.5, 0.5)) * tex2D(ClipSampler, float2(0.5, 0.5)) +
           tex2D(StripSampler, float2(0.5, 0.5)) + tex2D(GlowSampler, float2(0.5, 0.5)) +
           tex2D(GeneratedSampler, float2(0.5, 0.5));
}

technique TexturedTec < string KvlPass = "object"; string Script =
    "RenderColorTarget0=Glow; RenderDepthStencilTarget=Depth; ClearSetColor=ClearColor; Clear=Color;"
    "Pass=Draw; RenderColorTarget0=; RenderDepthStencilTarget=; Pass=Draw;"; > {
    pass Draw {
        VertexShader = compile vs_2_0 Textured_VS();
        PixelShader  = compile ps_2_0 Textured_PS();
    }
}
)";

// overwrite_existing lets a second call into the same folder replace the files instead of failing.
void Copy(const std::filesystem::path& from, const std::filesystem::path& to) {
  std::filesystem::copy_file(from, to, std::filesystem::copy_options::overwrite_existing);
}

// Binary mode writes the bytes unchanged, which the image data needs.
void WriteFile(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

}  // namespace

// The members come without enclosing braces, so the caller must wrap them, as WriteRichScene does
// together with its timeline.
std::string RichSceneObjects(const std::filesystem::path& folder) {
  // Windows paths in JSON text: C:\\tmp\\x\\ before each name.
  std::string prefix;
  if (!folder.empty()) {
    // The trailing backslash is added before escaping, so it is doubled too and each name can
    // follow the prefix directly; with an empty folder the prefix stays empty and the names are
    // left bare.
    for (char c : winsim::ToWindowsPath(folder.string()) + "\\") prefix += c == '\\' ? std::string("\\\\") : std::string(1, c);
  }
  std::string json = R"("window": {"language": "english"},
  "device": {"multisample": 4},
  "models": [
    {"id": 1, "file": "Aster.pmd", "order": 1,
     "subsets": [{"material": {"diffuse": [1, 0.9, 0.8, 1]}, "draws": ["zplot", "object_ss", "edge"], "toon": true},
                 {"draws": ["zplot", "object_ss", "edge"], "sphereMode": 2}]},
    {"id": 2, "file": "mirror.pmd", "order": 2},
    {"id": 3, "file": "shaded.pmd", "order": 3},
    {"id": 4, "file": "textured.pmd", "order": 4}
  ],
  "accessories": [
    {"id": 5, "file": "post_copy.x", "order": 5},
    {"id": 6, "file": "glow.x", "order": 6}
  ])";
  // Each quoted name occurs once in the text above, so find locates it; a name missing from the
  // text would make find return npos and replace throw std::out_of_range.
  for (const char* name : {"Aster.pmd", "mirror.pmd", "shaded.pmd", "textured.pmd", "post_copy.x", "glow.x"}) {
    const std::string quoted = std::string("\"") + name + "\"";
    json.replace(json.find(quoted), quoted.size(), "\"" + prefix + name + "\"");
  }
  return json;
}

std::string WriteRichScene(const std::filesystem::path& folder, int frames) {
  std::filesystem::create_directories(folder);
  // The demo's Aster effect and its skin come from the source tree's example, the other effects
  // from the scene fixtures, and textured.fx is written from kTextured.
  const std::filesystem::path source = FENNIVAR_SOURCE_DIR;
  Copy(source / "examples/demo/models/Aster.fx", folder / "Aster.fx");
  Copy(source / "examples/demo/models/skin.png", folder / "skin.png");
  for (const char* name : {"mirror.fx", "mirror_object.fx", "shaded.fx", "post_copy.fx", "glow.fx"})
    Copy(source / "tests/fixtures/scene" / name, folder / name);
  WriteFile(folder / "textured.fx", kTextured);

  imagewriter::Pixels pattern;
  pattern.width = 2;
  pattern.height = 2;
  pattern.argb = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF};
  WriteFile(folder / "pattern.png", imagewriter::Png(pattern, true));
  gifwriter::Gif gif;
  gif.width = 2;
  gif.height = 2;
  gif.palette = {0xFF0000, 0x00FF00};
  // These are two solid GIF frames using palette entries 0 and 1; no loop count is set here.
  gif.frames = {gifwriter::SolidFrame(2, 2, 0, 10), gifwriter::SolidFrame(2, 2, 1, 10)};
  WriteFile(folder / "clip.gif", gifwriter::Write(gif));
  apngwriter::Apng apng;
  apng.width = 2;
  apng.height = 2;
  apng.frames = {apngwriter::SolidFrame(2, 2, 0xFFFF0000), apngwriter::SolidFrame(2, 2, 0xFF00FF00)};
  WriteFile(folder / "strip.png", apngwriter::Write(apngwriter::Chunks(apng)));

  // For frames = 4 this gives 2 and 2, and for 5 it gives 2 and 3; the extra frame with model 7
  // means frames + 1 are drawn in all.
  const int first = frames / 2, second = frames - first;
  // RichSceneObjects() gets no folder, so the names stay bare and resolve relative to scene.json,
  // which sits beside every file written above.
  const std::string scene = "{" + RichSceneObjects() + R"(,
  "timeline": [
    {"frames": )" + std::to_string(first) + R"(},
    {"resetDevice": true},
    {"createModel": {"id": 7, "file": "textured.pmd", "order": 7}},
    {"frames": 1},
    {"delete": 7},
    {"frames": )" + std::to_string(second) + R"(}
  ]
})";
  WriteFile(folder / "scene.json", scene);
  return (folder / "scene.json").string();
}

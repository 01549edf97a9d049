// Every reader of a user's files at 64 KiB, 256 KiB and 1 MiB: an effect file as the plug-in
// loads it (compiled, then read: parameters, annotations, techniques and their scripts), a
// technique's Script annotation alone, an INI file, an animated GIF and an animated PNG. The
// time must grow linearly with the file: the bytes-per-second counter stays level across sizes,
// and the fitted complexity is N. (The mapping file has bench_mapping_file.)
#include <memory>
#include <string>
#include <vector>

#include <winsim/control.h>
#include <winsim/d3dx9.h>

#include "assignment/IniFile.h"
#include "bench/bench_support.h"
#include "effect/EffectCacheTable.h"
#include "effect/EffectData.h"
#include "effect/EffectLoading.h"
#include "effect/ScriptParser.h"
#include "support/apng_writer.h"
#include "support/gif_writer.h"
#include "texture/AnimatedTextureFactory.h"

namespace {

// Appends `block(i)` for i = 0, 1, ... until `text` holds at least `bytes`.
template <class Block>
std::string Repeated(std::string text, size_t bytes, Block&& block) {
  for (int i = 0; text.size() < bytes; ++i) text += block(i);
  return text;
}

// Reports the file's size: bytes per second, and the size as N of the fitted complexity.
void ReportSize(benchmark::State& state, size_t bytes) {
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
  state.SetComplexityN(static_cast<int64_t>(bytes));
  state.counters["file_bytes"] = static_cast<double>(bytes);
}

// ---- an effect file -----------------------------------------------------------------------------

// Blocks in the shape of a real effect's: a colour with annotations, a texture and its sampler,
// a pixel shader and a technique with a script that draws its pass.
std::string EffectOf(size_t bytes) {
  const std::string head =
      "float4x4 WorldViewProjection : WORLDVIEWPROJECTION;\n"
      "float4 VS(float4 p : POSITION) : POSITION { return mul(p, WorldViewProjection); }\n";
  return Repeated(head, bytes, [](int i) {
    const std::string n = std::to_string(i);
    return "float4 Color" + n + " : DIFFUSE < string Object = \"Geometry\"; string UIName = \"Colour " + n +
           "\"; > = float4(0.1, 0.2, 0.3, 1);\n"
           "texture Texture" + n + " : MATERIALTEXTURE;\n"
           "sampler Sampler" + n + " = sampler_state { texture = <Texture" + n +
           ">; MinFilter = LINEAR; MagFilter = LINEAR; };\n"
           "float4 PS" + n + "(float2 t : TEXCOORD0) : COLOR { return tex2D(Sampler" + n + ", t) * Color" + n +
           "; }\n"
           "technique T" + n +
           " < string KvlPass = \"object\"; string Script = \"RenderColorTarget0=; Pass=P0;\"; > {\n"
           "  pass P0 { VertexShader = compile vs_2_0 VS(); PixelShader = compile ps_2_0 PS" + n + "(); }\n"
           "}\n";
  });
}

[[gnu::noinline]] int MeasuredEffectLoad(EffectData& e) { return LoadEffect(e, 1); }

void BM_LoadEffectFile(benchmark::State& state) {
  bench::Device device;
  bench::ScratchFolder folder("parsers-effect");
  const std::string text = EffectOf(static_cast<size_t>(state.range(0)));
  folder.Write("big.fx", text);
  EffectData e(device.Get(), folder.WindowsPath("big.fx"), false);
  for (auto _ : state) {
    state.PauseTiming();
    UnloadEffect(e);
    ClearEffectCacheTable();  // every load compiles
    state.ResumeTiming();
    if (MeasuredEffectLoad(e) != 0 || !e.effect) {
      state.SkipWithError(("the effect does not load: " + e.messages).c_str());
      break;
    }
  }
  UnloadEffect(e);
  ClearEffectCacheTable();
  ReportSize(state, text.size());
}

// ---- a Script annotation ------------------------------------------------------------------------

constexpr char kScriptEffect[] =
    "int Count = 2;\n"
    "texture Target : RENDERCOLORTARGET;\n"
    "float4 PS() : COLOR { return 1; }\n"
    "technique Main < string KvlPass = \"object\"; > { pass P0 { PixelShader = compile ps_2_0 PS(); } }\n";

[[gnu::noinline]] int MeasuredScriptParse(EffectData& e, D3DXHANDLE technique, const std::string& script,
                                          std::vector<ScriptCommand>& commands) {
  return ParseScript(technique, nullptr, e, script, commands);
}

void BM_ParseScript(benchmark::State& state) {
  bench::Device device;
  bench::ScratchFolder folder("parsers-script");
  folder.Write("script.fx", kScriptEffect);
  EffectData e(device.Get(), folder.WindowsPath("script.fx"), false);
  if (LoadEffect(e, 1) != 0 || !e.effect) {
    state.SkipWithError(("the effect does not load: " + e.messages).c_str());
    return;
  }
  const D3DXHANDLE technique = e.effect->GetTechniqueByName("Main");
  const std::string script = Repeated("", static_cast<size_t>(state.range(0)), [](int) {
    return "RenderColorTarget0=Target; LoopByCount=Count; Pass=P0; LoopEnd=; RenderColorTarget0=; ";
  });
  std::vector<ScriptCommand> commands;
  for (auto _ : state) {
    if (MeasuredScriptParse(e, technique, script, commands) != 0 || !e.messages.empty()) {
      state.SkipWithError(("the script does not compile: " + e.messages).c_str());
      break;
    }
  }
  UnloadEffect(e);
  ClearEffectCacheTable();
  ReportSize(state, script.size());
}

// ---- an INI file --------------------------------------------------------------------------------

[[gnu::noinline]] bool MeasuredIniLoad(IniFile& ini, const std::string& path) { return ini.Load(path); }

void BM_LoadIniFile(benchmark::State& state) {
  bench::ScratchFolder folder("parsers-ini");
  const std::string text = Repeated("; settings\r\n", static_cast<size_t>(state.range(0)), [](int i) {
    std::string section = "[Section" + std::to_string(i) + "]\r\n";
    for (int k = 0; k < 20; ++k)
      section += "Key" + std::to_string(k) + " = value " + std::to_string(i * 20 + k) + "\r\n";
    return section + "\r\n";
  });
  folder.Write("big.ini", text);
  const std::string path = folder.WindowsPath("big.ini");
  for (auto _ : state) {
    IniFile ini;
    if (!MeasuredIniLoad(ini, path)) {
      state.SkipWithError("the file was rejected");
      break;
    }
  }
  ReportSize(state, text.size());
}

// ---- animated images ----------------------------------------------------------------------------

constexpr int kSide = 64;  // every frame is kSide x kSide pixels

// As many frames as fill `bytes`, found from the size of one and of two.
template <class Image, class AddFrame, class Write>
std::string FramesOf(size_t bytes, Image image, AddFrame&& addFrame, Write&& write) {
  Image one = image;
  addFrame(one, 0);
  Image two = one;
  addFrame(two, 1);
  const size_t perFrame = write(two).size() - write(one).size();
  const size_t frames = (bytes + perFrame - 1) / perFrame;
  for (size_t i = 0; i < frames; ++i) addFrame(image, static_cast<int>(i));
  return write(image);
}

[[gnu::noinline]] std::unique_ptr<CAnimeTex> MeasuredImageLoad(AnimatedImageType type, const std::string& path,
                                                               IDirect3DDevice9* device) {
  return CreateAnimatedTexture(type, path, device);
}

void RunImageLoads(benchmark::State& state, AnimatedImageType type, const std::string& name, const std::string& bytes) {
  bench::Device device;
  bench::ScratchFolder folder("parsers-image");
  folder.Write(name, bytes);
  const std::string path = folder.WindowsPath(name);
  for (auto _ : state) {
    std::unique_ptr<CAnimeTex> texture = MeasuredImageLoad(type, path, device.Get());
    if (!texture || !texture->errorText.empty()) {
      state.SkipWithError(("the image does not load: " + (texture ? texture->errorText : std::string())).c_str());
      break;
    }
    state.PauseTiming();  // the textures are freed untimed
    texture.reset();
    state.ResumeTiming();
  }
  ReportSize(state, bytes.size());
}

// Frames of a diagonal pattern that moves, so that no two are the same.
void BM_LoadAnimatedGif(benchmark::State& state) {
  gifwriter::Gif gif;
  gif.width = gif.height = kSide;
  for (uint32_t c = 0; c < 256; ++c) gif.palette.push_back(c * 0x010101u);
  gif.loopCount = 0;
  const std::string bytes = FramesOf(
      static_cast<size_t>(state.range(0)), gif,
      [](gifwriter::Gif& g, int i) {
        gifwriter::Frame frame = gifwriter::SolidFrame(kSide, kSide, 0, 4);
        for (int y = 0; y < kSide; ++y)
          for (int x = 0; x < kSide; ++x)
            frame.indices[static_cast<size_t>(y * kSide + x)] = static_cast<uint8_t>(x + y + i);
        g.frames.push_back(std::move(frame));
      },
      [](const gifwriter::Gif& g) { return gifwriter::Write(g); });
  RunImageLoads(state, AnimatedImageType::Gif, "big.gif", bytes);
}

void BM_LoadAnimatedPng(benchmark::State& state) {
  apngwriter::Apng apng;
  apng.width = apng.height = kSide;
  const std::string bytes = FramesOf(
      static_cast<size_t>(state.range(0)), apng,
      [](apngwriter::Apng& a, int i) {
        apngwriter::Frame frame = apngwriter::SolidFrame(kSide, kSide, 0xff000000u);
        for (int y = 0; y < kSide; ++y)
          for (int x = 0; x < kSide; ++x)
            frame.argb[static_cast<size_t>(y * kSide + x)] =
                0xff000000u | static_cast<uint32_t>((x + y + i) & 0xff) * 0x010101u;
        a.frames.push_back(std::move(frame));
      },
      [](const apngwriter::Apng& a) { return apngwriter::Write(apngwriter::Chunks(a)); });
  RunImageLoads(state, AnimatedImageType::Png, "big.png", bytes);
}

#define FENNIVAR_SIZES(bench)                                                                       \
  BENCHMARK(bench)->Arg(64 << 10)->Arg(256 << 10)->Arg(1 << 20)->Complexity(benchmark::oN)->Unit( \
      benchmark::kMillisecond)

FENNIVAR_SIZES(BM_LoadEffectFile);
FENNIVAR_SIZES(BM_ParseScript);
FENNIVAR_SIZES(BM_LoadIniFile);
FENNIVAR_SIZES(BM_LoadAnimatedGif);
FENNIVAR_SIZES(BM_LoadAnimatedPng);

}  // namespace

BENCHMARK_MAIN();

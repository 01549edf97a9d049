// fennivar-fxc: turns effect files into compiled effects (fx_2_0) for a platform whose D3DX
// loads compiled effects and compiles plain shaders but not effect source text (Wine).
//   fennivar-fxc prepare FILE.fx WORKDIR   parse the effect, write each shader's HLSL (or copy
//                                          its assembly, see AssembledShader.h) and a line per
//                                          shader to WORKDIR/jobs.txt
//   (fennivar-shaders.exe WORKDIR/jobs.txt under Wine compiles or assembles them)
//   fennivar-fxc link FILE.fx WORKDIR OUT   lay the effect and the compiled shaders out in OUT
// The effect is read by the project's own front end (winsim/fx); errors come in its form.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <set>
#include <sstream>
#include <string>

#include "CompiledEffect.h"
#include "AssembledShader.h"
#include "EffectLinker.h"
#include "ShaderSource.h"
#include "fx/FrontEnd.h"

namespace {

namespace fs = std::filesystem;
namespace fx = winsim::fx;

// Where a shader's files live: named after the effect and the compile statement.
std::string ShaderStem(const std::string& workdir, const std::string& effectPath, const fx::CompiledShader& shader) {
  char name[32];
  std::snprintf(name, sizeof name, "%016zx", std::hash<std::string>{}(effectPath + "|" + effect_compiler::ShaderKey(shader)));
  return workdir + "/" + name;
}

// The path as Wine sees it: the Linux root is drive Z:.
std::string WinePath(const std::string& path) {
  std::string out = "Z:" + fs::absolute(path).lexically_normal().string();
  for (char& c : out) {
    if (c == '/') c = '\\';
  }
  return out;
}

bool Parse(const std::string& path, fx::Effect& effect) {
  fx::ParseOptions options;
  options.reader = fx::FileSystemReader();
  fx::ParseResult result = fx::ParseEffectFile(path, options);
  if (!result.succeeded) {
    for (const fx::Diagnostic& error : result.errors) std::cerr << fx::FormatDiagnostic(error) << "\n";
    return false;
  }
  effect = std::move(result.effect);
  return true;
}

bool Read(const std::string& path, std::string& text) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream content;
  content << in.rdbuf();
  text = content.str();
  return static_cast<bool>(in);
}

bool Write(const std::string& path, const void* data, size_t size) {
  std::ofstream out(path, std::ios::binary);
  out.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
  return static_cast<bool>(out);
}

int Prepare(const std::string& path, const std::string& workdir) {
  fx::Effect effect;
  if (!Parse(path, effect)) return 1;
  fs::create_directories(workdir);
  std::ofstream jobs(workdir + "/jobs.txt", std::ios::app);
  std::set<std::string> done;
  for (const fx::Technique& technique : effect.techniques) {
    for (const fx::Pass& pass : technique.passes) {
      for (const fx::StateAssignment& state : pass.states) {
        if (state.value.kind != fx::StateValueKind::Compile) continue;
        const std::string stem = ShaderStem(workdir, path, state.value.shader);
        if (!done.insert(stem).second) continue;
        std::string source, error;
        const std::string assembly = effect_compiler::AssemblyPath(path, state.value.shader);
        if (fs::exists(assembly)) {
          if (!Read(assembly, source) || !effect_compiler::CheckAssembly(source, state.value.shader, error)) {
            std::cerr << assembly << ": " << (error.empty() ? "cannot be read" : error) << "\n";
            return 1;
          }
          if (!Write(stem + ".asm", source.data(), source.size())) return 1;
          jobs << WinePath(stem + ".asm") << "\t-\t" << state.value.shader.profile << '\t' << WinePath(stem + ".bin") << '\n';
          continue;
        }
        if (!effect_compiler::WriteShaderSource(effect, state.value.shader, source, error)) {
          std::cerr << path << ": " << error << "\n";
          return 1;
        }
        if (!Write(stem + ".hlsl", source.data(), source.size())) return 1;
        jobs << WinePath(stem + ".hlsl") << '\t' << effect_compiler::kEntryPoint << '\t'
             << state.value.shader.profile << '\t' << WinePath(stem + ".bin") << '\n';
      }
    }
  }
  return jobs ? 0 : 1;
}

int Link(const std::string& path, const std::string& workdir, const std::string& output) {
  fx::Effect effect;
  if (!Parse(path, effect)) return 1;
  std::string error;
  auto shaders = [&](const fx::CompiledShader& shader, std::vector<uint8_t>& bytecode) {
    std::ifstream in(ShaderStem(workdir, path, shader) + ".bin", std::ios::binary);
    if (!in) return false;
    bytecode.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (bytecode.empty()) return false;
    if (!fs::exists(effect_compiler::AssemblyPath(path, shader))) return true;
    std::string bindError;
    if (effect_compiler::BindAssembledShader(effect, bytecode, bindError)) return true;
    std::cerr << effect_compiler::AssemblyPath(path, shader) << ": " << bindError << "\n";
    return false;
  };
  effect_binary::CompiledEffect compiled;
  if (!effect_compiler::LinkEffect(effect, shaders, compiled, error)) {
    std::cerr << path << ": " << error << "\n";
    return 1;
  }
  const std::vector<uint8_t> binary = effect_binary::WriteCompiledEffect(compiled);
  return Write(output, binary.data(), binary.size()) ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string verb = argc > 1 ? argv[1] : "";
  if (verb == "prepare" && argc == 4) return Prepare(argv[2], argv[3]);
  if (verb == "link" && argc == 5) return Link(argv[2], argv[3], argv[4]);
  std::cerr << "usage: fennivar-fxc prepare FILE.fx WORKDIR\n"
               "       fennivar-fxc link FILE.fx WORKDIR OUT\n";
  return 2;
}

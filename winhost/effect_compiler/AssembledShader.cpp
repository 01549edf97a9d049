// Shaders given as assembly beside their effect.
#include "AssembledShader.h"

#include <filesystem>
#include <sstream>
#include <strings.h>

#include "ShaderConstantTable.h"

namespace effect_compiler {

namespace fx = winsim::fx;

// E.g. effect dir/water.fx with function PS gives dir/water.PS.asm; stem drops only the last
// extension.
std::string AssemblyPath(const std::string& effectPath, const fx::CompiledShader& shader) {
  const std::filesystem::path path(effectPath);
  return (path.parent_path() / (path.stem().string() + "." + shader.function + ".asm")).string();
}

// Only the first line holding a word is checked, skipping blank lines and lines starting with //
// or ;, and its first word must equal the profile ignoring case.
bool CheckAssembly(const std::string& text, const fx::CompiledShader& shader, std::string& error) {
  if (!shader.arguments.empty()) {
    error = shader.function + ": an assembled shader takes no arguments";
    return false;
  }
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    std::istringstream words(line);
    std::string word;
    // rfind from position 0 is a prefix test for //.
    if (!(words >> word) || word.rfind("//", 0) == 0 || word[0] == ';') continue;
    if (strcasecmp(word.c_str(), shader.profile.c_str()) == 0) return true;
    error = shader.function + ": the assembly is " + word + ", the compile statement asks for " + shader.profile;
    return false;
  }
  error = shader.function + ": the assembly is empty";
  return false;
}

bool BindAssembledShader(const fx::Effect& effect, std::vector<uint8_t>& bytecode, std::string& error) {
  effect_binary::ShaderRegisters registers;
  if (!effect_binary::ReadShaderRegisters(bytecode, registers, error)) return false;
  if (!registers.unsetConstants.empty()) {
    error = "the assembled shader reads " + registers.unsetConstants.front() +
            ", which no def sets (only samplers can be bound to an assembled shader)";
    return false;
  }
  std::vector<effect_binary::SamplerConstant> samplers;
  // Each declared register sN must match a sampler parameter declared with register(sN), compared
  // ignoring case; when several match, the last one wins since the loop does not stop.
  for (uint32_t index : registers.samplers) {
    const std::string binding = "s" + std::to_string(index);
    const fx::Variable* bound = nullptr;
    for (const fx::Variable& parameter : effect.parameters) {
      const bool isSampler = parameter.type.typeClass == fx::TypeClass::Object &&
                             parameter.type.base >= fx::BaseType::Sampler && parameter.type.base <= fx::BaseType::SamplerCube;
      if (isSampler && strcasecmp(parameter.registerBinding.c_str(), binding.c_str()) == 0) bound = &parameter;
    }
    if (!bound) {
      error = "the assembled shader samples " + binding + ", and no sampler of the effect has register(" + binding + ")";
      return false;
    }
    // The base type's value goes into the table as the D3DX sampler type, the same numbering
    // Describe relies on for eb::Type.
    samplers.push_back({bound->name, index, static_cast<uint16_t>(bound->type.base)});
  }
  bytecode = effect_binary::WithConstantTable(bytecode, samplers);
  return true;
}

}  // namespace effect_compiler

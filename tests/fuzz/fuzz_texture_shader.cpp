// libFuzzer entry for texture shaders: the input is an effect file whose function "F" (or, when it
// has none, its first function) is compiled by the interpreter and run at two texels; an input
// that starts with the stored form's mark is read as a stored source instead.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fx/FrontEnd.h"
#include "fx/Interpreter.h"

namespace {

void RunProgram(const winsim::fx::ShaderSource& source) {
  std::vector<winsim::fx::Diagnostic> errors;
  std::shared_ptr<const winsim::fx::ShaderProgram> program = winsim::fx::CompileShaderProgram(source, errors);
  if (!program) {
    if (winsim::fx::FormatDiagnostics(errors).find(": error X") == std::string::npos) __builtin_trap();
    return;
  }
  winsim::fx::ShaderRun run(program);
  const float positions[2][3] = {{0.25f, 0.75f, 0.5f}, {0.9f, 0.1f, 0.0f}};
  const float size[3] = {0.5f, 0.25f, 0.125f};
  for (const auto& position : positions) {
    float rgba[4];
    if (!run.Evaluate(position, size, rgba) && run.Error().empty()) __builtin_trap();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  winsim::fx::ShaderSource source;
  if (input.rfind("TXS1", 0) == 0) {
    if (winsim::fx::DeserializeShaderSource(input, source)) RunProgram(source);
    return 0;
  }
  winsim::fx::ParseOptions options;
  options.reader = [](const std::string&, std::string&) { return false; };
  const winsim::fx::ParseResult parsed = winsim::fx::ParseEffectText("C:\\fx\\main.fx", input, options);
  if (!parsed.succeeded || parsed.effect.functions.empty()) return 0;
  std::string entry = parsed.effect.functions.front().name;
  for (const winsim::fx::Function& function : parsed.effect.functions)
    if (function.name == "F") entry = "F";
  const winsim::fx::PreprocessResult tokens = winsim::fx::Preprocess("C:\\fx\\main.fx", input, options.reader, {});
  source = winsim::fx::CollectShaderSource(parsed.effect, tokens.tokens, entry);
  // The stored form must give back a source that compiles the same way.
  winsim::fx::ShaderSource stored;
  if (!winsim::fx::DeserializeShaderSource(winsim::fx::SerializeShaderSource(source), stored)) __builtin_trap();
  RunProgram(stored);
  return 0;
}

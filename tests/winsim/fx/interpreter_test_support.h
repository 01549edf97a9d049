// Helpers of the interpreter tests: an effect text run as a texture shader at one texel, through
// the same steps D3DX takes (parse, tokens, the stored byte form, compile, run).
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "fx/FrontEnd.h"
#include "fx/Interpreter.h"

namespace interptest {

struct Outcome {
  std::string errors;        // compile errors, one line each
  bool ran = false;
  std::string runError;
  std::array<float, 4> rgba{};
};

// The texel the runs stand at: position (0.25, 0.75, 0.5) and texel size (0.5, 0.25, 0.125).
inline Outcome RunShader(const std::string& text, const std::string& entry = "F") {
  Outcome outcome;
  winsim::fx::ParseOptions options;
  options.reader = [](const std::string&, std::string&) { return false; };
  const winsim::fx::ParseResult parsed = winsim::fx::ParseEffectText("test.fx", text, options);
  if (!parsed.succeeded) {
    outcome.errors = winsim::fx::FormatDiagnostics(parsed.errors);
    return outcome;
  }
  const winsim::fx::PreprocessResult tokens = winsim::fx::Preprocess("test.fx", text, options.reader, {});
  const winsim::fx::ShaderSource source = winsim::fx::CollectShaderSource(parsed.effect, tokens.tokens, entry);
  winsim::fx::ShaderSource stored;
  EXPECT_TRUE(winsim::fx::DeserializeShaderSource(winsim::fx::SerializeShaderSource(source), stored));
  std::vector<winsim::fx::Diagnostic> errors;
  std::shared_ptr<const winsim::fx::ShaderProgram> program = winsim::fx::CompileShaderProgram(stored, errors);
  outcome.errors = winsim::fx::FormatDiagnostics(errors);
  if (!program) return outcome;
  winsim::fx::ShaderRun run(program);
  const float position[3] = {0.25f, 0.75f, 0.5f};
  const float size[3] = {0.5f, 0.25f, 0.125f};
  outcome.ran = run.Evaluate(position, size, outcome.rgba.data());
  outcome.runError = run.Error();
  return outcome;
}

// An effect text whose function F has `body`, after `prelude`; the body starts on line 2 when
// the prelude is empty.
inline std::string Shader(const std::string& body, const std::string& prelude = "") {
  return prelude + "float4 F(float2 p : POSITION, float2 s : PSIZE) : COLOR {\n" + body + "\n}\n";
}

}  // namespace interptest

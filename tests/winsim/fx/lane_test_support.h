// Helpers of the lane-code tests: an effect text's function compiled as a vertex or pixel shader
// the way an effect pass compiles it, and run over one batch of 16 lanes with inputs given per
// lane and constants given by register.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "fx/FrontEnd.h"
#include "fx/LaneProgram.h"

namespace lanetest {

using winsim::fx::interp::Semantic;
using winsim::fx::interp::ShaderKind;
using winsim::fx::interp::Usage;
using Float4 = std::array<float, 4>;

// The constructor compiles the shader once. Input and Constant store values for later runs, Run
// loads them into the machine and runs one batch, and Output and Color read the registers left by
// the last Run.
class LaneShader {
 public:
  LaneShader(const std::string& text, const std::string& entry, ShaderKind kind = ShaderKind::Pixel,
             std::vector<winsim::fx::CompileArgument> arguments = {}) {
    winsim::fx::ParseOptions options;
    // The reader always fails, so any #include in a test text cannot be opened.
    options.reader = [](const std::string&, std::string&) { return false; };
    const winsim::fx::ParseResult parsed = winsim::fx::ParseEffectText("test.fx", text, options);
    if (!parsed.succeeded) {
      errors_ = winsim::fx::FormatDiagnostics(parsed.errors);
      return;
    }
    // Tokens come straight from the parse result, with no separate preprocessing or stored byte
    // form as in the interpreter support.
    const winsim::fx::ShaderSource source = winsim::fx::CollectShaderSource(parsed.effect, parsed.tokens, entry, true);
    std::vector<winsim::fx::Diagnostic> errors;
    // program_ stays null when compiling fails; Program and Run dereference it, so they need
    // Compiled() to be true.
    program_ = winsim::fx::lane::CompileStageShader(source, kind, arguments, errors);
    errors_ = winsim::fx::FormatDiagnostics(errors);
  }

  const std::string& Errors() const { return errors_; }
  const winsim::fx::lane::Program& Program() const { return *program_; }
  bool Compiled() const { return program_ != nullptr; }

  // A second call for the same semantic replaces the first function.
  void Input(Semantic semantic, std::function<Float4(int lane)> values) { inputs_[Key(semantic)] = std::move(values); }
  void Constant(int reg, Float4 value) {
    // Growing to reg + 1 value-initializes the new registers, so any register a test skips reads
    // as zeros.
    if (constants_.size() <= std::size_t(reg)) constants_.resize(std::size_t(reg) + 1);
    constants_[std::size_t(reg)] = value;
  }

  // One batch with every lane valid (or the lanes of `valid`).
  bool Run(winsim::fx::lane::Mask valid = winsim::fx::lane::kAllLanes, winsim::fx::lane::TextureUnit* textures = nullptr) {
    // The registers are flattened four floats each, one contiguous block, so Load can view it as
    // an array of float[4].
    std::vector<float> flat(constants_.size() * 4);
    for (std::size_t i = 0; i < constants_.size(); ++i)
      for (int k = 0; k < 4; ++k) flat[i * 4 + std::size_t(k)] = constants_[i][std::size_t(k)];
    // Loading again on every Run is what lets a test change a constant and run again, as the
    // uniform-argument test does.
    machine_.Load(program_, reinterpret_cast<const float (*)[4]>(flat.data()), int(constants_.size()));
    for (const winsim::fx::lane::StageRegisters& in : program_->inputs) {
      auto found = inputs_.find(Key(in.semantic));
      for (int l = 0; l < winsim::fx::lane::kLanes; ++l) {
        // Any input semantic the test gave no function for reads (0, 0, 0, 1) in every lane.
        const Float4 value = found == inputs_.end() ? Float4{0, 0, 0, 1} : found->second(l);
        // Only the first in.count components are written, one register per component.
        for (int k = 0; k < in.count; ++k) machine_.Reg(in.regs[k])[l] = value[std::size_t(k)];
      }
    }
    const bool ran = machine_.Run(valid, textures);
    error_ = machine_.Error();
    return ran;
  }

  Float4 Output(Semantic semantic, int lane) {
    // A semantic not among the outputs yields all zeros, and components past out.count stay zero.
    Float4 value{0, 0, 0, 0};
    for (const winsim::fx::lane::StageRegisters& out : program_->outputs)
      if (out.semantic == semantic)
        for (int k = 0; k < out.count; ++k) value[std::size_t(k)] = machine_.Reg(out.regs[k])[lane];
    return value;
  }
  Float4 Color(int lane) { return Output({Usage::Color, 0}, lane); }
  winsim::fx::lane::Mask Killed() const { return machine_.Killed(); }
  const std::string& RunError() const { return error_; }

 private:
  // Usage times 100 plus the index keeps keys distinct while the index stays below 100.
  static int Key(Semantic s) { return int(s.usage) * 100 + s.index; }
  std::string errors_, error_;
  std::shared_ptr<const winsim::fx::lane::Program> program_;
  winsim::fx::lane::LaneMachine machine_;
  std::map<int, std::function<Float4(int)>> inputs_;
  std::vector<Float4> constants_;
};

inline Semantic TexCoord(int index) { return {Usage::TexCoord, index}; }

}  // namespace lanetest

// The interpreter of HLSL functions that texture shaders run: the parts of an effect file a
// function needs (ShaderSource), compiling them into a tree once, and running it per texel.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Diagnostic.h"
#include "Effect.h"
#include "Token.h"

namespace winsim::fx {

struct InterpreterLimits {
  static constexpr int kMaxNesting = 64;            // statements, parentheses and operators in a body
  static constexpr int kMaxCallDepth = 16;           // functions calling functions
  static constexpr long kMaxLoopIterations = 65536;  // per run of the entry point, all loops together
  static constexpr int kMaxRunDepth = 1024;          // nested evaluations at run time
};

// A numeric variable of the file's global scope (parameters and statics alike).
struct ShaderGlobal {
  std::string name;
  Type type;
  unsigned storage = 0;
  std::string registerBinding;  // ": register(s1)" gives "s1"; vertex and pixel shaders only, not stored
  std::vector<Token> initializer;  // the tokens after '=', ended by an End token; empty without one
  Location location;
};

// A function of the file with its body's tokens (ended by an End token).
struct ShaderFunction {
  Function declaration;  // signature; its body text is not used
  std::vector<Token> body;
};

// Everything a shader needs from its file. A texture shader's can be stored in the compiled
// function and read back; vertex and pixel shaders also use the file's structs.
struct ShaderSource {
  std::vector<std::string> files;  // what the tokens' file indices name
  std::string entry;
  std::vector<ShaderGlobal> globals;
  std::vector<ShaderFunction> functions;
  std::vector<Type> structs;  // vertex and pixel shaders only; not stored
};

// Collects the globals and functions of a parsed file from its preprocessed tokens: the numeric
// globals for a texture shader; for vertex and pixel shaders (`stageShader`) also the samplers,
// structs and arrays.
ShaderSource CollectShaderSource(const Effect& effect, const TokenList& tokens, const std::string& entry,
                                 bool stageShader = false);

std::string SerializeShaderSource(const ShaderSource& source);
// False when the bytes are not what SerializeShaderSource writes.
bool DeserializeShaderSource(const std::string& bytes, ShaderSource& source);

namespace interp {
struct Program;
}

// A compiled texture shader: the entry point takes a float2 or float3 position (POSITION) and
// texel size (PSIZE) and returns a colour.
class ShaderProgram {
 public:
  ~ShaderProgram();
  const interp::Program& Code() const { return *program_; }

 private:
  friend std::shared_ptr<const ShaderProgram> CompileShaderProgram(const ShaderSource&, std::vector<Diagnostic>&);
  ShaderProgram();
  std::unique_ptr<interp::Program> program_;
};

// The program of source.entry, or null with the reasons in errors. Never throws.
std::shared_ptr<const ShaderProgram> CompileShaderProgram(const ShaderSource& source, std::vector<Diagnostic>& errors);

// One run of a program after another: globals are computed once, then Evaluate gives the colour
// of a texel. Not shared between threads.
class ShaderRun {
 public:
  explicit ShaderRun(std::shared_ptr<const ShaderProgram> program);
  ~ShaderRun();

  // position and size hold three components (the third unused by 2D fills). False when the
  // function ran past a limit; Error() says which.
  bool Evaluate(const float position[3], const float size[3], float rgba[4]);
  const std::string& Error() const { return error_; }

 private:
  class Machine;
  std::shared_ptr<const ShaderProgram> program_;
  std::unique_ptr<Machine> machine_;
  std::string error_;
};

}  // namespace winsim::fx

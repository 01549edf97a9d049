// The converter from what the effect-file front end understood (fx::Effect) to the effect model
// an ID3DXEffect is built from: parameters with their D3DX descriptions and initial values,
// annotations, techniques with their passes' shader versions, functions, and which parameters
// each technique reads, and the render states of passes. Static variables are not parameters.
#pragma once

#include <string>
#include <vector>

#include "d3dx9/effect_model.h"
#include "fx/Diagnostic.h"
#include "fx/Effect.h"

namespace winsim::d3dx9 {

// Codes of the converter's own messages, beside the front end's.
enum BuildCode : int {
  kNotDirect3D9Shader = 3520,  // compile profile or assembly that is not a Direct3D 9 vs/ps version
  kInvalidShaderValue = 3521,  // VertexShader/PixelShader given something that is not a shader
  kSharedTypeMismatch = 3522,  // a shared parameter whose type differs from the pool's
  kParameterTooLarge = 3523,   // a parameter of more elements and members than an effect holds
  kTechniqueLeftOut = 3580,    // warning: technique10/technique11 blocks are not Direct3D 9 ones
  kStateLeftOut = 3581,        // warning: a render state value the converter does not understand
};

struct BuiltEffect {
  model::Effect effect;
  std::vector<fx::Diagnostic> errors;
  std::vector<fx::Diagnostic> warnings;
};

// A parameter may have at most this many elements and members, counted through every level, so
// that nested arrays of structs cannot ask for unbounded memory.
constexpr size_t kMaxParameterParts = 1u << 20;

BuiltEffect BuildEffectModel(const fx::Effect& parsed);

// "file(line,col): warning X3580: message"
std::string FormatWarning(const fx::Diagnostic& warning);

}  // namespace winsim::d3dx9

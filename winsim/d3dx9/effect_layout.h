// What an effect and its clones share: the description of every parameter, annotation,
// technique, pass and function, built once from the model. An effect keeps only what changes
// (the values, the current technique, the bindings on its device) and its own records, which
// name their descriptions here. Records and storage are numbered in the order they are built:
// a top-level parameter (its elements and members depth first), then its annotations.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "d3dx9/effect_model.h"
#include "winsim/d3dx9.h"

namespace winsim::d3dx9 {

// The part of a parameter's description that every record carries with it.
struct ParameterShape {
  D3DXPARAMETER_CLASS parameterClass = D3DXPC_SCALAR;
  D3DXPARAMETER_TYPE type = D3DXPT_FLOAT;
  UINT rows = 1, columns = 1, elements = 0;
  DWORD flags = 0;
  UINT bytes = 0;      // what D3DXPARAMETER_DESC::Bytes reports
  size_t storage = 0;  // index of its top-level parameter's (or annotation's) storage in the effect

  bool Numeric() const { return type == D3DXPT_BOOL || type == D3DXPT_INT || type == D3DXPT_FLOAT; }
};

// One parameter, array element, struct member or annotation.
struct ParameterInfo {
  static constexpr uint32_t kNoSlot = UINT32_MAX;
  ParameterShape shape;
  const std::string* name = nullptr;  // inside the model
  const std::string* semantic = nullptr;
  // Where its value sits in its storage: the offset of its numeric bytes (of the first one for
  // arrays and structs), its string or its object slot for records without elements.
  size_t byteOffset = 0;
  uint32_t textSlot = kNoSlot, objectSlot = kNoSlot;
  std::vector<uint32_t> elements, members, annotations;  // record numbers
};

// The initial values of one top-level parameter or annotation and what they are built from.
struct StorageInfo {
  const model::Parameter* shape = nullptr;  // inside the model
  bool shareable = false;                   // a shared top-level parameter: through the pool
  std::vector<BYTE> bytes;
  std::vector<std::string> texts;
  size_t objects = 0;
};

struct PassInfo {
  const model::Pass* source = nullptr;
  std::vector<uint32_t> annotations;
  std::vector<uint32_t> stateParameters;  // per render state: its parameter's record, or kNoSlot
};

struct TechniqueInfo {
  const model::Technique* source = nullptr;
  std::vector<uint32_t> annotations;
  std::vector<uint32_t> passes;  // pass numbers
};

struct FunctionInfo {
  const model::Function* source = nullptr;
  std::vector<uint32_t> annotations;
};

struct EffectLayout {
  std::shared_ptr<const model::Effect> model;  // what the descriptions point into
  std::vector<ParameterInfo> parameters;       // by record number
  std::vector<uint32_t> topLevel;              // the record numbers of the top-level parameters
  std::vector<StorageInfo> storage;
  std::vector<PassInfo> passes;
  std::vector<TechniqueInfo> techniques;
  std::vector<FunctionInfo> functions;
};

std::shared_ptr<const EffectLayout> BuildLayout(std::shared_ptr<const model::Effect> effect);

}  // namespace winsim::d3dx9

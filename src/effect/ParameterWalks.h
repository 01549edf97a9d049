// The calls each walk of the scene makes (the frame's, the object's and every draw's values),
// in the order of EffectData::parameters, with their arguments worked out. They are derived
// from the parameters by the scene on the first walk after a load, so that the walks of every
// frame and draw go straight to the few parameters they set however many the effect declares.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "effect/ParameterEntry.h"
#include "platform/api.h"

// One setter call of a walk. `call` numbers the setter operation; the scene's dispatch gives
// the numbers their meaning.
struct ParameterCall {
  uint8_t call = 0;
  uint8_t slot = 0;  // where the material walk finds the value (the scene's numbering)
  bool inverse = false;
  bool transpose = false;
  int id = 0;    // the semantic id the operation receives
  int size = 0;  // the parameter's size, or the ControlObject value kind
  D3DXHANDLE handle = nullptr;
  const ParameterEntry* entry = nullptr;
};

struct ParameterWalks {
  enum Walk { Frame, Object, Material, kWalkCount };

  std::array<std::vector<ParameterCall>, kWalkCount> lists;
  unsigned materialReads = 0;   // what the material walk works out before its calls (the scene's bits)
  unsigned capturedValues = 0;  // what a draw asks of the host for the walks and the technique (the scene's bits)
  // The object walk writes only matrices, none of them shared with other effects, from the
  // draw's record and the frame: walked again for the same values it writes the same.
  bool objectWalkOfOwnMatrices = false;
  unsigned derivation = 0;  // numbers the derivation, among all effects' (never 0 once built)
  bool built = false;       // false: derive the lists again before the next walk

  // Forgets the lists (the parameters are about to change); their room is kept.
  void Reset() {
    for (auto& list : lists) list.clear();
    materialReads = 0;
    capturedValues = 0;
    objectWalkOfOwnMatrices = false;
    built = false;
  }
};

// The effects alive now, for a host that shows what they hold (fennivar-sim's pictures of the
// targets an effect's texture parameters hold). Not part of the control surface every test
// includes: only the picture writer needs it.
#pragma once

#include <string>
#include <vector>

struct ID3DXEffect;

namespace winsim {

struct LiveEffect {
  ID3DXEffect* effect = nullptr;  // a reference the caller releases
  std::string file;               // as it was given when created ("memory" for text)
};
// In creation order.
std::vector<LiveEffect> TakeLiveEffects();

}  // namespace winsim

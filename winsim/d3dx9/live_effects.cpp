// The live effects, found in the object registry.
#include "winsim/live_effects.h"

#include "com/live_objects.h"
#include "d3dx9/effect.h"

namespace winsim {

std::vector<LiveEffect> TakeLiveEffects() {
  std::vector<LiveEffect> effects;
  com::ForEachLiveObject([&](com::ObjectBase* object) {
    auto* effect = dynamic_cast<d3dx9::Effect*>(object);
    if (!effect || effect->PublicRefs() == 0) return;
    effect->AddRef();
    effects.push_back({effect, effect->File()});
  });
  return effects;
}

}  // namespace winsim

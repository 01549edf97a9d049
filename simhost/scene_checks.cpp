// The simulated host's answers to the scene reader, from winsim.
#include "simhost/scene_checks.h"

#include <winsim/control.h>

namespace simhost {

SceneChecks SimulatedHostChecks() {
  SceneChecks checks;
  checks.isFaultMethod = [](std::string_view method) { return winsim::IsFaultMethod(method); };
  return checks;
}

}  // namespace simhost

// The simulated host's answers to the scene reader, from winsim.
#include "simhost/scene_checks.h"

#include <winsim/control.h>

#include "simhost/mesh_file.h"

namespace simhost {

SceneChecks SimulatedHostChecks() {
  SceneChecks checks;
  checks.isFaultMethod = [](std::string_view method) { return winsim::IsFaultMethod(method); };
  checks.readMeshFile = ReadMeshFile;
  return checks;
}

}  // namespace simhost

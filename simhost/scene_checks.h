// What the scene reader asks of the simulated host: the methods winsim can be told to fail, so
// that a "fault" step naming another one (a misspelling that would never fire) is refused; and
// its mesh file reader.
#pragma once

#include "simhost/scene_reader.h"

namespace simhost {

SceneChecks SimulatedHostChecks();

}  // namespace simhost

// The drawing passes of the host that a technique can be written for (technique annotation KvlPass).
// The draw code maps the host's draw types 1-5 to these modes 0-4.
#pragma once

enum PassMode : int {
  PassModeObject = 0,    // "object", also when KvlPass is missing
  PassModeObjectSS = 1,  // "object_ss": the model with self-shadowing
  PassModeShadow = 2,    // "shadow": the ground shadow
  PassModeEdge = 3,      // "edge": the outline
  PassModeZplot = 4,     // "zplot": the self-shadow depth pass
};

inline constexpr int kPassModeCount = 5;

// One offscreen render target of the scene: the target one object's main effect declares,
// identified by (ownerId, name). The declaring object owns it; assignments refer to it.
#pragma once

#include <string>

struct OffScreenData;

struct OffScreenTarget {
  OffScreenData* declaration = nullptr;  // null once the owner's effect no longer declares it
  std::string name;                      // the declaring parameter's name
  int ownerId = 0;                       // object id of the declaring object
};

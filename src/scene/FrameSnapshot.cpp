// The plug-in's one frame snapshot.
#include "scene/FrameSnapshot.h"

FrameSnapshot& CurrentFrameSnapshot() {
  static FrameSnapshot snapshot;
  return snapshot;
}

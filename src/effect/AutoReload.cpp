// The Auto Reload flag, read by effect updates in the frame after the menu changed it.
#include "effect/AutoReload.h"

namespace {
bool autoReload = true;
}

bool AutoReload() { return autoReload; }
void SetAutoReload(bool on) { autoReload = on; }

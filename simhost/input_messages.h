// The mouse messages of the timeline as both hosts post them: their names in "event" lines and
// the buttons their wParam says are held.
#pragma once

#include <cstdint>

#include "simhost/platform.h"

namespace simhost {

const char* MouseName(uint32_t message);
// MK_LBUTTON, MK_RBUTTON, MK_MBUTTON (the plug-in never reads them, so winsim does not declare them).
WPARAM MouseKeys(uint32_t message);

}  // namespace simhost

// Names and button states of mouse messages.
#include "simhost/input_messages.h"

namespace simhost {

// Any message not listed, such as a wheel message, is named "mouse".
const char* MouseName(uint32_t message) {
  switch (message) {
    case WM_MOUSEMOVE: return "move";
    case WM_LBUTTONDOWN: return "ldown";
    case WM_LBUTTONUP: return "lup";
    case WM_LBUTTONDBLCLK: return "ldouble";
    case WM_RBUTTONDOWN: return "rdown";
    case WM_RBUTTONUP: return "rup";
    case WM_RBUTTONDBLCLK: return "rdouble";
    case WM_MBUTTONDOWN: return "mdown";
    case WM_MBUTTONUP: return "mup";
    case WM_MBUTTONDBLCLK: return "mdouble";
    default: return "mouse";
  }
}

// The values are MK_LBUTTON, MK_RBUTTON and MK_MBUTTON; only a down or double-click reports its
// button as held, while up and move messages report none.
WPARAM MouseKeys(uint32_t message) {
  switch (message) {
    case WM_LBUTTONDOWN: case WM_LBUTTONDBLCLK: return 0x0001;
    case WM_RBUTTONDOWN: case WM_RBUTTONDBLCLK: return 0x0002;
    case WM_MBUTTONDOWN: case WM_MBUTTONDBLCLK: return 0x0010;
    default: return 0;
  }
}

}  // namespace simhost

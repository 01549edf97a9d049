// The plug-in's one mouse state.
#include "scene/MouseState.h"

MouseState& CurrentMouseState() {
  static MouseState mouse;
  return mouse;
}

// The one WindowOwner of the plug-in.
#include "diagnostics/WindowOwner.h"

WindowOwner& Owner() {
  static WindowOwner owner;
  return owner;
}

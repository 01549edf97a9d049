// The no-leak check over winsim's live-object report.
#include "support/live_objects.h"

#include <winsim/control.h>

::testing::AssertionResult NoLiveDirect3DObjects() {
  // An empty report passes. Otherwise the message gives the count and then each object on its own
  // indented line.
  const std::vector<std::string> live = winsim::LiveObjects();
  if (live.empty()) return ::testing::AssertionSuccess();
  ::testing::AssertionResult failure = ::testing::AssertionFailure();
  failure << live.size() << " Direct3D object(s) still alive:";
  for (const std::string& object : live) failure << "\n  " << object;
  return failure;
}

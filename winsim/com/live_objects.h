// A look at every object alive now, in creation order, under the registry's lock: the call may
// take references but must not release any.
#pragma once

#include <functional>

#include "com/com_object.h"

namespace winsim::com {

void ForEachLiveObject(const std::function<void(ObjectBase*)>& visit);

}  // namespace winsim::com

// The configuration of adapters and devices that tests and simhost set.
#include <mutex>

#include "winsim/control.h"

namespace winsim {
namespace {

DeviceConfig& Config() {
  static DeviceConfig config;
  return config;
}

}  // namespace

void SetDeviceConfig(const DeviceConfig& config) { Config() = config; }

const DeviceConfig& CurrentDeviceConfig() { return Config(); }

}  // namespace winsim

// The device description that starts the log.
#pragma once

#include <string>

#include "platform/api.h"

// "Device: " + the device type (HAL with the adapter and driver version, REF or SW), then
// "\nShaderVersion: " + the highest vertex and pixel shader profiles + "\n\n".
std::string BuildDeviceReport(IDirect3DDevice9* device);

// What the long-run scene tests (device-loss endurance, soak) measure of themselves: their size,
// shortened for the suite and full when asked, and this process's resident memory.
#pragma once

#include <cstdlib>
#include <fstream>
#include <string>

namespace scene_test {

// A positive number from the environment, or `fallback`.
inline int SizeFromEnvironment(const char* name, int fallback) {
  const char* text = std::getenv(name);
  const int value = text ? std::atoi(text) : 0;
  return value > 0 ? value : fallback;
}

// Resident memory of this process in KiB (-1 where /proc does not say).
inline long ResidentKiB() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
  }
  return -1;
}

}  // namespace scene_test

// The trace buffer behind SetTraceEnabled and TakeTrace.
#include "d3d9/trace.h"

#include <atomic>
#include <mutex>
#include <vector>

#include "winsim/control.h"

namespace winsim::d3d9 {
namespace {

std::atomic<bool> enabled{false};
std::mutex& TraceMutex() {
  static std::mutex mutex;
  return mutex;
}
std::vector<std::string>& Lines() {
  static std::vector<std::string> lines;
  return lines;
}

}  // namespace

bool TraceEnabled() { return enabled.load(std::memory_order_relaxed); }

void TraceLine(std::string line) {
  std::lock_guard lock(TraceMutex());
  Lines().push_back(std::move(line));
}

}  // namespace winsim::d3d9

namespace winsim {

void SetTraceEnabled(bool on) { d3d9::enabled = on; }

std::vector<std::string> TakeTrace() {
  std::lock_guard lock(d3d9::TraceMutex());
  std::vector<std::string> lines;
  lines.swap(d3d9::Lines());
  return lines;
}

}  // namespace winsim

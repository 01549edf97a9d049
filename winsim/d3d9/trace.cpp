// The trace buffer behind SetTraceEnabled and TakeTrace.
#include "d3d9/trace.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <vector>

#include "winsim/control.h"

namespace winsim::d3d9 {
namespace {

// Read without the mutex. TraceLine does not check it, so callers test TraceEnabled before
// building a line.
std::atomic<bool> enabled{false};
// Function-local statics are constructed on first use, so the buffers exist whenever any
// translation unit first traces.
std::mutex& TraceMutex() {
  static std::mutex mutex;
  return mutex;
}
std::vector<std::string>& Lines() {
  static std::vector<std::string> lines;
  return lines;
}
std::vector<std::string>& TracedParameters() {
  static std::vector<std::string> names;
  return names;
}

}  // namespace

bool TraceEnabled() { return enabled.load(std::memory_order_relaxed); }

// Appends unconditionally under the mutex, which also guards the traced-parameter list.
void TraceLine(std::string line) {
  std::lock_guard lock(TraceMutex());
  Lines().push_back(std::move(line));
}

// While tracing is off, this answers false without taking the lock.
bool TracesParameter(const std::string& name) {
  if (!TraceEnabled()) return false;
  std::lock_guard lock(TraceMutex());
  const std::vector<std::string>& names = TracedParameters();
  return std::find(names.begin(), names.end(), name) != names.end();
}

}  // namespace winsim::d3d9

namespace winsim {

// Replaces the whole list; an empty list makes TracesParameter false for every name.
void SetTracedParameters(std::vector<std::string> names) {
  std::lock_guard lock(d3d9::TraceMutex());
  d3d9::TracedParameters() = std::move(names);
}


// Turning tracing off keeps the lines already recorded until TakeTrace collects them.
void SetTraceEnabled(bool on) { d3d9::enabled = on; }

// Swapping under the lock hands back every line recorded so far exactly once and leaves the buffer
// empty.
std::vector<std::string> TakeTrace() {
  std::lock_guard lock(d3d9::TraceMutex());
  std::vector<std::string> lines;
  lines.swap(d3d9::Lines());
  return lines;
}

}  // namespace winsim

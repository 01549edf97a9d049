// Injected faults: each one counts the calls of its method from the moment it was set and fires
// once, on the n-th.
#include "com/fault.h"

#include <atomic>
#include <list>
#include <mutex>
#include <string>

#include "winsim/control.h"
#include "winsim/winbase.h"

namespace winsim {
namespace {

struct PendingFault {
  std::string method;
  int remaining;
  HRESULT result;
};

std::mutex& FaultMutex() {
  static std::mutex mutex;
  return mutex;
}
std::list<PendingFault>& Faults() {
  static std::list<PendingFault> faults;
  return faults;
}
std::atomic<FaultObserver> observer{nullptr};
// Whether any fault point can fail now: an injected fault is pending or an observer is set.
// The common case (neither) costs every fault point this one load.
std::atomic<bool> armed{false};

// Under FaultMutex.
void Rearm() { armed.store(!Faults().empty() || observer.load() != nullptr, std::memory_order_relaxed); }

HRESULT ArmedFault(const char* method) {
  if (FaultObserver watch = observer.load(std::memory_order_relaxed)) {
    if (HRESULT hr = watch(method)) return hr;
  }
  std::lock_guard lock(FaultMutex());
  HRESULT result = S_OK;
  auto& faults = Faults();
  for (auto it = faults.begin(); it != faults.end();) {
    if (it->method == method && --it->remaining <= 0) {
      if (result == S_OK) result = it->result;
      it = faults.erase(it);
    } else {
      ++it;
    }
  }
  Rearm();
  return result;
}

}  // namespace

HRESULT Fault(const char* method) {
#ifndef NDEBUG
  CheckFaultPoint(method);
#endif
  if (!armed.load(std::memory_order_relaxed)) return S_OK;
  return ArmedFault(method);
}

void InjectFault(std::string method, int nth, HRESULT hr) {
  std::lock_guard lock(FaultMutex());
  Faults().push_back({std::move(method), nth < 1 ? 1 : nth, hr});
  Rearm();
}

bool Win32Fault(const char* method) {
  const HRESULT hr = Fault(method);
  if (hr == S_OK) return false;
  SetLastError(static_cast<DWORD>(hr) & 0xFFFF);
  return true;
}

void SetFaultObserver(FaultObserver watch) {
  std::lock_guard lock(FaultMutex());
  observer = watch;
  Rearm();
}

void ClearFaults() {
  std::lock_guard lock(FaultMutex());
  Faults().clear();
  Rearm();
}

}  // namespace winsim

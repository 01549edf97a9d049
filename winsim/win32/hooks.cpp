// Message hooks: SetWindowsHookExA chains per thread, newest first. CallNextHookEx follows the
// chain of the call in progress, as current Windows does, so a hook that removes itself while it
// runs still passes the message on.
#include <algorithm>
#include <mutex>
#include <vector>

#include "com/fault.h"
#include "desktop.h"

namespace {

// Stores installed hooks in one mutex-guarded list, oldest first, and runs them on demand. A
// dispatch takes a snapshot of the matching hooks, newest first. CallFrom runs the first hook in
// that snapshot that is still installed, after pushing a thread-local frame that holds the
// snapshot and its position. CallNextHookEx resumes from the top frame at the next position, and
// nested calls stack their frames.
struct Hook {
  HHOOK handle = nullptr;
  int id = 0;
  HOOKPROC proc = nullptr;
  DWORD threadId = 0;  // 0: every thread
};

struct CallFrame {
  std::vector<Hook> chain;
  size_t index = 0;
};

std::mutex hooksMutex;
std::vector<Hook> hooks;  // oldest first
// Grows by 4 per hook and no code resets it, not even ForgetHooks, so handles are not reissued.
uintptr_t nextHook = 0x20010;
thread_local std::vector<CallFrame> frames;

std::vector<Hook> ChainFor(int id, DWORD threadId) {
  std::lock_guard lock(hooksMutex);
  std::vector<Hook> chain;
  // Walking backwards gives newest first, and a threadId of 0 matches whatever thread is asking.
  for (auto it = hooks.rbegin(); it != hooks.rend(); ++it)
    if (it->id == id && (it->threadId == 0 || it->threadId == threadId)) chain.push_back(*it);
  return chain;
}

bool StillHooked(HHOOK handle) {
  std::lock_guard lock(hooksMutex);
  return std::any_of(hooks.begin(), hooks.end(), [&](const Hook& h) { return h.handle == handle; });
}

LRESULT CallFrom(std::vector<Hook> chain, size_t index, int code, WPARAM wParam, LPARAM lParam) {
  while (index < chain.size() && !StillHooked(chain[index].handle)) ++index;
  // When no installed hook is left, the result is 0 and no procedure runs.
  if (index >= chain.size()) return 0;
  HOOKPROC proc = chain[index].proc;
  // Pushed before the call so that a CallNextHookEx inside the procedure finds this chain.
  frames.push_back(CallFrame{std::move(chain), index});
  LRESULT result = proc(code, wParam, lParam);
  frames.pop_back();
  return result;
}

}  // namespace

namespace winsim::detail {

void CallGetMessageHooks(UINT removeFlag, MSG* msg) {
  std::vector<Hook> chain = ChainFor(WH_GETMESSAGE, GetCurrentThreadId());
  if (chain.empty()) return;
  CallFrom(std::move(chain), 0, HC_ACTION, removeFlag, reinterpret_cast<LPARAM>(msg));
}

void ForgetHooks() {
  std::lock_guard lock(hooksMutex);
  hooks.clear();
}

}  // namespace winsim::detail

namespace winsim {
size_t LiveHookCount() {
  std::lock_guard lock(hooksMutex);
  return hooks.size();
}
}  // namespace winsim

extern "C" HHOOK WINAPI SetWindowsHookExA(int idHook, HOOKPROC proc, HINSTANCE module,
                                          DWORD threadId) {
  if (!proc || idHook < WH_MSGFILTER || idHook > WH_MOUSE_LL) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  if (threadId == 0 && !module) {
    SetLastError(1428);  // ERROR_HOOK_NEEDS_HMOD: a global hook lives in a module
    return nullptr;
  }
  if (winsim::Win32Fault("SetWindowsHookExA")) return nullptr;
  std::lock_guard lock(hooksMutex);
  Hook hook{reinterpret_cast<HHOOK>(nextHook), idHook, proc, threadId};
  nextHook += 4;
  hooks.push_back(hook);
  return hook.handle;
}

extern "C" BOOL WINAPI UnhookWindowsHookEx(HHOOK handle) {
  std::lock_guard lock(hooksMutex);
  auto it = std::find_if(hooks.begin(), hooks.end(), [&](const Hook& h) { return h.handle == handle; });
  if (it == hooks.end()) {
    SetLastError(ERROR_INVALID_HOOK_HANDLE);
    return FALSE;
  }
  hooks.erase(it);
  return TRUE;
}

extern "C" LRESULT WINAPI CallNextHookEx(HHOOK, int code, WPARAM wParam, LPARAM lParam) {
  // Outside any hook procedure there is no chain to follow, so the answer is 0.
  if (frames.empty()) return 0;
  const CallFrame& frame = frames.back();
  // The chain is copied into CallFrom's parameter before its push_back, which could reallocate
  // frames and leave frame dangling.
  return CallFrom(frame.chain, frame.index + 1, code, wParam, lParam);
}

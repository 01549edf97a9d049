// The message queue of each thread: posting, GetMessageA/PeekMessageA with their filters and
// WH_GETMESSAGE hooks, WM_PAINT for windows that need painting, keyboard translation and state,
// dispatching, and the control surface's pump and key presses.
#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "desktop.h"

namespace {

struct ThreadQueue {
  std::mutex mutex;
  std::condition_variable posted;
  std::deque<MSG> messages;
  uint64_t posts = 0;  // grows with every post, so a waiting GetMessageA sees news
  bool quit = false;
  int quitCode = 0;
};

std::mutex queuesMutex;
std::map<DWORD, std::shared_ptr<ThreadQueue>> queues;

std::shared_ptr<ThreadQueue> QueueOf(DWORD threadId) {
  std::lock_guard lock(queuesMutex);
  auto& queue = queues[threadId];
  if (!queue) queue = std::make_shared<ThreadQueue>();
  return queue;
}

// Key state: down (high bit of GetKeyState) and toggled (low bit), per virtual key.
std::mutex keysMutex;
bool keyDown[256];
bool keyToggled[256];

void SetKey(UINT vk, bool down) {
  std::lock_guard lock(keysMutex);
  vk &= 0xFF;
  if (down && !keyDown[vk]) keyToggled[vk] = !keyToggled[vk];
  keyDown[vk] = down;
}

// A modifier is down when it or its left or right key is.
bool IsDownLocked(UINT vk) {
  vk &= 0xFF;
  switch (vk) {
    case VK_SHIFT: return keyDown[VK_SHIFT] || keyDown[VK_LSHIFT] || keyDown[VK_RSHIFT];
    case VK_CONTROL: return keyDown[VK_CONTROL] || keyDown[VK_LCONTROL] || keyDown[VK_RCONTROL];
    case VK_MENU: return keyDown[VK_MENU] || keyDown[VK_LMENU] || keyDown[VK_RMENU];
    default: return keyDown[vk];
  }
}

bool KeyIsDown(UINT vk) {
  std::lock_guard lock(keysMutex);
  return IsDownLocked(vk);
}

bool MatchesFilter(const MSG& msg, HWND window, UINT filterMin, UINT filterMax) {
  if (window == reinterpret_cast<HWND>(-1)) {
    if (msg.hwnd) return false;
  } else if (window && msg.hwnd != window && !winsim::detail::IsDescendant(window, msg.hwnd)) {
    return false;
  }
  if (filterMin == 0 && filterMax == 0) return true;
  return msg.message >= filterMin && msg.message <= filterMax;
}

MSG MakeMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  MSG msg{};
  msg.hwnd = window;
  msg.message = message;
  msg.wParam = wParam;
  msg.lParam = lParam;
  msg.time = GetTickCount();
  return msg;
}

// Takes (or looks at) the next message for the filter: posted messages first, then WM_QUIT,
// then WM_PAINT for a window that needs painting.
bool Retrieve(MSG* out, HWND window, UINT filterMin, UINT filterMax, bool remove) {
  DWORD threadId = GetCurrentThreadId();
  auto queue = QueueOf(threadId);
  {
    std::lock_guard lock(queue->mutex);
    for (auto it = queue->messages.begin(); it != queue->messages.end(); ++it) {
      if (!MatchesFilter(*it, window, filterMin, filterMax)) continue;
      *out = *it;
      if (remove) queue->messages.erase(it);
      return true;
    }
    if (queue->quit && MatchesFilter(MakeMessage(nullptr, WM_QUIT, 0, 0), nullptr, filterMin, filterMax)) {
      *out = MakeMessage(nullptr, WM_QUIT, static_cast<WPARAM>(queue->quitCode), 0);
      if (remove) queue->quit = false;
      return true;
    }
  }
  if (filterMin == 0 && filterMax == 0 ? true : (WM_PAINT >= filterMin && WM_PAINT <= filterMax)) {
    if (HWND paint = winsim::detail::NextWindowToPaint(threadId, window)) {
      *out = MakeMessage(paint, WM_PAINT, 0, 0);
      return true;
    }
  }
  return false;
}

void AfterRetrieve(MSG* msg, UINT removeFlag) {
  if (removeFlag & PM_REMOVE) {
    if (msg->message == WM_KEYDOWN || msg->message == WM_SYSKEYDOWN) SetKey(UINT(msg->wParam), true);
    if (msg->message == WM_KEYUP || msg->message == WM_SYSKEYUP) SetKey(UINT(msg->wParam), false);
  }
  winsim::detail::CallGetMessageHooks(removeFlag & PM_REMOVE, msg);
}

// The character a key gives on a US keyboard, 0 for none.
char CharacterOf(UINT vk, bool shift, bool control) {
  if (vk >= 'A' && vk <= 'Z') {
    if (control) return static_cast<char>(vk - 'A' + 1);
    return static_cast<char>(shift ? vk : vk - 'A' + 'a');
  }
  if (vk >= '0' && vk <= '9') return shift ? ")!@#$%^&*("[vk - '0'] : static_cast<char>(vk);
  if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD9) return static_cast<char>('0' + vk - VK_NUMPAD0);
  switch (vk) {
    case VK_SPACE: return ' ';
    case VK_RETURN: return '\r';
    case VK_ESCAPE: return 0x1B;
    case VK_BACK: return '\b';
    case VK_TAB: return '\t';
    case VK_OEM_PERIOD: return shift ? '>' : '.';
    case VK_OEM_COMMA: return shift ? '<' : ',';
    case VK_OEM_MINUS: return shift ? '_' : '-';
    case VK_OEM_PLUS: return shift ? '+' : '=';
    case VK_OEM_1: return shift ? ':' : ';';
    case VK_OEM_2: return shift ? '?' : '/';
    case VK_OEM_5: return shift ? '|' : '\\';
    case VK_MULTIPLY: return '*';
    case VK_ADD: return '+';
    case VK_SUBTRACT: return '-';
    case VK_DECIMAL: return '.';
    case VK_DIVIDE: return '/';
    default: return 0;
  }
}

// PressKey's record of WM_KEYDOWN deliveries.
thread_local bool recordingKeys = false;
thread_local std::vector<std::pair<HWND, WPARAM>> deliveredKeys;

}  // namespace

namespace winsim::detail {

void NoteKeyDelivery(HWND window, UINT, WPARAM wParam) {
  if (recordingKeys) deliveredKeys.emplace_back(window, wParam);
}

void ForgetQueues() {
  std::lock_guard lock(queuesMutex);
  for (auto& [thread, queue] : queues) {
    std::lock_guard queueLock(queue->mutex);
    queue->messages.clear();
    queue->quit = false;
  }
}

void ForgetKeyState() {
  std::lock_guard lock(keysMutex);
  for (int i = 0; i < 256; ++i) keyDown[i] = keyToggled[i] = false;
}

}  // namespace winsim::detail

using namespace winsim::detail;

extern "C" BOOL WINAPI PostMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  DWORD threadId = GetCurrentThreadId();
  if (window) {
    Window* w = FindWindowObject(window);
    if (!w) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return FALSE;
    }
    threadId = w->threadId;
  }
  auto queue = QueueOf(threadId);
  {
    std::lock_guard lock(queue->mutex);
    queue->messages.push_back(MakeMessage(window, message, wParam, lParam));
    ++queue->posts;
  }
  queue->posted.notify_all();
  return TRUE;
}

extern "C" void WINAPI PostQuitMessage(int exitCode) {
  auto queue = QueueOf(GetCurrentThreadId());
  {
    std::lock_guard lock(queue->mutex);
    queue->quit = true;
    queue->quitCode = exitCode;
    ++queue->posts;
  }
  queue->posted.notify_all();
}

extern "C" BOOL WINAPI PeekMessageA(LPMSG msg, HWND window, UINT filterMin, UINT filterMax,
                                    UINT removeMsg) {
  if (!msg) return FALSE;
  if (!Retrieve(msg, window, filterMin, filterMax, removeMsg & PM_REMOVE)) return FALSE;
  AfterRetrieve(msg, removeMsg);
  return TRUE;
}

extern "C" BOOL WINAPI GetMessageA(LPMSG msg, HWND window, UINT filterMin, UINT filterMax) {
  if (!msg) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return -1;
  }
  if (window && !IsWindow(window) && window != reinterpret_cast<HWND>(-1)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return -1;
  }
  auto queue = QueueOf(GetCurrentThreadId());
  for (;;) {
    uint64_t seen;
    {
      std::lock_guard lock(queue->mutex);
      seen = queue->posts;
    }
    if (Retrieve(msg, window, filterMin, filterMax, true)) break;
    // Nothing for this filter: wait for another thread to post (as the real call blocks).
    std::unique_lock lock(queue->mutex);
    queue->posted.wait(lock, [&] { return queue->posts != seen; });
  }
  AfterRetrieve(msg, PM_REMOVE);
  return msg->message == WM_QUIT ? FALSE : TRUE;
}

extern "C" BOOL WINAPI TranslateMessage(const MSG* msg) {
  if (!msg) return FALSE;
  const UINT m = msg->message;
  if (m != WM_KEYDOWN && m != WM_KEYUP && m != WM_SYSKEYDOWN && m != WM_SYSKEYUP) return FALSE;
  if (m == WM_KEYDOWN) {
    char c = CharacterOf(UINT(msg->wParam), KeyIsDown(VK_SHIFT), KeyIsDown(VK_CONTROL));
    if (c) PostMessageA(msg->hwnd, WM_CHAR, static_cast<unsigned char>(c), msg->lParam);
  }
  return TRUE;
}

extern "C" LRESULT WINAPI DispatchMessageA(const MSG* msg) {
  if (!msg || !msg->hwnd) return 0;
  Window* w = FindWindowObject(msg->hwnd);
  if (!w) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  LRESULT result = CallProc(w->proc, msg->hwnd, msg->message, msg->wParam, msg->lParam);
  // A window that does not validate itself would be painted forever.
  if (msg->message == WM_PAINT) ValidateWindow(msg->hwnd);
  return result;
}

extern "C" SHORT WINAPI GetKeyState(int virtualKey) {
  std::lock_guard lock(keysMutex);
  UINT vk = UINT(virtualKey) & 0xFF;
  return static_cast<SHORT>((IsDownLocked(vk) ? 0x8000 : 0) | (keyToggled[vk] ? 1 : 0));
}

namespace winsim {

void PumpMessages() {
  // A window that posts to itself for every message it gets would keep this going; such a loop
  // is a bug of the caller, so the pump gives up after many messages rather than hang a test.
  MSG msg;
  for (int count = 0; count < 1000000 && PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE); ++count) {
    if (msg.message == WM_QUIT) continue;
    // An open menu takes the keys for itself, after the message hooks have seen them.
    if (InMenuLoop() && msg.message >= WM_KEYFIRST && msg.message <= WM_KEYLAST) continue;
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
}

bool PressKey(UINT virtualKey) {
  HWND target = GetFocus();
  const LPARAM scan = static_cast<LPARAM>((virtualKey & 0xFF) << 16);
  recordingKeys = true;
  deliveredKeys.clear();
  if (target) {
    PostMessageA(target, WM_KEYDOWN, virtualKey, scan | 1);
    PostMessageA(target, WM_KEYUP, virtualKey, scan | 1 | (LPARAM(3) << 30));
  } else {
    PostMessageA(nullptr, WM_KEYDOWN, virtualKey, scan | 1);
    PostMessageA(nullptr, WM_KEYUP, virtualKey, scan | 1 | (LPARAM(3) << 30));
  }
  PumpMessages();
  recordingKeys = false;
  for (auto& [window, key] : deliveredKeys)
    if (window == target && key == virtualKey) return true;
  return false;
}

void SetKeyDown(UINT virtualKey, bool down) { SetKey(virtualKey, down); }

HWND FocusWindow() { return GetFocus(); }

}  // namespace winsim

// Input the way a user's reaches the host's thread: posted to the queue and delivered by the
// message loop, through the thread's hooks.
#pragma once

#include "simhost/platform.h"

namespace winhost {

// Delivers everything posted so far, until the queue is empty.
void PumpMessages();

// A key pressed and released in the window that has the keyboard focus (`fallback` when none
// has it), then delivered.
void PressKey(UINT virtualKey, HWND fallback);

}  // namespace winhost

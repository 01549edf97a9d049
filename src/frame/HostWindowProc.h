// The procedure put in front of the host's main window and of the window it draws in: the
// popup's commands and the mouse over the view.
#pragma once

#include "platform/api.h"

LRESULT CALLBACK HostWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Puts HostWindowProc in front of the host's main window.
void SubclassHostMainWindow(HWND window);
// Follows the window the host draws in (the main window counts as none): the old one gets its
// procedure back, a new one gets HostWindowProc.
void TrackDrawnWindow(HWND reported);
// Gives both windows their procedures back and forgets them.
void RestoreHostWindows();

// The viewport position of client point (x, y): left/top -1/+1, right/bottom +1/-1.
void MapToViewport(const D3DVIEWPORT9& viewport, int x, int y, float& outX, float& outY);

// The log window: a modeless dialog (resource 105) showing every log line, black on white.
#pragma once

#include <string>

#include "platform/api.h"

// The edit control that shows the log.
constexpr int kLogEditControlId = 1001;

// Opens the log window with every line so far, scrolled to the end, or focuses it when open.
void OpenLogWindow();
// Closes the log window if it is open.
void CloseLogWindow();
// The open log window, or null.
HWND LogWindow();
// Appends already formatted text (lines ended by CR LF) at the end of an open log window.
void AppendToLogWindow(const std::string& text);
// Deletes the white brush of the log text; the module calls it when it unloads.
void DeleteLogWindowBrush();
// Places the edit control and the Close button for a client area of `width` x `height`.
void LayOutLogWindow(HWND dialog, int width, int height);

INT_PTR CALLBACK LogDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
// The thread's WH_GETMESSAGE hook: routes keys to the log window and keeps them from the host.
LRESULT CALLBACK LogKeyboardHook(int code, WPARAM wParam, LPARAM lParam);

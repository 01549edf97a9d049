// Files dropped from the shell: a window that accepts files receives WM_DROPFILES with an HDROP
// that it reads with DragQueryFileA and gives back with DragFinish. In winsim the drop itself
// comes from the control surface (winsim::DropFiles).
#pragma once

#include "windef.h"

extern "C" {
void WINAPI DragAcceptFiles(HWND window, BOOL accept);
// index 0xFFFFFFFF: the number of files; a null buffer: the length of file `index` without its
// terminator; else the characters copied (at most size - 1).
UINT WINAPI DragQueryFileA(HDROP drop, UINT index, LPSTR file, UINT size);
BOOL WINAPI DragQueryPoint(HDROP drop, POINT* point);
void WINAPI DragFinish(HDROP drop);
}

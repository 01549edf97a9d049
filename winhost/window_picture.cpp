// The window's pixels are copied from its window DC into a 32-bit DIB, and from there into a
// system-memory surface that D3DX writes as PNG.
#include "window_picture.h"

#include <cstring>

namespace winhost {

// Repaints the window, its frame and its children at once (RDW_UPDATENOW), so the window DC holds
// what shows now, then copies those pixels out. Once `failure` is set, every later step is skipped
// but the cleanup at the end still runs, and the first failure's text is returned.
std::string SaveWindowPicture(HWND window, IDirect3DDevice9* device, const std::string& path) {
  RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
  RECT rect{};
  GetWindowRect(window, &rect);
  // The whole window rectangle is used, frame included, because GetWindowDC covers the non-client
  // area too; a rect from (100,50) to (420,290) gives a 320x240 picture.
  const int width = rect.right - rect.left, height = rect.bottom - rect.top;
  if (width <= 0 || height <= 0) return "the window has no size";

  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = width;
  // A negative height makes row 0 the top row, the same order as the surface's rows, so the copy
  // below needs no flip.
  info.bmiHeader.biHeight = -height;  // top-down rows
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HDC windowDc = GetWindowDC(window);
  HDC memoryDc = CreateCompatibleDC(windowDc);
  HBITMAP bitmap = CreateDIBSection(windowDc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  std::string failure;
  if (!bitmap || !bits) {
    failure = "no bitmap for the picture";
  } else {
    HGDIOBJ old = SelectObject(memoryDc, bitmap);
    if (!BitBlt(memoryDc, 0, 0, width, height, windowDc, 0, 0, SRCCOPY)) failure = "the window's pixels cannot be read";
    // GDI may batch the blit; flushing makes sure the pixels are in `bits` before the CPU reads
    // them.
    GdiFlush();
    // The bitmap is deselected so that DeleteObject can free it at the end.
    SelectObject(memoryDc, old);
  }

  IDirect3DSurface9* surface = nullptr;
  if (failure.empty() && FAILED(device->CreateOffscreenPlainSurface(UINT(width), UINT(height), D3DFMT_X8R8G8B8,
                                                                    D3DPOOL_SYSTEMMEM, &surface, nullptr))) {
    failure = "no surface for the picture";
  }
  D3DLOCKED_RECT locked{};
  if (surface && SUCCEEDED(surface->LockRect(&locked, nullptr, 0))) {
    // DIB rows are packed at width*4 bytes, since 32-bit rows need no padding, while the surface's
    // rows are `Pitch` apart, which may be wider; so the copy goes row by row. At width 320 each
    // row is 1280 bytes.
    for (int y = 0; y < height; ++y) {
      std::memcpy(static_cast<BYTE*>(locked.pBits) + y * locked.Pitch, static_cast<const BYTE*>(bits) + y * width * 4,
                  size_t(width) * 4);
    }
    surface->UnlockRect();
    if (FAILED(D3DXSaveSurfaceToFileA(path.c_str(), D3DXIFF_PNG, surface, nullptr, nullptr))) {
      failure = "the picture cannot be written";
    }
  } else if (surface) {
    failure = "the picture's surface cannot be locked";
  }
  if (surface) surface->Release();
  if (bitmap) DeleteObject(bitmap);
  DeleteDC(memoryDc);
  ReleaseDC(window, windowDc);
  return failure;
}

}  // namespace winhost

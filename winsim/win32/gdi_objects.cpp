// GDI objects and device contexts: solid and stock brushes (and the other stock objects), the
// system colours, and the colours and background mode a device context carries.
#include <map>
#include <mutex>
#include <string>

#include "com/fault.h"
#include "desktop.h"

namespace {

// What a handle stands for: kind is "brush", "pen", "palette" or "font"; stock objects outlive
// DeleteObject and ForgetGdiObjects.
struct GdiObject {
  std::string kind;
  COLORREF color = 0;
  bool stock = false;
};

// Per-DC state starts as opaque background, black text on white, and no selected brush.
struct DeviceContext {
  HWND window = nullptr;
  int backgroundMode = OPAQUE;
  COLORREF textColor = 0x000000;
  COLORREF backgroundColor = 0xFFFFFF;
  HGDIOBJ brush = nullptr;
};

// Recursive because SelectObject calls GetStockObject, which locks it again on the same thread.
std::recursive_mutex gdiMutex;
std::map<HGDIOBJ, GdiObject> objects;
std::map<int, HGDIOBJ> stockObjects;
std::map<int, HGDIOBJ> sysColorBrushes;
std::map<HDC, DeviceContext> deviceContexts;
// A single counter shared by objects and device contexts; both step it by 4 and never reuse a
// value, so no two handles collide.
uintptr_t nextObject = 0x40010;

// The caller must hold gdiMutex.
HGDIOBJ NewObject(GdiObject object) {
  HGDIOBJ handle = reinterpret_cast<HGDIOBJ>(nextObject);
  nextObject += 4;
  objects[handle] = std::move(object);
  return handle;
}

// The caller must hold gdiMutex; the pointer is valid only while it stays held.
DeviceContext* FindDC(HDC dc) {
  auto it = deviceContexts.find(dc);
  return it == deviceContexts.end() ? nullptr : &it->second;
}

// The colour each stock object reports; indexes without a case here are reported as fonts.
GdiObject StockObjectOf(int index) {
  switch (index) {
    case WHITE_BRUSH: return {"brush", 0xFFFFFF, true};
    case LTGRAY_BRUSH: return {"brush", 0xC0C0C0, true};
    case GRAY_BRUSH: return {"brush", 0x808080, true};
    case DKGRAY_BRUSH: return {"brush", 0x404040, true};
    case BLACK_BRUSH: return {"brush", 0x000000, true};
    case NULL_BRUSH: return {"brush", 0, true};
    case DC_BRUSH: return {"brush", 0xFFFFFF, true};
    case WHITE_PEN: return {"pen", 0xFFFFFF, true};
    case BLACK_PEN: return {"pen", 0x000000, true};
    case NULL_PEN: return {"pen", 0, true};
    case DC_PEN: return {"pen", 0x000000, true};
    case DEFAULT_PALETTE: return {"palette", 0, true};
    default: return {"font", 0, true};
  }
}

}  // namespace

namespace winsim::detail {

HDC CreateWindowDC(HWND window) {
  std::lock_guard lock(gdiMutex);
  HDC dc = reinterpret_cast<HDC>(nextObject);
  nextObject += 4;
  // Only the window is given, so the other fields take their defaults.
  deviceContexts[dc] = DeviceContext{window};
  return dc;
}

void DeleteWindowDC(HDC dc) {
  std::lock_guard lock(gdiMutex);
  deviceContexts.erase(dc);
}

void ForgetGdiObjects() {
  std::lock_guard lock(gdiMutex);
  // Stock objects are kept, so handles cached in stockObjects and sysColorBrushes remain valid
  // after a reset.
  std::erase_if(objects, [](const auto& entry) { return !entry.second.stock; });
  deviceContexts.clear();
}

}  // namespace winsim::detail

namespace winsim {

GdiObjectInfo DescribeGdiObject(HGDIOBJ object) {
  std::lock_guard lock(gdiMutex);
  auto it = objects.find(object);
  // An unknown handle yields a value-initialised GdiObjectInfo.
  if (it == objects.end()) return {};
  return GdiObjectInfo{true, it->second.stock, it->second.kind, it->second.color};
}

size_t LiveGdiObjectCount() {
  std::lock_guard lock(gdiMutex);
  size_t count = 0;
  // Stock objects and system-colour brushes are left out, so only objects the program created and
  // has not deleted are counted.
  for (auto& [handle, object] : objects) count += object.stock ? 0 : 1;
  return count;
}

}  // namespace winsim

extern "C" HBRUSH WINAPI CreateSolidBrush(COLORREF color) {
  if (winsim::Win32Fault("CreateSolidBrush")) return nullptr;
  std::lock_guard lock(gdiMutex);
  // Only the low 24 bits are kept, so 0x01FF0000 is stored as 0xFF0000.
  return static_cast<HBRUSH>(NewObject({"brush", color & 0xFFFFFF, false}));
}

extern "C" HGDIOBJ WINAPI GetStockObject(int index) {
  // Valid indexes run from WHITE_BRUSH to DC_PEN, with 9 refused.
  if (index < WHITE_BRUSH || index > DC_PEN || index == 9) return nullptr;
  std::lock_guard lock(gdiMutex);
  HGDIOBJ& handle = stockObjects[index];
  // Created on first request, after which the same handle is returned for that index.
  if (!handle) handle = NewObject(StockObjectOf(index));
  return handle;
}

extern "C" BOOL WINAPI DeleteObject(HGDIOBJ object) {
  std::lock_guard lock(gdiMutex);
  auto it = objects.find(object);
  if (it == objects.end()) return FALSE;
  // Deleting a stock object still reports success.
  if (!it->second.stock) objects.erase(it);  // stock objects are never deleted
  return TRUE;
}

extern "C" HGDIOBJ WINAPI SelectObject(HDC dc, HGDIOBJ object) {
  std::lock_guard lock(gdiMutex);
  DeviceContext* context = FindDC(dc);
  if (!context || !objects.count(object)) return nullptr;
  // With no brush selected yet, the white stock brush is reported as the previous one.
  HGDIOBJ previous = context->brush ? context->brush : GetStockObject(WHITE_BRUSH);
  // Objects of any kind are accepted, but only a brush replaces the DC's selection; the previous
  // brush is returned either way.
  if (objects[object].kind == "brush") context->brush = object;
  return previous;
}

extern "C" int WINAPI SetBkMode(HDC dc, int mode) {
  std::lock_guard lock(gdiMutex);
  DeviceContext* context = FindDC(dc);
  // Any mode other than TRANSPARENT or OPAQUE is refused with 0, leaving the mode unchanged.
  if (!context || (mode != TRANSPARENT && mode != OPAQUE)) return 0;
  int previous = context->backgroundMode;
  context->backgroundMode = mode;
  return previous;
}

extern "C" int WINAPI GetBkMode(HDC dc) {
  std::lock_guard lock(gdiMutex);
  DeviceContext* context = FindDC(dc);
  return context ? context->backgroundMode : 0;
}

extern "C" COLORREF WINAPI SetTextColor(HDC dc, COLORREF color) {
  std::lock_guard lock(gdiMutex);
  DeviceContext* context = FindDC(dc);
  // An unknown DC returns CLR_INVALID and stores nothing; otherwise the colour is stored unmasked.
  if (!context) return CLR_INVALID;
  COLORREF previous = context->textColor;
  context->textColor = color;
  return previous;
}

extern "C" COLORREF WINAPI GetTextColor(HDC dc) {
  std::lock_guard lock(gdiMutex);
  DeviceContext* context = FindDC(dc);
  return context ? context->textColor : CLR_INVALID;
}

extern "C" COLORREF WINAPI SetBkColor(HDC dc, COLORREF color) {
  std::lock_guard lock(gdiMutex);
  DeviceContext* context = FindDC(dc);
  if (!context) return CLR_INVALID;
  COLORREF previous = context->backgroundColor;
  context->backgroundColor = color;
  return previous;
}

extern "C" COLORREF WINAPI GetBkColor(HDC dc) {
  std::lock_guard lock(gdiMutex);
  DeviceContext* context = FindDC(dc);
  return context ? context->backgroundColor : CLR_INVALID;
}

extern "C" DWORD WINAPI GetSysColor(int index) {
  switch (index) {
    case COLOR_WINDOW: return 0xFFFFFF;
    case COLOR_WINDOWTEXT: return 0x000000;
    case COLOR_BTNFACE: return 0xF0F0F0;
    case COLOR_BTNTEXT: return 0x000000;
    case COLOR_HIGHLIGHT: return 0xD77800;
    case COLOR_HIGHLIGHTTEXT: return 0xFFFFFF;
    case COLOR_GRAYTEXT: return 0x6D6D6D;
    // Any index without a case reports 0xC0C0C0.
    default: return 0xC0C0C0;
  }
}

extern "C" HBRUSH WINAPI GetSysColorBrush(int index) {
  std::lock_guard lock(gdiMutex);
  HGDIOBJ& handle = sysColorBrushes[index];
  // Marked stock so that DeleteObject and ForgetGdiObjects keep it; one brush is cached per index.
  if (!handle) handle = NewObject({"brush", GetSysColor(index), true});
  return static_cast<HBRUSH>(handle);
}

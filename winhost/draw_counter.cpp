// The draw methods' slots in the IDirect3DDevice9 method table, and their wrappers.
#include "draw_counter.h"

namespace winhost {

namespace {

// Slots of DrawPrimitive, DrawIndexedPrimitive, DrawPrimitiveUP and DrawIndexedPrimitiveUP in
// the interface's method table (IUnknown's 3 methods first, then the device's in declaration order).
constexpr int kDrawPrimitive = 81, kDrawIndexedPrimitive = 82, kDrawPrimitiveUP = 83,
              kDrawIndexedPrimitiveUP = 84;

// drawCount sums the calls made through all four wrappers since the last TakeDrawCount. table is
// non-null once the slots have been patched.
int drawCount = 0;
void** table = nullptr;

using DrawPrimitiveFn = HRESULT(__stdcall*)(IDirect3DDevice9*, D3DPRIMITIVETYPE, UINT, UINT);
using DrawIndexedPrimitiveFn = HRESULT(__stdcall*)(IDirect3DDevice9*, D3DPRIMITIVETYPE, INT, UINT,
                                                   UINT, UINT, UINT);
using DrawPrimitiveUPFn = HRESULT(__stdcall*)(IDirect3DDevice9*, D3DPRIMITIVETYPE, UINT,
                                              const void*, UINT);
using DrawIndexedPrimitiveUPFn = HRESULT(__stdcall*)(IDirect3DDevice9*, D3DPRIMITIVETYPE, UINT,
                                                     UINT, UINT, const void*, D3DFORMAT,
                                                     const void*, UINT);
// The original entries are read from the table before it is overwritten. The wrappers call through
// them, so each must be set before its slot is replaced, as Wrap does.
DrawPrimitiveFn drawPrimitive = nullptr;
DrawIndexedPrimitiveFn drawIndexedPrimitive = nullptr;
DrawPrimitiveUPFn drawPrimitiveUP = nullptr;
DrawIndexedPrimitiveUPFn drawIndexedPrimitiveUP = nullptr;

HRESULT __stdcall CountedDrawPrimitive(IDirect3DDevice9* device, D3DPRIMITIVETYPE type, UINT start,
                                       UINT count) {
  // Each wrapper counts first, then passes its arguments on unchanged and returns the original
  // method's result.
  ++drawCount;
  return drawPrimitive(device, type, start, count);
}

HRESULT __stdcall CountedDrawIndexedPrimitive(IDirect3DDevice9* device, D3DPRIMITIVETYPE type,
                                              INT base, UINT minIndex, UINT vertices, UINT start,
                                              UINT count) {
  ++drawCount;
  return drawIndexedPrimitive(device, type, base, minIndex, vertices, start, count);
}

HRESULT __stdcall CountedDrawPrimitiveUP(IDirect3DDevice9* device, D3DPRIMITIVETYPE type, UINT count,
                                         const void* data, UINT stride) {
  ++drawCount;
  return drawPrimitiveUP(device, type, count, data, stride);
}

HRESULT __stdcall CountedDrawIndexedPrimitiveUP(IDirect3DDevice9* device, D3DPRIMITIVETYPE type,
                                                UINT minIndex, UINT vertices, UINT count,
                                                const void* indices, D3DFORMAT format,
                                                const void* data, UINT stride) {
  ++drawCount;
  return drawIndexedPrimitiveUP(device, type, minIndex, vertices, count, indices, format, data, stride);
}

// Wrap saves the slot's current entry as the original, then stores the wrapper; the slot must
// already be writable.
template <class Function>
void Wrap(int slot, Function& original, Function wrapper) {
  original = reinterpret_cast<Function>(table[slot]);
  table[slot] = reinterpret_cast<void*>(wrapper);
}

}  // namespace

bool CountDraws(IDirect3DDevice9* device) {
  // Patching a second time would save a wrapper as its own original, so later calls return at
  // once.
  if (table) return true;
  // A COM object's first pointer-sized field points to its method table. That table belongs to the
  // device's class, so the wraps reach every device sharing it.
  void** methods = *reinterpret_cast<void***>(device);
  DWORD previous = 0;
  // Only the four consecutive slots from kDrawPrimitive on are made writable. On failure table
  // stays null and nothing is patched.
  if (!VirtualProtect(&methods[kDrawPrimitive], 4 * sizeof(void*), PAGE_READWRITE, &previous)) return false;
  table = methods;
  Wrap(kDrawPrimitive, drawPrimitive, &CountedDrawPrimitive);
  Wrap(kDrawIndexedPrimitive, drawIndexedPrimitive, &CountedDrawIndexedPrimitive);
  Wrap(kDrawPrimitiveUP, drawPrimitiveUP, &CountedDrawPrimitiveUP);
  Wrap(kDrawIndexedPrimitiveUP, drawIndexedPrimitiveUP, &CountedDrawIndexedPrimitiveUP);
  // The slots get back the protection they had before.
  VirtualProtect(&methods[kDrawPrimitive], 4 * sizeof(void*), previous, &previous);
  return true;
}

int TakeDrawCount() {
  // Reading and then zeroing gives the draws since the previous call.
  int count = drawCount;
  drawCount = 0;
  return count;
}

}  // namespace winhost

// The registry of live GDI+ objects: pointers are checked against it before use, and tests can
// see what was never disposed or deleted.
#include "gdiplus/objects.h"

#include <mutex>
#include <new>

#include "com/fault.h"
#include "gdiplus/gif_decoder.h"
#include "winsim/control.h"

namespace winsim::gdiplus {
namespace {

// Each map is keyed by the opaque pointer a caller holds. A lookup therefore only compares pointer
// values: a pointer that was never registered, or was already forgotten, yields null and is never
// dereferenced. The one mutex guards all three maps.
struct Registry {
  std::mutex mutex;
  std::map<Gdiplus::GpImage*, Image*> images;
  std::map<Gdiplus::GpGraphics*, Graphics*> graphics;
  std::map<Gdiplus::GpBrush*, SolidBrush*> brushes;
};

// The registry is created on first use by a thread-safe static initialisation and is never
// deleted.
Registry& TheRegistry() {
  static Registry* registry = new Registry;  // outlives static objects that may still dispose
  return *registry;
}

// A null key returns before taking the lock. The lock is held only for the lookup, so the object
// returned may be forgotten by another thread afterwards.
template <class Key, class Object>
Object* Find(std::map<Key*, Object*>& table, Key* key) {
  if (!key) return nullptr;
  std::lock_guard lock(TheRegistry().mutex);
  auto it = table.find(key);
  return it == table.end() ? nullptr : it->second;
}

}  // namespace

// The product is checked in 64 bits before the size_t multiply. 8192x8192 is exactly 2^26 and
// passes, while 8193x8192 is refused.
bool PixelBuffer::Allocate(uint32_t w, uint32_t h) {
  if (uint64_t(w) * h > kMaxImagePixels) return false;
  try {
    owned.assign(size_t(w) * h, 0u);
  } catch (const std::bad_alloc&) {
    return false;
  }
  // The dimensions are set only after the allocation succeeded, so a failed call leaves them as
  // they were. The stride is 4 bytes per uint32_t pixel.
  width = w;
  height = h;
  stride = size_t(w) * 4;
  // `bits` points into `owned`, so anything that reallocates `owned` leaves it dangling.
  bits = reinterpret_cast<uint8_t*>(owned.data());
  return true;
}

// These are defined here, where gif_decoder.h makes GifAnimation complete, so the unique_ptr
// member can be destroyed.
Image::Image() = default;
Image::~Image() = default;

// The object is stored under its own address, converted to the base pointer type. Registering the
// same object twice overwrites the entry.
void Register(Image* image) {
  std::lock_guard lock(TheRegistry().mutex);
  TheRegistry().images[image] = image;
}
void Register(Graphics* graphics) {
  std::lock_guard lock(TheRegistry().mutex);
  TheRegistry().graphics[graphics] = graphics;
}
void Register(SolidBrush* brush) {
  std::lock_guard lock(TheRegistry().mutex);
  TheRegistry().brushes[brush] = brush;
}
// Forgetting an unregistered pointer does nothing, and the object itself is not deleted.
void Forget(Image* image) {
  std::lock_guard lock(TheRegistry().mutex);
  TheRegistry().images.erase(image);
}
void Forget(Graphics* graphics) {
  std::lock_guard lock(TheRegistry().mutex);
  TheRegistry().graphics.erase(graphics);
}
void Forget(SolidBrush* brush) {
  std::lock_guard lock(TheRegistry().mutex);
  TheRegistry().brushes.erase(brush);
}

Image* FindImage(Gdiplus::GpImage* image) { return Find(TheRegistry().images, image); }
Graphics* FindGraphics(Gdiplus::GpGraphics* graphics) { return Find(TheRegistry().graphics, graphics); }
SolidBrush* FindBrush(Gdiplus::GpBrush* brush) { return Find(TheRegistry().brushes, brush); }

// S_OK maps to Ok and E_OUTOFMEMORY to OutOfMemory; any other injected failure becomes
// GenericError.
Status InjectedStatus(const char* function) {
  const HRESULT hr = Fault(function);
  if (hr == S_OK) return Gdiplus::Ok;
  return hr == E_OUTOFMEMORY ? Gdiplus::OutOfMemory : Gdiplus::GenericError;
}

}  // namespace winsim::gdiplus

namespace winsim {
// All three maps are counted under one lock, so the total is consistent.
int LiveGdiplusObjects() {
  auto& registry = gdiplus::TheRegistry();
  std::lock_guard lock(registry.mutex);
  return static_cast<int>(registry.images.size() + registry.graphics.size() + registry.brushes.size());
}
}  // namespace winsim

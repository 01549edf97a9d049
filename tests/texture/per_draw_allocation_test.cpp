// The per-draw path of the animated textures allocates nothing: Update with a frame that does not
// change, and CurrentTexture. This test program counts operator new while a test asks it to.
#include <dlfcn.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "texture/CAnimeGIF.h"
#include "texture/CAnimePNG.h"
#include "texture/anime_fixture.h"

namespace {
std::atomic<bool> counting{false};
std::atomic<size_t> allocations{0};

// The operators this program replaces, as the C++ runtime (or a sanitizer's) defines them: every
// allocation still goes to the same allocator, so whatever frees it matches.
template <class Function>
Function Next(const char* name) {
  Function function = reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
  if (!function) std::abort();
  return function;
}
}  // namespace

void* operator new(std::size_t size) {
  static const auto next = Next<void* (*)(std::size_t)>(sizeof(std::size_t) == 8 ? "_Znwm" : "_Znwj");
  if (counting.load(std::memory_order_relaxed)) allocations.fetch_add(1, std::memory_order_relaxed);
  return next(size);
}
void operator delete(void* p) noexcept {
  static const auto next = Next<void (*)(void*)>("_ZdlPv");
  next(p);
}
void operator delete(void* p, std::size_t) noexcept { operator delete(p); }

namespace {

// Allocations made by `work`.
template <class Work>
size_t AllocationsOf(Work work) {
  allocations = 0;
  counting = true;
  work();
  counting = false;
  return allocations.load();
}

class PerDrawAllocationTest : public AnimeTest {};

TEST_F(PerDrawAllocationTest, TheCounterSeesAllocations) {
  static int* volatile sink = nullptr;
  EXPECT_GT(AllocationsOf([] {
              sink = new int(1);
              delete sink;
            }),
            0u);
}

TEST_F(PerDrawAllocationTest, GifUpdatesWithinAFrame) {
  gifwriter::Gif file;
  file.width = 2;
  file.height = 2;
  file.palette = {0xFF0000, 0x00FF00};
  file.frames = {gifwriter::SolidFrame(2, 2, 0, 10), gifwriter::SolidFrame(2, 2, 1, 10)};
  CAnimeGIF gif(Gif("a.gif", file), Device());
  ASSERT_EQ(gif.errorText, "");
  gif.Update(0.01);
  IDirect3DTexture9* seen = nullptr;
  EXPECT_EQ(AllocationsOf([&] {
              for (int i = 0; i < 100; ++i) {
                gif.Update(0.01 + i * 0.0005);  // the same time many times, and times in the same frame
                gif.Update(0.01 + i * 0.0005);
                seen = gif.CurrentTexture();
              }
            }),
            0u);
  EXPECT_NE(seen, nullptr);
}

TEST_F(PerDrawAllocationTest, ApngUpdatesInBothModes) {
  for (uint32_t size : {2u, 1200u}) {  // pre-rendered, then on demand
    apngwriter::Apng apng;
    apng.width = size;
    apng.height = size;
    apng.frames = {apngwriter::SolidFrame(1, 1, 0xFFFF0000), apngwriter::SolidFrame(1, 1, 0xFF00FF00)};
    CAnimePNG png(Png("a" + std::to_string(size) + ".png", apngwriter::Chunks(apng)), Device());
    ASSERT_EQ(png.errorText, "");
    png.Update(0.01);
    IDirect3DTexture9* seen = nullptr;
    EXPECT_EQ(AllocationsOf([&] {
                for (int i = 0; i < 100; ++i) {
                  png.Update(0.01 + i * 0.0005);
                  png.Update(0.01 + i * 0.0005);
                  seen = png.CurrentTexture();
                }
              }),
              0u)
        << size;
    EXPECT_NE(seen, nullptr);
    if (size == 2u) {
      // Pre-rendered, even a change of frame is only a lookup.
      EXPECT_EQ(AllocationsOf([&] {
                  png.Update(0.15);
                  png.Update(0.05);
                  seen = png.CurrentTexture();
                }),
                0u);
    }
  }
}

}  // namespace

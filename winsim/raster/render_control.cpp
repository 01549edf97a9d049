// The control surface of pictures: whether draws render, how many threads rasterise, and the
// render log of draws that were skipped.
#include <atomic>
#include <mutex>
#include <string>
#include <vector>

#include "raster/renderer.h"
#include "raster/thread_pool.h"
#include "winsim/control.h"

namespace winsim {
namespace {

std::atomic<bool> rendering{false};

std::mutex& MessageMutex() {
  static std::mutex mutex;
  return mutex;
}
std::vector<std::string>& Messages() {
  static std::vector<std::string> messages;
  return messages;
}

}  // namespace

void SetRendering(bool enabled) { rendering = enabled; }
bool Rendering() { return rendering; }
void SetRenderThreads(int count) { raster::ThreadPool::Shared().SetThreads(count); }

std::vector<std::string> TakeRenderMessages() {
  std::lock_guard lock(MessageMutex());
  std::vector<std::string> taken;
  taken.swap(Messages());
  return taken;
}

namespace raster {

bool RenderingEnabled() { return rendering.load(std::memory_order_relaxed); }

void RenderMessage(std::string message) {
  std::lock_guard lock(MessageMutex());
  Messages().push_back(std::move(message));
}

}  // namespace raster
}  // namespace winsim

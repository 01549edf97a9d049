// A small pool of threads that the rasteriser spreads a draw's tiles (and batches of vertices)
// over. Every item is done by exactly one thread; which one does not change the result.
#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace winsim::raster {

class ThreadPool {
 public:
  static ThreadPool& Shared();
  ~ThreadPool();

  // Threads that work on a run, the calling one included.
  int Workers() const { return int(threads_.size()) + 1; }
  // 0: as many as the machine has cores (at most 8).
  void SetThreads(int count);
  // job(item, worker) for every item in [0, count), worker in [0, Workers()).
  void Run(int count, const std::function<void(int item, int worker)>& job);

 private:
  ThreadPool();
  void Stop();
  void Start(int threads);
  void Work(int worker);
  void Drain(int worker);

  std::mutex runMutex_;  // one run at a time
  std::mutex mutex_;
  std::condition_variable wake_, done_;
  std::vector<std::thread> threads_;
  const std::function<void(int, int)>* job_ = nullptr;
  int count_ = 0;
  std::atomic<int> next_{0};
  int busy_ = 0;
  unsigned generation_ = 0;
  bool stopping_ = false;
};

}  // namespace winsim::raster

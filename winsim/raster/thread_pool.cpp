// The rasteriser's threads: they sleep between runs and take items by an atomic counter.
#include "raster/thread_pool.h"

#include <algorithm>

namespace winsim::raster {
namespace {

int DefaultThreads() {
  // hardware_concurrency may report 0; the clamp keeps the result between 1 and 8.
  const unsigned cores = std::thread::hardware_concurrency();
  return int(std::clamp(cores, 1u, 8u));
}

}  // namespace

ThreadPool& ThreadPool::Shared() {
  static ThreadPool pool;
  return pool;
}

// The thread that calls Run also works, so the pool starts one thread fewer than the worker count.
ThreadPool::ThreadPool() { Start(DefaultThreads() - 1); }

ThreadPool::~ThreadPool() { Stop(); }

void ThreadPool::Start(int threads) {
  stopping_ = false;
  // Pool threads are workers 1 and up; worker 0 is the caller of Run.
  for (int i = 0; i < threads; ++i) threads_.emplace_back([this, i] { Work(i + 1); });
}

void ThreadPool::Stop() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  for (std::thread& thread : threads_) thread.join();
  threads_.clear();
}

void ThreadPool::SetThreads(int count) {
  // Holding runMutex_ keeps the thread set from changing while a Run is in progress.
  std::lock_guard run(runMutex_);
  const int wanted = count > 0 ? count : DefaultThreads();
  if (wanted == Workers()) return;
  Stop();
  Start(wanted - 1);
}

void ThreadPool::Drain(int worker) {
  // Each fetch-add of next_ claims one item, so every index in [0, count_) is run exactly once.
  for (int item = next_++; item < count_; item = next_++) (*job_)(item, worker);
}

void ThreadPool::Work(int worker) {
  unsigned seen = 0;
  while (true) {
    {
      std::unique_lock lock(mutex_);
      // Changing generation_ marks a new run; seen stops a thread from draining the same run
      // twice.
      wake_.wait(lock, [&] { return stopping_ || generation_ != seen; });
      if (stopping_) return;
      seen = generation_;
    }
    Drain(worker);
    {
      std::lock_guard lock(mutex_);
      // The last thread to finish wakes Run.
      if (--busy_ == 0) done_.notify_all();
    }
  }
}

void ThreadPool::Run(int count, const std::function<void(int, int)>& job) {
  if (count <= 0) return;
  std::lock_guard run(runMutex_);
  // With no pool threads or a single item, the caller runs everything itself as worker 0.
  if (threads_.empty() || count == 1) {
    for (int item = 0; item < count; ++item) job(item, 0);
    return;
  }
  {
    std::lock_guard lock(mutex_);
    job_ = &job;
    count_ = count;
    next_ = 0;
    busy_ = int(threads_.size());
    ++generation_;
  }
  wake_.notify_all();
  Drain(0);
  std::unique_lock lock(mutex_);
  // Run waits for every pool thread, not only for the items, before clearing job_, because job_
  // points at the caller's function.
  done_.wait(lock, [&] { return busy_ == 0; });
  job_ = nullptr;
}

}  // namespace winsim::raster

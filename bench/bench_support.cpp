// Allocation counting and scratch folders of the benchmark programs.
#include "bench/bench_support.h"

#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <new>

#include <winsim/control.h>

namespace {

// Only allocations made while this flag is true are counted; operator new reads it with relaxed
// ordering because only the final total matters.
std::atomic<bool> counting{false};
std::atomic<long long> allocations{0};

}  // namespace

namespace bench {

// The total is reset before counting is switched on, so a measurement never includes allocations
// from an earlier one.
void StartCountingAllocations() {
  allocations = 0;
  counting = true;
}

long long StopCountingAllocations() {
  counting = false;
  return allocations.load();
}

// Divides by the items of all iterations: 300 allocations over 100 iterations of 3 draws each give
// 300 / 300 = 1. With no items it reports 0 instead of dividing by zero.
void ReportAllocations(benchmark::State& state, double itemsPerIteration) {
  const double count = static_cast<double>(StopCountingAllocations());
  const double iterations = static_cast<double>(state.iterations());
  const double items = iterations * itemsPerIteration;
  state.counters["allocations"] = items > 0 ? count / items : 0.0;
}

// Get() returns null when Direct3DCreate9 fails, because device_ then keeps its null initial
// value.
Device::Device() {
  d3d_ = Direct3DCreate9(D3D_SDK_VERSION);
  D3DPRESENT_PARAMETERS params{};
  params.Windowed = TRUE;
  params.SwapEffect = D3DSWAPEFFECT_DISCARD;
  if (d3d_) {
    d3d_->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, nullptr, D3DCREATE_SOFTWARE_VERTEXPROCESSING, &params,
                       &device_);
  }
}

// The device is released before the interface that created it.
Device::~Device() {
  if (device_) device_->Release();
  if (d3d_) d3d_->Release();
}

// The process id in the name gives concurrent benchmark programs that use the same name separate
// folders. For example, "parse" in process 1234 becomes fennivar-bench-parse-1234 under the
// temporary directory.
ScratchFolder::ScratchFolder(const std::string& name)
    : path_(std::filesystem::temp_directory_path() / ("fennivar-bench-" + name + "-" + std::to_string(getpid()))) {
  std::filesystem::create_directories(path_);
}

ScratchFolder::~ScratchFolder() {
  std::error_code ignored;
  // The error_code overload keeps the destructor from throwing when removal fails.
  std::filesystem::remove_all(path_, ignored);
}

std::filesystem::path ScratchFolder::Write(const std::string& name, const std::string& text) const {
  const std::filesystem::path file = path_ / name;
  // `name` may contain subfolders, so they are created first.
  std::filesystem::create_directories(file.parent_path());
  // The stream is a temporary, so it is flushed and closed before the path is returned.
  std::ofstream(file, std::ios::binary) << text;
  return file;
}

std::string ScratchFolder::WindowsPath(const std::string& name) const {
  return winsim::ToWindowsPath((path_ / name).string());
}

}  // namespace bench

// Every allocation of the program goes through here, so that a benchmark can count its own.
void* operator new(std::size_t size) {
  if (counting.load(std::memory_order_relaxed)) allocations.fetch_add(1, std::memory_order_relaxed);
  // A request for zero bytes becomes one byte, so each call returns a distinct non-null pointer.
  // When malloc fails, the function throws as operator new must.
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
// Array allocations go through the scalar form, so they are counted too.
void* operator new[](std::size_t size) { return operator new(size); }
// Every delete form frees with free, to match the malloc above.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

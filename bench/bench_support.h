// What every benchmark program shares: counting heap allocations, a per-process scratch folder
// and the name of the measured work.
//
// Each benchmark loop calls a function whose name starts with "Measured" (never inlined) for the
// work of one iteration; bench/run counts the instructions spent inside those functions with
// callgrind and divides by the number of calls.
#pragma once

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include <winsim/d3d9.h>

namespace bench {

// Counts operator new calls (every allocation of the program goes through the replacement in
// bench_support.cpp) between Start and Stop.
void StartCountingAllocations();
long long StopCountingAllocations();

// Stops counting and reports the allocations per iteration, or per `items` of each iteration
// (draws of a frame), as the "allocations" counter.
void ReportAllocations(benchmark::State& state, double itemsPerIteration = 1.0);

// A windowed device of the simulated platform (null when it cannot be made), released with the
// object.
class Device {
 public:
  Device();
  ~Device();
  Device(const Device&) = delete;
  Device& operator=(const Device&) = delete;
  IDirect3DDevice9* Get() const { return device_; }

 private:
  IDirect3D9* d3d_ = nullptr;
  IDirect3DDevice9* device_ = nullptr;
};

// A folder of this process under the temporary directory, removed with the object.
class ScratchFolder {
 public:
  explicit ScratchFolder(const std::string& name);
  ~ScratchFolder();
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  const std::filesystem::path& Path() const { return path_; }
  // Writes `text` to `name` inside the folder; returns its path.
  std::filesystem::path Write(const std::string& name, const std::string& text) const;
  // The Windows form of a path inside the folder, as the plug-in receives paths.
  std::string WindowsPath(const std::string& name) const;

 private:
  std::filesystem::path path_;
};

}  // namespace bench

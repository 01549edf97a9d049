// One run of a technique: the targets and viewport to put back, the clear values and the open
// loops. An object draw keeps it on the stack; a scene effect keeps it from start to finish.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/ComPtr.h"
#include "platform/api.h"

// An open LoopByCount: where it stands, how often it runs and the iteration in progress.
struct LoopFrame {
  int start = 0;  // index of the LoopByCount command
  int count = 0;
  int index = 0;  // from 0
};

// The open loops, innermost last. The first few frames live inside the object, so that running
// a script with loops allocates nothing; deeper nesting spills onto the heap.
class LoopStack {
 public:
  bool empty() const { return size_ == 0; }
  size_t size() const { return size_; }
  LoopFrame& back() { return size_ <= kInline ? inline_[size_ - 1] : overflow_[size_ - 1 - kInline]; }
  void push_back(const LoopFrame& frame) {
    if (size_ < kInline)
      inline_[size_] = frame;
    else
      overflow_.push_back(frame);
    ++size_;
  }
  void pop_back() {
    if (size_ > kInline) overflow_.pop_back();
    --size_;
  }

 private:
  static constexpr size_t kInline = 4;
  std::array<LoopFrame, kInline> inline_{};
  std::vector<LoopFrame> overflow_;
  size_t size_ = 0;
};

// Bits of ScriptState::restoreMask.
inline constexpr uint32_t kRestoreDepthStencil = 1u;
inline constexpr uint32_t RestoreColorTargetBit(int target) { return 1u << (target + 1); }

struct ScriptState {
  // Captures the device's colour targets 0-3, depth-stencil surface and viewport; failed
  // queries leave null surfaces (and a zero viewport).
  explicit ScriptState(IDirect3DDevice9* device);
  // Captures them at the first target command instead (Capture): the run of an object draw,
  // in which nothing changes the targets before its script does, and which mostly changes none.
  struct CaptureLater {};
  ScriptState(IDirect3DDevice9* device, CaptureLater) : device_(device) {}
  ScriptState(const ScriptState&) = delete;
  ScriptState& operator=(const ScriptState&) = delete;

  // The capture of the constructor, once.
  void Capture() {
    if (!captured_) CaptureNow();
  }

  int resumeIndex = 0;         // technique-script command where the next run starts
  uint32_t restoreMask = 0;    // bit 0: depth-stencil changed; bit i + 1: colour target i changed
  std::array<ComPtr<IDirect3DSurface9>, 4> savedColorTargets;
  ComPtr<IDirect3DSurface9> savedDepthStencil;
  D3DVIEWPORT9 savedViewport{};
  D3DVIEWPORT9 currentViewport{};  // what the script wants; set again after every target change
  D3DCOLOR clearColor = 0x00FFFFFF;
  float clearDepth = 1.0f;
  LoopStack loopStack;
  int loopIterations = 0;      // loop bodies entered in this run, all loops together

 private:
  void CaptureNow();

  IDirect3DDevice9* device_ = nullptr;
  bool captured_ = false;
};

// A run repeats loop bodies at most this often in all: a loop count read from a parameter may be
// any number, and a runaway one must not freeze the host. Past it, every loop ends at its
// LoopEnd and no new loop is entered (one log line per load of the effect says so).
inline constexpr int kMaxLoopIterations = 65536;

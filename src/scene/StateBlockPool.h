// State blocks reused frame after frame: a draw that must remember the device state takes the
// next free block instead of creating one.
#pragma once

#include <cstddef>
#include <vector>

#include "platform/ComPtr.h"
#include "platform/api.h"

class StateBlockPool {
 public:
  explicit StateBlockPool(IDirect3DDevice9* device) : device_(device) {}

  // The next block not used this frame, created (D3DSBT_ALL) when every block is in use; null
  // when the device cannot create one. The caller captures into it.
  IDirect3DStateBlock9* Acquire();
  // Frame start: every block is free again.
  void ResetUsed() { used_ = 0; }
  // Device loss: the blocks go.
  void Release();

  size_t Size() const { return blocks_.size(); }
  size_t Used() const { return used_; }

 private:
  IDirect3DDevice9* device_;  // the renderer holds the reference
  std::vector<ComPtr<IDirect3DStateBlock9>> blocks_;
  size_t used_ = 0;
};

// The state block pool.
#include "scene/StateBlockPool.h"

// Blocks are handed out in creation order; while used_ is below the count, an existing block is
// returned, and a failed creation leaves used_ unchanged.
IDirect3DStateBlock9* StateBlockPool::Acquire() {
  if (used_ < blocks_.size()) return blocks_[used_++].Get();
  ComPtr<IDirect3DStateBlock9> block;
  if (FAILED(device_->CreateStateBlock(D3DSBT_ALL, block.ReleaseAndGetAddressOf())) || !block) return nullptr;
  blocks_.push_back(std::move(block));
  ++used_;
  return blocks_.back().Get();
}

// Drops every block, used or not, so the next Acquire creates new ones.
void StateBlockPool::Release() {
  blocks_.clear();
  used_ = 0;
}

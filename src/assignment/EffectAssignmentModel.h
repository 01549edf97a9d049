// Which effect each object uses on each render target: the assignments waiting for the next
// frame and the "changed" flag that asks the mapping dialog to refresh.
#pragma once

#include "platform/ComPtr.h"
#include "platform/api.h"

class EffectAssignmentModel {
 public:
  explicit EffectAssignmentModel(IDirect3DDevice9* device);
  ~EffectAssignmentModel();
  EffectAssignmentModel(const EffectAssignmentModel&) = delete;
  EffectAssignmentModel& operator=(const EffectAssignmentModel&) = delete;

  IDirect3DDevice9* Device() const { return device_.Get(); }
  bool Changed() const { return changed_; }
  void SetChanged(bool changed) { changed_ = changed; }

 private:
  ComPtr<IDirect3DDevice9> device_;
  bool changed_ = false;
};

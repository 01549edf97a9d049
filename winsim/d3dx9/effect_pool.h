// ID3DXEffectPool: where effects created with the same pool share their shared parameters.
#pragma once

#include "d3dx9/interfaces.h"

namespace winsim::d3dx9 {

class EffectPool final : public com::ComObject<ID3DXEffectPool> {
 public:
  EffectPool();

 protected:
  const char* InterfaceName() const override { return "ID3DXEffectPool"; }
  std::string Details() const override { return ""; }
};

// The winsim pool behind an interface pointer, or null for foreign objects.
EffectPool* AsEffectPool(ID3DXEffectPool* pool);

}  // namespace winsim::d3dx9

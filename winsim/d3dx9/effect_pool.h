// ID3DXEffectPool: where effects created with the same pool share their shared parameters. The
// pool remembers each shared parameter's type and storage while an effect that declares it lives.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "d3dx9/effect_model.h"
#include "d3dx9/effect_storage.h"
#include "d3dx9/interfaces.h"

namespace winsim::d3dx9 {

class EffectPool final : public com::ComObject<ID3DXEffectPool> {
 public:
  EffectPool();

  // The storage of the shared parameter `shape` for an effect being built: the one the pool holds
  // while a live effect declares the name, else `fresh`, which the pool holds from now on.
  std::shared_ptr<ParameterStorage> Share(const model::Parameter& shape, std::shared_ptr<ParameterStorage> fresh);

  // The shared parameters of `effect` that a live effect of the pool declares with another type.
  std::vector<std::string> Conflicts(const model::Effect& effect) const;

 protected:
  const char* InterfaceName() const override { return "ID3DXEffectPool"; }
  std::string Details() const override { return ""; }

 private:
  struct Entry {
    model::Parameter shape;  // type only: no values, no annotations
    std::weak_ptr<ParameterStorage> storage;
  };
  std::map<std::string, Entry> entries_;
};

// The winsim pool behind an interface pointer, or null for foreign objects.
EffectPool* AsEffectPool(ID3DXEffectPool* pool);

// Whether two parameters have the same type: class, type, shape, elements and members.
bool SameType(const model::Parameter& a, const model::Parameter& b);

}  // namespace winsim::d3dx9

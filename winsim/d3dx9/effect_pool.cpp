// Effect pools and the shared parameters they hand out.
#include "d3dx9/effect_pool.h"

#include "com/fault.h"

namespace winsim::d3dx9 {
namespace {

// Copies only what SameType compares: class, type, sizes, elements and members, with the members'
// names. Values, strings, annotations, semantic, flags and sampler setup are dropped.
model::Parameter TypeOnly(const model::Parameter& p) {
  model::Parameter shape;
  shape.name = p.name;
  shape.parameterClass = p.parameterClass;
  shape.type = p.type;
  shape.rows = p.rows;
  shape.columns = p.columns;
  shape.elements = p.elements;
  for (const model::Parameter& member : p.members) shape.members.push_back(TypeOnly(member));
  return shape;
}

}  // namespace

EffectPool::EffectPool() : ComObject(com::Lifetime::Own, nullptr, nullptr) {}

std::shared_ptr<ParameterStorage> EffectPool::Share(const model::Parameter& shape,
                                                    std::shared_ptr<ParameterStorage> fresh) {
  // Indexing creates an empty entry for a new name, and its empty weak pointer then fails to lock.
  Entry& entry = entries_[shape.name];
  // The lock succeeds only while some effect still holds the storage.
  if (std::shared_ptr<ParameterStorage> held = entry.storage.lock()) {
    // A declaration of another type stays apart; creating it from a file fails before this.
    return SameType(entry.shape, shape) ? held : fresh;
  }
  // No live effect declares the name any more (or it never did): the new declaration starts it.
  entry.shape = TypeOnly(shape);
  // The pool keeps only a weak reference, so the storage lives exactly as long as the effects
  // holding it.
  entry.storage = fresh;
  return fresh;
}

std::vector<std::string> EffectPool::Conflicts(const model::Effect& effect) const {
  std::vector<std::string> names;
  for (const model::Parameter& p : effect.parameters) {
    if (!(p.flags & D3DX_PARAMETER_SHARED)) continue;
    auto found = entries_.find(p.name);
    // Expired entries are skipped, because Share would replace them with the new declaration.
    if (found == entries_.end() || found->second.storage.expired()) continue;
    if (!SameType(found->second.shape, p)) names.push_back(p.name);
  }
  return names;
}

// Compares the type recursively, with members matched by position and name; the names of `a` and
// `b` themselves are not compared.
bool SameType(const model::Parameter& a, const model::Parameter& b) {
  if (a.parameterClass != b.parameterClass || a.type != b.type || a.rows != b.rows || a.columns != b.columns ||
      a.elements != b.elements || a.members.size() != b.members.size())
    return false;
  for (size_t i = 0; i < a.members.size(); ++i) {
    if (a.members[i].name != b.members[i].name || !SameType(a.members[i], b.members[i])) return false;
  }
  return true;
}

EffectPool* AsEffectPool(ID3DXEffectPool* pool) { return pool ? dynamic_cast<EffectPool*>(pool) : nullptr; }

}  // namespace winsim::d3dx9

extern "C" HRESULT WINAPI D3DXCreateEffectPool(LPD3DXEFFECTPOOL* pool) {
  // The out pointer is cleared first, so every failure leaves it null.
  if (pool) *pool = nullptr;
  if (HRESULT hr = winsim::Fault("D3DXCreateEffectPool")) return hr;
  if (!pool) return D3DERR_INVALIDCALL;
  try {
    *pool = new winsim::d3dx9::EffectPool();
  } catch (...) {
    // A throwing allocation becomes E_OUTOFMEMORY instead of escaping the C entry point.
    return E_OUTOFMEMORY;
  }
  return D3D_OK;
}

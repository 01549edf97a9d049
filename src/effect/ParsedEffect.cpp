// Recording a reading of an effect as indices, and applying the record to a clone.
#include "effect/ParsedEffect.h"

#include <unordered_map>
#include <utility>

#include "effect/RegisterParameter.h"

namespace {

// Every handle of `fx` that a record may name, with its indices.
class HandleIndex {
 public:
  // Each top-level parameter is indexed by its position and each technique by its position. Each
  // pass is indexed by its technique and its position within that technique. Null handles are left
  // out by Add. A technique whose description cannot be read adds no passes, so any record naming
  // one of its passes fails Find.
  explicit HandleIndex(ID3DXEffect* fx, const D3DXEFFECT_DESC& desc) {
    for (UINT i = 0; i < desc.Parameters; ++i) Add(fx->GetParameter(nullptr, i), {EffectHandleRef::Parameter, i, 0});
    for (UINT t = 0; t < desc.Techniques; ++t) {
      const D3DXHANDLE technique = fx->GetTechnique(t);
      Add(technique, {EffectHandleRef::Technique, t, 0});
      D3DXTECHNIQUE_DESC techniqueDesc{};
      if (!technique || FAILED(fx->GetTechniqueDesc(technique, &techniqueDesc))) continue;
      for (UINT p = 0; p < techniqueDesc.Passes; ++p) Add(fx->GetPass(technique, p), {EffectHandleRef::Pass, t, p});
    }
  }

  // False when `handle` is not null and not one of the indexed handles.
  bool Find(D3DXHANDLE handle, EffectHandleRef& ref) const {
    // The ref is cleared first, so a null handle is recorded as None, which
    // HandleResolver::Resolve turns back into null.
    ref = EffectHandleRef{};
    if (handle == nullptr) return true;
    const auto found = refs_.find(handle);
    if (found == refs_.end()) return false;
    ref = found->second;
    return true;
  }

 private:
  // emplace keeps the first ref stored for a handle, so a handle met twice keeps its earliest
  // index.
  void Add(D3DXHANDLE handle, EffectHandleRef ref) {
    if (handle) refs_.emplace(handle, ref);
  }
  std::unordered_map<D3DXHANDLE, EffectHandleRef> refs_;
};

// The handles of a clone for the refs of a record, found by index (the clone's own look-ups by
// index are cheap; a table of them would cost an allocation per load).
class HandleResolver {
 public:
  explicit HandleResolver(ID3DXEffect* fx) : fx_(fx) {}

  // This is the inverse of HandleIndex. For a Pass ref, `index` names the technique and `pass` the
  // position within it; None gives null.
  D3DXHANDLE Resolve(const EffectHandleRef& ref) const {
    switch (ref.kind) {
      case EffectHandleRef::Parameter:
        return fx_->GetParameter(nullptr, ref.index);
      case EffectHandleRef::Technique:
        return fx_->GetTechnique(ref.index);
      case EffectHandleRef::Pass: {
        const D3DXHANDLE technique = fx_->GetTechnique(ref.index);
        return technique ? fx_->GetPass(technique, ref.pass) : nullptr;
      }
      case EffectHandleRef::None:
        break;
    }
    return nullptr;
  }

 private:
  ID3DXEffect* fx_;
};

// The handles are replaced in place by refs, and each one is nulled, so the recorded commands keep
// no handle of this effect. `refs` is sized to `commands`, so the two stay aligned for
// ResolveCommands. It stops with false at the first handle that is not indexed.
bool RecordCommands(const HandleIndex& index, std::vector<ScriptCommand>& commands, std::vector<EffectHandleRef>& refs) {
  refs.resize(commands.size());
  for (size_t i = 0; i < commands.size(); ++i) {
    if (!index.Find(commands[i].handle, refs[i])) return false;
    commands[i].handle = nullptr;
  }
  return true;
}

// Requires `refs` and `commands` to be the same length, which holds because RecordCommands built
// them together.
void ResolveCommands(const HandleResolver& resolver, const std::vector<EffectHandleRef>& refs,
                     std::vector<ScriptCommand>& commands) {
  for (size_t i = 0; i < commands.size(); ++i) commands[i].handle = resolver.Resolve(refs[i]);
}

}  // namespace

std::shared_ptr<const ParsedEffect> RecordParsedEffect(const EffectData& e,
                                                       const std::vector<ClassifiedParameter>& classified,
                                                       size_t messagesStart) {
  ID3DXEffect* fx = e.effect.Get();
  D3DXEFFECT_DESC desc{};
  if (!fx || FAILED(fx->GetDesc(&desc))) return nullptr;
  const HandleIndex index(fx, desc);

  auto parsed = std::make_shared<ParsedEffect>();
  parsed->parameterCount = desc.Parameters;
  parsed->techniqueCount = desc.Techniques;
  parsed->scriptClass = e.scriptClass;
  parsed->scriptOrder = e.scriptOrder;
  // Only the text written since `messagesStart` is kept. For example, with 10 characters of
  // messages before the reading and one warning after, substr(10) keeps just that warning.
  if (messagesStart < e.messages.size()) parsed->messages = e.messages.substr(messagesStart);

  for (const D3DXHANDLE technique : e.techniques) {
    EffectHandleRef ref;
    // A candidate technique that is not an indexed technique makes the whole record unusable.
    if (!index.Find(technique, ref)) return nullptr;
    parsed->techniques.push_back(ref);
  }

  for (const ClassifiedParameter& c : classified) {
    ParsedParameter p;
    p.index = c.index;
    // Resource-owning kinds keep only index and kind. A load calls RegisterParameter again, and
    // that call writes its own messages after the recorded ones are appended. If any messages were
    // recorded, their relative order would change, so no record is made.
    if (RegistersResources(c.kind)) {
      if (!parsed->messages.empty()) return nullptr;
      p.registerAgain = true;
      p.kind = c.kind;
      parsed->parameters.push_back(std::move(p));
      continue;
    }
    const auto found = e.parameters.find(fx->GetParameter(nullptr, c.index));
    // `classified` also lists parameters whose registration skipped them; these have no entry and
    // are left out of the record.
    if (found == e.parameters.end()) continue;  // skipped: never written by the plug-in
    const ParameterEntry& entry = found->second;
    // Entries holding a seek handle or per-load texture data cannot be written as indices, so no
    // record is made.
    if (entry.seekVariable || entry.animatedTexture || entry.textureData || entry.offScreenData) return nullptr;
    p.kind = entry.kind;
    p.elementCount = entry.elementCount;
    p.boolType = entry.boolType;
    p.objectSelector = entry.objectSelector;
    p.controlName = entry.controlName;
    p.controlItem = entry.controlItem;
    parsed->parameters.push_back(std::move(p));
  }

  for (const auto& [handle, info] : e.techniqueInfos) {
    ParsedTechnique t;
    // The map key and each pass handle become refs. The copied info has its pass handles nulled so
    // it holds none of this effect's handles.
    if (!index.Find(handle, t.technique)) return nullptr;
    t.info = info;
    t.passes.resize(info.passes.size());
    for (size_t i = 0; i < info.passes.size(); ++i) {
      if (!index.Find(info.passes[i].handle, t.passes[i])) return nullptr;
      t.info.passes[i].handle = nullptr;
    }
    if (!RecordCommands(index, t.info.commands, t.commands)) return nullptr;
    parsed->techniqueInfos.push_back(std::move(t));
  }
  for (const auto& [handle, info] : e.passInfos) {
    ParsedPass p;
    if (!index.Find(handle, p.pass)) return nullptr;
    p.info = info;
    if (!RecordCommands(index, p.info.commands, p.commands)) return nullptr;
    parsed->passInfos.push_back(std::move(p));
  }
  return parsed;
}

// Every check runs before `e` is changed, so a false return leaves `e` as it was.
bool ApplyParsedEffect(const ParsedEffect& parsed, EffectData& e, int& rc) {
  ID3DXEffect* fx = e.effect.Get();
  D3DXEFFECT_DESC desc{};
  if (!fx || FAILED(fx->GetDesc(&desc)) || desc.Parameters != parsed.parameterCount ||
      desc.Techniques != parsed.techniqueCount)
    return false;
  const HandleResolver resolver(fx);

  e.techniques.clear();
  for (const EffectHandleRef& ref : parsed.techniques) e.techniques.push_back(resolver.Resolve(ref));
  e.scriptClass = parsed.scriptClass;
  e.scriptOrder = parsed.scriptOrder;
  // The recorded messages are appended, so messages written earlier in this load are kept.
  e.messages += parsed.messages;

  e.walks.Reset();  // the parameters change: the walks are derived again
  bool failed = false;
  for (const ParsedParameter& p : parsed.parameters) {
    const D3DXHANDLE handle = resolver.Resolve({EffectHandleRef::Parameter, p.index, 0});
    // A parameter index that the clone does not resolve is passed over.
    if (handle == nullptr) continue;
    if (p.registerAgain) {
      // The loop goes on after a failure, so every parameter is registered and every reason
      // reaches e.messages before the result is decided.
      if (RegisterParameter(handle, e, p.kind) != 0) failed = true;
      continue;
    }
    // Made in place: an entry is large, and a load makes one per parameter.
    auto [at, added] = e.parameters.try_emplace(handle);
    ParameterEntry& entry = at->second;
    // An entry already present for this handle is reset, so no field from an earlier registration
    // survives.
    if (!added) entry = ParameterEntry{};
    entry.handle = handle;
    entry.kind = p.kind;
    entry.elementCount = p.elementCount;
    entry.boolType = p.boolType;
    entry.objectSelector = p.objectSelector;
    entry.controlName = p.controlName;
    entry.controlItem = p.controlItem;
  }
  // The clone is still reported as applied (true), with rc 1. Technique and pass records are not
  // filled in, because the effect must not be used.
  if (failed) {
    rc = 1;
    return true;
  }

  for (const ParsedTechnique& t : parsed.techniqueInfos) {
    TechniqueInfo info = t.info;
    for (size_t i = 0; i < info.passes.size(); ++i) info.passes[i].handle = resolver.Resolve(t.passes[i]);
    ResolveCommands(resolver, t.commands, info.commands);
    // Assignment replaces any record this effect already had for the technique.
    e.techniqueInfos[resolver.Resolve(t.technique)] = std::move(info);
  }
  for (const ParsedPass& p : parsed.passInfos) {
    PassInfo info = p.info;
    ResolveCommands(resolver, p.commands, info.commands);
    e.passInfos[resolver.Resolve(p.pass)] = std::move(info);
  }
  // rc is 0 only when every resource-owning parameter registered again without failure.
  rc = 0;
  return true;
}

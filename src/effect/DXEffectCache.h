// The first compilation of one effect file version, shared by every EffectData cloned from it
// and kept alive by them; the cache table only observes it. It also keeps the first successful
// reading of the effect, for the clones to copy.
#pragma once

#include <memory>
#include <utility>

#include "effect/ParsedEffect.h"
#include "effect/WatchedFile.h"
#include "platform/ComPtr.h"
#include "platform/api.h"

class DXEffectCache {
 public:
  // Takes its own reference to `effect`; `includes` are the files its compile read besides the
  // effect file, with their write times then.
  explicit DXEffectCache(ID3DXEffect* effect, IncludedFiles includes = {})
      : effect_(effect), includes_(std::move(includes)) {}
  DXEffectCache(const DXEffectCache&) = delete;
  DXEffectCache& operator=(const DXEffectCache&) = delete;

  ID3DXEffect* Effect() const { return effect_.Get(); }
  const IncludedFiles& Includes() const { return includes_; }
  // Null until a load has read the effect successfully and the reading could be recorded.
  const ParsedEffect* Parsed() const { return parsed_.get(); }
  void SetParsed(std::shared_ptr<const ParsedEffect> parsed) { parsed_ = std::move(parsed); }

 private:
  ComPtr<ID3DXEffect> effect_;
  IncludedFiles includes_;
  std::shared_ptr<const ParsedEffect> parsed_;
};

// LoadEffect and UnloadEffect: compile through the shared effect pool once per file version,
// clone the cached compilation for every later use, then read the effect (or copy the reading
// kept with the compilation).
#include "effect/EffectLoading.h"

#include <memory>
#include <vector>

#include "diagnostics/DirectXErrorText.h"
#include "diagnostics/LogStore.h"
#include "effect/DXEffectCache.h"
#include "effect/EffectCacheTable.h"
#include "effect/EffectIncludeHandler.h"
#include "effect/FileWriteTime.h"
#include "effect/ParseEffect.h"
#include "effect/ParsedEffect.h"
#include "effect/SharedEffectResources.h"
#include "effect/TechniqueParser.h"
#include "effect/TechniqueSelection.h"

namespace {

// Whether every file a compilation read through #include still has the time it had then. Asked
// afresh at every load (a file can change within one tick of the clock); loads are rare, and the
// answer also serves the next checks of every effect that includes the file.
bool IncludesUnchanged(const IncludedFiles& includes, uint32_t now) {
  for (const IncludedFile& include : includes) {
    if (WatchedWriteTime(*include.file, now, 0) != include.writeTime) return false;
  }
  return true;
}

HRESULT CloneCached(EffectData& e) {
  e.includes = e.cache->Includes();
  ComPtr<IDirect3DDevice9> cachedDevice;
  HRESULT hr = e.cache->Effect()->GetDevice(cachedDevice.ReleaseAndGetAddressOf());
  if (SUCCEEDED(hr)) hr = e.cache->Effect()->CloneEffect(cachedDevice.Get(), e.effect.ReleaseAndGetAddressOf());
  if (FAILED(hr)) e.messages += DirectXErrorText(hr) + "\n";
  return hr;
}

HRESULT Compile(EffectData& e, const EffectCacheKey& key) {
  ComPtr<ID3DXBuffer> errors;
  EffectIncludeHandler includeHandler(e.path, GetTickCount());
  const HRESULT hr = D3DXCreateEffectFromFileA(e.device.Get(), e.path.c_str(), nullptr, &includeHandler, 0,
                                               SharedResources().effectPool.Get(), e.effect.ReleaseAndGetAddressOf(),
                                               errors.ReleaseAndGetAddressOf());
  // Watched even when the compile failed: mending a header is a change of the effect.
  e.includes = includeHandler.Opened();
  if (FAILED(hr)) {
    if (errors && errors->GetBufferSize() != 0) {
      // The compiler's text as it came; it may or may not end with its own terminator.
      const char* text = static_cast<const char*>(errors->GetBufferPointer());
      const size_t size = errors->GetBufferSize();
      size_t length = 0;
      while (length < size && text[length] != '\0') ++length;
      e.messages.append(text, length);
    } else {
      e.messages += DirectXErrorText(hr) + "\n";
    }
    return hr;
  }
  // Compiler warnings are not reported.
  e.cache = std::make_shared<DXEffectCache>(e.effect.Get(), e.includes);
  StoreCachedEffect(key, e.cache);
  return hr;
}

}  // namespace

int LoadEffect(EffectData& e, int subsetCount) {
  UnloadEffect(e);
  e.includes.clear();
  if (e.path.empty()) {
    e.fileWriteTime = 0;
    return 0;
  }
  e.fileWriteTime = GetFileWriteTime(e.path);
  if (e.fileWriteTime == 0) return 0;  // missing: loaded once the file appears

  WriteLog("Loading effect file: " + e.path, false);

  const EffectCacheKey key{e.fileWriteTime, e.path};
  e.cache = FindCachedEffect(key);
  if (e.cache && !IncludesUnchanged(e.cache->Includes(), GetTickCount())) e.cache.reset();  // stale
  const HRESULT hr = e.cache ? CloneCached(e) : Compile(e, key);
  if (FAILED(hr)) return hr;

  D3DVIEWPORT9 viewport{};
  if (SUCCEEDED(e.device->GetViewport(&viewport))) {
    e.loadViewportWidth = viewport.Width;
    e.loadViewportHeight = viewport.Height;
  }

  int rc = 0;
  if (!e.cache->Parsed() || !ApplyParsedEffect(*e.cache->Parsed(), e, rc)) {
    std::vector<ClassifiedParameter> classified;
    const size_t messagesStart = e.messages.size();
    if ((rc = ParseEffect(e, &classified)) != 0) return rc;
    if ((rc = ParseTechniquesAndPasses(e)) != 0) return rc;
    if (!e.cache->Parsed()) e.cache->SetParsed(RecordParsedEffect(e, classified, messagesStart));
  }
  if (rc != 0) return rc;
  return BuildTechniqueTable(e, subsetCount);
}

void UnloadEffect(EffectData& e) {
  if (e.effect) WriteLog("Unload effect file: " + e.path + "\n\n", false);
  // Parameter entries release what they own (strings, animated textures) as they go.
  e.offscreenTargets.clear();
  e.walks.Reset();
  e.parameters.clear();
  e.techniqueInfos.clear();
  e.techniqueTable.Clear();  // it points into techniqueInfos
  e.passInfos.clear();
  e.cache.reset();
  e.effect.Reset();
  e.scriptClass = ScriptClassObject;
  e.scriptOrder = ScriptOrderStandard;
  e.missingOnce = false;
  e.loopLimitReported = false;
}

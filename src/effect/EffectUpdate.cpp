// UpdateEffect with its success (DONE) and failure (FAIL) endings.
#include "effect/EffectUpdate.h"

#include <string>

#include "diagnostics/ErrorBox.h"
#include "diagnostics/Language.h"
#include "diagnostics/LogStore.h"
#include "effect/AutoReload.h"
#include "effect/EffectLoading.h"
#include "effect/FileWriteTime.h"
#include "effect/WatchedFile.h"
#include "texture/TextureParameter.h"

namespace {

// The shortest time between two auto-reload checks of one effect. Two missing checks in a row are
// therefore at least this far apart.
constexpr uint32_t kCheckIntervalMs = 100;

int Done(EffectData& e, bool loaded) {
  // Messages gathered on success, such as script warnings, are still logged.
  if (!e.messages.empty()) WriteLog(e.messages, false);
  // "done." only follows a load that produced an effect; an empty path or a missing file returns 0
  // without it.
  if (loaded && e.effect) WriteLog("done.\n\n", false);
  return 0;
}

int Fail(EffectData& e, int rc, bool& changed) {
  // The messages are logged before unloading. UnloadEffect leaves e.messages alone, so the error
  // box below still quotes them.
  WriteLog(e.messages + "\n", false);
  UnloadEffect(e);
  const std::string header = UseJapanese() ? "エフェクトファイルの読み込みに失敗しました:" : "Failed to load effect file:";
  ShowErrorBox(header + " " + e.path + "\n\n" + e.messages);
  changed = true;
  return rc;
}

}  // namespace

int UpdateEffect(EffectData& e, int subsetCount, bool& changed) {
  changed = false;
  e.messages.clear();

  // This is handled before the load check, so after ReloadAllEffects sets both flags one call
  // unloads and then loads.
  if (e.unloadRequested) {
    e.unloadRequested = false;
    if (e.effect) changed = true;
    UnloadEffect(e);
  }

  if (!e.loadAttempted) {
    // The flag is set before the load, so a failing load is not tried again each frame. Only a
    // file change or a new reload request loads again.
    e.loadAttempted = true;
    changed = true;
    const int rc = LoadEffect(e, subsetCount);
    e.lastCheckTick = GetTickCount();
    return rc != 0 ? Fail(e, rc, changed) : Done(e, true);
  }

  if (AutoReload() && !e.path.empty()) {
    const uint32_t now = GetTickCount();
    // Elapsed time as a difference, so the check goes on when the tick count wraps (49.7 days).
    if (now - e.lastCheckTick >= kCheckIntervalMs) {
      e.lastCheckTick = now;
      const uint64_t written = GetFileWriteTime(e.path);
      // Included files are checked only when the effect file exists and some file was included.
      // Otherwise the state counts as unchanged.
      const IncludeState includes =
          written != 0 && !e.includes.empty() ? CheckIncludedFiles(e.includes, now, kCheckIntervalMs) : IncludeState::Unchanged;
      // A missing effect file (written 0) never reloads here; it goes to the missing branch below
      // instead.
      if (written != 0 && (written != e.fileWriteTime || includes == IncludeState::Changed)) {
        changed = true;
        const int rc = LoadEffect(e, subsetCount);
        return rc != 0 ? Fail(e, rc, changed) : Done(e, true);
      }
      if (written == 0 || includes == IncludeState::Missing) {
        if (!e.effect) return Done(e, false);
        if (e.missingOnce) {
          // Gone on two checks in a row (the effect file or one it includes): draw with the
          // host's shading until it comes back.
          changed = true;
          UnloadEffect(e);
          // With the stored time at 0, the file's reappearance with any real time differs from it
          // and triggers a reload.
          if (written == 0) e.fileWriteTime = 0;
          ForgetMissingIncludedFiles(e.includes);
        } else {
          e.missingOnce = true;
        }
      }
    }
  }

  // Textures sized from the viewport are rebuilt when the viewport no longer matches the size
  // recorded at load.
  if (e.effect) {
    D3DVIEWPORT9 viewport{};
    if (SUCCEEDED(e.device->GetViewport(&viewport)) &&
        (viewport.Width != e.loadViewportWidth || viewport.Height != e.loadViewportHeight)) {
      changed = true;
      const HRESULT hr = RecreateViewportTextures(e);
      if (FAILED(hr)) return Fail(e, hr, changed);
      e.loadViewportWidth = viewport.Width;
      e.loadViewportHeight = viewport.Height;
    }
  }
  return Done(e, false);
}

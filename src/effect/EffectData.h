// One effect file loaded for one use (an object, a subset, an offscreen target or the scene):
// the effect object, its classified parameters, techniques and passes, and the load state.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "effect/ParameterEntry.h"
#include "effect/ParameterWalks.h"
#include "effect/PassInfo.h"
#include "effect/TechniqueInfo.h"
#include "effect/TechniqueTable.h"
#include "effect/WatchedFile.h"
#include "platform/ComPtr.h"
#include "platform/api.h"

class DXEffectCache;
struct OffScreenData;

enum ScriptClass : int { ScriptClassObject = 0, ScriptClassScene = 1, ScriptClassSceneOrObject = 2 };
enum ScriptOrder : int { ScriptOrderStandard = 0, ScriptOrderPreprocess = 1, ScriptOrderPostprocess = 2 };

struct EffectData {
  // Takes a reference to `device`. `probeOnly` loads the declarations without creating
  // textures, render targets or animated textures.
  EffectData(IDirect3DDevice9* device, std::string path, bool probeOnly);
  // Unloads (writing the unload line when loaded) and gives the device back.
  ~EffectData();
  EffectData(const EffectData&) = delete;
  EffectData& operator=(const EffectData&) = delete;

  ComPtr<ID3DXEffect> effect;             // null while not loaded
  std::shared_ptr<DXEffectCache> cache;   // the compilation this effect was cloned from or is
  ComPtr<IDirect3DDevice9> device;
  uint32_t loadViewportWidth = 0;         // viewport at the last compile or clone
  uint32_t loadViewportHeight = 0;
  uint64_t fileWriteTime = 0;             // of the effect file at the last load attempt; 0 = none
  int scriptClass = ScriptClassObject;
  int scriptOrder = ScriptOrderStandard;
  bool loadAttempted = false;             // cleared to force a load at the next update
  bool unloadRequested = false;           // consumed by the next update
  bool probeOnly = false;
  bool missingOnce = false;               // the file was found missing once while loaded
  bool loopLimitReported = false;         // a script's loops ran into the limit during this load
  uint32_t lastCheckTick = 0;             // GetTickCount of the last load or file check
  std::string path;                       // empty: no effect file assigned
  std::string messages;                   // errors and warnings of the current load
  // The files the last compile or clone read through #include, with their times then; kept
  // across an unload so that a change of any of them loads the effect again.
  IncludedFiles includes;

  std::map<D3DXHANDLE, ParameterEntry> parameters;
  ParameterWalks walks;                   // derived from `parameters` by the scene's walks
  std::map<D3DXHANDLE, TechniqueInfo> techniqueInfos;
  std::map<D3DXHANDLE, PassInfo> passInfos;
  std::vector<D3DXHANDLE> techniques;     // candidates in priority order
  TechniqueTable techniqueTable;
  std::vector<OffScreenData*> offscreenTargets;  // declared offscreen targets (owned by their parameters)
};

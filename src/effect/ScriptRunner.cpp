// The script interpreter: techniques and passes run from their compiled commands, with targets
// and viewport restored after every run and failures reported once, where they happen.
#include "effect/ScriptRunner.h"

#include <cstdio>
#include <string>

#include "diagnostics/DirectXErrorText.h"
#include "diagnostics/ErrorBox.h"
#include "diagnostics/Language.h"
#include "diagnostics/LogStore.h"
#include "effect/SharedEffectResources.h"
#include "texture/DepthStencilMap.h"

namespace {

// --- reporting: only on failure, so strings are fine here ----------------------------------------

std::string TechniqueName(ID3DXEffect* fx, D3DXHANDLE technique) {
  D3DXTECHNIQUE_DESC desc{};
  return fx && SUCCEEDED(fx->GetTechniqueDesc(technique, &desc)) && desc.Name ? desc.Name : "";
}

std::string PassName(ID3DXEffect* fx, D3DXHANDLE pass) {
  D3DXPASS_DESC desc{};
  return fx && SUCCEEDED(fx->GetPassDesc(pass, &desc)) && desc.Name ? desc.Name : "";
}

std::string ParameterName(ID3DXEffect* fx, D3DXHANDLE parameter) {
  D3DXPARAMETER_DESC desc{};
  return fx && parameter && SUCCEEDED(fx->GetParameterDesc(parameter, &desc)) && desc.Name ? desc.Name : "";
}

void Report(const std::string& text) {
  WriteLog(text, false);
  const char* header =
      UseJapanese() ? "エフェクトファイルの処理中にエラーが発生しました:\n" : "Failed to run the effect script:\n";
  ShowErrorBox(header + text);
}


// `code` is 1 when the target cannot be used, else the failing call's HRESULT.
void ReportTargetFailure(const EffectData& e, D3DXHANDLE technique, const ScriptCommand& command, HRESULT code) {
  char word[40];
  if (command.type == ScriptRenderDepthStencilTarget)
    std::snprintf(word, sizeof word, "RenderDepthStencilTarget");
  else
    std::snprintf(word, sizeof word, "RenderColorTarget%d", command.type - ScriptRenderColorTarget0);
  std::string tail;
  if (code != 1) {
    char hex[16];
    std::snprintf(hex, sizeof hex, "%08X", static_cast<unsigned>(code));
    tail = std::string(" [") + hex + "]";
  }
  ID3DXEffect* fx = e.effect.Get();
  Report(e.path + ":\nError: invalid render target: " + word + "=" + ParameterName(fx, command.handle) + tail +
         "  (technique: " + TechniqueName(fx, technique) + ")\n");
}

// --- target commands ---------------------------------------------------------------------------

// The surface a colour-target command binds to target `target`. Returns 0, a failing call's
// HRESULT, or 1 for a texture of the wrong kind.
HRESULT ColorTargetSurface(const ScriptCommand& command, EffectData& e, ScriptState& state, int target,
                           ComPtr<IDirect3DSurface9>& surface) {
  if (!command.handle) {
    surface = state.savedColorTargets[target];
    return 0;
  }
  ComPtr<IDirect3DBaseTexture9> texture;
  if (HRESULT hr = e.effect->GetTexture(command.handle, texture.ReleaseAndGetAddressOf()); FAILED(hr)) return hr;
  if (!texture) {
    // Target 0 cannot be unbound, so a missing texture draws into the small spare target.
    if (target == 0) surface = SharedResources().auxRenderTarget;
    return 0;
  }
  const D3DRESOURCETYPE type = texture->GetType();
  if (command.face < 0) {
    if (type != D3DRTYPE_TEXTURE) return 1;
    return static_cast<IDirect3DTexture9*>(texture.Get())->GetSurfaceLevel(0, surface.ReleaseAndGetAddressOf());
  }
  if (type != D3DRTYPE_CUBETEXTURE) return 1;
  return static_cast<IDirect3DCubeTexture9*>(texture.Get())
      ->GetCubeMapSurface(static_cast<D3DCUBEMAP_FACES>(command.face), 0, surface.ReleaseAndGetAddressOf());
}

HRESULT SetColorTarget(const ScriptCommand& command, EffectData& e, ScriptState& state) {
  const int target = command.type - ScriptRenderColorTarget0;
  ComPtr<IDirect3DSurface9> surface;
  if (HRESULT hr = ColorTargetSurface(command, e, state, target, surface); hr != 0) return hr;
  if (target == 0 && !surface) return 1;
  IDirect3DDevice9* device = e.device.Get();
  if (HRESULT hr = device->SetRenderTarget(static_cast<DWORD>(target), surface.Get()); FAILED(hr)) return hr;

  if (target == 0) {
    if (command.handle) {
      D3DSURFACE_DESC desc{};
      surface->GetDesc(&desc);
      state.currentViewport.X = 0;
      state.currentViewport.Y = 0;
      state.currentViewport.Width = desc.Width;
      state.currentViewport.Height = desc.Height;
    } else {
      state.currentViewport = state.savedViewport;
    }
  }
  if (command.handle)
    state.restoreMask |= RestoreColorTargetBit(target);
  else
    state.restoreMask &= ~RestoreColorTargetBit(target);
  // Binding target 0 resets the device's viewport; the script's viewport goes back on top.
  device->SetViewport(&state.currentViewport);
  return 0;
}

HRESULT SetDepthStencilTarget(const ScriptCommand& command, EffectData& e, ScriptState& state) {
  ComPtr<IDirect3DSurface9> surface;
  if (!command.handle) {
    surface = state.savedDepthStencil;
  } else {
    ComPtr<IDirect3DBaseTexture9> texture;
    if (HRESULT hr = e.effect->GetTexture(command.handle, texture.ReleaseAndGetAddressOf()); FAILED(hr)) return hr;
    if (texture) {
      IDirect3DSurface9* mapped = DepthStencilMap::Find(texture.Get());
      if (!mapped) return 1;
      surface = ComPtr<IDirect3DSurface9>(mapped);
    }
  }
  IDirect3DDevice9* device = e.device.Get();
  if (HRESULT hr = device->SetDepthStencilSurface(surface.Get()); FAILED(hr)) return hr;
  if (command.handle)
    state.restoreMask |= kRestoreDepthStencil;
  else
    state.restoreMask &= ~kRestoreDepthStencil;
  device->SetViewport(&state.currentViewport);
  return 0;
}

// One channel of the clear colour: already clamped to [0, 1], times 255, truncated. A NaN gives
// 0, as the truncation on x86 does once the channel is cut to its byte.
DWORD ColorChannel(float value) {
  if (value != value) return 0;
  return static_cast<DWORD>(value * 255.0) & 0xFF;
}

void SetClearColor(const ScriptCommand& command, EffectData& e, ScriptState& state) {
  float rgba[4] = {1.0f, 1.0f, 1.0f, 1.0f};
  // Read at every run: the effect may change the value between runs.
  e.effect->GetFloatArray(command.handle, rgba, 4);
  for (float& v : rgba) {
    if (v < 0.0f)
      v = 0.0f;
    else if (v > 1.0f)
      v = 1.0f;
  }
  state.clearColor = ColorChannel(rgba[3]) << 24 | ColorChannel(rgba[0]) << 16 | ColorChannel(rgba[1]) << 8 |
                     ColorChannel(rgba[2]);
}

void SetClearDepth(const ScriptCommand& command, EffectData& e, ScriptState& state) {
  float depth = state.clearDepth;
  if (SUCCEEDED(e.effect->GetFloatArray(command.handle, &depth, 1))) state.clearDepth = depth;
}

// --- technique scripts -------------------------------------------------------------------------

// Whether the run may enter one more loop body; at the limit the effect's log line is written
// once for this load of it.
bool MayRepeat(EffectData& e, D3DXHANDLE technique, ScriptState& state) {
  if (state.loopIterations < kMaxLoopIterations) {
    ++state.loopIterations;
    return true;
  }
  if (!e.loopLimitReported) {
    e.loopLimitReported = true;
    WriteLog("Warning: the script's loops stopped after " + std::to_string(kMaxLoopIterations) +
                 " iterations: " + e.path + "  (technique: " + TechniqueName(e.effect.Get(), technique) + ")\n",
             false);
  }
  return false;
}

// The command after the LoopEnd that closes the loop opened at `loopStart`, or the end of the
// script when none closes it.
size_t AfterMatchingLoopEnd(const std::vector<ScriptCommand>& commands, size_t loopStart) {
  int depth = 1;
  for (size_t pc = loopStart + 1; pc < commands.size(); ++pc) {
    if (commands[pc].type == ScriptLoopByCount) {
      ++depth;
    } else if (commands[pc].type == ScriptLoopEnd && --depth == 0) {
      return pc + 1;
    }
  }
  return commands.size();
}

// Runs the technique's script from state.resumeIndex. Returns the first non-zero result, or 0
// with `stopped` set when it stopped at ScriptExternal=Color.
HRESULT RunTechniqueScript(EffectData& e, D3DXHANDLE technique, const std::vector<ScriptCommand>& commands,
                           ScriptState& state, bool stopAtExternal, RenderCallback& callback, bool& stopped) {
  ID3DXEffect* fx = e.effect.Get();
  size_t pc = state.resumeIndex > 0 ? static_cast<size_t>(state.resumeIndex) : 0;
  while (pc < commands.size()) {
    const ScriptCommand& command = commands[pc];
    switch (command.type) {
      case ScriptPass:
        if (HRESULT r = RunPass(command.handle, state, e, technique, callback); r != 0) return r;
        break;
      case ScriptRenderColorTarget0:
      case ScriptRenderColorTarget1:
      case ScriptRenderColorTarget2:
      case ScriptRenderColorTarget3:
      case ScriptRenderDepthStencilTarget:
      case ScriptClearSetColor:
      case ScriptClearSetDepth:
      case ScriptClearColor:
      case ScriptClearDepth:
        if (HRESULT r = ExecuteTargetCommand(callback, command, e, technique, state); r != 0) return r;
        break;
      case ScriptExternalColor:
        if (stopAtExternal) {
          // The targets set so far stay bound while the host draws its scene.
          state.resumeIndex = static_cast<int>(pc + 1);
          stopped = true;
          return 0;
        }
        break;
      case ScriptLoopByCount: {
        INT count = 0;
        fx->GetInt(command.handle, &count);
        if (count > 0 && MayRepeat(e, technique, state)) {
          state.loopStack.push_back({static_cast<int>(pc), count, 0});
        } else {
          pc = AfterMatchingLoopEnd(commands, pc);
          continue;
        }
        break;
      }
      case ScriptLoopGetIndex:
        fx->SetInt(command.handle, state.loopStack.empty() ? 0 : state.loopStack.back().index);
        break;
      case ScriptLoopEnd:
        if (!state.loopStack.empty()) {
          LoopFrame& loop = state.loopStack.back();
          if (++loop.index < loop.count && MayRepeat(e, technique, state)) {
            pc = static_cast<size_t>(loop.start) + 1;
            continue;
          }
          state.loopStack.pop_back();
        }
        break;
      default:  // Draw commands mean nothing at technique level
        break;
    }
    ++pc;
  }
  state.resumeIndex = static_cast<int>(pc);
  return 0;
}

// Puts back what the run changed, as far as the restore mask says; results are ignored.
void RestoreTargets(IDirect3DDevice9* device, const ScriptState& state) {
  if (state.restoreMask == 0) return;
  for (int i = 0; i < 4; ++i) {
    if (state.restoreMask & RestoreColorTargetBit(i))
      device->SetRenderTarget(static_cast<DWORD>(i), state.savedColorTargets[i].Get());
  }
  if (state.restoreMask & kRestoreDepthStencil) device->SetDepthStencilSurface(state.savedDepthStencil.Get());
  device->SetViewport(&state.savedViewport);
}

// Entry 0 of the object list: the technique of a pre- or post-processing effect.
D3DXHANDLE SceneTechnique(const EffectData& e) {
  const auto& list = e.techniqueTable.lists[PassModeObject];
  return list.empty() ? nullptr : list[0];
}

bool CanRunScene(const EffectData& e, D3DXHANDLE technique) {
  return e.effect && technique && !e.unloadRequested;
}

}  // namespace

void ReportDrawFailure(const EffectData& e, D3DXHANDLE technique, D3DXHANDLE pass, HRESULT hr) {
  ID3DXEffect* fx = e.effect.Get();
  Report(e.path + ":\n" + DirectXErrorText(hr) + "  (technique: " + TechniqueName(fx, technique) +
         ", pass: " + PassName(fx, pass) + ")\n");
}

HRESULT ExecuteTargetCommand(RenderCallback& callback, const ScriptCommand& command, EffectData& e,
                             D3DXHANDLE technique, ScriptState& state) {
  HRESULT code = 0;
  switch (command.type) {
    case ScriptRenderColorTarget0:
    case ScriptRenderColorTarget1:
    case ScriptRenderColorTarget2:
    case ScriptRenderColorTarget3:
      state.Capture();
      code = SetColorTarget(command, e, state);
      break;
    case ScriptRenderDepthStencilTarget:
      state.Capture();
      code = SetDepthStencilTarget(command, e, state);
      break;
    case ScriptClearSetColor:
      SetClearColor(command, e, state);
      break;
    case ScriptClearSetDepth:
      SetClearDepth(command, e, state);
      break;
    case ScriptClearColor:
      callback.Clear(D3DCLEAR_TARGET, state.clearColor, 1.0f);
      break;
    case ScriptClearDepth:
      // Stencil goes to 0 with the depth.
      callback.Clear(D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL, 0, state.clearDepth);
      break;
    default:
      break;
  }
  if (code != 0) ReportTargetFailure(e, technique, command, code);
  return code;
}

HRESULT RunPass(D3DXHANDLE pass, ScriptState& state, EffectData& e, D3DXHANDLE technique, RenderCallback& callback) {
  ID3DXEffect* fx = e.effect.Get();
  const auto info = e.passInfos.find(pass);
  const PassInfo* passInfo = info == e.passInfos.end() ? nullptr : &info->second;
  if (!passInfo || !passInfo->hasScript) return DrawPass(e, technique, pass, passInfo ? passInfo->passIndex : 0, callback);

  // A pass script has no loops and no external scene; its target changes are put back by the
  // technique's run, not at the end of the pass.
  const int passIndex = passInfo->passIndex;
  HRESULT r = 0;
  for (const ScriptCommand& command : passInfo->commands) {
    if (command.type >= ScriptRenderColorTarget0 && command.type <= ScriptClearDepth) {
      if (HRESULT code = ExecuteTargetCommand(callback, command, e, technique, state); code != 0) return code;
    } else if (command.type == ScriptDrawGeometry) {
      fx->SetTechnique(technique);
      r = callback.DrawGeometry(&e, passIndex);
    } else if (command.type == ScriptDrawBuffer) {
      fx->SetTechnique(technique);
      r = callback.DrawBuffer(&e, passIndex);
    }
    if (r != 0) break;
  }
  if (r != 0) ReportDrawFailure(e, technique, pass, r);
  return r;
}

HRESULT RunTechnique(EffectData& e, D3DXHANDLE technique, ScriptState& state, bool stopAtExternal,
                     RenderCallback& callback) {
  ID3DXEffect* fx = e.effect.Get();
  if (!fx) return 0;
  const auto info = e.techniqueInfos.find(technique);
  const TechniqueInfo* techniqueInfo = info == e.techniqueInfos.end() ? nullptr : &info->second;

  HRESULT r = 0;
  if (techniqueInfo && !techniqueInfo->hasScript) {
    // Without a script there is nothing before the scene: the passes run in the finish.
    if (stopAtExternal) return 0;
    for (size_t i = 0; i < techniqueInfo->passes.size() && r == 0; ++i)
      r = RunPass(techniqueInfo->passes[i].handle, state, e, technique, callback);
  } else if (!techniqueInfo) {
    if (stopAtExternal) return 0;
    D3DXTECHNIQUE_DESC desc{};
    if (FAILED(fx->GetTechniqueDesc(technique, &desc))) desc.Passes = 0;
    for (UINT i = 0; i < desc.Passes && r == 0; ++i) r = RunPass(fx->GetPass(technique, i), state, e, technique, callback);
  } else {
    bool stopped = false;
    r = RunTechniqueScript(e, technique, techniqueInfo->commands, state, stopAtExternal, callback, stopped);
    if (stopped) return 0;
  }

  RestoreTargets(e.device.Get(), state);
  if (r != 0) e.unloadRequested = true;
  return r;
}

HRESULT RunScriptedObjectTechnique(EffectData& e, D3DXHANDLE technique, RenderCallback& callback) {
  ScriptState state(e.device.Get(), ScriptState::CaptureLater{});
  return RunTechnique(e, technique, state, false, callback);
}

HRESULT RunSceneScript(EffectData& e, RenderCallback& callback) {
  const D3DXHANDLE technique = SceneTechnique(e);
  if (!CanRunScene(e, technique)) return 0;
  ScriptState state(e.device.Get());
  return RunTechnique(e, technique, state, false, callback);
}

HRESULT StartSceneScript(EffectData& e, ScriptState& state, RenderCallback& callback) {
  const D3DXHANDLE technique = SceneTechnique(e);
  if (!CanRunScene(e, technique)) return 0;
  return RunTechnique(e, technique, state, true, callback);
}

HRESULT FinishSceneScript(EffectData& e, ScriptState& state, RenderCallback& callback) {
  const D3DXHANDLE technique = SceneTechnique(e);
  if (!CanRunScene(e, technique)) return 0;
  return RunTechnique(e, technique, state, false, callback);
}

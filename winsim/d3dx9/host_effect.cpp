// The host's own effect for tests and simhost, and the effect-file entry point that the
// effect-file loader will fill.
#include "com/fault.h"
#include "d3dx9/effect.h"
#include "winsim/control.h"

namespace winsim {

HRESULT CreateHostEffect(IDirect3DDevice9* device, const std::vector<std::string>& names, ID3DXEffect** effect) {
  if (effect) *effect = nullptr;
  if (HRESULT hr = Fault("CreateHostEffect")) return hr;
  if (!device || !effect) return D3DERR_INVALIDCALL;
  d3dx9::model::Effect host;
  for (const std::string& name : names) {
    host.parameters.push_back(name.rfind("mat", 0) == 0 ? d3dx9::model::MatrixParameter(name)
                                                        : d3dx9::model::FloatParameter(name, 4));
  }
  d3dx9::model::Technique technique;
  technique.name = "MainTec";
  technique.passes.push_back({"DrawObject", {}});
  host.techniques.push_back(std::move(technique));
  return d3dx9::CreateEffect(device, host, nullptr, effect);
}

}  // namespace winsim

// Effect files need the effect-file front end; until it is connected every load fails the way a
// missing D3DX feature does.
extern "C" HRESULT WINAPI D3DXCreateEffectFromFileA(LPDIRECT3DDEVICE9 device, LPCSTR file, const D3DXMACRO*,
                                                    LPD3DXINCLUDE, DWORD, LPD3DXEFFECTPOOL, LPD3DXEFFECT* effect,
                                                    LPD3DXBUFFER* errors) {
  if (effect) *effect = nullptr;
  if (errors) *errors = nullptr;
  if (HRESULT hr = winsim::Fault("D3DXCreateEffectFromFileA")) return hr;
  if (!device || !file || !effect) return D3DERR_INVALIDCALL;
  return E_NOTIMPL;
}

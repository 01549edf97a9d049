// The host's own effect for tests and simhost.
#include "com/fault.h"
#include "d3dx9/effect.h"
#include "winsim/control.h"

namespace winsim {
namespace {

// "name" (a float4x4 for names starting with "mat", else a float4) or "type name" with one of
// the HLSL types bool, int, float, float2, float3, float4, float4x4.
bool HostParameter(const std::string& entry, d3dx9::model::Parameter* parameter) {
  const size_t space = entry.find(' ');
  if (space == std::string::npos) {
    *parameter = entry.rfind("mat", 0) == 0 ? d3dx9::model::MatrixParameter(entry)
                                            : d3dx9::model::FloatParameter(entry, 4);
    return !entry.empty();
  }
  const std::string type = entry.substr(0, space);
  const std::string name = entry.substr(space + 1);
  if (name.empty()) return false;
  if (type == "float4x4") {
    *parameter = d3dx9::model::MatrixParameter(name);
  } else if (type == "float" || type == "float2" || type == "float3" || type == "float4") {
    *parameter = d3dx9::model::FloatParameter(name, type == "float" ? 1 : UINT(type.back() - '0'));
  } else if (type == "bool" || type == "int") {
    *parameter = d3dx9::model::FloatParameter(name, 1);
    parameter->type = type == "bool" ? D3DXPT_BOOL : D3DXPT_INT;
  } else {
    return false;
  }
  return true;
}

}  // namespace

HRESULT CreateHostEffect(IDirect3DDevice9* device, const std::vector<std::string>& names, ID3DXEffect** effect) {
  if (effect) *effect = nullptr;
  if (HRESULT hr = Fault("CreateHostEffect")) return hr;
  if (!device || !effect) return D3DERR_INVALIDCALL;
  d3dx9::model::Effect host;
  for (const std::string& name : names) {
    d3dx9::model::Parameter parameter;
    if (!HostParameter(name, &parameter)) return D3DERR_INVALIDCALL;
    host.parameters.push_back(std::move(parameter));
  }
  d3dx9::model::Technique technique;
  technique.name = "MainTec";
  technique.passes.emplace_back().name = "DrawObject";
  host.techniques.push_back(std::move(technique));
  return d3dx9::CreateEffect(device, host, nullptr, effect);
}

}  // namespace winsim

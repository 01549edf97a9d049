// The host's platform on Windows: text through the system's conversions (the ANSI code page is
// 932, as for the users of the host), the real adapter, and the host's effect as a compiled
// effect made here, since a platform without the effect compiler (Wine) loads only those.
#include "simhost/host_platform.h"

#include <vector>

#include "CompiledEffect.h"
#include "simhost/host_device.h"

namespace simhost {

namespace {

constexpr UINT kAnsiCodePage = 932;

std::string Convert(std::string_view text, UINT from, UINT to) {
  if (text.empty()) return {};
  int wide = MultiByteToWideChar(from, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::vector<wchar_t> buffer(static_cast<size_t>(wide));
  MultiByteToWideChar(from, 0, text.data(), static_cast<int>(text.size()), buffer.data(), wide);
  int narrow = WideCharToMultiByte(to, 0, buffer.data(), wide, nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<size_t>(narrow), '\0');
  WideCharToMultiByte(to, 0, buffer.data(), wide, out.data(), narrow, nullptr, nullptr);
  return out;
}

// "name" is a float4x4 for names starting with "mat", else a float4; "bool name" is a bool.
effect_binary::Variable HostParameter(const std::string& entry) {
  effect_binary::Variable variable;
  effect_binary::TypeDesc& type = variable.type;
  const size_t space = entry.find(' ');
  type.name = space == std::string::npos ? entry : entry.substr(space + 1);
  if (space != std::string::npos && entry.compare(0, space, "bool") == 0) {
    type.type = effect_binary::kBool;
    type.typeClass = effect_binary::kScalar;
  } else if (entry.rfind("mat", 0) == 0) {
    type.typeClass = effect_binary::kMatrixRows;  // as in every compiled effect (EffectLinker.cpp)
    type.rows = type.columns = 4;
  } else {
    type.typeClass = effect_binary::kVector;
    type.columns = 4;
  }
  return variable;
}

}  // namespace

std::string AnsiToUtf8(std::string_view ansi) { return Convert(ansi, kAnsiCodePage, CP_UTF8); }

std::string Utf8ToAnsi(std::string_view utf8) { return Convert(utf8, CP_UTF8, kAnsiCodePage); }

void ConfigureAdapter(const DeviceSetup&) {}

HRESULT CreateHostEffect(IDirect3DDevice9* device, ID3DXEffect** effect) {
  effect_binary::CompiledEffect host;
  for (const char* entry : kHostEffectParameters) host.parameters.push_back(HostParameter(entry));
  effect_binary::Technique& technique = host.techniques.emplace_back();
  technique.name = "MainTec";
  technique.passes.emplace_back().name = "DrawObject";  // no shaders: the fixed-function pipeline
  const std::vector<uint8_t> binary = effect_binary::WriteCompiledEffect(host);
  return D3DXCreateEffect(device, binary.data(), static_cast<UINT>(binary.size()), nullptr, nullptr,
                          0, nullptr, effect, nullptr);
}

}  // namespace simhost

// Looks the host effect's parameters up by name, in the host's order.
#include "frame/HostEffectParams.h"

#include <utility>

namespace {

using Field = D3DXHANDLE HostEffectParams::*;

// Each entry pairs an effect parameter name with a pointer-to-member of HostEffectParams, so Fetch
// fills all thirteen handles in one loop. The string must match the effect's parameter name
// exactly.
constexpr std::pair<const char*, Field> kParameters[] = {
    {"matWorld", &HostEffectParams::matWorld},
    {"matWorldViewProj", &HostEffectParams::matWorldViewProj},
    {"matLightViewProj", &HostEffectParams::matLightViewProj},
    {"matRotate", &HostEffectParams::matRotate},
    {"EgColor", &HostEffectParams::EgColor},
    {"ToonColor", &HostEffectParams::ToonColor},
    {"LightDir", &HostEffectParams::LightDir},
    {"SpcColor", &HostEffectParams::SpcColor},
    {"Place", &HostEffectParams::Place},
    {"DifColor", &HostEffectParams::DifColor},
    {"parthf", &HostEffectParams::parthf},
    {"spadd", &HostEffectParams::spadd},
    {"transp", &HostEffectParams::transp},
};

}  // namespace

void HostEffectParams::Fetch(ID3DXEffect* effect) {
  // A null parent searches the effect's top-level parameters.
  for (const auto& [name, field] : kParameters) this->*field = effect->GetParameterByName(nullptr, name);
}

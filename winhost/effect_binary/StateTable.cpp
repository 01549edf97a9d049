// The state table's operation numbers. Render states come in the table's own order, which is
// the order of their D3DRENDERSTATETYPE values except that WRAP8..WRAP15 follow WRAP7.
#include "StateTable.h"

#include <cctype>
#include <string>

namespace effect_binary {

namespace {

// A name's position in the array is its operation number, since FindPassStateOperation searches it
// with first 0; inserting or reordering an entry renumbers every state after it.
constexpr std::string_view kRenderStates[] = {
    "ZEnable", "FillMode", "ShadeMode", "ZWriteEnable", "AlphaTestEnable", "LastPixel",
    "SrcBlend", "DestBlend", "CullMode", "ZFunc", "AlphaRef", "AlphaFunc", "DitherEnable",
    "AlphaBlendEnable", "FogEnable", "SpecularEnable", "FogColor", "FogTableMode", "FogStart",
    "FogEnd", "FogDensity", "RangeFogEnable", "StencilEnable", "StencilFail", "StencilZFail",
    "StencilPass", "StencilFunc", "StencilRef", "StencilMask", "StencilWriteMask",
    "TextureFactor", "Wrap0", "Wrap1", "Wrap2", "Wrap3", "Wrap4", "Wrap5", "Wrap6", "Wrap7",
    "Wrap8", "Wrap9", "Wrap10", "Wrap11", "Wrap12", "Wrap13", "Wrap14", "Wrap15", "Clipping",
    "Lighting", "Ambient", "FogVertexMode", "ColorVertex", "LocalViewer", "NormalizeNormals",
    "DiffuseMaterialSource", "SpecularMaterialSource", "AmbientMaterialSource",
    "EmissiveMaterialSource", "VertexBlend", "ClipPlaneEnable", "PointSize", "PointSize_Min",
    "PointSpriteEnable", "PointScaleEnable", "PointScale_A", "PointScale_B", "PointScale_C",
    "MultiSampleAntialias", "MultiSampleMask", "PatchEdgeStyle", "DebugMonitorToken",
    "PointSize_Max", "IndexedVertexBlendEnable", "ColorWriteEnable", "TweenFactor", "BlendOp",
    "PositionDegree", "NormalDegree", "ScissorTestEnable", "SlopeScaleDepthBias",
    "AntialiasedLineEnable", "MinTessellationLevel", "MaxTessellationLevel", "AdaptiveTess_X",
    "AdaptiveTess_Y", "AdaptiveTess_Z", "AdaptiveTess_W", "EnableAdaptiveTessellation",
    "TwoSidedStencilMode", "CCW_StencilFail", "CCW_StencilZFail", "CCW_StencilPass",
    "CCW_StencilFunc", "ColorWriteEnable1", "ColorWriteEnable2", "ColorWriteEnable3",
    "BlendFactor", "SRGBWriteEnable", "DepthBias", "SeparateAlphaBlendEnable", "SrcBlendAlpha",
    "DestBlendAlpha", "BlendOpAlpha",
};

// Searched with first kSamplerTextureOperation, so Texture is 164 and DMapOffset, the fourteenth
// entry, is 177; the order fixes each state's number.
constexpr std::string_view kSamplerStates[] = {
    "Texture", "AddressU", "AddressV", "AddressW", "BorderColor", "MagFilter", "MinFilter",
    "MipFilter", "MipMapLodBias", "MaxMipLevel", "MaxAnisotropy", "SRGBTexture", "ElementIndex",
    "DMapOffset",
};

// Effect files may write states in any case, e.g. zenable matches ZEnable; the unsigned char cast
// keeps tolower defined for bytes above 127.
bool SameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  }
  return true;
}

// Linear search returning first plus the index of the first case-insensitive match, or nullopt
// when no entry matches.
template <size_t N>
std::optional<uint32_t> Find(const std::string_view (&table)[N], std::string_view name, uint32_t first) {
  for (size_t i = 0; i < N; ++i) {
    if (SameIgnoringCase(table[i], name)) return first + static_cast<uint32_t>(i);
  }
  return std::nullopt;
}

}  // namespace

std::optional<uint32_t> FindPassStateOperation(std::string_view name) {
  // The shaders are checked first because their operations, 146 and 147, are not positions in
  // kRenderStates.
  if (SameIgnoringCase(name, "VertexShader")) return kVertexShaderOperation;
  if (SameIgnoringCase(name, "PixelShader")) return kPixelShaderOperation;
  // Any other name's operation is its index in kRenderStates, e.g. FillMode 1.
  return Find(kRenderStates, name, 0);
}

// Unknown names give nullopt, which SamplerState in the linker turns into an error.
std::optional<uint32_t> FindSamplerStateOperation(std::string_view name) {
  return Find(kSamplerStates, name, kSamplerTextureOperation);
}

}  // namespace effect_binary

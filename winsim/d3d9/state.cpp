// Device state defaults, the state-block categories and the masked copy between states.
#include "d3d9/state.h"

#include <cstring>

namespace winsim::d3d9 {
namespace {

// Render states that hold floats keep the float's bit pattern in their DWORD slot; memcpy moves
// the bits without a numeric conversion, so reading the slot back through memcpy gives the same
// float.
DWORD FloatBits(float value) {
  DWORD bits;
  std::memcpy(&bits, &value, 4);
  return bits;
}

struct RenderStateDefault {
  D3DRENDERSTATETYPE state;
  DWORD value;
};

// The render states and their initial values (D3DRS_ZENABLE depends on the depth buffer).
const RenderStateDefault kRenderStateDefaults[] = {
    {D3DRS_FILLMODE, D3DFILL_SOLID},
    {D3DRS_SHADEMODE, D3DSHADE_GOURAUD},
    {D3DRS_ZWRITEENABLE, TRUE},
    {D3DRS_ALPHATESTENABLE, FALSE},
    {D3DRS_LASTPIXEL, TRUE},
    {D3DRS_SRCBLEND, D3DBLEND_ONE},
    {D3DRS_DESTBLEND, D3DBLEND_ZERO},
    {D3DRS_CULLMODE, D3DCULL_CCW},
    {D3DRS_ZFUNC, D3DCMP_LESSEQUAL},
    {D3DRS_ALPHAREF, 0},
    {D3DRS_ALPHAFUNC, D3DCMP_ALWAYS},
    {D3DRS_DITHERENABLE, FALSE},
    {D3DRS_ALPHABLENDENABLE, FALSE},
    {D3DRS_FOGENABLE, FALSE},
    {D3DRS_SPECULARENABLE, FALSE},
    {D3DRS_FOGCOLOR, 0},
    {D3DRS_FOGTABLEMODE, D3DFOG_NONE},
    {D3DRS_FOGSTART, FloatBits(0.0f)},
    {D3DRS_FOGEND, FloatBits(1.0f)},
    {D3DRS_FOGDENSITY, FloatBits(1.0f)},
    {D3DRS_RANGEFOGENABLE, FALSE},
    {D3DRS_STENCILENABLE, FALSE},
    {D3DRS_STENCILFAIL, D3DSTENCILOP_KEEP},
    {D3DRS_STENCILZFAIL, D3DSTENCILOP_KEEP},
    {D3DRS_STENCILPASS, D3DSTENCILOP_KEEP},
    {D3DRS_STENCILFUNC, D3DCMP_ALWAYS},
    {D3DRS_STENCILREF, 0},
    {D3DRS_STENCILMASK, 0xFFFFFFFF},
    {D3DRS_STENCILWRITEMASK, 0xFFFFFFFF},
    {D3DRS_TEXTUREFACTOR, 0xFFFFFFFF},
    {D3DRS_CLIPPING, TRUE},
    {D3DRS_LIGHTING, TRUE},
    {D3DRS_AMBIENT, 0},
    {D3DRS_FOGVERTEXMODE, D3DFOG_NONE},
    {D3DRS_COLORVERTEX, TRUE},
    {D3DRS_LOCALVIEWER, TRUE},
    {D3DRS_NORMALIZENORMALS, FALSE},
    {D3DRS_DIFFUSEMATERIALSOURCE, D3DMCS_COLOR1},
    {D3DRS_SPECULARMATERIALSOURCE, D3DMCS_COLOR2},
    {D3DRS_AMBIENTMATERIALSOURCE, D3DMCS_MATERIAL},
    {D3DRS_EMISSIVEMATERIALSOURCE, D3DMCS_MATERIAL},
    {D3DRS_VERTEXBLEND, D3DVBF_DISABLE},
    {D3DRS_CLIPPLANEENABLE, 0},
    {D3DRS_POINTSIZE, FloatBits(1.0f)},
    {D3DRS_POINTSIZE_MIN, FloatBits(1.0f)},
    {D3DRS_POINTSPRITEENABLE, FALSE},
    {D3DRS_POINTSCALEENABLE, FALSE},
    {D3DRS_POINTSCALE_A, FloatBits(1.0f)},
    {D3DRS_POINTSCALE_B, FloatBits(0.0f)},
    {D3DRS_POINTSCALE_C, FloatBits(0.0f)},
    {D3DRS_MULTISAMPLEANTIALIAS, TRUE},
    {D3DRS_MULTISAMPLEMASK, 0xFFFFFFFF},
    {D3DRS_PATCHEDGESTYLE, D3DPATCHEDGE_DISCRETE},
    {D3DRS_DEBUGMONITORTOKEN, D3DDMT_ENABLE},
    {D3DRS_POINTSIZE_MAX, FloatBits(64.0f)},
    {D3DRS_INDEXEDVERTEXBLENDENABLE, FALSE},
    {D3DRS_COLORWRITEENABLE, 0x0000000F},
    {D3DRS_TWEENFACTOR, FloatBits(0.0f)},
    {D3DRS_BLENDOP, D3DBLENDOP_ADD},
    {D3DRS_POSITIONDEGREE, D3DDEGREE_CUBIC},
    {D3DRS_NORMALDEGREE, D3DDEGREE_LINEAR},
    {D3DRS_SCISSORTESTENABLE, FALSE},
    {D3DRS_SLOPESCALEDEPTHBIAS, 0},
    {D3DRS_ANTIALIASEDLINEENABLE, FALSE},
    {D3DRS_MINTESSELLATIONLEVEL, FloatBits(1.0f)},
    {D3DRS_MAXTESSELLATIONLEVEL, FloatBits(1.0f)},
    {D3DRS_ADAPTIVETESS_X, FloatBits(0.0f)},
    {D3DRS_ADAPTIVETESS_Y, FloatBits(0.0f)},
    {D3DRS_ADAPTIVETESS_Z, FloatBits(1.0f)},
    {D3DRS_ADAPTIVETESS_W, FloatBits(0.0f)},
    {D3DRS_ENABLEADAPTIVETESSELLATION, FALSE},
    {D3DRS_TWOSIDEDSTENCILMODE, FALSE},
    {D3DRS_CCW_STENCILFAIL, D3DSTENCILOP_KEEP},
    {D3DRS_CCW_STENCILZFAIL, D3DSTENCILOP_KEEP},
    {D3DRS_CCW_STENCILPASS, D3DSTENCILOP_KEEP},
    {D3DRS_CCW_STENCILFUNC, D3DCMP_ALWAYS},
    {D3DRS_COLORWRITEENABLE1, 0x0000000F},
    {D3DRS_COLORWRITEENABLE2, 0x0000000F},
    {D3DRS_COLORWRITEENABLE3, 0x0000000F},
    {D3DRS_BLENDFACTOR, 0xFFFFFFFF},
    {D3DRS_SRGBWRITEENABLE, 0},
    {D3DRS_DEPTHBIAS, 0},
    {D3DRS_SEPARATEALPHABLENDENABLE, FALSE},
    {D3DRS_SRCBLENDALPHA, D3DBLEND_ONE},
    {D3DRS_DESTBLENDALPHA, D3DBLEND_ZERO},
    {D3DRS_BLENDOPALPHA, D3DBLENDOP_ADD},
};

// Render states of pixel-state blocks; the rest of the render states are vertex state.
const D3DRENDERSTATETYPE kPixelRenderStates[] = {
    D3DRS_ZENABLE, D3DRS_FILLMODE, D3DRS_SHADEMODE, D3DRS_ZWRITEENABLE, D3DRS_ALPHATESTENABLE,
    D3DRS_LASTPIXEL, D3DRS_SRCBLEND, D3DRS_DESTBLEND, D3DRS_ZFUNC, D3DRS_ALPHAREF, D3DRS_ALPHAFUNC,
    D3DRS_DITHERENABLE, D3DRS_FOGSTART, D3DRS_FOGEND, D3DRS_FOGDENSITY, D3DRS_ALPHABLENDENABLE,
    D3DRS_DEPTHBIAS, D3DRS_STENCILENABLE, D3DRS_STENCILFAIL, D3DRS_STENCILZFAIL, D3DRS_STENCILPASS,
    D3DRS_STENCILFUNC, D3DRS_STENCILREF, D3DRS_STENCILMASK, D3DRS_STENCILWRITEMASK,
    D3DRS_TEXTUREFACTOR, D3DRS_WRAP0, D3DRS_WRAP1, D3DRS_WRAP2, D3DRS_WRAP3, D3DRS_WRAP4,
    D3DRS_WRAP5, D3DRS_WRAP6, D3DRS_WRAP7, D3DRS_WRAP8, D3DRS_WRAP9, D3DRS_WRAP10, D3DRS_WRAP11,
    D3DRS_WRAP12, D3DRS_WRAP13, D3DRS_WRAP14, D3DRS_WRAP15, D3DRS_COLORWRITEENABLE,
    D3DRS_BLENDOP, D3DRS_SCISSORTESTENABLE, D3DRS_SLOPESCALEDEPTHBIAS,
    D3DRS_ANTIALIASEDLINEENABLE, D3DRS_TWOSIDEDSTENCILMODE, D3DRS_CCW_STENCILFAIL,
    D3DRS_CCW_STENCILZFAIL, D3DRS_CCW_STENCILPASS, D3DRS_CCW_STENCILFUNC,
    D3DRS_COLORWRITEENABLE1, D3DRS_COLORWRITEENABLE2, D3DRS_COLORWRITEENABLE3, D3DRS_BLENDFACTOR,
    D3DRS_SRGBWRITEENABLE, D3DRS_SEPARATEALPHABLENDENABLE, D3DRS_SRCBLENDALPHA,
    D3DRS_DESTBLENDALPHA, D3DRS_BLENDOPALPHA,
};

// Tells which of the 256 slots are real render states, so that unused numbers stay out of
// state-block masks. D3DRS_ZENABLE is tested on its own because it is missing from the defaults
// table. The wrap states are also missing from that table and take their zero from the memset in
// SetDefaults.
bool IsRenderState(int state) {
  if (state == D3DRS_ZENABLE) return true;
  for (const auto& entry : kRenderStateDefaults)
    if (entry.state == state) return true;
  return (state >= D3DRS_WRAP0 && state <= D3DRS_WRAP7) || (state >= D3DRS_WRAP8 && state <= D3DRS_WRAP15);
}

void SetIdentity(D3DMATRIX& m) {
  std::memset(&m, 0, sizeof m);
  m._11 = m._22 = m._33 = m._44 = 1.0f;
}

}  // namespace

// Maps sampler ids onto the 21 rows of samplerStates: 0 to 15 keep their number, D3DDMAPSAMPLER
// becomes 16, and the four vertex texture samplers after it become 17 to 20. Any other id gives
// -1, and callers must reject it before indexing.
int SamplerSlot(DWORD sampler) {
  if (sampler < 16) return int(sampler);
  if (sampler >= D3DDMAPSAMPLER && sampler <= D3DVERTEXTEXTURESAMPLER3) return 16 + int(sampler - D3DDMAPSAMPLER);
  return -1;
}

// Packs the sparse transform ids into 266 slots: view 0, projection 1, textures 2 to 9, and world
// matrices 256 to 511 into 10 to 265. For example, world matrix 259 maps to 10 + 3 = 13. An id of
// 255 or 512 gives -1.
int TransformSlot(D3DTRANSFORMSTATETYPE state) {
  const DWORD value = DWORD(state);
  if (value == D3DTS_VIEW) return 0;
  if (value == D3DTS_PROJECTION) return 1;
  if (value >= D3DTS_TEXTURE0 && value <= D3DTS_TEXTURE7) return 2 + int(value - D3DTS_TEXTURE0);
  if (value >= 256 && value < 512) return 10 + int(value - 256);
  return -1;
}

// Bindings are released first so that resetting a device drops its references to textures, buffers
// and shaders. The memset then zeroes every slot the table leaves out before the table fills in
// its values.
void DeviceState::SetDefaults(bool depthBuffer) {
  ReleaseBindings();
  std::memset(renderStates, 0, sizeof renderStates);
  for (const auto& entry : kRenderStateDefaults) renderStates[entry.state] = entry.value;
  // Set after the table because its value depends on whether the device was made with an automatic
  // depth buffer.
  renderStates[D3DRS_ZENABLE] = depthBuffer ? D3DZB_TRUE : D3DZB_FALSE;

  // Index 0 of each sampler row is not a sampler state, and it stays zero. All 21 samplers get the
  // same defaults, including the vertex texture samplers.
  for (auto& sampler : samplerStates) {
    std::memset(sampler, 0, sizeof sampler);
    sampler[D3DSAMP_ADDRESSU] = sampler[D3DSAMP_ADDRESSV] = sampler[D3DSAMP_ADDRESSW] = D3DTADDRESS_WRAP;
    sampler[D3DSAMP_MAGFILTER] = sampler[D3DSAMP_MINFILTER] = D3DTEXF_POINT;
    sampler[D3DSAMP_MIPFILTER] = D3DTEXF_NONE;
    sampler[D3DSAMP_MAXANISOTROPY] = 1;
    sampler[D3DSAMP_DMAPOFFSET] = 256;
  }
  // Only stage 0 is active: it modulates the texture with the current colour and passes the
  // texture's alpha. Every later stage starts disabled. Stage n reads texture coordinate set n.
  for (int stage = 0; stage < kStages; ++stage) {
    DWORD* s = stageStates[stage];
    std::memset(s, 0, sizeof stageStates[stage]);
    s[D3DTSS_COLOROP] = stage == 0 ? D3DTOP_MODULATE : D3DTOP_DISABLE;
    s[D3DTSS_ALPHAOP] = stage == 0 ? D3DTOP_SELECTARG1 : D3DTOP_DISABLE;
    s[D3DTSS_COLORARG1] = s[D3DTSS_ALPHAARG1] = D3DTA_TEXTURE;
    s[D3DTSS_COLORARG2] = s[D3DTSS_ALPHAARG2] = D3DTA_CURRENT;
    s[D3DTSS_COLORARG0] = s[D3DTSS_ALPHAARG0] = s[D3DTSS_RESULTARG] = D3DTA_CURRENT;
    s[D3DTSS_TEXCOORDINDEX] = DWORD(stage);
    s[D3DTSS_TEXTURETRANSFORMFLAGS] = D3DTTFF_DISABLE;
  }
  // All 266 matrices start as identity, including world matrices that are never set.
  for (D3DMATRIX& m : transforms) SetIdentity(m);
  lights.clear();
  material = D3DMATERIAL9{};
  viewport = D3DVIEWPORT9{};
  scissor = RECT{};
  std::memset(clipPlanes, 0, sizeof clipPlanes);
  fvf = 0;
  std::memset(vertexConstantsF, 0, sizeof vertexConstantsF);
  std::memset(vertexConstantsI, 0, sizeof vertexConstantsI);
  std::memset(vertexConstantsB, 0, sizeof vertexConstantsB);
  std::memset(pixelConstantsF, 0, sizeof pixelConstantsF);
  std::memset(pixelConstantsI, 0, sizeof pixelConstantsI);
  std::memset(pixelConstantsB, 0, sizeof pixelConstantsB);
  // The buffers were already dropped by ReleaseBindings; a frequency of 1 is the plain,
  // non-instanced divider.
  for (StreamSlot& stream : streams) stream.offset = stream.stride = 0, stream.frequency = 1;
  nPatchSegments = 0.0f;
}

void DeviceState::ReleaseBindings() {
  for (auto& texture : textures) texture.Reset(nullptr);
  for (StreamSlot& stream : streams) stream.buffer.Reset(nullptr);
  indices.Reset(nullptr);
  declaration.Reset(nullptr);
  vertexShader.Reset(nullptr);
  pixelShader.Reset(nullptr);
}

// Any type other than the three it names leaves every flag clear, so such a block copies nothing.
// D3DSBT_ALL sets both the pixel and vertex flags and, further down, the parts that belong to
// neither.
StateMask StateMask::ForType(D3DSTATEBLOCKTYPE type) {
  StateMask mask;
  const bool all = type == D3DSBT_ALL;
  const bool pixel = all || type == D3DSBT_PIXELSTATE;
  const bool vertex = all || type == D3DSBT_VERTEXSTATE;

  // A render state is pixel state only when it is in kPixelRenderStates; every other real render
  // state counts as vertex state. For example, D3DRS_CULLMODE and D3DRS_FOGENABLE go only into
  // vertex and all blocks, while D3DRS_FOGSTART goes into pixel blocks.
  std::bitset<kRenderStates> pixelStates;
  for (D3DRENDERSTATETYPE state : kPixelRenderStates) pixelStates.set(state);
  for (int state = 0; state < kRenderStates; ++state) {
    if (!IsRenderState(state)) continue;
    if (pixelStates.test(state) ? pixel : vertex) mask.renderStates.set(state);
  }
  for (int sampler = 0; sampler < kSamplers; ++sampler) {
    // The loop starts at 1 because slot 0 holds no sampler state. D3DSAMP_DMAPOFFSET is the only
    // vertex sampler state; every other sampler state is pixel state.
    for (int state = 1; state < kSamplerStates; ++state) {
      if (state == D3DSAMP_DMAPOFFSET ? vertex : pixel) mask.samplerStates[sampler].set(state);
    }
  }
  // Only these ids are stage states; the other bits of the 33 stay clear because the enumeration
  // has gaps.
  const int stageStateIds[] = {D3DTSS_COLOROP, D3DTSS_COLORARG1, D3DTSS_COLORARG2, D3DTSS_ALPHAOP,
                               D3DTSS_ALPHAARG1, D3DTSS_ALPHAARG2, D3DTSS_BUMPENVMAT00,
                               D3DTSS_BUMPENVMAT01, D3DTSS_BUMPENVMAT10, D3DTSS_BUMPENVMAT11,
                               D3DTSS_TEXCOORDINDEX, D3DTSS_BUMPENVLSCALE, D3DTSS_BUMPENVLOFFSET,
                               D3DTSS_TEXTURETRANSFORMFLAGS, D3DTSS_COLORARG0, D3DTSS_ALPHAARG0,
                               D3DTSS_RESULTARG, D3DTSS_CONSTANT};
  for (auto& stage : mask.stageStates) {
    for (int state : stageStateIds) {
      // The texture coordinate index and the texture transform flags feed vertex processing, so
      // they go to vertex blocks; the rest of the listed ids go to pixel blocks.
      const bool vertexState = state == D3DTSS_TEXCOORDINDEX || state == D3DTSS_TEXTURETRANSFORMFLAGS;
      if (vertexState ? vertex : pixel) stage.set(state);
    }
  }
  if (pixel) {
    mask.pixelShader = true;
    mask.pixelConstantsF.set();
    mask.pixelConstantsI.set();
    mask.pixelConstantsB.set();
  }
  // Every light, including lights created after the mask is built, is covered through allLights
  // rather than through the per-index set.
  if (vertex) {
    mask.allLights = true;
    mask.vertexShader = true;
    mask.declaration = true;
    mask.vertexConstantsF.set();
    mask.vertexConstantsI.set();
    mask.vertexConstantsB.set();
    mask.nPatchMode = true;
  }
  // Textures, transforms, material, viewport, scissor, clip planes, streams and indices belong to
  // neither the pixel nor the vertex category, so only full blocks hold them.
  if (all) {
    mask.textures.set();
    mask.transforms.set();
    mask.material = mask.viewport = mask.scissor = true;
    mask.clipPlanes.set();
    mask.streams.set();
    mask.indices = true;
  }
  return mask;
}

// Each array element, binding or light is copied only when its mask bit or flag is set, and
// everything else in `to` is left as it was. The order of the copies does not matter because the
// parts do not overlap.
void CopyState(const DeviceState& from, DeviceState& to, const StateMask& mask) {
  for (int i = 0; i < kRenderStates; ++i)
    if (mask.renderStates.test(i)) to.renderStates[i] = from.renderStates[i];
  for (int s = 0; s < kSamplers; ++s)
    for (int i = 0; i < kSamplerStates; ++i)
      if (mask.samplerStates[s].test(i)) to.samplerStates[s][i] = from.samplerStates[s][i];
  for (int s = 0; s < kStages; ++s)
    for (int i = 0; i < kStageStates; ++i)
      if (mask.stageStates[s].test(i)) to.stageStates[s][i] = from.stageStates[s][i];
  for (int s = 0; s < kSamplers; ++s)
    if (mask.textures.test(s)) to.textures[s] = from.textures[s];
  for (int i = 0; i < kTransforms; ++i)
    if (mask.transforms.test(i)) to.transforms[i] = from.transforms[i];
  // Copying the whole map also removes lights that `to` has and `from` lacks.
  if (mask.allLights) to.lights = from.lights;
  // A light named here but absent from `from` is skipped, so `to` keeps whatever it had under that
  // index.
  for (DWORD index : mask.lights) {
    auto found = from.lights.find(index);
    if (found != from.lights.end()) to.lights[index] = found->second;
  }
  if (mask.material) to.material = from.material;
  if (mask.viewport) to.viewport = from.viewport;
  if (mask.scissor) to.scissor = from.scissor;
  for (int i = 0; i < kClipPlanes; ++i)
    if (mask.clipPlanes.test(i)) std::memcpy(to.clipPlanes[i], from.clipPlanes[i], sizeof from.clipPlanes[i]);
  // The FVF travels with the declaration so that the two are never mixed between states.
  if (mask.declaration) {
    to.declaration = from.declaration;
    to.fvf = from.fvf;
  }
  if (mask.vertexShader) to.vertexShader = from.vertexShader;
  if (mask.pixelShader) to.pixelShader = from.pixelShader;
  for (int i = 0; i < kVertexConstantsF; ++i)
    if (mask.vertexConstantsF.test(i)) std::memcpy(to.vertexConstantsF[i], from.vertexConstantsF[i], 16);
  for (int i = 0; i < kPixelConstantsF; ++i)
    if (mask.pixelConstantsF.test(i)) std::memcpy(to.pixelConstantsF[i], from.pixelConstantsF[i], 16);
  // Integer and boolean constants share the count of 16, so a single loop covers all four kinds.
  for (int i = 0; i < kConstantsIB; ++i) {
    if (mask.vertexConstantsI.test(i)) std::memcpy(to.vertexConstantsI[i], from.vertexConstantsI[i], 16);
    if (mask.vertexConstantsB.test(i)) to.vertexConstantsB[i] = from.vertexConstantsB[i];
    if (mask.pixelConstantsI.test(i)) std::memcpy(to.pixelConstantsI[i], from.pixelConstantsI[i], 16);
    if (mask.pixelConstantsB.test(i)) to.pixelConstantsB[i] = from.pixelConstantsB[i];
  }
  for (int i = 0; i < kStreams; ++i) {
    if (!mask.streams.test(i)) continue;
    to.streams[i].buffer = from.streams[i].buffer;
    to.streams[i].offset = from.streams[i].offset;
    to.streams[i].stride = from.streams[i].stride;
    to.streams[i].frequency = from.streams[i].frequency;
  }
  if (mask.indices) to.indices = from.indices;
  if (mask.nPatchMode) to.nPatchSegments = from.nPatchSegments;
}

}  // namespace winsim::d3d9

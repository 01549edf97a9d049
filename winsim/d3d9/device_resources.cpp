// Creation of the device's resources, declarations, shaders and state blocks; each entry point
// checks its arguments as Direct3D does before it creates anything.
#include "com/fault.h"
#include "d3d9/buffers.h"
#include "d3d9/device.h"
#include "d3d9/direct3d.h"
#include "d3d9/formats.h"
#include "d3d9/shaders.h"
#include "d3d9/state_block.h"
#include "d3d9/texture.h"
#include "d3d9/vertex_declaration.h"

namespace winsim::d3d9 {
namespace {

// Accepts only the D3DPOOL values from DEFAULT through SCRATCH; any value outside that range
// fails.
bool ValidPool(D3DPOOL pool) { return pool >= D3DPOOL_DEFAULT && pool <= D3DPOOL_SCRATCH; }

// The usage and pool rules every texture kind shares.
HRESULT CheckTextureUsage(const DeviceConfig& config, D3DRESOURCETYPE type, UINT levels, UINT fullChain, DWORD usage,
                          D3DFORMAT format, D3DPOOL pool) {
  // The checks run in a fixed order and the first failure returns. The pool is checked first, so
  // an unknown pool fails before the usage flags are looked at.
  if (!ValidPool(pool)) return D3DERR_INVALIDCALL;
  // Render-target and depth-stencil usage requires the default pool.
  if ((usage & (D3DUSAGE_RENDERTARGET | D3DUSAGE_DEPTHSTENCIL)) && pool != D3DPOOL_DEFAULT) return D3DERR_INVALIDCALL;
  // Dynamic usage cannot be combined with the managed pool.
  if ((usage & D3DUSAGE_DYNAMIC) && pool == D3DPOOL_MANAGED) return D3DERR_INVALIDCALL;
  // AUTOGENMIPMAP accepts only 0 or 1 for levels and refuses the system-memory pool. ResolveLevels
  // later forces it to a single level.
  if ((usage & D3DUSAGE_AUTOGENMIPMAP) && (levels > 1 || pool == D3DPOOL_SYSTEMMEM)) return D3DERR_INVALIDCALL;
  // A level count above the full chain fails. Passing 0 passes this check and is expanded to the
  // full chain by ResolveLevels.
  if (levels > fullChain) return D3DERR_INVALIDCALL;
  if (!FindFormat(format)) return D3DERR_INVALIDCALL;
  // Scratch textures only need a format that FindFormat knows; other pools must also pass the
  // configured device support check.
  if (pool != D3DPOOL_SCRATCH && !FormatSupported(config, usage, type, format)) return D3DERR_INVALIDCALL;
  return D3D_OK;
}

// Picks the stored level count. For example, with a full chain of 9, levels 0 gives 9, levels 3
// gives 3, and AUTOGENMIPMAP gives 1 whatever was asked.
UINT ResolveLevels(UINT levels, UINT fullChain, DWORD usage) {
  if (usage & D3DUSAGE_AUTOGENMIPMAP) return 1;
  return levels == 0 ? fullChain : levels;
}

// The tokens of a shader function up to its end token; instruction lengths are read from the
// tokens of shader model 2 and later, so a constant equal to the end token is not mistaken for it.
bool CopyTokens(const DWORD* function, DWORD kind, std::vector<DWORD>* tokens) {
  // The version token's high 16 bits must equal kind: CreateVertexShader passes 0xFFFE and
  // CreatePixelShader passes 0xFFFF. A null function fails. The version token is always the first
  // token stored.
  if (!function || (function[0] >> 16) != kind) return false;
  const DWORD major = D3DSHADER_VERSION_MAJOR(function[0]);
  tokens->assign(1, function[0]);
  // The scan stops after 1<<20 token positions; a stream with no end token before then returns
  // false instead of scanning on.
  for (size_t i = 1; i < (1u << 20);) {
    const DWORD token = function[i];
    tokens->push_back(token);
    // The end token is pushed before the return, so the stored tokens always finish with it.
    if (token == 0x0000FFFF) return true;
    size_t length = 0;
    // For a comment token, bits 16 to 30 give how many payload tokens follow. The payload is
    // copied without being tested, so data inside a comment cannot end the copy.
    if ((token & 0xFFFF) == 0xFFFE) {
      length = (token >> 16) & 0x7FFF;  // comment
    } else if (major >= 2) {
      length = (token >> 24) & 0x0F;
    }
    // Operand tokens are copied whole and skipped by the outer index, so they are never compared
    // with the end token.
    for (size_t k = 1; k <= length; ++k) tokens->push_back(function[i + k]);
    i += 1 + length;
  }
  return false;
}

}  // namespace

// Exposes the same copying rules to code outside this file.
bool CopyShaderTokens(const DWORD* function, DWORD kind, std::vector<DWORD>* tokens) {
  return CopyTokens(function, kind, tokens);
}

// Every creation method clears the out pointer first, so it is null on any failure. It then runs
// the fault check, then the argument checks. A non-null shared handle is always refused.
HRESULT STDMETHODCALLTYPE Device::CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format,
                                                D3DPOOL pool, IDirect3DTexture9** texture, HANDLE* shared) {
  if (texture) *texture = nullptr;
  if (HRESULT hr = Fault("IDirect3DDevice9::CreateTexture")) return hr;
  if (!texture || shared || width == 0 || height == 0) return D3DERR_INVALIDCALL;
  // Each side is checked on its own against the device caps.
  if (width > caps_.MaxTextureWidth || height > caps_.MaxTextureHeight) return D3DERR_INVALIDCALL;
  const UINT fullChain = FullChainLevels(width, height);
  if (HRESULT hr = CheckTextureUsage(config_, D3DRTYPE_TEXTURE, levels, fullChain, usage, format, pool)) return hr;
  // A 2D texture has depth 1. The name from NextName is the one the trace uses.
  TextureSetup setup{width, height, 1, ResolveLevels(levels, fullChain, usage), usage, format, pool, NextName("texture")};
  *texture = new Texture(this, setup);
  return D3D_OK;
}

HRESULT STDMETHODCALLTYPE Device::CreateVolumeTexture(UINT width, UINT height, UINT depth, UINT levels, DWORD usage,
                                                      D3DFORMAT format, D3DPOOL pool,
                                                      IDirect3DVolumeTexture9** texture, HANDLE* shared) {
  if (texture) *texture = nullptr;
  if (HRESULT hr = Fault("IDirect3DDevice9::CreateVolumeTexture")) return hr;
  // Every dimension must be non-zero and no larger than MaxVolumeExtent.
  if (!texture || shared || width == 0 || height == 0 || depth == 0) return D3DERR_INVALIDCALL;
  if (width > caps_.MaxVolumeExtent || height > caps_.MaxVolumeExtent || depth > caps_.MaxVolumeExtent)
    return D3DERR_INVALIDCALL;
  // Volume textures refuse render-target and depth-stencil usage before the shared checks run.
  if (usage & (D3DUSAGE_RENDERTARGET | D3DUSAGE_DEPTHSTENCIL)) return D3DERR_INVALIDCALL;
  const UINT fullChain = FullChainLevels(width, height, depth);
  if (HRESULT hr = CheckTextureUsage(config_, D3DRTYPE_VOLUMETEXTURE, levels, fullChain, usage, format, pool))
    return hr;
  TextureSetup setup{width, height, depth, ResolveLevels(levels, fullChain, usage), usage, format, pool,
                     NextName("volumetexture")};
  *texture = new VolumeTexture(this, setup);
  return D3D_OK;
}

HRESULT STDMETHODCALLTYPE Device::CreateCubeTexture(UINT edge, UINT levels, DWORD usage, D3DFORMAT format,
                                                    D3DPOOL pool, IDirect3DCubeTexture9** texture, HANDLE* shared) {
  if (texture) *texture = nullptr;
  if (HRESULT hr = Fault("IDirect3DDevice9::CreateCubeTexture")) return hr;
  // A cube edge is limited by MaxTextureWidth only. Depth-stencil usage is refused; render-target
  // usage then needs the default pool, as CheckTextureUsage requires.
  if (!texture || shared || edge == 0 || edge > caps_.MaxTextureWidth) return D3DERR_INVALIDCALL;
  if (usage & D3DUSAGE_DEPTHSTENCIL) return D3DERR_INVALIDCALL;
  const UINT fullChain = FullChainLevels(edge, edge);
  if (HRESULT hr = CheckTextureUsage(config_, D3DRTYPE_CUBETEXTURE, levels, fullChain, usage, format, pool)) return hr;
  TextureSetup setup{edge, edge, 1, ResolveLevels(levels, fullChain, usage), usage, format, pool,
                     NextName("cubetexture")};
  *texture = new CubeTexture(this, setup);
  return D3D_OK;
}

HRESULT STDMETHODCALLTYPE Device::CreateVertexBuffer(UINT length, DWORD usage, DWORD fvf, D3DPOOL pool,
                                                     IDirect3DVertexBuffer9** buffer, HANDLE* shared) {
  if (buffer) *buffer = nullptr;
  if (HRESULT hr = Fault("IDirect3DDevice9::CreateVertexBuffer")) return hr;
  // The length must be non-zero and the pool valid. The fvf is stored in the description without
  // being checked here.
  if (!buffer || shared || length == 0 || !ValidPool(pool)) return D3DERR_INVALIDCALL;
  if ((usage & D3DUSAGE_DYNAMIC) && pool == D3DPOOL_MANAGED) return D3DERR_INVALIDCALL;
  D3DVERTEXBUFFER_DESC desc{D3DFMT_VERTEXDATA, D3DRTYPE_VERTEXBUFFER, usage, pool, length, fvf};
  *buffer = new VertexBuffer(this, desc, NextName("vertexbuffer"));
  return D3D_OK;
}

HRESULT STDMETHODCALLTYPE Device::CreateIndexBuffer(UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                                                    IDirect3DIndexBuffer9** buffer, HANDLE* shared) {
  if (buffer) *buffer = nullptr;
  if (HRESULT hr = Fault("IDirect3DDevice9::CreateIndexBuffer")) return hr;
  if (!buffer || shared || length == 0 || !ValidPool(pool)) return D3DERR_INVALIDCALL;
  // Only 16- and 32-bit index formats are accepted, and the format is checked before the usage and
  // pool rule.
  if (format != D3DFMT_INDEX16 && format != D3DFMT_INDEX32) return D3DERR_INVALIDCALL;
  if ((usage & D3DUSAGE_DYNAMIC) && pool == D3DPOOL_MANAGED) return D3DERR_INVALIDCALL;
  D3DINDEXBUFFER_DESC desc{format, D3DRTYPE_INDEXBUFFER, usage, pool, length};
  *buffer = new IndexBuffer(this, desc, NextName("indexbuffer"));
  return D3D_OK;
}

HRESULT STDMETHODCALLTYPE Device::CreateRenderTarget(UINT width, UINT height, D3DFORMAT format,
                                                     D3DMULTISAMPLE_TYPE multiSample, DWORD quality, BOOL lockable,
                                                     IDirect3DSurface9** surface, HANDLE* shared) {
  if (surface) *surface = nullptr;
  if (HRESULT hr = Fault("IDirect3DDevice9::CreateRenderTarget")) return hr;
  if (!surface || shared || width == 0 || height == 0) return D3DERR_INVALIDCALL;
  if (width > caps_.MaxTextureWidth || height > caps_.MaxTextureHeight) return D3DERR_INVALIDCALL;
  if (!FormatSupported(config_, D3DUSAGE_RENDERTARGET, D3DRTYPE_SURFACE, format)) return D3DERR_INVALIDCALL;
  // The multisample type is compared as a number with the configured maximum.
  if (UINT(multiSample) > config_.maxMultiSampleType) return D3DERR_INVALIDCALL;
  // A lockable render target cannot be multisampled.
  if (lockable && multiSample != D3DMULTISAMPLE_NONE) return D3DERR_INVALIDCALL;
  Surface::Setup setup;
  // Render targets are always placed in the default pool. The quality value is stored without
  // being checked.
  setup.desc = {format, D3DRTYPE_SURFACE, D3DUSAGE_RENDERTARGET, D3DPOOL_DEFAULT, multiSample, quality, width, height};
  setup.lockable = lockable;
  setup.name = NextName("surface");
  *surface = new Surface(this, setup);
  return D3D_OK;
}

HRESULT STDMETHODCALLTYPE Device::CreateDepthStencilSurface(UINT width, UINT height, D3DFORMAT format,
                                                            D3DMULTISAMPLE_TYPE multiSample, DWORD quality, BOOL,
                                                            IDirect3DSurface9** surface, HANDLE* shared) {
  if (surface) *surface = nullptr;
  if (HRESULT hr = Fault("IDirect3DDevice9::CreateDepthStencilSurface")) return hr;
  if (!surface || shared || width == 0 || height == 0) return D3DERR_INVALIDCALL;
  if (width > caps_.MaxTextureWidth || height > caps_.MaxTextureHeight) return D3DERR_INVALIDCALL;
  if (!FormatSupported(config_, D3DUSAGE_DEPTHSTENCIL, D3DRTYPE_SURFACE, format)) return D3DERR_INVALIDCALL;
  if (UINT(multiSample) > config_.maxMultiSampleType) return D3DERR_INVALIDCALL;
  Surface::Setup setup;
  setup.desc = {format, D3DRTYPE_SURFACE, D3DUSAGE_DEPTHSTENCIL, D3DPOOL_DEFAULT, multiSample, quality, width, height};
  // Lockability comes only from the format; the unnamed BOOL argument is ignored.
  setup.lockable = format == D3DFMT_D16_LOCKABLE || format == D3DFMT_D32F_LOCKABLE;
  setup.name = NextName("surface");
  *surface = new Surface(this, setup);
  return D3D_OK;
}

HRESULT STDMETHODCALLTYPE Device::CreateOffscreenPlainSurface(UINT width, UINT height, D3DFORMAT format,
                                                              D3DPOOL pool, IDirect3DSurface9** surface,
                                                              HANDLE* shared) {
  if (surface) *surface = nullptr;
  if (HRESULT hr = Fault("IDirect3DDevice9::CreateOffscreenPlainSurface")) return hr;
  // The managed pool is refused for plain surfaces, as are invalid pools.
  if (!surface || shared || width == 0 || height == 0 || !ValidPool(pool) || pool == D3DPOOL_MANAGED)
    return D3DERR_INVALIDCALL;
  if (width > caps_.MaxTextureWidth || height > caps_.MaxTextureHeight) return D3DERR_INVALIDCALL;
  const FormatInfo* info = FindFormat(format);
  // Any format FindFormat knows is accepted except depth formats; no device support check is made.
  if (!info || info->kind == FormatKind::Depth) return D3DERR_INVALIDCALL;
  Surface::Setup setup;
  setup.desc = {format, D3DRTYPE_SURFACE, 0, pool, D3DMULTISAMPLE_NONE, 0, width, height};
  setup.name = NextName("surface");
  *surface = new Surface(this, setup);
  return D3D_OK;
}

HRESULT STDMETHODCALLTYPE Device::CreateVertexDeclaration(const D3DVERTEXELEMENT9* elements,
                                                          IDirect3DVertexDeclaration9** declaration) {
  if (declaration) *declaration = nullptr;
  if (HRESULT hr = Fault("IDirect3DDevice9::CreateVertexDeclaration")) return hr;
  if (!elements || !declaration) return D3DERR_INVALIDCALL;
  std::vector<D3DVERTEXELEMENT9> copy;
  // ValidElements checks the element array and fills copy, which the declaration then owns. A
  // declaration made here is stored with an fvf of 0.
  if (!ValidElements(elements, &copy)) return D3DERR_INVALIDCALL;
  *declaration = new VertexDeclaration(this, std::move(copy), 0, false, NextName("declaration"));
  return D3D_OK;
}

HRESULT STDMETHODCALLTYPE Device::CreateVertexShader(const DWORD* function, IDirect3DVertexShader9** shader) {
  if (shader) *shader = nullptr;
  if (HRESULT hr = Fault("IDirect3DDevice9::CreateVertexShader")) return hr;
  std::vector<DWORD> tokens;
  // Returns D3DERR_INVALIDCALL for a missing out pointer, or when CopyTokens finds the wrong
  // shader kind or no end token.
  if (!shader || !CopyTokens(function, 0xFFFE, &tokens)) return D3DERR_INVALIDCALL;
  // The low 16 bits are major and minor version. For example, a 3.0 shader (0x0300) is refused by
  // caps that report 2.0 (0x0200).
  if ((tokens[0] & 0xFFFF) > (caps_.VertexShaderVersion & 0xFFFF)) return D3DERR_INVALIDCALL;
  *shader = new VertexShader(this, std::move(tokens), NextName("vertexshader"));
  return D3D_OK;
}

HRESULT STDMETHODCALLTYPE Device::CreatePixelShader(const DWORD* function, IDirect3DPixelShader9** shader) {
  if (shader) *shader = nullptr;
  if (HRESULT hr = Fault("IDirect3DDevice9::CreatePixelShader")) return hr;
  std::vector<DWORD> tokens;
  if (!shader || !CopyTokens(function, 0xFFFF, &tokens)) return D3DERR_INVALIDCALL;
  // This is the same version check as for vertex shaders, against PixelShaderVersion.
  if ((tokens[0] & 0xFFFF) > (caps_.PixelShaderVersion & 0xFFFF)) return D3DERR_INVALIDCALL;
  *shader = new PixelShader(this, std::move(tokens), NextName("pixelshader"));
  return D3D_OK;
}

HRESULT STDMETHODCALLTYPE Device::CreateStateBlock(D3DSTATEBLOCKTYPE type, IDirect3DStateBlock9** block) {
  if (block) *block = nullptr;
  if (HRESULT hr = Fault("IDirect3DDevice9::CreateStateBlock")) return hr;
  // Only the three state block types are accepted, and none can be created while a recording is
  // open.
  if (!block || type < D3DSBT_ALL || type > D3DSBT_VERTEXSTATE || recording_) return D3DERR_INVALIDCALL;
  // The mask for the type decides what the block holds. The block captures the device's current
  // values at once, so applying it right away changes nothing.
  auto* created = new StateBlock(this, StateMask::ForType(type), NextName("stateblock"));
  CaptureInto(*created);
  *block = created;
  return D3D_OK;
}

HRESULT STDMETHODCALLTYPE Device::BeginStateBlock() {
  if (HRESULT hr = Fault("IDirect3DDevice9::BeginStateBlock")) return hr;
  if (recording_) return D3DERR_INVALIDCALL;
  // The recorded block starts with an empty mask; each setter called while recording adds what it
  // touched.
  recording_ = new StateBlock(this, StateMask{}, NextName("stateblock"));
  // The recording starts from the device's values so that partial updates (one light, one
  // constant) have something to change.
  CopyState(state_, recording_->State(), StateMask::ForType(D3DSBT_ALL));
  // The whole light map is copied too, so LightEnable on a light set before recording finds that
  // light and does not create the default one.
  recording_->State().lights = state_.lights;
  // While these three pointers are set, recording is in progress. EndStateBlock clears all three
  // together.
  recordingState_ = &recording_->State();
  recordingMask_ = &recording_->Mask();
  return D3D_OK;
}

HRESULT STDMETHODCALLTYPE Device::EndStateBlock(IDirect3DStateBlock9** block) {
  if (block) *block = nullptr;
  if (HRESULT hr = Fault("IDirect3DDevice9::EndStateBlock")) return hr;
  if (!block || !recording_) return D3DERR_INVALIDCALL;
  *block = recording_;  // the creation reference passes to the caller
  // Clearing recording_ lets CaptureInto, ApplyFrom and CreateStateBlock work again.
  recording_ = nullptr;
  recordingState_ = nullptr;
  recordingMask_ = nullptr;
  return D3D_OK;
}

}  // namespace winsim::d3d9

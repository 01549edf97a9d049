// The device's state setters and getters. Setters write the state being recorded while a state
// block is open (and mark it in the block), else the device's own state; getters read the device.
#include <cstdio>
#include <cstring>

#include "com/fault.h"
#include "d3d9/buffers.h"
#include "d3d9/device.h"
#include "d3d9/shaders.h"
#include "d3d9/state_block.h"
#include "d3d9/surface.h"
#include "d3d9/trace.h"
#include "d3d9/vertex_declaration.h"

namespace winsim::d3d9 {
namespace {

// Computes out = a·b into the temporary r before assigning, so out may be the same matrix as a or
// b, as MultiplyTransform passes it.
void Multiply(const D3DMATRIX& a, const D3DMATRIX& b, D3DMATRIX& out) {
  D3DMATRIX r;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j)
      r.m[i][j] = a.m[i][0] * b.m[0][j] + a.m[i][1] * b.m[1][j] + a.m[i][2] * b.m[2][j] + a.m[i][3] * b.m[3][j];
  out = r;
}

// True when `object` is absent or one of this device's objects.
template <class I>
bool Belongs(Device* device, I* object) {
  // A null object is accepted, so setters can use it to unbind a slot.
  if (!object) return true;
  // An object that is not a DeviceChild, or that belongs to another device according to Owns,
  // fails the check.
  auto* child = dynamic_cast<DeviceChild*>(object);
  return child && device->Owns(child);
}

template <size_t N>
void MarkRange(std::bitset<N>& bits, UINT start, UINT count) {
  // Sets the bits from start to start+count-1. The constant setters have already checked that
  // start+count is within the register limit.
  for (UINT i = start; i < start + count; ++i) bits.set(i);
}

}  // namespace

// Copies the device's state into the block, limited to the block's mask.
void Device::CaptureInto(StateBlock& block) {
  if (recording_) return;  // Direct3D ignores captures while a block is being recorded
  CopyState(state_, block.State(), block.Mask());
}

// Copies the other way, from the block into the device, also limited to the mask. It is ignored
// while recording, and an applied block is traced by its name.
void Device::ApplyFrom(StateBlock& block) {
  if (recording_) return;
  CopyState(block.State(), state_, block.Mask());
  if (TraceEnabled()) TraceLine("Apply " + block.Name());
}

HRESULT STDMETHODCALLTYPE Device::SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix) {
  if (HRESULT hr = Fault("IDirect3DDevice9::SetTransform")) return hr;
  // TransformSlot returns a negative slot for a transform type that has no slot, which is
  // rejected.
  const int slot = TransformSlot(state);
  if (!matrix || slot < 0) return D3DERR_INVALIDCALL;
  Target().transforms[slot] = *matrix;
  // RecordingMask is non-null only while a block is being recorded. Marking the slot lets that
  // block later capture and apply this transform.
  if (StateMask* mask = RecordingMask()) mask->transforms.set(slot);
  return D3D_OK;
}

HRESULT STDMETHODCALLTYPE Device::GetTransform(D3DTRANSFORMSTATETYPE state, D3DMATRIX* matrix) {
  if (HRESULT hr = Fault("IDirect3DDevice9::GetTransform")) return hr;
  const int slot = TransformSlot(state);
  if (!matrix || slot < 0) return D3DERR_INVALIDCALL;
  *matrix = state_.transforms[slot];
  return D3D_OK;
}

HRESULT STDMETHODCALLTYPE Device::MultiplyTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix) {
  if (HRESULT hr = Fault("IDirect3DDevice9::MultiplyTransform")) return hr;
  const int slot = TransformSlot(state);
  if (!matrix || slot < 0) return D3DERR_INVALIDCALL;
  // The current matrix, then the given one, in the row-vector convention.
  Multiply(Target().transforms[slot], *matrix, Target().transforms[slot]);
  if (StateMask* mask = RecordingMask()) mask->transforms.set(slot);
  return D3D_OK;
}

HRESULT STDMETHODCALLTYPE Device::SetViewport(const D3DVIEWPORT9* viewport) {
  if (HRESULT hr = Fault("IDirect3DDevice9::SetViewport")) return hr;
  if (!viewport) return D3DERR_INVALIDCALL;
  // A viewport must lie inside render target 0.
  if (Surface* target = AsSurface(renderTargets_[0].get())) {
    const D3DSURFACE_DESC& desc = target->Desc();
    if (uint64_t(viewport->X) + viewport->Width > desc.Width || uint64_t(viewport->Y) + viewport->Height > desc.Height)
      return D3DERR_INVALIDCALL;
  }
  // Written as a negated range test so that a NaN MinZ or MaxZ also fails.
  if (!(viewport->MinZ >= 0.0f && viewport->MinZ <= 1.0f && viewport->MaxZ >= 0.0f && viewport->MaxZ <= 1.0f))
    return D3DERR_INVALIDCALL;
  Target().viewport = *viewport;
  // A viewport set while recording is marked in the block but not traced; only a viewport set on
  // the device is traced.
  if (StateMask* mask = RecordingMask()) {
    mask->viewport = true;
  } else if (TraceEnabled()) {
    // snprintf cuts a line that does not fit in 96 characters.
    char line[96];
    std::snprintf(line, sizeof line, "SetViewport %lu,%lu %lux%lu z=%g..%g", static_cast<unsigned long>(viewport->X),
                  static_cast<unsigned long>(viewport->Y), static_cast<unsigned long>(viewport->Width),
                  static_cast<unsigned long>(viewport->Height), double(viewport->MinZ), double(viewport->MaxZ));
    TraceLine(line);
  }
  return D3D_OK;
}

HRESULT STDMETHODCALLTYPE Device::GetViewport(D3DVIEWPORT9* viewport) {
  if (HRESULT hr = Fault("IDirect3DDevice9::GetViewport")) return hr;
  if (!viewport) return D3DERR_INVALIDCALL;
  *viewport = state_.viewport;
  return D3D_OK;
}

HRESULT STDMETHODCALLTYPE Device::SetMaterial(const D3DMATERIAL9* material) {
  if (HRESULT hr = Fault("IDirect3DDevice9::SetMaterial")) return hr;
  if (!material) return D3DERR_INVALIDCALL;
  Target().material = *material;
  if (StateMask* mask = RecordingMask()) mask->material = true;
  return D3D_OK;
}

HRESULT STDMETHODCALLTYPE Device::GetMaterial(D3DMATERIAL9* material) {
  if (HRESULT hr = Fault("IDirect3DDevice9::GetMaterial")) return hr;
  if (!material) return D3DERR_INVALIDCALL;
  *material = state_.material;
  return D3D_OK;
}

HRESULT STDMETHODCALLTYPE Device::SetLight(DWORD index, const D3DLIGHT9* light) {
  if (HRESULT hr = Fault("IDirect3DDevice9::SetLight")) return hr;
  // The light type must be point, spot or directional.
  if (!light || light->Type < D3DLIGHT_POINT || light->Type > D3DLIGHT_DIRECTIONAL) return D3DERR_INVALIDCALL;
  // Lights other than directional need a Range of at least 0; the negated test also rejects NaN.
  if (light->Type != D3DLIGHT_DIRECTIONAL && !(light->Range >= 0.0f)) return D3DERR_INVALIDCALL;
  // operator[] creates the entry for a new index. An existing light keeps its enabled flag,
  // because only the light field is written.
  Target().lights[index].light = *light;  // a new light starts disabled
  // The light mask is a set of indices, so each light set while recording is captured and applied
  // on its own.
  if (StateMask* mask = RecordingMask()) mask->lights.insert(index);
  return D3D_OK;
}

HRESULT STDMETHODCALLTYPE Device::GetLight(DWORD index, D3DLIGHT9* light) {
  if (HRESULT hr = Fault("IDirect3DDevice9::GetLight")) return hr;
  // Getting a light that was never set or enabled fails.
  auto found = state_.lights.find(index);
  if (!light || found == state_.lights.end()) return D3DERR_INVALIDCALL;
  *light = found->second.light;
  return D3D_OK;
}

HRESULT STDMETHODCALLTYPE Device::LightEnable(DWORD index, BOOL enable) {
  if (HRESULT hr = Fault("IDirect3DDevice9::LightEnable")) return hr;
  // Works on the target state, so while recording, the default light is created in the recorded
  // block.
  auto& lights = Target().lights;
  if (lights.find(index) == lights.end()) {
    // Enabling a light that was never set creates the documented default light.
    D3DLIGHT9 light{};
    light.Type = D3DLIGHT_DIRECTIONAL;
    light.Diffuse = {1.0f, 1.0f, 1.0f, 0.0f};
    light.Direction = {0.0f, 0.0f, 1.0f};
    lights[index].light = light;
  }
  // Any non-zero BOOL counts as enabled.
  lights[index].enabled = enable != FALSE;
  if (StateMask* mask = RecordingMask()) mask->lights.insert(index);
  return D3D_OK;
}

HRESULT STDMETHODCALLTYPE Device::GetLightEnable(DWORD index, BOOL* enable) {
  if (HRESULT hr = Fault("IDirect3DDevice9::GetLightEnable")) return hr;
  auto found = state_.lights.find(index);
  if (!enable || found == state_.lights.end()) return D3DERR_INVALIDCALL;
  *enable = found->second.enabled ? 128 : 0;  // Direct3D 9 answers 128 for an enabled light
  return D3D_OK;
}

HRESULT STDMETHODCALLTYPE Device::SetClipPlane(DWORD index, const float* plane) {
  if (HRESULT hr = Fault("IDirect3DDevice9::SetClipPlane")) return hr;
  // Only indices below kClipPlanes are accepted. Each plane is four floats copied as given.
  if (!plane || index >= kClipPlanes) return D3DERR_INVALIDCALL;
  std::memcpy(Target().clipPlanes[index], plane, 4 * sizeof(float));
  if (StateMask* mask = RecordingMask()) mask->clipPlanes.set(index);
  return D3D_OK;
}

HRESULT STDMETHODCALLTYPE Device::GetClipPlane(DWORD index, float* plane) {
  if (HRESULT hr = Fault("IDirect3DDevice9::GetClipPlane")) return hr;
  if (!plane || index >= kClipPlanes) return D3DERR_INVALIDCALL;
  std::memcpy(plane, state_.clipPlanes[index], 4 * sizeof(float));
  return D3D_OK;
}

HRESULT STDMETHODCALLTYPE Device::SetRenderState(D3DRENDERSTATETYPE state, DWORD value) {
  if (HRESULT hr = Fault("IDirect3DDevice9::SetRenderState")) return hr;
  if (DWORD(state) >= DWORD(kRenderStates)) return D3D_OK;  // unknown states are ignored, as Direct3D does
  // The state enum indexes the array directly, and the check above keeps it in range.
  Target().renderStates[state] = value;
  if (StateMask* mask = RecordingMask()) mask->renderStates.set(state);
  return D3D_OK;
}

HRESULT STDMETHODCALLTYPE Device::GetRenderState(D3DRENDERSTATETYPE state, DWORD* value) {
  if (HRESULT hr = Fault("IDirect3DDevice9::GetRenderState")) return hr;
  if (!value) return D3DERR_INVALIDCALL;
  *value = DWORD(state) < DWORD(kRenderStates) ? state_.renderStates[state] : 0;
  return D3D_OK;
}

HRESULT STDMETHODCALLTYPE Device::SetClipStatus(const D3DCLIPSTATUS9* status) {
  // There is no fault check and no recording; the clip status lives outside the recorded state and
  // is stored verbatim.
  if (!status) return D3DERR_INVALIDCALL;
  clipStatus_ = *status;
  return D3D_OK;
}

HRESULT STDMETHODCALLTYPE Device::GetClipStatus(D3DCLIPSTATUS9* status) {
  if (!status) return D3DERR_INVALIDCALL;
  *status = clipStatus_;
  return D3D_OK;
}

HRESULT STDMETHODCALLTYPE Device::GetTexture(DWORD stage, IDirect3DBaseTexture9** texture) {
  if (texture) *texture = nullptr;
  if (HRESULT hr = Fault("IDirect3DDevice9::GetTexture")) return hr;
  // SamplerSlot maps the stage number to an array index and returns a negative value for numbers
  // it does not accept.
  const int slot = SamplerSlot(stage);
  if (!texture || slot < 0) return D3DERR_INVALIDCALL;
  *texture = state_.textures[slot].get();
  // The caller receives its own reference and must release it.
  if (*texture) (*texture)->AddRef();
  return D3D_OK;
}

HRESULT STDMETHODCALLTYPE Device::SetTexture(DWORD stage, IDirect3DBaseTexture9* texture) {
  if (HRESULT hr = Fault("IDirect3DDevice9::SetTexture")) return hr;
  const int slot = SamplerSlot(stage);
  // The texture must be null or belong to this device; passing null unbinds the slot.
  if (slot < 0 || !Belongs(this, texture)) return D3DERR_INVALIDCALL;
  Target().textures[slot].Reset(texture);
  if (StateMask* mask = RecordingMask()) mask->textures.set(slot);
  return D3D_OK;
}

HRESULT STDMETHODCALLTYPE Device::GetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD* value) {
  if (HRESULT hr = Fault("IDirect3DDevice9::GetTextureStageState")) return hr;
  // Both the stage and the state type are bounded before they index the table.
  if (!value || stage >= DWORD(kStages) || DWORD(type) >= DWORD(kStageStates)) return D3DERR_INVALIDCALL;
  *value = state_.stageStates[stage][type];
  return D3D_OK;
}

HRESULT STDMETHODCALLTYPE Device::SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value) {
  if (HRESULT hr = Fault("IDirect3DDevice9::SetTextureStageState")) return hr;
  if (stage >= DWORD(kStages) || DWORD(type) >= DWORD(kStageStates)) return D3DERR_INVALIDCALL;
  Target().stageStates[stage][type] = value;
  if (StateMask* mask = RecordingMask()) mask->stageStates[stage].set(type);
  return D3D_OK;
}

HRESULT STDMETHODCALLTYPE Device::GetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD* value) {
  if (HRESULT hr = Fault("IDirect3DDevice9::GetSamplerState")) return hr;
  const int slot = SamplerSlot(sampler);
  // Sampler state types must lie between ADDRESSU and DMAPOFFSET, and the type indexes the
  // per-slot array directly.
  if (!value || slot < 0 || type < D3DSAMP_ADDRESSU || type > D3DSAMP_DMAPOFFSET) return D3DERR_INVALIDCALL;
  *value = state_.samplerStates[slot][type];
  return D3D_OK;
}

HRESULT STDMETHODCALLTYPE Device::SetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD value) {
  if (HRESULT hr = Fault("IDirect3DDevice9::SetSamplerState")) return hr;
  const int slot = SamplerSlot(sampler);
  if (slot < 0 || type < D3DSAMP_ADDRESSU || type > D3DSAMP_DMAPOFFSET) return D3DERR_INVALIDCALL;
  Target().samplerStates[slot][type] = value;
  if (StateMask* mask = RecordingMask()) mask->samplerStates[slot].set(type);
  return D3D_OK;
}

HRESULT STDMETHODCALLTYPE Device::ValidateDevice(DWORD* passes) {
  if (HRESULT hr = Fault("IDirect3DDevice9::ValidateDevice")) return hr;
  if (!passes) return D3DERR_INVALIDCALL;
  *passes = 1;
  return D3D_OK;
}

HRESULT STDMETHODCALLTYPE Device::SetScissorRect(const RECT* rect) {
  if (HRESULT hr = Fault("IDirect3DDevice9::SetScissorRect")) return hr;
  if (!rect) return D3DERR_INVALIDCALL;
  Target().scissor = *rect;
  if (StateMask* mask = RecordingMask()) mask->scissor = true;
  return D3D_OK;
}

HRESULT STDMETHODCALLTYPE Device::GetScissorRect(RECT* rect) {
  if (HRESULT hr = Fault("IDirect3DDevice9::GetScissorRect")) return hr;
  if (!rect) return D3DERR_INVALIDCALL;
  *rect = state_.scissor;
  return D3D_OK;
}

HRESULT STDMETHODCALLTYPE Device::SetSoftwareVertexProcessing(BOOL software) {
  // Only a device created with mixed vertex processing may switch; others get D3DERR_INVALIDCALL.
  // There is no fault check.
  if (!(creation_.BehaviorFlags & D3DCREATE_MIXED_VERTEXPROCESSING)) return D3DERR_INVALIDCALL;
  // Any non-zero value is stored as TRUE.
  softwareVertexProcessing_ = software ? TRUE : FALSE;
  return D3D_OK;
}

BOOL STDMETHODCALLTYPE Device::GetSoftwareVertexProcessing() { return softwareVertexProcessing_; }

HRESULT STDMETHODCALLTYPE Device::SetNPatchMode(float segments) {
  // The segment count is stored unchecked and recorded like other state.
  Target().nPatchSegments = segments;
  if (StateMask* mask = RecordingMask()) mask->nPatchMode = true;
  return D3D_OK;
}

float STDMETHODCALLTYPE Device::GetNPatchMode() { return state_.nPatchSegments; }

HRESULT STDMETHODCALLTYPE Device::SetVertexDeclaration(IDirect3DVertexDeclaration9* declaration) {
  if (HRESULT hr = Fault("IDirect3DDevice9::SetVertexDeclaration")) return hr;
  if (!Belongs(this, declaration)) return D3DERR_INVALIDCALL;
  DeviceState& target = Target();
  // The binding is replaced before the cast below, and a null declaration unbinds.
  target.declaration.Reset(declaration);
  auto* decl = declaration ? dynamic_cast<VertexDeclaration*>(declaration) : nullptr;
  // The stored FVF follows the declaration: 0 for none, otherwise whatever the declaration
  // reports.
  target.fvf = decl ? decl->Fvf() : 0;
  if (StateMask* mask = RecordingMask()) mask->declaration = true;
  return D3D_OK;
}

HRESULT STDMETHODCALLTYPE Device::GetVertexDeclaration(IDirect3DVertexDeclaration9** declaration) {
  if (declaration) *declaration = nullptr;
  if (HRESULT hr = Fault("IDirect3DDevice9::GetVertexDeclaration")) return hr;
  if (!declaration) return D3DERR_INVALIDCALL;
  *declaration = state_.declaration.get();
  if (*declaration) (*declaration)->AddRef();
  return D3D_OK;
}

HRESULT STDMETHODCALLTYPE Device::SetFVF(DWORD fvf) {
  if (HRESULT hr = Fault("IDirect3DDevice9::SetFVF")) return hr;
  if (fvf == 0) return D3D_OK;  // Direct3D ignores an FVF of 0
  // fvfDeclarations_ keeps one declaration per FVF value, owned by the device through unique_ptr,
  // so repeated SetFVF calls with the same code bind the same object.
  auto found = fvfDeclarations_.find(fvf);
  if (found == fvfDeclarations_.end()) {
    std::vector<D3DVERTEXELEMENT9> elements;
    // An FVF that ElementsFromFvf cannot convert fails, and nothing is cached.
    if (!ElementsFromFvf(fvf, &elements)) return D3DERR_INVALIDCALL;
    auto declaration = std::make_unique<VertexDeclaration>(this, std::move(elements), fvf, true, NextName("declaration"));
    found = fvfDeclarations_.emplace(fvf, std::move(declaration)).first;
  }
  DeviceState& target = Target();
  target.declaration.Reset(found->second.get());
  // The FVF is stored as given, so GetFVF returns the exact code that was set.
  target.fvf = fvf;
  if (StateMask* mask = RecordingMask()) mask->declaration = true;
  return D3D_OK;
}

HRESULT STDMETHODCALLTYPE Device::GetFVF(DWORD* fvf) {
  if (HRESULT hr = Fault("IDirect3DDevice9::GetFVF")) return hr;
  if (!fvf) return D3DERR_INVALIDCALL;
  *fvf = state_.fvf;
  return D3D_OK;
}

HRESULT STDMETHODCALLTYPE Device::SetVertexShader(IDirect3DVertexShader9* shader) {
  if (HRESULT hr = Fault("IDirect3DDevice9::SetVertexShader")) return hr;
  if (!Belongs(this, shader)) return D3DERR_INVALIDCALL;
  Target().vertexShader.Reset(shader);
  if (StateMask* mask = RecordingMask()) mask->vertexShader = true;
  return D3D_OK;
}

HRESULT STDMETHODCALLTYPE Device::GetVertexShader(IDirect3DVertexShader9** shader) {
  if (shader) *shader = nullptr;
  if (HRESULT hr = Fault("IDirect3DDevice9::GetVertexShader")) return hr;
  if (!shader) return D3DERR_INVALIDCALL;
  *shader = state_.vertexShader.get();
  if (*shader) (*shader)->AddRef();
  return D3D_OK;
}

HRESULT STDMETHODCALLTYPE Device::SetPixelShader(IDirect3DPixelShader9* shader) {
  if (HRESULT hr = Fault("IDirect3DDevice9::SetPixelShader")) return hr;
  if (!Belongs(this, shader)) return D3DERR_INVALIDCALL;
  Target().pixelShader.Reset(shader);
  if (StateMask* mask = RecordingMask()) mask->pixelShader = true;
  return D3D_OK;
}

HRESULT STDMETHODCALLTYPE Device::GetPixelShader(IDirect3DPixelShader9** shader) {
  if (shader) *shader = nullptr;
  if (HRESULT hr = Fault("IDirect3DDevice9::GetPixelShader")) return hr;
  if (!shader) return D3DERR_INVALIDCALL;
  *shader = state_.pixelShader.get();
  if (*shader) (*shader)->AddRef();
  return D3D_OK;
}

// Shader constants: the same pair of methods for each register file, range-checked as Direct3D does.
#define WINSIM_CONSTANTS(Setter, Getter, Field, Limit, MaskField, Type, Width)                       \
  HRESULT STDMETHODCALLTYPE Device::Setter(UINT start, const Type* data, UINT count) {              \
    if (HRESULT hr = Fault("IDirect3DDevice9::" #Setter)) return hr;                                 \
    if (!data || uint64_t(start) + count > uint64_t(Limit)) return D3DERR_INVALIDCALL;               \
    std::memcpy(&Target().Field[start], data, size_t(count) * Width * sizeof(Type));                \
    if (StateMask* mask = RecordingMask()) MarkRange(mask->MaskField, start, count);                 \
    return D3D_OK;                                                                                   \
  }                                                                                                  \
  HRESULT STDMETHODCALLTYPE Device::Getter(UINT start, Type* data, UINT count) {                    \
    if (HRESULT hr = Fault("IDirect3DDevice9::" #Getter)) return hr;                                 \
    if (!data || uint64_t(start) + count > uint64_t(Limit)) return D3DERR_INVALIDCALL;               \
    std::memcpy(data, &state_.Field[start], size_t(count) * Width * sizeof(Type));                  \
    return D3D_OK;                                                                                   \
  }

// Each expansion defines a setter and a getter. The range test uses 64 bits so start+count cannot
// wrap. Width is the number of values per register: 4 for F and I, 1 for B. For example,
// SetVertexShaderConstantF(10, data, 2) copies 2*4*4 = 32 bytes into registers 10 and 11 and marks
// those two bits.
WINSIM_CONSTANTS(SetVertexShaderConstantF, GetVertexShaderConstantF, vertexConstantsF, kVertexConstantsF,
                 vertexConstantsF, float, 4)
WINSIM_CONSTANTS(SetVertexShaderConstantI, GetVertexShaderConstantI, vertexConstantsI, kConstantsIB,
                 vertexConstantsI, int, 4)
WINSIM_CONSTANTS(SetVertexShaderConstantB, GetVertexShaderConstantB, vertexConstantsB, kConstantsIB,
                 vertexConstantsB, BOOL, 1)
WINSIM_CONSTANTS(SetPixelShaderConstantF, GetPixelShaderConstantF, pixelConstantsF, kPixelConstantsF,
                 pixelConstantsF, float, 4)
WINSIM_CONSTANTS(SetPixelShaderConstantI, GetPixelShaderConstantI, pixelConstantsI, kConstantsIB, pixelConstantsI,
                 int, 4)
WINSIM_CONSTANTS(SetPixelShaderConstantB, GetPixelShaderConstantB, pixelConstantsB, kConstantsIB, pixelConstantsB,
                 BOOL, 1)
#undef WINSIM_CONSTANTS

HRESULT STDMETHODCALLTYPE Device::SetStreamSource(UINT stream, IDirect3DVertexBuffer9* buffer, UINT offset,
                                                  UINT stride) {
  if (HRESULT hr = Fault("IDirect3DDevice9::SetStreamSource")) return hr;
  // The stream index must be below kStreams and the buffer must belong to this device or be null.
  // The offset and stride are stored unchecked.
  if (stream >= UINT(kStreams) || !Belongs(this, buffer)) return D3DERR_INVALIDCALL;
  StreamSlot& slot = Target().streams[stream];
  slot.buffer.Reset(buffer);
  slot.offset = offset;
  slot.stride = stride;
  // The source and the frequency share one mask bit per stream, so the block captures and applies
  // them together.
  if (StateMask* mask = RecordingMask()) mask->streams.set(stream);
  return D3D_OK;
}

HRESULT STDMETHODCALLTYPE Device::GetStreamSource(UINT stream, IDirect3DVertexBuffer9** buffer, UINT* offset,
                                                  UINT* stride) {
  if (buffer) *buffer = nullptr;
  if (HRESULT hr = Fault("IDirect3DDevice9::GetStreamSource")) return hr;
  // All three out pointers are required; a failure after this point leaves buffer null, as it was
  // cleared at the start.
  if (stream >= UINT(kStreams) || !buffer || !offset || !stride) return D3DERR_INVALIDCALL;
  const StreamSlot& slot = state_.streams[stream];
  *buffer = slot.buffer.get();
  // An AddRef is made only for a bound buffer; the caller owns that reference.
  if (*buffer) (*buffer)->AddRef();
  *offset = slot.offset;
  *stride = slot.stride;
  return D3D_OK;
}

HRESULT STDMETHODCALLTYPE Device::SetStreamSourceFreq(UINT stream, UINT setting) {
  if (HRESULT hr = Fault("IDirect3DDevice9::SetStreamSourceFreq")) return hr;
  if (stream >= UINT(kStreams)) return D3DERR_INVALIDCALL;
  // The frequency setting is stored verbatim, without decoding.
  Target().streams[stream].frequency = setting;
  if (StateMask* mask = RecordingMask()) mask->streams.set(stream);
  return D3D_OK;
}

HRESULT STDMETHODCALLTYPE Device::GetStreamSourceFreq(UINT stream, UINT* setting) {
  // There is no fault check here, unlike the setter.
  if (stream >= UINT(kStreams) || !setting) return D3DERR_INVALIDCALL;
  *setting = state_.streams[stream].frequency;
  return D3D_OK;
}

HRESULT STDMETHODCALLTYPE Device::SetIndices(IDirect3DIndexBuffer9* indices) {
  if (HRESULT hr = Fault("IDirect3DDevice9::SetIndices")) return hr;
  // Null is accepted and unbinds the index buffer; any other buffer must belong to this device.
  if (!Belongs(this, indices)) return D3DERR_INVALIDCALL;
  Target().indices.Reset(indices);
  if (StateMask* mask = RecordingMask()) mask->indices = true;
  return D3D_OK;
}

HRESULT STDMETHODCALLTYPE Device::GetIndices(IDirect3DIndexBuffer9** indices) {
  if (indices) *indices = nullptr;
  if (HRESULT hr = Fault("IDirect3DDevice9::GetIndices")) return hr;
  if (!indices) return D3DERR_INVALIDCALL;
  *indices = state_.indices.get();
  // The caller owns the added reference and must release it.
  if (*indices) (*indices)->AddRef();
  return D3D_OK;
}

}  // namespace winsim::d3d9

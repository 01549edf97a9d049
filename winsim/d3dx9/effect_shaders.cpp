// Effect passes on a device that renders (winsim::SetRendering): each pass's vertex and pixel
// shaders are compiled to lane code once (clones share it), made the device's shader objects,
// and bound at BeginPass and CommitChanges with their constants, samplers and textures, as D3DX
// binds them. Begin keeps the shaders, textures and sampler states the device had, End puts
// them back (unless D3DXFX_DONOTSAVESTATE).
#include <cstring>

#include "d3d9/device.h"
#include "d3d9/shaders.h"
#include "d3dx9/effect.h"
#include "fx/FrontEnd.h"
#include "raster/renderer.h"

namespace winsim::d3dx9 {
namespace {

// Maps each saved-binding index to its stage: the 16 pixel sampler stages, then the four vertex
// texture samplers. SaveBindings and RestoreBindings index their arrays with the same i.
constexpr DWORD kSavedStageNumbers[Effect::kSavedStages] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15,
                                                      D3DVERTEXTEXTURESAMPLER0, D3DVERTEXTEXTURESAMPLER1,
                                                      D3DVERTEXTEXTURESAMPLER2, D3DVERTEXTEXTURESAMPLER3};

// The first record with that name, found by a linear search; null when there is none, which
// callers treat as unbound.
ParameterRecord* ByName(const RecordList<ParameterRecord>& scope, const std::string& name) {
  for (ParameterRecord* record : scope)
    if (record->name == name) return record;
  return nullptr;
}

// Reads the 4 bytes of component `index` and turns them into a float: a float as it is, an int
// converted, and any other type as 1.0 when nonzero, else 0.0.
float Component(const ParameterRecord& r, UINT index) {
  DWORD raw;
  std::memcpy(&raw, r.data + 4 * index, 4);
  switch (r.type) {
    case D3DXPT_FLOAT: {
      float f;
      std::memcpy(&f, &raw, 4);
      return f;
    }
    case D3DXPT_INT: return float(INT(raw));
    default: return raw ? 1.0f : 0.0f;
  }
}

// Writes a parameter's value into float4 registers from `at`, packed as D3D9 shaders read them:
// a column-major matrix one register per column, a row-major one per row, a vector one register;
// arrays element by element, structs member by member. Stops at `end`.
void Pack(const ParameterRecord& r, float (*registers)[4], UINT& at, UINT end) {
  // An array is packed element after element, each element continuing at `at`.
  if (!r.elementRecords.empty()) {
    for (const ParameterRecord* element : r.elementRecords) Pack(*element, registers, at, end);
    return;
  }
  if (r.parameterClass == D3DXPC_STRUCT) {
    for (const ParameterRecord* member : r.members) Pack(*member, registers, at, end);
    return;
  }
  // A non-numeric record, or one without data, writes nothing and does not advance `at`.
  if (!r.Numeric() || !r.data) return;
  if (r.parameterClass == D3DXPC_MATRIX_COLUMNS) {
    // One register per column, with column c's entries stored at c*rows+k and the rows past the
    // matrix left at 0. For a float3x4 (3 rows, 4 columns), 4 registers are written, each (x, y,
    // z, 0).
    for (UINT c = 0; c < r.columns && at < end; ++c, ++at)
      for (UINT k = 0; k < 4; ++k) registers[at][k] = k < r.rows ? Component(r, c * r.rows + k) : 0.0f;
  } else if (r.parameterClass == D3DXPC_MATRIX_ROWS) {
    // One register per row, reading row*columns+k and padding the columns past the matrix with 0.
    for (UINT row = 0; row < r.rows && at < end; ++row, ++at)
      for (UINT k = 0; k < 4; ++k) registers[at][k] = k < r.columns ? Component(r, row * r.columns + k) : 0.0f;
  } else if (at < end) {
    // A scalar or vector fills one register from its first components and leaves the rest 0: a
    // float2 gives (x, y, 0, 0).
    for (UINT k = 0; k < 4; ++k) registers[at][k] = k < r.rows * r.columns ? Component(r, k) : 0.0f;
    ++at;
  }
}

// Without a bound parameter the fixed value is used. A float state takes the float's bits, and any
// other state takes the component truncated to an integer, so a true bool gives 1.
DWORD StateValue(const BoundSamplerState& state) {
  if (!state.parameter) return state.value;
  if (state.floatValue) {
    const float f = Component(*state.parameter, 0);
    DWORD bits;
    std::memcpy(&bits, &f, 4);
    return bits;
  }
  return DWORD(INT(Component(*state.parameter, 0)));
}

}  // namespace

// Compiles a pass's stage at most once. The result and any error stay in the pass's shared
// CompiledShaders, so later calls and the effect's clones get the same program or the same error.
std::shared_ptr<const fx::lane::Program> StageProgram(const model::Effect& effect, const model::Pass& pass, bool vertex,
                                                      std::string& error) {
  model::CompiledShaders& compiled = *pass.compiled;
  std::call_once(vertex ? compiled.vertexOnce : compiled.pixelOnce, [&] {
    std::string& failure = vertex ? compiled.vertexError : compiled.pixelError;
    const std::optional<model::ShaderCode>& code = vertex ? pass.vertexCode : pass.pixelCode;
    // Shaders without HLSL code, or effects with no source file, record a lasting error and leave
    // the program null.
    if (!code || !effect.source) {
      failure = std::string(vertex ? "the vertex" : "the pixel") + " shader of pass '" + pass.name +
                "' is not HLSL that winsim compiles (an assembly shader or a shader given by the host)";
      return;
    }
    try {
      const fx::ShaderSource source = fx::CollectShaderSource(effect.source->parsed, effect.source->tokens, code->function, true);
      std::vector<fx::Diagnostic> errors;
      std::shared_ptr<const fx::lane::Program> program = fx::lane::CompileStageShader(
          source, vertex ? fx::interp::ShaderKind::Vertex : fx::interp::ShaderKind::Pixel, code->arguments, errors);
      if (program) (vertex ? compiled.vertex : compiled.pixel) = std::move(program);
      else failure = errors.empty() ? "the shader cannot be compiled" : fx::FormatDiagnostic(errors.front());
    } catch (...) {
      // Any exception is recorded as an error so that the once-call completes instead of
      // propagating.
      failure = "out of memory compiling the shader";
    }
  });
  // The error is copied out on every call, including the calls after the first.
  error = vertex ? compiled.vertexError : compiled.pixelError;
  return vertex ? compiled.vertex : compiled.pixel;
}

// Binding happens only when rendering is on and the device is winsim's own.
bool Effect::Renders() const { return raster::RenderingEnabled() && d3d9::AsDevice(device_) != nullptr; }

void Effect::ResolveStates(const std::vector<std::pair<DWORD, model::SamplerState>>& states, std::vector<BoundSamplerState>& out) {
  for (const auto& [stage, state] : states) {
    BoundSamplerState bound;
    bound.stage = stage;
    bound.state = state.state;
    bound.value = state.value;
    bound.floatValue = state.floatValue;
    // An empty or unknown parameter name leaves `parameter` null, so StateValue falls back to the
    // fixed value.
    bound.parameter = state.parameter.empty() ? nullptr : ByName(parameters_, state.parameter);
    out.push_back(bound);
  }
}

void Effect::PrepareStage(PassRecord& pass, bool vertex) {
  StageBinding& binding = vertex ? pass.vertexBinding : pass.pixelBinding;
  const std::vector<DWORD>& tokens = vertex ? pass.source->vertexShader : pass.source->pixelShader;
  if (tokens.empty()) return;  // no shader: the fixed-function stage
  std::string error;
  std::shared_ptr<const fx::lane::Program> program = StageProgram(*model_, *pass.source, vertex, error);
  if (vertex) {
    IDirect3DVertexShader9* shader = nullptr;
    // If the device refuses the tokens, `binding.shader` stays null and SetShaders then binds no
    // shader for this stage.
    if (FAILED(device_->CreateVertexShader(tokens.data(), &shader))) return;
    binding.shader = shader;
    // The lane program, which may be null, and its error are attached only to winsim's own shader
    // objects.
    if (auto* object = dynamic_cast<d3d9::VertexShader*>(shader)) object->AttachProgram(program, error);
  } else {
    IDirect3DPixelShader9* shader = nullptr;
    if (FAILED(device_->CreatePixelShader(tokens.data(), &shader))) return;
    binding.shader = shader;
    if (auto* object = dynamic_cast<d3d9::PixelShader*>(shader)) object->AttachProgram(program, error);
  }
  // Without a program the stage has no constants, samplers or textures to bind.
  if (!program) return;
  for (const fx::lane::ConstantBinding& constant : program->constants)
    binding.constants.push_back({ByName(parameters_, constant.name), UINT(constant.first), UINT(constant.count)});
  for (std::size_t i = 0; i < program->samplers.size(); ++i) {
    // Vertex shader samplers map to D3DVERTEXTEXTURESAMPLER0 + i and pixel samplers to stage i.
    const DWORD stage = vertex ? D3DVERTEXTEXTURESAMPLER0 + DWORD(i) : DWORD(i);
    if (!program->samplers[i].name.empty()) ResolveSampler(stage, program->samplers[i].name, binding.textures, binding.states);
  }
}

void Effect::ResolveSampler(DWORD stage, const std::string& name, std::vector<std::pair<DWORD, const ParameterRecord*>>& textures,
                            std::vector<BoundSamplerState>& states) {
  // Only the first model parameter with that name is used; an unknown name adds nothing.
  for (const model::Parameter& parameter : model_->parameters) {
    if (parameter.name != name) continue;
    // Without a Texture state the sampler reads whatever the stage holds (the host's texture).
    if (!parameter.sampler.texture.empty()) textures.emplace_back(stage, ByName(parameters_, parameter.sampler.texture));
    std::vector<std::pair<DWORD, model::SamplerState>> staged;
    for (const model::SamplerState& state : parameter.sampler.states) staged.emplace_back(stage, state);
    ResolveStates(staged, states);
    return;
  }
}

void Effect::PrepareBinding(PassRecord& pass) {
  // Marked ready before any work, so a stage that failed to prepare is not retried on later binds.
  if (pass.bindingReady) return;
  pass.bindingReady = true;
  Rendering();  // the constants' registers, before the first bind
  PrepareStage(pass, true);
  PrepareStage(pass, false);
  ResolveStates(pass.source->samplerStates, pass.passStates);
  for (const auto& [stage, name] : pass.source->textures) pass.passTextures.emplace_back(stage, ByName(parameters_, name));
  // Sampler[n] = (s): the sampler's texture and states on stage n.
  for (const auto& [stage, name] : pass.source->samplers) ResolveSampler(stage, name, pass.passTextures, pass.passStates);
}

void Effect::SetShaders(IUnknown* vertex, IUnknown* pixel) {
  auto* vs = static_cast<IDirect3DVertexShader9*>(vertex);
  auto* ps = static_cast<IDirect3DPixelShader9*>(pixel);
  if (stateManager_) {
    stateManager_->SetVertexShader(vs);
    stateManager_->SetPixelShader(ps);
  } else {
    device_->SetVertexShader(vs);
    device_->SetPixelShader(ps);
  }
}

void Effect::SetTextureOn(DWORD stage, const ParameterRecord* texture) {
  // A null record, or one without an object, binds no texture.
  IDirect3DBaseTexture9* value = texture && texture->object ? static_cast<IDirect3DBaseTexture9*>(*texture->object) : nullptr;
  if (stateManager_) stateManager_->SetTexture(stage, value);
  else device_->SetTexture(stage, value);
}

void Effect::SetSamplerStates(const std::vector<BoundSamplerState>& states) {
  for (const BoundSamplerState& state : states) {
    if (stateManager_) stateManager_->SetSamplerState(state.stage, state.state, StateValue(state));
    else device_->SetSamplerState(state.stage, state.state, StateValue(state));
  }
}

void Effect::SetConstants(const StageBinding& binding, bool vertex) {
  for (const ConstantSlot& slot : binding.constants) {
    // A slot larger than the scratch registers, or one with no parameter or no registers, is
    // skipped.
    if (!slot.parameter || slot.count == 0 || slot.count > kConstantRegisters) continue;
    float(*constants)[4] = rendering_->constants;  // made by PrepareBinding
    // Clearing first leaves zeros in any register that Pack does not reach.
    std::memset(constants, 0, sizeof(float) * 4 * slot.count);
    UINT at = 0;
    // Pack stops after `slot.count` registers, so a parameter larger than its slot is cut off.
    Pack(*slot.parameter, constants, at, slot.count);
    const float* data = &constants[0][0];
    if (stateManager_) {
      if (vertex) stateManager_->SetVertexShaderConstantF(slot.first, data, slot.count);
      else stateManager_->SetPixelShaderConstantF(slot.first, data, slot.count);
    } else if (vertex) {
      device_->SetVertexShaderConstantF(slot.first, data, slot.count);
    } else {
      device_->SetPixelShaderConstantF(slot.first, data, slot.count);
    }
  }
}

void Effect::BindPass(PassRecord& pass) {
  // On a device that does not render, passes set only their render states.
  if (!Renders()) return;
  PrepareBinding(pass);
  SetShaders(pass.vertexBinding.shader, pass.pixelBinding.shader);
  for (const auto& [stage, texture] : pass.passTextures) SetTextureOn(stage, texture);
  // The pass's own textures and sampler states go first, then each stage's, so a shader sampler's
  // states replace pass-level states on the same stage.
  SetSamplerStates(pass.passStates);
  for (const StageBinding* binding : {&pass.vertexBinding, &pass.pixelBinding}) {
    SetConstants(*binding, binding == &pass.vertexBinding);
    for (const auto& [stage, texture] : binding->textures) SetTextureOn(stage, texture);
    SetSamplerStates(binding->states);
  }
}

Effect::RenderingState& Effect::Rendering() {
  // Created on first use and kept, so the constant scratch space and the saved bindings live as
  // long as the effect.
  if (!rendering_) rendering_ = std::make_unique<RenderingState>();
  return *rendering_;
}

void Effect::SaveBindings() {
  if (!Renders()) return;  // Begin has let go of what an earlier Begin saved
  RenderingState::SavedBindings& saved = Rendering().saved;
  // Set before the getters run, so RestoreBindings releases whatever they return.
  saved.active = true;
  // The getters add a reference to each returned shader and texture, and RestoreBindings releases
  // them.
  device_->GetVertexShader(&saved.vertexShader);
  device_->GetPixelShader(&saved.pixelShader);
  for (int i = 0; i < kSavedStages; ++i) {
    device_->GetTexture(kSavedStageNumbers[i], &saved.textures[i]);
    // Every sampler state from ADDRESSU through DMAPOFFSET is saved, indexed by its own value.
    for (DWORD state = D3DSAMP_ADDRESSU; state <= D3DSAMP_DMAPOFFSET; ++state)
      device_->GetSamplerState(kSavedStageNumbers[i], D3DSAMPLERSTATETYPE(state), &saved.samplerStates[i][state]);
  }
}

void Effect::RestoreBindings(bool apply) {
  if (!rendering_ || !rendering_->saved.active) return;
  RenderingState::SavedBindings& saved = rendering_->saved;
  // Cleared first, so a second call does nothing until the next SaveBindings.
  saved.active = false;
  // With `apply` false the saved values are dropped without being set, releasing only the
  // references they hold.
  if (apply) SetShaders(saved.vertexShader, saved.pixelShader);
  if (saved.vertexShader) saved.vertexShader->Release();
  if (saved.pixelShader) saved.pixelShader->Release();
  saved.vertexShader = nullptr;
  saved.pixelShader = nullptr;
  for (int i = 0; i < kSavedStages; ++i) {
    if (apply) {
      if (stateManager_) stateManager_->SetTexture(kSavedStageNumbers[i], saved.textures[i]);
      else device_->SetTexture(kSavedStageNumbers[i], saved.textures[i]);
      for (DWORD state = D3DSAMP_ADDRESSU; state <= D3DSAMP_DMAPOFFSET; ++state) {
        if (stateManager_) stateManager_->SetSamplerState(kSavedStageNumbers[i], D3DSAMPLERSTATETYPE(state), saved.samplerStates[i][state]);
        else device_->SetSamplerState(kSavedStageNumbers[i], D3DSAMPLERSTATETYPE(state), saved.samplerStates[i][state]);
      }
    }
    if (saved.textures[i]) saved.textures[i]->Release();
    saved.textures[i] = nullptr;
  }
}

void Effect::ReleaseShaderObjects() {
  for (PassRecord& pass : passes_) {
    for (StageBinding* binding : {&pass.vertexBinding, &pass.pixelBinding}) {
      // Releases the shader objects that PrepareStage created.
      if (binding->shader) binding->shader->Release();
      binding->shader = nullptr;
    }
  }
}

}  // namespace winsim::d3dx9

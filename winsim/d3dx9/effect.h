// winsim's ID3DXEffect, built from an effect model. Handles are pointers to the effect's records;
// wherever a handle is expected, a name works too. The methods are split over effect.cpp
// (records, handles, descriptions), effect_values.cpp (parameter values), effect_passes.cpp
// (techniques, passes and the device trace) and effect_clone.cpp (cloning, validation).
#pragma once

#include <list>
#include <memory>
#include <string>
#include <vector>

#include "d3dx9/effect_layout.h"
#include "d3dx9/effect_model.h"
#include "d3dx9/effect_storage.h"
#include "d3d9/device.h"
#include "d3dx9/interfaces.h"

namespace winsim::d3dx9 {

// Records of one effect named by their numbers in one of its arrays of records: the elements,
// members or annotations of a parameter, the top-level parameters, the passes of a technique.
template <class Record>
class RecordList {
 public:
  class Iterator {
   public:
    Iterator(Record* records, const uint32_t* at) : records_(records), at_(at) {}
    Record* operator*() const { return records_ + *at_; }
    Iterator& operator++() {
      ++at_;
      return *this;
    }
    bool operator==(const Iterator& other) const { return at_ == other.at_; }

   private:
    Record* records_;
    const uint32_t* at_;
  };

  RecordList() = default;
  RecordList(Record* records, const std::vector<uint32_t>& numbers) : records_(records), numbers_(&numbers) {}
  size_t size() const { return numbers_ ? numbers_->size() : 0; }
  bool empty() const { return size() == 0; }
  Record* operator[](size_t index) const { return records_ + (*numbers_)[index]; }
  Record* front() const { return (*this)[0]; }
  Iterator begin() const { return {records_, numbers_ ? numbers_->data() : nullptr}; }
  Iterator end() const { return {records_, numbers_ ? numbers_->data() + numbers_->size() : nullptr}; }

 private:
  Record* records_ = nullptr;
  const std::vector<uint32_t>* numbers_ = nullptr;
};

// The first bytes of every record: read as a name, a handle of another effect is an empty one.
struct HandleTag {
  uint32_t tag = 0;
};

// One parameter, array element, struct member or annotation of an effect: its description, shared
// with the effect's clones, and where its value sits in the effect's storage.
struct ParameterRecord : HandleTag, ParameterShape {
  // `records`: the effect's parameter records, which the description's record numbers name.
  ParameterRecord(const ParameterInfo& info, ParameterRecord* records, ParameterStorage& storage);

  const std::string& name;
  const std::string& semantic;
  // The value, inside the storage of the record's top-level parameter: numeric bytes, or one
  // string or object slot for records without elements.
  BYTE* data = nullptr;
  std::string* text = nullptr;
  IUnknown** object = nullptr;  // referenced while set
  RecordList<ParameterRecord> elementRecords, members, annotations;
};

// What binding a pass's shaders on a device that renders sets (effect_shaders.cpp), resolved
// the first time so that later binds look nothing up.
struct ConstantSlot {
  const ParameterRecord* parameter = nullptr;
  UINT first = 0, count = 0;  // float4 registers
};
struct BoundSamplerState {
  DWORD stage = 0;
  D3DSAMPLERSTATETYPE state = D3DSAMP_ADDRESSU;
  DWORD value = 0;
  const ParameterRecord* parameter = nullptr;  // its value when bound, if any
  bool floatValue = false;
};
struct StageBinding {
  IUnknown* shader = nullptr;  // the device's shader object, referenced; null: fixed function
  std::vector<ConstantSlot> constants;
  std::vector<std::pair<DWORD, const ParameterRecord*>> textures;  // sampler stage, texture
  std::vector<BoundSamplerState> states;
};

struct PassRecord : HandleTag {
  PassRecord(const PassInfo& info, ParameterRecord* parameters);

  const std::string& name;
  RecordList<ParameterRecord> annotations;
  const model::Pass* source = nullptr;  // its shaders and states, inside the effect's model
  std::vector<const ParameterRecord*> stateParameters;  // per render state: its parameter, or null
  bool bindingReady = false;
  StageBinding vertexBinding, pixelBinding;
  std::vector<BoundSamplerState> passStates;                            // MinFilter[n] and the like
  std::vector<std::pair<DWORD, const ParameterRecord*>> passTextures;  // Texture[n], Sampler[n]
};

// The lane code of a pass's vertex or pixel shader, compiled on first use; null with `error`
// when it cannot be.
std::shared_ptr<const fx::lane::Program> StageProgram(const model::Effect& effect, const model::Pass& pass, bool vertex,
                                                      std::string& error);

struct TechniqueRecord : HandleTag {
  TechniqueRecord(const TechniqueInfo& info, ParameterRecord* parameters, PassRecord* passes);

  const std::string& name;
  RecordList<ParameterRecord> annotations;
  RecordList<PassRecord> passes;
  const model::Technique* source = nullptr;
};

// A parameter block: the values of the top-level parameters set while it was recorded.
struct ParameterBlockRecord : HandleTag {
  bool deleted = false;  // by DeleteParameterBlock: no longer a handle
  std::vector<std::pair<size_t, std::unique_ptr<ParameterStorage>>> values;  // storage index, values
};

struct FunctionRecord : HandleTag {
  FunctionRecord(const FunctionInfo& info, ParameterRecord* parameters);

  const std::string& name;
  RecordList<ParameterRecord> annotations;
};

// Whether `inner` is one of the elements or members of `outer`, at any depth.
bool Contains(const ParameterRecord& outer, const ParameterRecord* inner);

class Effect final : public com::ComObject<ID3DXEffect>, private d3d9::EffectPassSource {
 public:
  // `flags` are the D3DXFX_* creation flags (D3DXFX_NOT_CLONEABLE).
  Effect(IDirect3DDevice9* device, std::shared_ptr<const model::Effect> effect, ID3DXEffectPool* pool,
         DWORD flags);
  ~Effect() override;

  // The file the effect was read from, as given ("memory" for text, empty for built effects).
  const std::string& File() const { return model_->file; }

  // ---- ID3DXBaseEffect ----
  HRESULT STDMETHODCALLTYPE GetDesc(D3DXEFFECT_DESC* desc) override;
  HRESULT STDMETHODCALLTYPE GetParameterDesc(D3DXHANDLE parameter, D3DXPARAMETER_DESC* desc) override;
  HRESULT STDMETHODCALLTYPE GetTechniqueDesc(D3DXHANDLE technique, D3DXTECHNIQUE_DESC* desc) override;
  HRESULT STDMETHODCALLTYPE GetPassDesc(D3DXHANDLE pass, D3DXPASS_DESC* desc) override;
  HRESULT STDMETHODCALLTYPE GetFunctionDesc(D3DXHANDLE function, D3DXFUNCTION_DESC* desc) override;
  D3DXHANDLE STDMETHODCALLTYPE GetParameter(D3DXHANDLE parent, UINT index) override;
  D3DXHANDLE STDMETHODCALLTYPE GetParameterByName(D3DXHANDLE parent, LPCSTR name) override;
  D3DXHANDLE STDMETHODCALLTYPE GetParameterBySemantic(D3DXHANDLE parent, LPCSTR semantic) override;
  D3DXHANDLE STDMETHODCALLTYPE GetParameterElement(D3DXHANDLE parameter, UINT index) override;
  D3DXHANDLE STDMETHODCALLTYPE GetTechnique(UINT index) override;
  D3DXHANDLE STDMETHODCALLTYPE GetTechniqueByName(LPCSTR name) override;
  D3DXHANDLE STDMETHODCALLTYPE GetPass(D3DXHANDLE technique, UINT index) override;
  D3DXHANDLE STDMETHODCALLTYPE GetPassByName(D3DXHANDLE technique, LPCSTR name) override;
  D3DXHANDLE STDMETHODCALLTYPE GetFunction(UINT index) override;
  D3DXHANDLE STDMETHODCALLTYPE GetFunctionByName(LPCSTR name) override;
  D3DXHANDLE STDMETHODCALLTYPE GetAnnotation(D3DXHANDLE object, UINT index) override;
  D3DXHANDLE STDMETHODCALLTYPE GetAnnotationByName(D3DXHANDLE object, LPCSTR name) override;
  HRESULT STDMETHODCALLTYPE SetValue(D3DXHANDLE parameter, LPCVOID data, UINT bytes) override;
  HRESULT STDMETHODCALLTYPE GetValue(D3DXHANDLE parameter, LPVOID data, UINT bytes) override;
  HRESULT STDMETHODCALLTYPE SetBool(D3DXHANDLE parameter, BOOL value) override;
  HRESULT STDMETHODCALLTYPE GetBool(D3DXHANDLE parameter, BOOL* value) override;
  HRESULT STDMETHODCALLTYPE SetBoolArray(D3DXHANDLE parameter, const BOOL* values, UINT count) override;
  HRESULT STDMETHODCALLTYPE GetBoolArray(D3DXHANDLE parameter, BOOL* values, UINT count) override;
  HRESULT STDMETHODCALLTYPE SetInt(D3DXHANDLE parameter, INT value) override;
  HRESULT STDMETHODCALLTYPE GetInt(D3DXHANDLE parameter, INT* value) override;
  HRESULT STDMETHODCALLTYPE SetIntArray(D3DXHANDLE parameter, const INT* values, UINT count) override;
  HRESULT STDMETHODCALLTYPE GetIntArray(D3DXHANDLE parameter, INT* values, UINT count) override;
  HRESULT STDMETHODCALLTYPE SetFloat(D3DXHANDLE parameter, FLOAT value) override;
  HRESULT STDMETHODCALLTYPE GetFloat(D3DXHANDLE parameter, FLOAT* value) override;
  HRESULT STDMETHODCALLTYPE SetFloatArray(D3DXHANDLE parameter, const FLOAT* values, UINT count) override;
  HRESULT STDMETHODCALLTYPE GetFloatArray(D3DXHANDLE parameter, FLOAT* values, UINT count) override;
  HRESULT STDMETHODCALLTYPE SetVector(D3DXHANDLE parameter, const D3DXVECTOR4* vector) override;
  HRESULT STDMETHODCALLTYPE GetVector(D3DXHANDLE parameter, D3DXVECTOR4* vector) override;
  HRESULT STDMETHODCALLTYPE SetVectorArray(D3DXHANDLE parameter, const D3DXVECTOR4* vectors, UINT count) override;
  HRESULT STDMETHODCALLTYPE GetVectorArray(D3DXHANDLE parameter, D3DXVECTOR4* vectors, UINT count) override;
  HRESULT STDMETHODCALLTYPE SetMatrix(D3DXHANDLE parameter, const D3DXMATRIX* matrix) override;
  HRESULT STDMETHODCALLTYPE GetMatrix(D3DXHANDLE parameter, D3DXMATRIX* matrix) override;
  HRESULT STDMETHODCALLTYPE SetMatrixArray(D3DXHANDLE parameter, const D3DXMATRIX* matrices, UINT count) override;
  HRESULT STDMETHODCALLTYPE GetMatrixArray(D3DXHANDLE parameter, D3DXMATRIX* matrices, UINT count) override;
  HRESULT STDMETHODCALLTYPE SetMatrixPointerArray(D3DXHANDLE parameter, const D3DXMATRIX** matrices,
                                                  UINT count) override;
  HRESULT STDMETHODCALLTYPE GetMatrixPointerArray(D3DXHANDLE parameter, D3DXMATRIX** matrices, UINT count) override;
  HRESULT STDMETHODCALLTYPE SetMatrixTranspose(D3DXHANDLE parameter, const D3DXMATRIX* matrix) override;
  HRESULT STDMETHODCALLTYPE GetMatrixTranspose(D3DXHANDLE parameter, D3DXMATRIX* matrix) override;
  HRESULT STDMETHODCALLTYPE SetMatrixTransposeArray(D3DXHANDLE parameter, const D3DXMATRIX* matrices,
                                                    UINT count) override;
  HRESULT STDMETHODCALLTYPE GetMatrixTransposeArray(D3DXHANDLE parameter, D3DXMATRIX* matrices, UINT count) override;
  HRESULT STDMETHODCALLTYPE SetMatrixTransposePointerArray(D3DXHANDLE parameter, const D3DXMATRIX** matrices,
                                                           UINT count) override;
  HRESULT STDMETHODCALLTYPE GetMatrixTransposePointerArray(D3DXHANDLE parameter, D3DXMATRIX** matrices,
                                                           UINT count) override;
  HRESULT STDMETHODCALLTYPE SetString(D3DXHANDLE parameter, LPCSTR text) override;
  HRESULT STDMETHODCALLTYPE GetString(D3DXHANDLE parameter, LPCSTR* text) override;
  HRESULT STDMETHODCALLTYPE SetTexture(D3DXHANDLE parameter, LPDIRECT3DBASETEXTURE9 texture) override;
  HRESULT STDMETHODCALLTYPE GetTexture(D3DXHANDLE parameter, LPDIRECT3DBASETEXTURE9* texture) override;
  HRESULT STDMETHODCALLTYPE GetPixelShader(D3DXHANDLE parameter, LPDIRECT3DPIXELSHADER9* shader) override;
  HRESULT STDMETHODCALLTYPE GetVertexShader(D3DXHANDLE parameter, LPDIRECT3DVERTEXSHADER9* shader) override;
  HRESULT STDMETHODCALLTYPE SetArrayRange(D3DXHANDLE parameter, UINT start, UINT end) override;

  // ---- ID3DXEffect ----
  HRESULT STDMETHODCALLTYPE GetPool(LPD3DXEFFECTPOOL* pool) override;
  HRESULT STDMETHODCALLTYPE SetTechnique(D3DXHANDLE technique) override;
  D3DXHANDLE STDMETHODCALLTYPE GetCurrentTechnique() override;
  HRESULT STDMETHODCALLTYPE ValidateTechnique(D3DXHANDLE technique) override;
  HRESULT STDMETHODCALLTYPE FindNextValidTechnique(D3DXHANDLE technique, D3DXHANDLE* next) override;
  BOOL STDMETHODCALLTYPE IsParameterUsed(D3DXHANDLE parameter, D3DXHANDLE technique) override;
  HRESULT STDMETHODCALLTYPE Begin(UINT* passes, DWORD flags) override;
  HRESULT STDMETHODCALLTYPE BeginPass(UINT pass) override;
  HRESULT STDMETHODCALLTYPE CommitChanges() override;
  HRESULT STDMETHODCALLTYPE EndPass() override;
  HRESULT STDMETHODCALLTYPE End() override;
  HRESULT STDMETHODCALLTYPE GetDevice(LPDIRECT3DDEVICE9* device) override;
  HRESULT STDMETHODCALLTYPE OnLostDevice() override;
  HRESULT STDMETHODCALLTYPE OnResetDevice() override;
  HRESULT STDMETHODCALLTYPE SetStateManager(LPD3DXEFFECTSTATEMANAGER manager) override;
  HRESULT STDMETHODCALLTYPE GetStateManager(LPD3DXEFFECTSTATEMANAGER* manager) override;
  HRESULT STDMETHODCALLTYPE BeginParameterBlock() override;
  D3DXHANDLE STDMETHODCALLTYPE EndParameterBlock() override;
  HRESULT STDMETHODCALLTYPE ApplyParameterBlock(D3DXHANDLE block) override;
  HRESULT STDMETHODCALLTYPE DeleteParameterBlock(D3DXHANDLE block) override;
  HRESULT STDMETHODCALLTYPE CloneEffect(LPDIRECT3DDEVICE9 device, LPD3DXEFFECT* effect) override;
  HRESULT STDMETHODCALLTYPE SetRawValue(D3DXHANDLE parameter, LPCVOID data, UINT offset, UINT bytes) override;

  const std::string& Name() const { return name_; }
  static constexpr int kSavedStages = 20;  // pixel samplers 0-15, vertex samplers 0-3
  static constexpr UINT kConstantRegisters = 256;
  std::string DescribeActivePass() const override;
  void TraceParameterValues() const override;

 protected:
  const char* InterfaceName() const override { return "ID3DXEffect"; }
  std::string Details() const override { return name_; }

 private:
  enum class Kind { Parameter, Technique, Pass, Function, Block };

  // A clone of `source` on `device`: the same description, pool and technique, and copies of its
  // values (shared parameters stay shared).
  Effect(IDirect3DDevice9* device, const Effect& source);
  // What both constructors share: the storage with the initial values, or copies of the source's;
  // then the name and the records.
  void MakeStorage(const Effect* source);
  void MakeRecords();
  // Whether the handle is one of the effect's records of the kind (a name never is).
  bool Is(D3DXHANDLE handle, Kind kind) const;
  bool IsRecord(D3DXHANDLE handle) const;

  // A handle of the kind, or a name that finds one; null otherwise.
  ParameterRecord* FindParameter(D3DXHANDLE handle) const;
  // FindParameter for the setters: while a parameter block records, it notes the parameter.
  ParameterRecord* FindForWrite(D3DXHANDLE handle);
  ParameterRecord* FindParameterPath(const RecordList<ParameterRecord>& scope, const char* path) const;
  TechniqueRecord* FindTechnique(D3DXHANDLE handle) const;
  PassRecord* FindPass(D3DXHANDLE handle) const { return Is(handle, Kind::Pass) ? (PassRecord*)handle : nullptr; }
  // The annotations of a parameter, technique, pass or function; false when the handle is none.
  bool AnnotationsOf(D3DXHANDLE object, RecordList<ParameterRecord>& annotations) const;
  // Whether the device's shader versions reach every shader of the technique's passes.
  bool Runs(const TechniqueRecord& technique) const;
  // Sets the pass's render states on the device, or through the state manager when there is one.
  void ApplyStates(const PassRecord& pass);
  void SetState(D3DRENDERSTATETYPE state, DWORD value);

  // ---- shaders on a device that renders (effect_shaders.cpp) ----
  bool Renders() const;
  void PrepareBinding(PassRecord& pass);
  void PrepareStage(PassRecord& pass, bool vertex);
  void ResolveStates(const std::vector<std::pair<DWORD, model::SamplerState>>& states, std::vector<BoundSamplerState>& out);
  // The texture and sampler_state of sampler parameter `name`, for stage `stage`.
  void ResolveSampler(DWORD stage, const std::string& name, std::vector<std::pair<DWORD, const ParameterRecord*>>& textures,
                      std::vector<BoundSamplerState>& states);
  // The pass's shaders, constants, samplers and textures on the device (or state manager).
  void BindPass(PassRecord& pass);
  void SetShaders(IUnknown* vertex, IUnknown* pixel);
  void SetTextureOn(DWORD stage, const ParameterRecord* texture);
  void SetSamplerStates(const std::vector<BoundSamplerState>& states);
  void SetConstants(const StageBinding& binding, bool vertex);
  // Begin keeps what the passes change of shaders and samplers; End puts it back (`apply`) or
  // only lets it go.
  void SaveBindings();
  void RestoreBindings(bool apply);
  void ReleaseShaderObjects();

  IDirect3DDevice9* device_;
  ID3DXEffectPool* pool_;
  DWORD flags_;
  std::shared_ptr<const model::Effect> model_;
  std::shared_ptr<const EffectLayout> layout_;  // shared with the clones
  std::string name_;
  // The values: those only this effect holds in one allocation, a shared parameter's through the
  // pool, which may hand it to other effects that outlive this one.
  std::unique_ptr<ParameterStorage[]> ownStorage_;
  std::vector<std::shared_ptr<ParameterStorage>> sharedStorage_;
  std::vector<ParameterStorage*> storage_;  // by the layout's storage numbers
  // The records are handles: the vectors keep their size from construction on.
  std::vector<ParameterRecord> parameterRecords_;
  std::vector<PassRecord> passes_;
  std::vector<TechniqueRecord> techniques_;
  std::vector<FunctionRecord> functions_;
  RecordList<ParameterRecord> parameters_;  // the top-level ones
  TechniqueRecord* current_ = nullptr;
  bool begun_ = false;
  std::vector<std::pair<D3DRENDERSTATETYPE, DWORD>> savedStates_;  // by Begin, for End
  UINT beginPasses_ = 0;
  PassRecord* activePass_ = nullptr;
  ID3DXEffectStateManager* stateManager_ = nullptr;
  bool recording_ = false;
  std::vector<size_t> recorded_;  // storage indices set while recording, each once
  std::list<ParameterBlockRecord> blockStore_;  // handles are addresses: a list never moves them
  // What only binding passes on a device that renders needs, made the first time it is needed
  // (most effects, and clones above all, never render through winsim).
  struct RenderingState {
    struct SavedBindings {
      bool active = false;
      IDirect3DVertexShader9* vertexShader = nullptr;
      IDirect3DPixelShader9* pixelShader = nullptr;
      IDirect3DBaseTexture9* textures[kSavedStages] = {};
      DWORD samplerStates[kSavedStages][14] = {};
    } saved;
    float constants[kConstantRegisters][4] = {};
  };
  RenderingState& Rendering();
  std::unique_ptr<RenderingState> rendering_;
};

// Creates an effect from its model on `device`; `pool` may be null. Shared parameters take the
// pool's storage when a live effect of the pool declares them with the same type.
HRESULT CreateEffect(IDirect3DDevice9* device, const model::Effect& effect, ID3DXEffectPool* pool,
                     ID3DXEffect** result);
HRESULT CreateEffect(IDirect3DDevice9* device, std::shared_ptr<const model::Effect> effect, ID3DXEffectPool* pool,
                     DWORD flags, ID3DXEffect** result);

}  // namespace winsim::d3dx9

// The effect's records and handles: building them from the model, finding them by handle, index,
// name or semantic, and describing them.
#include "d3dx9/effect.h"

#include <algorithm>
#include <cstring>
#include <strings.h>

#include "com/fault.h"
#include "d3d9/device.h"
#include "d3d9/trace.h"
#include "d3dx9/effect_pool.h"

namespace winsim::d3dx9 {
namespace {

bool IsNumeric(D3DXPARAMETER_TYPE type) { return type == D3DXPT_BOOL || type == D3DXPT_INT || type == D3DXPT_FLOAT; }

// Bytes of one element's numeric value (structs: their members').
UINT NumericBytes(const model::Parameter& p) {
  UINT one = 0;
  if (p.parameterClass == D3DXPC_STRUCT) {
    for (const model::Parameter& member : p.members) one += NumericBytes(member);
  } else if (IsNumeric(p.type)) {
    one = p.rows * p.columns * 4;
  }
  return one * (p.elements ? p.elements : 1);
}

// Slots of strings (or objects) in the tree.
UINT SlotCount(const model::Parameter& p, bool strings) {
  UINT one = 0;
  if (p.parameterClass == D3DXPC_STRUCT) {
    for (const model::Parameter& member : p.members) one += SlotCount(member, strings);
  } else if (!IsNumeric(p.type) && (p.type == D3DXPT_STRING) == strings && p.type != D3DXPT_VOID) {
    one = 1;
  }
  return one * (p.elements ? p.elements : 1);
}

// What D3DXPARAMETER_DESC::Bytes reports: numeric bytes, or a pointer's size per object.
UINT DescribedBytes(const model::Parameter& p, UINT elements) {
  UINT one = 0;
  if (p.parameterClass == D3DXPC_STRUCT) {
    for (const model::Parameter& member : p.members) one += DescribedBytes(member, member.elements);
  } else {
    one = IsNumeric(p.type) ? p.rows * p.columns * 4 : 4;
  }
  return one * (elements ? elements : 1);
}

// The initial bytes of a parameter: its own value, or for a struct without one its members'
// values, repeated for every element; padded with zeros to the parameter's size.
std::vector<BYTE> InitialValue(const model::Parameter& p) {
  std::vector<BYTE> bytes = p.value;
  if (bytes.empty() && p.parameterClass == D3DXPC_STRUCT) {
    std::vector<BYTE> one;
    for (const model::Parameter& member : p.members) {
      const std::vector<BYTE> part = InitialValue(member);
      one.insert(one.end(), part.begin(), part.end());
    }
    for (UINT i = 0; i < (p.elements ? p.elements : 1); ++i) bytes.insert(bytes.end(), one.begin(), one.end());
  }
  bytes.resize(NumericBytes(p), 0);
  return bytes;
}

// The identifier at the start of `path` and where it ends.
std::string Identifier(const char*& path) {
  const char* start = path;
  while (*path && *path != '.' && *path != '[' && *path != '@') ++path;
  return std::string(start, path);
}

ParameterRecord* ByName(const std::vector<ParameterRecord*>& scope, const std::string& name) {
  for (ParameterRecord* record : scope)
    if (record->name == name) return record;
  return nullptr;
}

}  // namespace

bool Contains(const ParameterRecord& outer, const ParameterRecord* inner) {
  for (const auto* list : {&outer.elementRecords, &outer.members}) {
    for (const ParameterRecord* child : *list)
      if (child == inner || Contains(*child, inner)) return true;
  }
  return false;
}

Effect::Effect(IDirect3DDevice9* device, std::shared_ptr<const model::Effect> effect, ID3DXEffectPool* pool,
               DWORD flags)
    : ComObject(com::Lifetime::Own, device, nullptr), device_(device), pool_(pool), flags_(flags),
      model_(std::move(effect)) {
  if (pool_) pool_->AddRef();
  d3d9::Device* winsimDevice = d3d9::AsDevice(device);
  name_ = winsimDevice ? winsimDevice->NextName("effect") : "effect";
  for (const model::Parameter& parameter : model_->parameters) parameters_.push_back(Build(parameter, false, true));
  for (const model::Technique& technique : model_->techniques) {
    TechniqueRecord& t = techniqueStore_.emplace_back();
    t.name = technique.name;
    t.source = &technique;
    t.annotations = BuildAnnotations(technique.annotations);
    for (const model::Pass& pass : technique.passes) {
      PassRecord& p = passStore_.emplace_back();
      p.name = pass.name;
      p.source = &pass;
      p.annotations = BuildAnnotations(pass.annotations);
      for (const model::RenderState& state : pass.renderStates)
        p.stateParameters.push_back(state.parameter.empty() ? nullptr : ByName(parameters_, state.parameter));
      Register(&p, Kind::Pass);
      t.passes.push_back(&p);
    }
    Register(&t, Kind::Technique);
    techniques_.push_back(&t);
  }
  for (const model::Function& function : model_->functions) {
    FunctionRecord& f = functionStore_.emplace_back();
    f.name = function.name;
    f.annotations = BuildAnnotations(function.annotations);
    Register(&f, Kind::Function);
    functions_.push_back(&f);
  }
  // A new effect has its first technique selected.
  current_ = techniques_.empty() ? nullptr : techniques_.front();
}

Effect::~Effect() {
  if (activePass_ || begun_) {
    if (d3d9::Device* device = d3d9::AsDevice(device_)) device->PopEffectPass(this);
  }
  RestoreBindings(false);
  ReleaseShaderObjects();
  storage_.clear();  // releases the objects of storage no other effect shares
  if (stateManager_) stateManager_->Release();
  if (pool_) pool_->Release();
}

ParameterRecord* Effect::Build(const model::Parameter& shape, bool annotation, bool shareable) {
  auto storage = std::make_shared<ParameterStorage>();
  storage->bytes = InitialValue(shape);
  storage->texts.assign(SlotCount(shape, true), std::string());
  for (size_t i = 0; i < storage->texts.size() && i < shape.strings.size(); ++i) storage->texts[i] = shape.strings[i];
  storage->objects.assign(SlotCount(shape, false), nullptr);
  if (shareable && (shape.flags & D3DX_PARAMETER_SHARED)) {
    if (EffectPool* pool = AsEffectPool(pool_)) storage = pool->Share(shape, storage);
  }
  storage_.push_back(storage);
  Cursor cursor{storage->bytes.data(), storage->texts.data(), storage->objects.data()};
  ParameterRecord* record = Make(shape, shape.elements, annotation, cursor);
  record->annotations = BuildAnnotations(shape.annotations);
  return record;
}

ParameterRecord* Effect::Make(const model::Parameter& shape, UINT elements, bool annotation, Cursor& cursor) {
  ParameterRecord& r = parameterStore_.emplace_back();
  r.name = shape.name;
  r.semantic = shape.semantic;
  r.parameterClass = shape.parameterClass;
  r.type = shape.type;
  r.rows = shape.rows;
  r.columns = shape.columns;
  r.elements = elements;
  r.flags = shape.flags | (annotation ? D3DX_PARAMETER_ANNOTATION : 0);
  r.bytes = DescribedBytes(shape, elements);
  r.storage = storage_.size() - 1;  // Build added the storage it is filling
  r.data = cursor.data;
  Register(&r, Kind::Parameter);
  if (elements) {
    for (UINT i = 0; i < elements; ++i) r.elementRecords.push_back(Make(shape, 0, annotation, cursor));
  } else if (shape.parameterClass == D3DXPC_STRUCT) {
    for (const model::Parameter& member : shape.members)
      r.members.push_back(Make(member, member.elements, annotation, cursor));
  } else if (IsNumeric(shape.type)) {
    cursor.data += shape.rows * shape.columns * 4;
  } else if (shape.type == D3DXPT_STRING) {
    r.text = cursor.text++;
  } else if (shape.type != D3DXPT_VOID) {
    r.object = cursor.object++;
  }
  return &r;
}

std::vector<ParameterRecord*> Effect::BuildAnnotations(const std::vector<model::Parameter>& annotations) {
  std::vector<ParameterRecord*> records;
  for (const model::Parameter& annotation : annotations) records.push_back(Build(annotation, true, false));
  return records;
}

bool Effect::Is(D3DXHANDLE handle, Kind kind) const {
  if (!handle) return false;
  auto found = handles_.find(handle);
  return found != handles_.end() && found->second == kind;
}

ParameterRecord* Effect::FindForWrite(D3DXHANDLE handle) {
  ParameterRecord* record = FindParameter(handle);
  if (record && recording_ && std::find(recorded_.begin(), recorded_.end(), record->storage) == recorded_.end())
    recorded_.push_back(record->storage);
  if (record && d3d9::TracesParameter(record->name)) d3d9::TraceLine("SetParameter " + name_ + " " + record->name);
  return record;
}

ParameterRecord* Effect::FindParameter(D3DXHANDLE handle) const {
  if (!handle) return nullptr;
  if (Is(handle, Kind::Parameter)) return reinterpret_cast<ParameterRecord*>(const_cast<char*>(handle));
  if (handles_.count(handle)) return nullptr;  // a technique, pass or function is not a name
  return FindParameterPath(parameters_, handle);
}

// "name", "name.member", "name[2]", "name[2].member", "name@annotation".
ParameterRecord* Effect::FindParameterPath(const std::vector<ParameterRecord*>& scope, const char* path) const {
  ParameterRecord* record = ByName(scope, Identifier(path));
  while (record && *path) {
    if (*path == '[') {
      char* end = nullptr;
      const unsigned long index = std::strtoul(path + 1, &end, 10);
      if (!end || *end != ']' || index >= record->elementRecords.size()) return nullptr;
      record = record->elementRecords[index];
      path = end + 1;
    } else if (*path == '.') {
      ++path;
      record = ByName(record->members, Identifier(path));
    } else {  // '@'
      ++path;
      return ByName(record->annotations, path);
    }
  }
  return record;
}

TechniqueRecord* Effect::FindTechnique(D3DXHANDLE handle) const {
  if (!handle) return nullptr;
  if (Is(handle, Kind::Technique)) return reinterpret_cast<TechniqueRecord*>(const_cast<char*>(handle));
  if (handles_.count(handle)) return nullptr;
  for (TechniqueRecord* technique : techniques_)
    if (!technique->name.empty() && technique->name == handle) return technique;
  return nullptr;
}

const std::vector<ParameterRecord*>* Effect::AnnotationsOf(D3DXHANDLE object) const {
  if (!object) return nullptr;
  auto found = handles_.find(object);
  if (found != handles_.end()) {
    switch (found->second) {
      case Kind::Parameter: return &reinterpret_cast<const ParameterRecord*>(object)->annotations;
      case Kind::Technique: return &reinterpret_cast<const TechniqueRecord*>(object)->annotations;
      case Kind::Pass: return &reinterpret_cast<const PassRecord*>(object)->annotations;
      case Kind::Function: return &reinterpret_cast<const FunctionRecord*>(object)->annotations;
      case Kind::Block: return nullptr;
    }
  }
  if (ParameterRecord* parameter = FindParameterPath(parameters_, object)) return &parameter->annotations;
  if (TechniqueRecord* technique = FindTechnique(object)) return &technique->annotations;
  return nullptr;
}

HRESULT STDMETHODCALLTYPE Effect::GetDesc(D3DXEFFECT_DESC* desc) {
  if (HRESULT hr = Fault("ID3DXEffect::GetDesc")) return hr;
  if (!desc) return D3DERR_INVALIDCALL;
  desc->Creator = model_->creator.c_str();
  desc->Parameters = UINT(parameters_.size());
  desc->Techniques = UINT(techniques_.size());
  desc->Functions = UINT(functions_.size());
  return D3D_OK;
}

HRESULT STDMETHODCALLTYPE Effect::GetParameterDesc(D3DXHANDLE parameter, D3DXPARAMETER_DESC* desc) {
  if (HRESULT hr = Fault("ID3DXEffect::GetParameterDesc")) return hr;
  ParameterRecord* r = FindParameter(parameter);
  if (!desc || !r) return D3DERR_INVALIDCALL;
  desc->Name = r->name.c_str();
  desc->Semantic = r->semantic.empty() ? nullptr : r->semantic.c_str();
  desc->Class = r->parameterClass;
  desc->Type = r->type;
  desc->Rows = r->rows;
  desc->Columns = r->columns;
  desc->Elements = r->elements;
  desc->Annotations = UINT(r->annotations.size());
  desc->StructMembers = UINT(r->elements ? r->elementRecords.front()->members.size() : r->members.size());
  desc->Flags = r->flags;
  desc->Bytes = r->bytes;
  return D3D_OK;
}

HRESULT STDMETHODCALLTYPE Effect::GetTechniqueDesc(D3DXHANDLE technique, D3DXTECHNIQUE_DESC* desc) {
  if (HRESULT hr = Fault("ID3DXEffect::GetTechniqueDesc")) return hr;
  TechniqueRecord* t = FindTechnique(technique);
  if (!desc || !t) return D3DERR_INVALIDCALL;
  desc->Name = t->name.empty() ? nullptr : t->name.c_str();  // unnamed techniques have no name
  desc->Passes = UINT(t->passes.size());
  desc->Annotations = UINT(t->annotations.size());
  return D3D_OK;
}

HRESULT STDMETHODCALLTYPE Effect::GetPassDesc(D3DXHANDLE pass, D3DXPASS_DESC* desc) {
  if (HRESULT hr = Fault("ID3DXEffect::GetPassDesc")) return hr;
  PassRecord* p = FindPass(pass);
  if (!desc || !p) return D3DERR_INVALIDCALL;
  desc->Name = p->name.empty() ? nullptr : p->name.c_str();
  desc->Annotations = UINT(p->annotations.size());
  const std::vector<DWORD>& vs = p->source->vertexShader;
  const std::vector<DWORD>& ps = p->source->pixelShader;
  desc->pVertexShaderFunction = vs.empty() ? nullptr : vs.data();
  desc->pPixelShaderFunction = ps.empty() ? nullptr : ps.data();
  return D3D_OK;
}

HRESULT STDMETHODCALLTYPE Effect::GetFunctionDesc(D3DXHANDLE function, D3DXFUNCTION_DESC* desc) {
  if (!desc || !Is(function, Kind::Function)) return D3DERR_INVALIDCALL;
  const auto* f = reinterpret_cast<const FunctionRecord*>(function);
  desc->Name = f->name.c_str();
  desc->Annotations = UINT(f->annotations.size());
  return D3D_OK;
}

D3DXHANDLE STDMETHODCALLTYPE Effect::GetParameter(D3DXHANDLE parent, UINT index) {
  if (!parent) return index < parameters_.size() ? reinterpret_cast<D3DXHANDLE>(parameters_[index]) : nullptr;
  ParameterRecord* r = FindParameter(parent);
  if (!r || r->elements || index >= r->members.size()) return nullptr;
  return reinterpret_cast<D3DXHANDLE>(r->members[index]);
}

D3DXHANDLE STDMETHODCALLTYPE Effect::GetParameterByName(D3DXHANDLE parent, LPCSTR name) {
  if (!name) return parent && FindParameter(parent) ? parent : nullptr;
  if (!parent) return reinterpret_cast<D3DXHANDLE>(FindParameterPath(parameters_, name));
  ParameterRecord* r = FindParameter(parent);
  if (!r) return nullptr;
  return reinterpret_cast<D3DXHANDLE>(FindParameterPath(r->members, name));
}

D3DXHANDLE STDMETHODCALLTYPE Effect::GetParameterBySemantic(D3DXHANDLE parent, LPCSTR semantic) {
  if (!semantic) return nullptr;
  const std::vector<ParameterRecord*>* scope = &parameters_;
  if (parent) {
    ParameterRecord* r = FindParameter(parent);
    if (!r) return nullptr;
    scope = &r->members;
  }
  // Semantics compare without regard to case, as HLSL's do.
  for (ParameterRecord* record : *scope)
    if (!record->semantic.empty() && strcasecmp(record->semantic.c_str(), semantic) == 0)
      return reinterpret_cast<D3DXHANDLE>(record);
  return nullptr;
}

D3DXHANDLE STDMETHODCALLTYPE Effect::GetParameterElement(D3DXHANDLE parameter, UINT index) {
  ParameterRecord* r = FindParameter(parameter);
  if (!r || index >= r->elementRecords.size()) return nullptr;
  return reinterpret_cast<D3DXHANDLE>(r->elementRecords[index]);
}

D3DXHANDLE STDMETHODCALLTYPE Effect::GetTechnique(UINT index) {
  return index < techniques_.size() ? reinterpret_cast<D3DXHANDLE>(techniques_[index]) : nullptr;
}

D3DXHANDLE STDMETHODCALLTYPE Effect::GetTechniqueByName(LPCSTR name) {
  if (!name) return nullptr;
  for (TechniqueRecord* technique : techniques_)
    if (!technique->name.empty() && technique->name == name) return reinterpret_cast<D3DXHANDLE>(technique);
  return nullptr;
}

D3DXHANDLE STDMETHODCALLTYPE Effect::GetPass(D3DXHANDLE technique, UINT index) {
  TechniqueRecord* t = FindTechnique(technique);
  if (!t || index >= t->passes.size()) return nullptr;
  return reinterpret_cast<D3DXHANDLE>(t->passes[index]);
}

D3DXHANDLE STDMETHODCALLTYPE Effect::GetPassByName(D3DXHANDLE technique, LPCSTR name) {
  TechniqueRecord* t = FindTechnique(technique);
  if (!t || !name) return nullptr;
  for (PassRecord* pass : t->passes)
    if (!pass->name.empty() && pass->name == name) return reinterpret_cast<D3DXHANDLE>(pass);
  return nullptr;
}

D3DXHANDLE STDMETHODCALLTYPE Effect::GetFunction(UINT index) {
  return index < functions_.size() ? reinterpret_cast<D3DXHANDLE>(functions_[index]) : nullptr;
}

D3DXHANDLE STDMETHODCALLTYPE Effect::GetFunctionByName(LPCSTR name) {
  if (!name) return nullptr;
  for (FunctionRecord* function : functions_)
    if (function->name == name) return reinterpret_cast<D3DXHANDLE>(function);
  return nullptr;
}

D3DXHANDLE STDMETHODCALLTYPE Effect::GetAnnotation(D3DXHANDLE object, UINT index) {
  const std::vector<ParameterRecord*>* annotations = AnnotationsOf(object);
  if (!annotations || index >= annotations->size()) return nullptr;
  return reinterpret_cast<D3DXHANDLE>((*annotations)[index]);
}

D3DXHANDLE STDMETHODCALLTYPE Effect::GetAnnotationByName(D3DXHANDLE object, LPCSTR name) {
  const std::vector<ParameterRecord*>* annotations = AnnotationsOf(object);
  if (!annotations || !name) return nullptr;
  return reinterpret_cast<D3DXHANDLE>(ByName(*annotations, name));
}

HRESULT CreateEffect(IDirect3DDevice9* device, std::shared_ptr<const model::Effect> effect, ID3DXEffectPool* pool,
                     DWORD flags, ID3DXEffect** result) {
  if (result) *result = nullptr;
  if (!device || !effect || !result) return D3DERR_INVALIDCALL;
  try {
    *result = new Effect(device, std::move(effect), pool, flags);
  } catch (...) {
    return E_OUTOFMEMORY;
  }
  return D3D_OK;
}

HRESULT CreateEffect(IDirect3DDevice9* device, const model::Effect& effect, ID3DXEffectPool* pool,
                     ID3DXEffect** result) {
  if (result) *result = nullptr;
  std::shared_ptr<const model::Effect> copy;
  try {
    copy = std::make_shared<const model::Effect>(effect);
  } catch (...) {
    return E_OUTOFMEMORY;
  }
  return CreateEffect(device, std::move(copy), pool, 0, result);
}

}  // namespace winsim::d3dx9

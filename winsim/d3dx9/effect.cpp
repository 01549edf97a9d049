// The effect's records and handles: making them from the effect's shared description, finding
// them by handle, index, name or semantic, and describing them.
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

// The identifier at the start of `path` and where it ends.
std::string Identifier(const char*& path) {
  // Scans up to the first '.', '[' or '@' or the end, and leaves `path` there for the caller to go
  // on from. For example, "lights[2].color" returns "lights" and leaves `path` at "[2].color".
  const char* start = path;
  while (*path && *path != '.' && *path != '[' && *path != '@') ++path;
  return std::string(start, path);
}

// A linear scan where the first record with the name wins. A default RecordList has no numbers, so
// its begin and end are equal and the result is null.
ParameterRecord* ByName(const RecordList<ParameterRecord>& scope, const std::string& name) {
  for (ParameterRecord* record : scope)
    if (record->name == name) return record;
  return nullptr;
}

// Whether `handle` is the address of one of `records`.
template <class Record>
bool Holds(const std::vector<Record>& records, D3DXHANDLE handle) {
  // A handle counts only if it lies inside the vector's buffer and on a record boundary. For
  // example, with 64-byte records starting at 1000, 1064 is a record and 1070 is not. This holds
  // only because the record vectors never reallocate after construction.
  const auto at = reinterpret_cast<uintptr_t>(handle), first = reinterpret_cast<uintptr_t>(records.data());
  return at >= first && at < first + records.size() * sizeof(Record) && (at - first) % sizeof(Record) == 0;
}

}  // namespace

// `data` is null when the storage has no numeric bytes; otherwise it points `byteOffset` bytes
// into them. `text` and `object` point at one slot, or are null for kNoSlot. The RecordLists and
// the name references point into `info`, so the layout must outlive the record; the effect keeps
// it in `layout_`.
ParameterRecord::ParameterRecord(const ParameterInfo& info, ParameterRecord* records, ParameterStorage& storage)
    : ParameterShape(info.shape), name(*info.name), semantic(*info.semantic),
      data(storage.bytes.empty() ? nullptr : storage.bytes.data() + info.byteOffset),
      text(info.textSlot == ParameterInfo::kNoSlot ? nullptr : storage.texts.data() + info.textSlot),
      object(info.objectSlot == ParameterInfo::kNoSlot ? nullptr : storage.objects.data() + info.objectSlot),
      elementRecords(records, info.elements), members(records, info.members), annotations(records, info.annotations) {}

// Each render state's parameter number becomes a pointer into the parameter records, or null when
// the state takes no parameter. The pointer stays valid because MakeRecords reserves the parameter
// vector first.
PassRecord::PassRecord(const PassInfo& info, ParameterRecord* parameters)
    : name(info.source->name), annotations(parameters, info.annotations), source(info.source) {
  for (uint32_t parameter : info.stateParameters)
    stateParameters.push_back(parameter == ParameterInfo::kNoSlot ? nullptr : parameters + parameter);
}

TechniqueRecord::TechniqueRecord(const TechniqueInfo& info, ParameterRecord* parameters, PassRecord* passes)
    : name(info.source->name), annotations(parameters, info.annotations), passes(passes, info.passes),
      source(info.source) {}

FunctionRecord::FunctionRecord(const FunctionInfo& info, ParameterRecord* parameters)
    : name(info.source->name), annotations(parameters, info.annotations) {}

bool Contains(const ParameterRecord& outer, const ParameterRecord* inner) {
  for (const auto* list : {&outer.elementRecords, &outer.members}) {
    for (const ParameterRecord* child : *list)
      if (child == inner || Contains(*child, inner)) return true;
  }
  return false;
}

// The order matters. The layout gives the storage sizes, the records point into the storage, and
// `current_` points into the records.
Effect::Effect(IDirect3DDevice9* device, std::shared_ptr<const model::Effect> effect, ID3DXEffectPool* pool,
               DWORD flags)
    : ComObject(com::Lifetime::Own, device, nullptr), device_(device), pool_(pool), flags_(flags),
      model_(std::move(effect)) {
  if (pool_) pool_->AddRef();
  layout_ = BuildLayout(model_);
  MakeStorage(nullptr);
  MakeRecords();
  // A new effect has its first technique selected.
  current_ = techniques_.empty() ? nullptr : &techniques_.front();
}

// The clone builds its own storage and records from the shared layout, in the same order as the
// source. The source's current technique therefore maps by index: if `current_` minus
// `techniques_.data()` is 2 in the source, the clone selects its own `techniques_[2]`.
Effect::Effect(IDirect3DDevice9* device, const Effect& source)
    : ComObject(com::Lifetime::Own, device, nullptr), device_(device), pool_(source.pool_), flags_(source.flags_),
      model_(source.model_), layout_(source.layout_) {
  if (pool_) pool_->AddRef();
  MakeStorage(&source);
  MakeRecords();
  if (source.current_) current_ = &techniques_[source.current_ - source.techniques_.data()];
}

// Runs once per storage slot of the layout, so `storage_[i]` lines up with the layout's slot i. A
// clone copies the source's values; a new effect takes the layout's initial bytes and texts.
// Object slots always start null.
void Effect::MakeStorage(const Effect* source) {
  const std::vector<StorageInfo>& layout = layout_->storage;
  // One element is allocated for every slot, even those the pool will supply; the pooled ones are
  // then left unused.
  ownStorage_ = std::make_unique<ParameterStorage[]>(layout.size());
  storage_.reserve(layout.size());
  for (size_t i = 0; i < layout.size(); ++i) {
    const StorageInfo& info = layout[i];
    ParameterStorage* storage = &ownStorage_[i];
    // Only a shareable slot, with a pool that AsEffectPool accepts, goes through the pool.
    EffectPool* pool = info.shareable ? AsEffectPool(pool_) : nullptr;
    std::shared_ptr<ParameterStorage> fresh;
    // A pooled slot is filled in a fresh shared allocation first, which is then offered to the
    // pool.
    if (pool) storage = (fresh = std::make_shared<ParameterStorage>()).get();
    storage->objects.assign(info.objects, nullptr);
    if (source) {
      storage->CopyValues(*source->storage_[i]);
    } else {
      storage->bytes.assign(info.bytes.begin(), info.bytes.end());
      storage->texts.assign(info.texts.begin(), info.texts.end());
    }
    if (pool) {
      // Share hands back either `fresh` or storage the pool already holds for this shape. In the
      // second case a clone still copies the source's values, unless that storage is the source's
      // own (a clone in the same pool), where copying would only copy onto itself.
      std::shared_ptr<ParameterStorage>& shared = sharedStorage_.emplace_back(pool->Share(*info.shape, fresh));
      storage = shared.get();
      // Storage the pool holds for another declaration takes a clone's source's values too.
      if (source && shared != fresh && storage != source->storage_[i]) storage->CopyValues(*source->storage_[i]);
    }
    storage_.push_back(storage);
  }
}

// The name comes from the device's NextName when it is a winsim device, else it is plain "effect".
void Effect::MakeRecords() {
  d3d9::Device* winsimDevice = d3d9::AsDevice(device_);
  name_ = winsimDevice ? winsimDevice->NextName("effect") : "effect";
  const EffectLayout& layout = *layout_;
  // Every vector is reserved before it is filled, because records keep `data()` pointers to
  // records that may not exist yet, and handles are addresses. A reallocation would leave both
  // dangling.
  parameterRecords_.reserve(layout.parameters.size());
  for (const ParameterInfo& info : layout.parameters)
    parameterRecords_.emplace_back(info, parameterRecords_.data(), *storage_[info.shape.storage]);
  parameters_ = RecordList<ParameterRecord>(parameterRecords_.data(), layout.topLevel);
  passes_.reserve(layout.passes.size());
  for (const PassInfo& info : layout.passes) passes_.emplace_back(info, parameterRecords_.data());
  techniques_.reserve(layout.techniques.size());
  for (const TechniqueInfo& info : layout.techniques)
    techniques_.emplace_back(info, parameterRecords_.data(), passes_.data());
  functions_.reserve(layout.functions.size());
  for (const FunctionInfo& info : layout.functions) functions_.emplace_back(info, parameterRecords_.data());
}

// Teardown runs in order. First the device drops this effect's pass if one is begun or active.
// Then the saved bindings are let go without being applied and the shader objects are released,
// before the storage and, last, the state manager and pool references.
Effect::~Effect() {
  if (activePass_ || begun_) {
    if (d3d9::Device* device = d3d9::AsDevice(device_)) device->PopEffectPass(this);
  }
  RestoreBindings(false);
  ReleaseShaderObjects();
  // Releases the objects of the storage no other effect shares.
  storage_.clear();
  // Dropping the shared pointers leaves the pool's storage alive for any other effect still using
  // it.
  sharedStorage_.clear();
  ownStorage_.reset();
  if (stateManager_) stateManager_->Release();
  if (pool_) pool_->Release();
}

// Names never pass, since a string's address is not inside any record vector. A block handle is
// found by scanning the list, and a deleted block stops being one.
bool Effect::Is(D3DXHANDLE handle, Kind kind) const {
  if (!handle) return false;
  switch (kind) {
    case Kind::Parameter: return Holds(parameterRecords_, handle);
    case Kind::Technique: return Holds(techniques_, handle);
    case Kind::Pass: return Holds(passes_, handle);
    case Kind::Function: return Holds(functions_, handle);
    case Kind::Block:
      for (const ParameterBlockRecord& block : blockStore_)
        if (reinterpret_cast<D3DXHANDLE>(&block) == handle) return !block.deleted;
      return false;
  }
  return false;
}

// Tries each kind in turn; true if any of them holds the handle.
bool Effect::IsRecord(D3DXHANDLE handle) const {
  for (Kind kind : {Kind::Parameter, Kind::Technique, Kind::Pass, Kind::Function, Kind::Block})
    if (Is(handle, kind)) return true;
  return false;
}

// While a block records, the parameter's storage index is added to `recorded_` once, whatever the
// number of writes. Parameters selected by TracesParameter also get a trace line.
ParameterRecord* Effect::FindForWrite(D3DXHANDLE handle) {
  ParameterRecord* record = FindParameter(handle);
  if (record && recording_ && std::find(recorded_.begin(), recorded_.end(), record->storage) == recorded_.end())
    recorded_.push_back(record->storage);
  if (record && d3d9::TracesParameter(record->name)) d3d9::TraceLine("SetParameter " + name_ + " " + record->name);
  return record;
}

// Any non-parameter record is rejected rather than read as a string. Anything else is taken as a
// path from the top-level parameters.
ParameterRecord* Effect::FindParameter(D3DXHANDLE handle) const {
  if (!handle) return nullptr;
  if (Is(handle, Kind::Parameter)) return reinterpret_cast<ParameterRecord*>(const_cast<char*>(handle));
  if (IsRecord(handle)) return nullptr;  // a technique, pass or function is not a name
  return FindParameterPath(parameters_, handle);
}

// "name", "name.member", "name[2]", "name[2].member", "name@annotation".
ParameterRecord* Effect::FindParameterPath(const RecordList<ParameterRecord>& scope, const char* path) const {
  // The leading identifier is looked up among the top-level (or given) scope. Each loop step then
  // narrows the record by one suffix. For example, "lights[2].color" goes lights, then element 2,
  // then member color.
  ParameterRecord* record = ByName(scope, Identifier(path));
  while (record && *path) {
    if (*path == '[') {
      char* end = nullptr;
      const unsigned long index = std::strtoul(path + 1, &end, 10);
      // Fails on a missing ']' or an index past the elements. A record that is not an array has no
      // element records, so any index fails.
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

// Like FindParameter, but by exact technique name. Unnamed techniques never match, and the first
// of any duplicate names wins.
TechniqueRecord* Effect::FindTechnique(D3DXHANDLE handle) const {
  if (!handle) return nullptr;
  if (Is(handle, Kind::Technique)) return reinterpret_cast<TechniqueRecord*>(const_cast<char*>(handle));
  if (IsRecord(handle)) return nullptr;
  for (const TechniqueRecord& technique : techniques_)
    if (!technique.name.empty() && technique.name == handle) return const_cast<TechniqueRecord*>(&technique);
  return nullptr;
}

// Record handles are tried first and blocks have no annotations. A name is tried as a parameter
// path before a technique name, so a parameter shadows a technique of the same name. Passes and
// functions are reachable only by handle.
bool Effect::AnnotationsOf(D3DXHANDLE object, RecordList<ParameterRecord>& annotations) const {
  if (!object) return false;
  if (Is(object, Kind::Parameter)) {
    annotations = reinterpret_cast<const ParameterRecord*>(object)->annotations;
  } else if (Is(object, Kind::Technique)) {
    annotations = reinterpret_cast<const TechniqueRecord*>(object)->annotations;
  } else if (Is(object, Kind::Pass)) {
    annotations = reinterpret_cast<const PassRecord*>(object)->annotations;
  } else if (Is(object, Kind::Function)) {
    annotations = reinterpret_cast<const FunctionRecord*>(object)->annotations;
  } else if (Is(object, Kind::Block)) {
    return false;
  } else if (ParameterRecord* parameter = FindParameterPath(parameters_, object)) {
    annotations = parameter->annotations;
  } else if (TechniqueRecord* technique = FindTechnique(object)) {
    annotations = technique->annotations;
  } else {
    return false;
  }
  return true;
}

HRESULT STDMETHODCALLTYPE Effect::GetDesc(D3DXEFFECT_DESC* desc) {
  // A nonzero result from Fault is returned before the arguments are checked.
  if (HRESULT hr = Fault("ID3DXEffect::GetDesc")) return hr;
  if (!desc) return D3DERR_INVALIDCALL;
  // The pointer stays valid while the effect holds the model.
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
  // An empty semantic is reported as null.
  desc->Semantic = r->semantic.empty() ? nullptr : r->semantic.c_str();
  desc->Class = r->parameterClass;
  desc->Type = r->type;
  desc->Rows = r->rows;
  desc->Columns = r->columns;
  desc->Elements = r->elements;
  desc->Annotations = UINT(r->annotations.size());
  // An array record holds elements, not members, so for a struct array this reports the first
  // element's member count.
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
  // Unlike the other Desc methods, this one has no Fault check and accepts only function handles,
  // not names.
  if (!desc || !Is(function, Kind::Function)) return D3DERR_INVALIDCALL;
  const auto* f = reinterpret_cast<const FunctionRecord*>(function);
  desc->Name = f->name.c_str();
  desc->Annotations = UINT(f->annotations.size());
  return D3D_OK;
}

D3DXHANDLE STDMETHODCALLTYPE Effect::GetParameter(D3DXHANDLE parent, UINT index) {
  // A null parent indexes the top-level parameters. Arrays have no members here, so an array
  // parent gives null and its elements must come from GetParameterElement.
  if (!parent) return index < parameters_.size() ? reinterpret_cast<D3DXHANDLE>(parameters_[index]) : nullptr;
  ParameterRecord* r = FindParameter(parent);
  if (!r || r->elements || index >= r->members.size()) return nullptr;
  return reinterpret_cast<D3DXHANDLE>(r->members[index]);
}

D3DXHANDLE STDMETHODCALLTYPE Effect::GetParameterByName(D3DXHANDLE parent, LPCSTR name) {
  // A null name returns the parent itself when it resolves, else null.
  if (!name) return parent && FindParameter(parent) ? parent : nullptr;
  if (!parent) return reinterpret_cast<D3DXHANDLE>(FindParameterPath(parameters_, name));
  ParameterRecord* r = FindParameter(parent);
  if (!r) return nullptr;
  // The path is resolved relative to the parent's members, so "color" under a light struct finds
  // its member.
  return reinterpret_cast<D3DXHANDLE>(FindParameterPath(r->members, name));
}

D3DXHANDLE STDMETHODCALLTYPE Effect::GetParameterBySemantic(D3DXHANDLE parent, LPCSTR semantic) {
  // Only one level is searched, the top level or the parent's direct members; the first
  // case-insensitive match wins.
  if (!semantic) return nullptr;
  RecordList<ParameterRecord> scope = parameters_;
  if (parent) {
    ParameterRecord* r = FindParameter(parent);
    if (!r) return nullptr;
    scope = r->members;
  }
  // Semantics compare without regard to case, as HLSL's do.
  for (ParameterRecord* record : scope)
    if (!record->semantic.empty() && strcasecmp(record->semantic.c_str(), semantic) == 0)
      return reinterpret_cast<D3DXHANDLE>(record);
  return nullptr;
}

D3DXHANDLE STDMETHODCALLTYPE Effect::GetParameterElement(D3DXHANDLE parameter, UINT index) {
  ParameterRecord* r = FindParameter(parameter);
  // The index is checked against the element records; a record that is not an array has none.
  if (!r || index >= r->elementRecords.size()) return nullptr;
  return reinterpret_cast<D3DXHANDLE>(r->elementRecords[index]);
}

D3DXHANDLE STDMETHODCALLTYPE Effect::GetTechnique(UINT index) {
  return index < techniques_.size() ? reinterpret_cast<D3DXHANDLE>(&techniques_[index]) : nullptr;
}

// Only techniques are searched; unnamed ones never match.
D3DXHANDLE STDMETHODCALLTYPE Effect::GetTechniqueByName(LPCSTR name) {
  if (!name) return nullptr;
  for (const TechniqueRecord& technique : techniques_)
    if (!technique.name.empty() && technique.name == name) return reinterpret_cast<D3DXHANDLE>(&technique);
  return nullptr;
}

D3DXHANDLE STDMETHODCALLTYPE Effect::GetPass(D3DXHANDLE technique, UINT index) {
  // `technique` may be a handle or a technique name.
  TechniqueRecord* t = FindTechnique(technique);
  if (!t || index >= t->passes.size()) return nullptr;
  return reinterpret_cast<D3DXHANDLE>(t->passes[index]);
}

D3DXHANDLE STDMETHODCALLTYPE Effect::GetPassByName(D3DXHANDLE technique, LPCSTR name) {
  TechniqueRecord* t = FindTechnique(technique);
  if (!t || !name) return nullptr;
  // Unnamed passes never match; the first of any duplicate names wins.
  for (PassRecord* pass : t->passes)
    if (!pass->name.empty() && pass->name == name) return reinterpret_cast<D3DXHANDLE>(pass);
  return nullptr;
}

D3DXHANDLE STDMETHODCALLTYPE Effect::GetFunction(UINT index) {
  return index < functions_.size() ? reinterpret_cast<D3DXHANDLE>(&functions_[index]) : nullptr;
}

D3DXHANDLE STDMETHODCALLTYPE Effect::GetFunctionByName(LPCSTR name) {
  if (!name) return nullptr;
  // Unlike the technique and pass lookups, functions with empty names are not skipped.
  for (const FunctionRecord& function : functions_)
    if (function.name == name) return reinterpret_cast<D3DXHANDLE>(&function);
  return nullptr;
}

D3DXHANDLE STDMETHODCALLTYPE Effect::GetAnnotation(D3DXHANDLE object, UINT index) {
  RecordList<ParameterRecord> annotations;
  // Out-of-range indexes and handles without annotations both give null.
  if (!AnnotationsOf(object, annotations) || index >= annotations.size()) return nullptr;
  return reinterpret_cast<D3DXHANDLE>(annotations[index]);
}

D3DXHANDLE STDMETHODCALLTYPE Effect::GetAnnotationByName(D3DXHANDLE object, LPCSTR name) {
  RecordList<ParameterRecord> annotations;
  if (!AnnotationsOf(object, annotations) || !name) return nullptr;
  // The name is matched exactly against the object's direct annotations only, with no path syntax.
  return reinterpret_cast<D3DXHANDLE>(ByName(annotations, name));
}

HRESULT CreateEffect(IDirect3DDevice9* device, std::shared_ptr<const model::Effect> effect, ID3DXEffectPool* pool,
                     DWORD flags, ID3DXEffect** result) {
  // `*result` is cleared first, so every failure leaves it null.
  if (result) *result = nullptr;
  if (!device || !effect || !result) return D3DERR_INVALIDCALL;
  try {
    *result = new Effect(device, std::move(effect), pool, flags);
  } catch (...) {
    // Any exception thrown while the effect is built is reported as E_OUTOFMEMORY.
    return E_OUTOFMEMORY;
  }
  return D3D_OK;
}

HRESULT CreateEffect(IDirect3DDevice9* device, const model::Effect& effect, ID3DXEffectPool* pool,
                     ID3DXEffect** result) {
  if (result) *result = nullptr;
  std::shared_ptr<const model::Effect> copy;
  try {
    // The model is copied into a shared allocation, and the effect is created with no creation
    // flags.
    copy = std::make_shared<const model::Effect>(effect);
  } catch (...) {
    return E_OUTOFMEMORY;
  }
  return CreateEffect(device, std::move(copy), pool, 0, result);
}

}  // namespace winsim::d3dx9

// The host application's 25 exported functions, answering from the host's object lists.
// An index out of range answers zero, an empty name or the identity, never a crash.
#include "simhost/host_exports.h"
#include "simhost/host_state.h"

using simhost::HostNow;
using simhost::HostObject;

namespace {

// The sign is checked before the cast to size_t, so index -1 fails the test instead of wrapping to
// a huge unsigned value; any miss gives null.
HostObject* Model(int index) {
  auto& list = HostNow().models;
  return index >= 0 && static_cast<size_t>(index) < list.size() ? list[index].get() : nullptr;
}

// Same bounds rule as Model, over the accessory list.
HostObject* Accessory(int index) {
  auto& list = HostNow().accessories;
  return index >= 0 && static_cast<size_t>(index) < list.size() ? list[index].get() : nullptr;
}

// Element i goes to row i/4, column i%4, so the 16 values fill rows in order; for example, i = 6
// lands in m[1][2].
D3DMATRIX ToD3D(const simhost::Matrix& m) {
  D3DMATRIX out;
  for (int i = 0; i < 16; ++i) out.m[i / 4][i % 4] = m[i];
  return out;
}

// Records the call with its name and index, then reads the float through a pointer to member; the
// eight ExpGetAcs value getters differ only in name and field, and each answers 0 for an unknown
// index.
template <class Field>
float AcsValue(const char* name, int index, Field field) {
  HostNow().calls.Add(name, index);
  HostObject* object = Accessory(index);
  return object ? object->scene.*field : 0.0f;
}

}  // namespace

// Each export adds itself to the call record before answering, so the record lists the plug-in's
// queries in the order they came.
int ExpGetPmdNum() {
  HostNow().calls.Add("ExpGetPmdNum");
  return static_cast<int>(HostNow().models.size());
}

// An unknown index answers -1 here, while the order getter answers 0.
int ExpGetPmdID(int index) {
  HostNow().calls.Add("ExpGetPmdID", index);
  HostObject* object = Model(index);
  return object ? object->scene.id : -1;
}

int ExpGetPmdOrder(int index) {
  HostNow().calls.Add("ExpGetPmdOrder", index);
  HostObject* object = Model(index);
  return object ? object->scene.order : 0;
}

bool ExpGetPmdDisp(int index) {
  HostNow().calls.Add("ExpGetPmdDisp", index);
  HostObject* object = Model(index);
  return object && object->scene.shown;
}

// The count comes from boneNames, but ExpGetPmdBoneWorldMat bounds its index by scene.bones, so
// each list is checked on its own and neither is read past its end.
int ExpGetPmdBoneNum(int index) {
  HostNow().calls.Add("ExpGetPmdBoneNum", index);
  HostObject* object = Model(index);
  return object ? static_cast<int>(object->boneNames.size()) : 0;
}

// The pointer refers into the object's own string, so it is only good while that name is unchanged
// and the object is still in the list.
const char* ExpGetPmdBoneName(int index, int bone) {
  HostNow().calls.Add("ExpGetPmdBoneName", index, bone);
  HostObject* object = Model(index);
  if (!object || bone < 0 || static_cast<size_t>(bone) >= object->boneNames.size()) return "";
  return object->boneNames[bone].c_str();
}

D3DMATRIX ExpGetPmdBoneWorldMat(int index, int bone) {
  HostNow().calls.Add("ExpGetPmdBoneWorldMat", index, bone);
  HostObject* object = Model(index);
  if (!object || bone < 0 || static_cast<size_t>(bone) >= object->scene.bones.size()) {
    return ToD3D(simhost::kIdentity);
  }
  return ToD3D(object->scene.bones[bone].world);
}

int ExpGetPmdMorphNum(int index) {
  HostNow().calls.Add("ExpGetPmdMorphNum", index);
  HostObject* object = Model(index);
  return object ? static_cast<int>(object->morphNames.size()) : 0;
}

const char* ExpGetPmdMorphName(int index, int morph) {
  HostNow().calls.Add("ExpGetPmdMorphName", index, morph);
  HostObject* object = Model(index);
  if (!object || morph < 0 || static_cast<size_t>(morph) >= object->morphNames.size()) return "";
  return object->morphNames[morph].c_str();
}

// The value is bounded by scene.morphs, while the count and names come from morphNames.
float ExpGetPmdMorphValue(int index, int morph) {
  HostNow().calls.Add("ExpGetPmdMorphValue", index, morph);
  HostObject* object = Model(index);
  if (!object || morph < 0 || static_cast<size_t>(morph) >= object->scene.morphs.size()) return 0;
  return object->scene.morphs[morph].value;
}

int ExpGetAcsNum() {
  HostNow().calls.Add("ExpGetAcsNum");
  return static_cast<int>(HostNow().accessories.size());
}

int ExpGetAcsID(int index) {
  HostNow().calls.Add("ExpGetAcsID", index);
  HostObject* object = Accessory(index);
  return object ? object->scene.id : -1;
}

int ExpGetAcsOrder(int index) {
  HostNow().calls.Add("ExpGetAcsOrder", index);
  HostObject* object = Accessory(index);
  return object ? object->scene.order : 0;
}

bool ExpGetAcsDisp(int index) {
  HostNow().calls.Add("ExpGetAcsDisp", index);
  HostObject* object = Accessory(index);
  return object && object->scene.shown;
}

// An unknown accessory gets the identity matrix, not zeros.
D3DMATRIX ExpGetAcsWorldMat(int index) {
  HostNow().calls.Add("ExpGetAcsWorldMat", index);
  HostObject* object = Accessory(index);
  return ToD3D(object ? object->scene.world : simhost::kIdentity);
}

float ExpGetAcsX(int index) { return AcsValue("ExpGetAcsX", index, &simhost::SceneObject::x); }
float ExpGetAcsY(int index) { return AcsValue("ExpGetAcsY", index, &simhost::SceneObject::y); }
float ExpGetAcsZ(int index) { return AcsValue("ExpGetAcsZ", index, &simhost::SceneObject::z); }
float ExpGetAcsRx(int index) { return AcsValue("ExpGetAcsRx", index, &simhost::SceneObject::rx); }
float ExpGetAcsRy(int index) { return AcsValue("ExpGetAcsRy", index, &simhost::SceneObject::ry); }
float ExpGetAcsRz(int index) { return AcsValue("ExpGetAcsRz", index, &simhost::SceneObject::rz); }
float ExpGetAcsSi(int index) { return AcsValue("ExpGetAcsSi", index, &simhost::SceneObject::si); }
float ExpGetAcsTr(int index) { return AcsValue("ExpGetAcsTr", index, &simhost::SceneObject::tr); }

// A negative count counts as 0. Example: count 3 with repeatScene sets requested 3 and remaining
// 2; with repeatScene false, remaining is 0 while requested stays 3; count -5 sets both to 0.
void ExpSetRenderRepeatCount(int count) {
  simhost::HostState& host = HostNow();
  host.calls.Add("ExpSetRenderRepeatCount", count);
  // The frame drawer reads the request after OnBeginScene; the first repetition has count-1 after it.
  host.repeatRequested = count > 0 ? count : 0;
  host.repeatRemaining = count > 0 && host.repeatScene ? count - 1 : 0;
}

// Reports what remains, so right after ExpSetRenderRepeatCount(3) it answers 2.
int ExpGetRenderRepeatCount() {
  HostNow().calls.Add("ExpGetRenderRepeatCount");
  return HostNow().repeatRemaining;
}

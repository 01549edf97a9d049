// The values of one top-level parameter (or annotation) and everything below it. Effects hold it
// through a shared pointer so that an effect pool can hand the same storage to every effect that
// declares the same shared parameter.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "winsim/d3dx9.h"

namespace winsim::d3dx9 {

struct ParameterStorage {
  ParameterStorage() = default;
  ParameterStorage(const ParameterStorage&) = delete;
  ParameterStorage& operator=(const ParameterStorage&) = delete;
  // The objects (textures, shaders) are referenced while stored.
  ~ParameterStorage() {
    for (IUnknown* object : objects)
      if (object) object->Release();
  }

  // Copies another storage's values, referencing its objects and releasing the replaced ones.
  void CopyValues(const ParameterStorage& other) {
    bytes = other.bytes;
    texts = other.texts;
    for (size_t i = 0; i < objects.size() && i < other.objects.size(); ++i) {
      if (other.objects[i]) other.objects[i]->AddRef();
      if (objects[i]) objects[i]->Release();
      objects[i] = other.objects[i];
    }
  }

  std::vector<BYTE> bytes;
  std::vector<std::string> texts;
  std::vector<IUnknown*> objects;
};

}  // namespace winsim::d3dx9

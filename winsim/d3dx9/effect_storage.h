// The values of one top-level parameter (or annotation) and everything below it. Effects hold it
// through a shared pointer so that an effect pool can hand the same storage to every effect that
// declares the same shared parameter. The values of most parameters (up to a 4x4 matrix, one
// string, one object) sit inside the storage itself, so that making an effect's storage (a clone's
// above all) takes few allocations.
#pragma once

#include <memory>
#include <string>

#include <boost/container/small_vector.hpp>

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

  boost::container::small_vector<BYTE, 64> bytes;
  boost::container::small_vector<std::string, 1> texts;
  boost::container::small_vector<IUnknown*, 1> objects;
};

}  // namespace winsim::d3dx9

// A small owning pointer for COM objects: one reference per ComPtr, taken on copy and given
// back on destruction, so Direct3D and D3DX objects cannot leak through an early return.
#pragma once

#include <cstddef>
#include <utility>

template <class T>
class ComPtr {
 public:
  ComPtr() = default;
  ComPtr(std::nullptr_t) {}
  // Shares the object: the caller keeps its own reference.
  explicit ComPtr(T* object) : object_(object) { AddRefIfAny(); }
  ComPtr(const ComPtr& other) : object_(other.object_) { AddRefIfAny(); }
  ComPtr(ComPtr&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}
  ~ComPtr() { Reset(); }

  ComPtr& operator=(const ComPtr& other) {
    ComPtr(other).Swap(*this);
    return *this;
  }
  ComPtr& operator=(ComPtr&& other) noexcept {
    ComPtr(std::move(other)).Swap(*this);
    return *this;
  }
  ComPtr& operator=(std::nullptr_t) {
    Reset();
    return *this;
  }

  T* Get() const { return object_; }
  T* operator->() const { return object_; }
  explicit operator bool() const { return object_ != nullptr; }

  // Releases the held reference, if any.
  void Reset() {
    if (T* old = std::exchange(object_, nullptr)) old->Release();
  }
  // Takes over a reference the caller owns (as returned by a Create function).
  void Attach(T* object) {
    Reset();
    object_ = object;
  }
  // Hands the reference to the caller without releasing it.
  T* Detach() { return std::exchange(object_, nullptr); }
  // For out-parameters: drops what is held and lets the callee store a new reference.
  T** ReleaseAndGetAddressOf() {
    Reset();
    return &object_;
  }

  void Swap(ComPtr& other) noexcept { std::swap(object_, other.object_); }

  friend bool operator==(const ComPtr& a, const ComPtr& b) { return a.object_ == b.object_; }
  friend bool operator==(const ComPtr& a, std::nullptr_t) { return a.object_ == nullptr; }

 private:
  void AddRefIfAny() {
    if (object_) object_->AddRef();
  }

  T* object_ = nullptr;
};

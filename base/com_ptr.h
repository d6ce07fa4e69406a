// ComPtr: holds exactly one reference to a reference-counted object and gives it back when it
// goes out of scope, so every way out of a function releases what it acquired.
//
// The one rule: a ComPtr made from a raw pointer takes over a reference the caller already holds
// (the pointer a creating call returned); ComPtr<T>::Share takes a new one. Copies take a new
// reference each.
#pragma once

#include <utility>

namespace base {

template <class T>
class ComPtr {
 public:
  ComPtr() = default;
  explicit ComPtr(T* object) : object_(object) {}
  // A holder of a new reference on `object` (which may be null).
  static ComPtr Share(T* object) {
    if (object != nullptr) object->AddRef();
    return ComPtr(object);
  }
  ~ComPtr() { Reset(); }
  ComPtr(const ComPtr& other) : ComPtr(Share(other.object_)) {}
  ComPtr(ComPtr&& other) noexcept : object_(other.Detach()) {}
  ComPtr& operator=(ComPtr other) noexcept {
    std::swap(object_, other.object_);
    return *this;
  }

  T* Get() const { return object_; }
  T* operator->() const { return object_; }
  explicit operator bool() const { return object_ != nullptr; }
  // Output slot for a creating call; any held reference is released first.
  T** Out() {
    Reset();
    return &object_;
  }
  // Hands the held reference to the caller.
  T* Detach() { return std::exchange(object_, nullptr); }
  // A new reference for a caller's out pointer; this holder keeps its own.
  T* ShareOut() const {
    if (object_ != nullptr) object_->AddRef();
    return object_;
  }
  void Reset() {
    if (object_ != nullptr) std::exchange(object_, nullptr)->Release();
  }

 private:
  T* object_ = nullptr;
};

}  // namespace base

// A pointer that holds one reference on a reference-counted interface.
#pragma once

#include <utility>

namespace softdevice {

template <class T>
class RefPtr {
 public:
  RefPtr() = default;
  // Takes a new reference on `object` (which may be null).
  explicit RefPtr(T* object) : object_(object) {
    if (object_) object_->AddRef();
  }
  RefPtr(const RefPtr& other) : RefPtr(other.object_) {}
  RefPtr(RefPtr&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}
  RefPtr& operator=(RefPtr other) noexcept {
    std::swap(object_, other.object_);
    return *this;
  }
  ~RefPtr() {
    if (object_) object_->Release();
  }

  T* get() const { return object_; }
  // Hands out a new reference for a caller's out pointer.
  T* share() const {
    if (object_) object_->AddRef();
    return object_;
  }

 private:
  T* object_ = nullptr;
};

}  // namespace softdevice

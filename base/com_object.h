// ComObject: the one implementation of IUnknown's three operations for the reference-counted
// objects this system makes (the software device's objects, the sprite renderer, test doubles).
//
// Derived may declare, publicly, any of these to change the defaults:
//   static bool AnswersInterface(REFIID riid);   // besides IID_IUnknown; default: nothing else
//   static constexpr bool kClearsOutOnRefusal;   // default true: a refused query writes null to
//                                                // the out pointer (and a null out pointer is
//                                                // refused first); false: the out pointer is
//                                                // left as it was
//   void OnFirstReference();                     // the count went from 0 to 1; default: nothing
//   void OnLastReference();                      // the count went back to 0; default: delete
// An unbalanced Release at a count of 0 is ignored rather than corrupting the object.
#pragma once

#include "api/win32.h"

namespace base {

template <class Derived, class Interface>
class ComObject : public Interface {
 public:
  HRESULT QueryInterface(REFIID riid, void** object) override {
    const bool answers = riid == IID_IUnknown || Derived::AnswersInterface(riid);
    if constexpr (Derived::kClearsOutOnRefusal) {
      if (object == nullptr) return E_INVALIDARG;
      *object = nullptr;
      if (!answers) return E_NOINTERFACE;
    } else {
      if (!answers) return E_NOINTERFACE;
      if (object == nullptr) return E_INVALIDARG;
    }
    AddRef();
    *object = static_cast<Interface*>(static_cast<Derived*>(this));
    return S_OK;
  }

  ULONG AddRef() override {
    if (refs_++ == 0) static_cast<Derived*>(this)->OnFirstReference();
    return refs_;
  }

  ULONG Release() override {
    if (refs_ == 0) return 0;
    if (--refs_ > 0) return refs_;
    static_cast<Derived*>(this)->OnLastReference();  // may destroy this object
    return 0;
  }

  static bool AnswersInterface(REFIID) { return false; }
  static constexpr bool kClearsOutOnRefusal = true;
  void OnFirstReference() {}
  void OnLastReference() { delete static_cast<Derived*>(this); }

 protected:
  // The creator's reference (1), or none for objects that live inside an owner (0).
  explicit ComObject(ULONG initialCount = 1) : refs_(initialCount) {}
  ~ComObject() = default;
  ULONG References() const { return refs_; }

 private:
  ULONG refs_;
};

}  // namespace base

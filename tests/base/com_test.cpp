// ComObject and ComPtr: the reference rules every device object, the sprite renderer and the
// holders in the loader rely on.
#include <gtest/gtest.h>

#include "base/com_object.h"
#include "base/com_ptr.h"

namespace {

// An identifier other than IID_IUnknown: Counted refuses it, while Polite accepts it through
// AnswersInterface.
constexpr IID kOtherIid{0x12345678, 1, 2, {3, 4, 5, 6, 7, 8, 9, 10}};

// The counters outlive the objects they count, so a test can still read them after OnLastReference
// has deleted its object.
struct Events {
  int first = 0, last = 0, deleted = 0;
};

// An object that counts its hooks and its destruction.
class Counted final : public base::ComObject<Counted, IUnknown> {
 public:
  // The initial count goes straight to ComObject. With 0, the first AddRef fires OnFirstReference.
  // With 1, the count already holds the creator's reference.
  Counted(Events& events, ULONG initial) : ComObject(initial), events_(events) {}
  ~Counted() { ++events_.deleted; }
  void OnFirstReference() { ++events_.first; }
  // The hook deletes the object, so a Counted that reaches it must have come from new.
  void OnLastReference() {
    ++events_.last;
    delete this;
  }
  ULONG Count() const { return References(); }

 private:
  Events& events_;
};

// Answers one more identifier and leaves the out pointer alone when it refuses.
class Polite final : public base::ComObject<Polite, IUnknown> {
 public:
  static bool AnswersInterface(REFIID riid) { return riid == kOtherIid; }
  static constexpr bool kClearsOutOnRefusal = false;
};

// Trace from 0: AddRef gives 1 and fires the first hook once. AddRef gives 2 with no hook. Release
// gives 1, then Release gives 0, which fires the last hook and deletes the object.
TEST(ComObject, HooksRunOnTheFirstAndLastReferenceAndAnUnbalancedReleaseIsIgnored) {
  Events events;
  auto* object = new Counted(events, 0);
  EXPECT_EQ(object->AddRef(), 1u);
  EXPECT_EQ(object->AddRef(), 2u);
  EXPECT_EQ(events.first, 1);
  EXPECT_EQ(object->Release(), 1u);
  EXPECT_EQ(events.last, 0);
  EXPECT_EQ(object->Release(), 0u);
  EXPECT_EQ(events.last, 1);
  EXPECT_EQ(events.deleted, 1);

  Events held;
  // If this Release reached the hook, it would delete a stack object.
  Counted kept(held, 0);  // owned elsewhere: a Release at 0 must not reach the hook
  EXPECT_EQ(kept.Release(), 0u);
  EXPECT_EQ(held.last, 0);
}

TEST(ComObject, QueryInterfaceRefusalsFollowEachObjectsRule) {
  Events events;
  auto* object = new Counted(events, 1);
  // The out pointer starts non-null, so clearing it can be seen.
  void* out = &events;
  EXPECT_EQ(object->QueryInterface(kOtherIid, &out), E_NOINTERFACE);
  EXPECT_EQ(out, nullptr) << "the default rule clears the out pointer";
  // For Counted, a null out pointer is refused with E_INVALIDARG even for an identifier it
  // answers.
  EXPECT_EQ(object->QueryInterface(IID_IUnknown, nullptr), E_INVALIDARG);
  EXPECT_EQ(object->QueryInterface(kOtherIid, nullptr), E_INVALIDARG) << "a null out pointer is refused first";
  ASSERT_EQ(object->QueryInterface(IID_IUnknown, &out), S_OK);
  EXPECT_EQ(out, static_cast<IUnknown*>(object));
  // A successful QueryInterface adds a reference, taking the count from 1 to 2. The two Releases
  // below bring it to 0 and delete the object.
  EXPECT_EQ(object->Count(), 2u);
  object->Release();
  object->Release();
  EXPECT_EQ(events.deleted, 1);

  auto* polite = new Polite;
  out = &events;
  const IID unknown{9, 9, 9, {9}};
  EXPECT_EQ(polite->QueryInterface(unknown, &out), E_NOINTERFACE);
  EXPECT_EQ(out, &events) << "this object leaves the out pointer alone";
  // With a null out pointer Polite still reports E_NOINTERFACE, so it checks the identifier before
  // the pointer.
  EXPECT_EQ(polite->QueryInterface(unknown, nullptr), E_NOINTERFACE) << "the identifier is checked first";
  EXPECT_EQ(polite->QueryInterface(kOtherIid, nullptr), E_INVALIDARG);
  ASSERT_EQ(polite->QueryInterface(kOtherIid, &out), S_OK);
  // Counts of 1 and then 0 after one successful query mean Polite starts at 1.
  EXPECT_EQ(polite->Release(), 1u);
  EXPECT_EQ(polite->Release(), 0u);
}

// Trace: adopt 1, Share 2, copy 3, move 3, ShareOut 4, Release 3, reset 2. Detach keeps 2, its
// Release gives 1, and adopted's destruction at the closing brace gives 0.
TEST(ComPtr, AdoptsSharesCopiesAndGivesBackExactlyOneReferenceEach) {
  Events events;
  auto* object = new Counted(events, 1);  // the creator's reference
  {
    base::ComPtr<Counted> adopted(object);
    EXPECT_EQ(object->Count(), 1u) << "a raw pointer is taken over, not counted again";
    base::ComPtr<Counted> shared = base::ComPtr<Counted>::Share(object);
    EXPECT_EQ(object->Count(), 2u);
    base::ComPtr<Counted> copy = shared;
    EXPECT_EQ(object->Count(), 3u);
    base::ComPtr<Counted> moved = std::move(copy);
    EXPECT_FALSE(copy);
    EXPECT_EQ(object->Count(), 3u);
    Counted* out = moved.ShareOut();
    EXPECT_EQ(object->Count(), 4u);
    out->Release();
    shared = base::ComPtr<Counted>();
    EXPECT_EQ(object->Count(), 2u);
    Counted* detached = moved.Detach();
    EXPECT_EQ(object->Count(), 2u);
    detached->Release();
  }
  EXPECT_EQ(events.deleted, 1);

  base::ComPtr<Counted> slot(new Counted(events, 1));
  // The held object drops from 1 to 0 and is deleted, which leaves a null slot for a creation call
  // to fill.
  Counted** out = slot.Out();  // releases what it held before handing out the slot
  EXPECT_EQ(events.deleted, 2);
  EXPECT_EQ(*out, nullptr);
}

}  // namespace

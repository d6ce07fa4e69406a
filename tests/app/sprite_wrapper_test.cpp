// CD3DSprite: the class-wide engine, loading with its result-to-message table, the drawing
// parameters and the arguments a draw hands to the shared renderer.
#include "app/sprite_wrapper.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "platform/softdevice/soft_config.h"
#include "tests/support/image_files.h"
#include "tests/support/soft_device.h"

namespace {

// Records every Draw; stands in for the shared renderer.
class RecordingRenderer final : public sprite::SpriteRenderer {
 public:
  // One recorded Draw. The rect and the three vectors are copied out of the caller's pointers, so
  // the later checks do not depend on storage the sprite may reuse.
  struct DrawCall {
    IDirect3DTexture8* texture;
    RECT rect;
    sprite::Vec2 scaling, center, translation;
    float rotation;
    D3DCOLOR color;
  };
  HRESULT QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
  // AddRef and Release only count and never delete, because the recorder is a fixture member and
  // not a heap object.
  ULONG AddRef() override { return ++refs; }
  ULONG Release() override { return --refs; }
  HRESULT GetDevice(IDirect3DDevice8**) override { return E_NOTIMPL; }
  HRESULT Begin() override { return S_OK; }
  HRESULT Draw(IDirect3DTexture8* texture, const RECT* rect, const sprite::Vec2* scaling, const sprite::Vec2* center,
               float rotation, const sprite::Vec2* translation, D3DCOLOR color) override {
    // Dereferences rect, scaling, center and translation unconditionally, so the sprite must pass
    // all four non-null. A null texture is still recorded, then refused with D3DERR_INVALIDCALL.
    draws.push_back({texture, *rect, *scaling, *center, *translation, rotation, color});
    return texture ? S_OK : D3DERR_INVALIDCALL;
  }
  HRESULT DrawTransform(IDirect3DTexture8*, const RECT*, const sprite::Mat4*, D3DCOLOR) override { return E_NOTIMPL; }
  HRESULT End() override { return S_OK; }

  ULONG refs = 1;
  std::vector<DrawCall> draws;
};

// The class-wide fields are process-wide; every test starts from "nothing recorded".
class SpriteTest : public testing::Test {
 protected:
  // Clearing the class fields before each test keeps an engine left by one test from making the
  // next test's InitEngine raise kPreviousCalled.
  void SetUp() override { ForgetEngine(); }
  void TearDown() override {
    sprite_.Unload();
    // ReleaseEngine runs only when the renderer is not the recorder. The recorder is a fixture
    // member that InitEngine never created.
    if (app::CD3DSprite::s_pRenderer != &recorder_) app::CD3DSprite::ReleaseEngine();
    // Clearing again afterwards matters because ReleaseEngine leaves the device recorded, as the
    // first test shows, and device_ dies with the fixture.
    ForgetEngine();
  }
  static void ForgetEngine() {
    app::CD3DSprite::s_pDevice = nullptr;
    app::CD3DSprite::s_pRenderer = nullptr;
  }
  // A real device for loading, with the recording renderer for drawing.
  void UseRecorder() {
    // Skips InitEngine. Loading goes through the real device while draws land in recorder_, so a
    // test can load files and inspect the exact draw arguments.
    app::CD3DSprite::s_pDevice = device_.get();
    app::CD3DSprite::s_pRenderer = &recorder_;
  }
  std::string ImageFile(int width, int height) {
    // Each pixel is 0x10000 * x + y, so x sits above bit 16 and y below. For example, pixel (3, 5)
    // is 0x30005.
    return WriteTempFile("sprite_image.bmp", MakeBmp32(width, height, [](int x, int y) { return 0x10000u * x + y; }));
  }

  // Members are destroyed in reverse order, so sprite_ goes before recorder_ and device_.
  TestDevice device_;
  RecordingRenderer recorder_;
  app::CD3DSprite sprite_;
};

// Returns the message of an app::Exception thrown by action, or "(nothing raised)". Other
// exception types propagate to gtest, which reports them as failures.
std::string RaisedText(const std::function<void()>& action) {
  try {
    action();
  } catch (const app::Exception& e) {
    return e.message;
  }
  return "(nothing raised)";
}

// The tests compare whole strings, so any change of wording, spacing or line breaks in the
// wrapper's texts must be mirrored here.
constexpr const char* kPreviousCalled =
    "<CD3DSprite::InitEngine Error>\nCD3DSprite::InitEngine() previous called, It must be called only once.";
constexpr const char* kNoEngine =
    "<CD3DSprite::textureCreate Error>\n void CD3DSprite::InitEngine(LPDIRECT3DDEVICE8 pDevice) must be called "
    "before initializing objects.";

TEST_F(SpriteTest, InitEngineOnceCreatesTheRendererAndASecondCallRaises) {
  // Snapshot of the soft device's live objects. Equality at the end shows that ReleaseEngine freed
  // the renderer InitEngine made.
  const long live = softdevice::LiveObjects();
  ASSERT_EQ(app::CD3DSprite::InitEngine(device_.get()), S_OK);
  EXPECT_EQ(app::CD3DSprite::s_pDevice, device_.get());
  ASSERT_NE(app::CD3DSprite::s_pRenderer, nullptr);
  EXPECT_EQ(RaisedText([&] { app::CD3DSprite::InitEngine(device_.get()); }), kPreviousCalled);
  app::CD3DSprite::ReleaseEngine();
  EXPECT_EQ(app::CD3DSprite::s_pRenderer, nullptr);
  EXPECT_EQ(app::CD3DSprite::s_pDevice, device_.get()) << "the device stays recorded";
  // ReleaseEngine clears only the renderer. The still-recorded device alone is enough for
  // InitEngine to refuse again.
  EXPECT_EQ(RaisedText([&] { app::CD3DSprite::InitEngine(device_.get()); }), kPreviousCalled);
  // The renderer is now null, and that is enough for loading to raise kNoEngine even though the
  // device is still set.
  EXPECT_EQ(RaisedText([&] { sprite_.LoadFromImage("logo.jpg", 0); }), kNoEngine) << "after ReleaseEngine";
  EXPECT_EQ(softdevice::LiveObjects(), live);
}

TEST_F(SpriteTest, UnmappedCreationFailureIsReturnedAndLeavesTheDeviceRecorded) {
  softdevice::InjectFault(softdevice::Fault::GetDeviceCaps, {D3DERR_NOTAVAILABLE});
  // GetDeviceCaps failing with a code that has no text is returned rather than raised. The device
  // is recorded before the failure, so a repeat call is still refused.
  EXPECT_EQ(app::CD3DSprite::InitEngine(device_.get()), D3DERR_NOTAVAILABLE);
  EXPECT_EQ(app::CD3DSprite::s_pRenderer, nullptr);
  EXPECT_EQ(RaisedText([&] { app::CD3DSprite::InitEngine(device_.get()); }), kPreviousCalled);
  EXPECT_EQ(RaisedText([&] { sprite_.LoadFromImage("logo.jpg", 0); }), kNoEngine);
}

TEST_F(SpriteTest, MappedCreationFailuresRaiseTheirTexts) {
  EXPECT_EQ(RaisedText([] { app::CD3DSprite::InitEngine(nullptr); }),
            "<CD3DSprite::spriteCreate Error>\n The method call is invalid.\n For example, a method's parameter may "
            "have an invalid value.");
  // Empties the fields left by the failed first call, so the second InitEngine is not refused as a
  // repeat.
  ForgetEngine();
  softdevice::InjectFault(softdevice::Fault::GetDeviceCaps, {E_OUTOFMEMORY});
  EXPECT_EQ(RaisedText([&] { app::CD3DSprite::InitEngine(device_.get()); }),
            "<CD3DSprite::spriteCreate Error>\n Direct3D could not allocate sufficient memory to complete the call.");
}

TEST_F(SpriteTest, LoadBeforeInitEngineRaises) {
  EXPECT_EQ(RaisedText([&] { sprite_.Load("logo.jpg", 0); }), kNoEngine);
}

// Load resets parameters set before it: scale 1, rotation 0, opaque white, not centered. It builds
// one frame spanning the image, with rotationCenter at half its size, so 256x128 gives (128, 64).
TEST_F(SpriteTest, LoadGivesOneFrameAndResetParameters) {
  UseRecorder();
  sprite_.rotation = 2.0f;
  sprite_.centered = true;
  sprite_.color = 0x80FFFFFFu;
  sprite_.Load(ImageFile(256, 128).c_str(), 0);
  ASSERT_NE(sprite_.pTexture, nullptr);
  EXPECT_EQ(sprite_.imageInfo.width, 256u);
  EXPECT_EQ(sprite_.imageInfo.height, 128u);
  ASSERT_EQ(sprite_.frameCount, 1);
  EXPECT_EQ(sprite_.pFrames[0].left, 0);
  EXPECT_EQ(sprite_.pFrames[0].top, 0);
  EXPECT_EQ(sprite_.pFrames[0].right, 256);
  EXPECT_EQ(sprite_.pFrames[0].bottom, 128);
  EXPECT_EQ(sprite_.rotationCenter.x, 128.0f);
  EXPECT_EQ(sprite_.rotationCenter.y, 64.0f);
  EXPECT_EQ(sprite_.scale.x, 1.0f);
  EXPECT_EQ(sprite_.scale.y, 1.0f);
  EXPECT_EQ(sprite_.rotation, 0.0f);
  EXPECT_EQ(sprite_.color, 0xFFFFFFFFu);
  EXPECT_FALSE(sprite_.centered);
}

// The live count is unchanged after two loads and an Unload, so the second Load freed the first
// texture and frame table. Unload nulls both pointers but leaves frameCount at 1.
TEST_F(SpriteTest, ReloadingReplacesTextureAndFramesWithoutLeaks) {
  UseRecorder();
  const long live = softdevice::LiveObjects();
  sprite_.Load(ImageFile(16, 8).c_str(), 0);
  sprite_.Load(ImageFile(32, 4).c_str(), 0);
  EXPECT_EQ(sprite_.pFrames[0].right, 32);
  EXPECT_EQ(sprite_.pFrames[0].bottom, 4);
  sprite_.Unload();
  EXPECT_EQ(sprite_.pTexture, nullptr);
  EXPECT_EQ(sprite_.pFrames, nullptr);
  EXPECT_EQ(sprite_.frameCount, 1) << "Unload keeps the count";
  EXPECT_EQ(softdevice::LiveObjects(), live);
}

// Worked numbers: 100x50 at scale 2 covers 200x100. Centered on (400, 300), the translation is 400
// - 100 = 300 and 300 - 50 = 250, and the center handed over is half the scaled size, (100, 50).
TEST_F(SpriteTest, CenteredDrawKeepsTheImageCentreOnThePosition) {
  UseRecorder();
  sprite_.Load(ImageFile(100, 50).c_str(), 0);
  sprite_.centered = true;
  sprite_.scale = sprite::Vec2{2.0f, 2.0f};
  sprite_.rotation = 0.5f;
  sprite_.color = 0xFF808080u;
  ASSERT_EQ(sprite_.Draw(400.0f, 300.0f, 0), S_OK);
  ASSERT_EQ(recorder_.draws.size(), 1u);
  const auto& call = recorder_.draws[0];
  EXPECT_EQ(call.texture, sprite_.pTexture);
  EXPECT_EQ(call.rect.right, 100);
  EXPECT_EQ(call.rect.bottom, 50);
  EXPECT_EQ(call.translation.x, 300.0f);
  EXPECT_EQ(call.translation.y, 250.0f);
  EXPECT_EQ(call.center.x, 100.0f);
  EXPECT_EQ(call.center.y, 50.0f);
  EXPECT_EQ(call.scaling.x, 2.0f);
  EXPECT_EQ(call.rotation, 0.5f);
  EXPECT_EQ(call.color, 0xFF808080u);

  // Uncentered, the position passes through unchanged as the translation.
  sprite_.centered = false;
  ASSERT_EQ(sprite_.Draw(10.0f, 20.0f, 0), S_OK);
  EXPECT_EQ(recorder_.draws[1].translation.x, 10.0f);
  EXPECT_EQ(recorder_.draws[1].translation.y, 20.0f);
}

// Draw checks the index against the frame table before touching the renderer. With no table, or
// index 1 or -1 on a one-frame table, it returns D3DERR_INVALIDCALL and nothing is recorded.
TEST_F(SpriteTest, FrameIndexOutsideTheTableIsRefusedWithoutReadingIt) {
  UseRecorder();
  EXPECT_EQ(sprite_.Draw(0, 0, 0), D3DERR_INVALIDCALL) << "no frame table yet";
  sprite_.Load(ImageFile(8, 8).c_str(), 0);
  EXPECT_EQ(sprite_.Draw(0, 0, 1), D3DERR_INVALIDCALL);
  EXPECT_EQ(sprite_.Draw(0, 0, -1), D3DERR_INVALIDCALL);
  EXPECT_TRUE(recorder_.draws.empty());
}

TEST_F(SpriteTest, MissingFileRaisesNothingAndLeavesNoTexture) {
  // Uses the real renderer from InitEngine. A missing file leaves no texture, yet one zero-sized
  // frame is built, so the draw passes the frame check and fails in the renderer.
  ASSERT_EQ(app::CD3DSprite::InitEngine(device_.get()), S_OK);
  sprite_.Load(TempPath("no_logo_here.jpg").c_str(), 0);
  EXPECT_EQ(sprite_.pTexture, nullptr);
  EXPECT_EQ(sprite_.frameCount, 1);
  EXPECT_EQ(sprite_.pFrames[0].right, 0) << "built from the all-zero image info";
  EXPECT_EQ(sprite_.Draw(400.0f, 300.0f, 0), D3DERR_INVALIDCALL) << "the renderer refuses a draw without texture";
}

// One row of the load-failure table. The name doubles as the test suffix and as the printed value
// via operator<<.
struct LoadFailure {
  const char* name;
  HRESULT code;         // what the texture creation fails with
  const char* message;  // null: returned, not raised
};
std::ostream& operator<<(std::ostream& out, const LoadFailure& c) { return out << c.name; }

class LoadFromImageResult : public SpriteTest, public testing::WithParamInterface<LoadFailure> {};

TEST_P(LoadFromImageResult, RaisesTheMatchingTextOrReturnsTheResult) {
  const LoadFailure& c = GetParam();
  UseRecorder();
  const std::string file = ImageFile(8, 8);
  // The first Load succeeds so there is an old texture. The fault is injected only afterwards, so
  // it hits the reload's creation.
  sprite_.Load(file.c_str(), 0);
  ASSERT_NE(sprite_.pTexture, nullptr);
  softdevice::InjectFault(softdevice::Fault::CreateTexture, {c.code});
  if (c.message) {
    EXPECT_EQ(RaisedText([&] { sprite_.LoadFromImage(file.c_str(), 0); }), c.message);
  } else {
    EXPECT_EQ(sprite_.LoadFromImage(file.c_str(), 0), c.code);
  }
  // Null in both the raised and the returned case, so the old texture is released before the new
  // creation is tried.
  EXPECT_EQ(sprite_.pTexture, nullptr) << "the old texture is dropped first";
}

// Five mapped codes raise their text under the LoadFromImage heading. E_FAIL has no text and comes
// back as the return value.
INSTANTIATE_TEST_SUITE_P(
    Table, LoadFromImageResult,
    testing::Values(
        LoadFailure{"not_available", D3DERR_NOTAVAILABLE,
                    "<CD3DSprite::LoadFromImage Error>\nThis device does not support the queried technique."},
        LoadFailure{"out_of_video_memory", D3DERR_OUTOFVIDEOMEMORY,
                    "<CD3DSprite::LoadFromImage Error>\nDirect3D does not have enough display memory to perform the "
                    "operation."},
        LoadFailure{"invalid_call", D3DERR_INVALIDCALL,
                    "<CD3DSprite::LoadFromImage Error>\nThe method call is invalid.\n For example, a method's "
                    "parameter may have an invalid value."},
        LoadFailure{"invalid_data", imageio::LOADERR_INVALIDDATA,
                    "<CD3DSprite::LoadFromImage Error>\nThe data is invalid."},
        LoadFailure{"out_of_memory", E_OUTOFMEMORY,
                    "<CD3DSprite::LoadFromImage Error>\nDirect3D could not allocate sufficient memory to complete "
                    "the call"},
        LoadFailure{"unmapped_failure", E_FAIL, nullptr}),
    [](const testing::TestParamInfo<LoadFailure>& info) { return std::string(info.param.name); });

// Five plain text bytes that no image reader accepts give the same invalid-data text as an
// injected LOADERR_INVALIDDATA.
TEST_F(SpriteTest, ImageNoReaderAcceptsRaisesInvalidData) {
  UseRecorder();
  const Bytes words{'h', 'e', 'l', 'l', 'o'};
  const std::string file = WriteTempFile("not_an_image.jpg", words);
  EXPECT_EQ(RaisedText([&] { sprite_.LoadFromImage(file.c_str(), 0); }),
            "<CD3DSprite::LoadFromImage Error>\nThe data is invalid.");
}

}  // namespace

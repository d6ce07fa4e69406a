/*
 * Tests the sprite renderer against the software device: creation and reference counting,
 * interface queries, Begin/End pairing, the render and texture-stage states it sets and restores,
 * rectangle checks, when it turns on blending, and the pixels it writes. Each fixture opens a
 * device under a named profile, "modern" or "no-blend", and its TearDown requires the device to
 * come back with no reference kept. State tests pair SetCallerState, which puts values that differ
 * from the sprite's on the device, with Snapshot, taken before and after a draw or inside Begin.
 * Pixel tests clear the back buffer, draw between BeginScene and EndScene, and compare
 * ReadBackBuffer with colours masked to their low 24 bits.
 */
#include "sprite/sprite_renderer.h"

#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/soft_device.h"

namespace {

// Same dimensions as the back buffer Open asks for; pixel (x, y) sits at index y * kBufferWidth +
// x.
constexpr UINT kBufferWidth = 40;
constexpr UINT kBufferHeight = 32;

// A device with a small X8R8G8B8 back buffer under a chosen profile; at the end every texture and
// the device must be given back with no reference kept.
class SpriteDeviceTest : public PlatformTest {
 protected:
  void Open(const char* profile) {
    // Builds the test device under the named profile with the buffer dimensions and format above;
    // device_ is the device it holds, with no reference of its own.
    testDevice_.emplace(DeviceSetup{profile, 200, 200, kBufferWidth, kBufferHeight, D3DFMT_X8R8G8B8});
    device_ = testDevice_->get();
    ASSERT_NE(device_, nullptr);
  }
  void TearDown() override {
    if (testDevice_) {
      // The device's final release must return 0; reset then drops the rest of the test device.
      EXPECT_EQ(0u, testDevice_->ReleaseDevice()) << "a reference to the device was kept";
    }
    testDevice_.reset();
  }
  IDirect3DTexture8* MakeTexture(UINT width, UINT height, D3DFORMAT format,
                                 const std::vector<std::uint32_t>& argb = {}) {
    // The test device keeps ownership of the texture and releases it.
    return testDevice_->MakeTexture(width, height, format, argb);
  }
  void Clear(D3DCOLOR color) { device_->Clear(0, nullptr, D3DCLEAR_TARGET, color, 1.0f, 0); }
  std::vector<std::uint32_t> ReadBackBuffer() { return testDevice_->ReadBackBuffer(); }

  std::optional<TestDevice> testDevice_;
  IDirect3DDevice8* device_ = nullptr;
};

// Background for pixel tests; only its low 24 bits reach the read-back, hence the masks below.
constexpr D3DCOLOR kClearColor = 0xFFCEEDCD;
constexpr float kPi = 3.14159265358979f;

// Distinct opaque colours: texel i is 0xFF000000 | (i * 0x0B1D37 + 0x102030), so texel 0 is
// 0xFF102030 and texel 1 is 0xFF1B3D67; any carry past 24 bits lands in the alpha byte, which the
// OR already fills.
std::vector<std::uint32_t> NumberedTexels(UINT count) {
  std::vector<std::uint32_t> texels(count);
  for (UINT i = 0; i < count; ++i) texels[i] = 0xFF000000u | (i * 0x0B1D37u + 0x102030u);
  return texels;
}

// Adds and drops one reference; what Release returns is the count as it stood before the call.
ULONG RefCountOf(IUnknown* object) {
  object->AddRef();
  return object->Release();
}

// ---- creation, interface and lifetime -----------------------------------------------------
class SpriteRendererTest : public SpriteDeviceTest {
 protected:
  void SetUp() override { Open("modern"); }
};

TEST_F(SpriteRendererTest, CreationRefusesNullArgumentsAndHoldsOneDeviceReference) {
  sprite::SpriteRenderer* renderer = nullptr;
  // A null device or null out pointer is refused, and renderer stays null.
  EXPECT_EQ(D3DERR_INVALIDCALL, sprite::CreateSpriteRenderer(nullptr, &renderer));
  EXPECT_EQ(D3DERR_INVALIDCALL, sprite::CreateSpriteRenderer(device_, nullptr));
  EXPECT_EQ(nullptr, renderer);

  const ULONG deviceRefs = RefCountOf(device_);
  ASSERT_EQ(S_OK, sprite::CreateSpriteRenderer(device_, &renderer));
  // A renderer holds exactly one device reference.
  EXPECT_EQ(deviceRefs + 1, RefCountOf(device_));
  // A new renderer starts at one reference, so AddRef gives 2 and Release brings it back to 1.
  EXPECT_EQ(2u, renderer->AddRef());
  EXPECT_EQ(1u, renderer->Release());

  IDirect3DDevice8* got = nullptr;
  // GetDevice refuses a null out pointer; on success it hands out an added reference, which the
  // caller releases.
  EXPECT_EQ(D3DERR_INVALIDCALL, renderer->GetDevice(nullptr));
  ASSERT_EQ(S_OK, renderer->GetDevice(&got));
  EXPECT_EQ(device_, got);
  EXPECT_EQ(deviceRefs + 2, RefCountOf(device_));
  got->Release();

  EXPECT_EQ(0u, renderer->Release());
  EXPECT_EQ(deviceRefs, RefCountOf(device_)) << "the final Release gives the device reference back";
}

TEST_F(SpriteRendererTest, QueryInterfaceAcceptsItsOwnIdentifierAndIUnknownOnly) {
  sprite::SpriteRenderer* renderer = nullptr;
  ASSERT_EQ(S_OK, sprite::CreateSpriteRenderer(device_, &renderer));
  // Both identifiers return the renderer itself with a reference added, which the Release below
  // gives back, leaving 1.
  for (const IID* accepted : {&sprite::IID_SpriteRenderer, &IID_IUnknown}) {
    void* out = nullptr;
    EXPECT_EQ(S_OK, renderer->QueryInterface(*accepted, &out));
    EXPECT_EQ(static_cast<void*>(renderer), out);
    EXPECT_EQ(1u, static_cast<sprite::SpriteRenderer*>(out)->Release());
  }
  IID other = sprite::IID_SpriteRenderer;
  // Flipping one bit of the last byte makes an identifier that matches neither accepted one.
  other.Data4[7] ^= 1;
  void* untouched = &other;
  EXPECT_EQ(E_NOINTERFACE, renderer->QueryInterface(other, &untouched));
  // A refused query leaves the out pointer untouched.
  EXPECT_EQ(static_cast<void*>(&other), untouched);
  EXPECT_EQ(0u, renderer->Release());
}

TEST_F(SpriteRendererTest, FailedCapsQueryLeavesNothingBehind) {
  const ULONG deviceRefs = RefCountOf(device_);
  const long liveObjects = softdevice::LiveObjects();
  // The next caps query fails with E_OUTOFMEMORY; creation must pass that code through.
  softdevice::InjectFault(softdevice::Fault::GetDeviceCaps, {E_OUTOFMEMORY});
  sprite::SpriteRenderer* renderer = nullptr;
  EXPECT_EQ(E_OUTOFMEMORY, sprite::CreateSpriteRenderer(device_, &renderer));
  EXPECT_EQ(nullptr, renderer);
  // No device reference and no software-device object is left over by the failed creation.
  EXPECT_EQ(deviceRefs, RefCountOf(device_));
  EXPECT_EQ(liveObjects, softdevice::LiveObjects());
}

TEST_F(SpriteRendererTest, BeginAndEndPairUp) {
  sprite::SpriteRenderer* renderer = nullptr;
  ASSERT_EQ(S_OK, sprite::CreateSpriteRenderer(device_, &renderer));
  // End without Begin, Begin twice and End twice are each refused with E_FAIL; only alternating
  // calls succeed.
  EXPECT_EQ(E_FAIL, renderer->End());
  EXPECT_EQ(S_OK, renderer->Begin());
  EXPECT_EQ(E_FAIL, renderer->Begin());
  EXPECT_EQ(S_OK, renderer->End());
  EXPECT_EQ(E_FAIL, renderer->End());
  renderer->Release();
}

// ---- state handling ------------------------------------------------------------------------
constexpr D3DRENDERSTATETYPE kRecordedRenderStates[] = {
    D3DRS_WRAP0,         D3DRS_FILLMODE,         D3DRS_CULLMODE,
    D3DRS_CLIPPING,      D3DRS_VERTEXBLEND,      D3DRS_INDEXEDVERTEXBLENDENABLE,
    D3DRS_PATCHSEGMENTS, D3DRS_ALPHABLENDENABLE, D3DRS_SRCBLEND,
    D3DRS_DESTBLEND,     D3DRS_ALPHATESTENABLE,  D3DRS_ALPHAFUNC,
    D3DRS_ALPHAREF,
};
// One texture stage state, named by stage index and state type.
struct StageState {
  DWORD stage;
  D3DTEXTURESTAGESTATETYPE type;
};
// clang-format off
constexpr StageState kRecordedStageStates[] = {
    {0, D3DTSS_COLOROP},   {0, D3DTSS_COLORARG1},     {0, D3DTSS_COLORARG2}, {0, D3DTSS_ALPHAOP},
    {0, D3DTSS_ALPHAARG1}, {0, D3DTSS_ALPHAARG2},     {1, D3DTSS_COLOROP},   {1, D3DTSS_ALPHAOP},
    {0, D3DTSS_MAGFILTER}, {0, D3DTSS_MINFILTER},     {0, D3DTSS_MIPFILTER}, {0, D3DTSS_TEXCOORDINDEX},
    {0, D3DTSS_ADDRESSU},  {0, D3DTSS_ADDRESSV},      {0, D3DTSS_TEXTURETRANSFORMFLAGS},
};
// clang-format on

// Every state the renderer records, read back through the device's Get calls.
struct DeviceSnapshot {
  DWORD vertexShader = 0;
  std::vector<DWORD> render, stage;
  // Only the pointer is compared; Snapshot drops the reference GetTexture adds.
  IDirect3DTexture8* texture = nullptr;
  IDirect3DVertexBuffer8* stream = nullptr;
  UINT stride = 0;
  // The defaulted comparison covers every field, so one check compares all recorded state.
  bool operator==(const DeviceSnapshot&) const = default;
};

// Reads the vertex shader, each recorded render and stage state in table order, the stage-0
// texture and stream 0.
DeviceSnapshot Snapshot(IDirect3DDevice8* device) {
  DeviceSnapshot s;
  device->GetVertexShader(&s.vertexShader);
  for (D3DRENDERSTATETYPE state : kRecordedRenderStates) {
    DWORD v = 0;
    device->GetRenderState(state, &v);
    s.render.push_back(v);
  }
  for (const StageState& st : kRecordedStageStates) {
    DWORD v = 0;
    device->GetTextureStageState(st.stage, st.type, &v);
    s.stage.push_back(v);
  }
  device->GetTexture(0, &s.texture);
  if (s.texture) s.texture->Release();  // only the identity is compared
  device->GetStreamSource(0, &s.stream, &s.stride);
  return s;
}

// Caller values that differ from every sprite value.
void SetCallerState(IDirect3DDevice8* device, IDirect3DTexture8* texture) {
  // 0x142 differs from the 0x144 the renderer sets inside Begin.
  device->SetVertexShader(0x142);
  // 2 for every render state and 9 for every stage state, so any state the renderer writes and
  // fails to restore shows as a change.
  for (D3DRENDERSTATETYPE state : kRecordedRenderStates) device->SetRenderState(state, 2);
  for (const StageState& st : kRecordedStageStates) device->SetTextureStageState(st.stage, st.type, 9);
  device->SetTexture(0, texture);
}

// Parameterised by profile name, so each state test runs under both profiles.
class SpriteStateTest : public SpriteDeviceTest, public ::testing::WithParamInterface<const char*> {
 protected:
  void SetUp() override { Open(GetParam()); }
};

TEST_P(SpriteStateTest, DrawOutsideBeginEndLeavesEveryRecordedStateAsItWas) {
  // Bound by the caller so the texture binding can be checked as restored.
  IDirect3DTexture8* callers = MakeTexture(2, 2, D3DFMT_X8R8G8B8, NumberedTexels(4));
  IDirect3DTexture8* sprite = MakeTexture(4, 4, D3DFMT_A8R8G8B8, NumberedTexels(16));
  sprite::SpriteRenderer* renderer = nullptr;
  ASSERT_EQ(S_OK, sprite::CreateSpriteRenderer(device_, &renderer));
  SetCallerState(device_, callers);
  const DeviceSnapshot before = Snapshot(device_);
  device_->BeginScene();
  const sprite::Vec2 at{3, 4};
  // A draw outside Begin and End sets its own states and must restore every recorded one, at half
  // and at zero rotation.
  EXPECT_EQ(S_OK, renderer->Draw(sprite, nullptr, nullptr, nullptr, 0.5f, &at, 0x80FFFFFF));
  EXPECT_EQ(S_OK, renderer->Draw(sprite, nullptr, nullptr, nullptr, 0.0f, &at, 0xFFFFFFFF));
  device_->EndScene();
  EXPECT_TRUE(before == Snapshot(device_));
  // Each Draw issues exactly one DrawPrimitiveUP.
  EXPECT_EQ(2u, softdevice::CallCount(softdevice::Call::DrawPrimitiveUP));
  renderer->Release();
}

TEST_P(SpriteStateTest, BeginAppliesTheSpriteStatesForTheDeviceCaps) {
  // The "no-blend" profile makes the renderer fall back from blending to alpha testing.
  const bool blends = std::string(GetParam()) != "no-blend";
  sprite::SpriteRenderer* renderer = nullptr;
  ASSERT_EQ(S_OK, sprite::CreateSpriteRenderer(device_, &renderer));
  SetCallerState(device_, nullptr);
  ASSERT_EQ(S_OK, renderer->Begin());
  const DeviceSnapshot inside = Snapshot(device_);
  // Inside Begin the renderer's states stay on the device until End.
  EXPECT_EQ(0x144u, inside.vertexShader);
  // Values follow kRecordedRenderStates: with blending, source alpha over inverse source alpha and
  // the caller's alpha-test values stay; without it, the blend states stay at the caller's 2 and
  // alpha testing passes alpha of at least 0x7F.
  const std::vector<DWORD> expectedRender = {0,
                                             D3DFILL_SOLID,
                                             D3DCULL_NONE,
                                             1,
                                             D3DVBF_DISABLE,
                                             0,
                                             1,
                                             blends ? 1u : 2u,
                                             blends ? D3DBLEND_SRCALPHA : 2u,
                                             blends ? D3DBLEND_INVSRCALPHA : 2u,  // caller's 2 stays
                                             blends ? 2u : 1u,
                                             blends ? 2u : D3DCMP_GREATEREQUAL,
                                             blends ? 2u : 0x7Fu};
  EXPECT_EQ(expectedRender, inside.render);
  // Stage 0 modulates texture by diffuse for colour and alpha, stage 1 is disabled, filtering is
  // linear without mipmaps, and coordinates clamp.
  const std::vector<DWORD> expectedStage = {D3DTOP_MODULATE,   D3DTA_TEXTURE,     D3DTA_DIFFUSE,
                                            D3DTOP_MODULATE,   D3DTA_TEXTURE,     D3DTA_DIFFUSE,
                                            D3DTOP_DISABLE,    D3DTOP_DISABLE,    D3DTEXF_LINEAR,
                                            D3DTEXF_LINEAR,    D3DTEXF_NONE,      0,
                                            D3DTADDRESS_CLAMP, D3DTADDRESS_CLAMP, 0};
  EXPECT_EQ(expectedStage, inside.stage);
  ASSERT_EQ(S_OK, renderer->End());
  renderer->Release();
}

INSTANTIATE_TEST_SUITE_P(Profiles, SpriteStateTest, ::testing::Values("modern", "no-blend"),
                         [](const auto& info) { return info.param == std::string("modern") ? "Blend" : "AlphaTest"; });

// ---- rectangles and blending decision --------------------------------------------------------
struct RectCase {
  // Used as the instance name of each case.
  const char* name;
  RECT rect;
  HRESULT expected;
};

class SpriteRectTest : public SpriteDeviceTest, public ::testing::WithParamInterface<RectCase> {
 protected:
  void SetUp() override { Open("modern"); }
};

TEST_P(SpriteRectTest, AcceptsOrRefusesWithoutTouchingTheDevice) {
  const RectCase& c = GetParam();
  // For this 64 x 64 texture, left and top may run from 0 to 64, right must be at least left and
  // bottom at least top, and right or bottom may pass the edge.
  IDirect3DTexture8* texture = MakeTexture(64, 64, D3DFMT_X8R8G8B8);
  sprite::SpriteRenderer* renderer = nullptr;
  ASSERT_EQ(S_OK, sprite::CreateSpriteRenderer(device_, &renderer));
  device_->BeginScene();
  EXPECT_EQ(c.expected, renderer->DrawTransform(texture, &c.rect, nullptr, 0xFFFFFFFF));
  // An accepted rectangle, even an empty one, issues one draw call; a refused one issues none.
  EXPECT_EQ(c.expected == S_OK ? 1u : 0u, softdevice::CallCount(softdevice::Call::DrawPrimitiveUP));
  device_->EndScene();
  renderer->Release();
}

INSTANTIATE_TEST_SUITE_P(Rects, SpriteRectTest,
                         ::testing::Values(RectCase{"ZeroWidth", {10, 20, 10, 40}, S_OK},
                                           RectCase{"NegativeLeft", {-1, 0, 5, 5}, D3DERR_INVALIDCALL},
                                           RectCase{"NegativeTop", {0, -1, 5, 5}, D3DERR_INVALIDCALL},
                                           RectCase{"RightBeforeLeft", {5, 0, 4, 5}, D3DERR_INVALIDCALL},
                                           RectCase{"BottomAboveTop", {0, 5, 5, 4}, D3DERR_INVALIDCALL},
                                           RectCase{"LeftPastWidth", {65, 0, 70, 5}, D3DERR_INVALIDCALL},
                                           RectCase{"TopPastHeight", {0, 65, 5, 70}, D3DERR_INVALIDCALL},
                                           RectCase{"EmptyAtTheFarCorner", {64, 64, 64, 64}, S_OK},
                                           RectCase{"PastTheRightEdge", {0, 0, 72, 64}, S_OK}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SpriteRendererTest, RefusesAMissingTextureWithoutTouchingTheDevice) {
  sprite::SpriteRenderer* renderer = nullptr;
  ASSERT_EQ(S_OK, sprite::CreateSpriteRenderer(device_, &renderer));
  SetCallerState(device_, nullptr);
  const DeviceSnapshot before = Snapshot(device_);
  EXPECT_EQ(D3DERR_INVALIDCALL, renderer->Draw(nullptr, nullptr, nullptr, nullptr, 1.0f, nullptr, 0xFFFFFFFF));
  EXPECT_EQ(D3DERR_INVALIDCALL, renderer->DrawTransform(nullptr, nullptr, nullptr, 0xFFFFFFFF));
  // Refused draws touch no state at all.
  EXPECT_TRUE(before == Snapshot(device_));
  EXPECT_EQ(S_OK, renderer->Begin()) << "the refused draws did not begin a pair";
  renderer->End();
  renderer->Release();
}

struct BlendCase {
  D3DFORMAT format;
  D3DCOLOR color;
  // Value ALPHABLENDENABLE must hold after the draw.
  DWORD blend;
};

class SpriteBlendDecision : public SpriteDeviceTest, public ::testing::WithParamInterface<BlendCase> {
 protected:
  void SetUp() override { Open("modern"); }
};

TEST_P(SpriteBlendDecision, FollowsTheColourAlphaAndTheTextureFormat) {
  const BlendCase& c = GetParam();
  IDirect3DTexture8* texture = MakeTexture(4, 4, c.format);
  ASSERT_NE(nullptr, texture);
  sprite::SpriteRenderer* renderer = nullptr;
  ASSERT_EQ(S_OK, sprite::CreateSpriteRenderer(device_, &renderer));
  device_->BeginScene();
  ASSERT_EQ(S_OK, renderer->Begin());
  // Setting 7 first shows that the draw writes 0 or 1 itself instead of leaving the value.
  device_->SetRenderState(D3DRS_ALPHABLENDENABLE, 7);
  EXPECT_EQ(S_OK, renderer->DrawTransform(texture, nullptr, nullptr, c.color));
  DWORD blend = 0;
  device_->GetRenderState(D3DRS_ALPHABLENDENABLE, &blend);
  EXPECT_EQ(c.blend, blend);
  renderer->End();
  device_->EndScene();
  renderer->Release();
}

// Blending turns on when the format has alpha, DXT3 and DXT5 included, or when the colour's alpha
// is below 0xFF, even at 0xFE; alpha-free formats such as DXT1, L8, R5G6B5 and X8R8G8B8 with an
// opaque colour leave it off.
INSTANTIATE_TEST_SUITE_P(
    Formats, SpriteBlendDecision,
    ::testing::Values(BlendCase{D3DFMT_X8R8G8B8, 0xFFFFFFFF, 0}, BlendCase{D3DFMT_R5G6B5, 0xFFFFFFFF, 0},
                      BlendCase{D3DFMT_L8, 0xFFFFFFFF, 0}, BlendCase{D3DFMT_DXT1, 0xFFFFFFFF, 0},
                      BlendCase{D3DFMT_A8R8G8B8, 0xFFFFFFFF, 1}, BlendCase{D3DFMT_A1R5G5B5, 0xFFFFFFFF, 1},
                      BlendCase{D3DFMT_A4R4G4B4, 0xFFFFFFFF, 1}, BlendCase{D3DFMT_A8, 0xFFFFFFFF, 1},
                      BlendCase{D3DFMT_A8L8, 0xFFFFFFFF, 1}, BlendCase{D3DFMT_DXT3, 0xFFFFFFFF, 1},
                      BlendCase{D3DFMT_DXT5, 0xFFFFFFFF, 1}, BlendCase{D3DFMT_X8R8G8B8, 0x80FFFFFF, 1},
                      BlendCase{D3DFMT_R5G6B5, 0x80FFFFFF, 1}, BlendCase{D3DFMT_DXT1, 0xFEFFFFFF, 1}));

// ---- what reaches the screen ----------------------------------------------------------------
TEST_F(SpriteRendererTest, QuadAtAnIntegerPositionLandsOnExactlyItsPixels) {
  IDirect3DTexture8* texture = MakeTexture(4, 4, D3DFMT_X8R8G8B8, NumberedTexels(16));
  sprite::SpriteRenderer* renderer = nullptr;
  ASSERT_EQ(S_OK, sprite::CreateSpriteRenderer(device_, &renderer));
  Clear(kClearColor);
  device_->BeginScene();
  const sprite::Vec2 at{5, 3};
  // At (5, 3) with no scale the 4 x 4 texture covers x 5 to 8 and y 3 to 6.
  ASSERT_EQ(S_OK, renderer->Draw(texture, nullptr, nullptr, nullptr, 0.0f, &at, 0xFFFFFFFF));
  device_->EndScene();
  const std::vector<std::uint32_t> pixels = ReadBackBuffer(), texels = NumberedTexels(16);
  for (UINT y = 0; y < kBufferHeight; ++y) {
    for (UINT x = 0; x < kBufferWidth; ++x) {
      const bool inside = x >= 5 && x < 9 && y >= 3 && y < 7;
      const std::uint32_t expected = inside ? texels[(y - 3) * 4 + (x - 5)] : kClearColor;
      // Compared without alpha since the read-back carries none.
      ASSERT_EQ(expected & 0xFFFFFFu, pixels[y * kBufferWidth + x]) << x << "," << y;
    }
  }
  renderer->Release();
}

TEST_F(SpriteRendererTest, RectanglePastTheEdgeHoldsTheEdgeTexel) {
  IDirect3DTexture8* texture = MakeTexture(4, 1, D3DFMT_X8R8G8B8, NumberedTexels(4));
  sprite::SpriteRenderer* renderer = nullptr;
  ASSERT_EQ(S_OK, sprite::CreateSpriteRenderer(device_, &renderer));
  Clear(kClearColor);
  device_->BeginScene();
  const RECT wide{0, 0, 12, 1};
  // Twelve pixels from a 4-texel texture: pixels past the last texel repeat it, as the clamped
  // addressing set in Begin gives.
  ASSERT_EQ(S_OK, renderer->DrawTransform(texture, &wide, nullptr, 0xFFFFFFFF));
  device_->EndScene();
  const std::vector<std::uint32_t> pixels = ReadBackBuffer(), texels = NumberedTexels(4);
  // min(x, 3) picks texel 3 for every pixel from x = 3 on.
  for (UINT x = 0; x < 12; ++x) EXPECT_EQ(texels[std::min(x, 3u)] & 0xFFFFFFu, pixels[x]) << "pixel " << x;
  // The draw stops at pixel 12, and row 1 stays untouched.
  EXPECT_EQ(kClearColor & 0xFFFFFFu, pixels[12]);
  EXPECT_EQ(kClearColor & 0xFFFFFFu, pixels[kBufferWidth]);
  renderer->Release();
}

TEST_F(SpriteRendererTest, PositiveRotationTurnsCounterClockwiseOnScreen) {
  // Left half red, right half blue; a quarter turn about the centre puts the right half on top.
  std::vector<std::uint32_t> texels(64);
  for (UINT i = 0; i < 64; ++i) texels[i] = (i % 8) < 4 ? 0xFFFF0000u : 0xFF0000FFu;
  IDirect3DTexture8* texture = MakeTexture(8, 8, D3DFMT_X8R8G8B8, texels);
  sprite::SpriteRenderer* renderer = nullptr;
  ASSERT_EQ(S_OK, sprite::CreateSpriteRenderer(device_, &renderer));
  Clear(kClearColor);
  device_->BeginScene();
  // The 8 x 8 sprite at (16, 12) spans x 16 to 23 and y 12 to 19, with its centre at (20, 16).
  const sprite::Vec2 centre{4, 4}, at{16, 12};
  ASSERT_EQ(S_OK, renderer->Draw(texture, nullptr, nullptr, &centre, kPi / 2, &at, 0xFFFFFFFF));
  device_->EndScene();
  const std::vector<std::uint32_t> pixels = ReadBackBuffer();
  // Rows 13 and 18 lie above and below the centre; columns 17 to 22 keep clear of the edges.
  for (UINT x = 17; x < 23; ++x) {
    EXPECT_EQ(0x0000FFu, pixels[13 * kBufferWidth + x]) << "above the centre, column " << x;
    EXPECT_EQ(0xFF0000u, pixels[18 * kBufferWidth + x]) << "below the centre, column " << x;
  }
  renderer->Release();
}

TEST_F(SpriteRendererTest, RotationZeroIgnoresTheCentre) {
  IDirect3DTexture8* texture = MakeTexture(8, 8, D3DFMT_X8R8G8B8, NumberedTexels(64));
  sprite::SpriteRenderer* renderer = nullptr;
  ASSERT_EQ(S_OK, sprite::CreateSpriteRenderer(device_, &renderer));
  // The centre lies far outside the sprite, so any use of it at zero rotation would move the
  // image.
  const sprite::Vec2 scale{1.5f, 2.0f}, centre{100, -40}, at{3.25f, 2.5f};
  std::vector<std::uint32_t> frames[2];
  for (int withCentre = 0; withCentre < 2; ++withCentre) {
    Clear(kClearColor);
    device_->BeginScene();
    ASSERT_EQ(S_OK, renderer->Draw(texture, nullptr, &scale, withCentre ? &centre : nullptr, 0.0f, &at, 0xFFFFFFFF));
    device_->EndScene();
    frames[withCentre] = ReadBackBuffer();
  }
  EXPECT_EQ(frames[0], frames[1]);
  // With scale (1.5, 2) at (3.25, 2.5) the sprite spans x 3.25 to 15.25 and y 2.5 to 18.5, which
  // covers pixel (5, 5).
  EXPECT_NE(kClearColor & 0xFFFFFFu, frames[0][5 * kBufferWidth + 5]) << "the sprite was drawn";
  renderer->Release();
}

TEST_F(SpriteRendererTest, ColourModulatesAndBlendsOverTheBackground) {
  IDirect3DTexture8* texture = MakeTexture(2, 2, D3DFMT_A8R8G8B8, std::vector<std::uint32_t>(4, 0xFF8040FF));
  sprite::SpriteRenderer* renderer = nullptr;
  ASSERT_EQ(S_OK, sprite::CreateSpriteRenderer(device_, &renderer));
  Clear(0xFF000000);
  device_->BeginScene();
  // Texel (r, g, b) = (0x80, 0x40, 0xFF) times colour (0x80, 0x80, 0xFF) gives (0x40, 0x20, 0xFF);
  // the colour's alpha 0x80 lays half of it over black.
  ASSERT_EQ(S_OK, renderer->DrawTransform(texture, nullptr, nullptr, 0x808080FF));
  device_->EndScene();
  // Pixel (1, 1) lies inside the 2 x 2 sprite drawn at the origin.
  const std::uint32_t pixel = ReadBackBuffer()[kBufferWidth + 1];
  // One step of tolerance allows for rounding in the modulate and the blend.
  EXPECT_NEAR(0x40 / 2, static_cast<int>((pixel >> 16) & 0xFF), 1);
  EXPECT_NEAR(0x20 / 2, static_cast<int>((pixel >> 8) & 0xFF), 1);
  EXPECT_NEAR(0xFF / 2, static_cast<int>(pixel & 0xFF), 1);
  renderer->Release();
}

class SpriteAlphaTestProfile : public SpriteDeviceTest {
 protected:
  void SetUp() override { Open("no-blend"); }
};

TEST_F(SpriteAlphaTestProfile, WithoutBlendCapsTexelsBelowHalfAlphaAreDropped) {
  // Two texels: alpha 0x7F (kept) and 0x7E (dropped); point-like 1:1 mapping.
  IDirect3DTexture8* texture = MakeTexture(2, 1, D3DFMT_A8R8G8B8, {0x7FFF0000, 0x7E0000FF});
  sprite::SpriteRenderer* renderer = nullptr;
  ASSERT_EQ(S_OK, sprite::CreateSpriteRenderer(device_, &renderer));
  Clear(kClearColor);
  device_->BeginScene();
  ASSERT_EQ(S_OK, renderer->DrawTransform(texture, nullptr, nullptr, 0xFFFFFFFF));
  device_->EndScene();
  const std::vector<std::uint32_t> pixels = ReadBackBuffer();
  // Alpha 0x7F passes the test against reference 0x7F and is written unblended.
  EXPECT_EQ(0xFF0000u, pixels[0]) << "drawn unblended";
  // Alpha 0x7E fails the test, leaving the background.
  EXPECT_EQ(kClearColor & 0xFFFFFFu, pixels[1]);
  renderer->Release();
}

}  // namespace

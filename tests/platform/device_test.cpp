// The Direct3D object and device: profiles, format questions, creation, Clear and Present.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "pixel/format_table.h"
#include "tests/support/soft_device.h"

namespace {


// Every profile needs a distinct name, only texture formats the pixel table can name, and at least
// one full-screen format. The first profile in the list must be dx8-default, and an unknown name
// makes SelectProfile report false.
TEST_F(PlatformTest, ProfilesHaveUniqueNamesAndOnlyTableFormats) {
  std::set<std::string_view> names;
  for (const softdevice::DeviceProfile& profile : softdevice::Profiles()) {
    // insert's second member is false when the name was already seen, so the streamed name shows
    // which profile repeats.
    EXPECT_TRUE(names.insert(profile.name).second) << profile.name;
    // An empty name from FormatName counts as a format that the pixel table does not list.
    for (D3DFORMAT format : profile.textureFormats) EXPECT_FALSE(pixel::FormatName(format).empty());
    EXPECT_FALSE(profile.fullScreenFormats.empty());
  }
  EXPECT_EQ(softdevice::Profiles().front().name, "dx8-default");
  EXPECT_FALSE(softdevice::SelectProfile("no-such-card"));
}

// With no profile selected, the PLENVORA_DEVICE variable picks the profile, and an explicit
// SelectProfile call overrides it.
TEST_F(PlatformTest, ProfileComesFromTheEnvironmentUnlessSelected) {
  {
    ScopedEnv device("PLENVORA_DEVICE", "no-blend");
    EXPECT_EQ(softdevice::ActiveProfile().name, "no-blend");
    // The selection outlives the ScopedEnv block, so Reset below is needed before the environment
    // can decide again.
    softdevice::SelectProfile("modern");
    EXPECT_EQ(softdevice::ActiveProfile().name, "modern");
  }
  softdevice::Reset();
  // A name that no profile has falls back to dx8-default rather than failing.
  ScopedEnv device("PLENVORA_DEVICE", "unknown-card");
  EXPECT_EQ(softdevice::ActiveProfile().name, "dx8-default");
}

TEST_F(PlatformTest, CreationRefusesOtherVersionsAndInjectedFailure) {
  // Only the exact D3D_SDK_VERSION is accepted, and one higher yields no object.
  EXPECT_EQ(Direct3DCreate8(D3D_SDK_VERSION + 1), nullptr);
  // The injected fault makes the following Direct3DCreate8 fail even with the right version.
  softdevice::InjectFault(softdevice::Fault::Direct3DCreate);
  EXPECT_EQ(Direct3DCreate8(D3D_SDK_VERSION), nullptr);
}

// (profile, display, back buffer, windowed) -> CheckDeviceType
struct DeviceTypeCase {
  const char* profile;
  D3DFORMAT display, backBuffer;
  // Nonzero asks about a windowed device and zero about full screen.
  BOOL windowed;
  HRESULT expected;
};

class DeviceTypeTest : public PlatformTest, public ::testing::WithParamInterface<DeviceTypeCase> {};

// Each case selects its profile before creating the Direct3D object, so the object answers from
// that profile.
TEST_P(DeviceTypeTest, AnswersByProfile) {
  const DeviceTypeCase& c = GetParam();
  ASSERT_TRUE(softdevice::SelectProfile(c.profile));
  IDirect3D8* d3d = Direct3DCreate8(D3D_SDK_VERSION);
  EXPECT_EQ(d3d->CheckDeviceType(0, D3DDEVTYPE_HAL, c.display, c.backBuffer, c.windowed), c.expected);
  d3d->Release();
}

// For full screen, dx8-default accepts matching 16-bit pairs and an X8R8G8B8 display under an
// A8R8G8B8 back buffer, but not mixed 16-bit pairs. For windowed it accepts X8R8G8B8 but not
// R5G6B5. Each other profile changes one of these answers.
INSTANTIATE_TEST_SUITE_P(
    Profiles, DeviceTypeTest,
    ::testing::Values(DeviceTypeCase{"dx8-default", D3DFMT_R5G6B5, D3DFMT_R5G6B5, 0, S_OK},
                      DeviceTypeCase{"dx8-default", D3DFMT_X1R5G5B5, D3DFMT_X1R5G5B5, 0, S_OK},
                      DeviceTypeCase{"dx8-default", D3DFMT_X8R8G8B8, D3DFMT_A8R8G8B8, 0, S_OK},
                      DeviceTypeCase{"dx8-default", D3DFMT_R5G6B5, D3DFMT_X1R5G5B5, 0, D3DERR_NOTAVAILABLE},
                      DeviceTypeCase{"dx8-default", D3DFMT_X8R8G8B8, D3DFMT_X8R8G8B8, 1, S_OK},
                      DeviceTypeCase{"dx8-default", D3DFMT_R5G6B5, D3DFMT_R5G6B5, 1, D3DERR_NOTAVAILABLE},
                      DeviceTypeCase{"x555-fullscreen", D3DFMT_R5G6B5, D3DFMT_R5G6B5, 0, D3DERR_NOTAVAILABLE},
                      DeviceTypeCase{"x555-fullscreen", D3DFMT_X1R5G5B5, D3DFMT_X1R5G5B5, 0, S_OK},
                      DeviceTypeCase{"no-16bit-fullscreen", D3DFMT_X1R5G5B5, D3DFMT_X1R5G5B5, 0, D3DERR_NOTAVAILABLE},
                      DeviceTypeCase{"desktop-16bit", D3DFMT_R5G6B5, D3DFMT_R5G6B5, 1, S_OK}));

TEST_F(PlatformTest, CheckDeviceTypeCountsQueriesAndFailsOnlyTheInjectedFormat) {
  IDirect3D8* d3d = Direct3DCreate8(D3D_SDK_VERSION);
  // The fault fails only the R5G6B5 query, and the X1R5G5B5 query right after it still succeeds.
  softdevice::InjectFault(softdevice::Fault::CheckDeviceType, {D3DERR_NOTAVAILABLE, 0, D3DFMT_R5G6B5});
  EXPECT_EQ(d3d->CheckDeviceType(0, D3DDEVTYPE_HAL, D3DFMT_R5G6B5, D3DFMT_R5G6B5, 0), D3DERR_NOTAVAILABLE);
  EXPECT_EQ(d3d->CheckDeviceType(0, D3DDEVTYPE_HAL, D3DFMT_X1R5G5B5, D3DFMT_X1R5G5B5, 0), S_OK);
  // Adapter 1 is refused as an invalid call, yet it still appears in the log below, so a query is
  // logged before its adapter is checked.
  EXPECT_EQ(d3d->CheckDeviceType(1, D3DDEVTYPE_HAL, D3DFMT_X1R5G5B5, D3DFMT_X1R5G5B5, 0), D3DERR_INVALIDCALL);
  // One format is logged per call, in call order, including the refused call.
  EXPECT_EQ(softdevice::DeviceTypeQueries(), (std::vector<D3DFORMAT>{D3DFMT_R5G6B5, D3DFMT_X1R5G5B5, D3DFMT_X1R5G5B5}));
  d3d->Release();
}

// (profile, usage, resource type, format) -> CheckDeviceFormat
struct FormatCase {
  const char* profile;
  DWORD usage;
  D3DRESOURCETYPE type;
  D3DFORMAT format;
  HRESULT expected;
};

class DeviceFormatTest : public PlatformTest, public ::testing::WithParamInterface<FormatCase> {};

// Every case asks against an X8R8G8B8 display, so only the profile, usage, resource type and
// format vary.
TEST_P(DeviceFormatTest, AnswersByProfileTypeAndUsage) {
  const FormatCase& c = GetParam();
  ASSERT_TRUE(softdevice::SelectProfile(c.profile));
  IDirect3D8* d3d = Direct3DCreate8(D3D_SDK_VERSION);
  EXPECT_EQ(d3d->CheckDeviceFormat(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, c.usage, c.type, c.format), c.expected);
  d3d->Release();
}

// dx8-default takes DXT1 and L8 textures and A8R8G8B8 cube maps. It refuses P8, V8U8, volume
// textures, A8L8 render targets and X8R8G8B8 depth stencils. Usage 4 is an invalid call rather
// than not available. modern adds Q8W8V8U8 volumes and W11V11U10 textures but still refuses vertex
// buffers.
INSTANTIATE_TEST_SUITE_P(
    Profiles, DeviceFormatTest,
    ::testing::Values(
        FormatCase{"dx8-default", 0, D3DRTYPE_TEXTURE, D3DFMT_DXT1, S_OK},
        FormatCase{"dx8-default", 0, D3DRTYPE_TEXTURE, D3DFMT_L8, S_OK},
        FormatCase{"dx8-default", 0, D3DRTYPE_TEXTURE, D3DFMT_P8, D3DERR_NOTAVAILABLE},
        FormatCase{"dx8-default", 0, D3DRTYPE_TEXTURE, D3DFMT_V8U8, D3DERR_NOTAVAILABLE},
        FormatCase{"dx8-default", 0, D3DRTYPE_CUBETEXTURE, D3DFMT_A8R8G8B8, S_OK},
        FormatCase{"dx8-default", 0, D3DRTYPE_VOLUMETEXTURE, D3DFMT_A8R8G8B8, D3DERR_NOTAVAILABLE},
        FormatCase{"dx8-default", D3DUSAGE_RENDERTARGET, D3DRTYPE_TEXTURE, D3DFMT_A8L8, D3DERR_NOTAVAILABLE},
        FormatCase{"dx8-default", D3DUSAGE_DEPTHSTENCIL, D3DRTYPE_SURFACE, D3DFMT_X8R8G8B8, D3DERR_NOTAVAILABLE},
        FormatCase{"dx8-default", 4, D3DRTYPE_TEXTURE, D3DFMT_X8R8G8B8, D3DERR_INVALIDCALL},
        FormatCase{"modern", 0, D3DRTYPE_VOLUMETEXTURE, D3DFMT_Q8W8V8U8, S_OK},
        FormatCase{"modern", 0, D3DRTYPE_TEXTURE, D3DFMT_W11V11U10, S_OK},
        FormatCase{"modern", 0, D3DRTYPE_VERTEXBUFFER, D3DFMT_A8R8G8B8, D3DERR_NOTAVAILABLE},
        FormatCase{"no-16bit-textures", 0, D3DRTYPE_TEXTURE, D3DFMT_R5G6B5, D3DERR_NOTAVAILABLE}));

// Counts the pixel-table rows that the modern profile accepts as plain textures, so any change in
// accepted rows changes the expected 29.
TEST_F(PlatformTest, ModernProfileAcceptsEveryTableFormat) {
  softdevice::SelectProfile("modern");
  IDirect3D8* d3d = Direct3DCreate8(D3D_SDK_VERSION);
  int accepted = 0;
  for (const pixel::FormatDesc* row = pixel::ListedFormatsBegin(); row != pixel::ListedFormatsEnd(); ++row)
    accepted += d3d->CheckDeviceFormat(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, 0, D3DRTYPE_TEXTURE,
                                       static_cast<D3DFORMAT>(row->code)) == S_OK;
  EXPECT_EQ(accepted, 29);
  d3d->Release();
}

// The no-blend profile reports no source-alpha blending, a 2048-texel width limit, an aspect limit
// of 8 and power-of-two sizes. The injected faults then replace the caps and display-mode answers
// with the given result.
TEST_F(PlatformTest, CapsFollowTheProfileAndCanFail) {
  softdevice::SelectProfile("no-blend");
  IDirect3D8* d3d = Direct3DCreate8(D3D_SDK_VERSION);
  D3DCAPS8 caps{};
  ASSERT_EQ(d3d->GetDeviceCaps(0, D3DDEVTYPE_HAL, &caps), S_OK);
  EXPECT_EQ(caps.SrcBlendCaps & D3DPBLENDCAPS_SRCALPHA, 0u);
  EXPECT_EQ(caps.MaxTextureWidth, 2048u);
  EXPECT_EQ(caps.MaxTextureAspectRatio, 8u);
  EXPECT_NE(caps.TextureCaps & D3DPTEXTURECAPS_POW2, 0u);
  softdevice::InjectFault(softdevice::Fault::GetDeviceCaps, {E_FAIL});
  EXPECT_EQ(d3d->GetDeviceCaps(0, D3DDEVTYPE_HAL, &caps), E_FAIL);
  softdevice::InjectFault(softdevice::Fault::AdapterDisplayMode, {D3DERR_NOTAVAILABLE});
  D3DDISPLAYMODE mode{};
  EXPECT_EQ(d3d->GetAdapterDisplayMode(0, &mode), D3DERR_NOTAVAILABLE);
  d3d->Release();
}

// ---- creation and the back buffer ----------------------------------------------------------
class CreateDeviceTest : public PlatformTest {
 protected:
  // Stores the Direct3D object in d3d_ for TearDown to release. A second call in one test
  // overwrites it, so the caller must first release and clear both members, as
  // ClearPacksSixteenBitBackBuffers does.
  HRESULT Create(D3DPRESENT_PARAMETERS& params, HWND focus) {
    d3d_ = Direct3DCreate8(D3D_SDK_VERSION);
    // Passes params by address so the device can write the chosen back-buffer size back into it.
    return d3d_->CreateDevice(0, D3DDEVTYPE_HAL, focus, D3DCREATE_SOFTWARE_VERTEXPROCESSING, &params, &device_);
  }
  // Fetches back buffer 0 only to read its description, and releases the surface at once so the
  // live-object check at tear-down still ends at zero.
  D3DSURFACE_DESC BackBufferDesc() {
    IDirect3DSurface8* surface = nullptr;
    EXPECT_EQ(device_->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &surface), S_OK);
    D3DSURFACE_DESC desc{};
    surface->GetDesc(&desc);
    surface->Release();
    return desc;
  }
  // Releases the device before the Direct3D object, then the base TearDown checks that no object
  // is still alive.
  void TearDown() override {
    if (device_) device_->Release();
    if (d3d_) d3d_->Release();
    PlatformTest::TearDown();
  }
  IDirect3D8* d3d_ = nullptr;
  IDirect3DDevice8* device_ = nullptr;
};

TEST_F(CreateDeviceTest, WindowedBackBufferTakesTheClientSize) {
  HWND window = MakeWindow(WS_OVERLAPPEDWINDOW, 800, 600);
  RECT client{};
  ASSERT_TRUE(GetClientRect(window, &client));
  // An 800 x 600 overlapped window leaves a 792 x 566 client area, 8 pixels narrower and 34
  // shorter. A windowed device given no size takes that area.
  EXPECT_EQ(client.right, 792);
  EXPECT_EQ(client.bottom, 566);
  D3DPRESENT_PARAMETERS params{};
  params.Windowed = 1;
  // Two back buffers give indices 0 and 1, and index 2 is refused below.
  params.BackBufferCount = 2;
  params.SwapEffect = D3DSWAPEFFECT_DISCARD;
  params.BackBufferFormat = D3DFMT_X8R8G8B8;
  params.hDeviceWindow = window;
  ASSERT_EQ(Create(params, window), S_OK);
  EXPECT_EQ(params.BackBufferWidth, 792u);  // reported back to the caller
  EXPECT_EQ(params.BackBufferHeight, 566u);
  const D3DSURFACE_DESC desc = BackBufferDesc();
  EXPECT_EQ(desc.Width, 792u);
  EXPECT_EQ(desc.Height, 566u);
  EXPECT_EQ(desc.Format, D3DFMT_X8R8G8B8);
  IDirect3DSurface8* second = nullptr;
  EXPECT_EQ(device_->GetBackBuffer(1, D3DBACKBUFFER_TYPE_MONO, &second), S_OK);
  // Released before the pointer is reused, so the live-object count returns to zero.
  second->Release();
  EXPECT_EQ(device_->GetBackBuffer(2, D3DBACKBUFFER_TYPE_MONO, &second), D3DERR_INVALIDCALL);
}

// Windowed keeps its zero default, so this is full screen. The back buffer takes 800 x 600 from
// the parameters rather than from the screen-sized window, and the display mode switches to the
// back-buffer format.
TEST_F(CreateDeviceTest, FullScreenBackBufferHasTheParametersSizeAndFormat) {
  HWND window = MakeWindow(WS_POPUP, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
  D3DPRESENT_PARAMETERS params{};
  params.BackBufferWidth = 800;
  params.BackBufferHeight = 600;
  params.BackBufferFormat = D3DFMT_R5G6B5;
  params.BackBufferCount = 2;
  params.SwapEffect = D3DSWAPEFFECT_DISCARD;
  params.hDeviceWindow = window;
  ASSERT_EQ(Create(params, window), S_OK);
  const D3DSURFACE_DESC desc = BackBufferDesc();
  EXPECT_EQ(desc.Width, 800u);
  EXPECT_EQ(desc.Height, 600u);
  EXPECT_EQ(desc.Format, D3DFMT_R5G6B5);
  D3DDISPLAYMODE mode{};
  device_->GetDisplayMode(&mode);
  EXPECT_EQ(mode.Format, D3DFMT_R5G6B5);
}

struct BadParams {
  const char* name;
  // Changes one field of an otherwise valid windowed setup.
  void (*spoil)(D3DPRESENT_PARAMETERS&);
  HRESULT expected;
};

class BadParamsTest : public CreateDeviceTest, public ::testing::WithParamInterface<BadParams> {};

TEST_P(BadParamsTest, CreationFailsWithoutADevice) {
  HWND window = MakeWindow();
  D3DPRESENT_PARAMETERS params{};
  params.Windowed = 1;
  params.SwapEffect = D3DSWAPEFFECT_DISCARD;
  params.BackBufferFormat = D3DFMT_X8R8G8B8;
  params.hDeviceWindow = window;
  // Applied before creation, so each case differs from the valid setup only by its own change.
  GetParam().spoil(params);
  // Sampled before Create, which makes the Direct3D object, hence the +1 below.
  const long before = softdevice::LiveObjects();
  EXPECT_EQ(Create(params, params.hDeviceWindow), GetParam().expected);
  EXPECT_EQ(device_, nullptr);
  EXPECT_EQ(softdevice::LiveObjects(), before + 1);  // only the Direct3D object
}

// The third argument names each case after its name field, so a failure reads as NoWindow rather
// than an index. Unsupported features return not available, and malformed parameters return
// invalid call.
INSTANTIATE_TEST_SUITE_P(
    Params, BadParamsTest,
    ::testing::Values(BadParams{"WindowedFormatOtherThanDesktop", [](auto& p) { p.BackBufferFormat = D3DFMT_R5G6B5; },
                                D3DERR_INVALIDCALL},
                      BadParams{"NoWindow", [](auto& p) { p.hDeviceWindow = nullptr; }, D3DERR_INVALIDCALL},
                      BadParams{"FullScreenWithoutSize",
                                [](auto& p) {
                                  // Full screen with the width and height left at zero.
                                  p.Windowed = 0;
                                  p.BackBufferFormat = D3DFMT_R5G6B5;
                                },
                                D3DERR_INVALIDCALL},
                      BadParams{"FullScreenFormatNotOffered",
                                [](auto& p) {
                                  p.Windowed = 0;
                                  p.BackBufferWidth = 640;
                                  p.BackBufferHeight = 480;
                                  // A4R4G4B4 is not a full-screen format of the profile in force,
                                  // though the size is valid.
                                  p.BackBufferFormat = D3DFMT_A4R4G4B4;
                                },
                                D3DERR_INVALIDCALL},
                      BadParams{"TooManyBackBuffers", [](auto& p) { p.BackBufferCount = 4; }, D3DERR_INVALIDCALL},
                      BadParams{"DepthBuffer", [](auto& p) { p.EnableAutoDepthStencil = 1; }, D3DERR_NOTAVAILABLE},
                      BadParams{"Multisampling",
                                [](auto& p) { p.MultiSampleType = static_cast<D3DMULTISAMPLE_TYPE>(2); },
                                D3DERR_NOTAVAILABLE}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CreateDeviceTest, InjectedCreationFailureCreatesNothing) {
  HWND window = MakeWindow();
  // The injected result comes back from CreateDevice, no device is returned, and the call is still
  // counted once.
  softdevice::InjectFault(softdevice::Fault::CreateDevice, {D3DERR_OUTOFVIDEOMEMORY});
  D3DPRESENT_PARAMETERS params{};
  params.Windowed = 1;
  params.SwapEffect = D3DSWAPEFFECT_DISCARD;
  params.BackBufferFormat = D3DFMT_X8R8G8B8;
  EXPECT_EQ(Create(params, window), D3DERR_OUTOFVIDEOMEMORY);
  EXPECT_EQ(device_, nullptr);
  EXPECT_EQ(softdevice::CallCount(softdevice::Call::CreateDevice), 1u);
}

// ---- Clear and Present ---------------------------------------------------------------------
std::uint32_t ReadPixel(IDirect3DDevice8* device, int x, int y) {
  IDirect3DSurface8* surface = nullptr;
  device->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &surface);
  D3DSURFACE_DESC desc{};
  surface->GetDesc(&desc);
  D3DLOCKED_RECT locked{};
  // A one-pixel rectangle makes pBits point at pixel (x, y) itself, so the pitch is never needed.
  const RECT pixel{x, y, x + 1, y + 1};
  surface->LockRect(&locked, &pixel, D3DLOCK_READONLY);
  std::uint32_t value = 0;
  // For the two 16-bit formats, two bytes are copied into the zeroed value, so the high half stays
  // zero on a little-endian host. Every other format is read as four bytes.
  std::memcpy(&value, locked.pBits, desc.Format == D3DFMT_R5G6B5 || desc.Format == D3DFMT_X1R5G5B5 ? 2 : 4);
  // Unlocking and releasing on each read leaves the back buffer free for the next Clear and keeps
  // the live-object count balanced.
  surface->UnlockRect();
  surface->Release();
  return value;
}

TEST_F(DeviceTest, ClearFillsTheWholeBufferOrItsClippedRectangles) {
  // The DeviceTest back buffer is 792 x 566, so (791, 565) is its last pixel.
  ASSERT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFFCEEDCD, 1.0f, 0), S_OK);
  EXPECT_EQ(ReadPixel(device_, 0, 0), 0xFFCEEDCDu);
  EXPECT_EQ(ReadPixel(device_, 791, 565), 0xFFCEEDCDu);
  // The second rectangle runs past the buffer and is clipped to it. Right and bottom edges are
  // exclusive, so (20, 20) keeps the first colour.
  const D3DRECT rects[] = {{10, 10, 20, 20}, {780, 560, 900, 900}};
  ASSERT_EQ(device_->Clear(2, rects, D3DCLEAR_TARGET, 0xFF102030, 1.0f, 0), S_OK);
  EXPECT_EQ(ReadPixel(device_, 10, 10), 0xFF102030u);
  EXPECT_EQ(ReadPixel(device_, 20, 20), 0xFFCEEDCDu);
  EXPECT_EQ(ReadPixel(device_, 791, 565), 0xFF102030u);
  // A count of one with no rectangle array is an invalid call.
  EXPECT_EQ(device_->Clear(1, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0), D3DERR_INVALIDCALL);
  // The fixture creates no depth buffer, so asking to clear one is refused.
  EXPECT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0, 1.0f, 0), D3DERR_INVALIDCALL);
}

TEST_F(CreateDeviceTest, ClearPacksSixteenBitBackBuffers) {
  for (D3DFORMAT format : {D3DFMT_R5G6B5, D3DFMT_X1R5G5B5}) {
    // Each pass makes a 64 x 32 full-screen device in the pass's format.
    HWND window = MakeWindow(WS_POPUP, 1024, 768);
    D3DPRESENT_PARAMETERS params{};
    params.BackBufferWidth = 64;
    params.BackBufferHeight = 32;
    params.BackBufferFormat = format;
    params.SwapEffect = D3DSWAPEFFECT_DISCARD;
    // hDeviceWindow is left null, and creation still succeeds with only the focus window.
    ASSERT_EQ(Create(params, window), S_OK);
    device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFFCEEDCD, 1.0f, 0);
    // 0xCE, 0xED, 0xCD truncated to 5-6-5 or 5-5-5 bits.
    EXPECT_EQ(ReadPixel(device_, 63, 31), format == D3DFMT_R5G6B5 ? 0xCF79u : 0x67B9u);
    device_->Release();
    d3d_->Release();
    // Cleared so that the next pass's Create and the fixture's TearDown do not release them again.
    device_ = nullptr;
    d3d_ = nullptr;
  }
}

TEST_F(DeviceTest, PresentShowsTheBackBufferThenTurnsTheChain) {
  device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF336699, 1.0f, 0);
  ASSERT_EQ(device_->Present(nullptr, nullptr, nullptr, nullptr), S_OK);
  std::vector<std::uint32_t> pixels;
  std::uint32_t width = 0, height = 0;
  ASSERT_TRUE(platformwindow::LastPresentedFrame(&pixels, &width, &height));
  EXPECT_EQ(width, 792u);
  EXPECT_EQ(height, 566u);
  // Index width * height - 1 is the bottom-right pixel of the packed frame.
  EXPECT_EQ(pixels[width * height - 1], 0xFF336699u);
  const RECT part{0, 0, 10, 10};
  // Presenting part of the back buffer through a source rectangle is refused.
  EXPECT_EQ(device_->Present(&part, nullptr, nullptr, nullptr), D3DERR_INVALIDCALL);
  // The refused call added no frame.
  EXPECT_EQ(platformwindow::PresentedFrames(), 1u);
}

TEST_F(DeviceTest, DrawingNeedsAScene) {
  // Room for one triangle: three 28-byte vertices of seven floats each.
  const float vertices[3 * 7] = {};
  // 28 is the stride of one vertex. Drawing before BeginScene is refused.
  EXPECT_EQ(device_->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, vertices, 28), D3DERR_INVALIDCALL);
  ASSERT_EQ(device_->BeginScene(), S_OK);
  // Scenes do not nest.
  EXPECT_EQ(device_->BeginScene(), D3DERR_INVALIDCALL);
  EXPECT_EQ(device_->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, nullptr, 28), D3DERR_INVALIDCALL);
  EXPECT_EQ(device_->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 0, vertices, 28), D3DERR_INVALIDCALL);
  // 9 lies outside the primitive-type enumeration.
  EXPECT_EQ(device_->DrawPrimitiveUP(static_cast<D3DPRIMITIVETYPE>(9), 1, vertices, 28), D3DERR_INVALIDCALL);
  ASSERT_EQ(device_->EndScene(), S_OK);
  // A second EndScene, with no scene open, is refused.
  EXPECT_EQ(device_->EndScene(), D3DERR_INVALIDCALL);
}

}  // namespace

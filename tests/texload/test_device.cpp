/*
 * Builds the software test device and reads texture levels back for checks. The constructor
 * selects a device profile, registers one window class per process, opens a window and creates a
 * windowed HAL device on it in the desktop's format. The destructor releases everything in reverse
 * order and resets the software device. ReadLevel32 takes a level's size and format from its
 * description, then copies the texels straight out of the software texture's memory row by row, so
 * a level from any pool can be checked.
 */
#include "tests/texload/test_device.h"

#include <gtest/gtest.h>

#include <cstring>

#include "platform/softdevice/soft_config.h"
#include "platform/softdevice/soft_texture.h"

namespace {

constexpr const char* kClassName = "PlenvoraTestWindow";

void RegisterTestClass() {
  // The static initialiser runs the registration once per process; registering the same class name
  // a second time would fail, so every later device reuses this first result.
  static const bool registered = [] {
    WNDCLASSA wc{};
    wc.lpfnWndProc = DefWindowProcA;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = kClassName;
    return RegisterClassA(&wc) != 0;
  }();
  EXPECT_TRUE(registered);
}

}  // namespace

TestDevice::TestDevice(const char* profile, int width, int height) {
  EXPECT_TRUE(softdevice::SelectProfile(profile)) << profile;
  RegisterTestClass();
  window_ = CreateWindowExA(0, kClassName, "test", WS_OVERLAPPEDWINDOW, 0, 0, width, height, nullptr, nullptr,
                            GetModuleHandleA(nullptr), nullptr);
  EXPECT_NE(window_, nullptr);
  d3d_ = Direct3DCreate8(D3D_SDK_VERSION);
  EXPECT_NE(d3d_, nullptr);
  // Without the Direct3D object no device can be made, and get() then returns null.
  if (d3d_ == nullptr) return;
  D3DDISPLAYMODE mode{};
  d3d_->GetAdapterDisplayMode(D3DADAPTER_DEFAULT, &mode);
  D3DPRESENT_PARAMETERS params{};
  params.BackBufferWidth = static_cast<UINT>(width);
  params.BackBufferHeight = static_cast<UINT>(height);
  // A windowed back buffer takes the desktop's current format, read from the display mode above.
  params.BackBufferFormat = mode.Format;
  params.BackBufferCount = 1;
  params.SwapEffect = D3DSWAPEFFECT_DISCARD;
  params.hDeviceWindow = window_;
  params.Windowed = 1;
  EXPECT_EQ(d3d_->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, window_, D3DCREATE_SOFTWARE_VERTEXPROCESSING,
                               &params, &device_),
            S_OK);
}

// Releases the device before the Direct3D object that made it, then destroys the window the device
// drew on, then resets the software device's profile, counters and injected faults for the next
// test.
TestDevice::~TestDevice() {
  if (device_) device_->Release();
  if (d3d_) d3d_->Release();
  if (window_) DestroyWindow(window_);
  softdevice::Reset();
}

Level32 ReadLevel32(IDirect3DTexture8* texture, UINT level) {
  Level32 out;
  D3DSURFACE_DESC desc{};
  // A missing texture or level records a test failure and returns an empty Level32, so the caller
  // sees no texels rather than reading invalid memory.
  if (texture == nullptr || FAILED(texture->GetLevelDesc(level, &desc))) {
    ADD_FAILURE() << "no level " << level;
    return out;
  }
  out.width = desc.Width;
  out.height = desc.Height;
  out.format = desc.Format;
  // Default-pool levels cannot be locked, so the test reads the device's memory directly.
  auto& surface = static_cast<softdevice::SoftTexture*>(texture)->Level(level);
  const auto& layout = surface.Layout();
  // The row copy below takes four bytes per texel, so any other format would be misread.
  EXPECT_EQ(layout.blockBytes, 4u) << "not a 32-bit format";
  out.texels.resize(std::size_t{desc.Width} * desc.Height);
  for (UINT y = 0; y < desc.Height; ++y) {
    // Rows are copied one at a time because the surface's pitch may be wider than Width * 4 bytes.
    std::memcpy(&out.texels[std::size_t{y} * desc.Width], surface.Bits() + std::size_t{y} * layout.pitch,
                std::size_t{desc.Width} * 4);
  }
  return out;
}

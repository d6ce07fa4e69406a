/*
 * Sets up and tears down the software device for tests. FreshPlatform resets the device's and the
 * window system's process-wide state around each test. TestDevice makes a window, the Direct3D
 * object and a windowed device in that order, and releases them in reverse. Textures made through
 * it are tracked so they go before the device. ReadBackBuffer and ReadLevel32 copy pixels out as
 * 32-bit values.
 */
#include "tests/support/soft_device.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/softdevice/soft_config.h"
#include "platform/softdevice/soft_texture.h"
#include "platform/window/window_control.h"

FreshPlatform::FreshPlatform() {
  softdevice::Reset();
  platformwindow::ResetWindowSystem();
}

FreshPlatform::~FreshPlatform() {
  // Teardown reverses the constructor's order; the live-object count is checked only after both
  // resets.
  platformwindow::ResetWindowSystem();
  softdevice::Reset();
  EXPECT_EQ(softdevice::LiveObjects(), 0) << "a device object was not given back";
}

std::string TestWindowClass(WNDPROC proc) {
  // Any other procedure's address is formatted into the name, so two procedures never share a
  // class.
  if (proc == DefWindowProcA) return "PlenvoraTest";
  char name[40];
  std::snprintf(name, sizeof name, "PlenvoraTest%p", reinterpret_cast<void*>(proc));
  return name;
}

HWND MakeTestWindow(DWORD style, int width, int height, WNDPROC proc) {
  // One window class per procedure; registering it again is refused harmlessly.
  const std::string name = TestWindowClass(proc);
  const char* className = name.c_str();
  WNDCLASSA windowClass{};
  windowClass.lpfnWndProc = proc;
  windowClass.lpszClassName = className;
  RegisterClassA(&windowClass);
  HWND window = CreateWindowExA(0, className, "test", style, 0, 0, width, height, nullptr, nullptr, nullptr, nullptr);
  EXPECT_NE(window, nullptr);
  ShowWindow(window, SW_SHOW);
  return window;
}

TestDevice::TestDevice(const char* profile, int width, int height)
    : TestDevice(DeviceSetup{profile, width, height, UINT(width), UINT(height), D3DFMT_UNKNOWN}) {}

TestDevice::TestDevice(const DeviceSetup& setup) {
  EXPECT_TRUE(softdevice::SelectProfile(setup.profile)) << setup.profile;
  window_ = MakeTestWindow(WS_OVERLAPPEDWINDOW, setup.windowWidth, setup.windowHeight);
  d3d_ = Direct3DCreate8(D3D_SDK_VERSION);
  EXPECT_NE(d3d_, nullptr);
  // EXPECT rather than ASSERT: the failure is recorded and the object stays usable, with device_
  // left null.
  if (d3d_ == nullptr) return;
  D3DDISPLAYMODE mode{};
  d3d_->GetAdapterDisplayMode(D3DADAPTER_DEFAULT, &mode);
  D3DPRESENT_PARAMETERS params{};
  params.BackBufferWidth = setup.backBufferWidth;
  params.BackBufferHeight = setup.backBufferHeight;
  params.BackBufferFormat = setup.backBufferFormat == D3DFMT_UNKNOWN ? mode.Format : setup.backBufferFormat;
  params.BackBufferCount = 1;
  params.SwapEffect = D3DSWAPEFFECT_DISCARD;
  params.hDeviceWindow = window_;
  params.Windowed = 1;
  EXPECT_EQ(d3d_->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, window_, D3DCREATE_SOFTWARE_VERTEXPROCESSING,
                               &params, &device_),
            S_OK);
  D3DSURFACE_DESC desc{};
  IDirect3DSurface8* backBuffer = nullptr;
  // The size is read from the created back buffer, so a requested 0 x 0 becomes the size the
  // device chose. When creation failed, desc stays zero and so do both sizes.
  if (device_ && SUCCEEDED(device_->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &backBuffer))) {
    backBuffer->GetDesc(&desc);
    backBuffer->Release();
  }
  backBufferWidth_ = desc.Width;
  backBufferHeight_ = desc.Height;
}

TestDevice::~TestDevice() {
  // Textures and the device go before the Direct3D object, then the window, then the device state
  // is reset.
  ReleaseDevice();
  if (d3d_) d3d_->Release();
  if (window_) DestroyWindow(window_);
  softdevice::Reset();
}

ULONG TestDevice::ReleaseDevice() {
  // A second call finds textures_ empty and device_ null, and returns 0.
  for (IDirect3DTexture8* texture : textures_) texture->Release();
  textures_.clear();
  if (device_ == nullptr) return 0;
  const ULONG remaining = device_->Release();
  device_ = nullptr;
  return remaining;
}

IDirect3DTexture8* TestDevice::MakeTexture(UINT width, UINT height, D3DFORMAT format,
                                           const std::vector<std::uint32_t>& argb) {
  IDirect3DTexture8* texture = nullptr;
  EXPECT_EQ(S_OK, device_->CreateTexture(width, height, 1, 0, format, D3DPOOL_MANAGED, &texture));
  if (texture == nullptr) return nullptr;
  textures_.push_back(texture);
  if (!argb.empty()) {
    IDirect3DSurface8* level = nullptr;
    texture->GetSurfaceLevel(0, &level);
    D3DLOCKED_RECT locked{};
    EXPECT_EQ(S_OK, level->LockRect(&locked, nullptr, 0));
    // argb must hold width * height values. Each row copies width * 4 bytes into its locked row,
    // whose pitch may be larger.
    for (UINT y = 0; y < height; ++y)
      std::memcpy(static_cast<std::uint8_t*>(locked.pBits) + y * locked.Pitch, &argb[y * width], width * 4);
    level->UnlockRect();
    level->Release();
  }
  return texture;
}

std::vector<std::uint32_t> TestDevice::ReadBackBuffer() const {
  std::vector<std::uint32_t> pixels(std::size_t{backBufferWidth_} * backBufferHeight_);
  IDirect3DSurface8* buffer = nullptr;
  device_->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &buffer);
  D3DLOCKED_RECT locked{};
  EXPECT_EQ(S_OK, buffer->LockRect(&locked, nullptr, D3DLOCK_READONLY));
  for (UINT y = 0; y < backBufferHeight_; ++y) {
    for (UINT x = 0; x < backBufferWidth_; ++x) {
      std::uint32_t v;
      // Each pixel is read as 4 bytes, so the result is meaningful only for 32-bit back buffers.
      // The top byte is masked off.
      std::memcpy(&v, static_cast<std::uint8_t*>(locked.pBits) + y * locked.Pitch + x * 4, 4);
      pixels[y * backBufferWidth_ + x] = v & 0x00FFFFFFu;
    }
  }
  buffer->UnlockRect();
  buffer->Release();
  return pixels;
}

Level32 ReadLevel32(IDirect3DTexture8* texture, UINT level) {
  Level32 out;
  D3DSURFACE_DESC desc{};
  // A missing texture or level records a failure and returns an empty Level32 with zero sizes.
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
  EXPECT_EQ(layout.blockBytes, 4u) << "not a 32-bit format";
  out.texels.resize(std::size_t{desc.Width} * desc.Height);
  for (UINT y = 0; y < desc.Height; ++y) {
    std::memcpy(&out.texels[std::size_t{y} * desc.Width], surface.Bits() + std::size_t{y} * layout.pitch,
                std::size_t{desc.Width} * 4);
  }
  return out;
}

ScopedEnv::ScopedEnv(const char* name, std::optional<std::string> value) : name_(name) {
  // The old value is copied at once, because setenv and unsetenv may invalidate the pointer that
  // getenv returned.
  if (const char* old = std::getenv(name)) old_ = old;
  if (value)
    setenv(name, value->c_str(), 1);
  else
    unsetenv(name);
}

ScopedEnv::~ScopedEnv() {
  // name_ points at the caller's string, which must outlive this object.
  if (old_)
    setenv(name_, old_->c_str(), 1);
  else
    unsetenv(name_);
}

// The software device for tests: a clean process-wide state per test, a window with a windowed
// device on it under a chosen profile, textures filled from ARGB values, and read-back of texture
// levels and of the back buffer. One set of helpers for the platform, loader, sprite and demo tests.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "api/d3d8.h"
#include "platform/softdevice/soft_config.h"
#include "platform/window/window_control.h"

// Resets the software device's and the window stand-in's process-wide state (profile, injected
// faults, counters, windows) when made and when destroyed; when destroyed it also expects every
// device object to have been given back.
class FreshPlatform {
 public:
  FreshPlatform();
  ~FreshPlatform();
  FreshPlatform(const FreshPlatform&) = delete;
  FreshPlatform& operator=(const FreshPlatform&) = delete;
};

// The window class MakeTestWindow registers for `proc` ("PlenvoraTest" for DefWindowProcA).
std::string TestWindowClass(WNDPROC proc = DefWindowProcA);
// A shown window of the given outer size and style, of a window class with `proc`.
HWND MakeTestWindow(DWORD style = WS_OVERLAPPEDWINDOW, int width = 800, int height = 600,
                    WNDPROC proc = DefWindowProcA);

struct DeviceSetup {
  const char* profile = "dx8-default";
  int windowWidth = 64, windowHeight = 64;      // outer size of the overlapped window
  UINT backBufferWidth = 64, backBufferHeight = 64;  // 0 x 0: the window's client size
  D3DFORMAT backBufferFormat = D3DFMT_UNKNOWN;  // UNKNOWN: the display mode's format
};

// A windowed device on a window of its own. It holds one reference to the device and to the
// Direct3D object and gives them back, with the window, when destroyed (or on ReleaseDevice);
// textures made by MakeTexture are released first.
class TestDevice {
 public:
  explicit TestDevice(const DeviceSetup& setup);
  // Window and back buffer of width x height under the named profile.
  explicit TestDevice(const char* profile = "dx8-default", int width = 64, int height = 64);
  ~TestDevice();
  TestDevice(const TestDevice&) = delete;
  TestDevice& operator=(const TestDevice&) = delete;

  IDirect3DDevice8* get() const { return device_; }
  IDirect3D8* d3d() const { return d3d_; }
  HWND window() const { return window_; }

  // A managed texture of one level, released by this object. Texels are 0xAARRGGBB rows; for
  // other formats only the description matters and the contents stay zero.
  IDirect3DTexture8* MakeTexture(UINT width, UINT height, D3DFORMAT format, const std::vector<std::uint32_t>& argb = {});
  // The back buffer's 32-bit pixels as 0x00RRGGBB (the X byte is not a colour).
  std::vector<std::uint32_t> ReadBackBuffer() const;
  // Releases the textures, then the device; the device's remaining count (0 when no reference
  // was kept elsewhere).
  ULONG ReleaseDevice();

 private:
  HWND window_ = nullptr;
  IDirect3D8* d3d_ = nullptr;
  IDirect3DDevice8* device_ = nullptr;
  UINT backBufferWidth_ = 0, backBufferHeight_ = 0;
  std::vector<IDirect3DTexture8*> textures_;
};

// The texels of one level of a 32-bit texture (any pool), row by row, as 0xAARRGGBB.
struct Level32 {
  UINT width = 0;
  UINT height = 0;
  D3DFORMAT format = D3DFMT_UNKNOWN;
  std::vector<std::uint32_t> texels;
  std::uint32_t at(UINT x, UINT y) const { return texels[y * width + x]; }
};
Level32 ReadLevel32(IDirect3DTexture8* texture, UINT level);

// Sets (or unsets, with nullopt) an environment variable for the life of the object.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, std::optional<std::string> value);
  ~ScopedEnv();
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  const char* name_;
  std::optional<std::string> old_;
};

// A clean platform for every test, and windows on request.
class PlatformTest : public testing::Test {
 protected:
  HWND MakeWindow(DWORD style = WS_OVERLAPPEDWINDOW, int width = 800, int height = 600, WNDPROC proc = DefWindowProcA) {
    return MakeTestWindow(style, width, height, proc);
  }

 private:
  FreshPlatform fresh_;
};

// A windowed device with an X8R8G8B8 back buffer of the client size of an 800 x 600 overlapped
// window, under the profile named by the test.
class DeviceTest : public PlatformTest {
 protected:
  void SetUp() override {
    testDevice_.emplace(DeviceSetup{Profile(), 800, 600, 0, 0, D3DFMT_X8R8G8B8});
    window_ = testDevice_->window();
    d3d_ = testDevice_->d3d();
    device_ = testDevice_->get();
    ASSERT_NE(device_, nullptr);
  }
  void TearDown() override { testDevice_.reset(); }
  virtual const char* Profile() const { return "modern"; }

  std::optional<TestDevice> testDevice_;  // owns the references below
  HWND window_ = nullptr;
  IDirect3D8* d3d_ = nullptr;
  IDirect3DDevice8* device_ = nullptr;
};

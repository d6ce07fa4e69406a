// Fixtures for the platform tests: a clean device and window state per test, a window and a
// device made on request, and a check that every device object was given back.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "api/d3d8.h"
#include "platform/softdevice/soft_config.h"
#include "platform/window/window_control.h"

namespace platformtest {

// Sets (or unsets, with nullopt) an environment variable for the life of the object.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, std::optional<std::string> value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value)
      setenv(name, value->c_str(), 1);
    else
      unsetenv(name);
  }
  ~ScopedEnv() {
    if (old_)
      setenv(name_, old_->c_str(), 1);
    else
      unsetenv(name_);
  }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  const char* name_;
  std::optional<std::string> old_;
};

inline LRESULT PlainWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcA(window, message, wParam, lParam);
}

class PlatformTest : public ::testing::Test {
 protected:
  void SetUp() override {
    softdevice::Reset();
    platformwindow::ResetWindowSystem();
  }
  void TearDown() override {
    platformwindow::ResetWindowSystem();
    softdevice::Reset();
    EXPECT_EQ(softdevice::LiveObjects(), 0) << "a device object was not given back";
  }

  // A shown window of the given outer size and style, of a class with `proc`.
  HWND MakeWindow(DWORD style = WS_OVERLAPPEDWINDOW, int width = 800, int height = 600,
                  WNDPROC proc = PlainWindowProc) {
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = proc;
    windowClass.lpszClassName = "PlatformTest";
    RegisterClassA(&windowClass);
    HWND window =
        CreateWindowExA(0, "PlatformTest", "test", style, 0, 0, width, height, nullptr, nullptr, nullptr, nullptr);
    ShowWindow(window, SW_SHOW);
    return window;
  }
};

// A windowed device on an 800 x 600 overlapped window, under the profile named by the test.
class DeviceTest : public PlatformTest {
 protected:
  void SetUp() override {
    PlatformTest::SetUp();
    ASSERT_TRUE(softdevice::SelectProfile(Profile()));
    window_ = MakeWindow();
    d3d_ = Direct3DCreate8(D3D_SDK_VERSION);
    ASSERT_NE(d3d_, nullptr);
    D3DPRESENT_PARAMETERS params{};
    params.Windowed = 1;
    params.SwapEffect = D3DSWAPEFFECT_DISCARD;
    params.BackBufferFormat = D3DFMT_X8R8G8B8;
    params.hDeviceWindow = window_;
    ASSERT_EQ(d3d_->CreateDevice(0, D3DDEVTYPE_HAL, window_, D3DCREATE_SOFTWARE_VERTEXPROCESSING, &params, &device_),
              S_OK);
  }
  void TearDown() override {
    if (device_) device_->Release();
    if (d3d_) d3d_->Release();
    PlatformTest::TearDown();
  }
  virtual const char* Profile() const { return "modern"; }

  HWND window_ = nullptr;
  IDirect3D8* d3d_ = nullptr;
  IDirect3DDevice8* device_ = nullptr;
};

}  // namespace platformtest

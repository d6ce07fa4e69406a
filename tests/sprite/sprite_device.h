// A software device with a small X8R8G8B8 back buffer under a chosen profile, textures filled
// from ARGB values, and read-back of the back buffer, for the sprite renderer's tests.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "api/d3d8.h"
#include "platform/softdevice/soft_config.h"
#include "platform/window/window_control.h"

namespace spritetest {

// Back buffer size used by every test; pixel (x, y) of a read-back buffer sits at index y * 40 +
// x.
inline constexpr UINT kBufferWidth = 40;
inline constexpr UINT kBufferHeight = 32;

// Fixture owning a window, the Direct3D object, one device and every texture it makes; TearDown
// releases them in reverse and requires that no software-device object remains alive.
class SpriteDeviceTest : public ::testing::Test {
 protected:
  // Must run before any other method; it resets both systems first so objects from earlier tests
  // are not counted.
  void Open(const char* profile) {
    softdevice::Reset();
    platformwindow::ResetWindowSystem();
    // An unknown profile fails the test here, before a window or device exists.
    ASSERT_TRUE(softdevice::SelectProfile(profile)) << profile;
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = DefWindowProcA;
    windowClass.lpszClassName = "SpriteTest";
    // Result unchecked; window creation below fails if the class is missing.
    RegisterClassA(&windowClass);
    window_ = CreateWindowExA(0, "SpriteTest", "sprite", WS_OVERLAPPEDWINDOW, 0, 0, 200, 200, nullptr, nullptr, nullptr,
                              nullptr);
    d3d_ = Direct3DCreate8(D3D_SDK_VERSION);
    ASSERT_NE(d3d_, nullptr);
    D3DPRESENT_PARAMETERS params{};
    params.BackBufferWidth = kBufferWidth;
    params.BackBufferHeight = kBufferHeight;
    params.BackBufferFormat = D3DFMT_X8R8G8B8;
    params.BackBufferCount = 1;
    params.SwapEffect = D3DSWAPEFFECT_DISCARD;
    params.hDeviceWindow = window_;
    params.Windowed = 1;
    // Windowed, discard swap, one back buffer of 40 x 32 in X8R8G8B8, attached to the window just
    // created.
    ASSERT_EQ(S_OK,
              d3d_->CreateDevice(0, D3DDEVTYPE_HAL, window_, D3DCREATE_SOFTWARE_VERTEXPROCESSING, &params, &device_));
  }
  void TearDown() override {
    // Textures go first so they hold no device references when the device is released.
    for (IDirect3DTexture8* t : textures_) t->Release();
    if (device_) {
      // Release returning 0 shows the fixture held the last reference; anything else means one was
      // kept elsewhere.
      EXPECT_EQ(0u, device_->Release()) << "a reference to the device was kept";
    }
    if (d3d_) d3d_->Release();
    if (window_) DestroyWindow(window_);
    // Both systems are reset before the count, so only leaked device objects remain to be counted.
    platformwindow::ResetWindowSystem();
    softdevice::Reset();
    EXPECT_EQ(0, softdevice::LiveObjects());
  }

  // A managed texture of one level, released by the fixture. Texels are 0xAARRGGBB; for other
  // formats only the description matters and the contents stay zero.
  IDirect3DTexture8* MakeTexture(UINT width, UINT height, D3DFORMAT format,
                                 const std::vector<std::uint32_t>& argb = {}) {
    IDirect3DTexture8* texture = nullptr;
    // EXPECT rather than ASSERT because the function returns a value; a null texture then returns
    // early.
    EXPECT_EQ(S_OK, device_->CreateTexture(width, height, 1, 0, format, D3DPOOL_MANAGED, &texture));
    if (texture == nullptr) return nullptr;
    // Recorded before filling so TearDown releases it even when the lock fails.
    textures_.push_back(texture);
    // argb must hold width x height values, row-major; an empty vector leaves the texture as
    // created.
    if (!argb.empty()) {
      IDirect3DSurface8* level = nullptr;
      texture->GetSurfaceLevel(0, &level);
      D3DLOCKED_RECT locked{};
      EXPECT_EQ(S_OK, level->LockRect(&locked, nullptr, 0));
      for (UINT y = 0; y < height; ++y) {
        // Rows are copied one by one because the locked pitch can be larger than width * 4.
        std::memcpy(static_cast<std::uint8_t*>(locked.pBits) + y * locked.Pitch, &argb[y * width], width * 4);
      }
      level->UnlockRect();
      level->Release();
    }
    return texture;
  }

  void Clear(D3DCOLOR color) { device_->Clear(0, nullptr, D3DCLEAR_TARGET, color, 1.0f, 0); }

  // Reads the whole back buffer into a row-major vector of 40 x 32 colours.
  std::vector<std::uint32_t> ReadBackBuffer() {
    std::vector<std::uint32_t> pixels(kBufferWidth * kBufferHeight);
    IDirect3DSurface8* buffer = nullptr;
    device_->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &buffer);
    D3DLOCKED_RECT locked{};
    EXPECT_EQ(S_OK, buffer->LockRect(&locked, nullptr, D3DLOCK_READONLY));
    for (UINT y = 0; y < kBufferHeight; ++y) {
      for (UINT x = 0; x < kBufferWidth; ++x) {
        std::uint32_t v;
        // memcpy reads each 4-byte pixel without assuming the locked bits are aligned.
        std::memcpy(&v, static_cast<std::uint8_t*>(locked.pBits) + y * locked.Pitch + x * 4, 4);
        pixels[y * kBufferWidth + x] = v & 0x00FFFFFFu;  // the X byte is not a colour
      }
    }
    buffer->UnlockRect();
    buffer->Release();
    return pixels;
  }

  // Null until Open succeeds; TearDown checks each pointer, so a failed Open still tears down.
  HWND window_ = nullptr;
  IDirect3D8* d3d_ = nullptr;
  IDirect3DDevice8* device_ = nullptr;
  // Every texture made by MakeTexture, released in TearDown.
  std::vector<IDirect3DTexture8*> textures_;
};

}  // namespace spritetest

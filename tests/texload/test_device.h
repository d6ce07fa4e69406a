// A software device on a small window for tests, and read-back of texture levels.
#pragma once

#include <cstdint>
#include <vector>

#include "api/d3d8.h"

class TestDevice {
 public:
  // Selects the named device profile, then creates a windowed device of width x height.
  explicit TestDevice(const char* profile = "dx8-default", int width = 64, int height = 64);
  ~TestDevice();
  TestDevice(const TestDevice&) = delete;
  TestDevice& operator=(const TestDevice&) = delete;

  IDirect3DDevice8* get() const { return device_; }
  HWND window() const { return window_; }

 private:
  HWND window_ = nullptr;
  IDirect3D8* d3d_ = nullptr;
  IDirect3DDevice8* device_ = nullptr;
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

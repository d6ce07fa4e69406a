// An A8R8G8B8 surface on the software device, for converting an image level the way the
// texture loader does. The device runs headless: the tool never opens a window on screen.
#pragma once

#include <cstdint>

#include "platform/d3d8.h"
#include "texload/com_ref.h"

class SoftwareSurface {
 public:
  SoftwareSurface() = default;
  ~SoftwareSurface();
  SoftwareSurface(const SoftwareSurface&) = delete;
  SoftwareSurface& operator=(const SoftwareSurface&) = delete;

  // Creates the device and a width x height A8R8G8B8 scratch texture (free of the adapter's size
  // rules); S_OK or the failing call's result.
  HRESULT Create(std::uint32_t width, std::uint32_t height);
  // Level 0 of the texture; the object keeps the reference.
  IDirect3DSurface8* Surface() const { return surface_.Get(); }

 private:
  HWND window_ = nullptr;
  ComRef<IDirect3D8> d3d_;
  ComRef<IDirect3DDevice8> device_;
  ComRef<IDirect3DTexture8> texture_;
  ComRef<IDirect3DSurface8> surface_;
};

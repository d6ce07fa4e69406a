// An A8R8G8B8 surface on a software device, for decoding a level the way the texture loader
// converts it.
#pragma once

#include <cstdint>
#include <string>

#include "api/d3d8.h"
#include "base/com_ptr.h"
#include "imageio/png_writer.h"
#include "tools/result_messages.h"

namespace tools {

// A level of pixels in memory, in any format of the table; all pointers stay the caller's.
struct LevelPixels {
  const std::uint8_t* bits = nullptr;
  std::uint32_t format = 0;
  std::uint32_t pitch = 0;  // per row (per row of 4x4 blocks for DXT)
  const PALETTEENTRY* palette = nullptr;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};

// Bump formats hold signed vectors, not colours, and do not convert to A8R8G8B8: the failure
// saying so for such a format, else no failure.
ToolError RefuseColourless(std::uint32_t format);

class SoftwareSurface {
 public:
  // Creates a width x height A8R8G8B8 scratch texture (free of the adapter's size rules) on the
  // device and converts the level into it through ConvertSurface without filter or colour key, the
  // codecs of the pipeline's rows included. The float rows (RGBA16F, BC6H, ...) are shown as they
  // store their values, clamped to 0..1 (their door to 8-bit RGBA), with no tone curve. S_OK or the
  // failing call's result.
  HRESULT Decode(IDirect3DDevice8* device, const LevelPixels& level);
  // Level 0 of the texture; the object keeps the reference.
  IDirect3DSurface8* Surface() const { return surface_.Get(); }

 private:
  base::ComPtr<IDirect3DTexture8> texture_;
  base::ComPtr<IDirect3DSurface8> surface_;
};

// Holds a surface locked for reading and shows its A8R8G8B8 rows.
class SurfaceReadLock {
 public:
  explicit SurfaceReadLock(IDirect3DSurface8* surface);
  ~SurfaceReadLock();
  SurfaceReadLock(const SurfaceReadLock&) = delete;
  SurfaceReadLock& operator=(const SurfaceReadLock&) = delete;

  HRESULT Result() const { return result_; }
  // Valid while the lock is held and Result() succeeded.
  const imageio::PngPixels& Pixels() const { return pixels_; }

 private:
  IDirect3DSurface8* surface_;
  HRESULT result_;
  imageio::PngPixels pixels_;
};

}  // namespace tools

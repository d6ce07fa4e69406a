// The software device's triangle rasterizer: pre-transformed, textured, Gouraud-shaded
// triangles into a 16- or 32-bit back buffer. The device owns one and calls it from
// DrawPrimitiveUP with its current states.
#pragma once

#include <cstdint>
#include <memory>

#include "api/d3d8.h"

// More primitives than this in one draw call are refused (the device's MaxPrimitiveCount).
inline constexpr UINT kMaxPrimitiveCount = 0xFFFFF;
// The largest side of any surface the software device makes or samples: back buffers and the
// textures of the largest profile.
inline constexpr UINT kMaxSurfaceSide = 16384;

struct RasterSurface {
  std::uint8_t* bits = nullptr;  // pixel (0, 0)
  std::int32_t pitch = 0;        // bytes per row (per row of blocks for DXT)
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  D3DFORMAT format = D3DFMT_UNKNOWN;
};

struct RasterTexture {
  const void* identity = nullptr;  // stable while the texture lives
  std::uint64_t generation = 0;    // changes whenever any level's contents may have changed
  const RasterSurface* levels = nullptr;
  std::uint32_t levelCount = 0;
  const PALETTEENTRY* palette = nullptr;  // for palettized formats; may be null
};

struct RasterStates {
  const DWORD* render = nullptr;                                // D3D_RENDERSTATE_COUNT entries
  const DWORD (*stage)[D3D_TEXTURESTAGESTATE_COUNT] = nullptr;  // D3D_TEXTURE_STAGE_COUNT rows
  DWORD vertexShader = 0;                                       // the flexible vertex format
};

class SoftRasterizer {
 public:
  SoftRasterizer();
  ~SoftRasterizer();
  SoftRasterizer(const SoftRasterizer&) = delete;
  SoftRasterizer& operator=(const SoftRasterizer&) = delete;

  // texture may be null (stage 0 empty). Vertices stay the caller's.
  HRESULT DrawPrimitiveUP(const RasterSurface& target, const RasterStates& states, const RasterTexture* texture,
                          D3DPRIMITIVETYPE type, UINT primitiveCount, const void* vertices, UINT stride);
  // Drops any decoded copy of a texture that is going away.
  void ForgetTexture(const void* identity);
  // Tests only: fill every triangle with the plain per-pixel loop the fast spans must match bit for bit.
  void UseReferencePath(bool on);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

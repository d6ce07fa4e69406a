// PixelBox: one side of a conversion, and the colour-key rule every decoder applies.
#pragma once

#include <cstdint>

#include "api/win32.h"
#include "pixel/color_value.h"

namespace pixel {

// Built on the stack for one conversion; it does not own the memory or the palette.
struct PixelBox {
  void* bits = nullptr;          // pixel (0, 0) of the memory the work box refers to
  std::uint32_t format = 0;      // format code
  std::uint32_t rowPitch = 0;    // bytes per row (per row of 4x4 blocks for DXT)
  std::uint32_t slicePitch = 0;  // 0 for a single slice
  // Whole surface: (0, 0, width, height, 0, 1) for a destination, all zero for a source.
  std::uint32_t extentLeft = 0, extentTop = 0, extentRight = 0, extentBottom = 0, extentFront = 0, extentBack = 0;
  // Pixels to read or write; right, bottom and back are exclusive.
  std::uint32_t left = 0, top = 0, right = 0, bottom = 0, front = 0, back = 0;
  std::uint32_t dither = 0;               // 0 or FilterDither (0x80000); destination only
  std::uint32_t colorKey = 0;             // A8R8G8B8, 0 = none; source only
  const PALETTEENTRY* palette = nullptr;  // 256 entries or null
};

// A box over a whole surface of width x height pixels and `depth` slices, `slicePitch` bytes apart
// (0 for one slice), in memory that stays the caller's: the extent and the work box are the whole
// surface. A narrower work box, the colour key, the palette and dither are set on the result.
constexpr PixelBox SurfaceBox(void* bits, std::uint32_t format, std::uint32_t rowPitch, std::uint32_t width,
                              std::uint32_t height, std::uint32_t depth = 1, std::uint32_t slicePitch = 0) {
  PixelBox box;
  box.bits = bits;
  box.format = format;
  box.rowPitch = rowPitch;
  box.slicePitch = slicePitch;
  box.extentRight = box.right = width;
  box.extentBottom = box.bottom = height;
  box.extentBack = box.back = depth;
  return box;
}

class PixelCodec;

// Turns every pixel of the row that equals the codec's key in all four channels into
// transparent black. The codec must be keyed; row holds the codec's width entries.
void ApplyColorKey(const PixelCodec& codec, ColorValue* row);

}  // namespace pixel

// A surface of any row of the format table in memory, for the pixel tests and benchmarks: its
// storage rows (pixels, pairs or blocks) with `extraPitch` bytes of padding after each, `depth`
// slices, and boxes over it. Header-only, so the benchmarks use it without the test libraries.
#pragma once

#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "api/win32.h"
#include "pixel/format_table.h"
#include "pixel/pixel_box.h"

struct TestSurface {
  // The format's row, legacy or pipeline; an unknown code reads as the end row (4-byte pixels).
  static const pixel::FormatDesc& RowOf(std::uint32_t code) {
    const pixel::FormatDesc* row = pixel::FindAnyFormat(code);
    return row != nullptr ? *row : pixel::LookupFormat(code);
  }

  std::uint32_t format, width, height, depth, pitch, slicePitch;
  std::vector<std::uint8_t> bytes;  // one byte more than the slices, so even an empty surface has memory

  TestSurface(std::uint32_t fmt, std::uint32_t w, std::uint32_t h, std::uint32_t d = 1, std::uint32_t extraPitch = 0,
              std::uint8_t fill = 0)
      : format(fmt),
        width(w),
        height(h),
        depth(d),
        pitch(static_cast<std::uint32_t>(pixel::StorageRowBytes(RowOf(fmt), w)) + extraPitch),
        slicePitch(pitch * pixel::StorageRows(RowOf(fmt), h)),
        bytes(std::size_t(slicePitch) * d + 1, fill) {}

  // Every byte from a generator seeded with `seed`.
  TestSurface& Randomize(unsigned seed) {
    std::mt19937 random(seed);
    for (std::uint8_t& b : bytes) b = static_cast<std::uint8_t>(random());
    return *this;
  }

  // The whole surface as a box (its extent and work box), with a colour key and a palette.
  pixel::PixelBox Whole(std::uint32_t colorKey = 0, const PALETTEENTRY* palette = nullptr) {
    pixel::PixelBox box =
        pixel::SurfaceBox(bytes.data(), format, pitch, width, height, depth, depth > 1 ? slicePitch : 0);
    box.colorKey = colorKey;
    box.palette = palette;
    return box;
  }
  // The whole surface with the work box narrowed to [left, right) x [top, bottom).
  pixel::PixelBox Work(std::uint32_t left, std::uint32_t top, std::uint32_t right, std::uint32_t bottom) {
    pixel::PixelBox box = Whole();
    box.left = left, box.top = top, box.right = right, box.bottom = bottom;
    return box;
  }

  // Pixels of a packed format.
  std::uint32_t BytesPerPixel() const { return RowOf(format).bitsPerPixel / 8; }
  std::uint8_t* At(std::uint32_t x, std::uint32_t y, std::uint32_t z = 0) {
    return bytes.data() + std::size_t(z) * slicePitch + std::size_t(y) * pitch + std::size_t(x) * BytesPerPixel();
  }
  std::uint32_t Get(std::uint32_t x, std::uint32_t y, std::uint32_t z = 0) {
    std::uint32_t v = 0;
    std::memcpy(&v, At(x, y, z), BytesPerPixel());
    return v;
  }
  void Set(std::uint32_t x, std::uint32_t y, std::uint32_t v, std::uint32_t z = 0) {
    std::memcpy(At(x, y, z), &v, BytesPerPixel());
  }

  // Units of a pair or block format.
  std::uint32_t BlockBytes() const { return RowOf(format).block.bytes; }
  const std::uint8_t* Block(std::uint32_t bx, std::uint32_t by) const {
    return bytes.data() + std::size_t(by) * pitch + std::size_t(bx) * BlockBytes();
  }
  // The slices' bytes, without the spare byte.
  std::vector<std::uint8_t> Stored() const { return {bytes.begin(), bytes.end() - 1}; }
};

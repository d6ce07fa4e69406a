// Small fixtures for the pixel tests: an image in memory, boxes over it, a surface over memory.
#pragma once

#include <cstdint>
#include <cstring>
#include <ostream>
#include <vector>

#include "api/d3d8.h"
#include "pixel/box_converter.h"
#include "pixel/format_table.h"
#include "pixel/pixel_box.h"

namespace pixel {
// Test parameters that are format rows print as the format's name.
inline void PrintTo(const FormatDesc& row, std::ostream* os) { *os << row.name; }
}  // namespace pixel

// Pixels of one plain format, rows packed with no padding unless a pitch is given.
struct TestImage {
  // The format's row, legacy or pipeline; an unknown code reads as the end row (4-byte pixels).
  static const pixel::FormatDesc& RowOf(std::uint32_t code) {
    const pixel::FormatDesc* row = pixel::FindAnyFormat(code);
    return row != nullptr ? *row : pixel::LookupFormat(code);
  }

  std::uint32_t format, width, height, depth, pitch, slicePitch;
  std::vector<std::uint8_t> bytes;

  TestImage(std::uint32_t fmt, std::uint32_t w, std::uint32_t h, std::uint32_t d = 1, std::uint32_t extraPitch = 0)
      : format(fmt),
        width(w),
        height(h),
        depth(d),
        pitch(w * (RowOf(fmt).bitsPerPixel / 8) + extraPitch),
        slicePitch(pitch * h),
        bytes(std::size_t(slicePitch) * d + 1, 0) {}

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
  // The whole image as a work box.
  pixel::PixelBox Box(std::uint32_t colorKey = 0, const PALETTEENTRY* palette = nullptr) {
    pixel::PixelBox b;
    b.bits = bytes.data();
    b.format = format;
    b.rowPitch = pitch;
    b.slicePitch = depth > 1 ? slicePitch : 0;
    b.right = width;
    b.bottom = height;
    b.back = depth;
    b.colorKey = colorKey;
    b.palette = palette;
    return b;
  }
};

// A BoxConverter with codecs over two images, for calling one path at a time.
inline pixel::BoxConverter MakeConverter(TestImage& dst, TestImage& src, pixel::FilterMode filter,
                                         std::uint32_t srcKey = 0) {
  pixel::BoxConverter c;
  pixel::PixelBox d = dst.Box();
  d.dither = filter & pixel::FilterDither;
  c.dstCodec = pixel::CreatePixelCodec(d);
  c.srcCodec = pixel::CreatePixelCodec(src.Box(srcKey));
  c.filter = filter;
  return c;
}

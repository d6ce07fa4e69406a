// The codec base: binding a PixelBox, the colour key and palette as floats, the dither tables.
#include "pixel/pixel_codec.h"

#include <cstddef>

#include "pixel/filter_mode.h"

namespace pixel {

// All offsets are 0.5, so the encoders, which truncate value * scale + offset, round to the
// nearest level with no pattern.
const float PlainDitherOffsets[32] = {
    0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f,
    0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f,
};

// 4x4 ordered-dither matrix in 32nds; each row is written twice so that (x & 3) + (z & 3)
// indexes it without wrapping, which shifts the pattern by one column per slice.
const float OrderedDitherOffsets[32] = {
    0.96875f, 0.46875f, 0.84375f, 0.34375f, 0.96875f, 0.46875f, 0.84375f, 0.34375f, 0.21875f, 0.71875f, 0.09375f,
    0.59375f, 0.21875f, 0.71875f, 0.09375f, 0.59375f, 0.78125f, 0.28125f, 0.90625f, 0.40625f, 0.78125f, 0.28125f,
    0.90625f, 0.40625f, 0.03125f, 0.53125f, 0.15625f, 0.65625f, 0.03125f, 0.53125f, 0.15625f, 0.65625f,
};

namespace {

// Only the low byte counts, so callers can pass a shifted key; 255 gives 1.0 and 0 gives 0.
float ByteToUnit(std::uint32_t byte) { return float(byte & 0xFFu) * base::kInv255; }

ColorValue KeyToColor(std::uint32_t key) {
  // The key is A8R8G8B8: red in bits 16-23, green 8-15, blue 0-7, alpha 24-31. For example,
  // 0xFF00FF00 gives r 0, g 1, b 0, a 1.
  return ColorValue{ByteToUnit(key >> 16), ByteToUnit(key >> 8), ByteToUnit(key), ByteToUnit(key >> 24)};
}

}  // namespace

PixelCodec::PixelCodec(const PixelBox& box, std::uint32_t bitsPerPixel, CodecMode mode)
    : format(box.format),
      valueKind(mode == CodecMode::kSigned ? ValueKind::kSnorm : ValueKind::kUnorm),
      plainLayout(bitsPerPixel != 0),
      colorKeyed(box.colorKey != 0),
      hasPalette(mode == CodecMode::kPalette),
      bits(static_cast<std::uint8_t*>(box.bits)),
      colorKey(KeyToColor(box.colorKey)),
      ditherTable(box.dither & FilterDither ? OrderedDitherOffsets : PlainDitherOffsets),
      palette(),
      left(box.left),
      top(box.top),
      right(box.right),
      bottom(box.bottom),
      front(box.front),
      back(box.back),
      rowPitch(static_cast<std::int32_t>(box.rowPitch)),
      slicePitch(static_cast<std::int32_t>(box.slicePitch)),
      width(box.right - box.left),
      height(box.bottom - box.top),
      depth(box.back - box.front),
      rowBytes(bitsPerPixel / 8 * (box.right - box.left)),
      bytesPerPixel(bitsPerPixel / 8) {
  // With no palette in the box, all 256 entries are opaque white; peFlags is read as alpha.
  if (hasPalette) {
    for (std::size_t i = 0; i < 256; ++i) {
      if (box.palette) {
        const PALETTEENTRY& e = box.palette[i];
        palette[i] =
            ColorValue{ByteToUnit(e.peRed), ByteToUnit(e.peGreen), ByteToUnit(e.peBlue), ByteToUnit(e.peFlags)};
      } else {
        palette[i] = ColorValue{1, 1, 1, 1};
      }
    }
  }
  // Plain layouts move bits to the work box's first pixel and rebase the box to start at 0, so
  // PlainRow needs only y and z. For example, left 2 at 4 bytes per pixel adds 8 bytes. Block and
  // pair layouts keep the box as given.
  if (plainLayout) {
    bits += std::ptrdiff_t(front) * slicePitch + std::ptrdiff_t(top) * rowPitch + std::ptrdiff_t(left) * bytesPerPixel;
    left = top = front = 0;
    right = width;
    bottom = height;
    back = depth;
  }
}

// Neither base method does anything: a codec that does not override them leaves the row or the
// memory untouched.
void PixelCodec::DecodeRow(std::uint32_t, std::uint32_t, ColorValue*) {}
void PixelCodec::EncodeRow(std::uint32_t, std::uint32_t, const ColorValue*) {}

}  // namespace pixel

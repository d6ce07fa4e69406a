// PixelCodec: a per-format row decoder and encoder bound to one box of pixel memory.
// Rows decode into ColorValue (0..1 for colour data, -1..1 for bump data) and encode back.
#pragma once

#include <cstdint>
#include <memory>

#include "pixel/color_value.h"
#include "pixel/format_table.h"
#include "pixel/pixel_box.h"

namespace pixel {

// How a codec is built: unsigned colour data, colours from a palette, or signed data.
enum class CodecMode : std::uint32_t { kColor = 1, kPalette = 2, kSigned = 3 };

// Dither offsets, 4 rows x 8 floats; a row is picked by (y & 3) * 8 + (z & 3), a pixel by x & 3.
extern const float PlainDitherOffsets[32];
extern const float OrderedDitherOffsets[32];

class PixelCodec {
 public:
  // bitsPerPixel 0 marks a block or pair layout (YUV, DXT): bits and box stay as given.
  PixelCodec(const PixelBox& box, std::uint32_t bitsPerPixel, CodecMode mode);
  virtual ~PixelCodec() = default;
  PixelCodec(const PixelCodec&) = delete;
  PixelCodec& operator=(const PixelCodec&) = delete;

  // Row y of slice z of the work box (both from 0) into out[0 .. width-1].
  virtual void DecodeRow(std::uint32_t y, std::uint32_t z, ColorValue* out);
  // in[0 .. width-1] into row y of slice z; pixels outside the work box keep their values.
  virtual void EncodeRow(std::uint32_t y, std::uint32_t z, const ColorValue* in);

  std::uint32_t format;
  ValueKind valueKind;  // kSnorm for a signed codec, else kUnorm
  bool plainLayout;     // a plain format: bits and work box start at the box's first pixel
  bool colorKeyed;      // the box's colour key is not 0
  bool hasPalette;      // A8P8 or P8: palette holds the box's palette as ColorValues
  std::uint8_t* bits;
  ColorValue colorKey;
  const float* ditherTable;
  ColorValue palette[256];
  std::uint32_t left, top, right, bottom, front, back;
  std::int32_t rowPitch;
  std::int32_t slicePitch;
  std::uint32_t width, height, depth;
  std::uint32_t rowBytes;
  std::uint32_t bytesPerPixel;
};

// New codec for the box's format, or null when the format has none or memory runs out.
// The caller owns the result.
std::unique_ptr<PixelCodec> CreatePixelCodec(const PixelBox& box);

}  // namespace pixel

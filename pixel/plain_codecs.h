// Makers of the codecs of the plain formats: every packed row of the format table (colour, palette,
// luminance and bump, and the pipeline's A8B8G8R8).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "pixel/pixel_codec.h"

namespace pixel {

// A new codec bound to the box; null when memory runs out. The caller owns it.
using CodecMaker = std::unique_ptr<PixelCodec> (*)(const PixelBox& box);

// Maker of the plain format's codec, or null when the code is not a plain format.
CodecMaker PlainCodecMaker(std::uint32_t code);

// First byte of row y of slice z of a plain codec's work box.
inline std::uint8_t* PlainRow(const PixelCodec& c, std::uint32_t y, std::uint32_t z) {
  return c.bits + std::ptrdiff_t(y) * c.rowPitch + std::ptrdiff_t(z) * c.slicePitch;
}

// dst.width packed pixels of the source format (srcRow, the caller's memory) straight into row y
// of slice z of the destination codec's pixels, with the same bits as a source codec's DecodeRow
// of those pixels followed by the destination's EncodeRow when the source is not keyed.
using FusedRowConvert = void (*)(const std::uint8_t* srcRow, const PixelCodec& dst, std::uint32_t y, std::uint32_t z);

// The fused loop of a common pair of formats, or null (the codecs' rows then do the work).
FusedRowConvert FindFusedRowConvert(std::uint32_t srcFormat, std::uint32_t dstFormat);

}  // namespace pixel

// Makers of the codecs of the 22 plain formats (colour, palette, luminance and bump).
#pragma once

#include <cstdint>
#include <memory>

#include "pixel/pixel_codec.h"

namespace pixel {

// A new codec bound to the box; null when memory runs out. The caller owns it.
using CodecMaker = std::unique_ptr<PixelCodec> (*)(const PixelBox& box);

// Maker of the plain format's codec, or null when the code is not a plain format.
CodecMaker PlainCodecMaker(std::uint32_t code);

// Row y of slice z from the source codec's packed pixels straight into the destination codec's,
// with the same bits as the source's DecodeRow followed by the destination's EncodeRow when the
// source is not keyed. Both codecs are plain and of the same size.
using FusedRowConvert = void (*)(const PixelCodec& src, const PixelCodec& dst, std::uint32_t y, std::uint32_t z);

// The fused loop of a common pair of formats, or null (the codecs' rows then do the work).
FusedRowConvert FindFusedRowConvert(std::uint32_t srcFormat, std::uint32_t dstFormat);

}  // namespace pixel

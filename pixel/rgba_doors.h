// Whole boxes of any row of the format table to and from RGBA pixels in memory: the one way in and
// out of every format for the texture pipeline and the tool.
//
// The 8-bit doors give and take bytes R, G, B, A per pixel; the float doors four floats per pixel in
// the same order, the codecs' own values (0 to 1 for unsigned data, -1 to 1 for the bump formats'
// vectors, whose luminance stays 0 to 1). Every format goes through its codec (CreatePixelCodec):
// decoded values become bytes exactly rounded (base::UnitToByte), bytes become values times the
// single-precision 1/255, and encoders run with the plain dither offsets unless the box asks for
// dither. Formats whose channels are whole bytes take byte shuffles instead, derived from the plain
// layouts; they give the codec's bytes exactly (the ...ThroughCodec doors are their reference).
//
// Pixels in memory: row y of slice z of the box at rgba + (z * height + y) * rowStride (the box's
// work-box height), rowStride counted in bytes for the 8-bit doors and in floats for the float
// doors, at least four values a pixel. The memory is the caller's; so are the box's bits, which the
// decoders only read. Each door returns "" on success, else one sentence saying why nothing (or not
// all) was converted: a format without a codec, bump vectors asked for as colour bytes or colour
// bytes as bump vectors, an inverted box, memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "bcn/bcn.h"
#include "pixel/pixel_box.h"

namespace pixel {

std::string DecodeToRgba8(const PixelBox& box, std::uint8_t* rgba, std::size_t rowStride);
std::string DecodeToRgba8ThroughCodec(const PixelBox& box, std::uint8_t* rgba, std::size_t rowStride);

// How the pipeline encodes a block row that names a BCn encoder (FormatDesc::bcn) or holds ASTC
// instead of through its codec: the encoder's options, and whether the surface has alpha below 1
// (the row's translucent encoder, BC1a for DXT1; ASTC weighs colour error by alpha). ASTC also takes
// the colour space and the normal-map mode from here, its preset from options.quality (fast, medium,
// thorough) and its threads as the BCn encoder counts them. The encoders write whole surfaces: the
// box's work box must start at (0, 0) and its rows be packed (rowPitch the storage row's bytes).
struct BcnEncoding {
  bcn::Options options;
  bool translucent = false;
  bool srgb = false;       // ASTC: colour is sRGB-encoded
  bool normalMap = false;  // ASTC: x and y in red and green, stored as the format's normal maps hold them
};

// With `blocks` (the caller's), a block row that names a BCn encoder goes through it and an ASTC row
// through the astc layer, slice by slice, their edge blocks completed by repeating the last column
// and row.
std::string EncodeFromRgba8(const std::uint8_t* rgba, std::size_t rowStride, const PixelBox& box,
                            const BcnEncoding* blocks = nullptr);
std::string EncodeFromRgba8ThroughCodec(const std::uint8_t* rgba, std::size_t rowStride, const PixelBox& box);

std::string DecodeToRgbaF32(const PixelBox& box, float* rgba, std::size_t rowStride);
// With `blocks` (the caller's), a BC6H row goes through the BC6H encoder at its options (quality,
// threads) as EncodeFromRgba8 takes the BCn encoder; without, through its codec at the default options.
std::string EncodeFromRgbaF32(const float* rgba, std::size_t rowStride, const PixelBox& box,
                              const BcnEncoding* blocks = nullptr);

}  // namespace pixel

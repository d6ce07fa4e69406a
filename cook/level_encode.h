// Cooked levels (8-bit RGBA) encoded in an output format, and decoded back to show what a texture
// holds.
//
// Cook writes every format through its door (pixel/rgba_doors.h): the block formats through the
// BCn encoder the format table names or the astc layer (ASTC), the others as their codecs write
// them. It refuses palette formats (it does not choose palettes), the YUV pair formats (video
// layouts) and bump formats (colour does not become signed data).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "bcn/bcn.h"
#include "cook/image.h"
#include "cook/rgba8.h"

namespace cook {

// "" when cook can write the format, else a sentence saying why it cannot.
std::string WhyNotEncodable(std::uint32_t format);

struct LevelEncoding {
  std::uint32_t format = 0;  // a code of the format table WhyNotEncodable accepts
  bcn::Options blocks;       // quality, weights and threads of the block formats
  bool translucent = false;  // the texture has alpha below 1: DXT1 keeps 1-bit alpha (BC1a), ASTC weighs by alpha
  bool srgb = false;         // ASTC: colour is sRGB-encoded (the encoder's sRGB profile)
  bool normalMap = false;    // ASTC: the encoder's normal-map mode
};

// One level in the output format: its slices one after the other, storage rows packed.
struct EncodedLevel {
  std::uint32_t width = 0, height = 0, depth = 0;
  std::uint32_t pitch = 0;          // bytes of a storage row (a row of blocks for block formats)
  std::uint64_t slicePitch = 0;     // bytes of a slice
  std::vector<std::uint8_t> bytes;  // depth slices
};

// The level's slices (equal sizes) encoded; the caller owns the result. Throws CookError for a
// format it cannot write or a level whose size overflows.
EncodedLevel EncodeLevel(const Rgba8Surface& level, const LevelEncoding& encoding);

// A float level (linear values of any range) encoded through the float door: the float rows store
// their nearest values, BC6H goes through its encoder at encoding.blocks; the caller owns the
// result. Throws as EncodeLevel does.
EncodedLevel EncodeFloatLevel(const Surface& level, const LevelEncoding& encoding);

// Slice z of an encoded level decoded as the system decodes the format (pixel/rgba_doors.h).
Rgba8Image DecodeLevelSlice(const EncodedLevel& level, std::uint32_t format, std::uint32_t z);
// The same as floats, the format's own values.
Image DecodeFloatLevelSlice(const EncodedLevel& level, std::uint32_t format, std::uint32_t z);

}  // namespace cook

// The codecs of the float and 16-bit packed rows (RGBA16F, RGBA32F, R11G11B10F, RGB9E5, RGBA16): their
// values are the texels' own, not 0..1 bytes, so colour above 1 and (for the signed rows) below 0
// passes through. Encoding rounds to the nearest value the texel holds (base/float_texels.h; RGBA16:
// the nearest of 65536 steps, clamped to 0..1); the unsigned float rows store negatives as 0, and
// formats without alpha decode it as 1. No dither, no colour key: these rows are the pipeline's.
#pragma once

#include <cstdint>

#include "pixel/format_table.h"
#include "pixel/plain_codecs.h"

namespace pixel {

// The rows these codecs serve (the plain codecs serve every other packed row).
inline constexpr std::uint32_t kFloatTexelFormats[] = {kFormatRgba16f, kFormatRgba32f, kFormatR11G11B10f, kFormatRgb9e5,
                                                       kFormatRgba16};
constexpr bool IsFloatTexelFormat(std::uint32_t code) {
  for (const std::uint32_t format : kFloatTexelFormats)
    if (format == code) return true;
  return false;
}

// Maker of the row's codec, or null when the code is not one of these rows.
CodecMaker FloatTexelCodecMaker(std::uint32_t code);

}  // namespace pixel

// The colour half of BC1, BC2 and BC3 blocks: endpoint search and block layout. Internal to bcn/.
#pragma once

#include <cstdint>

#include "bcn/bcn.h"

namespace bcn {

// Palette modes a block may use. BC2/BC3 colour halves are read in four-colour mode only; a BC1a
// block with transparent pixels needs three-colour mode (index 3 is transparent there).
enum class ColorModes : std::uint8_t { kFourOnly, kFourOrThree, kThreeOnly };

// rgba: 16 RGBA pixels (caller's). Pixels whose bit in countedMask is clear are transparent: they
// take index 3, so modes must be kThreeOnly when any bit is clear. Writes 8 bytes to out.
void EncodeColorBlock(const std::uint8_t* rgba, std::uint16_t countedMask, ColorModes modes, const Options& options,
                      std::uint8_t* out);

}  // namespace bcn

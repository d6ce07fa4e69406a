// Blocks of one colour, exactly: mode 5 with every colour index 1 decodes to
// (43 e0 + 21 e1 + 32) >> 6 per channel, and some pair of 7-bit endpoints gives each of the 256
// values; its 8-bit alpha endpoints hold any alpha. Internal to bcn/.
#pragma once

#include <cstdint>

#include "bcn/bc7_fields.h"

namespace bcn::bc7 {

// The fields of the block whose 16 texels all equal rgba[0..3].
BlockFields SingleColorFields(const std::uint8_t* rgba);

}  // namespace bcn::bc7

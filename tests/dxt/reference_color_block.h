// Plain reference of CompressColorBlock, for the bit-for-bit test of the optimised encoder.
#pragma once

#include <cstdint>

#include "dxt/block_codec.h"

namespace reference {

void ReferenceCompressColorBlock(const dxt::BlockPixels& pixels, std::uint32_t keyLow, std::uint32_t keyHigh,
                                 std::uint8_t* out);

}  // namespace reference

// The single-precision 1/255 (bits 0x3B808081) that every 8-bit decoder and the block codec
// multiply by, so a byte becomes the same float wherever it is read.
#pragma once

namespace base {

inline constexpr float kInv255 = 0.003921569f;

}  // namespace base

// The output size of a cook: an explicit size (aspect kept when one side is 0), a cap on the longer
// side, and rounding of each side to a power of two, applied in that order.
#pragma once

#include <cstdint>

namespace cook {

enum class Pow2Rounding : std::uint8_t { kNone, kUp, kDown, kNearest };

struct Size2 {
  std::uint32_t width = 0, height = 0;
  bool operator==(const Size2&) const = default;
};

struct SizeRules {
  Size2 resize;               // 0 x 0: keep; one side 0: that side follows the aspect
  std::uint32_t maxSize = 0;  // 0: no cap; otherwise the longer side is scaled down to it
  Pow2Rounding pow2 = Pow2Rounding::kNone;
};

// Sides derived from the aspect round to nearest (halves up) and are at least 1. kNearest picks
// the power of two nearer in ratio (w*w against lower*upper; there are no ties). A power of two
// rounded up never exceeds maxSize: it steps down to the largest power of two within it.
// Throws CookError for an empty source or a result above the image limits.
Size2 ResolveSize(Size2 source, const SizeRules& rules);

}  // namespace cook

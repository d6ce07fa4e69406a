/*
 * Computes an output size in three steps: an explicit resize that derives a missing side from the
 * aspect, a scale-down so the longer side fits maxSize, and power-of-two rounding of each side.
 * Any side that rounding pushed above maxSize is then stepped down to the largest power of two
 * within it. All arithmetic stays in 64 bits, and the size is checked against the image limits at
 * the start, after the resize and at the end.
 */
#include "cook/size_rules.h"

#include <algorithm>
#include <bit>

#include "cook/image.h"

namespace cook {
namespace {

// side * numerator / denominator rounded to nearest, halves up, at least 1; in 64 bits.
std::uint64_t Scaled(std::uint64_t side, std::uint64_t numerator, std::uint64_t denominator) {
  // E.g. side 3 scaled by 1/2 gives (2*3*1 + 2) / 4 = 2, so 1.5 rounds up to 2.
  return std::max<std::uint64_t>(1, (2 * side * numerator + denominator) / (2 * denominator));
}

std::uint64_t RoundPow2(std::uint64_t side, Pow2Rounding rounding) {
  const std::uint64_t lower = std::bit_floor(side);
  if (lower == side || rounding == Pow2Rounding::kNone) return side;
  const std::uint64_t upper = lower * 2;
  if (rounding == Pow2Rounding::kDown) return lower;
  if (rounding == Pow2Rounding::kUp) return upper;
  // Compares side squared with lower * upper: side 48 gives 2304, not below 32*64 = 2048, so 64;
  // side 44 gives 1936, so 32.
  return side * side < lower * upper ? lower : upper;
}

}  // namespace

Size2 ResolveSize(Size2 source, const SizeRules& rules) {
  CheckImageSize(source.width, source.height, "size");
  std::uint64_t w = source.width, h = source.height;
  if (rules.resize.width != 0 && rules.resize.height != 0) {
    w = rules.resize.width, h = rules.resize.height;
  } else if (rules.resize.width != 0) {
    w = rules.resize.width, h = Scaled(source.height, rules.resize.width, source.width);
  } else if (rules.resize.height != 0) {
    h = rules.resize.height, w = Scaled(source.width, rules.resize.height, source.height);
  }
  CheckImageSize(w, h, "size");
  if (rules.maxSize != 0 && std::max(w, h) > rules.maxSize) {
    const std::uint64_t longer = std::max(w, h);
    // Both sides scale by maxSize / longer, so the longer side lands on maxSize; e.g. 3000x1000
    // with cap 1024 gives 1024x341.
    w = std::min<std::uint64_t>(rules.maxSize, Scaled(w, rules.maxSize, longer));
    h = std::min<std::uint64_t>(rules.maxSize, Scaled(h, rules.maxSize, longer));
  }
  w = RoundPow2(w, rules.pow2);
  h = RoundPow2(h, rules.pow2);
  if (rules.maxSize != 0) {
    // Rounding up can exceed the cap: with cap 1000 a side of 1000 rounded up is 1024 and is
    // replaced by 512.
    const std::uint64_t cap = std::bit_floor(std::uint64_t(rules.maxSize));
    if (w > rules.maxSize) w = cap;
    if (h > rules.maxSize) h = cap;
  }
  CheckImageSize(w, h, "size");
  return {std::uint32_t(w), std::uint32_t(h)};
}

}  // namespace cook

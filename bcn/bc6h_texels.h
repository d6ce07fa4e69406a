// The BC6H encoder's view of a block: each texel value as a half float, its place in the
// interpolation domain, and its place in the error measure, log2(1 + |x|) with x's sign (the
// "metric"). Internal to bcn/.
#pragma once

#include <cstdint>

namespace bcn::bc6h {

// The metric of every half bit pattern (65536 floats, built once, the same on every machine: its
// logarithm is computed with plain arithmetic in a fixed order). Inf and NaN patterns count as
// +-65504, which an encoder never produces.
const float* MetricOfHalf();

// The middle of the interpolation-domain interval that decodes to half h: UF16 h = floor(31 t / 64),
// SF16 |h| = floor(31 |t| / 32).
float DomainOfHalf(std::uint16_t h, bool isSigned);

// A block prepared for the search: channel-major arrays, texel i = x + 4y.
struct BlockTexels {
  alignas(32) float metric[3][16];  // MetricOfHalf(half)
  alignas(32) float domain[3][16];  // DomainOfHalf(half)
  alignas(32) float centred[3][16];  // metric less the block's mean metric
  float slope[3][16];                // the metric's rise per domain unit at the texel
  bool isSigned;
};

// rgb: 16 texels x 3 floats (caller's). Each value to half: NaN -> 0, beyond +-65504 -> +-65504,
// UF16 negative -> 0. Returns how many values were negative and became 0 (UF16).
unsigned PrepareTexels(const float* rgb, bool isSigned, BlockTexels& out);

}  // namespace bcn::bc6h

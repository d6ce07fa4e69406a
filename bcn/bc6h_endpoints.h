// BC6H endpoints between their stored fields and the interpolation domain: sign extension, the
// deltas of the transformed modes, unquantizing (decoder) and quantizing (encoder). Internal to bcn/.
#pragma once

#include <cstdint>

#include "bcn/bc6h_format.h"

namespace bcn::bc6h {

// A block's endpoints E0..E3 by channel R, G, B: q the quantized values (sign-extended for SF16),
// unq their interpolation-domain values: 0..0xFFFF unsigned, -0x7FFF..0x7FFF signed.
struct Endpoints {
  int q[4][3];
  int unq[4][3];
};

// Two's-complement sign extension of a `bits`-wide value (bits 1..16).
constexpr int SignExtend(std::uint32_t v, int bits) {
  const std::uint32_t m = 1u << (bits - 1);
  return static_cast<int>((v & ((1u << bits) - 1)) ^ m) - static_cast<int>(m);
}

// The interpolation-domain value of an endpoint x of `bits` precision ("signed": SF16, x already
// sign-extended; otherwise UF16).
constexpr int Unquantize(int x, int bits, bool isSigned) {
  if (!isSigned) {
    if (bits >= 15 || x == 0) return x;
    if (x == (1 << bits) - 1) return 0xFFFF;
    return ((x << 15) + 0x4000) >> (bits - 1);
  }
  if (bits >= 16) return x;
  const int magnitude = x < 0 ? -x : x;
  const int u = magnitude == 0                        ? 0
                : magnitude >= (1 << (bits - 1)) - 1 ? 0x7FFF
                                                     : ((magnitude << 15) + 0x4000) >> (bits - 1);
  return x < 0 ? -u : u;
}
// For each of `count` targets (at most 12), the endpoint of `bits` precision whose unquantized
// value is nearest (the smaller magnitude on a tie): 0 .. 2^bits - 1 unsigned,
// -(2^(bits-1) - 1) .. 2^(bits-1) - 1 signed. Targets and codes are the caller's.
void Quantize(const float* targets, int count, int bits, bool isSigned, int* codes);

// The endpoints of unpacked fields.
Endpoints Reconstruct(const Fields& fields, bool isSigned);
// Stores quantized endpoints q (E0..E3, or E0 and E1 for one region; either sign) into
// fields.endpoint for fields.mode: E1..E3 as deltas from E0 in the transformed modes. False when
// a delta does not fit its width (fields.endpoint is then incomplete).
bool StoreEndpoints(const int q[4][3], Fields& fields);

}  // namespace bcn::bc6h

// BC6H endpoint reconstruction and quantization.
#include "bcn/bc6h_endpoints.h"

#include <algorithm>
#include <cmath>

namespace bcn::bc6h {

int Unquantize(int x, int bits, bool isSigned) {
  if (!isSigned) {
    if (bits >= 15 || x == 0) return x;
    if (x == (1 << bits) - 1) return 0xFFFF;
    return ((x << 15) + 0x4000) >> (bits - 1);
  }
  if (bits >= 16) return x;
  const int magnitude = x < 0 ? -x : x;
  int u;
  if (magnitude == 0) {
    u = 0;
  } else if (magnitude >= (1 << (bits - 1)) - 1) {
    u = 0x7FFF;
  } else {
    u = ((magnitude << 15) + 0x4000) >> (bits - 1);
  }
  return x < 0 ? -u : u;
}

int Quantize(float target, int bits, bool isSigned) {
  const int highest = isSigned ? (1 << (bits - 1)) - 1 : (1 << bits) - 1, lowest = isSigned ? -highest : 0;
  // Unquantizing is close to (|x| + 1/2) 2^(16 - bits) with x's sign (x itself at 16 bits), so the
  // nearest lies within a step of that line's inverse; the exact values decide.
  const double magnitude = std::ldexp(std::fabs(static_cast<double>(target)), bits - 16) - (bits == 16 ? 0.0 : 0.5);
  const int guess = static_cast<int>(std::clamp(std::floor(magnitude), 0.0, double(highest))) * (target < 0 ? -1 : 1);
  int best = 0;
  double bestDistance = 1e30;
  for (int x = guess - 1; x <= guess + 2; ++x) {
    if (x < lowest || x > highest) continue;
    const double distance = std::fabs(Unquantize(x, bits, isSigned) - static_cast<double>(target));
    if (distance < bestDistance) best = x, bestDistance = distance;
  }
  return best;
}

Endpoints Reconstruct(const Fields& f, bool isSigned) {
  const Mode& mode = kModes[f.mode];
  const int bits = mode.endpointBits, count = 2 * mode.regions;
  Endpoints e{};
  for (int c = 0; c < 3; ++c) {
    const int e0 = isSigned ? SignExtend(f.endpoint[0][c], bits) : static_cast<int>(f.endpoint[0][c]);
    e.q[0][c] = e0;
    for (int i = 1; i < count; ++i) {
      std::uint32_t v = f.endpoint[i][c];
      if (mode.transformed) v = static_cast<std::uint32_t>(e0 + SignExtend(v, mode.deltaBits[c])) & ((1u << bits) - 1);
      e.q[i][c] = isSigned ? SignExtend(v, bits) : static_cast<int>(v);
    }
    for (int i = 0; i < count; ++i) e.unq[i][c] = Unquantize(e.q[i][c], bits, isSigned);
  }
  return e;
}

bool StoreEndpoints(const int q[4][3], Fields& f) {
  const Mode& mode = kModes[f.mode];
  const std::uint32_t mask = (1u << mode.endpointBits) - 1;
  for (int c = 0; c < 3; ++c) {
    f.endpoint[0][c] = static_cast<std::uint32_t>(q[0][c]) & mask;
    for (int i = 1; i < 2 * mode.regions; ++i) {
      if (!mode.transformed) {
        f.endpoint[i][c] = static_cast<std::uint32_t>(q[i][c]) & mask;
        continue;
      }
      const int d = q[i][c] - q[0][c], limit = 1 << (mode.deltaBits[c] - 1);
      if (d < -limit || d >= limit) return false;
      f.endpoint[i][c] = static_cast<std::uint32_t>(d) & ((1u << mode.deltaBits[c]) - 1);
    }
  }
  return true;
}

}  // namespace bcn::bc6h

// BC6H endpoint reconstruction and quantization.
#include "bcn/bc6h_endpoints.h"

#include <algorithm>
#include <cmath>

namespace bcn::bc6h {

int Quantize(float target, int bits, bool isSigned) {
  const int highest = isSigned ? (1 << (bits - 1)) - 1 : (1 << bits) - 1;
  // Between the ends, unquantizing gives (|x| + 1/2) 2^(16 - bits) with x's sign (x itself at 16
  // bits): the nearest is the floor g of that line's inverse or g + 1 (the ends, 0 and the
  // largest code, lie below that line, so the same two hold there).
  const float magnitude = std::fabs(target);
  const float scaled = magnitude * static_cast<float>(1 << bits) * (1.0f / 65536.0f) - (bits == 16 ? 0.0f : 0.5f);
  const int low = scaled <= 0.0f ? 0 : std::min(static_cast<int>(scaled), highest), high = std::min(low + 1, highest);
  const int sign = target < 0.0f ? -1 : 1;
  const float lowDistance = std::fabs(magnitude - static_cast<float>(Unquantize(low, bits, isSigned)));
  const float highDistance = std::fabs(static_cast<float>(Unquantize(high, bits, isSigned)) - magnitude);
  return (highDistance < lowDistance ? high : low) * sign;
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

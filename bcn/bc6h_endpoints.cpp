// BC6H endpoint reconstruction and quantization.
#include "bcn/bc6h_endpoints.h"

namespace bcn::bc6h {
namespace {

// Four lanes of the compiler's own vectors: the same lane-wise arithmetic at any register width.
using Ints4 = int __attribute__((vector_size(16)));
using Floats4 = float __attribute__((vector_size(16)));

// Unquantize on four magnitudes (bits below 16), as the scalar one: 0 stays 0, the largest code
// (or, signed, any at 2^(bits-1) - 1 or above) goes to the top of the range.
Ints4 UnquantizeMagnitudes(Ints4 a, int bits, bool isSigned) {
  const int top = isSigned ? (1 << (bits - 1)) - 1 : (1 << bits) - 1;
  const Ints4 middle = ((a << 15) + 0x4000) >> (bits - 1);
  const Ints4 ends = a == 0 ? Ints4{} : Ints4{} + (isSigned ? 0x7FFF : 0xFFFF);
  return ((a == 0) | (a >= top)) ? ends : middle;
}

}  // namespace

void Quantize(const float* targets, int count, int bits, bool isSigned, int* codes) {
  const int highest = isSigned ? (1 << (bits - 1)) - 1 : (1 << bits) - 1;
  // Between the ends, unquantizing gives (|x| + 1/2) 2^(16 - bits) with x's sign (x itself at 16
  // bits): the nearest is the floor g of that line's inverse or g + 1 (the ends, 0 and the
  // largest code, lie below that line, so the same two hold there).
  const float scale = static_cast<float>(1 << bits) * (1.0f / 65536.0f), offset = bits == 16 ? 0.0f : 0.5f;
  for (int first = 0; first < count; first += 4) {
    Floats4 target{};
    for (int l = 0; l < 4 && first + l < count; ++l) target[l] = targets[first + l];
    const Floats4 magnitude = target < 0.0f ? -target : target;
    const Floats4 scaled = magnitude * scale - offset;
    Ints4 low = __builtin_convertvector(scaled, Ints4);  // truncation: the floor where it counts (>= 0)
    low = scaled <= 0.0f ? Ints4{} : low;
    low = low > highest ? Ints4{} + highest : low;
    const Ints4 high = low + 1 > highest ? low : low + 1;
    Ints4 lowValue = low, highValue = high;
    if (bits < 16) lowValue = UnquantizeMagnitudes(low, bits, isSigned), highValue = UnquantizeMagnitudes(high, bits, isSigned);
    const Floats4 lowDistance = magnitude - __builtin_convertvector(lowValue, Floats4);
    const Floats4 highDistance = __builtin_convertvector(highValue, Floats4) - magnitude;
    const Floats4 absLow = lowDistance < 0.0f ? -lowDistance : lowDistance;
    const Floats4 absHigh = highDistance < 0.0f ? -highDistance : highDistance;
    Ints4 code = absHigh < absLow ? high : low;
    code = target < 0.0f ? -code : code;
    for (int l = 0; l < 4 && first + l < count; ++l) codes[first + l] = code[l];
  }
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

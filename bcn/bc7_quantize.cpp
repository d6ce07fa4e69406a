// Rounding real endpoints to stored codes. A code q of n bits with p-bit p decodes to
// Expand(q << 1 | p, n + 1); the nearest code lies within one of q = round(x * (2^n - 1) / 255),
// so three candidates per channel suffice.
#include "bcn/bc7_quantize.h"

#include <cmath>

namespace bcn::bc7 {
namespace {

struct Rounded {
  int code;
  int value;
  double error;  // (value - x)^2
};

// p: the p-bit, or -1 when the format has none.
Rounded RoundChannel(double x, int bits, int p) {
  const int top = (1 << bits) - 1;
  const int guess = static_cast<int>(std::lround(x * top / 255.0));
  Rounded best{0, 0, 1e30};
  for (int q = guess - 1; q <= guess + 1; ++q) {
    if (q < 0 || q > top) continue;
    const int value = p < 0 ? Expand(q, bits) : Expand(q << 1 | p, bits + 1);
    const double error = (value - x) * (value - x);
    if (error < best.error) best = {q, value, error};
  }
  return best;
}

// One endpoint rounded with p-bit p; returns its weighted rounding error (infinite when the pinned
// alpha cannot be met).
double RoundEndpoint(const double* x, const EndpointFormat& f, const int weight[4], int pinnedAlpha, int p, int* code,
                     int* value) {
  double error = 0;
  for (int c = 0; c < 4; ++c) {
    if (f.bits[c] == 0) {
      code[c] = 0, value[c] = 255;
      continue;
    }
    const double target = c == 3 && pinnedAlpha != kAlphaFree ? pinnedAlpha : x[c];
    const Rounded r = RoundChannel(target, f.bits[c], p);
    if (c == 3 && pinnedAlpha != kAlphaFree && r.value != pinnedAlpha) return 1e300;
    code[c] = r.code, value[c] = r.value;
    error += weight[c] * r.error;
  }
  return error;
}

}  // namespace

bool Quantize(const RealEndpoints& e, const EndpointFormat& f, const int channelWeight[4], int pinnedAlpha, int pbits,
              Endpoints& out) {
  if (f.pbits == PBits::kNone) {
    out.pbit[0] = out.pbit[1] = 0;
    for (int k = 0; k < 2; ++k)
      if (RoundEndpoint(e.v[k], f, channelWeight, pinnedAlpha, -1, out.code[k], out.value[k]) >= 1e300) return false;
    return true;
  }
  // Per endpoint (unique) or per subset (shared): the candidate p-bits, each rounded.
  const int groups = f.pbits == PBits::kUnique ? 2 : 1;
  for (int g = 0; g < groups; ++g) {
    const int first = f.pbits == PBits::kUnique ? g : 0, last = f.pbits == PBits::kUnique ? g : 1;
    double bestError = 1e300;
    int chosen = -1;
    for (int p = 0; p < 2; ++p) {
      if (pbits != kChooseP && p != (pbits >> (f.pbits == PBits::kUnique ? g : 0) & 1)) continue;
      int code[2][4], value[2][4];
      double error = 0;
      for (int k = first; k <= last; ++k)
        error += RoundEndpoint(e.v[k], f, channelWeight, pinnedAlpha, p, code[k], value[k]);
      if (error < bestError) {
        bestError = error, chosen = p;
        for (int k = first; k <= last; ++k)
          for (int c = 0; c < 4; ++c) out.code[k][c] = code[k][c], out.value[k][c] = value[k][c];
      }
    }
    if (chosen < 0) return false;
    for (int k = first; k <= last; ++k) out.pbit[k] = chosen;
  }
  return true;
}

void ExpandEndpoint(const EndpointFormat& f, Endpoints& ends, int k) {
  for (int c = 0; c < 4; ++c) {
    if (f.bits[c] == 0) {
      ends.value[k][c] = 255;
    } else if (f.pbits == PBits::kNone) {
      ends.value[k][c] = Expand(ends.code[k][c], f.bits[c]);
    } else {
      ends.value[k][c] = Expand(ends.code[k][c] << 1 | ends.pbit[k], f.bits[c] + 1);
    }
  }
}

}  // namespace bcn::bc7

// Rounding real endpoints to stored codes. A code q of n bits with p-bit p decodes to
// Expand(q << 1 | p, n + 1); a table gives the nearest code of every whole target.
#include "bcn/bc7_quantize.h"

#include <cstdint>

namespace bcn::bc7 {
namespace {

struct Rounded {
  int code;
  int value;
  double error;  // (value - x)^2
};

// For each stored width (4 to 8 bits) and p-bit (none, 0, 1): the code whose value lies nearest
// to each 8-bit target (the lower on a tie) and that value.
struct RoundingTable {
  std::uint8_t code[5][3][256];
  std::uint8_t value[5][3][256];
};

constexpr RoundingTable MakeRoundingTable() {
  RoundingTable t{};
  for (int bits = 4; bits <= 8; ++bits)
    for (int p = -1; p <= (bits < 8 ? 1 : -1); ++p)  // eight stored bits come without a p-bit
      for (int x = 0; x < 256; ++x) {
        // The nearest code lies within one of x (2^bits - 1) / 255; two on each side are looked at.
        const int top = (1 << bits) - 1, guess = (x * top + 127) / 255;
        int best = 0, bestValue = 0, bestDistance = 1 << 30;
        for (int q = guess - 2; q <= guess + 2; ++q) {
          if (q < 0 || q > top) continue;
          const int value = p < 0 ? Expand(q, bits) : Expand(q << 1 | p, bits + 1);
          const int distance = value > x ? value - x : x - value;
          if (distance < bestDistance) best = q, bestValue = value, bestDistance = distance;
        }
        t.code[bits - 4][p + 1][x] = static_cast<std::uint8_t>(best);
        t.value[bits - 4][p + 1][x] = static_cast<std::uint8_t>(bestValue);
      }
  return t;
}
constexpr RoundingTable kRounding = MakeRoundingTable();

// p: the p-bit, or -1 when the format has none. x is rounded to a whole number first.
Rounded RoundChannel(double x, int bits, int p) {
  const int target = static_cast<int>(x + 0.5);
  const int value = kRounding.value[bits - 4][p + 1][target];
  return {kRounding.code[bits - 4][p + 1][target], value, (value - x) * (value - x)};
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

namespace {

int ValueOf(int code, int bits, int p) { return p < 0 ? Expand(code, bits) : Expand(code << 1 | p, bits + 1); }

// The codes whose values bracket x (one when x is at or beyond the ends), for p-bit p.
int BracketCodes(double x, int bits, int p, int* codes) {
  const int q = RoundChannel(x, bits, p).code, top = (1 << bits) - 1;
  const int low = ValueOf(q, bits, p) <= x ? q : q - 1;
  int n = 0;
  if (low >= 0) codes[n++] = low;
  if (low + 1 <= top) codes[n++] = low + 1;
  return n;
}

// One channel's least-squares endpoints (clamped to 0..255), or the pinned alpha.
struct ChannelTarget {
  double real[2];
  int pinned;  // kAlphaFree or the value both endpoints must decode to
};

struct Pair {
  int code[2];
  std::int64_t error;  // INT64_MAX: the p-bits cannot give the pinned value
};

// The best pair of one channel among the codes bracketing its targets, for p-bits p0, p1 (-1: none).
Pair BestPair(const ChannelSums& s, const ChannelTarget& target, int bits, int p0, int p1) {
  const int p[2] = {p0, p1};
  int codes[2][2], count[2];
  for (int k = 0; k < 2; ++k) {
    if (target.pinned == kAlphaFree) {
      count[k] = BracketCodes(target.real[k], bits, p[k], codes[k]);
      continue;
    }
    codes[k][0] = target.pinned == 0 ? 0 : (1 << bits) - 1, count[k] = 1;
    if (ValueOf(codes[k][0], bits, p[k]) != target.pinned) return {{0, 0}, INT64_MAX};
  }
  Pair best{{0, 0}, INT64_MAX};
  for (int a = 0; a < count[0]; ++a)
    for (int b = 0; b < count[1]; ++b) {
      const std::int64_t e0 = ValueOf(codes[0][a], bits, p0), e1 = ValueOf(codes[1][b], bits, p1);
      const std::int64_t error = s.aa * e0 * e0 + 2 * s.ab * e0 * e1 + s.bb * e1 * e1 - 128 * (s.ax * e0 + s.bx * e1);
      if (error < best.error) best = {{codes[0][a], codes[1][b]}, error};
    }
  return best;
}

}  // namespace

bool QuantizeForIndices(const ChannelSums sums[4], const EndpointFormat& f, int pinnedAlpha, int pbits,
                        Endpoints& out) {
  ChannelTarget target[4];
  for (int c = 0; c < 4; ++c) {
    if (f.bits[c] == 0) continue;
    const ChannelSums& s = sums[c];
    target[c].pinned = c == 3 ? pinnedAlpha : kAlphaFree;
    if (target[c].pinned != kAlphaFree) continue;
    const std::int64_t det = s.aa * s.bb - s.ab * s.ab;
    if (det == 0) return false;
    const double real[2] = {64.0 * double(s.bb * s.ax - s.ab * s.bx) / double(det),
                            64.0 * double(s.aa * s.bx - s.ab * s.ax) / double(det)};
    for (int k = 0; k < 2; ++k) target[c].real[k] = real[k] < 0.0 ? 0.0 : real[k] > 255.0 ? 255.0 : real[k];
  }
  const int patterns = PbitPatterns(f.pbits);
  std::int64_t bestTotal = INT64_MAX;
  for (int pattern = 0; pattern < patterns; ++pattern) {
    if (pbits != kChooseP && pattern != pbits) continue;
    int p[2] = {-1, -1};
    if (f.pbits == PBits::kUnique) p[0] = pattern & 1, p[1] = pattern >> 1;
    if (f.pbits == PBits::kShared) p[0] = p[1] = pattern;
    Endpoints candidate;
    std::int64_t total = 0;
    for (int c = 0; c < 4 && total != INT64_MAX; ++c) {
      if (f.bits[c] == 0) {
        candidate.code[0][c] = candidate.code[1][c] = 0;
        continue;
      }
      const Pair pair = BestPair(sums[c], target[c], f.bits[c], p[0], p[1]);
      candidate.code[0][c] = pair.code[0], candidate.code[1][c] = pair.code[1];
      total = pair.error == INT64_MAX ? INT64_MAX : total + pair.error;
    }
    if (total >= bestTotal) continue;
    bestTotal = total;
    out = candidate;
    out.pbit[0] = p[0] < 0 ? 0 : p[0], out.pbit[1] = p[1] < 0 ? 0 : p[1];
  }
  if (bestTotal == INT64_MAX) return false;
  ExpandEndpoint(f, out, 0);
  ExpandEndpoint(f, out, 1);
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

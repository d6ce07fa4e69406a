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
// to each 8-bit target (the lower on a tie) and that value, the highest code whose value is at
// most the target (-1: none), and the value of each code.
struct RoundingTable {
  std::uint8_t code[5][3][256];
  std::uint8_t value[5][3][256];
  std::int16_t floor[5][3][256];
  std::uint8_t valueOf[5][3][256];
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
        if (x <= top)
          t.valueOf[bits - 4][p + 1][x] =
              static_cast<std::uint8_t>(p < 0 ? Expand(x, bits) : Expand(x << 1 | p, bits + 1));
      }
  // Values rise with the code, so the floor code steps up where the next code's value is reached.
  for (int bits = 4; bits <= 8; ++bits)
    for (int p = -1; p <= (bits < 8 ? 1 : -1); ++p) {
      int code = -1;
      for (int x = 0; x < 256; ++x) {
        while (code + 1 < (1 << bits) && t.valueOf[bits - 4][p + 1][code + 1] <= x) ++code;
        t.floor[bits - 4][p + 1][x] = static_cast<std::int16_t>(code);
      }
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

// Up to two codes of one endpoint channel for one p-bit, with their values.
struct CodeChoices {
  int count;
  int code[2];
  int value[2];
};

// The codes whose values bracket x, 0 <= x <= 255 (one when x is at or beyond the ends), for p-bit
// p (-1: none).
CodeChoices Bracket(double x, int bits, int p) {
  const int row = bits - 4, column = p + 1, top = (1 << bits) - 1;
  const int low = kRounding.floor[row][column][static_cast<int>(x)];
  CodeChoices out{0, {}, {}};
  for (int code = low; code <= low + 1; ++code)
    if (code >= 0 && code <= top)
      out.code[out.count] = code, out.value[out.count++] = kRounding.valueOf[row][column][code];
  return out;
}

// The pinned value's code for p-bit p, or no choice when that p-bit cannot give it.
CodeChoices Pinned(int pinned, int bits, int p) {
  const int code = pinned == 0 ? 0 : (1 << bits) - 1;
  if (kRounding.valueOf[bits - 4][p + 1][code] != pinned) return {0, {}, {}};
  return {1, {code}, {pinned}};
}

}  // namespace

bool QuantizeForIndices(const ChannelSums sums[4], const EndpointFormat& f, int pinnedAlpha, int pbits,
                        Endpoints& out) {
  // The p-bit patterns to try, and which p-bit values each endpoint needs (bit o: value o).
  const int options = f.pbits == PBits::kNone ? 1 : 2;
  int patterns[4], patternCount = 0, needed[2] = {0, 0};
  for (int pattern = 0; pattern < PbitPatterns(f.pbits); ++pattern) {
    if (pbits != kChooseP && pattern != pbits) continue;
    const int p0 = f.pbits == PBits::kUnique ? pattern & 1 : pattern;
    const int p1 = f.pbits == PBits::kUnique ? pattern >> 1 : pattern;
    if (f.bits[3] > 0 && pinnedAlpha != kAlphaFree &&
        (Pinned(pinnedAlpha, f.bits[3], options == 1 ? -1 : p0).count == 0 ||
         Pinned(pinnedAlpha, f.bits[3], options == 1 ? -1 : p1).count == 0))
      continue;
    patterns[patternCount++] = pattern;
    needed[0] |= 1 << p0, needed[1] |= 1 << p1;
  }
  // Per channel, endpoint and p-bit value (index 0 also stands for "none"): the candidate codes and
  // the parts of the error that depend on one endpoint alone.
  CodeChoices choices[4][2][2];
  std::int64_t alone[4][2][2][2];
  for (int c = 0; c < 4; ++c) {
    if (f.bits[c] == 0) continue;
    const ChannelSums& s = sums[c];
    double real[2] = {0, 0};
    const bool pinned = c == 3 && pinnedAlpha != kAlphaFree;
    if (!pinned) {
      const std::int64_t det = s.aa * s.bb - s.ab * s.ab;
      if (det == 0) return false;
      real[0] = 64.0 * double(s.bb * s.ax - s.ab * s.bx) / double(det);
      real[1] = 64.0 * double(s.aa * s.bx - s.ab * s.ax) / double(det);
    }
    for (int k = 0; k < 2; ++k) {
      const double x = real[k] < 0.0 ? 0.0 : real[k] > 255.0 ? 255.0 : real[k];
      for (int o = 0; o < options; ++o) {
        if (!(needed[k] >> o & 1)) continue;
        const int p = options == 1 ? -1 : o;
        CodeChoices& choice = choices[c][k][o];
        choice = pinned ? Pinned(pinnedAlpha, f.bits[c], p) : Bracket(x, f.bits[c], p);
        for (int a = 0; a < choice.count; ++a) {
          const std::int64_t e = choice.value[a];
          alone[c][k][o][a] = (k == 0 ? s.aa * e - 128 * s.ax : s.bb * e - 128 * s.bx) * e;
        }
      }
    }
  }
  std::int64_t bestTotal = INT64_MAX;
  for (int n = 0; n < patternCount; ++n) {
    const int pattern = patterns[n];
    const int p0 = f.pbits == PBits::kUnique ? pattern & 1 : pattern;
    const int p1 = f.pbits == PBits::kUnique ? pattern >> 1 : pattern;
    Endpoints candidate;
    std::int64_t total = 0;
    for (int c = 0; c < 4; ++c) {
      if (f.bits[c] == 0) {
        candidate.code[0][c] = candidate.code[1][c] = 0;
        continue;
      }
      const std::int64_t twoAb = 2 * sums[c].ab;
      const CodeChoices &first = choices[c][0][p0], &second = choices[c][1][p1];
      std::int64_t best = INT64_MAX;
      for (int a = 0; a < first.count; ++a)
        for (int b = 0; b < second.count; ++b) {
          const std::int64_t error = alone[c][0][p0][a] + alone[c][1][p1][b] + twoAb * first.value[a] * second.value[b];
          if (error < best) best = error, candidate.code[0][c] = first.code[a], candidate.code[1][c] = second.code[b];
        }
      total += best;
    }
    if (total >= bestTotal) continue;
    bestTotal = total;
    out = candidate;
    out.pbit[0] = f.pbits == PBits::kNone ? 0 : p0, out.pbit[1] = f.pbits == PBits::kNone ? 0 : p1;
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

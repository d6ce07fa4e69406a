// BC4 blocks, which are also the alpha half of BC3 and each half of BC5: two 8-bit endpoints and a
// 3-bit index per value. a0 > a1 gives eight levels evenly between them (eight-level mode);
// a0 <= a1 gives six levels plus exact 0 and 255 (six-level mode), which wins when a block mixes
// fully transparent or opaque values with a partial range.
//
// Both modes are searched: a start from the value range (for six-level mode, the range without
// the 0 and 255 values), least-squares endpoints for the current indices, then (normal and high)
// a window of nearby endpoint pairs and single-step descent. Candidates are scored by the kernels
// against the decoded ramp, so the error is what a decoder shows.
#include <algorithm>

#include "bcn/bcn.h"
#include "bcn/kernels.h"

namespace bcn {
namespace {

struct AlphaPlan {
  bool spans;   // also start from ranges that put the block's values on fewer of the levels
  bool insets;  // and from ranges that leave the extreme values off the ends
  int leastSquaresRounds;
  int window;         // endpoints within this distance of the best pair are all tried; 0: none
  int descentRounds;  // passes of single steps over the two endpoints
};
constexpr AlphaPlan kAlphaPlans[3] = {
    // spans insets lsq window descent
    {false, false, 0, 0, 0},  // kFast
    {true, false, 2, 0, 2},   // kNormal
    {true, true, 4, 2, 8},    // kHigh
};

struct AlphaCandidate {
  int a0, a1;
  AlphaFit fit;
};

// Weight of a0 for each index, in units of 1/7 (eight-level) or 1/5 (six-level); -1: a fixed level.
constexpr int kEightWeight0[8] = {7, 0, 6, 5, 4, 3, 2, 1};
constexpr int kSixWeight0[8] = {5, 0, 4, 3, 2, 1, -1, -1};

class AlphaSearch {
 public:
  AlphaSearch(const std::uint8_t* values, const Kernels& kernels) : values_(values), kernels_(kernels) {}

  // Tries a pair in the given mode; the pair is put in that mode's order first. False when it does
  // not improve that mode's best (or cannot express the mode).
  bool Try(int lo, int hi, bool eightLevel) {
    lo = std::clamp(lo, 0, 255), hi = std::clamp(hi, 0, 255);
    if (lo > hi) std::swap(lo, hi);
    if (eightLevel && lo == hi) return false;
    const int a0 = eightLevel ? hi : lo, a1 = eightLevel ? lo : hi;
    const AlphaFit fit = kernels_.alpha(values_, MakeAlphaRamp(a0, a1));
    AlphaCandidate& best = best_[eightLevel];
    if (has_[eightLevel] && fit.error >= best.fit.error) return false;
    best = {a0, a1, fit};
    has_[eightLevel] = true;
    return true;
  }

  void LeastSquaresRounds(bool eightLevel, int rounds) {
    const int* weight0 = eightLevel ? kEightWeight0 : kSixWeight0;
    const int scale = eightLevel ? 7 : 5;
    for (int r = 0; r < rounds && Improvable(eightLevel); ++r) {
      long aa = 0, ab = 0, bb = 0, x = 0, y = 0;
      for (int i = 0; i < 16; ++i) {
        const int alpha = weight0[best_[eightLevel].fit.selectors >> (3 * i) & 7u];
        if (alpha < 0) continue;
        const int beta = scale - alpha;
        aa += alpha * alpha, ab += alpha * beta, bb += beta * beta;
        x += alpha * values_[i], y += beta * values_[i];
      }
      const long det = aa * bb - ab * ab;
      if (det == 0) return;
      const double e0 = static_cast<double>(scale * (bb * x - ab * y)) / static_cast<double>(det);
      const double e1 = static_cast<double>(scale * (aa * y - ab * x)) / static_cast<double>(det);
      if (!Try(RoundClamped(e0), RoundClamped(e1), eightLevel)) return;
    }
  }

  void Window(bool eightLevel, int radius) {
    if (radius == 0 || !Improvable(eightLevel)) return;
    const AlphaCandidate centre = best_[eightLevel];
    for (int d0 = -radius; d0 <= radius; ++d0)
      for (int d1 = -radius; d1 <= radius; ++d1) Try(centre.a0 + d0, centre.a1 + d1, eightLevel);
  }

  void Descend(bool eightLevel, int rounds) {
    constexpr int kSteps[8][2] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}, {-1, -1}, {1, 1}, {-1, 1}, {1, -1}};
    for (int r = 0; r < rounds && Improvable(eightLevel); ++r) {
      bool improved = false;
      for (const auto& s : kSteps) {
        const AlphaCandidate& b = best_[eightLevel];
        improved = Try(b.a0 + s[0], b.a1 + s[1], eightLevel) || improved;
      }
      if (!improved) return;
    }
  }

  bool Has(bool eightLevel) const { return has_[eightLevel]; }
  const AlphaCandidate& Best(bool eightLevel) const { return best_[eightLevel]; }

 private:
  static int RoundClamped(double v) { return v > 0.0 ? (v >= 255.0 ? 255 : static_cast<int>(v + 0.5)) : 0; }
  bool Improvable(bool eightLevel) const { return has_[eightLevel] && best_[eightLevel].fit.error > 0; }

  const std::uint8_t* values_;
  const Kernels& kernels_;
  AlphaCandidate best_[2];
  bool has_[2] = {false, false};
};

void WriteAlphaBlock(int a0, int a1, std::uint64_t selectors, std::uint8_t* out) {
  out[0] = static_cast<std::uint8_t>(a0), out[1] = static_cast<std::uint8_t>(a1);
  for (int b = 0; b < 6; ++b) out[2 + b] = static_cast<std::uint8_t>(selectors >> (8 * b));
}

}  // namespace

void EncodeBC4Block(const std::uint8_t* values, const Options& options, std::uint8_t* out) {
  const auto [lo, hi] = std::minmax_element(values, values + 16);
  if (*lo == *hi) {
    WriteAlphaBlock(*lo, *lo, 0, out);
    return;
  }
  // The range without the values six-level mode represents exactly.
  int innerLo = 255, innerHi = 0;
  for (int i = 0; i < 16; ++i) {
    if (values[i] == 0 || values[i] == 255) continue;
    innerLo = std::min<int>(innerLo, values[i]), innerHi = std::max<int>(innerHi, values[i]);
  }
  if (innerLo > innerHi) innerLo = innerHi = 0;  // only 0 and 255: any six-level pair is exact

  AlphaSearch search(values, KernelsFor(options.maxSimd));
  search.Try(*lo, *hi, true);
  search.Try(innerLo, innerHi, false);
  const AlphaPlan& plan = kAlphaPlans[static_cast<int>(options.quality)];
  if (plan.spans) {
    // Values spread over k of the mode's n intervals fit a ramp n/k times as long, from either end.
    const int ranges[2][2] = {{innerLo, innerHi}, {*lo, *hi}};  // [eightLevel]
    for (bool eight : {true, false}) {
      const int n = eight ? 7 : 5, low = ranges[eight][0], high = ranges[eight][1];
      for (int k = 1; k < n; ++k) {
        const int length = (high - low) * n / k;
        search.Try(low, low + length, eight);
        search.Try(high - length, high, eight);
      }
      // Insets: outliers may be better left off the ramp's ends.
      for (int i = 0; i < 4 && plan.insets; ++i)
        for (int j = 0; j < 4; ++j) search.Try(low + (high - low) * i / 16, high - (high - low) * j / 16, eight);
    }
  }
  for (bool eight : {true, false}) {
    search.LeastSquaresRounds(eight, plan.leastSquaresRounds);
    search.Window(eight, plan.window);
    search.Descend(eight, plan.descentRounds);
  }
  const bool eight = !search.Has(false) || search.Best(true).fit.error <= search.Best(false).fit.error;
  const AlphaCandidate& best = search.Best(eight);
  WriteAlphaBlock(best.a0, best.a1, best.fit.selectors, out);
}

}  // namespace bcn

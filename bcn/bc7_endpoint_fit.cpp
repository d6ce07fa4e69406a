// Subset endpoints: principal-axis start, least squares for the chosen indices, single steps.
//
// Real-valued steps (the axis, the least-squares solve) run in double on integer sums in one fixed
// order, so they give the same result everywhere; every decision between candidates compares the
// kernel's integer errors, and on a tie the earlier candidate stays.
#include "bcn/bc7_endpoint_fit.h"

#include <algorithm>
#include <cmath>

namespace bcn::bc7 {
namespace {

constexpr int kPowerIterations = 4;

// The channels this index set stores and weighs.
int ActiveChannels(const Texels& t, const EndpointFormat& f, int* channels) {
  int n = 0;
  for (int c = 0; c < 4; ++c)
    if (f.bits[c] > 0 && t.channelWeight[c] > 0) channels[n++] = c;
  return n;
}

double Clamp255(double v) { return v < 0.0 ? 0.0 : v > 255.0 ? 255.0 : v; }

// The extremes of the subset's texels along their principal axis (texel weights counted).
RealEndpoints PrincipalAxisEnds(const Texels& t, std::uint16_t mask, const int* channels, int n) {
  RealEndpoints out{};
  for (int k = 0; k < 2; ++k)
    for (int c = 0; c < 4; ++c) out.v[k][c] = 255.0;
  double total = 0, mean[4] = {};
  for (int i = 0; i < 16; ++i) {
    if (!(mask >> i & 1)) continue;
    total += t.texelWeight[i];
    for (int a = 0; a < n; ++a) mean[a] += double(t.texelWeight[i]) * t.value[channels[a]][i];
  }
  for (int a = 0; a < n; ++a) mean[a] /= total;
  double cov[4][4] = {};
  for (int i = 0; i < 16; ++i) {
    if (!(mask >> i & 1)) continue;
    double d[4];
    for (int a = 0; a < n; ++a) d[a] = t.value[channels[a]][i] - mean[a];
    for (int a = 0; a < n; ++a)
      for (int b = a; b < n; ++b) cov[a][b] += t.texelWeight[i] * d[a] * d[b];
  }
  for (int a = 0; a < n; ++a)
    for (int b = 0; b < a; ++b) cov[a][b] = cov[b][a];
  // Power iteration from the row of the largest variance.
  int start = 0;
  for (int a = 1; a < n; ++a)
    if (cov[a][a] > cov[start][start]) start = a;
  double axis[4] = {};
  for (int a = 0; a < n; ++a) axis[a] = cov[start][a];
  for (int it = 0; it < kPowerIterations; ++it) {
    double next[4] = {}, largest = 0;
    for (int a = 0; a < n; ++a) {
      for (int b = 0; b < n; ++b) next[a] += cov[a][b] * axis[b];
      largest = std::max(largest, std::fabs(next[a]));
    }
    if (largest == 0) break;
    for (int a = 0; a < n; ++a) axis[a] = next[a] / largest;
  }
  double length2 = 0;
  for (int a = 0; a < n; ++a) length2 += axis[a] * axis[a];
  double low = 0, high = 0;
  if (length2 > 0) {
    bool first = true;
    for (int i = 0; i < 16; ++i) {
      if (!(mask >> i & 1)) continue;
      double proj = 0;
      for (int a = 0; a < n; ++a) proj += (t.value[channels[a]][i] - mean[a]) * axis[a];
      if (first || proj < low) low = proj;
      if (first || proj > high) high = proj;
      first = false;
    }
    low /= length2, high /= length2;
  }
  for (int a = 0; a < n; ++a) {
    out.v[0][channels[a]] = Clamp255(mean[a] + low * axis[a]);
    out.v[1][channels[a]] = Clamp255(mean[a] + high * axis[a]);
  }
  return out;
}

// The endpoints with the least squared error for these indices, channel by channel; false when the
// indices cannot determine two endpoints (all equal). Channels not stored keep `from`'s values.
bool LeastSquaresEnds(const Texels& t, std::uint16_t mask, const EndpointFormat& f, const int* channels, int n,
                      const std::uint8_t* index, const Endpoints& from, RealEndpoints& out) {
  const int* weights = WeightsOf(f.indexBits);
  for (int k = 0; k < 2; ++k)
    for (int c = 0; c < 4; ++c) out.v[k][c] = from.value[k][c];
  for (int a = 0; a < n; ++a) {
    const int c = channels[a];
    std::int64_t aa = 0, ab = 0, bb = 0, ax = 0, bx = 0;
    for (int i = 0; i < 16; ++i) {
      if (!(mask >> i & 1)) continue;
      const std::int64_t w = t.weight[c][i], u = weights[index[i]], v = 64 - u, x = t.value[c][i];
      aa += w * v * v, ab += w * v * u, bb += w * u * u, ax += w * v * x, bx += w * u * x;
    }
    const std::int64_t det = aa * bb - ab * ab;
    if (det == 0) return false;
    out.v[0][c] = Clamp255(64.0 * double(bb * ax - ab * bx) / double(det));
    out.v[1][c] = Clamp255(64.0 * double(aa * bx - ab * ax) / double(det));
  }
  return true;
}

class SubsetSearch {
 public:
  SubsetSearch(const Texels& t, std::uint16_t mask, const EndpointFormat& f, int pinnedAlpha, const Kernels& kernels)
      : t_(t), mask_(mask), f_(f), pinnedAlpha_(pinnedAlpha), kernels_(kernels) {
    best_.error = 0xFFFFFFFFu;
    n_ = ActiveChannels(t, f, channels_);
  }

  // Scores the rounding of e (every p-bit pattern, or the nearest); true when it improved the best.
  bool Consider(const RealEndpoints& e, bool everyPbit) {
    bool improved = false;
    const int patterns = everyPbit ? PbitPatterns(f_.pbits) : 1;
    for (int p = 0; p < patterns; ++p) {
      SubsetFit candidate;
      if (!Quantize(e, f_, t_.channelWeight, pinnedAlpha_, everyPbit ? p : kChooseP, candidate.ends)) continue;
      improved |= Offer(candidate);
    }
    return improved;
  }

  void Run(const FitEffort& effort) {
    Consider(PrincipalAxisEnds(t_, mask_, channels_, n_), effort.everyPbit);
    for (int round = 0; round < effort.leastSquaresRounds && best_.error > 0; ++round) {
      RealEndpoints e;
      if (!LeastSquaresEnds(t_, mask_, f_, channels_, n_, best_.index, best_.ends, e)) break;
      if (!Consider(e, effort.everyPbit)) break;
    }
    for (int pass = 0; pass < effort.stepPasses && best_.error > 0; ++pass)
      if (!StepOnce()) break;
  }

  const SubsetFit& Best() const { return best_; }

 private:
  bool Offer(SubsetFit& candidate) {
    ScoreEndpoints(t_, mask_, f_, kernels_, candidate);
    if (candidate.error >= best_.error) return false;
    best_ = candidate;
    return true;
  }

  // Every code one up and one down, and every p-bit (shared: both together) flipped, each from the
  // best so far.
  bool StepOnce() {
    bool improved = false;
    for (int k = 0; k < 2; ++k)
      for (int a = 0; a < n_; ++a) {
        const int c = channels_[a];
        if (c == 3 && pinnedAlpha_ != kAlphaFree) continue;
        for (int d = -1; d <= 1; d += 2) {
          SubsetFit candidate = best_;
          const int code = candidate.ends.code[k][c] + d;
          if (code < 0 || code >= (1 << f_.bits[c])) continue;
          candidate.ends.code[k][c] = code;
          ExpandEndpoint(f_, candidate.ends, k);
          improved |= Offer(candidate);
        }
      }
    if (f_.pbits == PBits::kNone || pinnedAlpha_ != kAlphaFree) return improved;
    const bool unique = f_.pbits == PBits::kUnique;
    for (int k = 0; k < (unique ? 2 : 1); ++k) {
      SubsetFit candidate = best_;
      for (int e = 0; e < 2; ++e) {
        if (unique && e != k) continue;
        candidate.ends.pbit[e] ^= 1;
        ExpandEndpoint(f_, candidate.ends, e);
      }
      improved |= Offer(candidate);
    }
    return improved;
  }

  const Texels& t_;
  std::uint16_t mask_;
  const EndpointFormat& f_;
  int pinnedAlpha_;
  const Kernels& kernels_;
  int channels_[4];
  int n_;
  SubsetFit best_;
};

}  // namespace

void ScoreEndpoints(const Texels& t, std::uint16_t mask, const EndpointFormat& f, const Kernels& kernels,
                    SubsetFit& fit) {
  Palette palette;
  MakePalette(fit.ends.value[0], fit.ends.value[1], f.indexBits, palette);
  fit.error = kernels.selectIndices(t, palette, mask, fit.index);
}

SubsetFit FitSubset(const Texels& t, std::uint16_t mask, const EndpointFormat& f, int pinnedAlpha,
                    const FitEffort& effort, const Kernels& kernels) {
  SubsetSearch search(t, mask, f, pinnedAlpha, kernels);
  search.Run(effort);
  return search.Best();
}

}  // namespace bcn::bc7

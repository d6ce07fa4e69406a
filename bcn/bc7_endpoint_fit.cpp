// Subset endpoints: principal-axis start, least squares for the chosen indices, single steps.
//
// Real-valued steps (the axis, the least-squares solve) run in double on integer sums in one fixed
// order, so they give the same result everywhere; every decision between candidates compares the
// kernel's integer errors, and on a tie the earlier candidate stays.
#include "bcn/bc7_endpoint_fit.h"

#include "bcn/bc7_principal_axis.h"

namespace bcn::bc7 {
namespace {

constexpr int kPowerIterations = 4;

// The channels this index set stores and weighs, less a pinned alpha (whose codes are given).
int ActiveChannels(const Texels& t, const EndpointFormat& f, int pinnedAlpha, int* channels) {
  int n = 0;
  for (int c = 0; c < 4; ++c)
    if (f.bits[c] > 0 && t.channelWeight[c] > 0 && !(c == 3 && pinnedAlpha != kAlphaFree)) channels[n++] = c;
  return n;
}

double Clamp255(double v) { return v < 0.0 ? 0.0 : v > 255.0 ? 255.0 : v; }

// The subset's texels along their principal axis (texel weights counted): the extremes as
// endpoints, and each texel's place between them (0 .. 1; 0 for all when the texels are one colour).
struct AxisStart {
  RealEndpoints ends;
  double place[16];
};

AxisStart PrincipalAxisStart(const Texels& t, std::uint16_t mask, const int* channels, int n) {
  AxisStart start{};
  RealEndpoints& out = start.ends;
  for (int k = 0; k < 2; ++k)
    for (int c = 0; c < 4; ++c) out.v[k][c] = 255.0;
  // Weighted sums in whole numbers (at most 16 * 8 * 255^2), then mean and scatter.
  int total = 0, sum[4] = {}, product[4][4] = {};
  for (int i = 0; i < 16; ++i) {
    if (!(mask >> i & 1)) continue;
    const int w = t.texelWeight[i];
    total += w;
    for (int a = 0; a < n; ++a) {
      const int wv = w * t.value[channels[a]][i];
      sum[a] += wv;
      for (int b = a; b < n; ++b) product[a][b] += wv * t.value[channels[b]][i];
    }
  }
  double mean[4], cov[4][4];
  for (int a = 0; a < n; ++a) mean[a] = double(sum[a]) / total;
  for (int a = 0; a < n; ++a)
    for (int b = a; b < n; ++b) cov[a][b] = cov[b][a] = product[a][b] - double(sum[a]) * double(sum[b]) / total;
  double axis[4];
  PrincipalAxis(cov, n, kPowerIterations, axis);
  double length2 = 0;
  for (int a = 0; a < n; ++a) length2 += axis[a] * axis[a];
  double low = 0, high = 0, projected[16] = {};
  if (length2 > 0) {
    bool first = true;
    for (int i = 0; i < 16; ++i) {
      if (!(mask >> i & 1)) continue;
      double proj = 0;
      for (int a = 0; a < n; ++a) proj += (t.value[channels[a]][i] - mean[a]) * axis[a];
      projected[i] = proj;
      if (first || proj < low) low = proj;
      if (first || proj > high) high = proj;
      first = false;
    }
    if (high > low) {
      const double scale = 1.0 / (high - low);
      for (int i = 0; i < 16; ++i) start.place[i] = (mask >> i & 1) ? (projected[i] - low) * scale : 0.0;
    }
    low /= length2, high /= length2;
  }
  for (int a = 0; a < n; ++a) {
    out.v[0][channels[a]] = Clamp255(mean[a] + low * axis[a]);
    out.v[1][channels[a]] = Clamp255(mean[a] + high * axis[a]);
  }
  return start;
}

// The sums of the channels listed for these indices (see ChannelSums); the others' stay zero.
void SumsForIndices(const Texels& t, std::uint16_t mask, const EndpointFormat& f, const int* channels, int n,
                    const std::uint8_t* index, const Kernels& kernels, ChannelSums sums[4]) {
  IndexWeights weights;
  MakeIndexWeights(index, f.indexBits, mask, weights);
  unsigned listed = 0;
  for (int a = 0; a < n; ++a) listed |= 1u << channels[a];
  ChannelMoments moments[4];
  kernels.channelMoments(t, weights, listed, moments);
  for (int c = 0; c < 4; ++c) {
    const ChannelMoments& m = moments[c];
    sums[c] = listed >> c & 1 ? ChannelSums{m.aa, m.ab, m.bb, m.ax, m.bx} : ChannelSums{};
  }
}

class SubsetSearch {
 public:
  SubsetSearch(const Texels& t, std::uint16_t mask, const EndpointFormat& f, int pinnedAlpha, const Kernels& kernels)
      : t_(t), mask_(mask), f_(f), pinnedAlpha_(pinnedAlpha), kernels_(kernels) {
    best_.error = 0xFFFFFFFFu;
    n_ = ActiveChannels(t, f, pinnedAlpha, channels_);
  }

  // Scores the rounding of e (every p-bit pattern, or the nearest); true when it improved the best.
  bool ConsiderRounding(const RealEndpoints& e, bool everyPbit) {
    bool improved = false;
    const int patterns = everyPbit ? PbitPatterns(f_.pbits) : 1;
    for (int p = 0; p < patterns; ++p) {
      SubsetFit candidate;
      if (!Quantize(e, f_, t_.channelWeight, pinnedAlpha_, everyPbit ? p : kChooseP, candidate.ends)) continue;
      improved |= Offer(candidate);
    }
    return improved;
  }

  // Scores the least-squares codes for the best's indices (every p-bit pattern, or the one the sums
  // prefer); true when it improved the best.
  bool ConsiderLeastSquares(const std::uint8_t* index, bool everyPbit) {
    ChannelSums sums[4];
    SumsForIndices(t_, mask_, f_, channels_, n_, index, kernels_, sums);
    bool improved = false;
    const int patterns = everyPbit ? PbitPatterns(f_.pbits) : 1;
    for (int p = 0; p < patterns; ++p) {
      SubsetFit candidate;
      if (!QuantizeForIndices(sums, f_, pinnedAlpha_, everyPbit ? p : kChooseP, candidate.ends)) continue;
      improved |= Offer(candidate);
    }
    return improved;
  }

  // Scores the least-squares codes for indices spread evenly over the texels' places on the axis,
  // lowInset and highInset index steps in from the ends: endpoints beyond the texels' extremes,
  // which the alternation of indices and least squares does not reach from the extremes themselves.
  bool ConsiderInset(const AxisStart& start, double lowInset, double highInset, bool everyPbit) {
    const int top = (1 << f_.indexBits) - 1;
    std::uint8_t index[16];
    for (int i = 0; i < 16; ++i) {
      const int k = static_cast<int>(lowInset + start.place[i] * (top - lowInset - highInset) + 0.5);
      index[i] = static_cast<std::uint8_t>(k < 0 ? 0 : k > top ? top : k);
    }
    return ConsiderLeastSquares(index, everyPbit);
  }

  void Run(const FitEffort& effort) {
    const AxisStart start = PrincipalAxisStart(t_, mask_, channels_, n_);
    for (int k = 0; k < 16; ++k)
      if (effort.insets >> k & 1) ConsiderInset(start, 0.5 * (k >> 2), 0.5 * (k & 3), effort.everyPbit);
    // The extremes rounded: a start of its own, and the one that always gives a candidate (the
    // inset starts give none when the texels cannot determine two endpoints).
    if (effort.roundExtremes || best_.error == 0xFFFFFFFFu) ConsiderRounding(start.ends, effort.everyPbit);
    for (int round = 0; round < effort.leastSquaresRounds && best_.error > 0; ++round)
      if (!ConsiderLeastSquares(best_.index, effort.everyPbit)) break;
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

// The colour endpoint search behind BC1, BC1a and the colour halves of BC2 and BC3.
//
// Every candidate pair of RGB565 endpoints is scored by decoding its palette and giving each pixel
// its nearest entry (the kernels), so the search optimises the error a decoder actually produces.
// One colour takes the optimal single-colour tables. Otherwise: the principal-axis extremes (and,
// when they quantise to neighbouring codes, the single-colour pair of the mean); rounds of
// least-squares endpoints for the current selectors; (normal) the splits of the pixels along the
// axis next to the best fit's; (high) a descent over the quantised endpoints one step at a time
// and the cluster fit's best split of all. The search plan of each quality level is a row of
// kPlans. On a tie the earlier candidate stays, so the result is deterministic.
#include <utility>

#include "bcn/cluster_fit.h"
#include "bcn/color_encode.h"
#include "bcn/color_fit.h"
#include "bcn/kernels.h"
#include "bcn/single_color_tables.h"

namespace bcn {
namespace {

// How hard each quality level searches. Measured costs are in bench/bcn.
struct SearchPlan {
  int powerIterations;
  int leastSquaresRounds;  // per mode, ends early when the error stops falling
  int codeWindow;          // codes searched around each least-squares endpoint (see LeastSquaresEndpoints)
  int descentRounds;       // passes of single steps over the endpoints; 0: none
  int descentFrom;         // blocks whose error per counted pixel is at most this skip the descent
  int descentSteps;        // the first 12 (one endpoint), 18 (and shifts) or all 24 (and stretches) of kSteps
  int cycles;              // rounds of least squares then descent, while the error falls
  bool clusterFit;         // also start from the best four-colour split along the principal axis (cluster_fit.h)
  int clusterFrom;         // blocks whose error per counted pixel is at most this skip the cluster fit
  bool bothModes;          // refine the mode the start did not pick as well
  int nearbyRadius;        // splits along the axis this close to the best's selector counts are tried
  int nearbyRounds;        // times, while they improve
};
constexpr SearchPlan kPlans[3] = {
    // power lsq window descent from steps cycles cluster from both radius rounds
    {2, 1, 1, 0, 0, 18, 1, false, 0, false, 0, 0},  // kFast
    {2, 2, 1, 0, 0, 12, 1, false, 0, false, 2, 2},  // kNormal
    {4, 2, 1, 1, 0, 18, 1, true, 40, true, 0, 0},   // kHigh
};

struct Candidate {
  Endpoints565 ends;
  bool fourColor;
  ColorFit fit;
};

// The endpoints as code values, to step one channel at a time.
struct Codes {
  int v[2][3];  // endpoint, channel (red 5 bits, green 6, blue 5)
};
constexpr int kCodeMax[3] = {31, 63, 31};

Codes ToCodes(const Endpoints565& e) {
  Codes c;
  const std::uint16_t packed[2] = {e.c0, e.c1};
  for (int k = 0; k < 2; ++k)
    c.v[k][0] = packed[k] >> 11, c.v[k][1] = (packed[k] >> 5) & 63, c.v[k][2] = packed[k] & 31;
  return c;
}
Endpoints565 FromCodes(const Codes& c) {
  return {Pack565(c.v[0][0], c.v[0][1], c.v[0][2]), Pack565(c.v[1][0], c.v[1][1], c.v[1][2])};
}

// One step of the descent: the change of each endpoint's code in one channel.
struct Step {
  int channel, delta0, delta1;
};
// clang-format off
constexpr Step kSteps[] = {
    {0, -1, 0},  {0, 1, 0},  {1, -1, 0},  {1, 1, 0},  {2, -1, 0},  {2, 1, 0},   // e0 alone
    {0, 0, -1},  {0, 0, 1},  {1, 0, -1},  {1, 0, 1},  {2, 0, -1},  {2, 0, 1},   // e1 alone
    {0, -1, -1}, {0, 1, 1},  {1, -1, -1}, {1, 1, 1},  {2, -1, -1}, {2, 1, 1},   // both: shift the line
    {0, -1, 1},  {0, 1, -1}, {1, -1, 1},  {1, 1, -1}, {2, -1, 1},  {2, 1, -1},  // both: stretch or shrink it
};
// clang-format on

class ColorSearch {
 public:
  ColorSearch(const ColorPixels& pixels, const Kernels& kernels) : pixels_(pixels), kernels_(kernels) {}

  Candidate Evaluate(const Endpoints565& ends, bool fourColor) const {
    KernelPalette palette;
    PrepareKernelPalette(ends.c0, ends.c1, fourColor, pixels_.weight, palette);
    return {ends, fourColor, kernels_.color(pixels_, palette)};
  }

  // Keeps c when it beats the best of its mode; true when it did.
  bool Consider(const Candidate& c) {
    Candidate& best = best_[c.fourColor];
    if (has_[c.fourColor] && c.fit.error >= best.fit.error) return false;
    best = c;
    has_[c.fourColor] = true;
    return true;
  }

  void LeastSquaresRounds(bool fourColor, int rounds, int window) {
    for (int r = 0; r < rounds && has_[fourColor] && best_[fourColor].fit.error > 0; ++r) {
      Endpoints565 ends;
      if (!LeastSquaresEndpoints(pixels_, kernels_, best_[fourColor].fit.selectors, fourColor, window, ends)) return;
      if (!Consider(Evaluate(ends, fourColor))) return;
    }
  }

  // Greedy descent: every step from the current best is tried, improvements are kept at once.
  void Descend(bool fourColor, int rounds, int steps) {
    for (int r = 0; r < rounds && has_[fourColor] && best_[fourColor].fit.error > 0; ++r) {
      bool improved = false;
      for (int k = 0; k < steps; ++k) {
        const Step& s = kSteps[k];
        Codes codes = ToCodes(best_[fourColor].ends);
        int& v0 = codes.v[0][s.channel];
        int& v1 = codes.v[1][s.channel];
        const int top = kCodeMax[s.channel];
        if (v0 + s.delta0 < 0 || v0 + s.delta0 > top || v1 + s.delta1 < 0 || v1 + s.delta1 > top) continue;
        v0 += s.delta0, v1 += s.delta1;
        improved = Consider(Evaluate(FromCodes(codes), fourColor)) || improved;
      }
      if (!improved) return;
    }
  }

  bool Has(bool fourColor) const { return has_[fourColor]; }
  // The mode with the lower error so far (four colours on a tie).
  bool BetterMode() const { return has_[true] && (!has_[false] || best_[true].fit.error <= best_[false].fit.error); }
  const Candidate& Best(bool fourColor) const { return best_[fourColor]; }

 private:
  const ColorPixels& pixels_;
  const Kernels& kernels_;
  Candidate best_[2] = {};
  bool has_[2] = {false, false};
};

// Same RGB in every counted pixel (no variance in any channel): *color is set to it.
bool IsSingleColor(const ColorPixels& pixels, Rgb* color) {
  const ColorMoments& m = pixels.moments;
  constexpr int kSquare[3] = {0, 3, 5};
  for (int c = 0; c < 3; ++c)
    if (m.count * m.cross[kSquare[c]] != m.sum[c] * m.sum[c]) return false;
  *color = {m.sum[0] / m.count, m.sum[1] / m.count, m.sum[2] / m.count};
  return true;
}

Endpoints565 SingleColorEndpoints(const Rgb& color, bool fourColor) {
  const SingleColorTables& t = SingleColor();
  const SingleColorMatch& r = (fourColor ? t.third5 : t.half5)[color.r];
  const SingleColorMatch& g = (fourColor ? t.third6 : t.half6)[color.g];
  const SingleColorMatch& b = (fourColor ? t.third5 : t.half5)[color.b];
  return {Pack565(r.e0, g.e0, b.e0), Pack565(r.e1, g.e1, b.e1)};
}

// Endpoints at most one code apart in every channel.
bool NeighbouringCodes(const Endpoints565& e) {
  const Codes c = ToCodes(e);
  for (int ch = 0; ch < 3; ++ch)
    if (c.v[0][ch] - c.v[1][ch] > 1 || c.v[1][ch] - c.v[0][ch] > 1) return false;
  return true;
}

// Cycles of least squares then descent on one mode's best, while they lower its error.
void Refine(const SearchPlan& plan, int count, bool fourColor, ColorSearch& search) {
  for (int cycle = 0; cycle < plan.cycles; ++cycle) {
    const std::uint32_t before = search.Best(fourColor).fit.error;
    search.LeastSquaresRounds(fourColor, plan.leastSquaresRounds, plan.codeWindow);
    if (search.Best(fourColor).fit.error <= static_cast<std::uint32_t>(plan.descentFrom * count)) return;
    search.Descend(fourColor, plan.descentRounds, plan.descentSteps);
    if (search.Best(fourColor).fit.error >= before) return;
  }
}

// A block of several colours: the principal-axis start in each allowed mode, refined; then splits
// of the pixels along the axis near the best's (normal), or, for blocks still far off, the cluster
// fit's best split of all (high) as another start in four-colour mode.
void SearchEndpoints(const ColorPixels& pixels, const Kernels& kernels, const SearchPlan& plan, const bool allow[2],
                     ColorSearch& search) {
  std::int32_t axis[3];
  const Endpoints565 start = PrincipalAxisEndpoints(pixels, kernels, plan.powerIterations, axis);
  const ColorMoments& m = pixels.moments;
  const Rgb mean = {(2 * m.sum[0] + m.count) / (2 * m.count), (2 * m.sum[1] + m.count) / (2 * m.count),
                    (2 * m.sum[2] + m.count) / (2 * m.count)};
  for (bool four : {true, false}) {
    if (!allow[four]) continue;
    search.Consider(search.Evaluate(start, four));
    // Nearly flat blocks quantise both ends to one colour or to neighbouring codes: the pixels then
    // sit on one or two entries and least squares cannot find the colours between the codes that
    // the single-colour pair of the mean reaches.
    if (NeighbouringCodes(start)) search.Consider(search.Evaluate(SingleColorEndpoints(mean, four), four));
  }
  const bool first = search.BetterMode();
  const int count = pixels.moments.count;
  for (bool four : {first, !first})
    if (allow[four] && (four == first || plan.bothModes)) Refine(plan, count, four, search);
  for (int round = 0; round < plan.nearbyRounds && allow[true]; ++round) {
    const std::uint32_t selectors =
        NearbySplitSelectors(pixels, axis, search.Best(true).fit.selectors, plan.nearbyRadius);
    Endpoints565 split;
    if (!LeastSquaresEndpoints(pixels, kernels, selectors, true, plan.codeWindow, split) ||
        !search.Consider(search.Evaluate(split, true)))
      break;
  }
  if (!plan.clusterFit || !allow[true] ||
      search.Best(search.BetterMode()).fit.error <= std::uint32_t(plan.clusterFrom * count))
    return;
  Endpoints565 split;
  if (LeastSquaresEndpoints(pixels, kernels, ClusterFitSelectors(pixels, kernels, axis), true, plan.codeWindow,
                            split) &&
      search.Consider(search.Evaluate(split, true)))
    Refine(plan, count, true, search);
}

void WriteColorBlock(std::uint16_t c0, std::uint16_t c1, std::uint32_t indices, std::uint8_t* out) {
  out[0] = static_cast<std::uint8_t>(c0), out[1] = static_cast<std::uint8_t>(c0 >> 8);
  out[2] = static_cast<std::uint8_t>(c1), out[3] = static_cast<std::uint8_t>(c1 >> 8);
  for (int b = 0; b < 4; ++b) out[4 + b] = static_cast<std::uint8_t>(indices >> (8 * b));
}

// Orders the endpoints for the mode (four colours: c0 > c1; three: c0 <= c1), renumbering the
// selectors to match, and gives uncounted pixels index 3. Equal endpoints take index 0.
void PackCandidate(const Candidate& c, std::uint16_t countedMask, std::uint8_t* out) {
  std::uint16_t c0 = c.ends.c0, c1 = c.ends.c1;
  std::uint32_t selectors = c.fit.selectors;
  if (c0 == c1) {
    selectors = 0;
  } else if (c.fourColor != (c0 > c1)) {
    std::swap(c0, c1);
    // Four colours: 0<->1 and 2<->3; three colours: 0<->1, the midpoint stays.
    const std::uint32_t swapMask = c.fourColor ? 0x55555555u : ~selectors >> 1 & 0x55555555u;
    selectors ^= swapMask;
  }
  for (int i = 0; i < 16; ++i)
    if (!(countedMask >> i & 1u)) selectors |= 3u << (2 * i);
  WriteColorBlock(c0, c1, selectors, out);
}

}  // namespace

void EncodeColorBlock(const std::uint8_t* rgba, std::uint16_t countedMask, ColorModes modes, const Options& options,
                      std::uint8_t* out) {
  if (countedMask == 0) {
    WriteColorBlock(0, 0, 0xFFFFFFFFu, out);  // three-colour mode, every pixel transparent
    return;
  }
  const Kernels& kernels = KernelsFor(options.maxSimd);
  ColorPixels pixels;
  PrepareColorPixels(rgba, countedMask, options.weights, kernels, pixels);
  ColorSearch search(pixels, kernels);
  const bool allow[2] = {modes != ColorModes::kFourOnly, modes != ColorModes::kThreeOnly};  // [fourColor]

  Rgb color;
  if (IsSingleColor(pixels, &color)) {
    for (bool four : {true, false})
      if (allow[four]) search.Consider(search.Evaluate(SingleColorEndpoints(color, four), four));
  } else {
    SearchEndpoints(pixels, kernels, kPlans[static_cast<int>(options.quality)], allow, search);
  }
  PackCandidate(search.Best(search.BetterMode()), countedMask, out);
}

}  // namespace bcn

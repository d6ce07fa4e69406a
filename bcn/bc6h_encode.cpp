// The BC6H block encoder: a search over shapes (one region, or two regions of a partition) and
// the modes that can hold their endpoints.
//
// Every candidate is scored by decoding its palette exactly and giving each texel its nearest
// entry in the metric (the kernels), so the search optimises the error a decoder produces. A
// shape's first endpoints are the extremes of its texels along their principal axis in the
// interpolation domain (bc6h_fit.h); the modes tried are the most precise whose deltas can span
// those endpoints (high: and the next more precise one, its deltas clamped); each takes rounds of
// least-squares endpoints for its indices while the error falls; the best candidate of all is
// then polished a code at a time. Partitions are tried in the order of the kernels' estimate of
// what their regions cost, and not at all when one region is already near exact. On a tie the
// earlier candidate stays, so the result is deterministic.
// The search plan of each quality level is a row of kPlans.
#include <algorithm>
#include <array>
#include <cstring>
#include <limits>

#include "bcn/bc6h.h"
#include "bcn/bc6h_endpoints.h"
#include "bcn/bc6h_fit.h"
#include "bcn/bc6h_format.h"
#include "bcn/bc6h_kernels.h"
#include "bcn/bc6h_texels.h"

namespace bcn {
namespace bc6h {
namespace {

struct SearchPlan {
  // A block whose best one-region error is at most this (the sum of its 48 squared metric
  // differences; 0.001 is a 0.3 % error a value) tries no partitions: they could hardly do better.
  float oneRegionEnough;
  int partitions;    // two-region partitions tried, the lowest estimates first
  bool clampedMode;  // besides the most precise mode whose deltas fit, the next more precise one, clamped
  int refineRounds;  // least-squares rounds per mode, ending early when the error stops falling
  int polishRounds;  // passes of single steps over the best candidate's endpoints, while a pass improves it
  bool polishEachChannel;  // steps in one channel as well as in all three together
};
// Measured on the ten HDR bench images (bench/bcn), one core, RMSLE against astcenc 4x4 -medium's
// on the same image: fast 7.7-13.7 MPix/s at 0.64-1.16x, normal 3.9-5.4 MPix/s at 0.51-1.07x,
// high 0.65-1.03 MPix/s at 0.46-1.03x. kodim01 (a black bottom row under bright texture) is the
// worst; polishing each channel on its own costs normal 40 % of its speed for 1.5 % of RMSLE.
constexpr SearchPlan kPlans[3] = {
    // enough partitions clamped refine polish each-channel
    {0.004f, 1, false, 0, 0, false},  // kFast
    {0.001f, 2, false, 1, 1, false},  // kNormal
    {0.0002f, 4, true, 2, 3, true},   // kHigh
};

// The modes of one or two regions, most precise endpoints first (kModes order on a tie).
template <int Regions>
constexpr auto ModesByPrecision() {
  constexpr int count = [] {
    int n = 0;
    for (const Mode& m : kModes) n += m.regions == Regions;
    return n;
  }();
  std::array<int, count> order{};
  int n = 0;
  for (int bits = 16; bits > 0; --bits)
    for (int m = 0; m < kModeCount; ++m)
      if (kModes[m].regions == Regions && kModes[m].endpointBits == bits) order[n++] = m;
  return order;
}
constexpr auto kOneRegionModes = ModesByPrecision<1>();
constexpr auto kTwoRegionModes = ModesByPrecision<2>();

// A shape: one region (partition 0, no mask) or two regions of a partition.
struct Shape {
  int regions;
  int partition;
  std::uint16_t regionMask;  // bit i: texel i in region 1
  std::uint16_t Members(int region) const {
    return region == 0 ? static_cast<std::uint16_t>(~regionMask) : regionMask;
  }
  int Anchor(int region) const { return region == 0 ? 0 : SecondAnchor(partition); }
};

// A candidate that can be stored: its anchors' indices have their top bit clear and its deltas fit.
struct Candidate {
  float error = std::numeric_limits<float>::infinity();
  int mode = 0;
  Shape shape{1, 0, 0};
  int q[4][3] = {};
  std::uint8_t index[16] = {};
};

class BlockSearch {
 public:
  BlockSearch(const BlockTexels& texels, const Kernels& kernels, const SearchPlan& plan)
      : texels_(texels), kernels_(kernels), plan_(plan) {}

  void TryShape(const Shape& shape) {
    DomainLine lines[2];
    for (int r = 0; r < shape.regions; ++r) {
      lines[r] = FitLine(texels_, shape.Members(r));
      OrientToAnchor(shape.Anchor(r), lines[r]);
    }
    const int* order = shape.regions == 1 ? kOneRegionModes.data() : kTwoRegionModes.data();
    const int count = shape.regions == 1 ? static_cast<int>(kOneRegionModes.size())
                                         : static_cast<int>(kTwoRegionModes.size());
    for (int k = 0; k < count; ++k) {
      if (!DeltasSpan(kModes[order[k]], lines, shape.regions)) continue;
      if (plan_.clampedMode && k > 0) TryMode(order[k - 1], shape, lines);
      TryMode(order[k], shape, lines);
      break;
    }
  }

  // Steps of one code on each endpoint, in all three channels at once (a grey block moves
  // together) and, by the plan, in each channel, of the best candidate, kept when they lower its
  // error, in passes while a pass helps.
  void Polish() {
    Candidate current = best_;
    CandidatePalette currentPalette;
    DecodePalette(kModes[current.mode], current.shape.regions, current.q, texels_.isSigned, currentPalette);
    for (int round = 0; round < plan_.polishRounds && current.error > 0.0f; ++round) {
      const float before = current.error;
      for (int r = 0; r < current.shape.regions; ++r)
        for (int channels = plan_.polishEachChannel ? 0 : 3; channels < 4; ++channels)  // red, green, blue, all three
          for (int move = 0; move < 4; ++move) {  // the region's first endpoint down, up, then its second
            const int e = 2 * r + move / 2, step = move % 2 ? 1 : -1;
            const int first = channels == 3 ? 0 : channels, last = channels == 3 ? 2 : channels;
            const Mode& mode = kModes[current.mode];
            int q[4][3];
            std::memcpy(q, current.q, sizeof q);
            bool inRange = true;
            for (int c = first; c <= last; ++c) {
              q[e][c] += step;
              inRange = inRange && InRange(mode, q[e][c]);
            }
            if (!inRange) continue;
            // Only the stepped channels of this region's palette change: they are decoded in place
            // and put back when the step does not help.
            int keptDomain[3][16];
            float keptMetric[3][16];
            for (int c = first; c <= last; ++c) {
              std::memcpy(keptDomain[c], currentPalette.domain[r][c], sizeof keptDomain[c]);
              std::memcpy(keptMetric[c], currentPalette.metric.value[r][c], sizeof keptMetric[c]);
              DecodeChannelPalette(mode, r, c, q, texels_.isSigned, currentPalette);
            }
            const IndexFit fit = kernels_.nearest(texels_, current.shape.regionMask, currentPalette.metric);
            Candidate next;
            if (fit.error < current.error && MakeCandidate(current.mode, current.shape, q, fit, next)) {
              // Kept as stored, its endpoints maybe swapped for an anchor: the palette follows them.
              current = next;
              DecodePalette(mode, current.shape.regions, current.q, texels_.isSigned, currentPalette);
              continue;
            }
            for (int c = first; c <= last; ++c) {
              std::memcpy(currentPalette.domain[r][c], keptDomain[c], sizeof keptDomain[c]);
              std::memcpy(currentPalette.metric.value[r][c], keptMetric[c], sizeof keptMetric[c]);
            }
          }
      if (!(current.error < before)) break;
    }
    best_ = current;
  }

  // The best candidate's fields, ready to pack.
  Fields BestFields() const {
    Fields fields{};
    fields.mode = best_.mode;
    fields.partition = best_.shape.partition;
    StoreEndpoints(best_.q, fields);
    std::memcpy(fields.index, best_.index, sizeof fields.index);
    return fields;
  }
  float BestError() const { return best_.error; }

 private:
  // Puts first the endpoint nearer the anchor texel, whose index must have its top bit clear.
  void OrientToAnchor(int anchor, DomainLine& line) const {
    double along = 0.0, length = 0.0;
    for (int c = 0; c < 3; ++c) {
      const double d = line.end[1][c] - line.end[0][c];
      along += (texels_.domain[c][anchor] - line.end[0][c]) * d, length += d * d;
    }
    if (along > 0.5 * length) std::swap(line.end[0], line.end[1]);
  }

  bool InRange(const Mode& mode, int x) const {
    const int highest = texels_.isSigned ? (1 << (mode.endpointBits - 1)) - 1 : (1 << mode.endpointBits) - 1;
    return x <= highest && x >= (texels_.isSigned ? -highest : 0);
  }

  // Whether the mode's deltas reach from E0 to every other endpoint.
  static bool DeltasSpan(const Mode& mode, const DomainLine* lines, int regions) {
    if (!mode.transformed) return true;
    const double step = static_cast<double>(1 << (16 - mode.endpointBits));
    for (int c = 0; c < 3; ++c) {
      const double reach = ((1 << (mode.deltaBits[c] - 1)) - 1) * step;
      for (int e = 1; e < 2 * regions; ++e) {
        const double d = lines[e / 2].end[e % 2][c] - lines[0].end[0][c];
        if (d > reach || d < -reach) return false;
      }
    }
    return true;
  }

  // The lines' endpoints quantized for the mode; a delta that does not fit is clamped to its range.
  // Two endpoints that differ but quantize to one code are set a code apart, the lower one's code
  // below its value or the upper one's above its, so the palette still spans them.
  void Quantize(const Mode& mode, const DomainLine* lines, int regions, int q[4][3]) const {
    bc6h::Quantize(&lines[0].end[0][0], 6 * regions, mode.endpointBits, texels_.isSigned, &q[0][0]);
    for (int r = 0; r < regions; ++r)
      for (int c = 0; c < 3; ++c) {
        const float a = lines[r].end[0][c], b = lines[r].end[1][c];
        int& qa = q[2 * r][c];
        int& qb = q[2 * r + 1][c];
        if (qa != qb || a == b) continue;
        int& lower = a < b ? qa : qb;
        int& upper = a < b ? qb : qa;
        const float low = a < b ? a : b;
        if (static_cast<float>(Unquantize(lower, mode.endpointBits, texels_.isSigned)) > low && InRange(mode, lower - 1)) {
          --lower;
        } else if (InRange(mode, upper + 1)) {
          ++upper;
        }
      }
    if (!mode.transformed) return;
    for (int e = 1; e < 2 * regions; ++e)
      for (int c = 0; c < 3; ++c) {
        const int limit = 1 << (mode.deltaBits[c] - 1);
        q[e][c] = q[0][c] + std::clamp(q[e][c] - q[0][c], -limit, limit - 1);
      }
  }

  IndexFit Evaluate(const Mode& mode, const Shape& shape, const int q[4][3], CandidatePalette& palette) const {
    DecodePalette(mode, shape.regions, q, texels_.isSigned, palette);
    return kernels_.nearest(texels_, shape.regionMask, palette.metric);
  }

  void TryMode(int modeNumber, const Shape& shape, const DomainLine* start) {
    const Mode& mode = kModes[modeNumber];
    const int* weights = mode.indexBits == 3 ? kWeights3 : kWeights4;
    int q[4][3];
    Quantize(mode, start, shape.regions, q);
    CandidatePalette palette;
    IndexFit fit = Evaluate(mode, shape, q, palette);
    for (int round = 0; round < plan_.refineRounds && fit.error > 0.0f; ++round) {
      DomainLine lines[2];
      bool refitted = true;
      for (int r = 0; r < shape.regions && refitted; ++r)
        refitted = RefitLine(texels_, shape.Members(r), fit.index, weights, palette, r, lines[r]);
      if (!refitted) break;
      int next[4][3];
      Quantize(mode, lines, shape.regions, next);
      CandidatePalette nextPalette;
      const IndexFit nextFit = Evaluate(mode, shape, next, nextPalette);
      if (!(nextFit.error < fit.error)) break;
      std::memcpy(q, next, sizeof q);
      palette = nextPalette;
      fit = nextFit;
    }
    Keep(modeNumber, shape, q, fit);
  }

  // The candidate as it would be stored: each anchor's index with its top bit clear (swapping that
  // region's endpoints and mirroring its indices, which decodes the same); false when the deltas
  // then do not fit.
  static bool MakeCandidate(int modeNumber, const Shape& shape, const int (&quantized)[4][3], const IndexFit& fit,
                            Candidate& c) {
    const Mode& mode = kModes[modeNumber];
    const int top = (1 << mode.indexBits) - 1;
    c.error = fit.error, c.mode = modeNumber, c.shape = shape;
    std::memcpy(c.q, quantized, sizeof c.q);
    std::memcpy(c.index, fit.index, sizeof c.index);
    for (int r = 0; r < shape.regions; ++r) {
      if (c.index[shape.Anchor(r)] <= top / 2) continue;
      std::swap(c.q[2 * r], c.q[2 * r + 1]);
      const std::uint16_t members = shape.Members(r);
      for (int i = 0; i < 16; ++i)
        if (members >> i & 1) c.index[i] = static_cast<std::uint8_t>(top - c.index[i]);
    }
    Fields fields;  // only to see the deltas fit: what StoreEndpoints leaves unset is never read
    fields.mode = modeNumber;
    return StoreEndpoints(c.q, fields);
  }

  void Keep(int modeNumber, const Shape& shape, const int (&quantized)[4][3], const IndexFit& fit) {
    Candidate c;
    if (fit.error < best_.error && MakeCandidate(modeNumber, shape, quantized, fit, c)) best_ = c;
  }

  const BlockTexels& texels_;
  const Kernels& kernels_;
  const SearchPlan& plan_;
  Candidate best_;
};

// The `count` partitions whose regions a line fits best, lowest cost first (lower number on a tie).
int BestPartitions(const BlockTexels& texels, const Kernels& kernels, int count, int* best) {
  float cost[kPartitionCount];
  kernels.partitionCosts(texels, cost);
  // Costs are at least 0, so their bits order as they do; the partition number breaks ties.
  std::uint64_t keys[kPartitionCount];
  for (int p = 0; p < kPartitionCount; ++p) {
    std::uint32_t bits;
    std::memcpy(&bits, &cost[p], sizeof bits);
    keys[p] = std::uint64_t{bits} << 32 | static_cast<std::uint32_t>(p);
  }
  count = std::min(count, kPartitionCount);
  std::partial_sort(keys, keys + count, keys + kPartitionCount);
  for (int k = 0; k < count; ++k) best[k] = static_cast<int>(keys[k] & 0xFFFFFFFFu);
  return count;
}

}  // namespace
}  // namespace bc6h

unsigned EncodeBc6hBlock(Bc6hSign sign, const float* rgb, const Options& options, std::uint8_t* out) {
  using namespace bc6h;
  const Kernels& kernels = KernelsFor(options.maxSimd);
  BlockTexels texels;
  const unsigned clamped = kernels.prepare(rgb, sign == Bc6hSign::kSigned, texels);
  const SearchPlan& plan = kPlans[std::min(static_cast<int>(options.quality), 2)];
  BlockSearch search(texels, kernels, plan);
  search.TryShape({1, 0, 0});
  if (search.BestError() > plan.oneRegionEnough) {
    int partitions[kPartitionCount];
    const int count = BestPartitions(texels, kernels, plan.partitions, partitions);
    for (int k = 0; k < count; ++k) search.TryShape({2, partitions[k], PartitionMask(partitions[k])});
  }
  search.Polish();
  Pack(search.BestFields(), out);
  return clamped;
}

}  // namespace bcn

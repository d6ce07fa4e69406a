// The BC7 encoder: which modes, partitions and rotations each quality level fits.
//
// A block of one colour takes the exact single-colour encoding. Otherwise every choice of the
// level's plan is scouted (fitted with a light effort) and the few with the lowest errors are
// fitted again with the level's full effort; the lowest error of all wins, the earliest on a tie.
// The partitioned modes fit the partitions the estimate ranks best (bc7_partition_estimate.h),
// skipping those whose estimate, scaled by the plan's hopeless factor, already reaches the best
// error: modes 1 and 3 from the two-subset ranking, 0 and 2 from the three-subset one, over R, G,
// B; mode 7 over R, G, B, A. Modes 4 and 5 fit colour and one channel apart, under the rotations
// RotationOrder ranks first.
//
// Alpha: an opaque block uses only encodings that decode to 255 (modes 0-3, whose alpha is 255;
// mode 6 and 7 subsets with their alpha pinned at 255; modes 4 and 5, whose alpha endpoints fit
// 255 exactly); a block of alpha 0 and 255 only keeps a candidate only when every alpha decodes
// exactly (mode 5 without rotation always does), and a translucent block weighs colour by alpha
// (bc7_block_texels.h). Modes 0-3 cannot hold alpha and are tried on opaque blocks only.
#include <cstring>

#include "bcn/bc7_block_texels.h"
#include "bcn/bc7_mode_encode.h"
#include "bcn/bc7_partition_estimate.h"
#include "bcn/bc7_single_color.h"
#include "bcn/block_codecs.h"

namespace bcn {
namespace bc7 {
namespace {

struct LevelPlan {
  std::uint8_t partitions[8];  // per mode: partitions fitted, best estimated first; one-subset modes 1 (on) or 0
  int shortlist;               // partitions estimated in full (bc7_partition_estimate.h)
  int rotations;               // modes 4 and 5: the first rotations of RotationOrder
  bool bothIndexSelections;    // mode 4: colour on the 3-bit indices as well
  FitEffort scout;             // every choice above is fitted this hard
  int refined;                 // the choices of the lowest scouted errors fitted again ...
  FitEffort refine;            // ... this hard
  double hopeless;             // a partition whose estimate times this reaches the best error is not fitted
};

// clang-format off
constexpr LevelPlan kPlans[3] = {
    // partitions per mode                 short rot both  scout: round inset lsq every-p steps  refined refine: round inset lsq every-p steps  hopeless
    // m0  m1  m2  m3  m4  m5  m6  m7
    {{ 0,  1,  0,  1,  0,  0,  1,  1},  8,    1,  false, {false, 0x0012, 0, false, 0},  1,      {true, 0x0117, 1, false, 0},  0.5},  // kFast
    {{ 1,  2,  1,  2,  0,  1,  1,  4},  8,    3,  false, {false, 0x0012, 0, false, 0},  2,      {true, 0x0117, 2, false, 0},  0.25},  // kNormal
    {{ 2,  8,  2,  4,  1,  1,  1,  8},  32,   4,  true,  {false, 0x0117, 1, false, 0},  3,      {true, 0x0777, 3, true,  2},  0.25},  // kHigh
};
// clang-format on

bool OneColor(const std::uint8_t* rgba) {
  for (int i = 1; i < 16; ++i)
    if (std::memcmp(rgba, rgba + 4 * i, 4) != 0) return false;
  return true;
}

bool AlphaExact(const BlockFields& fields, const std::uint8_t* rgba) {
  std::uint8_t block[16], decoded[64];
  Pack(fields, block);
  DecodeBC7(block, decoded);
  for (int i = 0; i < 16; ++i)
    if (decoded[4 * i + 3] != rgba[4 * i + 3]) return false;
  return true;
}

class ModeSearch {
 public:
  ModeSearch(const std::uint8_t* rgba, const Options& options)
      : plan_(kPlans[static_cast<int>(options.quality)]), kernels_(KernelsFor(options.maxSimd)) {
    PrepareBlockTexels(rgba, options.weights, block_);
    best_.error = 0xFFFFFFFFu;
  }

  BlockFields Run() {
    const bool opaque = block_.alpha == AlphaKind::kOpaque;
    if (!opaque) Scout({5, 0, 0, 0});  // the candidate whose alpha is always exact
    if (plan_.partitions[6]) Scout({6, 0, 0, 0});
    if (opaque) {
      ScoutPartitioned(2, 64, false, {1, 3});
      ScoutPartitioned(3, 16, false, {0});
      ScoutPartitioned(3, 64, false, {2});
    } else {
      ScoutPartitioned(2, 64, true, {7});
    }
    int rotations[4];
    RotationOrder(block_, rotations);
    for (int k = 0; k < plan_.rotations; ++k) {
      const int rotation = rotations[k];
      if (plan_.partitions[5] && (opaque || rotation != 0)) Scout({5, 0, rotation, 0});
      if (!plan_.partitions[4]) continue;
      Scout({4, 0, rotation, 0});
      if (plan_.bothIndexSelections) Scout({4, 0, rotation, 1});
    }
    for (int k = 0; k < leaders_; ++k) Consider(EncodeMode(block_, leader_[k].choice, plan_.refine, kernels_));
    return best_.fields;
  }

 private:
  struct Scouted {
    ModeChoice choice;
    std::uint32_t error;
  };

  // Keeps the candidate when it is the best so far; false when its alpha is not admissible.
  bool Consider(const Candidate& candidate) {
    if (candidate.error >= best_.error) return true;
    if (block_.alpha == AlphaKind::kBinary && !AlphaExact(candidate.fields, block_.rgba)) return false;
    best_ = candidate;
    return true;
  }

  // Fits the choice with the scouting effort, and ranks it among the leaders to refine (after the
  // leaders of equal error).
  void Scout(const ModeChoice& choice) {
    const Candidate candidate = EncodeMode(block_, choice, plan_.scout, kernels_);
    if (!Consider(candidate) || plan_.refined == 0) return;
    int at = leaders_;
    while (at > 0 && leader_[at - 1].error > candidate.error) --at;
    if (at >= plan_.refined) return;
    for (int k = leaders_ < plan_.refined ? leaders_ : plan_.refined - 1; k > at; --k) leader_[k] = leader_[k - 1];
    leader_[at] = {choice, candidate.error};
    if (leaders_ < plan_.refined) ++leaders_;
  }

  // Modes whose partitions are the first `partitions` of `subsets` subsets, each over its share of
  // one ranking.
  void ScoutPartitioned(int subsets, int partitions, bool withAlpha, std::initializer_list<int> modes) {
    bool any = false;
    for (int mode : modes) any |= plan_.partitions[mode] > 0;
    if (!any) return;
    PartitionEstimates estimates;
    EstimatePartitions(block_.all, subsets, withAlpha, partitions, plan_.shortlist, estimates);
    for (int mode : modes) {
      RankedPartition ranked[64];
      const int count = BestPartitions(estimates, kModes[mode].indexBits, plan_.partitions[mode], ranked);
      for (int k = 0; k < count; ++k)
        if (ranked[k].estimate * plan_.hopeless < best_.error) Scout({mode, ranked[k].partition, 0, 0});
    }
  }

  const LevelPlan& plan_;
  const Kernels& kernels_;
  BlockTexels block_;
  Candidate best_;
  Scouted leader_[4];
  int leaders_ = 0;
};

}  // namespace
}  // namespace bc7

void EncodeBC7(const std::uint8_t* rgba, const Options& options, std::uint8_t* out) {
  if (bc7::OneColor(rgba)) return bc7::Pack(bc7::SingleColorFields(rgba), out);
  bc7::ModeSearch search(rgba, options);
  bc7::Pack(search.Run(), out);
}

}  // namespace bcn

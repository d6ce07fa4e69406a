// The tent tables are defined with the floating-point unit rounding toward zero. This test builds
// the same table plainly, step by step, with the hardware switched to that mode (the file is
// compiled with -frounding-math so the compiler keeps every operation where it is written), and
// holds BuildTentTable to it bit for bit — including the size pairs where rounding to nearest
// gives other weights.
#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "pixel/tent_filter.h"

namespace {

struct Entry {
  std::int32_t index;
  float weight;
  bool operator==(const Entry& other) const {
    return index == other.index && std::memcmp(&weight, &other.weight, sizeof(float)) == 0;
  }
};
using Records = std::vector<std::vector<Entry>>;

// The table exactly as its definition reads, in whatever rounding mode the caller has set.
Records PlainTable(std::uint32_t sourceSize, std::uint32_t destinationSize, bool wrap) {
  volatile float sizeD = float(destinationSize), sizeS = float(sourceSize);
  const float r = sizeD / sizeS;
  const float h = 0.5f / r;
  const auto d = std::int64_t(destinationSize);
  Records records(sourceSize);
  for (std::uint32_t i = 0; i < sourceSize; ++i) {
    std::int64_t runningIndex = -1;
    float runningWeight = 0.0f;
    auto flush = [&] {
      if (runningIndex >= 0 && runningWeight > 1e-5f) records[i].push_back({std::int32_t(runningIndex), runningWeight});
      runningIndex = -1;
      runningWeight = 0.0f;
    };
    for (int k = 0; k < 2; ++k) {
      volatile float fi = float(i), fk = float(k);
      const float t = fi + fk - 0.5f;
      float lo = t * r;
      float hi = lo + r;
      if (!wrap) {
        if (lo < 0.0f) lo = 0.0f;
        if (hi > sizeD) hi = sizeD;
      }
      for (auto j = std::int64_t(std::floor(lo)); float(j) < hi; ++j) {
        const std::int64_t index = j < 0 ? j + d : j < d ? j : j - d;
        const float a = std::max(float(j), lo);
        const float b = std::min(float(j + 1), hi);
        float u = (a + b) * h - t;
        if (!wrap && t < 0.0f)
          u = 1.0f;
        else if (!wrap && t + 1.0f >= sizeS)
          u = 0.0f;
        const float height = k == 0 ? u : 1.0f - u;
        if (index != runningIndex) {
          flush();
          runningIndex = index;
        }
        runningWeight += (b - a) * height;
      }
    }
    flush();
  }
  return records;
}

Records PlainTableInMode(int mode, std::uint32_t s, std::uint32_t d, bool wrap) {
  const int saved = std::fegetround();
  std::fesetround(mode);
  Records records = PlainTable(s, d, wrap);
  std::fesetround(saved);
  return records;
}

Records Built(std::uint32_t s, std::uint32_t d, bool wrap) {
  const auto table = pixel::BuildTentTable(s, d, wrap);
  Records records(s);
  for (std::uint32_t i = 0; i < s; ++i)
    for (const pixel::TentEntry& e : table->Record(i)) records[i].push_back({e.index, e.weight});
  return records;
}

struct SizePair {
  std::uint32_t source, destination;
};

// Resizes of the conversion tests and the tool's golden files, halvings, odd ratios both ways.
// clang-format off
constexpr SizePair kPairs[] = {
    {37, 80}, {23, 50}, {64, 40}, {64, 24}, {37, 16}, {23, 8},  {37, 64}, {23, 32}, {4, 2},
    {2, 4},   {5, 3},   {3, 5},   {640, 512}, {480, 512}, {1000, 1333}, {2048, 700}, {7, 1}, {1, 7},
};
// clang-format on

TEST(TentRounding, TablesEqualThePlainDefinitionRunTowardZeroOnTheHardware) {
  int pairsWhereNearestDiffers = 0;
  for (const SizePair& p : kPairs) {
    for (const bool wrap : {false, true}) {
      SCOPED_TRACE(testing::Message() << p.source << " -> " << p.destination << (wrap ? " wrap" : " clamp"));
      const Records towardZero = PlainTableInMode(FE_TOWARDZERO, p.source, p.destination, wrap);
      ASSERT_EQ(std::fegetround(), FE_TONEAREST) << "the caller's mode is restored";
      EXPECT_EQ(Built(p.source, p.destination, wrap), towardZero);
      if (PlainTableInMode(FE_TONEAREST, p.source, p.destination, wrap) != towardZero) ++pairsWhereNearestDiffers;
    }
  }
  // The comparison means something only where the two roundings disagree.
  EXPECT_GE(pairsWhereNearestDiffers, 10);
}

TEST(TentRounding, BuildingATableLeavesTheCallersModeAlone) {
  for (const int mode : {FE_TONEAREST, FE_UPWARD, FE_DOWNWARD}) {
    std::fesetround(mode);
    const Records built = Built(37, 80, true);
    EXPECT_EQ(std::fegetround(), mode);
    std::fesetround(FE_TONEAREST);
    EXPECT_EQ(built, Built(37, 80, true)) << "the table does not depend on the caller's mode";
  }
}

}  // namespace

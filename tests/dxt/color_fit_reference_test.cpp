// The optimised colour encoder against its plain reference, bit for bit, on many blocks.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <vector>

#include "dxt/block_codec.h"
#include "tests/dxt/reference_color_block.h"

namespace {

struct Lcg {
  std::uint32_t state;
  std::uint32_t Next() {
    state = state * 1664525u + 1013904223u;
    return state >> 8;
  }
};

// Blocks from wide noise to near-flat, with few distinct colours, and with keyed ranges, encoded
// one by one and in batches of every size from 1 to 9 (partly filled lane groups included).
TEST(ColorFit, OptimisedEncoderMatchesTheReference) {
  Lcg rng{2024};
  std::vector<dxt::BlockPixels> batch;
  std::vector<dxt::ColorBlockJob> jobs;
  std::vector<std::array<std::uint8_t, dxt::kColorBlockBytes>> expected, got;
  for (int trial = 0; trial < 200000; ++trial) {
    dxt::BlockPixels pixels;
    const std::uint32_t base = rng.Next();
    const std::uint32_t spread = (0xFFu >> (trial % 8)) * 0x010101u;
    const std::uint32_t palette[3] = {rng.Next(), rng.Next(), rng.Next()};
    for (std::uint32_t& px : pixels.argb) {
      const std::uint32_t noise = rng.Next() & spread;
      px = trial % 5 == 4 ? palette[rng.Next() % 3] : 0xFF000000u | ((base + noise) & 0xFFFFFFu);
    }
    std::uint32_t keyLow = dxt::kNoKeyLow, keyHigh = dxt::kNoKeyHigh;
    if (trial % 3 == 1) {
      keyLow = pixels.argb[rng.Next() % 16] & 0xFFFFFFu;
      keyHigh = keyLow;
    } else if (trial % 3 == 2) {
      keyLow = 0x000000u;
      keyHigh = rng.Next() & 0x7F7F7Fu;
    }
    std::uint8_t fast[dxt::kColorBlockBytes], plain[dxt::kColorBlockBytes];
    dxt::CompressColorBlock(pixels, keyLow, keyHigh, fast);
    reference::ReferenceCompressColorBlock(pixels, keyLow, keyHigh, plain);
    ASSERT_EQ(0, std::memcmp(fast, plain, dxt::kColorBlockBytes)) << "trial " << trial;

    batch.push_back(pixels);
    jobs.push_back(dxt::ColorBlockJob{nullptr, keyLow, keyHigh, nullptr});
    expected.emplace_back();
    std::memcpy(expected.back().data(), plain, dxt::kColorBlockBytes);
    if (batch.size() == std::size_t(trial % 9) + 1) {
      got.assign(batch.size(), {});
      for (std::size_t k = 0; k < batch.size(); ++k) jobs[k].pixels = &batch[k], jobs[k].out = got[k].data();
      dxt::CompressColorBlocks(jobs.data(), std::uint32_t(jobs.size()));
      ASSERT_EQ(got, expected) << "batch ending at trial " << trial;
      batch.clear(), jobs.clear(), expected.clear();
    }
  }
}

}  // namespace

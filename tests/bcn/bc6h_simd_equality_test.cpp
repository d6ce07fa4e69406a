// Every SIMD level of the BC6H kernels against the plain ones, bit for bit: each kernel on its
// own (the prepared texels; random palettes and region masks; the partition estimate), and whole blocks at every
// quality and both signs, on 100 000 mixed HDR blocks per level. Levels this processor lacks are
// skipped and named in the output.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "bcn/bc6h.h"
#include "bcn/bc6h_kernels.h"
#include "hdr_test_blocks.h"

namespace {

using bcn_test::Lcg;

constexpr std::uint32_t kBlocks = 100000;
// SSE4.1 runs the SSE2 kernels (bc6h_kernels.cpp), so it is not tested again.
constexpr bcn::SimdLevel kSimdLevels[] = {bcn::SimdLevel::kSse2, bcn::SimdLevel::kAvx2};

std::string LevelName(const testing::TestParamInfo<bcn::SimdLevel>& info) {
  std::string name = bcn::SimdLevelName(info.param);
  name.erase(std::remove(name.begin(), name.end(), '.'), name.end());
  return name;
}

// A palette near the block's own values (as the search makes them) or anywhere in the metric.
bcn::bc6h::MetricPalette RandomPalette(const bcn::bc6h::BlockTexels& texels, Lcg& rng) {
  bcn::bc6h::MetricPalette palette;
  palette.entries = rng.Next() & 1 ? 16 : 8;
  const bool near = rng.Next() % 4 != 0;
  for (auto& region : palette.value)
    for (int c = 0; c < 3; ++c)
      for (float& v : region[c]) {
        const float spread = static_cast<float>(rng.Next() % 2001) / 1000.0f - 1.0f;
        v = near ? texels.metric[c][rng.Next() % 16] + 0.1f * spread : 16.0f * spread;
      }
  // Equal entries, so the lowest-index rule decides.
  if (rng.Next() % 8 == 0) std::memmove(palette.value[0][0] + 1, palette.value[0][0], 4 * sizeof(float));
  return palette;
}

class Bc6hKernelsAtLevel : public testing::TestWithParam<bcn::SimdLevel> {};

TEST_P(Bc6hKernelsAtLevel, EqualThePlainKernels) {
  const bcn::bc6h::Kernels* simd = bcn::bc6h::KernelsOfLevel(GetParam());
  if (simd == nullptr) GTEST_SKIP() << bcn::SimdLevelName(GetParam()) << " is not supported here: level skipped";
  const bcn::bc6h::Kernels& plain = bcn::bc6h::kScalarKernels;
  Lcg rng{4242};
  int failures = 0;
  for (std::uint32_t i = 0; i < kBlocks && failures < 5; ++i) {
    const bcn_test::HdrBlock block = bcn_test::MixedHdrBlock(i, rng);
    const bool isSigned = i / 10 % 2;  // every shape with both signs
    bcn::bc6h::BlockTexels texels, simdTexels;
    const unsigned clamped = plain.prepare(block.data(), isSigned, texels);
    if (simd->prepare(block.data(), isSigned, simdTexels) != clamped ||
        std::memcmp(texels.metric, simdTexels.metric, sizeof texels.metric) != 0 ||
        std::memcmp(texels.domain, simdTexels.domain, sizeof texels.domain) != 0 ||
        std::memcmp(texels.centred, simdTexels.centred, sizeof texels.centred) != 0 ||
        std::memcmp(texels.slope, simdTexels.slope, sizeof texels.slope) != 0 || texels.isSigned != simdTexels.isSigned) {
      ADD_FAILURE() << "block " << i << " (" << bcn_test::HdrShapeName(static_cast<bcn_test::HdrShape>(i % 10))
                    << "): prepared texels or the negative count differ";
      ++failures;
    }

    float plainCost[bcn::bc6h::kPartitionCount], simdCost[bcn::bc6h::kPartitionCount];
    plain.partitionCosts(texels, plainCost);
    simd->partitionCosts(texels, simdCost);
    if (std::memcmp(plainCost, simdCost, sizeof plainCost) != 0) {
      ADD_FAILURE() << "block " << i << " (" << bcn_test::HdrShapeName(static_cast<bcn_test::HdrShape>(i % 10))
                    << "): partition costs differ";
      ++failures;
    }

    const bcn::bc6h::MetricPalette palette = RandomPalette(texels, rng);
    const auto regionMask = static_cast<std::uint16_t>(i % 3 == 0 ? 0 : rng.Next());
    const bcn::bc6h::IndexFit a = plain.nearest(texels, regionMask, palette);
    const bcn::bc6h::IndexFit b = simd->nearest(texels, regionMask, palette);
    if (std::memcmp(&a.error, &b.error, sizeof a.error) != 0 || std::memcmp(a.index, b.index, 16) != 0) {
      ADD_FAILURE() << "block " << i << ": nearest entries or error differ (" << a.error << " vs " << b.error << ")";
      ++failures;
    }
  }
}

// Whole blocks: the stream rotates through the qualities and both signs, so every search path
// runs at every level.
TEST_P(Bc6hKernelsAtLevel, EncoderWritesTheReferenceBytes) {
  if (bcn::bc6h::KernelsOfLevel(GetParam()) == nullptr)
    GTEST_SKIP() << bcn::SimdLevelName(GetParam()) << " is not supported here: level skipped";
  Lcg rng{777};
  int failures = 0;
  for (std::uint32_t i = 0; i < kBlocks && failures < 5; ++i) {
    const bcn_test::HdrBlock block = bcn_test::MixedHdrBlock(i, rng);
    const auto sign = static_cast<bcn::Bc6hSign>(i / 10 % 2);
    bcn::Options options;
    options.quality = static_cast<bcn::Quality>(i / 20 % 3);
    options.maxSimd = bcn::SimdLevel::kScalar;
    std::uint8_t reference[16], out[16];
    bcn::EncodeBc6hBlock(sign, block.data(), options, reference);
    options.maxSimd = GetParam();
    bcn::EncodeBc6hBlock(sign, block.data(), options, out);
    if (std::memcmp(reference, out, 16) != 0) {
      ADD_FAILURE() << "block " << i << " (" << bcn_test::HdrShapeName(static_cast<bcn_test::HdrShape>(i % 10))
                    << ", quality " << int(options.quality) << ", " << (i / 10 % 2 ? "SF16" : "UF16")
                    << ") differs at " << bcn::SimdLevelName(GetParam());
      ++failures;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Levels, Bc6hKernelsAtLevel, testing::ValuesIn(kSimdLevels), LevelName);

}  // namespace

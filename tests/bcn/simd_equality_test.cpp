// Every SIMD level against the plain reference, bit for bit: each kernel on its own, and whole
// blocks of every format at every quality, on 100 000 random and structured blocks. Levels this
// processor lacks are skipped and named in the output.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include "bcn/bcn.h"
#include "bcn/cluster_fit.h"
#include "bcn/kernels.h"
#include "test_blocks.h"

namespace {

using bcn_test::Block;
using bcn_test::Lcg;

// Each test walks this many blocks, but its loop also stops once five failures have been reported.
constexpr std::uint32_t kBlocks = 100000;
// Only SIMD levels are listed: the scalar level is the reference that every one of them is
// compared with.
constexpr bcn::SimdLevel kSimdLevels[] = {bcn::SimdLevel::kSse2, bcn::SimdLevel::kSse41, bcn::SimdLevel::kAvx2};

std::string LevelName(const testing::TestParamInfo<bcn::SimdLevel>& info) {
  std::string name = bcn::SimdLevelName(info.param);
  // gtest accepts only letters, digits and underscores in parameter names, so any '.' in the
  // level's display name is removed.
  name.erase(std::remove(name.begin(), name.end(), '.'), name.end());
  return name;
}

// Compares field by field instead of taking a memcmp of the whole struct, so padding bytes between
// fields cannot cause a false mismatch; the moments are still compared byte for byte.
bool SamePixels(const bcn::ColorPixels& a, const bcn::ColorPixels& b) {
  return std::memcmp(a.rg, b.rg, sizeof a.rg) == 0 && std::memcmp(a.b, b.b, sizeof a.b) == 0 &&
         std::memcmp(a.mask, b.mask, sizeof a.mask) == 0 && std::memcmp(a.channel, b.channel, sizeof a.channel) == 0 &&
         a.selfError == b.selfError && std::memcmp(&a.moments, &b.moments, sizeof a.moments) == 0;
}

class KernelsAtLevel : public testing::TestWithParam<bcn::SimdLevel> {};

TEST_P(KernelsAtLevel, EqualThePlainKernels) {
  const bcn::Kernels* simd = bcn::KernelsOfLevel(GetParam());
  // KernelsOfLevel gives null for a level this processor lacks, and the test is then reported as
  // skipped.
  if (simd == nullptr) GTEST_SKIP() << bcn::SimdLevelName(GetParam()) << " is not supported here: level skipped";
  const bcn::Kernels& plain = bcn::kScalarKernels;
  Lcg rng{12345};
  int failures = 0;
  for (std::uint32_t i = 0; i < kBlocks && failures < 5; ++i) {
    const Block block = bcn_test::MixedBlock(i, rng);
    // One block in three gets a random 16-bit mask; OR-ing in 1 keeps it nonzero. The others use
    // 0xFFFF, with all 16 bits set.
    const std::uint16_t counted = i % 3 == 0 ? static_cast<std::uint16_t>(rng.Next() | 1) : 0xFFFF;
    // Alternates between the first two weightings by the parity of i.
    const bcn::Weights weights = static_cast<bcn::Weights>(i & 1);
    bcn::ColorPixels a, b;
    bcn::PrepareColorPixels(block.data(), counted, weights, plain, a);
    bcn::PrepareColorPixels(block.data(), counted, weights, *simd, b);
    // Every later kernel reads a and b, so once preparation differs the later comparisons would
    // only repeat the failure; the block is skipped.
    if (!SamePixels(a, b)) {
      ADD_FAILURE() << "block " << i << " (" << bcn_test::ShapeName(static_cast<bcn_test::Shape>(i % 10))
                    << "): prepared layout or moments differ";
      ++failures;
      continue;
    }

    // rng.Next() % 2049 gives 0..2048, so each component lies in -1024..1024.
    const std::int32_t step[3] = {static_cast<std::int32_t>(rng.Next() % 2049) - 1024,
                                  static_cast<std::int32_t>(rng.Next() % 2049) - 1024,
                                  static_cast<std::int32_t>(rng.Next() % 2049) - 1024};
    int lowA, highA, lowB, highB;
    plain.extremes(a, step, lowA, highA);
    simd->extremes(b, step, lowB, highB);
    if (lowA != lowB || highA != highB) {
      ADD_FAILURE() << "block " << i << ": extremes " << lowA << "/" << highA << " vs " << lowB << "/" << highB;
      ++failures;
    }

    // The cluster fit's split search, along the random axis and along the grey axis.
    const std::int32_t grey[3] = {1024, 1024, 1024};
    // The grey axis has equal components, so the split search also runs along the luminance
    // diagonal, not only along random directions.
    for (const std::int32_t* axis : {step, grey}) {
      const std::uint32_t plainSplit = bcn::ClusterFitSelectors(a, plain, axis);
      const std::uint32_t simdSplit = bcn::ClusterFitSelectors(b, *simd, axis);
      if (plainSplit != simdSplit) {
        ADD_FAILURE() << "block " << i << ": cluster fit selectors " << std::hex << plainSplit << " vs " << simdSplit;
        ++failures;
      }
    }

    // Palettes from random endpoints and from the block's own colours, in both modes.
    for (int p = 0; p < 4; ++p) {
      // For p 0 and 1 the endpoints are random. For p 2 and 3 they are packed from the first two
      // bytes of a pixel: for p = 2, c0 comes from bytes 8 and 9 (pixel 2) and c1 from bytes 16
      // and 17 (pixel 4). Even p selects the four-colour mode and odd p the three-colour mode.
      const auto c0 = static_cast<std::uint16_t>(p < 2 ? rng.Next() : block[4 * p] << 8 | block[4 * p + 1]);
      const auto c1 = static_cast<std::uint16_t>(p < 2 ? rng.Next() : block[4 * p + 8] << 8 | block[4 * p + 9]);
      bcn::KernelPalette palette;
      bcn::PrepareKernelPalette(c0, c1, (p & 1) == 0, a.weight, palette);
      const bcn::ColorFit fa = plain.color(a, palette), fb = simd->color(b, palette);
      bcn::SelectorSums sa, sb;
      plain.selectorSums(a, fa.selectors ^ rng.Next(), sa);
      simd->selectorSums(b, fa.selectors ^ (rng.state >> 8), sb);
      if (fa.error != fb.error || fa.selectors != fb.selectors || std::memcmp(&sa, &sb, sizeof sa) != 0) {
        ADD_FAILURE() << "block " << i << " palette " << std::hex << c0 << "/" << c1 << std::dec << ": error "
                      << fa.error << " vs " << fb.error << ", selectors or selector sums differ";
        ++failures;
      }
    }

    for (int c = 0; c < 4; ++c) {
      std::uint8_t values[16];
      // Gathers channel c of all 16 pixels with a stride of 4 bytes, so each colour channel, and
      // alpha too, is tried as a single-channel alpha block.
      for (int k = 0; k < 16; ++k) values[k] = block[4 * k + c];
      const bcn::AlphaRamp ramp = bcn::MakeAlphaRamp(rng.Byte(), rng.Byte());
      const bcn::AlphaFit fa = plain.alpha(values, ramp), fb = simd->alpha(values, ramp);
      if (fa.error != fb.error || fa.selectors != fb.selectors) {
        ADD_FAILURE() << "block " << i << " channel " << c << ": alpha error " << fa.error << " vs " << fb.error;
        ++failures;
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Levels, KernelsAtLevel, testing::ValuesIn(kSimdLevels), LevelName);

// Whole blocks: the options rotate through the qualities, both weightings, the three-colour
// switch and alpha thresholds, so every search path runs at every level.
class EncoderAtEveryLevel : public testing::TestWithParam<bcn::Format> {};

// Runs once per format and compares each supported level's output with the scalar encoder's output
// for the same block and options.
TEST_P(EncoderAtEveryLevel, WritesTheReferenceBytes) {
  const bcn::Format format = GetParam();
  std::vector<bcn::SimdLevel> levels;
  for (bcn::SimdLevel level : kSimdLevels) {
    if (bcn::KernelsOfLevel(level)) {
      levels.push_back(level);
    } else {
      std::cout << "[ skipped  ] " << bcn::SimdLevelName(level) << " is not supported here\n";
    }
  }
  // Unsupported levels are printed but do not skip the test; it is skipped only when no SIMD level
  // is available at all.
  if (levels.empty()) GTEST_SKIP() << "no SIMD level is supported here";
  Lcg rng{777};
  const std::uint32_t bytes = bcn::BlockBytes(format);
  int failures = 0;
  for (std::uint32_t i = 0; i < kBlocks && failures < 5; ++i) {
    const Block block = bcn_test::MixedBlock(i, rng);
    bcn::Options options;
    // Quality changes every 10 blocks, so each quality sees all ten shapes (i % 10). Weights
    // change every 30, the three-colour switch is off for one run of 60 in four, and the alpha
    // threshold alternates every 240. Example: i = 250 gives quality 1, weights 0, threeColorMode
    // false and threshold 128.
    options.quality = static_cast<bcn::Quality>(i / 10 % 3);
    options.weights = static_cast<bcn::Weights>(i / 30 % 2);
    options.threeColorMode = i / 60 % 4 != 0;
    options.alphaThreshold = i / 240 % 2 ? 128 : static_cast<std::uint8_t>(rng.Byte() | 1);
    options.maxSimd = bcn::SimdLevel::kScalar;
    // Sixteen bytes holds a block of every format; only the first BlockBytes(format) bytes are
    // compared, because the rest may be left unwritten.
    std::uint8_t reference[16], out[16];
    bcn::EncodeBlock(format, block.data(), options, reference);
    for (bcn::SimdLevel level : levels) {
      options.maxSimd = level;
      bcn::EncodeBlock(format, block.data(), options, out);
      if (std::memcmp(reference, out, bytes) != 0) {
        ADD_FAILURE() << bcn::FormatName(format) << " block " << i << " ("
                      << bcn_test::ShapeName(static_cast<bcn_test::Shape>(i % 10)) << ", quality "
                      << int(options.quality) << ") differs at " << bcn::SimdLevelName(level);
        ++failures;
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Formats, EncoderAtEveryLevel,
                         testing::Values(bcn::Format::kBC1, bcn::Format::kBC1a, bcn::Format::kBC2, bcn::Format::kBC3,
                                         bcn::Format::kBC4, bcn::Format::kBC5),
                         [](const testing::TestParamInfo<bcn::Format>& info) {
                           return std::string(bcn::FormatName(info.param));
                         });

}  // namespace

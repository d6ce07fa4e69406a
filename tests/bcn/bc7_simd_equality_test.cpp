// The BC7 kernels of every SIMD level against the plain reference, bit for bit: the index
// selection and the least-squares sums on 100 000 blocks (photograph-like, noise, gradients, every
// alpha kind) with palettes of every index width, and whole blocks through the encoder at every
// quality. Levels this
// processor lacks are skipped and named in the output; SSE2 has no BC7 kernel of its own (it runs
// the plain one) and is not listed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "bcn/bc7_block_texels.h"
#include "bcn/bc7_kernels.h"
#include "bcn/bcn.h"
#include "test_blocks.h"

namespace {

using bcn_test::Block;
using bcn_test::Lcg;

constexpr std::uint32_t kBlocks = 100000;
constexpr bcn::SimdLevel kBc7Levels[] = {bcn::SimdLevel::kSse41, bcn::SimdLevel::kAvx2};

// The BC7 kernels of exactly this level, or nullptr when the processor lacks it.
const bcn::bc7::Kernels* Bc7KernelsOfLevel(bcn::SimdLevel level) {
  if (static_cast<int>(level) > static_cast<int>(bcn::DetectedSimdLevel())) return nullptr;
  const bcn::bc7::Kernels& kernels = bcn::bc7::KernelsFor(level);
  return &kernels == &bcn::bc7::kScalarKernels ? nullptr : &kernels;
}

std::string LevelName(const testing::TestParamInfo<bcn::SimdLevel>& info) {
  std::string name = bcn::SimdLevelName(info.param);
  name.erase(std::remove(name.begin(), name.end(), '.'), name.end());
  return name;
}

class Bc7KernelsAtLevel : public testing::TestWithParam<bcn::SimdLevel> {};

TEST_P(Bc7KernelsAtLevel, GiveThePlainKernelsResults) {
  const bcn::bc7::Kernels* simd = Bc7KernelsOfLevel(GetParam());
  if (simd == nullptr) GTEST_SKIP() << bcn::SimdLevelName(GetParam()) << " is not supported here: level skipped";
  Lcg rng{4711};
  int failures = 0;
  for (std::uint32_t i = 0; i < kBlocks && failures < 5; ++i) {
    const Block block = bcn_test::Bc7StreamBlock(i, rng);
    bcn::bc7::BlockTexels texels;
    bcn::bc7::PrepareBlockTexels(block.data(), static_cast<bcn::Weights>(i / 7 % 2), texels);
    const int rotation = static_cast<int>(i % 4);
    bcn::bc7::PrepareRotation(texels, rotation);
    const bcn::bc7::Texels* layouts[3] = {&texels.all, &texels.color[rotation], &texels.scalar[rotation]};
    for (int p = 0; p < 6; ++p) {
      // Endpoints from the block's own texels and random ones; every index width.
      int e0[4], e1[4];
      for (int c = 0; c < 4; ++c) {
        e0[c] = p < 3 ? block[4 * (p * 5) + c] : rng.Byte();
        e1[c] = p < 3 ? block[4 * (15 - p * 5) + c] : rng.Byte();
      }
      bcn::bc7::Palette palette;
      bcn::bc7::MakePalette(e0, e1, 2 + p % 3, palette);
      const bcn::bc7::Texels& layout = *layouts[p % 3];
      const auto mask = static_cast<std::uint16_t>(p == 0 ? 0xFFFF : rng.Next());
      std::uint8_t plainIndex[16], simdIndex[16];
      const std::uint32_t plainError = bcn::bc7::kScalarKernels.selectIndices(layout, palette, mask, plainIndex);
      const std::uint32_t simdError = simd->selectIndices(layout, palette, mask, simdIndex);
      if (plainError != simdError || std::memcmp(plainIndex, simdIndex, 16) != 0) {
        ADD_FAILURE() << "block " << i << " palette " << p << ": error " << plainError << " vs " << simdError
                      << (std::memcmp(plainIndex, simdIndex, 16) != 0 ? ", indices differ" : "");
        ++failures;
      }
      // The least-squares sums of those indices over the masked texels, every channel.
      bcn::bc7::IndexWeights weights;
      bcn::bc7::MakeIndexWeights(plainIndex, 2 + p % 3, mask, weights);
      bcn::bc7::ChannelMoments plainSums[4], simdSums[4];
      bcn::bc7::kScalarKernels.channelMoments(layout, weights, 0xF, plainSums);
      simd->channelMoments(layout, weights, 0xF, simdSums);
      if (std::memcmp(plainSums, simdSums, sizeof plainSums) != 0) {
        ADD_FAILURE() << "block " << i << " palette " << p << ": least-squares sums differ";
        ++failures;
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Levels, Bc7KernelsAtLevel, testing::ValuesIn(kBc7Levels), LevelName);

// Whole blocks: 100 000 per level, most at the fast quality and fewer at the slower ones (every
// search path of the levels runs), both weightings.
class Bc7EncoderAtLevel : public testing::TestWithParam<bcn::SimdLevel> {};

TEST_P(Bc7EncoderAtLevel, WritesTheReferenceBytes) {
  if (Bc7KernelsOfLevel(GetParam()) == nullptr)
    GTEST_SKIP() << bcn::SimdLevelName(GetParam()) << " is not supported here: level skipped";
  Lcg rng{4712};
  int failures = 0;
  for (std::uint32_t i = 0; i < kBlocks && failures < 5; ++i) {
    const Block block = bcn_test::Bc7StreamBlock(i, rng);
    bcn::Options options;
    options.quality = i % 40 == 0 ? bcn::Quality::kHigh : i % 8 == 0 ? bcn::Quality::kNormal : bcn::Quality::kFast;
    options.weights = static_cast<bcn::Weights>(i / 3 % 2);
    options.maxSimd = bcn::SimdLevel::kScalar;
    std::uint8_t reference[16], out[16];
    bcn::EncodeBlock(bcn::Format::kBC7, block.data(), options, reference);
    options.maxSimd = GetParam();
    bcn::EncodeBlock(bcn::Format::kBC7, block.data(), options, out);
    if (std::memcmp(reference, out, 16) != 0) {
      ADD_FAILURE() << "block " << i << " (quality " << int(options.quality) << ") differs";
      ++failures;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Levels, Bc7EncoderAtLevel, testing::ValuesIn(kBc7Levels), LevelName);

}  // namespace

// The BC7 encoder's promises at every quality level and both weightings: one colour exactly,
// opaque blocks opaque, alpha of only 0 and 255 exactly, two colours and gradients close, colour
// behind transparency counting less, and quality floors on fixtures that a broken search misses.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "bcn/bcn.h"
#include "test_blocks.h"

namespace {

using bcn_test::Block;
using bcn_test::Lcg;

struct Level {
  bcn::Quality quality;
  bcn::Weights weights;
};

Block Roundtrip(const Block& block, const Level& level) {
  bcn::Options options;
  options.quality = level.quality;
  options.weights = level.weights;
  std::uint8_t encoded[16];
  bcn::EncodeBlock(bcn::Format::kBC7, block.data(), options, encoded);
  Block decoded;
  bcn::DecodeBlock(bcn::Format::kBC7, encoded, decoded.data());
  return decoded;
}

int LargestDifference(const Block& a, const Block& b, int firstChannel, int lastChannel) {
  int largest = 0;
  for (int i = 0; i < 16; ++i)
    for (int c = firstChannel; c <= lastChannel; ++c)
      largest = std::max(largest, std::abs(a[4 * i + c] - b[4 * i + c]));
  return largest;
}

class Bc7Encoder : public testing::TestWithParam<Level> {};

TEST_P(Bc7Encoder, OneColourDecodesExactly) {
  Lcg rng{31};
  for (int k = 0; k < 256 + 300; ++k) {
    // Every grey level opaque, then random colours with random alpha.
    std::uint8_t rgba[4] = {std::uint8_t(k), std::uint8_t(k), std::uint8_t(k), 255};
    if (k >= 256) rgba[0] = rng.Byte(), rgba[1] = rng.Byte(), rgba[2] = rng.Byte(), rgba[3] = rng.Byte();
    Block block;
    for (int i = 0; i < 16; ++i) std::memcpy(&block[4 * i], rgba, 4);
    const Block decoded = Roundtrip(block, GetParam());
    ASSERT_EQ(decoded, block) << "colour " << int(rgba[0]) << "," << int(rgba[1]) << "," << int(rgba[2]) << ","
                              << int(rgba[3]);
  }
}

TEST_P(Bc7Encoder, OpaqueBlocksDecodeWithAlpha255) {
  Lcg rng{32};
  for (std::uint32_t i = 0; i < 1500; ++i) {
    Block block = bcn_test::Bc7StreamBlock(i, rng);
    for (int t = 0; t < 16; ++t) block[4 * t + 3] = 255;
    const Block decoded = Roundtrip(block, GetParam());
    for (int t = 0; t < 16; ++t) ASSERT_EQ(decoded[4 * t + 3], 255) << "block " << i << " texel " << t;
  }
}

TEST_P(Bc7Encoder, AlphaOfOnly0And255DecodesExactly) {
  Lcg rng{33};
  for (std::uint32_t i = 0; i < 1500; ++i) {
    // Cut-outs: the stream's colours, alpha 0 or 255 by a random threshold on the source alpha or
    // by a random partition-like edge.
    Block block = bcn_test::Bc7StreamBlock(i, rng);
    const int threshold = 1 + static_cast<int>(rng.Next() % 254), edge = static_cast<int>(rng.Next() % 5);
    for (int t = 0; t < 16; ++t) {
      const bool opaque = i % 2 ? block[4 * t + 3] >= threshold : (t % 4) + (t / 4) >= edge;
      block[4 * t + 3] = opaque ? 255 : 0;
    }
    const Block decoded = Roundtrip(block, GetParam());
    for (int t = 0; t < 16; ++t) ASSERT_EQ(decoded[4 * t + 3], block[4 * t + 3]) << "block " << i << " texel " << t;
  }
}

double SquaredError(const Block& a, const Block& b) {
  double sum = 0;
  for (int k = 0; k < 64; ++k) sum += double(a[k] - b[k]) * double(a[k] - b[k]);
  return sum;
}

// Two colours: endpoints hold each of them up to the p-bits' rounding (all channels of an endpoint
// share one low bit; an opaque mode 6 block has odd endpoints only), so every channel decodes
// within two steps and most within one.
TEST_P(Bc7Encoder, TwoColoursDecodeClose) {
  Lcg rng{34};
  constexpr int kBlocks = 800;
  double squared = 0;
  for (int i = 0; i < kBlocks; ++i) {
    const std::uint8_t colors[2][4] = {{rng.Byte(), rng.Byte(), rng.Byte(), 255},
                                       {rng.Byte(), rng.Byte(), rng.Byte(), 255}};
    Block block;
    for (int t = 0; t < 16; ++t) std::memcpy(&block[4 * t], colors[rng.Next() & 1], 4);
    const Block decoded = Roundtrip(block, GetParam());
    ASSERT_LE(LargestDifference(block, decoded, 0, 3), 2) << "block " << i;
    squared += SquaredError(block, decoded);
  }
  EXPECT_LT(squared / (kBlocks * 48), 0.45) << "mean squared error per colour channel";
}

// Gradients along x, y or the diagonal between two colours, alpha included: a line in RGBA that
// the endpoints follow; the diagonal's seven steps fall between the index steps, and colour under
// low alpha weighs less.
TEST_P(Bc7Encoder, GradientsDecodeClose) {
  Lcg rng{35};
  constexpr int kBlocks = 800;
  double squared = 0;
  for (int i = 0; i < kBlocks; ++i) {
    const Block block = bcn_test::MakeBlock(bcn_test::Shape::kGradient, rng);
    const Block decoded = Roundtrip(block, GetParam());
    ASSERT_LE(LargestDifference(block, decoded, 0, 3), 12) << "block " << i;
    squared += SquaredError(block, decoded);
  }
  EXPECT_LT(squared / (kBlocks * 64), 1.2) << "mean squared error per channel";
}

std::string LevelName(const testing::TestParamInfo<Level>& info) {
  constexpr const char* kNames[] = {"fast", "normal", "high"};
  return std::string(kNames[static_cast<int>(info.param.quality)]) +
         (info.param.weights == bcn::Weights::kUniform ? "_uniform" : "_perceptual");
}

INSTANTIATE_TEST_SUITE_P(Levels, Bc7Encoder,
                         testing::Values(Level{bcn::Quality::kFast, bcn::Weights::kUniform},
                                         Level{bcn::Quality::kNormal, bcn::Weights::kUniform},
                                         Level{bcn::Quality::kHigh, bcn::Weights::kUniform},
                                         Level{bcn::Quality::kFast, bcn::Weights::kPerceptual},
                                         Level{bcn::Quality::kNormal, bcn::Weights::kPerceptual},
                                         Level{bcn::Quality::kHigh, bcn::Weights::kPerceptual}),
                         LevelName);

// Colour under low alpha counts less than colour under high alpha: in blocks whose left half is
// noise and whose right half a photograph, the photograph comes out closer when it is opaque and
// the noise nearly transparent (alpha 8) than the other way round. The alpha of the halves only
// trades places, so without the weighting both would come out alike.
TEST(Bc7EncoderWeights, ColourBehindTransparencyCountsLess) {
  Lcg rng{36};
  double photoOpaque = 0, photoBehindLowAlpha = 0;
  for (std::uint32_t i = 0; i < 600; ++i) {
    Block front = bcn_test::PhotoBlock(i, false);
    for (int t = 0; t < 16; ++t)
      if (t % 4 < 2) front[4 * t] = rng.Byte(), front[4 * t + 1] = rng.Byte(), front[4 * t + 2] = rng.Byte();
    Block behind = front;
    for (int t = 0; t < 16; ++t) {
      const bool noise = t % 4 < 2;
      front[4 * t + 3] = noise ? 8 : 255;
      behind[4 * t + 3] = noise ? 255 : 8;
    }
    const Level level{bcn::Quality::kNormal, bcn::Weights::kUniform};
    const Block a = Roundtrip(front, level), b = Roundtrip(behind, level);
    for (int t = 0; t < 16; ++t)
      for (int c = 0; c < 3; ++c) {
        if (t % 4 < 2) continue;
        photoOpaque += (a[4 * t + c] - front[4 * t + c]) * (a[4 * t + c] - front[4 * t + c]);
        photoBehindLowAlpha += (b[4 * t + c] - behind[4 * t + c]) * (b[4 * t + c] - behind[4 * t + c]);
      }
  }
  EXPECT_LT(photoOpaque, 0.5 * photoBehindLowAlpha)
      << "squared error of the photograph halves: " << photoOpaque << " vs " << photoBehindLowAlpha;
}

// Fixtures: a photograph-like picture (opaque and with a vignette of alpha), a smooth gradient and
// noise, 64 x 64, each as PSNR over R, G, B (and A) after a round trip.
struct Fixture {
  const char* name;
  std::vector<std::uint8_t> rgba;
};

std::vector<Fixture> Fixtures() {
  constexpr std::uint32_t kBlocks = 16 * 16;
  std::vector<Fixture> out = {{"photo", {}}, {"photo_alpha", {}}, {"gradient", {}}, {"noise", {}}};
  Lcg rng{37};
  for (std::uint32_t k = 0; k < kBlocks; ++k) {
    const Block blocks[4] = {bcn_test::PhotoBlock(k, false), bcn_test::PhotoBlock(k, true),
                             bcn_test::MakeBlock(bcn_test::Shape::kGradient, rng),
                             bcn_test::MakeBlock(bcn_test::Shape::kRandom, rng)};
    for (int f = 0; f < 4; ++f) out[f].rgba.insert(out[f].rgba.end(), blocks[f].begin(), blocks[f].end());
  }
  return out;
}

// Blocks one after the other (the fixtures are lists of blocks, not images: each block stands alone).
double Psnr(const std::vector<std::uint8_t>& source, const Level& level) {
  double squared = 0;
  for (std::size_t at = 0; at < source.size(); at += 64) {
    Block block;
    std::memcpy(block.data(), &source[at], 64);
    const Block decoded = Roundtrip(block, level);
    for (int k = 0; k < 64; ++k) squared += double(decoded[k] - block[k]) * double(decoded[k] - block[k]);
  }
  return squared == 0 ? 99.0 : 10 * std::log10(255.0 * 255.0 * double(source.size()) / squared);
}

struct FloorCase {
  const char* fixture;
  bcn::Quality quality;
  double floor;  // dB, 0.05 below what the encoder gives (its bytes are the same everywhere)
};

TEST(Bc7EncoderQuality, RoundTripsStayAboveTheirFloors) {
  constexpr bcn::Quality kFast = bcn::Quality::kFast, kNormal = bcn::Quality::kNormal, kHigh = bcn::Quality::kHigh;
  const FloorCase kFloors[] = {
      {"photo", kFast, 51.45},       {"photo", kNormal, 51.66},       {"photo", kHigh, 52.05},
      {"photo_alpha", kFast, 49.53}, {"photo_alpha", kNormal, 49.57}, {"photo_alpha", kHigh, 49.81},
      {"gradient", kFast, 47.85},    {"gradient", kNormal, 47.91},    {"gradient", kHigh, 48.39},
      {"noise", kFast, 14.69},       {"noise", kNormal, 14.88},       {"noise", kHigh, 15.20},
  };
  const std::vector<Fixture> fixtures = Fixtures();
  for (const FloorCase& c : kFloors) {
    const Fixture* f = nullptr;
    for (const Fixture& candidate : fixtures)
      if (std::string(candidate.name) == c.fixture) f = &candidate;
    ASSERT_NE(f, nullptr) << c.fixture;
    const double psnr = Psnr(f->rgba, Level{c.quality, bcn::Weights::kUniform});
    EXPECT_GE(psnr, c.floor) << c.fixture << " at quality " << int(c.quality);
  }
}

}  // namespace

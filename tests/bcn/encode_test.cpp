// The encoders on the cases that need care: one colour (the best pair a decoder can show),
// transparency in BC1a, colours the format holds exactly, alpha that is only 0 and 255, the
// three-colour and six-level modes when they win, and the quality levels in order.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <string>
#include <vector>

#include "bcn/bcn.h"
#include "test_blocks.h"

namespace {

using bcn_test::Block;
using bcn_test::Lcg;

constexpr bcn::Quality kQualities[] = {bcn::Quality::kFast, bcn::Quality::kNormal, bcn::Quality::kHigh};

Block Decode(bcn::Format format, const std::uint8_t* block) {
  Block out;
  bcn::DecodeBlock(format, block, out.data());
  return out;
}

Block RoundTrip(bcn::Format format, const Block& in, const bcn::Options& options) {
  std::uint8_t block[16];
  bcn::EncodeBlock(format, in.data(), options, block);
  return Decode(format, block);
}

// Sum of squared differences over the channels in mask (bit c: channel c).
long SquaredError(const Block& a, const Block& b, std::uint32_t mask) {
  long e = 0;
  for (int i = 0; i < 64; ++i)
    if (mask >> (i % 4) & 1) e += long(a[i] - b[i]) * (a[i] - b[i]);
  return e;
}

Block Filled(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a = 255) {
  Block out;
  for (int i = 0; i < 16; ++i) out[4 * i] = r, out[4 * i + 1] = g, out[4 * i + 2] = b, out[4 * i + 3] = a;
  return out;
}

std::uint16_t Color0(const std::uint8_t* colorBlock) { return std::uint16_t(colorBlock[0] | colorBlock[1] << 8); }
std::uint16_t Color1(const std::uint8_t* colorBlock) { return std::uint16_t(colorBlock[2] | colorBlock[3] << 8); }

// The smallest |decoded - v| a channel of `bits` bits can show for value v, over every endpoint
// pair and every palette entry of the mode, decoded with truncation as the format's decoders do.
int BestChannelError(int v, int bits, bool fourColor) {
  const auto expand = [bits](int q) { return bits == 5 ? (q << 3 | q >> 2) : (q << 2 | q >> 4); };
  int best = 256;
  for (int a = 0; a < (1 << bits); ++a)
    for (int b = 0; b < (1 << bits); ++b) {
      const int ea = expand(a), eb = expand(b);
      const int values[4] = {ea, eb, fourColor ? (2 * ea + eb) / 3 : (ea + eb) / 2, fourColor ? (ea + 2 * eb) / 3 : ea};
      for (int k = 0; k < 4; ++k) best = std::min(best, std::abs(values[k] - v));
    }
  return best;
}

// A block of one colour decodes to the best any endpoint pair can give, for every value of every
// channel; BC1 may use either mode, the others four colours only.
struct SingleColorCase {
  bcn::Format format;
  bool threeColorAllowed;
};
class SingleColor : public testing::TestWithParam<SingleColorCase> {};

TEST_P(SingleColor, ReachesTheBestPairForEveryValue) {
  const SingleColorCase& c = GetParam();
  int best5[2][256], best6[2][256];  // [fourColor][value]
  for (int four = 0; four < 2; ++four)
    for (int v = 0; v < 256; ++v)
      best5[four][v] = BestChannelError(v, 5, four), best6[four][v] = BestChannelError(v, 6, four);
  Lcg rng{4};
  for (int v = 0; v < 256; ++v) {
    // Greys, and colours whose channels differ, so each channel meets every value.
    const std::uint8_t colors[2][3] = {{std::uint8_t(v), std::uint8_t(v), std::uint8_t(v)},
                                       {std::uint8_t(v), rng.Byte(), std::uint8_t(255 - v)}};
    for (const auto& rgb : colors) {
      const Block in = Filled(rgb[0], rgb[1], rgb[2]);
      long best = -1;
      for (int four = c.threeColorAllowed ? 0 : 1; four < 2; ++four) {
        const long e = long(best5[four][rgb[0]]) * best5[four][rgb[0]] +
                       long(best6[four][rgb[1]]) * best6[four][rgb[1]] +
                       long(best5[four][rgb[2]]) * best5[four][rgb[2]];
        best = best < 0 ? e : std::min(best, e);
      }
      for (bcn::Quality q : kQualities) {
        bcn::Options options;
        options.quality = q;
        const Block out = RoundTrip(c.format, in, options);
        ASSERT_EQ(SquaredError(in, out, 0x7), 16 * best)
            << bcn::FormatName(c.format) << " colour " << int(rgb[0]) << "," << int(rgb[1]) << "," << int(rgb[2]);
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Formats, SingleColor,
                         testing::Values(SingleColorCase{bcn::Format::kBC1, true},
                                         SingleColorCase{bcn::Format::kBC1a, true},
                                         SingleColorCase{bcn::Format::kBC2, false},
                                         SingleColorCase{bcn::Format::kBC3, false}),
                         [](const testing::TestParamInfo<SingleColorCase>& info) {
                           return std::string(bcn::FormatName(info.param.format));
                         });

// Nearly flat blocks (one colour plus 0 or 1 of noise) do, over a set of them, at least as well as
// their means' single-colour encodings: their principal-axis ends quantise to one colour, and
// least squares alone cannot move them from there.
TEST(NearlyFlat, DoAsWellAsTheirMeansSingleColourPairs) {
  for (bcn::Quality q : kQualities) {
    Lcg rng{41};
    bcn::Options options;
    options.quality = q;
    long ours = 0, means = 0;
    for (int round = 0; round < 300; ++round) {
      const std::uint8_t base[3] = {rng.Byte(), rng.Byte(), rng.Byte()};
      Block in;
      int sum[3] = {0, 0, 0};
      for (int i = 0; i < 16; ++i) {
        for (int c = 0; c < 3; ++c) {
          in[4 * i + c] = static_cast<std::uint8_t>(std::min(255, base[c] + static_cast<int>(rng.Next() & 1)));
          sum[c] += in[4 * i + c];
        }
        in[4 * i + 3] = 255;
      }
      const Block mean =
          Filled(std::uint8_t((sum[0] + 8) / 16), std::uint8_t((sum[1] + 8) / 16), std::uint8_t((sum[2] + 8) / 16));
      means += SquaredError(in, RoundTrip(bcn::Format::kBC1, mean, options), 0x7);
      ours += SquaredError(in, RoundTrip(bcn::Format::kBC1, in, options), 0x7);
    }
    EXPECT_LE(ours, means) << "quality " << int(q);
  }
}

// BC1a: pixels below the threshold decode transparent, the others opaque, whatever the colours.
struct ThresholdCase {
  const char* name;
  std::uint8_t threshold;
  std::uint8_t below, atOrAbove;  // alpha values on either side of it
};
class Bc1aTransparency : public testing::TestWithParam<ThresholdCase> {};

TEST_P(Bc1aTransparency, FollowsTheThreshold) {
  const ThresholdCase& c = GetParam();
  Lcg rng{8};
  for (int round = 0; round < 200; ++round) {
    Block in = bcn_test::MakeBlock(bcn_test::Shape::kRandom, rng);
    for (int i = 0; i < 16; ++i) in[4 * i + 3] = rng.Next() % 3 == 0 ? c.below : c.atOrAbove;
    bcn::Options options;
    options.alphaThreshold = c.threshold;
    options.quality = kQualities[round % 3];
    const Block out = RoundTrip(bcn::Format::kBC1a, in, options);
    for (int i = 0; i < 16; ++i) {
      const bool transparent = in[4 * i + 3] < c.threshold;
      ASSERT_EQ(out[4 * i + 3], transparent ? 0 : 255) << "round " << round << " pixel " << i;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Thresholds, Bc1aTransparency,
                         testing::Values(ThresholdCase{"default_edge", 128, 127, 128},
                                         ThresholdCase{"default_far", 128, 0, 255},
                                         ThresholdCase{"high_threshold", 200, 199, 200},
                                         ThresholdCase{"threshold_one", 1, 0, 1}, ThresholdCase{"all_opaque", 0, 0, 0}),
                         [](const testing::TestParamInfo<ThresholdCase>& info) {
                           return std::string(info.param.name);
                         });

TEST(Bc1a, AllTransparentBlockIsThreeColourModeWithIndexThree) {
  Lcg rng{3};
  for (int round = 0; round < 50; ++round) {
    const Block in = bcn_test::MakeBlock(bcn_test::Shape::kAllTransparent, rng);
    std::uint8_t block[8];
    bcn::EncodeBlock(bcn::Format::kBC1a, in.data(), bcn::Options{}, block);
    EXPECT_LE(Color0(block), Color1(block));
    EXPECT_EQ(block[4] & block[5] & block[6] & block[7], 0xFF);
  }
}

// Two colours that RGB565 holds exactly come back exactly, in any arrangement, at every quality.
class ExactColors : public testing::TestWithParam<bcn::Format> {};

TEST_P(ExactColors, TwoRepresentableColoursComeBackExactly) {
  Lcg rng{21};
  for (int round = 0; round < 300; ++round) {
    std::uint8_t colors[2][3];
    for (auto& c : colors) {
      const int r = rng.Next() % 32, g = rng.Next() % 64, b = rng.Next() % 32;
      c[0] = std::uint8_t(r << 3 | r >> 2), c[1] = std::uint8_t(g << 2 | g >> 4), c[2] = std::uint8_t(b << 3 | b >> 2);
    }
    Block in;
    for (int i = 0; i < 16; ++i) {
      const auto& c = colors[rng.Next() & 1];
      in[4 * i] = c[0], in[4 * i + 1] = c[1], in[4 * i + 2] = c[2], in[4 * i + 3] = 255;
    }
    for (bcn::Quality q : kQualities) {
      bcn::Options options;
      options.quality = q;
      ASSERT_EQ(SquaredError(in, RoundTrip(GetParam(), in, options), 0x7), 0) << "round " << round;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Formats, ExactColors,
                         testing::Values(bcn::Format::kBC1, bcn::Format::kBC1a, bcn::Format::kBC2, bcn::Format::kBC3),
                         [](const testing::TestParamInfo<bcn::Format>& info) {
                           return std::string(bcn::FormatName(info.param));
                         });

// Alpha of only 0 and 255 (cut-outs in BC3) and BC4 blocks of at most two values come back exactly.
TEST(AlphaEncoding, ZeroAndFullOnlyIsExact) {
  Lcg rng{5};
  for (int round = 0; round < 300; ++round) {
    const Block in = bcn_test::MakeBlock(bcn_test::Shape::kBinaryAlpha, rng);
    for (bcn::Quality q : kQualities) {
      bcn::Options options;
      options.quality = q;
      ASSERT_EQ(SquaredError(in, RoundTrip(bcn::Format::kBC3, in, options), 0x8), 0) << "round " << round;
    }
  }
}

TEST(AlphaEncoding, TwoValuesAreExact) {
  Lcg rng{6};
  for (int round = 0; round < 300; ++round) {
    const std::uint8_t a = rng.Byte(), b = rng.Byte();
    std::uint8_t values[16], block[8], out[16];
    for (auto& v : values) v = rng.Next() & 1 ? a : b;
    for (bcn::Quality q : kQualities) {
      bcn::Options options;
      options.quality = q;
      bcn::EncodeBC4Block(values, options, block);
      bcn::DecodeBC4Block(block, out);
      ASSERT_TRUE(std::equal(values, values + 16, out)) << int(a) << " and " << int(b);
    }
  }
}

// Explicit alpha takes the nearest 4-bit level: the error is at most 8 and nothing closer exists.
TEST(AlphaEncoding, Bc2TakesTheNearestLevel) {
  for (int v = 0; v < 256; ++v) {
    const Block in = Filled(10, 20, 30, std::uint8_t(v));
    const Block out = RoundTrip(bcn::Format::kBC2, in, bcn::Options{});
    int nearest = 0;
    for (int level = 0; level < 16; ++level)
      if (std::abs(level * 17 - v) < std::abs(nearest * 17 - v)) nearest = level;
    ASSERT_EQ(out[3], nearest * 17) << v;
  }
}

// The exhaustive optimum of a BC4 block: every endpoint pair of both modes, each value on its
// nearest level.
long ExhaustiveBc4Error(const std::uint8_t* values) {
  long best = -1;
  for (int a0 = 0; a0 < 256; ++a0)
    for (int a1 = 0; a1 < 256; ++a1) {
      int ramp[8] = {a0, a1, 0, 0, 0, 0, 0, 255};
      const int steps = a0 > a1 ? 7 : 5;
      for (int k = 1; k < steps; ++k) ramp[k + 1] = ((steps - k) * a0 + k * a1) / steps;
      long e = 0;
      for (int i = 0; i < 16; ++i) {
        int d = 256;
        for (int r : ramp) d = std::min(d, std::abs(r - values[i]));
        e += d * d;
      }
      best = best < 0 ? e : std::min(best, e);
    }
  return best;
}

// High quality stays within 3% of the exhaustive optimum over a set of blocks; blocks mixing 0
// and 255 with a mid range need the six-level mode to get there.
TEST(AlphaEncoding, HighQualityIsNearTheExhaustiveOptimum) {
  Lcg rng{17};
  long ours = 0, optimum = 0;
  for (int round = 0; round < 40; ++round) {
    std::uint8_t values[16];
    const Block block = bcn_test::MixedBlock(round, rng);
    for (int i = 0; i < 16; ++i) values[i] = block[4 * i + 3];
    if (round % 4 == 0)  // transparent, opaque and a soft range in one block
      for (int i = 0; i < 16; ++i) values[i] = i < 4 ? 0 : i < 8 ? 255 : std::uint8_t(90 + 5 * i);
    bcn::Options options;
    options.quality = bcn::Quality::kHigh;
    std::uint8_t block8[8], out[16];
    bcn::EncodeBC4Block(values, options, block8);
    bcn::DecodeBC4Block(block8, out);
    for (int i = 0; i < 16; ++i) ours += long(out[i] - values[i]) * (out[i] - values[i]);
    optimum += ExhaustiveBc4Error(values);
  }
  EXPECT_LE(ours, optimum + optimum * 3 / 100) << "optimum " << optimum;
}

// Channel values 0, 127 and 255: the three-colour midpoint holds 127 exactly, four colours cannot.
Block MidpointBlock() {
  Block in;
  for (int i = 0; i < 16; ++i) {
    const std::uint8_t v = i % 3 == 0 ? 0 : i % 3 == 1 ? 255 : 127;
    in[4 * i] = v, in[4 * i + 1] = 0, in[4 * i + 2] = 0, in[4 * i + 3] = 255;
  }
  return in;
}

TEST(ThreeColorMode, IsUsedWhenItWinsAndOnlyWhereAllowed) {
  const Block in = MidpointBlock();
  for (bcn::Quality q : kQualities) {
    bcn::Options options;
    options.quality = q;
    std::uint8_t block[16];
    bcn::EncodeBlock(bcn::Format::kBC1, in.data(), options, block);
    EXPECT_LE(Color0(block), Color1(block)) << "three-colour mode expected";
    const long three = SquaredError(in, Decode(bcn::Format::kBC1, block), 0x7);
    options.threeColorMode = false;
    bcn::EncodeBlock(bcn::Format::kBC1, in.data(), options, block);
    EXPECT_GT(Color0(block), Color1(block)) << "four-colour mode expected";
    EXPECT_LT(three, SquaredError(in, Decode(bcn::Format::kBC1, block), 0x7));
    // BC3's colour half is read in four-colour mode: never written in three-colour order.
    bcn::EncodeBlock(bcn::Format::kBC3, in.data(), options, block);
    EXPECT_GT(Color0(block + 8), Color1(block + 8));
  }
}

// Over a mixed set of blocks a higher quality never does worse in total, in every format.
class QualityOrder : public testing::TestWithParam<bcn::Format> {};

TEST_P(QualityOrder, HigherQualityHasLowerTotalError) {
  long total[3] = {0, 0, 0};
  for (int q = 0; q < 3; ++q) {
    Lcg rng{31};
    bcn::Options options;
    options.quality = kQualities[q];
    for (std::uint32_t i = 0; i < 3000; ++i) {
      const Block in = bcn_test::MixedBlock(i, rng);
      total[q] += SquaredError(in, RoundTrip(GetParam(), in, options),
                               GetParam() == bcn::Format::kBC4   ? 0x1
                               : GetParam() == bcn::Format::kBC5 ? 0x3
                                                                 : 0x7);
    }
  }
  EXPECT_LE(total[1], total[0]);
  EXPECT_LE(total[2], total[1]);
  EXPECT_LT(total[2], total[0]);
}

INSTANTIATE_TEST_SUITE_P(Formats, QualityOrder,
                         testing::Values(bcn::Format::kBC1, bcn::Format::kBC3, bcn::Format::kBC4, bcn::Format::kBC5),
                         [](const testing::TestParamInfo<bcn::Format>& info) {
                           return std::string(bcn::FormatName(info.param));
                         });

}  // namespace

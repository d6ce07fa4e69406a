// The BC6H encoder through the decoder: flat blocks come back as the half of their value for
// every half there is (the 16-bit mode makes that possible), the values the encoder must map
// (NaN, Inf, beyond 65504, negatives for UF16) become what bc6h.h says, the negative count, and
// the error floors of each block shape at each quality level, where every level must do at least
// as well as the one below it.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "base/float_texels.h"
#include "bcn/bc6h.h"
#include "hdr_test_blocks.h"

namespace {

using bcn::Bc6hSign;
using bcn_test::HdrBlock;
using bcn_test::HdrShape;

constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr bcn::Quality kQualities[] = {bcn::Quality::kFast, bcn::Quality::kNormal, bcn::Quality::kHigh};
const char* const kQualityNames[] = {"fast", "normal", "high"};

bcn::Options WithQuality(bcn::Quality quality) {
  bcn::Options options;
  options.quality = quality;
  return options;
}

struct RoundTrip {
  unsigned negatives;
  std::uint16_t half[48];
};

RoundTrip EncodeAndDecode(Bc6hSign sign, const HdrBlock& block, bcn::Quality quality) {
  RoundTrip r;
  std::uint8_t bytes[16];
  r.negatives = bcn::EncodeBc6hBlock(sign, block.data(), WithQuality(quality), bytes);
  bcn::DecodeBc6hBlock(sign, bytes, r.half);
  return r;
}

HdrBlock Flat(float value) {
  HdrBlock b;
  b.fill(value);
  return b;
}

// Every third half bit pattern of each sign (both neighbours of every exponent's first code), as
// a flat block: it decodes to exactly that half at every level.
TEST(Bc6hFlatBlocks, ComeBackAsTheirHalfExactly) {
  for (Bc6hSign sign : {Bc6hSign::kUnsigned, Bc6hSign::kSigned}) {
    for (std::uint32_t magnitude = 0; magnitude <= 0x7BFF; magnitude += 3) {
      for (std::uint32_t negative : {0u, 0x8000u}) {
        if (negative && sign == Bc6hSign::kUnsigned) continue;
        const auto half = static_cast<std::uint16_t>(magnitude | negative);
        if (half == 0x8000) continue;  // -0: decodes as a zero of either sign
        for (bcn::Quality quality : kQualities) {
          const RoundTrip r = EncodeAndDecode(sign, Flat(base::HalfToFloat(half)), quality);
          for (std::uint16_t h : r.half)
            ASSERT_EQ(h, half) << std::hex << "half 0x" << half << (sign == Bc6hSign::kSigned ? " SF16" : " UF16")
                               << " at " << kQualityNames[static_cast<int>(quality)];
        }
      }
    }
  }
}

struct MappedCase {
  const char* name;
  float value;
  std::uint16_t uf16, sf16;  // the half every texel decodes to
  unsigned uf16Negatives;    // values counted as negative for UF16 (of 48)
};

TEST(Bc6hFlatBlocks, MappedValues) {
  const MappedCase cases[] = {
      {"nan", std::numeric_limits<float>::quiet_NaN(), 0x0000, 0x0000, 0},
      {"negative_nan", -std::numeric_limits<float>::quiet_NaN(), 0x0000, 0x0000, 0},
      {"plus_infinity", kInf, 0x7BFF, 0x7BFF, 0},
      {"minus_infinity", -kInf, 0x0000, 0xFBFF, 48},
      {"far_beyond_range", 1e30f, 0x7BFF, 0x7BFF, 0},
      {"minus_far_beyond_range", -1e30f, 0x0000, 0xFBFF, 48},
      {"where_a_half_would_be_infinite", 65520.0f, 0x7BFF, 0x7BFF, 0},
      {"minus_one", -1.0f, 0x0000, 0xBC00, 48},
      {"minus_zero", -0.0f, 0x0000, 0x8000, 0},
      {"float_denormal", 1e-40f, 0x0000, 0x0000, 0},
  };
  for (const MappedCase& c : cases)
    for (bcn::Quality quality : kQualities) {
      const RoundTrip u = EncodeAndDecode(Bc6hSign::kUnsigned, Flat(c.value), quality);
      const RoundTrip s = EncodeAndDecode(Bc6hSign::kSigned, Flat(c.value), quality);
      EXPECT_EQ(u.negatives, c.uf16Negatives) << c.name;
      EXPECT_EQ(s.negatives, 0u) << c.name << ": SF16 clamps nothing";
      for (int i = 0; i < 48; ++i) {
        ASSERT_EQ(u.half[i], c.uf16) << c.name << " UF16";
        // SF16 -0 may come back as either zero
        if (c.sf16 == 0x8000) {
          ASSERT_EQ(s.half[i] & 0x7FFF, 0) << c.name << " SF16";
        } else {
          ASSERT_EQ(s.half[i], c.sf16) << c.name << " SF16";
        }
      }
    }
}

TEST(Bc6hNegatives, AreCountedAndComeBackNonNegativeForUf16) {
  bcn_test::Lcg rng{5};
  for (int k = 0; k < 200; ++k) {
    HdrBlock b = bcn_test::MakeHdrBlock(HdrShape::kSigned, rng);
    unsigned expected = 0;
    for (float v : b) expected += v < 0.0f ? 1 : 0;
    const RoundTrip u = EncodeAndDecode(Bc6hSign::kUnsigned, b, bcn::Quality::kNormal);
    EXPECT_EQ(u.negatives, expected);
    for (std::uint16_t h : u.half) ASSERT_EQ(h & 0x8000, 0) << "UF16 decodes no negative value";
    EXPECT_EQ(EncodeAndDecode(Bc6hSign::kSigned, b, bcn::Quality::kNormal).negatives, 0u);
  }
}

// log2(1 + |x|) with x's sign: the encoder's measure.
double Metric(double x) { return x < 0 ? -std::log2(1.0 - x) : std::log2(1.0 + x); }
// What the encoder makes of a value before encoding it (bc6h.h).
float Mapped(float v, Bc6hSign sign) {
  if (std::isnan(v) || (sign == Bc6hSign::kUnsigned && v < 0.0f)) return 0.0f;
  return std::fmax(-65504.0f, std::fmin(v, 65504.0f));
}

// RMS of the metric's difference over 300 blocks of a shape, against the mapped input.
double ShapeError(HdrShape shape, Bc6hSign sign, bcn::Quality quality) {
  bcn_test::Lcg rng{77};
  double squared = 0.0;
  for (int k = 0; k < 300; ++k) {
    const HdrBlock b = bcn_test::MakeHdrBlock(shape, rng);
    const RoundTrip r = EncodeAndDecode(sign, b, quality);
    for (int i = 0; i < 48; ++i) {
      const double d = Metric(base::HalfToFloat(r.half[i])) - Metric(Mapped(b[i], sign));
      squared += d * d;
    }
  }
  return std::sqrt(squared / (300.0 * 48.0));
}

// Floors: about 1.2 times what the encoder reaches (a regression past them is a fault). Random
// values over 36 stops and signs flipping texel by texel are beyond any BC6H block; they are here
// to hold the levels' order and to catch what goes wrong far off the usual paths.
struct ShapeFloor {
  HdrShape shape;
  double uf16[3], sf16[3];  // fast, normal, high
};
const ShapeFloor kShapeFloors[] = {
    {HdrShape::kRandom, {3.3, 3.0, 2.8}, {3.3, 3.0, 2.7}},
    {HdrShape::kFlat, {0.0003, 0.0003, 0.0003}, {0.0003, 0.0003, 0.0003}},
    {HdrShape::kGradient, {0.019, 0.015, 0.015}, {0.019, 0.016, 0.016}},
    {HdrShape::kTwoColors, {0.0085, 0.0085, 0.0085}, {0.014, 0.014, 0.014}},
    {HdrShape::kTexture, {0.2, 0.195, 0.195}, {0.2, 0.2, 0.2}},
    {HdrShape::kBlackBesideBright, {0.24, 0.22, 0.215}, {0.31, 0.26, 0.22}},
    {HdrShape::kDark, {0.00003, 0.00003, 0.00003}, {0.00003, 0.00003, 0.00003}},
    {HdrShape::kNearLargest, {0.076, 0.075, 0.074}, {0.076, 0.075, 0.074}},
    {HdrShape::kSigned, {1.6, 1.5, 1.4}, {3.1, 2.6, 2.6}},
    {HdrShape::kSpecialValues, {1.5, 1.15, 1.05}, {1.8, 1.3, 1.2}},
};

void PrintTo(const ShapeFloor& f, std::ostream* os) { *os << bcn_test::HdrShapeName(f.shape); }

class Bc6hShapeError : public testing::TestWithParam<ShapeFloor> {};

TEST_P(Bc6hShapeError, StaysUnderTheFloorAndFallsWithQuality) {
  const ShapeFloor& f = GetParam();
  for (Bc6hSign sign : {Bc6hSign::kUnsigned, Bc6hSign::kSigned}) {
    const char* signName = sign == Bc6hSign::kUnsigned ? "UF16" : "SF16";
    const double* floors = sign == Bc6hSign::kUnsigned ? f.uf16 : f.sf16;
    double below = 1e30;
    for (int q = 0; q < 3; ++q) {
      const double error = ShapeError(f.shape, sign, kQualities[q]);
      EXPECT_LE(error, floors[q]) << signName << " " << kQualityNames[q];
      EXPECT_LE(error, below) << signName << " " << kQualityNames[q] << " does worse than the level below it";
      below = error;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Shapes, Bc6hShapeError, testing::ValuesIn(kShapeFloors),
                         [](const testing::TestParamInfo<ShapeFloor>& info) {
                           std::string name = bcn_test::HdrShapeName(info.param.shape);
                           for (char& ch : name)
                             if (ch == ' ') ch = '_';
                           return name;
                         });

}  // namespace

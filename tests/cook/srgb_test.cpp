/*
 * Checks cook's sRGB conversions against plain formulas. The continuous pair SrgbToLinear and
 * LinearToSrgb is tested both ways against fixed curve points. Byte decoding is compared with the
 * double formula rounded to float. Byte encoding is compared with FormulaByte, a double-precision
 * round-half-up reference, on a dense grid and at every threshold from SrgbThreshold. The suite
 * closes with round trips through every byte and with clamping and rounding of LinearToSrgbByte
 * and UnitToByte on edge inputs.
 */
#include "cook/srgb.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using cook::LinearToSrgb;
using cook::LinearToSrgbByte;
using cook::SrgbToLinear;

// The byte the double-precision formula gives, written out plainly.
std::uint8_t FormulaByte(float linear) {
  // The clamp runs in double before the curve, so -0.5 becomes 0 and 1.5 becomes 1. std::fmax
  // returns its non-NaN argument, so a NaN input also becomes 0.
  const double v = std::fmin(std::fmax(double(linear), 0.0), 1.0);
  // Adding 0.5 and flooring rounds halves up. For example, linear 0.5 gives LinearToSrgb about
  // 0.735357, times 255 is 187.516, and the result is 188.
  return std::uint8_t(std::floor(255.0 * LinearToSrgb(v) + 0.5));
}

// Each point is checked in both directions with the same 1e-7 tolerance.
struct CurvePoint {
  double encoded, linear;
};

// Published values of the curve: mid grey, a dark value and the two ends of the linear segment.
class SrgbCurve : public ::testing::TestWithParam<CurvePoint> {};

TEST_P(SrgbCurve, MatchesPublishedValuesBothWays) {
  const CurvePoint p = GetParam();
  EXPECT_NEAR(SrgbToLinear(p.encoded), p.linear, 1e-7);
  EXPECT_NEAR(LinearToSrgb(p.linear), p.encoded, 1e-7);
}

// 0.04045 and 0.003130805 sit at the joint of the curve. 0.02 lies inside the linear segment, so
// its expected linear value is the plain division 0.02 / 12.92.
INSTANTIATE_TEST_SUITE_P(Points, SrgbCurve,
                         ::testing::Values(CurvePoint{0.0, 0.0}, CurvePoint{1.0, 1.0}, CurvePoint{0.5, 0.214041140},
                                           CurvePoint{0.484529204, 0.2}, CurvePoint{0.735356983, 0.5},
                                           CurvePoint{0.04045, 0.003130805}, CurvePoint{0.02, 0.02 / 12.92}));

TEST(SrgbDecode, EveryByteIsTheFormulaRoundedToFloat) {
  // Exact float equality: each decoded byte must be the double formula at b / 255 rounded once to
  // float, not merely close to it.
  for (int b = 0; b < 256; ++b) EXPECT_EQ(cook::SrgbByteToLinear(std::uint8_t(b)), float(SrgbToLinear(b / 255.0))) << b;
  EXPECT_EQ(cook::SrgbByteToLinear(0), 0.0f);
  EXPECT_EQ(cook::SrgbByteToLinear(255), 1.0f);
}

TEST(SrgbEncode, AgreesWithTheFormulaOnAFineGrid) {
  // 2^22 steps give 4194305 points from 0 to 1 inclusive. The loop stops after 10 mismatches so
  // that a broken encoder does not flood the log.
  constexpr int kSteps = 1 << 22;
  int mismatches = 0;
  for (int i = 0; i <= kSteps && mismatches < 10; ++i) {
    // i / 2^22 with i at most 2^22 needs at most 23 significant bits, so the conversion to float
    // is exact and both encoders see the same value.
    const float v = float(double(i) / kSteps);
    if (LinearToSrgbByte(v) != FormulaByte(v)) {
      ++mismatches;
      ADD_FAILURE() << "linear " << v << ": " << int(LinearToSrgbByte(v)) << " against " << int(FormulaByte(v));
    }
  }
}

TEST(SrgbEncode, StepsExactlyAtEachThreshold) {
  // This is an ASSERT, so the loop below never runs when threshold 0 lies under 2^-13 (about
  // 0.000122).
  ASSERT_GE(cook::SrgbThreshold(0), 0x1p-13f) << "the first bucket must lie below the first threshold";
  // Each threshold and the floats beside it: where a wrong table entry or an off-by-one bucket shows.
  for (std::uint32_t k = 0; k < 255; ++k) {
    // The checks below define the contract of threshold k: it is the first float that encodes to
    // byte k + 1, and the float just under it encodes to k. There are 255 thresholds for the 256
    // bytes.
    const float t = cook::SrgbThreshold(k);
    // Stepping towards 0 and towards 2 gives the neighbouring floats on either side of t.
    const float before = std::nextafter(t, 0.0f), after = std::nextafter(t, 2.0f);
    EXPECT_EQ(LinearToSrgbByte(before), k) << k;
    EXPECT_EQ(LinearToSrgbByte(t), k + 1) << k;
    // The float above t is compared with the formula rather than with a fixed k + 1.
    EXPECT_EQ(LinearToSrgbByte(after), FormulaByte(after)) << k;
    // These two checks tie each threshold to the double formula as well as to the encoder, so the
    // table and the reference cannot drift apart together.
    EXPECT_EQ(FormulaByte(before), k) << k;
    EXPECT_EQ(FormulaByte(t), k + 1) << k;
  }
}

TEST(SrgbEncode, EveryDecodedByteEncodesBackToItself) {
  // Decoding a byte and encoding the result must return the same byte, for all 256 values.
  for (int b = 0; b < 256; ++b) EXPECT_EQ(LinearToSrgbByte(cook::SrgbByteToLinear(std::uint8_t(b))), b);
}

// srgb is the expected output of LinearToSrgbByte and unit that of UnitToByte, both for the same
// linear input.
struct EncodeCase {
  float linear;
  std::uint8_t srgb, unit;
};

class ByteEncoding : public ::testing::TestWithParam<EncodeCase> {};

TEST_P(ByteEncoding, ClampsAndRoundsHalfUp) {
  const EncodeCase c = GetParam();
  EXPECT_EQ(LinearToSrgbByte(c.linear), c.srgb);
  // UnitToByte skips the curve and rounds linear * 255 half up. For example, 0.5 gives 127.5,
  // which becomes 128, and 0.25 gives 63.75, which becomes 64.
  EXPECT_EQ(cook::UnitToByte(c.linear), c.unit);
}

// NaN, both zeros, negative values and the smallest denormal all give 0, while 1.5 and +infinity
// give 255. At 0.0002, sRGB rounds 0.66 up to 1 while UnitToByte sees only 0.051 and gives 0.
INSTANTIATE_TEST_SUITE_P(Values, ByteEncoding,
                         ::testing::Values(EncodeCase{0.0f, 0, 0}, EncodeCase{1.0f, 255, 255},
                                           EncodeCase{0.5f, 188, 128},  // 187.516, 127.5
                                           EncodeCase{0.25f, 137, 64},  // 136.96, 63.75
                                           EncodeCase{-0.5f, 0, 0}, EncodeCase{-0.0f, 0, 0}, EncodeCase{1.5f, 255, 255},
                                           EncodeCase{std::numeric_limits<float>::infinity(), 255, 255},
                                           EncodeCase{-std::numeric_limits<float>::infinity(), 0, 0},
                                           EncodeCase{std::numeric_limits<float>::quiet_NaN(), 0, 0},
                                           EncodeCase{std::numeric_limits<float>::denorm_min(), 0, 0},
                                           EncodeCase{0.0001f, 0, 0},    // 0.33 in sRGB bytes, below the first step
                                           EncodeCase{0.0002f, 1, 0}));  // 0.66

}  // namespace

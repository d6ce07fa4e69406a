// The float texel encodings against their definitions: every code of the small floats back to
// itself, the tie between every pair of neighbouring codes (so every exponent, the denormals and
// the largest finite values), the edges (negative, NaN, Inf, overflow) as tables, the hardware's
// half conversion where the processor has one, and a dense sweep of shared-exponent codes.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "base/float_texels.h"

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#include <immintrin.h>
#endif

namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

float Bits(std::uint32_t b) { return std::bit_cast<float>(b); }

// One small float format as the tests see it: its encoder and decoder and its codes.
struct SmallFloatCase {
  const char* name;
  std::uint16_t (*encode)(float);
  float (*decode)(std::uint16_t);
  int mantissaBits;
  std::uint32_t signBit;      // 0 for the unsigned formats
  std::uint16_t largest;      // the largest finite code
};

void PrintTo(const SmallFloatCase& c, std::ostream* os) { *os << c.name; }

std::uint16_t Half(float v) { return base::FloatToHalf(v); }
float FromHalf(std::uint16_t h) { return base::HalfToFloat(h); }
std::uint16_t Float11(float v) { return base::FloatToUnsignedFloat11(v); }
float From11(std::uint16_t c) { return base::UnsignedFloat11ToFloat(c); }
std::uint16_t Float10(float v) { return base::FloatToUnsignedFloat10(v); }
float From10(std::uint16_t c) { return base::UnsignedFloat10ToFloat(c); }

const SmallFloatCase kSmallFloats[] = {
    {"Half", &Half, &FromHalf, 10, 0x8000, 0x7BFF},
    {"Float11", &Float11, &From11, 6, 0, 0x7BF},
    {"Float10", &Float10, &From10, 5, 0, 0x3DF},
};

class SmallFloatTest : public testing::TestWithParam<SmallFloatCase> {};

bool IsNaNCode(const SmallFloatCase& f, std::uint32_t code) {
  const std::uint32_t magnitude = code & ~f.signBit;
  return (magnitude >> f.mantissaBits) == 31 && (magnitude & ((1u << f.mantissaBits) - 1)) != 0;
}

TEST_P(SmallFloatTest, EveryCodeDecodesAndEncodesBackToItself) {
  const SmallFloatCase& f = GetParam();
  const std::uint32_t codes = (f.signBit ? 2u : 1u) << (f.mantissaBits + 5);
  for (std::uint32_t code = 0; code < codes; ++code) {
    const float value = f.decode(static_cast<std::uint16_t>(code));
    const std::uint16_t again = f.encode(value);
    if (IsNaNCode(f, code)) {
      ASSERT_TRUE(std::isnan(value)) << f.name << " code " << code;
      ASSERT_TRUE(IsNaNCode(f, again)) << f.name << " NaN code " << code << " encodes to " << again;
      ASSERT_EQ(again & f.signBit, code & f.signBit) << f.name << " NaN code " << code << " lost its sign";
    } else {
      ASSERT_EQ(again, code) << f.name << " code " << code << " decodes to " << value;
    }
  }
}

// Between every two neighbouring finite codes of one sign: the midpoint goes to the even code,
// anything above it to the upper, below it to the lower. The midpoint is a float (it has one
// more significant bit than the codes), and the float just above it is the case that rounding
// to a wider format first would get wrong.
TEST_P(SmallFloatTest, RoundsToNearestWithTiesToEvenBetweenEveryPairOfCodes) {
  const SmallFloatCase& f = GetParam();
  const std::vector<std::uint32_t> signs = f.signBit ? std::vector<std::uint32_t>{0, f.signBit} : std::vector<std::uint32_t>{0};
  for (std::uint32_t sign : signs) {
    for (std::uint32_t code = 0; code < f.largest; ++code) {
      const auto lower = static_cast<std::uint16_t>(code | sign), upper = static_cast<std::uint16_t>((code + 1) | sign);
      const float a = f.decode(lower), b = f.decode(upper);
      const float mid = static_cast<float>((static_cast<double>(a) + b) / 2);
      ASSERT_EQ(static_cast<double>(mid), (static_cast<double>(a) + b) / 2) << "midpoint not a float";
      const std::uint16_t even = (code & 1u) ? upper : lower;
      ASSERT_EQ(f.encode(mid), even) << f.name << " tie between codes " << lower << " and " << upper;
      ASSERT_EQ(f.encode(std::nextafter(mid, b)), upper) << f.name << " just past the tie towards " << upper;
      ASSERT_EQ(f.encode(std::nextafter(mid, a)), lower) << f.name << " just short of the tie after " << lower;
    }
  }
}

struct EdgeCase {
  float value;
  std::uint16_t half, float11, float10;
};

TEST(SmallFloatEdges, NegativeNaNInfinityAndOverflow) {
  const std::uint32_t smallestFloatDenormal = 1, largestFloatDenormal = 0x7FFFFF;
  const EdgeCase cases[] = {
      // value                          half    11-bit  10-bit
      {0.0f, 0x0000, 0x000, 0x000},
      {-0.0f, 0x8000, 0x000, 0x000},
      {1.0f, 0x3C00, 0x3C0, 0x1E0},
      {-1.0f, 0xBC00, 0x000, 0x000},
      {-kInf, 0xFC00, 0x000, 0x000},
      {kInf, 0x7C00, 0x7C0, 0x3E0},
      {65504.0f, 0x7BFF, 0x7BF, 0x3DF},
      {65519.99f, 0x7BFF, 0x7BF, 0x3DF},
      {65520.0f, 0x7C00, 0x7BF, 0x3DF},  // half: the tie above the largest rounds to Inf
      {-65520.0f, 0xFC00, 0x000, 0x000},
      {1e30f, 0x7C00, 0x7BF, 0x3DF},
      {std::numeric_limits<float>::max(), 0x7C00, 0x7BF, 0x3DF},
      {65024.0f, 0x7BF0, 0x7BF, 0x3DF},  // 11-bit's largest; 10-bit rounds it to its own largest
      {64512.0f, 0x7BE0, 0x7BE, 0x3DF},
      {Bits(smallestFloatDenormal), 0x0000, 0x000, 0x000},
      {Bits(largestFloatDenormal), 0x0000, 0x000, 0x000},
      {-Bits(smallestFloatDenormal), 0x8000, 0x000, 0x000},
      {std::ldexp(1.0f, -24), 0x0001, 0x000, 0x000},  // the smallest half denormal
      {std::ldexp(1.0f, -25), 0x0000, 0x000, 0x000},  // half of it: a tie, to the even 0
      {std::ldexp(1.5f, -25), 0x0001, 0x000, 0x000},
      {std::ldexp(1.0f, -20), 0x0010, 0x001, 0x000},  // 11-bit's smallest denormal, 10-bit's tie to 0
      {std::ldexp(1.0f, -19), 0x0020, 0x002, 0x001},  // 10-bit's smallest denormal
      {std::ldexp(1.0f, -14), 0x0400, 0x040, 0x020},  // the smallest normal
      {std::nextafter(std::ldexp(1.0f, -14), 0.0f), 0x0400, 0x040, 0x020},  // rounds up into it
  };
  for (const EdgeCase& c : cases) {
    EXPECT_EQ(base::FloatToHalf(c.value), c.half) << "half of " << c.value;
    EXPECT_EQ(base::FloatToUnsignedFloat11(c.value), c.float11) << "11-bit float of " << c.value;
    EXPECT_EQ(base::FloatToUnsignedFloat10(c.value), c.float10) << "10-bit float of " << c.value;
  }
}

TEST(SmallFloatEdges, NaNStaysNaN) {
  for (float nan : {kNaN, -kNaN, Bits(0x7F800001), Bits(0xFFC00001)}) {
    const std::uint16_t half = base::FloatToHalf(nan);
    EXPECT_EQ(half & 0x7C00, 0x7C00);
    EXPECT_NE(half & 0x03FF, 0);
    EXPECT_EQ(half >> 15, std::bit_cast<std::uint32_t>(nan) >> 31) << "the sign is kept";
    EXPECT_TRUE(std::isnan(base::HalfToFloat(half)));
    const std::uint16_t c11 = base::FloatToUnsignedFloat11(nan), c10 = base::FloatToUnsignedFloat10(nan);
    EXPECT_EQ(c11 >> 6, 31);
    EXPECT_NE(c11 & 63, 0);
    EXPECT_EQ(c10 >> 5, 31);
    EXPECT_NE(c10 & 31, 0);
    EXPECT_TRUE(std::isnan(base::UnsignedFloat11ToFloat(c11)));
    EXPECT_TRUE(std::isnan(base::UnsignedFloat10ToFloat(c10)));
  }
}

TEST(SmallFloatEdges, DecodedNaNIsQuiet) {
  for (std::uint16_t h : {std::uint16_t{0x7C01}, std::uint16_t{0xFDFF}}) {
    EXPECT_NE(std::bit_cast<std::uint32_t>(base::HalfToFloat(h)) & 0x400000u, 0u) << h;
  }
  EXPECT_NE(std::bit_cast<std::uint32_t>(base::UnsignedFloat11ToFloat(0x7C1)) & 0x400000u, 0u);
}

INSTANTIATE_TEST_SUITE_P(Formats, SmallFloatTest, testing::ValuesIn(kSmallFloats),
                         [](const testing::TestParamInfo<SmallFloatCase>& info) { return std::string(info.param.name); });

#if defined(__x86_64__) || defined(__i386__)
bool HasF16c() {
  unsigned a, b, c, d;
  return __get_cpuid(1, &a, &b, &c, &d) && (c & bit_F16C) != 0;
}

__attribute__((target("f16c"))) std::uint16_t HardwareHalf(float v) {
  return static_cast<std::uint16_t>(_cvtss_sh(v, _MM_FROUND_TO_NEAREST_INT));
}

// The processor's own conversion (round to nearest even) on floats spread over every exponent,
// NaNs aside (the hardware keeps their payload).
TEST(HalfAgainstHardware, EqualsTheProcessorsConversion) {
  if (!HasF16c()) GTEST_SKIP() << "the processor has no F16C conversion";
  int failures = 0;
  for (std::uint64_t bits = 0; bits <= 0xFFFFFFFFu && failures < 5; bits += 4093) {
    const float v = Bits(static_cast<std::uint32_t>(bits));
    if (std::isnan(v)) continue;
    if (base::FloatToHalf(v) != HardwareHalf(v)) {
      ADD_FAILURE() << "float bits " << std::hex << bits << ": " << base::FloatToHalf(v) << " vs "
                    << HardwareHalf(v);
      ++failures;
    }
  }
}
#endif

TEST(R11G11B10, ChannelsSitInTheirBits) {
  const float rgb[3] = {1.0f, 2.0f, 65504.0f};
  EXPECT_EQ(base::PackR11G11B10(rgb), 0x3C0u | 0x400u << 11 | 0x3DFu << 22);
  const float negative[3] = {-1.0f, kNaN, kInf};
  EXPECT_EQ(base::PackR11G11B10(negative), 0x7E0u << 11 | 0x3E0u << 22);
  float back[3];
  base::UnpackR11G11B10(0x3C0u | 0x400u << 11 | 0x3DFu << 22, back);
  EXPECT_EQ(back[0], 1.0f);
  EXPECT_EQ(back[1], 2.0f);
  EXPECT_EQ(back[2], 64512.0f);
}

struct SharedExponentCase {
  float rgb[3];
  std::uint32_t word;
};

TEST(Rgb9E5, EncodesByTheSharedExponentRule) {
  const auto Word = [](std::uint32_t r, std::uint32_t g, std::uint32_t b, std::uint32_t e) {
    return r | g << 9 | b << 18 | e << 27;
  };
  const SharedExponentCase cases[] = {
      {{1.0f, 0.5f, 0.25f}, 0x81010100u},
      {{0.0f, 0.0f, 0.0f}, 0u},
      {{kNaN, -1.0f, -kInf}, 0u},
      {{base::kRgb9E5Max, 0.0f, 0.0f}, Word(511, 0, 0, 31)},
      {{kInf, 1e9f, 65535.0f}, Word(511, 511, 511, 31)},
      // 511.5 / 512 rounds the largest mantissa to 512: the next exponent, 256.
      {{511.5f / 512.0f, 0.0f, 0.0f}, Word(256, 0, 0, 16)},
      {{511.25f / 512.0f, 0.0f, 0.0f}, Word(511, 0, 0, 15)},
      // Ties round up: 1 + 0.5/256 at exponent 16 is mantissa 256.5.
      {{1.0f + 0.5f / 256.0f, 1.5f / 256.0f, 0.0f}, Word(257, 2, 0, 16)},
      // The smallest exponent: 2^-16 and below keep exponent 0 with mantissas under 256.
      {{std::ldexp(1.0f, -16), 0.0f, 0.0f}, Word(256, 0, 0, 0)},
      {{std::ldexp(1.0f, -17), std::ldexp(1.0f, -24), std::ldexp(1.0f, -25)}, Word(128, 1, 1, 0)},
      {{std::ldexp(1.0f, -26), 0.0f, 0.0f}, Word(0, 0, 0, 0)},
      {{Bits(1), 0.0f, 0.0f}, Word(0, 0, 0, 0)},  // a float denormal
      // A large first channel leaves the small ones with what the exponent allows.
      {{1000.0f, 0.001f, 3.0f}, Word(500, 0, 2, 25)},
  };
  for (const SharedExponentCase& c : cases) {
    EXPECT_EQ(base::PackRgb9E5(c.rgb), c.word) << std::hex << c.rgb[0] << " " << c.rgb[1] << " " << c.rgb[2];
  }
}

// Every code whose exponent is the one the encoder picks (the largest mantissa at 256 or above,
// or exponent 0) comes back unchanged: every exponent, every mantissa of the largest channel,
// each channel as the largest, the others over a spread of mantissas.
TEST(Rgb9E5, CanonicalCodesComeBack) {
  const std::uint32_t others[] = {0, 1, 2, 3, 127, 128, 129, 255, 256, 257, 300, 383, 384, 400, 509, 510};
  int failures = 0;
  for (std::uint32_t e = 0; e < 32; ++e)
    for (std::uint32_t top = e == 0 ? 0 : 256; top < 512; ++top)
      for (int channel = 0; channel < 3; ++channel)
        for (std::uint32_t a : others)
          for (std::uint32_t b : {0u, 1u, 255u, 256u, 511u, top}) {
            std::uint32_t m[3];
            m[channel] = top, m[(channel + 1) % 3] = std::min(a, top), m[(channel + 2) % 3] = std::min(b, top);
            const std::uint32_t word = m[0] | m[1] << 9 | m[2] << 18 | e << 27;
            float rgb[3];
            base::UnpackRgb9E5(word, rgb);
            if (base::PackRgb9E5(rgb) != word && failures++ < 5)
              ADD_FAILURE() << std::hex << "code " << word << " encodes to " << base::PackRgb9E5(rgb);
          }
  EXPECT_EQ(failures, 0);
}

TEST(Rgb9E5, DecodesMantissaTimesTwoToTheExponentLess24) {
  float rgb[3];
  base::UnpackRgb9E5(0x81010100u, rgb);
  EXPECT_EQ(rgb[0], 1.0f);
  EXPECT_EQ(rgb[1], 0.5f);
  EXPECT_EQ(rgb[2], 0.25f);
  base::UnpackRgb9E5(511u | 1u << 9 | 31u << 27, rgb);
  EXPECT_EQ(rgb[0], 65408.0f);
  EXPECT_EQ(rgb[1], 128.0f);
  EXPECT_EQ(rgb[2], 0.0f);
  base::UnpackRgb9E5(1u, rgb);
  EXPECT_EQ(rgb[0], std::ldexp(1.0f, -24));
}

}  // namespace

#include "hdr_test_blocks.h"

#include <cmath>
#include <limits>

namespace bcn_test {
namespace {

using Rgb = std::array<float, 3>;

float Uniform(Lcg& rng) { return static_cast<float>(rng.Next() & 0xFFFFFF) / 16777216.0f; }  // [0, 1)
// 2^e, near enough (2^floor(e) times 1 + the fraction) and exact on every machine, unlike exp2.
float PowerOfTwo(float e) {
  const float whole = std::floor(e);
  return std::ldexp(1.0f + (e - whole), static_cast<int>(whole));
}
// A value spread over the stops between 2^low and 2^high.
float Stops(Lcg& rng, float low, float high) { return PowerOfTwo(low + (high - low) * Uniform(rng)); }
Rgb Colour(Lcg& rng, float low, float high) { return {Stops(rng, low, high), Stops(rng, low, high), Stops(rng, low, high)}; }
// A colour of about `level` with channels up to a stop apart.
Rgb Near(Lcg& rng, float level) { return {level * Stops(rng, -0.5f, 0.5f), level * Stops(rng, -0.5f, 0.5f), level * Stops(rng, -0.5f, 0.5f)}; }

void Put(HdrBlock& b, int i, const Rgb& c) {
  for (int k = 0; k < 3; ++k) b[3 * i + k] = c[k];
}

using Fill = void (*)(HdrBlock& b, Lcg& rng);

void FillRandom(HdrBlock& b, Lcg& rng) {
  for (int i = 0; i < 16; ++i) Put(b, i, Colour(rng, -20.0f, 16.0f));
}
void FillFlat(HdrBlock& b, Lcg& rng) {
  const Rgb c = Colour(rng, -14.0f, 15.0f);
  for (int i = 0; i < 16; ++i) Put(b, i, c);
}
// Even in stops from one colour to another, up to three stops apart, along x, y or the diagonal.
void FillGradient(HdrBlock& b, Lcg& rng) {
  const float level = -6.0f + 18.0f * Uniform(rng), rise = 3.0f * Uniform(rng);
  const int dx = rng.Next() & 1, dy = 1 - dx + (rng.Next() & 1);
  Rgb start, end;
  for (int k = 0; k < 3; ++k) start[k] = level + Uniform(rng) - 0.5f, end[k] = start[k] + rise + 0.5f * Uniform(rng);
  for (int i = 0; i < 16; ++i) {
    const float t = static_cast<float>(dx * (i & 3) + dy * (i >> 2)) / 6.0f;
    Rgb c;
    for (int k = 0; k < 3; ++k) c[k] = PowerOfTwo(start[k] + (end[k] - start[k]) * t);
    Put(b, i, c);
  }
}
void FillTwoColors(HdrBlock& b, Lcg& rng) {
  const Rgb a = Colour(rng, -4.0f, 10.0f), z = Colour(rng, -4.0f, 10.0f);
  const int split = 1 + static_cast<int>(rng.Next() % 3);
  for (int i = 0; i < 16; ++i) Put(b, i, (i & 3) < split ? a : z);
}
void FillTexture(HdrBlock& b, Lcg& rng) {
  const float level = Stops(rng, -2.0f, 10.0f);
  for (int i = 0; i < 16; ++i) Put(b, i, Near(rng, level * Stops(rng, -1.0f, 1.0f)));
}
// A black row under bright texture, as photographs with a black border give.
void FillBlackBesideBright(HdrBlock& b, Lcg& rng) {
  const float level = Stops(rng, 3.0f, 9.0f);
  for (int i = 0; i < 16; ++i) Put(b, i, i >= 12 ? Rgb{0.0f, 0.0f, 0.0f} : Near(rng, level));
}
void FillDark(HdrBlock& b, Lcg& rng) {
  for (int i = 0; i < 16; ++i) Put(b, i, Colour(rng, -24.0f, -13.0f));
}
void FillNearLargest(HdrBlock& b, Lcg& rng) {
  for (int i = 0; i < 16; ++i) Put(b, i, {65504.0f * Stops(rng, -1.0f, 0.0f), 65504.0f, 60000.0f * Stops(rng, -0.5f, 0.1f)});
}
// Values of both signs around a level (UF16 clamps the negative ones).
void FillSigned(HdrBlock& b, Lcg& rng) {
  const float level = Stops(rng, -4.0f, 8.0f);
  for (int i = 0; i < 16; ++i) {
    Rgb c = Near(rng, level);
    for (float& v : c)
      if (rng.Next() & 1) v = -v;
    Put(b, i, c);
  }
}
void FillSpecialValues(HdrBlock& b, Lcg& rng) {
  constexpr float kInf = std::numeric_limits<float>::infinity();
  const float special[] = {std::numeric_limits<float>::quiet_NaN(), kInf, -kInf, -1.0f, 1e30f, -0.0f, 65504.0f, 1e-30f};
  FillTexture(b, rng);
  for (int k = 0; k < 6; ++k) b[rng.Next() % 48] = special[rng.Next() % 8];
}

struct ShapeRow {
  const char* name;
  Fill fill;
};
constexpr ShapeRow kShapes[kHdrShapeCount] = {
    {"random", &FillRandom},
    {"flat", &FillFlat},
    {"gradient", &FillGradient},
    {"two colours", &FillTwoColors},
    {"texture", &FillTexture},
    {"black beside bright", &FillBlackBesideBright},
    {"dark", &FillDark},
    {"near largest", &FillNearLargest},
    {"signed", &FillSigned},
    {"special values", &FillSpecialValues},
};

}  // namespace

const char* HdrShapeName(HdrShape shape) { return kShapes[static_cast<int>(shape)].name; }

HdrBlock MakeHdrBlock(HdrShape shape, Lcg& rng) {
  HdrBlock b{};
  kShapes[static_cast<int>(shape)].fill(b, rng);
  return b;
}

HdrBlock MixedHdrBlock(std::uint32_t i, Lcg& rng) { return MakeHdrBlock(static_cast<HdrShape>(i % kHdrShapeCount), rng); }

}  // namespace bcn_test

// The colour half of every DXT block: a principal-axis fit in a weighted colour space.
//
// The fit is one pass for the mean and covariance, nine rounds of matrix squaring for the
// principal axis (no eigen-solver), one pass for the extreme projections and one for the
// indices. Every step is single precision in a fixed order, so the output is reproducible bit
// for bit; do not reorder sums or replace divisions by reciprocals.
#include <cmath>
#include <utility>

#include "dxt/block_codec.h"
#include "pixel/color_value.h"

namespace {

// Blue, green, red: channel c of the weighted space runs from 0 to kChannelWeight[c].
constexpr float kChannelWeight[3] = {0.082f, 0.6094f, 0.3086f};
constexpr int kAxisRounds = 9;

struct Vec3 {
  float c[3];  // blue, green, red
};

std::uint32_t Channel(std::uint32_t argb, int c) { return (argb >> (8 * c)) & 0xFFu; }

// (byte * weight) * (1/255) for every byte and channel, so the hot loop only looks values up.
struct WeightedTable {
  float value[3][256];
};
const WeightedTable& Weighted() {
  static const WeightedTable table = [] {
    WeightedTable t;
    for (int c = 0; c < 3; ++c)
      for (int b = 0; b < 256; ++b) t.value[c][b] = (static_cast<float>(b) * kChannelWeight[c]) * kInv255;
    return t;
  }();
  return table;
}

Vec3 ToWeighted(std::uint32_t argb) {
  Vec3 v;
  for (int c = 0; c < 3; ++c) v.c[c] = Weighted().value[c][Channel(argb, c)];
  return v;
}

// Symmetric 3x3 matrix by its six distinct entries: 00, 01, 02, 11, 12, 22.
constexpr int kSymIndex[3][3] = {{0, 1, 2}, {1, 3, 4}, {2, 4, 5}};
struct Sym3 {
  float e[6];
  float At(int r, int c) const { return e[kSymIndex[r][c]]; }
};

// trunc(v / w * 255); the clamp only guards values a rounding step outside the box.
std::uint32_t ToByte(float v, int c) {
  const float x = v / kChannelWeight[c] * 255.0f;
  if (!(x > 0.0f)) return 0;
  if (x >= 255.0f) return 255;
  return static_cast<std::uint32_t>(x);
}

std::uint16_t QuantizeWeighted(const Vec3& v) {
  const std::uint32_t argb = ToByte(v.c[2], 2) << 16 | ToByte(v.c[1], 1) << 8 | ToByte(v.c[0], 0);
  return QuantizeTo565(argb);
}

float Dot(const Vec3& a, const Vec3& b) { return a.c[0] * b.c[0] + a.c[1] * b.c[1] + a.c[2] * b.c[2]; }

bool IsKeyed(std::uint32_t argb, std::uint32_t keyLow, std::uint32_t keyHigh) {
  for (int c = 0; c < 3; ++c) {
    const std::uint32_t v = Channel(argb, c);
    if (v < Channel(keyLow, c) || v > Channel(keyHigh, c)) return false;
  }
  return true;
}

bool AllSameRgb(const BlockPixels& pixels) {
  for (int i = 1; i < 16; ++i)
    if (((pixels.argb[i] ^ pixels.argb[0]) & 0xFFFFFFu) != 0) return false;
  return true;
}

void WriteColorBlock(std::uint8_t* out, std::uint16_t color0, std::uint16_t color1, std::uint32_t indices) {
  out[0] = static_cast<std::uint8_t>(color0);
  out[1] = static_cast<std::uint8_t>(color0 >> 8);
  out[2] = static_cast<std::uint8_t>(color1);
  out[3] = static_cast<std::uint8_t>(color1 >> 8);
  for (int b = 0; b < 4; ++b) out[4 + b] = static_cast<std::uint8_t>(indices >> (8 * b));
}

// The square of a symmetric matrix: element (i, j) is a_i0 a_0j + a_i1 a_1j + a_i2 a_2j, summed
// in that order. The square is symmetric bit for bit (a_ik a_kj and a_jk a_ki are the same
// products), so its six distinct entries are all there is to compute. Written out on locals so
// that the nine rounds below stay in registers: they are one long chain of dependent steps.
inline void Square(float& c00, float& c01, float& c02, float& c11, float& c12, float& c22) {
  const float s00 = c00 * c00 + c01 * c01 + c02 * c02;
  const float s01 = c00 * c01 + c01 * c11 + c02 * c12;
  const float s02 = c00 * c02 + c01 * c12 + c02 * c22;
  const float s11 = c01 * c01 + c11 * c11 + c12 * c12;
  const float s12 = c01 * c02 + c11 * c12 + c12 * c22;
  const float s22 = c02 * c02 + c12 * c12 + c22 * c22;
  c00 = s00, c01 = s01, c02 = s02, c11 = s11, c12 = s12, c22 = s22;
}

// Raises the covariance to a high power, renormalised each round to trace 3, so that its
// columns turn towards the principal axis. False when the matrix vanishes.
bool PowerUpCovariance(Sym3& cov) {
  float c00 = cov.e[0], c01 = cov.e[1], c02 = cov.e[2], c11 = cov.e[3], c12 = cov.e[4], c22 = cov.e[5];
  for (int round = 0; round < kAxisRounds; ++round) {
    Square(c00, c01, c02, c11, c12, c22);
    Square(c00, c01, c02, c11, c12, c22);
    float trace = c22;
    trace += c11;
    trace += c00;
    if (trace == 0.0f) return false;
    const float scale = 3.0f / trace;
    c00 *= scale, c01 *= scale, c02 *= scale, c11 *= scale, c12 *= scale, c22 *= scale;
  }
  cov = Sym3{{c00, c01, c02, c11, c12, c22}};
  return true;
}

// Moves point p along the segment towards q until channel c equals level.
void MoveToLevel(Vec3& p, const Vec3& q, int c, float level) {
  const float f = (level - p.c[c]) / (q.c[c] - p.c[c]);
  for (int k = 0; k < 3; ++k) p.c[k] = p.c[k] + (q.c[k] - p.c[k]) * f;
  p.c[c] = level;
}

// Keeps the segment inside the weighted box where it crosses a face, channel by channel.
void ClipToWeightedBox(Vec3& a, Vec3& b) {
  for (int c = 0; c < 3; ++c) {
    if (a.c[c] < 0.0f && b.c[c] > 0.0f) MoveToLevel(a, b, c, 0.0f);
    else if (b.c[c] < 0.0f && a.c[c] > 0.0f) MoveToLevel(b, a, c, 0.0f);
    const float w = kChannelWeight[c];
    if (a.c[c] > w && b.c[c] < w) MoveToLevel(a, b, c, w);
    else if (b.c[c] > w && a.c[c] < w) MoveToLevel(b, a, c, w);
  }
}

// Bins along the segment color0 -> color1: quarters in four-colour mode, thirds in three.
constexpr std::uint32_t kFourColorIndex[4] = {0, 2, 3, 1};
constexpr std::uint32_t kThreeColorIndex[3] = {0, 2, 1};

std::uint32_t SegmentIndex(float t, bool fourColor) {
  if (fourColor) {
    float x = 4.0f * t;
    if (x < 0.0f) x = 0.0f;
    if (x >= 4.0f) x = 3.0f;
    return kFourColorIndex[static_cast<int>(x)];
  }
  float x = 3.0f * t;
  if (x < 0.0f) x = 0.0f;
  if (x >= 3.0f) x = 2.0f;
  return kThreeColorIndex[static_cast<int>(x)];
}

}  // namespace

std::uint16_t QuantizeTo565(std::uint32_t argb) {
  return static_cast<std::uint16_t>((Channel(argb, 2) >> 3) << 11 | (Channel(argb, 1) >> 2) << 5 |
                                    (Channel(argb, 0) >> 3));
}

std::uint32_t Expand565(std::uint16_t color) {
  const std::uint32_t r5 = color >> 11, g6 = (color >> 5) & 63u, b5 = color & 31u;
  return (r5 << 3 | r5 >> 2) << 16 | (g6 << 2 | g6 >> 4) << 8 | (b5 << 3 | b5 >> 2);
}

void FillSolidColorBlock(const BlockPixels& pixels, std::uint16_t countedMask, std::uint8_t* out) {
  std::uint16_t color = QuantizeTo565(pixels.argb[0]);
  std::uint32_t indices = 0;
  if (countedMask != 0xFFFF) {
    for (int i = 15; i >= 0; --i) {
      if (countedMask & (1u << i)) {
        color = QuantizeTo565(pixels.argb[i]);
        break;
      }
    }
    for (int i = 0; i < 16; ++i)
      if (!(countedMask & (1u << i))) indices |= 3u << (2 * i);
  }
  WriteColorBlock(out, color, color, indices);
}

void CompressColorBlock(const BlockPixels& pixels, std::uint32_t keyLow, std::uint32_t keyHigh,
                        std::uint8_t* out) {
  std::uint16_t counted = 0;
  int n = 0;
  for (int i = 0; i < 16; ++i) {
    if (!IsKeyed(pixels.argb[i], keyLow, keyHigh)) {
      counted = static_cast<std::uint16_t>(counted | 1u << i);
      ++n;
    }
  }
  if (n == 0) {
    WriteColorBlock(out, 0x0000, 0xFFFF, 0xFFFFFFFFu);
    return;
  }
  if (AllSameRgb(pixels)) {
    FillSolidColorBlock(pixels, counted, out);
    return;
  }

  // Channel-major arrays so that the per-pixel steps below run four or eight pixels at a time;
  // each lane does exactly the scalar operation, so the results are the same bits.
  const WeightedTable& weighted = Weighted();
  float v[3][16], d[3][16];
  for (int i = 0; i < 16; ++i)
    for (int c = 0; c < 3; ++c) v[c][i] = weighted.value[c][Channel(pixels.argb[i], c)];
  Vec3 sum = {{0.0f, 0.0f, 0.0f}};
  for (int i = 0; i < 16; ++i)
    if (counted & (1u << i))
      for (int c = 0; c < 3; ++c) sum.c[c] += v[c][i];
  const float invN = 1.0f / static_cast<float>(n);
  Vec3 mean;
  for (int c = 0; c < 3; ++c) mean.c[c] = sum.c[c] * invN;
  for (int c = 0; c < 3; ++c)
    for (int i = 0; i < 16; ++i) d[c][i] = v[c][i] - mean.c[c];
  // Six running sums in locals: each is a chain of sixteen dependent additions.
  float c00 = 0.0f, c01 = 0.0f, c02 = 0.0f, c11 = 0.0f, c12 = 0.0f, c22 = 0.0f;
  for (int i = 0; i < 16; ++i) {
    if (!(counted & (1u << i))) continue;
    const float d0 = d[0][i], d1 = d[1][i], d2 = d[2][i];
    c00 += d0 * d0, c01 += d0 * d1, c02 += d0 * d2, c11 += d1 * d1, c12 += d1 * d2, c22 += d2 * d2;
  }
  Sym3 cov = {{c00, c01, c02, c11, c12, c22}};

  if (!PowerUpCovariance(cov)) {
    FillSolidColorBlock(pixels, counted, out);
    return;
  }
  int j = 0;
  for (int k = 1; k < 3; ++k)
    if (cov.At(k, k) > cov.At(j, j)) j = k;
  const float invLength = 1.0f / std::sqrt(cov.At(j, j));
  Vec3 axis;
  for (int c = 0; c < 3; ++c) axis.c[c] = cov.At(c, j) * invLength;
  const float axisLength2 = Dot(axis, axis);
  if (axisLength2 == 0.0f) {
    FillSolidColorBlock(pixels, counted, out);
    return;
  }

  float t[16];
  for (int i = 0; i < 16; ++i) t[i] = (axis.c[0] * d[0][i] + axis.c[1] * d[1][i] + axis.c[2] * d[2][i]) / axisLength2;
  float tmin = 99999.0f, tmax = -99999.0f;
  for (int i = 0; i < 16; ++i) {
    if (!(counted & (1u << i))) continue;
    if (t[i] < tmin) tmin = t[i];
    if (t[i] > tmax) tmax = t[i];
  }
  Vec3 a, b;
  for (int c = 0; c < 3; ++c) {
    a.c[c] = mean.c[c] + tmin * axis.c[c];
    b.c[c] = mean.c[c] + tmax * axis.c[c];
  }
  ClipToWeightedBox(a, b);

  // Four-colour mode needs color0 > color1, three-colour mode color0 <= color1.
  const bool fourColor = n == 16;
  std::uint16_t color0 = QuantizeWeighted(a), color1 = QuantizeWeighted(b);
  if (fourColor != (color0 > color1)) std::swap(color0, color1);
  a = ToWeighted(Expand565(color0));
  b = ToWeighted(Expand565(color1));
  Vec3 span;
  for (int c = 0; c < 3; ++c) span.c[c] = b.c[c] - a.c[c];
  const float spanLength2 = Dot(span, span);
  if (spanLength2 == 0.0f && fourColor) {
    FillSolidColorBlock(pixels, counted, out);
    return;
  }

  float along[16];
  for (int i = 0; i < 16; ++i)
    along[i] = ((v[0][i] - a.c[0]) * span.c[0] + (v[1][i] - a.c[1]) * span.c[1] + (v[2][i] - a.c[2]) * span.c[2]) /
               spanLength2;
  std::uint32_t indices = 0;
  for (int i = 15; i >= 0; --i) {
    std::uint32_t index = 3;
    if (counted & (1u << i)) index = spanLength2 != 0.0f ? SegmentIndex(along[i], fourColor) : 0;
    indices = indices << 2 | index;
  }
  WriteColorBlock(out, color0, color1, indices);
}

void DecompressColorBlock(const std::uint8_t* block, BlockPixels& out) {
  const auto color0 = static_cast<std::uint16_t>(block[0] | block[1] << 8);
  const auto color1 = static_cast<std::uint16_t>(block[2] | block[3] << 8);
  const std::uint32_t indices = static_cast<std::uint32_t>(block[4]) | static_cast<std::uint32_t>(block[5]) << 8 |
                                static_cast<std::uint32_t>(block[6]) << 16 |
                                static_cast<std::uint32_t>(block[7]) << 24;
  std::uint32_t palette[4];
  palette[0] = Expand565(color0) | 0xFF000000u;
  palette[1] = Expand565(color1) | 0xFF000000u;
  palette[2] = 0xFF000000u;
  palette[3] = 0;
  for (int c = 0; c < 3; ++c) {
    const std::uint32_t p0 = Channel(palette[0], c), p1 = Channel(palette[1], c);
    if (color0 > color1) {
      palette[2] |= ((2 * p0 + p1 + 1) / 3) << (8 * c);
      palette[3] |= ((p0 + 2 * p1 + 1) / 3) << (8 * c);
    } else {
      palette[2] |= ((p0 + p1) / 2) << (8 * c);
    }
  }
  if (color0 > color1) palette[3] |= 0xFF000000u;
  for (int i = 0; i < 16; ++i) out.argb[i] = palette[(indices >> (2 * i)) & 3u];
}

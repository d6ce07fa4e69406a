// The colour fit written plainly, step by step, as the reference the optimised encoder in
// dxt/color_block.cpp must match bit for bit.
#include "tests/dxt/reference_color_block.h"

#include <cmath>
#include <utility>

#include "base/unit_scale.h"

namespace reference {

namespace {

// Blue, green, red: channel c of the weighted space runs from 0 to kChannelWeight[c].
constexpr float kChannelWeight[3] = {0.082f, 0.6094f, 0.3086f};
// Each round raises the matrix to its fourth power, so 9 rounds amount to a power of 4^9 = 262144.
constexpr int kAxisRounds = 9;

struct Vec3 {
  float c[3];  // blue, green, red
};
using Mat3 = float[3][3];

std::uint32_t Channel(std::uint32_t argb, int c) { return (argb >> (8 * c)) & 0xFFu; }

Vec3 ToWeighted(std::uint32_t argb) {
  Vec3 v;
  // The product of byte and weight is formed before the scale, in a fixed order. The results must
  // match the optimised encoder bit for bit.
  for (int c = 0; c < 3; ++c) v.c[c] = (static_cast<float>(Channel(argb, c)) * kChannelWeight[c]) * base::kInv255;
  return v;
}

// trunc(v / w * 255); the clamp only guards values a rounding step outside the box.
std::uint32_t ToByte(float v, int c) {
  const float x = v / kChannelWeight[c] * 255.0f;
  // The negated comparison also sends NaN to 0, along with negative values.
  if (!(x > 0.0f)) return 0;
  if (x >= 255.0f) return 255;
  return static_cast<std::uint32_t>(x);
}

std::uint16_t QuantizeWeighted(const Vec3& v) {
  // The channels are placed back in ARGB order, with weighted channel 2 (red) at bits 16 to 23.
  const std::uint32_t argb = ToByte(v.c[2], 2) << 16 | ToByte(v.c[1], 1) << 8 | ToByte(v.c[0], 0);
  return dxt::QuantizeTo565(argb);
}

float Dot(const Vec3& a, const Vec3& b) { return a.c[0] * b.c[0] + a.c[1] * b.c[1] + a.c[2] * b.c[2]; }

// The key test is per channel and inclusive at both ends. If any channel of keyLow exceeds the
// same channel of keyHigh, no pixel is keyed.
bool IsKeyed(std::uint32_t argb, std::uint32_t keyLow, std::uint32_t keyHigh) {
  for (int c = 0; c < 3; ++c) {
    const std::uint32_t v = Channel(argb, c);
    if (v < Channel(keyLow, c) || v > Channel(keyHigh, c)) return false;
  }
  return true;
}

bool AllSameRgb(const dxt::BlockPixels& pixels) {
  // Only RGB is compared. Alpha and keying play no part in this test.
  for (int i = 1; i < 16; ++i)
    if (((pixels.argb[i] ^ pixels.argb[0]) & 0xFFFFFFu) != 0) return false;
  return true;
}

// Both endpoints and the index word are written little-endian.
void WriteColorBlock(std::uint8_t* out, std::uint16_t color0, std::uint16_t color1, std::uint32_t indices) {
  out[0] = static_cast<std::uint8_t>(color0);
  out[1] = static_cast<std::uint8_t>(color0 >> 8);
  out[2] = static_cast<std::uint8_t>(color1);
  out[3] = static_cast<std::uint8_t>(color1 >> 8);
  for (int b = 0; b < 4; ++b) out[4 + b] = static_cast<std::uint8_t>(indices >> (8 * b));
}

// product = a * b, each element summed over k = 0, 1, 2 in that order.
void Multiply(const Mat3& a, const Mat3& b, Mat3& product) {
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) product[i][j] = a[i][0] * b[0][j] + a[i][1] * b[1][j] + a[i][2] * b[2][j];
}

// Raises the covariance to a high power, renormalised each round to trace 3, so that its
// columns turn towards the principal axis. False when the matrix vanishes.
bool PowerUpCovariance(Mat3& cov) {
  Mat3 square, fourth;
  for (int round = 0; round < kAxisRounds; ++round) {
    Multiply(cov, cov, square);
    Multiply(square, square, fourth);
    // The trace is summed from [2][2] down to [0][0]. That order affects rounding, and the result
    // must match bit for bit.
    float trace = fourth[2][2];
    trace += fourth[1][1];
    trace += fourth[0][0];
    // A zero trace means the fourth power vanished, so there is no axis to follow.
    if (trace == 0.0f) return false;
    const float scale = 3.0f / trace;
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) cov[i][j] = fourth[i][j] * scale;
  }
  return true;
}

// Moves point p along the segment towards q until channel c equals level.
void MoveToLevel(Vec3& p, const Vec3& q, int c, float level) {
  // Callers call this only when p and q lie on opposite sides of level, so the denominator is
  // never zero.
  const float f = (level - p.c[c]) / (q.c[c] - p.c[c]);
  for (int k = 0; k < 3; ++k) p.c[k] = p.c[k] + (q.c[k] - p.c[k]) * f;
  // The channel is set to exactly level so that rounding in f cannot leave it just outside the
  // face.
  p.c[c] = level;
}

// Keeps the segment inside the weighted box where it crosses a face, channel by channel.
void ClipToWeightedBox(Vec3& a, Vec3& b) {
  for (int c = 0; c < 3; ++c) {
    // A channel is moved only when the two ends straddle a face. Ends outside on the same side are
    // left for ToByte's clamp.
    if (a.c[c] < 0.0f && b.c[c] > 0.0f)
      MoveToLevel(a, b, c, 0.0f);
    else if (b.c[c] < 0.0f && a.c[c] > 0.0f)
      MoveToLevel(b, a, c, 0.0f);
    const float w = kChannelWeight[c];
    if (a.c[c] > w && b.c[c] < w)
      MoveToLevel(a, b, c, w);
    else if (b.c[c] > w && a.c[c] < w)
      MoveToLevel(b, a, c, w);
  }
}

// Bins along the segment color0 -> color1: quarters in four-colour mode, thirds in three.
constexpr std::uint32_t kFourColorIndex[4] = {0, 2, 3, 1};
constexpr std::uint32_t kThreeColorIndex[3] = {0, 2, 1};

// t runs from 0 at color0 to 1 at color1. In four-colour mode, t = 0.3 gives x = 1.2, bin 1 and
// index 2. In three-colour mode, t = 0.5 gives x = 1.5, bin 1 and index 2, the average. t = 1
// falls in the last bin.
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

// Both endpoints get the same colour. When some pixels are keyed, the colour comes from the
// highest-numbered counted pixel, and keyed pixels get index 3. Otherwise the colour comes from
// pixel 0 and all indices are 0.
void ReferenceFillSolid(const dxt::BlockPixels& pixels, std::uint16_t countedMask, std::uint8_t* out) {
  std::uint16_t color = dxt::QuantizeTo565(pixels.argb[0]);
  std::uint32_t indices = 0;
  if (countedMask != 0xFFFF) {
    for (int i = 15; i >= 0; --i) {
      if (countedMask & (1u << i)) {
        color = dxt::QuantizeTo565(pixels.argb[i]);
        break;
      }
    }
    for (int i = 0; i < 16; ++i)
      if (!(countedMask & (1u << i))) indices |= 3u << (2 * i);
  }
  WriteColorBlock(out, color, color, indices);
}

void ReferenceCompressColorBlock(const dxt::BlockPixels& pixels, std::uint32_t keyLow, std::uint32_t keyHigh,
                                 std::uint8_t* out) {
  std::uint16_t counted = 0;
  int n = 0;
  for (int i = 0; i < 16; ++i) {
    if (!IsKeyed(pixels.argb[i], keyLow, keyHigh)) {
      counted = static_cast<std::uint16_t>(counted | 1u << i);
      ++n;
    }
  }
  // No counted pixel means the whole block is keyed, which gives the fixed empty block with every
  // index 3.
  if (n == 0) {
    WriteColorBlock(out, 0x0000, 0xFFFF, 0xFFFFFFFFu);
    return;
  }
  // All 16 pixels are compared here, keyed ones included.
  if (AllSameRgb(pixels)) {
    ReferenceFillSolid(pixels, counted, out);
    return;
  }

  Vec3 v[16];
  Vec3 sum = {{0.0f, 0.0f, 0.0f}};
  for (int i = 0; i < 16; ++i) {
    v[i] = ToWeighted(pixels.argb[i]);
    if (counted & (1u << i))
      for (int c = 0; c < 3; ++c) sum.c[c] += v[i].c[c];
  }
  // n is at least 1 here, so the mean over counted pixels is defined.
  const float invN = 1.0f / static_cast<float>(n);
  Vec3 mean, d[16];
  for (int c = 0; c < 3; ++c) mean.c[c] = sum.c[c] * invN;
  Mat3 cov = {{0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}};
  for (int i = 0; i < 16; ++i) {
    for (int c = 0; c < 3; ++c) d[i].c[c] = v[i].c[c] - mean.c[c];
    if (counted & (1u << i))
      for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) cov[r][c] += d[i].c[r] * d[i].c[c];
  }

  if (!PowerUpCovariance(cov)) {
    ReferenceFillSolid(pixels, counted, out);
    return;
  }
  // The column with the largest diagonal is taken as the axis. After the powering, the columns are
  // close to multiples of the principal direction.
  int j = 0;
  for (int k = 1; k < 3; ++k)
    if (cov[k][k] > cov[j][j]) j = k;
  // Dividing by the square root of the diagonal leaves an axis whose length need not be 1.
  // Projections below therefore divide by axisLength2.
  const float invLength = 1.0f / std::sqrt(cov[j][j]);
  Vec3 axis;
  for (int c = 0; c < 3; ++c) axis.c[c] = cov[c][j] * invLength;
  const float axisLength2 = Dot(axis, axis);
  if (axisLength2 == 0.0f) {
    ReferenceFillSolid(pixels, counted, out);
    return;
  }

  // At least one pixel is counted, so both sentinels are always replaced.
  float tmin = 99999.0f, tmax = -99999.0f;
  for (int i = 0; i < 16; ++i) {
    if (!(counted & (1u << i))) continue;
    const float t = Dot(axis, d[i]) / axisLength2;
    if (t < tmin) tmin = t;
    if (t > tmax) tmax = t;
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
  // If both ends quantise alike in four-colour mode, the swap changes nothing and the zero span
  // below falls back to a solid fill. Three-colour mode allows equal endpoints.
  if (fourColor != (color0 > color1)) std::swap(color0, color1);
  // The bins are measured against the colours the decoder will actually rebuild, not against the
  // clipped ends.
  a = ToWeighted(dxt::Expand565(color0));
  b = ToWeighted(dxt::Expand565(color1));
  Vec3 span;
  for (int c = 0; c < 3; ++c) span.c[c] = b.c[c] - a.c[c];
  const float spanLength2 = Dot(span, span);
  if (spanLength2 == 0.0f && fourColor) {
    ReferenceFillSolid(pixels, counted, out);
    return;
  }

  std::uint32_t indices = 0;
  // Walking from pixel 15 down and shifting left leaves pixel 0 in the lowest two bits.
  for (int i = 15; i >= 0; --i) {
    std::uint32_t index = 3;
    if (counted & (1u << i)) {
      index = 0;
      // A zero span in three-colour mode gives every counted pixel index 0 and avoids dividing by
      // zero.
      if (spanLength2 != 0.0f) {
        Vec3 offset;
        for (int c = 0; c < 3; ++c) offset.c[c] = v[i].c[c] - a.c[c];
        index = SegmentIndex(Dot(offset, span) / spanLength2, fourColor);
      }
    }
    indices = indices << 2 | index;
  }
  WriteColorBlock(out, color0, color1, indices);
}

}  // namespace reference

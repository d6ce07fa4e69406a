// The colour half of every DXT block: a principal-axis fit in a weighted colour space.
//
// The fit is one pass for the mean and covariance, nine rounds of matrix squaring for the
// principal axis (no eigen-solver), one pass for the extreme projections and one for the
// indices. Every step is single precision in a fixed order, so the output is reproducible bit
// for bit; do not reorder sums or replace divisions by reciprocals. The same fit written plainly,
// step by step, is tests/dxt/reference_color_block.cpp; a test holds the two together.
#include <cmath>
#include <utility>

#include "base/unit_scale.h"
#include "dxt/block_codec.h"

namespace dxt {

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
      for (int b = 0; b < 256; ++b) t.value[c][b] = (static_cast<float>(b) * kChannelWeight[c]) * base::kInv255;
    return t;
  }();
  return table;
}

Vec3 ToWeighted(std::uint32_t argb) {
  Vec3 v;
  for (int c = 0; c < 3; ++c) v.c[c] = Weighted().value[c][Channel(argb, c)];
  return v;
}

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

// Up to this many blocks go through the axis search side by side. The search is one long chain
// of dependent steps per block; running independent blocks in lanes keeps the processor busy,
// and each lane performs exactly the scalar operations, so every block gets the same bits.
constexpr int kLanes = 8;

// Symmetric matrices of the lanes, entry-major: c[e][lane] with e = 00, 01, 02, 11, 12, 22.
struct LaneMatrices {
  float c[6][kLanes];
};

// Squares every lane: element (i, j) is a_i0 a_0j + a_i1 a_1j + a_i2 a_2j, summed in that order.
// The square is symmetric bit for bit (a_ik a_kj and a_jk a_ki are the same products), so its six
// distinct entries are all there is to compute.
[[gnu::always_inline]] inline void Square(LaneMatrices& m) {
  for (int l = 0; l < kLanes; ++l) {
    const float c00 = m.c[0][l], c01 = m.c[1][l], c02 = m.c[2][l], c11 = m.c[3][l], c12 = m.c[4][l], c22 = m.c[5][l];
    m.c[0][l] = c00 * c00 + c01 * c01 + c02 * c02;
    m.c[1][l] = c00 * c01 + c01 * c11 + c02 * c12;
    m.c[2][l] = c00 * c02 + c01 * c12 + c02 * c22;
    m.c[3][l] = c01 * c01 + c11 * c11 + c12 * c12;
    m.c[4][l] = c01 * c02 + c11 * c12 + c12 * c22;
    m.c[5][l] = c02 * c02 + c12 * c12 + c22 * c22;
  }
}

// Raises each covariance to a high power, renormalised each round to trace 3, so that its
// columns turn towards the principal axis. vanished[lane] is set when a lane's matrix becomes 0;
// that lane's values are then meaningless (it is scaled by 0 from there on).
// Built twice, for AVX2 (all lanes in one register) and the baseline; no fused multiply-add in
// either, so both give the same bits.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
__attribute__((target_clones("avx2", "default")))
#endif
void PowerUpCovariances(LaneMatrices& m, bool vanished[kLanes]) {
  for (int l = 0; l < kLanes; ++l) vanished[l] = false;
  for (int round = 0; round < kAxisRounds; ++round) {
    Square(m);
    Square(m);
    float scale[kLanes];
    for (int l = 0; l < kLanes; ++l) {
      float trace = m.c[5][l];
      trace += m.c[3][l];
      trace += m.c[0][l];
      vanished[l] = vanished[l] || trace == 0.0f;
      scale[l] = trace == 0.0f ? 0.0f : 3.0f / trace;
    }
    for (int e = 0; e < 6; ++e)
      for (int l = 0; l < kLanes; ++l) m.c[e][l] *= scale[l];
  }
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

namespace {

// One block's colour fit between its phases.
struct ColorFit {
  const BlockPixels* pixels;
  std::uint8_t* out;
  std::uint16_t counted;
  int n;
  float v[3][16];  // weighted vectors, channel-major so per-pixel steps run several pixels at once
  float d[3][16];  // minus the mean
  Vec3 mean;
};

// Keys, the shortcuts for empty and one-colour blocks, the mean and the covariance (into lane
// `lane` of cov). False when the block has already been written.
bool BeginColorFit(const ColorBlockJob& job, ColorFit& fit, LaneMatrices& cov, int lane) {
  const BlockPixels& pixels = *job.pixels;
  fit.pixels = job.pixels;
  fit.out = job.out;
  std::uint16_t counted = 0xFFFF;
  int n = 16;
  if (job.keyLow != kNoKeyLow || job.keyHigh != kNoKeyHigh) {  // the empty range keys nothing
    counted = 0;
    n = 0;
    for (int i = 0; i < 16; ++i) {
      if (!IsKeyed(pixels.argb[i], job.keyLow, job.keyHigh)) {
        counted = static_cast<std::uint16_t>(counted | 1u << i);
        ++n;
      }
    }
  }
  if (n == 0) {
    WriteColorBlock(job.out, 0x0000, 0xFFFF, 0xFFFFFFFFu);
    return false;
  }
  if (AllSameRgb(pixels)) {
    FillSolidColorBlock(pixels, counted, job.out);
    return false;
  }
  fit.counted = counted;
  fit.n = n;

  const WeightedTable& weighted = Weighted();
  for (int i = 0; i < 16; ++i)
    for (int c = 0; c < 3; ++c) fit.v[c][i] = weighted.value[c][Channel(pixels.argb[i], c)];
  Vec3 sum = {{0.0f, 0.0f, 0.0f}};
  for (int i = 0; i < 16; ++i)
    if (counted & (1u << i))
      for (int c = 0; c < 3; ++c) sum.c[c] += fit.v[c][i];
  const float invN = 1.0f / static_cast<float>(n);
  for (int c = 0; c < 3; ++c) fit.mean.c[c] = sum.c[c] * invN;
  for (int c = 0; c < 3; ++c)
    for (int i = 0; i < 16; ++i) fit.d[c][i] = fit.v[c][i] - fit.mean.c[c];
  // Six running sums in locals: each is a chain of sixteen dependent additions.
  float c00 = 0.0f, c01 = 0.0f, c02 = 0.0f, c11 = 0.0f, c12 = 0.0f, c22 = 0.0f;
  for (int i = 0; i < 16; ++i) {
    if (!(counted & (1u << i))) continue;
    const float d0 = fit.d[0][i], d1 = fit.d[1][i], d2 = fit.d[2][i];
    c00 += d0 * d0, c01 += d0 * d1, c02 += d0 * d2, c11 += d1 * d1, c12 += d1 * d2, c22 += d2 * d2;
  }
  const float entries[6] = {c00, c01, c02, c11, c12, c22};
  for (int e = 0; e < 6; ++e) cov.c[e][lane] = entries[e];
  return true;
}

// From the powered covariance (lane `lane` of cov) to the endpoints and the indices.
void FinishColorFit(const ColorFit& fit, const LaneMatrices& cov, int lane, bool vanished) {
  const BlockPixels& pixels = *fit.pixels;
  const std::uint16_t counted = fit.counted;
  std::uint8_t* out = fit.out;
  if (vanished) {
    FillSolidColorBlock(pixels, counted, out);
    return;
  }
  const int kDiagonal[3] = {0, 3, 5};
  const int kColumn[3][3] = {{0, 1, 2}, {1, 3, 4}, {2, 4, 5}};  // entry of (row, column)
  int j = 0;
  for (int k = 1; k < 3; ++k)
    if (cov.c[kDiagonal[k]][lane] > cov.c[kDiagonal[j]][lane]) j = k;
  const float invLength = 1.0f / std::sqrt(cov.c[kDiagonal[j]][lane]);
  Vec3 axis;
  for (int c = 0; c < 3; ++c) axis.c[c] = cov.c[kColumn[c][j]][lane] * invLength;
  const float axisLength2 = Dot(axis, axis);
  if (axisLength2 == 0.0f) {
    FillSolidColorBlock(pixels, counted, out);
    return;
  }

  float t[16];
  for (int i = 0; i < 16; ++i)
    t[i] = (axis.c[0] * fit.d[0][i] + axis.c[1] * fit.d[1][i] + axis.c[2] * fit.d[2][i]) / axisLength2;
  float tmin = 99999.0f, tmax = -99999.0f;
  for (int i = 0; i < 16; ++i) {
    if (!(counted & (1u << i))) continue;
    if (t[i] < tmin) tmin = t[i];
    if (t[i] > tmax) tmax = t[i];
  }
  Vec3 a, b;
  for (int c = 0; c < 3; ++c) {
    a.c[c] = fit.mean.c[c] + tmin * axis.c[c];
    b.c[c] = fit.mean.c[c] + tmax * axis.c[c];
  }
  ClipToWeightedBox(a, b);

  // Four-colour mode needs color0 > color1, three-colour mode color0 <= color1.
  const bool fourColor = fit.n == 16;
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
    along[i] =
        ((fit.v[0][i] - a.c[0]) * span.c[0] + (fit.v[1][i] - a.c[1]) * span.c[1] + (fit.v[2][i] - a.c[2]) * span.c[2]) /
        spanLength2;
  // x = bins * t, clamped to [0, bins) with x >= bins taken as bins - 1, then truncated.
  const float bins = fourColor ? 4.0f : 3.0f;
  const std::uint32_t* binIndex = fourColor ? kFourColorIndex : kThreeColorIndex;
  int bin[16] = {};
  // Endpoints that quantise to one colour (three-colour mode) leave along[] as 0 / 0 and every
  // index 0; the bins are then not computed, since a NaN has no integer value.
  if (spanLength2 != 0.0f) {
    for (int i = 0; i < 16; ++i) {
      float x = bins * along[i];
      x = x < 0.0f ? 0.0f : x;
      x = x >= bins ? bins - 1.0f : x;
      bin[i] = static_cast<int>(x);
    }
  }
  std::uint32_t indices = 0;
  for (int i = 15; i >= 0; --i) {
    std::uint32_t index = 3;
    if (counted & (1u << i)) index = spanLength2 != 0.0f ? binIndex[bin[i]] : 0;
    indices = indices << 2 | index;
  }
  WriteColorBlock(out, color0, color1, indices);
}

}  // namespace

void CompressColorBlocks(const ColorBlockJob* jobs, std::uint32_t count) {
  ColorFit fits[kLanes];
  LaneMatrices cov = {};
  bool vanished[kLanes];
  int lanes = 0;
  for (std::uint32_t k = 0; k < count; ++k) {
    if (BeginColorFit(jobs[k], fits[lanes], cov, lanes)) ++lanes;
    if (lanes == kLanes || (k + 1 == count && lanes > 0)) {
      for (int l = lanes; l < kLanes; ++l)
        for (int e = 0; e < 6; ++e) cov.c[e][l] = 0.0f;  // idle lanes
      PowerUpCovariances(cov, vanished);
      for (int l = 0; l < lanes; ++l) FinishColorFit(fits[l], cov, l, vanished[l]);
      lanes = 0;
    }
  }
}

void CompressColorBlock(const BlockPixels& pixels, std::uint32_t keyLow, std::uint32_t keyHigh, std::uint8_t* out) {
  const ColorBlockJob job{&pixels, keyLow, keyHigh, out};
  CompressColorBlocks(&job, 1);
}

void DecompressColorBlock(const std::uint8_t* block, BlockPixels& out) {
  const auto color0 = static_cast<std::uint16_t>(block[0] | block[1] << 8);
  const auto color1 = static_cast<std::uint16_t>(block[2] | block[3] << 8);
  const std::uint32_t indices = static_cast<std::uint32_t>(block[4]) | static_cast<std::uint32_t>(block[5]) << 8 |
                                static_cast<std::uint32_t>(block[6]) << 16 | static_cast<std::uint32_t>(block[7]) << 24;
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

}  // namespace dxt

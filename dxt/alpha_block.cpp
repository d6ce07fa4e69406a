// The alpha half of DXT2-DXT5 blocks: explicit 4-bit values, or two endpoints and a ramp.
#include <cstddef>

#include "dxt/block_codec.h"

namespace dxt {

namespace {

// Alpha sits in bits 24-31 of the A8R8G8B8 word.
std::uint32_t Alpha(std::uint32_t argb) { return argb >> 24; }
std::uint32_t WithAlpha(std::uint32_t argb, std::uint32_t alpha) { return (argb & 0xFFFFFFu) | alpha << 24; }

// 3-bit index of one alpha value. Six-level mode (alpha0 < alpha1) keeps 0 and 255 exact.
std::uint32_t RampIndex(int alpha, int alpha0, int alpha1) {
  // The mode follows the decoder: alpha0 > alpha1 gives eight levels, and otherwise six levels are
  // used, with indices 6 and 7 fixed at 0 and 255.
  const bool sixLevel = alpha0 < alpha1;
  if (sixLevel && alpha == 0) return 6;
  if (sixLevel && alpha == 255) return 7;
  const int range = alpha0 - alpha1;  // negative in six-level mode
  const int steps = sixLevel ? 5 : 7;
  // Rounds the position along the ramp to the nearest step. For alpha0 = 200, alpha1 = 60 and
  // alpha = 130: range = 140 and k = (70 * 7 + 70) / 140 = 4, giving index 5.
  const int k = ((alpha0 - alpha) * steps + (range >> 1)) / range;
  // k at or past the last step takes alpha1 (index 1), and k at or below 0 takes alpha0 (index 0).
  // Interior step k is ramp entry k + 1, as in DecompressBlockInterpolatedAlpha.
  if (k >= steps) return 1;
  if (k <= 0) return 0;
  return static_cast<std::uint32_t>(k + 1);
}

void WriteExplicitAlpha(const BlockPixels& pixels, std::uint8_t* out) {
  for (int r = 0; r < 4; ++r) {
    std::uint32_t word = 0;
    // Columns run from 3 down to 0, so pixel c of the row ends in bits 4c to 4c+3. Only the top 4
    // bits of alpha are kept.
    for (int c = 3; c >= 0; --c) word = (word << 4) + (Alpha(pixels.argb[4 * r + c]) >> 4);
    // Each row is a 16-bit word stored low byte first.
    out[2 * r] = static_cast<std::uint8_t>(word);
    out[2 * r + 1] = static_cast<std::uint8_t>(word >> 8);
  }
}

void WriteInterpolatedAlpha(const BlockPixels& pixels, std::uint8_t* out) {
  int hi = 0, lo = 255;
  for (std::uint32_t argb : pixels.argb) {
    const int a = static_cast<int>(Alpha(argb));
    if (a > hi) hi = a;
    if (a < lo) lo = a;
  }
  // The maximum and minimum as endpoints give eight-level mode whenever they differ.
  int alpha0 = hi, alpha1 = lo;
  // Only a block holding both 0 and 255 can gain from six-level mode, which reproduces those two
  // exactly.
  if (hi == 255 && lo == 0) {
    // Six-level mode when the values strictly between 0 and 255 span a range.
    int innerLo = 255, innerHi = 0;
    for (std::uint32_t argb : pixels.argb) {
      const int a = static_cast<int>(Alpha(argb));
      if (a != 0 && a < innerLo) innerLo = a;
      if (a != 255 && a > innerHi) innerHi = a;
    }
    // Two distinct inner values are needed. The inner extremes, put in increasing order, select
    // six-level mode: alphas {0, 40, 90, 255} give alpha0 = 40 and alpha1 = 90. Otherwise the
    // block stays eight-level between 255 and 0.
    if (innerLo < innerHi) {
      alpha0 = innerLo;
      alpha1 = innerHi;
    }
  }
  out[0] = static_cast<std::uint8_t>(alpha0);
  out[1] = static_cast<std::uint8_t>(alpha1);
  std::uint32_t groups[2] = {0, 0};  // pixels 0-7 and 8-15, 24 bits each
  // Equal endpoints leave every index 0, which decodes to alpha0.
  if (alpha0 != alpha1) {
    // Walking from pixel 15 down puts pixel i at bits 3 * (i mod 8) of group i / 8.
    for (int i = 15; i >= 0; --i) {
      std::uint32_t& group = groups[i >> 3];
      group = group << 3 | RampIndex(static_cast<int>(Alpha(pixels.argb[i])), alpha0, alpha1);
    }
  }
  // Each 24-bit group is written low byte first, filling bytes 2-7 after the two endpoints.
  for (int g = 0; g < 2; ++g)
    for (int b = 0; b < 3; ++b) out[2 + 3 * g + b] = static_cast<std::uint8_t>(groups[g] >> (8 * b));
}

using AlphaWriter = void (*)(const BlockPixels& pixels, std::uint8_t* out);

// The alpha half of each block, then the colour halves together with no key.
void CompressAlphaBlocks(const BlockPixels* pixels, std::uint32_t count, std::uint8_t* out, AlphaWriter writeAlpha) {
  // Chunks of 16 let CompressColorBlocks run several independent colour fits side by side, with
  // the jobs kept on the stack.
  constexpr std::uint32_t kChunk = 16;
  ColorBlockJob jobs[kChunk];
  for (std::uint32_t first = 0; first < count; first += kChunk) {
    const std::uint32_t n = count - first < kChunk ? count - first : kChunk;
    for (std::uint32_t k = 0; k < n; ++k) {
      std::uint8_t* block = out + std::size_t(first + k) * kAlphaBlockBytes;
      writeAlpha(pixels[first + k], block);
      // The colour half starts at byte 8 and is never keyed, so all 16 pixels count and the colour
      // fit uses four-colour mode.
      jobs[k] = ColorBlockJob{&pixels[first + k], kNoKeyLow, kNoKeyHigh, block + 8};
    }
    CompressColorBlocks(jobs, n);
  }
}

}  // namespace

void CompressBlocksExplicitAlpha(const BlockPixels* pixels, std::uint32_t count, std::uint8_t* out) {
  CompressAlphaBlocks(pixels, count, out, &WriteExplicitAlpha);
}
void CompressBlockExplicitAlpha(const BlockPixels& pixels, std::uint8_t* out) {
  // The single-block forms are the batch forms with a count of 1.
  CompressBlocksExplicitAlpha(&pixels, 1, out);
}
void CompressBlocksInterpolatedAlpha(const BlockPixels* pixels, std::uint32_t count, std::uint8_t* out) {
  CompressAlphaBlocks(pixels, count, out, &WriteInterpolatedAlpha);
}
void CompressBlockInterpolatedAlpha(const BlockPixels& pixels, std::uint8_t* out) {
  CompressBlocksInterpolatedAlpha(&pixels, 1, out);
}

void DecompressBlockExplicitAlpha(const std::uint8_t* block, BlockPixels& out) {
  DecompressColorBlock(block + 8, out);
  for (int r = 0; r < 4; ++r) {
    // Each row word is read little endian. Nibble c is pixel c, and multiplying by 17 spreads 4
    // bits over 8, so 15 becomes 255.
    const std::uint32_t word = block[2 * r] | block[2 * r + 1] << 8;
    for (int c = 0; c < 4; ++c) {
      std::uint32_t& argb = out.argb[4 * r + c];
      argb = WithAlpha(argb, ((word >> (4 * c)) & 15u) * 17u);
    }
  }
}

void DecompressBlockInterpolatedAlpha(const std::uint8_t* block, BlockPixels& out) {
  DecompressColorBlock(block + 8, out);
  const std::uint32_t a0 = block[0], a1 = block[1];
  // Entries 6 and 7 start at 0 and 255 for six-level mode; the eight-level loop overwrites them.
  std::uint32_t ramp[8] = {a0, a1, 0, 0, 0, 0, 0, 255};
  if (a0 > a1) {
    // Interpolated entries are truncated: a0 = 200, a1 = 60, k = 4 gives (600 + 240) / 7 = 120 at
    // ramp[5].
    for (std::uint32_t k = 1; k <= 6; ++k) ramp[k + 1] = ((7 - k) * a0 + k * a1) / 7;
  } else {
    for (std::uint32_t k = 1; k <= 4; ++k) ramp[k + 1] = ((5 - k) * a0 + k * a1) / 5;
  }
  for (int g = 0; g < 2; ++g) {
    // The three bytes rebuild a 24-bit group, and pixel 8g + i reads bits 3i to 3i+2.
    const std::uint32_t group = block[2 + 3 * g] | block[3 + 3 * g] << 8 | block[4 + 3 * g] << 16;
    for (int i = 0; i < 8; ++i) {
      std::uint32_t& argb = out.argb[8 * g + i];
      argb = WithAlpha(argb, ramp[(group >> (3 * i)) & 7u]);
    }
  }
}

}  // namespace dxt

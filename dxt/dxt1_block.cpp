// DXT1: the colour block alone, with transparency carried by a colour key.
#include <bit>
#include <cstddef>

#include "dxt/block_codec.h"

namespace dxt {

namespace {

constexpr std::uint32_t kOpaqueAlpha = 128;  // alpha below this is transparent

bool IsOpaque(std::uint32_t argb) { return (argb >> 24) >= kOpaqueAlpha; }

// Smallest RGB value that no opaque pixel has; with at most 15 opaque pixels it is below 16.
std::uint32_t FreeKey(const BlockPixels& pixels) {
  std::uint32_t taken = 0;  // bit k: some opaque pixel has RGB value k (k < 16)
  for (std::uint32_t argb : pixels.argb) {
    const std::uint32_t rgb = argb & 0xFFFFFFu;
    if (IsOpaque(argb) && rgb < 16) taken |= 1u << rgb;
  }
  return static_cast<std::uint32_t>(std::countr_one(taken));
}

// Opaque blocks are encoded as they are; otherwise the transparent pixels become a free key.
ColorBlockJob KeyTransparentPixels(BlockPixels& pixels, std::uint8_t* out) {
  bool anyTransparent = false;
  for (std::uint32_t argb : pixels.argb) anyTransparent = anyTransparent || !IsOpaque(argb);
  if (!anyTransparent) return ColorBlockJob{&pixels, kNoKeyLow, kNoKeyHigh, out};
  const std::uint32_t key = FreeKey(pixels);
  for (std::uint32_t& argb : pixels.argb)
    if (!IsOpaque(argb)) argb = key;
  return ColorBlockJob{&pixels, key, key, out};
}

}  // namespace

void CompressBlocksDXT1(BlockPixels* pixels, std::uint32_t count, std::uint8_t* out) {
  constexpr std::uint32_t kChunk = 16;
  ColorBlockJob jobs[kChunk];
  for (std::uint32_t first = 0; first < count; first += kChunk) {
    const std::uint32_t n = count - first < kChunk ? count - first : kChunk;
    for (std::uint32_t k = 0; k < n; ++k)
      jobs[k] = KeyTransparentPixels(pixels[first + k], out + std::size_t(first + k) * kColorBlockBytes);
    CompressColorBlocks(jobs, n);
  }
}

void CompressBlockDXT1(BlockPixels& pixels, std::uint8_t* out) { CompressBlocksDXT1(&pixels, 1, out); }

void DecompressBlockDXT1(const std::uint8_t* block, BlockPixels& out) {
  DecompressColorBlock(block, out);
  for (std::uint32_t& argb : out.argb)
    if ((argb >> 24) == 0) argb = 0;
}

}  // namespace dxt

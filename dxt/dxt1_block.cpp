// DXT1: the colour block alone, with transparency carried by a colour key.
#include "dxt/block_codec.h"

namespace {

constexpr std::uint32_t kOpaqueAlpha = 128;  // alpha below this is transparent

bool IsOpaque(std::uint32_t argb) { return (argb >> 24) >= kOpaqueAlpha; }

// Smallest RGB value that no opaque pixel has; with at most 15 opaque pixels it is below 16.
std::uint32_t FreeKey(const BlockPixels& pixels) {
  for (std::uint32_t key = 0;; ++key) {
    bool taken = false;
    for (std::uint32_t argb : pixels.argb) taken = taken || (IsOpaque(argb) && (argb & 0xFFFFFFu) == key);
    if (!taken) return key;
  }
}

}  // namespace

void CompressBlockDXT1(BlockPixels& pixels, std::uint8_t* out) {
  bool anyTransparent = false;
  for (std::uint32_t argb : pixels.argb) anyTransparent = anyTransparent || !IsOpaque(argb);
  if (!anyTransparent) {
    CompressColorBlock(pixels, kNoKeyLow, kNoKeyHigh, out);
    return;
  }
  const std::uint32_t key = FreeKey(pixels);
  for (std::uint32_t& argb : pixels.argb)
    if (!IsOpaque(argb)) argb = key;
  CompressColorBlock(pixels, key, key, out);
}

void DecompressBlockDXT1(const std::uint8_t* block, BlockPixels& out) {
  DecompressColorBlock(block, out);
  for (std::uint32_t& argb : out.argb)
    if ((argb >> 24) == 0) argb = 0;
}

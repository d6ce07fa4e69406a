// DXT block codec: one 4x4 block of 8-bit pixels to its 8 or 16 bytes and back.
//
// Colour blocks are fitted along the principal axis of the block's colours in a weighted
// colour space (blue, green, red scaled by 0.082, 0.6094, 0.3086); DXT1 transparency is
// carried by a colour key that no opaque pixel has, encoded in three-colour mode. Alpha
// comes as explicit 4-bit values (DXT2/3) or as an interpolated ramp (DXT4/5, eight- or
// six-level). Every function is stateless, allocates nothing and cannot fail; the caller
// owns the pixels and the block bytes. The surface codecs (pixel/dxt_codec.h) drive it.
#pragma once

#include <cstdint>

namespace dxt {

// 16 A8R8G8B8 pixels (alpha in bits 24-31, blue in bits 0-7), pixel (row r, column c) at 4r + c.
struct BlockPixels {
  std::uint32_t argb[16];
};

inline constexpr std::uint32_t kColorBlockBytes = 8;   // DXT1, and the colour half of DXT2-5
inline constexpr std::uint32_t kAlphaBlockBytes = 16;  // DXT2-5: 8 bytes of alpha, then colour

// Key range that keys no pixel: low above high in every channel.
inline constexpr std::uint32_t kNoKeyLow = 0xFFFFFF;
inline constexpr std::uint32_t kNoKeyHigh = 0x000000;

// R5G6B5 by truncation, and back to A8R8G8B8 (alpha 0) by bit replication.
std::uint16_t QuantizeTo565(std::uint32_t argb);
std::uint32_t Expand565(std::uint16_t color);

// Pixels whose red, green and blue each lie in [keyLow, keyHigh] (24-bit RGB, inclusive) are
// keyed: they get index 3 and force three-colour mode. Writes 8 bytes.
void CompressColorBlock(const BlockPixels& pixels, std::uint32_t keyLow, std::uint32_t keyHigh, std::uint8_t* out);
// One colour block to encode: what CompressColorBlock takes, as a record.
struct ColorBlockJob {
  const BlockPixels* pixels;
  std::uint32_t keyLow, keyHigh;
  std::uint8_t* out;  // 8 bytes
};
// Encodes several colour blocks; the same bytes as CompressColorBlock on each, faster, because
// independent blocks run their axis searches side by side.
void CompressColorBlocks(const ColorBlockJob* jobs, std::uint32_t count);

// Reads 8 bytes; index 3 of a three-colour block decodes to 0 (transparent black).
void DecompressColorBlock(const std::uint8_t* block, BlockPixels& out);
// One-colour block for the counted pixels (bit i of countedMask for pixel i); keyed pixels get
// index 3. Writes 8 bytes.
void FillSolidColorBlock(const BlockPixels& pixels, std::uint16_t countedMask, std::uint8_t* out);

// DXT1: pixels with alpha below 128 are transparent. Rewrites those entries of pixels.
void CompressBlockDXT1(BlockPixels& pixels, std::uint8_t* out);
// The CompressBlock* functions for count blocks at once, block k written at out + k * block
// size: the same bytes as one call per block, faster (see CompressColorBlocks).
void CompressBlocksDXT1(BlockPixels* pixels, std::uint32_t count, std::uint8_t* out);
void CompressBlocksExplicitAlpha(const BlockPixels* pixels, std::uint32_t count, std::uint8_t* out);
void CompressBlocksInterpolatedAlpha(const BlockPixels* pixels, std::uint32_t count, std::uint8_t* out);
void DecompressBlockDXT1(const std::uint8_t* block, BlockPixels& out);

// DXT2/DXT3: 4-bit alpha per pixel (16 bytes).
void CompressBlockExplicitAlpha(const BlockPixels& pixels, std::uint8_t* out);
void DecompressBlockExplicitAlpha(const std::uint8_t* block, BlockPixels& out);

// DXT4/DXT5: two alpha endpoints and 3-bit indices (16 bytes).
void CompressBlockInterpolatedAlpha(const BlockPixels& pixels, std::uint8_t* out);
void DecompressBlockInterpolatedAlpha(const std::uint8_t* block, BlockPixels& out);

}  // namespace dxt

// The KTX2 file layout, once for the KTX2 writer and reader: the identifier, the 80-byte header,
// the level index after it, the data format descriptor (DFD) a format row gets and the sizes and
// alignment of the level data. All values are little-endian.
//
//   offset  field                 offset  field
//   0       identifier (12 bytes)   48      dfdByteOffset, dfdByteLength
//   12      vkFormat                56      kvdByteOffset, kvdByteLength
//   16      typeSize                64      sgdByteOffset (64-bit), sgdByteLength (64-bit)
//   20      width, height, depth    80      level index: byteOffset, byteLength,
//   32      layerCount, faceCount           uncompressedByteLength (64-bit each) for every level,
//   40      levelCount, supercompressionScheme    level 0 first
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "pixel/format_table.h"

namespace imageio {

inline constexpr std::array<std::uint8_t, 12> kKtx2Identifier = {0xAB, 0x4B, 0x54, 0x58, 0x20, 0x32,
                                                                 0x30, 0xBB, 0x0D, 0x0A, 0x1A, 0x0A};
inline constexpr std::uint32_t kKtx2HeaderBytes = 80;
inline constexpr std::uint32_t kKtx2LevelEntryBytes = 24;
inline constexpr std::uint32_t kKtx2CubeFaces = 6;

enum class Ktx2Supercompression : std::uint32_t { kNone = 0, kBasisLz = 1, kZstd = 2, kZlib = 3 };

// The header's fields (the SGD is always empty here: it belongs to BasisLZ).
struct Ktx2Header {
  std::uint32_t vkFormat = 0;
  std::uint32_t typeSize = 0;
  std::uint32_t width = 0, height = 0, depth = 0;
  std::uint32_t layers = 0, faces = 1, levels = 0;
  Ktx2Supercompression scheme = Ktx2Supercompression::kNone;
  std::uint32_t dfdOffset = 0, dfdBytes = 0, kvdOffset = 0, kvdBytes = 0;
  std::uint64_t sgdOffset = 0, sgdBytes = 0;
};

struct Ktx2LevelEntry {
  std::uint64_t offset = 0;
  std::uint64_t bytes = 0;
  std::uint64_t uncompressedBytes = 0;
};

// True when the bytes start with the identifier.
bool HasKtx2Identifier(const std::uint8_t* data, std::uint64_t size);

// The header of a file whose first kKtx2HeaderBytes are at `file` (the caller checks the size).
Ktx2Header ReadKtx2Header(const std::uint8_t* file);
// The identifier and the header into file[0 .. kKtx2HeaderBytes - 1].
void WriteKtx2Header(const Ktx2Header& header, std::uint8_t* file);
// Level index entry `level` of a file whose index the caller checked is within it.
Ktx2LevelEntry ReadKtx2LevelEntry(const std::uint8_t* file, std::uint32_t level);
void WriteKtx2LevelEntry(const Ktx2LevelEntry& entry, std::uint32_t level, std::uint8_t* file);

// The data format descriptor of a row with a VkFormat, as words (dfdTotalSize first): colour
// model, primaries BT.709, transfer sRGB or linear, the premultiplied flag and the samples
// (format_table.h, DfdFacts); empty for a row without one.
std::vector<std::uint32_t> Ktx2Descriptor(const pixel::FormatDesc& row, bool srgb, bool premultiplied);

// What a reader takes from a descriptor: the transfer function and the premultiplied flag.
struct Ktx2DescriptorFacts {
  bool srgb = false;
  bool premultiplied = false;
};
// Reads the basic descriptor block of `words` (dfdTotalSize first); nullopt when it is too short
// or not a basic descriptor.
std::optional<Ktx2DescriptorFacts> ReadKtx2Descriptor(const std::uint8_t* dfd, std::uint32_t bytes);

// The header's typeSize of a row: 1 for block and byte-per-channel rows, else the packed unit's
// or the channel's bytes.
std::uint32_t Ktx2TypeSize(const pixel::FormatDesc& row);

// Level data alignment without supercompression: lcm(texel block bytes, 4).
std::uint32_t Ktx2LevelAlignment(const pixel::FormatDesc& row);

// Bytes of level `level` of every face and slice, tightly packed, or nullopt past 64 bits.
std::optional<std::uint64_t> Ktx2LevelBytes(const pixel::FormatDesc& row, std::uint32_t width, std::uint32_t height,
                                            std::uint32_t depth, std::uint32_t faces, std::uint32_t level);

// max(1, extent >> level).
std::uint32_t Ktx2LevelExtent(std::uint32_t extent, std::uint32_t level);

}  // namespace imageio

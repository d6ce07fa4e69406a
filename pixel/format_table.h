// The pixel format table: the one place that knows what a format is made of, how its pixels sit
// in memory, what it is called and how containers and block encoders name it.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <string_view>

#include "api/d3d8.h"
#include "bcn/bc6h.h"
#include "bcn/bcn.h"

namespace pixel {

enum FormatClass : std::uint32_t { kClassColor = 0, kClassPalette = 1, kClassLuminance = 2, kClassBump = 3 };

// How a format's pixels are grouped in memory.
enum class FormatStorage : std::uint8_t {
  kPacked,  // one pixel per unit
  kPair,    // two pixels sharing their colour difference samples (UYVY, YUY2)
  kBlock,   // a block of pixels compressed together (DXT1 to DXT5, the BCn rows)
};

// The storage unit: pixels across, pixel rows down, and its bytes. Units of up to 12 x 12 pixels
// and of any byte count fit every helper below.
struct BlockShape {
  std::uint32_t width;
  std::uint32_t height;
  std::uint32_t bytes;
};

// What a format's values are. The conversions refuse to mix kinds (a codec's valueKind).
enum class ValueKind : std::uint8_t {
  kUnorm = 1,  // unsigned data from 0 to 1: colour, alpha, luminance, palette colours
  kSnorm = 3,  // signed data from -1 to 1: the bump formats' vectors (their luminance stays 0 to 1)
  kUfloat,     // floating point that cannot go below 0
  kSfloat,     // signed floating point
};

// The numbers a container names a format by: the plain number (UNORM, SNORM for signed rows) and
// the _SRGB twin that marks sRGB-encoded colour; 0 where there is none. A block format that also
// holds high dynamic range (ASTC) has its SFLOAT number too, for float input.
struct FormatNumbers {
  std::uint32_t plain = 0;
  std::uint32_t srgb = 0;
  std::uint32_t sfloat = 0;
};

// Colour models of the Khronos data format descriptor (the DFD of a KTX2 file).
enum class DfdModel : std::uint8_t {
  kNoDescriptor = 0,  // the format has no VkFormat, so no descriptor
  kRgbsda = 1,
  kBc1a = 128,
  kBc2 = 129,
  kBc3 = 130,
  kBc4 = 131,
  kBc5 = 132,
  kBc6h = 133,
  kBc7 = 134,
  kAstc = 162,
};

// What a format's descriptor says beyond its channel layout. Packed rows take one sample per
// channel of their plain layout (pixel/plain_layouts.h), lowest bits first, with the channel ids
// red 0, green 1, blue 2, alpha 15 (a luminance row's alpha is green, 1); a block row lists its
// samples here, each of block bits / blockSamples bits, lowest first. Signedness and floating point
// come from the row's value kind.
struct DfdFacts {
  DfdModel model = DfdModel::kNoDescriptor;
  std::uint8_t blockSamples = 0;
  std::array<std::uint8_t, 2> channels = {};  // the block samples' channel ids
};

// The BCn encoder formats of a block row (bcn/): one for surfaces whose alpha is 1 everywhere and
// one for surfaces with alpha below 1 (DXT1 keeps 1-bit alpha: BC1a).
struct BcnFormats {
  bcn::Format opaque;
  bcn::Format translucent;
};

struct FormatDesc {
  std::string_view name;  // the platform constant's name without its D3DFMT_ prefix; empty for the end row
  std::uint32_t code;
  FormatClass formatClass;
  std::uint32_t bitsPerPixel;  // as the legacy table states it: 16 for every FourCC format
  std::uint32_t lumBits;
  std::uint32_t alphaBits;
  std::uint32_t redBits;
  std::uint32_t greenBits;
  std::uint32_t blueBits;
  bool substitutable;  // may be chosen in place of a different wanted format
  bool searchable;     // takes part in the device search
  FormatStorage storage;
  BlockShape block;
  // Lock the whole surface, never a rectangle: the codec addresses whole pairs or blocks in
  // surface coordinates, and a lock cannot start inside a unit.
  bool locksWholeSurface;
  ValueKind valueKind;
  FormatNumbers dxgi;  // DXGI_FORMAT of a DX10 DDS header
  FormatNumbers vk;    // VkFormat of a KTX2 file
  DfdFacts dfd;
  std::optional<BcnFormats> bcn;  // block rows the pipeline compresses with the BCn encoder
  bool premultiplied;             // the format holds colour multiplied by alpha (DXT2, DXT4)
  bool legacyDds;                 // the legacy DDS header can name it; otherwise only a DX10 header can (BC7)
};

// Whether a row holds ASTC blocks, which the astc layer encodes and decodes (told by its descriptor's
// colour model).
constexpr bool IsAstc(const FormatDesc& row) { return row.dfd.model == DfdModel::kAstc; }

inline constexpr std::uint32_t FORMATDIST_REJECT = 0xFFFFFFFFu;

// Formats beyond the legacy ones, which the texture pipeline writes. Their rows follow the listed
// rows; the legacy lookups below (LookupFormat, ChooseFormat, FormatName, FormatFromName, the
// listed range) do not see them, so the loader and the conversions behave as without them.
inline constexpr std::uint32_t kFormatA8B8G8R8 = 32;  // bytes R, G, B, A; the platform's later number for it
inline constexpr std::uint32_t kFormatAti1 = MakeFourCC('A', 'T', 'I', '1');  // BC4: one channel in 4x4 blocks
inline constexpr std::uint32_t kFormatAti2 = MakeFourCC('A', 'T', 'I', '2');  // BC5: two channels in 4x4 blocks
// BC7: RGBA in 4x4 blocks. No DDS FourCC names it (only the DX10 header's DXGI number does): the
// code only tells the row apart.
inline constexpr std::uint32_t kFormatBc7 = MakeFourCC('B', 'C', '7', ' ');
// Float and 16-bit rows for HDR and 16-bit sources. Half and single floats and 16-bit UNORM RGBA take
// the platform's later numbers for them; the others, like BC7, only a code that tells the row apart.
inline constexpr std::uint32_t kFormatRgba16 = 36;    // A16B16G16R16: 16-bit UNORM R, G, B, A
inline constexpr std::uint32_t kFormatRgba16f = 113;  // A16B16G16R16F: half floats R, G, B, A
inline constexpr std::uint32_t kFormatRgba32f = 116;  // A32B32G32R32F: floats R, G, B, A
inline constexpr std::uint32_t kFormatR11G11B10f = MakeFourCC('R', '1', '1', 'F');  // unsigned 11/11/10-bit floats
inline constexpr std::uint32_t kFormatRgb9e5 = MakeFourCC('R', '9', 'E', '5');      // shared-exponent RGB
inline constexpr std::uint32_t kFormatBc6h = MakeFourCC('B', 'C', '6', 'H');        // BC6H UF16 blocks
inline constexpr std::uint32_t kFormatBc6hSf = MakeFourCC('B', 'C', '6', 'S');      // BC6H SF16 blocks

// ASTC: RGBA in blocks of 4x4 to 12x12 texels, 16 bytes each. No DDS header names it: the code
// only tells the rows apart ('A', 'S', then the block's width and height as letters from '@').
constexpr std::uint32_t AstcFormatCode(std::uint32_t width, std::uint32_t height) {
  return MakeFourCC('A', 'S', static_cast<char>('@' + width), static_cast<char>('@' + height));
}
inline constexpr std::uint32_t kFormatAstc4x4 = AstcFormatCode(4, 4);
inline constexpr std::uint32_t kFormatAstc6x6 = AstcFormatCode(6, 6);
inline constexpr std::uint32_t kFormatAstc8x8 = AstcFormatCode(8, 8);
inline constexpr std::uint32_t kFormatAstc12x12 = AstcFormatCode(12, 12);

// Row for the code, or the end row (32-bit 8888, one pixel of 4 bytes per unit, not searchable)
// for an unlisted code.
const FormatDesc& LookupFormat(std::uint32_t code);
std::uint32_t FormatDistance(const FormatDesc& wanted, const FormatDesc& candidate);
// The accepted format closest to the requested one, or nullopt.
std::optional<std::uint32_t> ChooseFormat(std::uint32_t requested, const std::function<bool(std::uint32_t)>& accepts);

// Table name of a listed format ("A8R8G8B8", "DXT1"), or an empty view for an unlisted code.
std::string_view FormatName(std::uint32_t code);
// Code of the listed format with that table name (exact, case-sensitive), or nullopt.
std::optional<std::uint32_t> FormatFromName(std::string_view name);
// The listed rows in table order (the end row excluded).
const FormatDesc* ListedFormatsBegin();
const FormatDesc* ListedFormatsEnd();

// The pipeline's lookups, over every row: the listed rows and the pipeline rows after them.
// Row of the code, or null for a code no row has (the end row is not found).
const FormatDesc* FindAnyFormat(std::uint32_t code);
const FormatDesc* AllFormatsBegin();
const FormatDesc* AllFormatsEnd();

// The row a container number names, and whether it was the _SRGB twin.
struct NumberedFormat {
  const FormatDesc* row;
  bool srgb;
};
// The row whose DXGI number (plain or _SRGB) this is, or nullopt. Premultiplied rows share the
// numbers of their straight twins (DXT2 those of DXT3, DXT4 those of DXT5; a DX10 header says
// premultiplied apart): a number gives the straight row.
std::optional<NumberedFormat> FindFormatByDxgi(std::uint32_t dxgi);
// The same for a VkFormat.
std::optional<NumberedFormat> FindFormatByVk(std::uint32_t vk);

// Bytes of one storage row of `width` pixels, whole units, no padding (below 2^37: no overflow).
constexpr std::uint64_t StorageRowBytes(const FormatDesc& row, std::uint32_t width) {
  const BlockShape& unit = row.block;
  return (std::uint64_t{width} + unit.width - 1) / unit.width * unit.bytes;
}
// Storage rows of `height` pixel rows (rows of blocks for block formats).
constexpr std::uint32_t StorageRows(const FormatDesc& row, std::uint32_t height) {
  const BlockShape& unit = row.block;
  return static_cast<std::uint32_t>((std::uint64_t{height} + unit.height - 1) / unit.height);
}
// StorageRowBytes x StorageRows of a width x height slice, or nullopt when it exceeds 64 bits.
constexpr std::optional<std::uint64_t> StorageSliceBytes(const FormatDesc& row, std::uint32_t width,
                                                         std::uint32_t height) {
  const std::uint64_t rowBytes = StorageRowBytes(row, width);
  const std::uint64_t rows = StorageRows(row, height);
  if (rows != 0 && rowBytes > std::numeric_limits<std::uint64_t>::max() / rows) return std::nullopt;
  return rowBytes * rows;
}

// The BC6H rows, told apart by their value kind: UF16 unsigned, SF16 signed; nullopt for other rows.
constexpr std::optional<bcn::Bc6hSign> Bc6hSignOf(const FormatDesc& row) {
  if (row.dfd.model != DfdModel::kBc6h) return std::nullopt;
  return row.valueKind == ValueKind::kSfloat ? bcn::Bc6hSign::kSigned : bcn::Bc6hSign::kUnsigned;
}

// Helpers over the legacy rows; an unlisted code answers as the end row does.
inline const BlockShape& BlockShapeOf(std::uint32_t code) { return LookupFormat(code).block; }
inline bool LocksWholeSurface(std::uint32_t code) { return LookupFormat(code).locksWholeSurface; }
inline bool IsBlockCompressed(std::uint32_t code) { return LookupFormat(code).storage == FormatStorage::kBlock; }
inline std::uint64_t StorageRowBytes(std::uint32_t code, std::uint32_t width) {
  return StorageRowBytes(LookupFormat(code), width);
}
inline std::uint32_t StorageRows(std::uint32_t code, std::uint32_t height) {
  return StorageRows(LookupFormat(code), height);
}
inline std::optional<std::uint64_t> StorageSliceBytes(std::uint32_t code, std::uint32_t width, std::uint32_t height) {
  return StorageSliceBytes(LookupFormat(code), width, height);
}

}  // namespace pixel

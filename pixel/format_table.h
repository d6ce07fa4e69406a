// The pixel format table: the one place that knows what a format is made of, how its pixels sit
// in memory and what it is called.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>

#include "api/d3d8.h"

namespace pixel {

enum FormatClass : std::uint32_t { kClassColor = 0, kClassPalette = 1, kClassLuminance = 2, kClassBump = 3 };

// How a format's pixels are grouped in memory.
enum class FormatStorage : std::uint8_t {
  Packed,  // one pixel per unit
  Pair,    // two pixels sharing their colour difference samples (UYVY, YUY2)
  Block,   // 4x4 pixels compressed together (DXT1 to DXT5)
};

// The storage unit: pixels across, pixel rows down, and its bytes.
struct BlockShape {
  std::uint32_t width;
  std::uint32_t height;
  std::uint32_t bytes;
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
};

inline constexpr std::uint32_t FORMATDIST_REJECT = 0xFFFFFFFFu;

// Formats beyond the legacy ones, which the texture pipeline writes. Their rows follow the listed
// rows; the legacy lookups below (LookupFormat, ChooseFormat, FormatName, FormatFromName, the
// listed range) do not see them, so the loader and the conversions behave as without them.
inline constexpr std::uint32_t kFormatA8B8G8R8 = 32;  // bytes R, G, B, A; the platform's later number for it
inline constexpr std::uint32_t kFormatAti1 = MakeFourCC('A', 'T', 'I', '1');  // BC4: one channel in 4x4 blocks
inline constexpr std::uint32_t kFormatAti2 = MakeFourCC('A', 'T', 'I', '2');  // BC5: two channels in 4x4 blocks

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

// Bytes of one storage row of `width` pixels, whole units, no padding (at most 2^36: no overflow).
std::uint64_t StorageRowBytes(const FormatDesc& row, std::uint32_t width);
// Storage rows of `height` pixel rows (rows of blocks for block formats).
std::uint32_t StorageRows(const FormatDesc& row, std::uint32_t height);
// StorageRowBytes x StorageRows of a width x height slice, or nullopt when it exceeds 64 bits.
std::optional<std::uint64_t> StorageSliceBytes(const FormatDesc& row, std::uint32_t width, std::uint32_t height);

// Helpers over the legacy rows; an unlisted code answers as the end row does.
inline const BlockShape& BlockShapeOf(std::uint32_t code) { return LookupFormat(code).block; }
inline bool LocksWholeSurface(std::uint32_t code) { return LookupFormat(code).locksWholeSurface; }
inline bool IsBlockCompressed(std::uint32_t code) { return LookupFormat(code).storage == FormatStorage::Block; }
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

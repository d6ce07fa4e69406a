// The pixel format table: the one place that knows what a format is made of, how its pixels sit
// in memory and what it is called.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>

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

// Helpers over the rows; an unlisted code answers as the end row does.
inline const BlockShape& BlockShapeOf(std::uint32_t code) { return LookupFormat(code).block; }
inline bool LocksWholeSurface(std::uint32_t code) { return LookupFormat(code).locksWholeSurface; }
inline bool IsBlockCompressed(std::uint32_t code) { return LookupFormat(code).storage == FormatStorage::Block; }

// Bytes of one storage row of `width` pixels, whole units, no padding (at most 2^36: no overflow).
std::uint64_t StorageRowBytes(std::uint32_t code, std::uint32_t width);
// Storage rows of `height` pixel rows (rows of blocks for DXT).
std::uint32_t StorageRows(std::uint32_t code, std::uint32_t height);
// StorageRowBytes x StorageRows of a width x height slice, or nullopt when it exceeds 64 bits.
std::optional<std::uint64_t> StorageSliceBytes(std::uint32_t code, std::uint32_t width, std::uint32_t height);

}  // namespace pixel

// The pixel format table: the one place that knows what a format is made of and what it is called.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>

enum FormatClass : std::uint32_t { kClassColor = 0, kClassPalette = 1, kClassLuminance = 2, kClassBump = 3 };

struct FormatDesc {
  std::uint32_t code;
  std::uint32_t formatClass;
  std::uint32_t bitsPerPixel;
  std::uint32_t lumBits;
  std::uint32_t alphaBits;
  std::uint32_t redBits;
  std::uint32_t greenBits;
  std::uint32_t blueBits;
  std::uint32_t substitutable;
  std::uint32_t searchable;
};

inline constexpr std::uint32_t FORMATDIST_REJECT = 0xFFFFFFFFu;

// Row for the code, or the end row (32-bit 8888, not searchable) for an unlisted code.
const FormatDesc& LookupFormat(std::uint32_t code);
std::uint32_t FormatDistance(const FormatDesc& wanted, const FormatDesc& candidate);
// The accepted format closest to the requested one, or nullopt.
std::optional<std::uint32_t> ChooseFormat(std::uint32_t requested,
                                          const std::function<bool(std::uint32_t)>& accepts);

// Table name of a listed format ("A8R8G8B8", "DXT1"), or an empty view for an unlisted code.
std::string_view FormatName(std::uint32_t code);
// Code of the listed format with that table name (exact, case-sensitive), or nullopt.
std::optional<std::uint32_t> FormatFromName(std::string_view name);
// The listed rows in table order (the end row excluded).
const FormatDesc* ListedFormatsBegin();
const FormatDesc* ListedFormatsEnd();

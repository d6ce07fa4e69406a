// The format rows as compile-time data: format_table.cpp serves them at run time, and the
// plain codecs read their pixel sizes and classes from here, so no format is described twice.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "pixel/format_table.h"
#include "api/d3d8.h"

namespace format_rows {

struct NamedFormat {
  std::string_view name;
  FormatDesc desc;
};

inline constexpr std::size_t kListedCount = 29;

// The order matters: it is the last tie-break of ChooseFormat.
// Luminance rows state luminance as equal R/G/B; bump rows put Q/W/V/U in A/R/G/B.
inline constexpr std::array<NamedFormat, kListedCount + 1> kFormats = {{
    //  name          code                         class  bpp  L  A  R  G   B  subst search
    {"R8G8B8",     {20,                           0,     24,  0, 0, 8, 8,  8,  0,    1}},
    {"A8R8G8B8",   {21,                           0,     32,  0, 8, 8, 8,  8,  1,    1}},
    {"X8R8G8B8",   {22,                           0,     32,  0, 0, 8, 8,  8,  1,    1}},
    {"R5G6B5",     {23,                           0,     16,  0, 0, 5, 6,  5,  1,    1}},
    {"X1R5G5B5",   {24,                           0,     16,  0, 0, 5, 5,  5,  1,    1}},
    {"A8P8",       {40,                           1,     16,  0, 8, 8, 8,  8,  1,    1}},
    {"P8",         {41,                           1,      8,  0, 8, 8, 8,  8,  1,    1}},
    {"A1R5G5B5",   {25,                           0,     16,  0, 1, 5, 5,  5,  1,    1}},
    {"A4R4G4B4",   {26,                           0,     16,  0, 4, 4, 4,  4,  1,    1}},
    {"R3G3B2",     {27,                           0,      8,  0, 0, 3, 3,  2,  1,    1}},
    {"A8",         {28,                           0,      8,  0, 8, 0, 0,  0,  1,    1}},
    {"A8R3G3B2",   {29,                           0,     16,  0, 8, 3, 3,  2,  1,    1}},
    {"X4R4G4B4",   {30,                           0,     16,  0, 0, 4, 4,  4,  1,    1}},
    {"L8",         {50,                           2,      8,  0, 0, 8, 8,  8,  1,    1}},
    {"A8L8",       {51,                           2,     16,  0, 8, 8, 8,  8,  1,    1}},
    {"A4L4",       {52,                           2,      8,  0, 4, 4, 4,  4,  1,    1}},
    {"V8U8",       {60,                           3,     16,  0, 0, 0, 8,  8,  1,    1}},
    {"L6V5U5",     {61,                           3,     16,  6, 0, 0, 5,  5,  1,    1}},
    {"X8L8V8U8",   {62,                           3,     32,  8, 0, 0, 8,  8,  1,    1}},
    {"Q8W8V8U8",   {63,                           3,     32,  0, 8, 8, 8,  8,  1,    1}},
    {"V16U16",     {64,                           3,     32,  0, 0, 0, 16, 16, 1,    1}},
    {"W11V11U10",  {65,                           3,     32,  0, 0, 11, 11, 10, 1,   1}},
    {"UYVY",       {D3DFMT_UYVY,                  0,     16,  0, 0, 8, 8,  8,  0,    1}},
    {"YUY2",       {D3DFMT_YUY2,                  0,     16,  0, 0, 8, 8,  8,  0,    1}},
    {"DXT1",       {D3DFMT_DXT1,                  0,     16,  0, 1, 5, 6,  5,  0,    1}},
    {"DXT2",       {D3DFMT_DXT2,                  0,     16,  0, 4, 5, 6,  5,  0,    1}},
    {"DXT3",       {D3DFMT_DXT3,                  0,     16,  0, 4, 5, 6,  5,  0,    1}},
    {"DXT4",       {D3DFMT_DXT4,                  0,     16,  0, 3, 5, 6,  5,  0,    1}},
    {"DXT5",       {D3DFMT_DXT5,                  0,     16,  0, 3, 5, 6,  5,  0,    1}},
    // End row: what an unlisted format reads as; outside the searched range.
    {"",           {0,                            0,     32,  0, 8, 8, 8,  8,  0,    0}},
}};
static_assert(kFormats.size() == kListedCount + 1, "29 listed rows and the end row");
static_assert(kFormats[kListedCount].desc.code == 0 && kFormats[kListedCount].desc.searchable == 0);

// Row of a listed code, for constant expressions: an unlisted code does not compile there.
constexpr const FormatDesc& Row(std::uint32_t code) {
  for (const NamedFormat& f : kFormats)
    if (f.desc.code == code && code != 0) return f.desc;
  throw "format not in the table";
}

}  // namespace format_rows

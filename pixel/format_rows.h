// The format rows as compile-time data: format_table.cpp serves them at run time, and the
// codecs read their pixel sizes, classes and storage units from here, so no format is described
// twice.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "api/d3d8.h"
#include "bcn/bcn.h"
#include "dxt/block_codec.h"
#include "pixel/format_table.h"

namespace pixel {

namespace format_rows {

inline constexpr std::size_t kListedCount = 29;   // the legacy rows, which the legacy lookups see
inline constexpr std::size_t kPipelineCount = 3;  // the rows after them, seen by the pipeline's lookups
inline constexpr std::size_t kEndRow = kListedCount + kPipelineCount;

using enum FormatStorage;

// The table name and the platform constant of a format, from one spelling.
#define NAMED(name) #name, D3DFMT_##name

// The one-channel and two-channel blocks of the BCn encoder.
inline constexpr BlockShape kBc4Block = {4, 4, bcn::BlockBytes(bcn::Format::kBC4)};
inline constexpr BlockShape kBc5Block = {4, 4, bcn::BlockBytes(bcn::Format::kBC5)};

// The order matters: it is the last tie-break of ChooseFormat.
// Luminance rows state luminance as equal R/G/B; bump rows put Q/W/V/U in A/R/G/B. bpp is the
// legacy figure, which the format distance compares: 16 also for the DXT rows, whose blocks
// hold 4 (DXT1) or 8 bits a pixel. The DXT block sizes are those the block codec writes.
// The pipeline rows follow the legacy ones: never substituted, never searched, and their block
// sizes are those the BCn encoder writes.
// clang-format off
inline constexpr std::array<FormatDesc, kEndRow + 1> kFormats = {{
    // name            class            bpp L  A  R   G   B   subst  search storage block                     whole lock
    {NAMED(R8G8B8),    kClassColor,     24, 0, 0, 8,  8,  8,  false, true,  Packed, {1, 1, 3},                false},
    {NAMED(A8R8G8B8),  kClassColor,     32, 0, 8, 8,  8,  8,  true,  true,  Packed, {1, 1, 4},                false},
    {NAMED(X8R8G8B8),  kClassColor,     32, 0, 0, 8,  8,  8,  true,  true,  Packed, {1, 1, 4},                false},
    {NAMED(R5G6B5),    kClassColor,     16, 0, 0, 5,  6,  5,  true,  true,  Packed, {1, 1, 2},                false},
    {NAMED(X1R5G5B5),  kClassColor,     16, 0, 0, 5,  5,  5,  true,  true,  Packed, {1, 1, 2},                false},
    {NAMED(A8P8),      kClassPalette,   16, 0, 8, 8,  8,  8,  true,  true,  Packed, {1, 1, 2},                false},
    {NAMED(P8),        kClassPalette,   8,  0, 8, 8,  8,  8,  true,  true,  Packed, {1, 1, 1},                false},
    {NAMED(A1R5G5B5),  kClassColor,     16, 0, 1, 5,  5,  5,  true,  true,  Packed, {1, 1, 2},                false},
    {NAMED(A4R4G4B4),  kClassColor,     16, 0, 4, 4,  4,  4,  true,  true,  Packed, {1, 1, 2},                false},
    {NAMED(R3G3B2),    kClassColor,     8,  0, 0, 3,  3,  2,  true,  true,  Packed, {1, 1, 1},                false},
    {NAMED(A8),        kClassColor,     8,  0, 8, 0,  0,  0,  true,  true,  Packed, {1, 1, 1},                false},
    {NAMED(A8R3G3B2),  kClassColor,     16, 0, 8, 3,  3,  2,  true,  true,  Packed, {1, 1, 2},                false},
    {NAMED(X4R4G4B4),  kClassColor,     16, 0, 0, 4,  4,  4,  true,  true,  Packed, {1, 1, 2},                false},
    {NAMED(L8),        kClassLuminance, 8,  0, 0, 8,  8,  8,  true,  true,  Packed, {1, 1, 1},                false},
    {NAMED(A8L8),      kClassLuminance, 16, 0, 8, 8,  8,  8,  true,  true,  Packed, {1, 1, 2},                false},
    {NAMED(A4L4),      kClassLuminance, 8,  0, 4, 4,  4,  4,  true,  true,  Packed, {1, 1, 1},                false},
    {NAMED(V8U8),      kClassBump,      16, 0, 0, 0,  8,  8,  true,  true,  Packed, {1, 1, 2},                false},
    {NAMED(L6V5U5),    kClassBump,      16, 6, 0, 0,  5,  5,  true,  true,  Packed, {1, 1, 2},                false},
    {NAMED(X8L8V8U8),  kClassBump,      32, 8, 0, 0,  8,  8,  true,  true,  Packed, {1, 1, 4},                false},
    {NAMED(Q8W8V8U8),  kClassBump,      32, 0, 8, 8,  8,  8,  true,  true,  Packed, {1, 1, 4},                false},
    {NAMED(V16U16),    kClassBump,      32, 0, 0, 0,  16, 16, true,  true,  Packed, {1, 1, 4},                false},
    {NAMED(W11V11U10), kClassBump,      32, 0, 0, 11, 11, 10, true,  true,  Packed, {1, 1, 4},                false},
    {NAMED(UYVY),      kClassColor,     16, 0, 0, 8,  8,  8,  false, true,  Pair,   {2, 1, 4},                true},
    {NAMED(YUY2),      kClassColor,     16, 0, 0, 8,  8,  8,  false, true,  Pair,   {2, 1, 4},                true},
    {NAMED(DXT1),      kClassColor,     16, 0, 1, 5,  6,  5,  false, true,  Block,  {4, 4, dxt::kColorBlockBytes}, true},
    {NAMED(DXT2),      kClassColor,     16, 0, 4, 5,  6,  5,  false, true,  Block,  {4, 4, dxt::kAlphaBlockBytes}, true},
    {NAMED(DXT3),      kClassColor,     16, 0, 4, 5,  6,  5,  false, true,  Block,  {4, 4, dxt::kAlphaBlockBytes}, true},
    {NAMED(DXT4),      kClassColor,     16, 0, 3, 5,  6,  5,  false, true,  Block,  {4, 4, dxt::kAlphaBlockBytes}, true},
    {NAMED(DXT5),      kClassColor,     16, 0, 3, 5,  6,  5,  false, true,  Block,  {4, 4, dxt::kAlphaBlockBytes}, true},
    // Pipeline rows.
    {"A8B8G8R8", kFormatA8B8G8R8, kClassColor, 32, 0, 8, 8, 8, 8, false, false, Packed, {1, 1, 4},  false},
    {"ATI1",     kFormatAti1,     kClassColor, 16, 0, 0, 8, 0, 0, false, false, Block,  kBc4Block,  true},
    {"ATI2",     kFormatAti2,     kClassColor, 16, 0, 0, 8, 8, 0, false, false, Block,  kBc5Block,  true},
    // End row: what an unlisted format reads as; outside the searched range.
    {"", 0,            kClassColor,     32, 0, 8, 8,  8,  8,  false, false, Packed, {1, 1, 4},                false},
}};
// clang-format on

#undef NAMED

static_assert(kFormats[kEndRow].code == 0 && !kFormats[kEndRow].searchable);

// Row of a code of the table (legacy or pipeline), for constant expressions: a code without a row
// does not compile there.
constexpr const FormatDesc& Row(std::uint32_t code) {
  for (const FormatDesc& f : kFormats)
    if (f.code == code && code != 0) return f;
  throw "format not in the table";
}

}  // namespace format_rows

}  // namespace pixel

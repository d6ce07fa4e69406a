// The format rows as compile-time data: format_table.cpp serves them at run time, and the codecs,
// the containers (DDS pixel formats and DXGI numbers, KTX2 VkFormats and data format descriptors)
// and the pipeline's block encoders read what they need from here, so no format is described twice.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "api/d3d8.h"
#include "astc/astc.h"
#include "bcn/bc6h.h"
#include "bcn/bcn.h"
#include "dxt/block_codec.h"
#include "pixel/format_table.h"

namespace pixel {

namespace format_rows {

inline constexpr std::size_t kListedCount = 29;    // the legacy rows, which the legacy lookups see
inline constexpr std::size_t kPipelineCount = 25;  // the rows after them, seen by the pipeline's lookups
inline constexpr std::size_t kEndRow = kListedCount + kPipelineCount;

using enum FormatStorage;
using enum ValueKind;
using enum DfdModel;
using enum bcn::Format;

// The table name and the platform constant of a format, from one spelling.
#define NAMED(name) #name, D3DFMT_##name

// The storage units: one pixel of 1 to 4 bytes, a pair, the legacy codec's and the BCn encoder's blocks.
inline constexpr BlockShape kPixel1 = {1, 1, 1}, kPixel2 = {1, 1, 2}, kPixel3 = {1, 1, 3}, kPixel4 = {1, 1, 4};
inline constexpr BlockShape kPairUnit = {2, 1, 4};
inline constexpr BlockShape kDxtColorBlock = {4, 4, dxt::kColorBlockBytes};
inline constexpr BlockShape kDxtAlphaBlock = {4, 4, dxt::kAlphaBlockBytes};
inline constexpr BlockShape kBc4Block = {4, 4, bcn::BlockBytes(kBC4)};
inline constexpr BlockShape kBc5Block = {4, 4, bcn::BlockBytes(kBC5)};
inline constexpr BlockShape kBc7Block = {4, 4, bcn::BlockBytes(kBC7)};
inline constexpr BlockShape kPixel8 = {1, 1, 8}, kPixel16 = {1, 1, 16};
inline constexpr BlockShape kBc6hBlock = {4, 4, bcn::kBc6hBlockBytes};

// An ASTC row: its block, its VkFormats (UNORM, SRGB and the HDR SFLOAT, which go up in the block
// sizes' order) and its descriptor (one 128-bit sample, channel 0). No DDS number names ASTC.
#define ASTC_ROW(w, h, unorm, sfloat)                                                                     \
  {                                                                                                       \
    "ASTC" #w "x" #h, AstcFormatCode(w, h), kClassColor, 16, 0, 8, 8, 8, 8, false, false, kBlock,         \
        {w, h, astc::kBlockBytes}, true, kUnorm, {}, {unorm, unorm + 1, sfloat}, {kAstc, 1, {kChannel0}}, \
        std::nullopt, false, false                                                                        \
  }

// Container numbers and descriptor facts, for the rows' second lines.
inline constexpr FormatNumbers kNoNumbers = {};
inline constexpr DfdFacts kNoDfd = {};
inline constexpr DfdFacts kRgbsdaDfd = {kRgbsda};  // samples from the channel layout
inline constexpr std::optional<BcnFormats> kNoBcn = std::nullopt;
// Channel ids of the data format descriptor: colour (or red), green (BC1: colour with alpha), alpha.
inline constexpr std::uint8_t kChannel0 = 0, kChannel1 = 1, kChannelAlpha = 15;

// The order matters: it is the last tie-break of ChooseFormat.
// Luminance rows state luminance as equal R/G/B; bump rows put Q/W/V/U in A/R/G/B. bpp is the
// legacy figure, which the format distance compares: 16 also for the FourCC rows, whose blocks
// hold 4 (DXT1) or 8 bits a pixel. The DXT block sizes are those the legacy block codec writes.
// The pipeline rows follow the legacy ones: never substituted, never searched, and their block
// sizes are those the BCn encoder writes.
// Second line of each row: the DXGI numbers of a DX10 DDS header and the VkFormats of a KTX2 file
// (plain, _SRGB; 0 where none), whose channel order is the container's name for the same memory:
// A8R8G8B8 is B8G8R8A8, luminance reads as red (and its alpha as green), the bump channels U, V, W,
// Q as R, G, B, A of the signed formats. Formats the containers name only as a video layout or with
// a padding channel have none there. Then the data format descriptor facts, the BCn encoder of a
// block row, whether colour is premultiplied by alpha, and whether the legacy DDS header can name
// the format (BC7 has no FourCC there: only the DX10 header's DXGI number names it).
// clang-format off
inline constexpr std::array<FormatDesc, kEndRow + 1> kFormats = {{
    // name            class            bpp L  A  R   G   B   subst  search storage block           whole  values
    //                 DXGI        VkFormat          descriptor                            BCn encoder              premult legacy DDS
    {NAMED(R8G8B8),    kClassColor,     24, 0, 0, 8,  8,  8,  false, true,  kPacked, kPixel3,        false, kUnorm,
                       kNoNumbers, {30, 36},         kRgbsdaDfd,                           kNoBcn,                  false, true},
    {NAMED(A8R8G8B8),  kClassColor,     32, 0, 8, 8,  8,  8,  true,  true,  kPacked, kPixel4,        false, kUnorm,
                       {87, 91},   {44, 50},         kRgbsdaDfd,                           kNoBcn,                  false, true},
    {NAMED(X8R8G8B8),  kClassColor,     32, 0, 0, 8,  8,  8,  true,  true,  kPacked, kPixel4,        false, kUnorm,
                       {88, 93},   kNoNumbers,       kNoDfd,                               kNoBcn,                  false, true},
    {NAMED(R5G6B5),    kClassColor,     16, 0, 0, 5,  6,  5,  true,  true,  kPacked, kPixel2,        false, kUnorm,
                       {85, 0},    {4, 0},           kRgbsdaDfd,                           kNoBcn,                  false, true},
    {NAMED(X1R5G5B5),  kClassColor,     16, 0, 0, 5,  5,  5,  true,  true,  kPacked, kPixel2,        false, kUnorm,
                       kNoNumbers, kNoNumbers,       kNoDfd,                               kNoBcn,                  false, true},
    {NAMED(A8P8),      kClassPalette,   16, 0, 8, 8,  8,  8,  true,  true,  kPacked, kPixel2,        false, kUnorm,
                       kNoNumbers, kNoNumbers,       kNoDfd,                               kNoBcn,                  false, true},
    {NAMED(P8),        kClassPalette,   8,  0, 8, 8,  8,  8,  true,  true,  kPacked, kPixel1,        false, kUnorm,
                       kNoNumbers, kNoNumbers,       kNoDfd,                               kNoBcn,                  false, true},
    {NAMED(A1R5G5B5),  kClassColor,     16, 0, 1, 5,  5,  5,  true,  true,  kPacked, kPixel2,        false, kUnorm,
                       {86, 0},    {8, 0},           kRgbsdaDfd,                           kNoBcn,                  false, true},
    {NAMED(A4R4G4B4),  kClassColor,     16, 0, 4, 4,  4,  4,  true,  true,  kPacked, kPixel2,        false, kUnorm,
                       {115, 0},   {1000340000, 0},  kRgbsdaDfd,                           kNoBcn,                  false, true},
    {NAMED(R3G3B2),    kClassColor,     8,  0, 0, 3,  3,  2,  true,  true,  kPacked, kPixel1,        false, kUnorm,
                       kNoNumbers, kNoNumbers,       kNoDfd,                               kNoBcn,                  false, true},
    {NAMED(A8),        kClassColor,     8,  0, 8, 0,  0,  0,  true,  true,  kPacked, kPixel1,        false, kUnorm,
                       {65, 0},    {1000470001, 0},  kRgbsdaDfd,                           kNoBcn,                  false, true},
    {NAMED(A8R3G3B2),  kClassColor,     16, 0, 8, 3,  3,  2,  true,  true,  kPacked, kPixel2,        false, kUnorm,
                       kNoNumbers, kNoNumbers,       kNoDfd,                               kNoBcn,                  false, true},
    {NAMED(X4R4G4B4),  kClassColor,     16, 0, 0, 4,  4,  4,  true,  true,  kPacked, kPixel2,        false, kUnorm,
                       kNoNumbers, kNoNumbers,       kNoDfd,                               kNoBcn,                  false, true},
    {NAMED(L8),        kClassLuminance, 8,  0, 0, 8,  8,  8,  true,  true,  kPacked, kPixel1,        false, kUnorm,
                       {61, 0},    {9, 0},           kRgbsdaDfd,                           kNoBcn,                  false, true},
    {NAMED(A8L8),      kClassLuminance, 16, 0, 8, 8,  8,  8,  true,  true,  kPacked, kPixel2,        false, kUnorm,
                       {49, 0},    {16, 0},          kRgbsdaDfd,                           kNoBcn,                  false, true},
    {NAMED(A4L4),      kClassLuminance, 8,  0, 4, 4,  4,  4,  true,  true,  kPacked, kPixel1,        false, kUnorm,
                       kNoNumbers, kNoNumbers,       kNoDfd,                               kNoBcn,                  false, true},
    {NAMED(V8U8),      kClassBump,      16, 0, 0, 0,  8,  8,  true,  true,  kPacked, kPixel2,        false, kSnorm,
                       {51, 0},    {17, 0},          kRgbsdaDfd,                           kNoBcn,                  false, true},
    {NAMED(L6V5U5),    kClassBump,      16, 6, 0, 0,  5,  5,  true,  true,  kPacked, kPixel2,        false, kSnorm,
                       kNoNumbers, kNoNumbers,       kNoDfd,                               kNoBcn,                  false, true},
    {NAMED(X8L8V8U8),  kClassBump,      32, 8, 0, 0,  8,  8,  true,  true,  kPacked, kPixel4,        false, kSnorm,
                       kNoNumbers, kNoNumbers,       kNoDfd,                               kNoBcn,                  false, true},
    {NAMED(Q8W8V8U8),  kClassBump,      32, 0, 8, 8,  8,  8,  true,  true,  kPacked, kPixel4,        false, kSnorm,
                       {31, 0},    {38, 0},          kRgbsdaDfd,                           kNoBcn,                  false, true},
    {NAMED(V16U16),    kClassBump,      32, 0, 0, 0,  16, 16, true,  true,  kPacked, kPixel4,        false, kSnorm,
                       {37, 0},    {78, 0},          kRgbsdaDfd,                           kNoBcn,                  false, true},
    {NAMED(W11V11U10), kClassBump,      32, 0, 0, 11, 11, 10, true,  true,  kPacked, kPixel4,        false, kSnorm,
                       kNoNumbers, kNoNumbers,       kNoDfd,                               kNoBcn,                  false, true},
    {NAMED(UYVY),      kClassColor,     16, 0, 0, 8,  8,  8,  false, true,  kPair,   kPairUnit,      true,  kUnorm,
                       kNoNumbers, kNoNumbers,       kNoDfd,                               kNoBcn,                  false, true},
    {NAMED(YUY2),      kClassColor,     16, 0, 0, 8,  8,  8,  false, true,  kPair,   kPairUnit,      true,  kUnorm,
                       {107, 0},   kNoNumbers,       kNoDfd,                               kNoBcn,                  false, true},
    {NAMED(DXT1),      kClassColor,     16, 0, 1, 5,  6,  5,  false, true,  kBlock,  kDxtColorBlock, true,  kUnorm,
                       {71, 72},   {133, 134},       {kBc1a, 1, {kChannel1}},              BcnFormats{kBC1, kBC1a}, false, true},
    {NAMED(DXT2),      kClassColor,     16, 0, 4, 5,  6,  5,  false, true,  kBlock,  kDxtAlphaBlock, true,  kUnorm,
                       {74, 75},   {135, 136},       {kBc2, 2, {kChannelAlpha, kChannel0}}, BcnFormats{kBC2, kBC2},  true,  true},
    {NAMED(DXT3),      kClassColor,     16, 0, 4, 5,  6,  5,  false, true,  kBlock,  kDxtAlphaBlock, true,  kUnorm,
                       {74, 75},   {135, 136},       {kBc2, 2, {kChannelAlpha, kChannel0}}, BcnFormats{kBC2, kBC2},  false, true},
    {NAMED(DXT4),      kClassColor,     16, 0, 3, 5,  6,  5,  false, true,  kBlock,  kDxtAlphaBlock, true,  kUnorm,
                       {77, 78},   {137, 138},       {kBc3, 2, {kChannelAlpha, kChannel0}}, BcnFormats{kBC3, kBC3},  true,  true},
    {NAMED(DXT5),      kClassColor,     16, 0, 3, 5,  6,  5,  false, true,  kBlock,  kDxtAlphaBlock, true,  kUnorm,
                       {77, 78},   {137, 138},       {kBc3, 2, {kChannelAlpha, kChannel0}}, BcnFormats{kBC3, kBC3},  false, true},
    // Pipeline rows.
    {"A8B8G8R8", kFormatA8B8G8R8, kClassColor, 32, 0, 8, 8, 8, 8, false, false, kPacked, kPixel4,  false, kUnorm,
                       {28, 29},   {37, 43},         kRgbsdaDfd,                           kNoBcn,                  false, true},
    {"ATI1",     kFormatAti1,     kClassColor, 16, 0, 0, 8, 0, 0, false, false, kBlock,  kBc4Block, true,  kUnorm,
                       {80, 0},    {139, 0},         {kBc4, 1, {kChannel0}},               BcnFormats{kBC4, kBC4},  false, true},
    {"ATI2",     kFormatAti2,     kClassColor, 16, 0, 0, 8, 8, 0, false, false, kBlock,  kBc5Block, true,  kUnorm,
                       {83, 0},    {141, 0},         {kBc5, 2, {kChannel0, kChannel1}},    BcnFormats{kBC5, kBC5},  false, true},
    {"BC7",      kFormatBc7,      kClassColor, 16, 0, 8, 8, 8, 8, false, false, kBlock,  kBc7Block, true,  kUnorm,
                       {98, 99},   {145, 146},       {kBc7, 1, {kChannel0}},               BcnFormats{kBC7, kBC7},  false, false},
    // Float and 16-bit rows: written by their float codecs (pixel/float_texel_codecs.h) and the BC6H
    // encoder, named by the DX10 header only.
    {"RGBA16F",  kFormatRgba16f,  kClassColor, 64, 0, 16, 16, 16, 16, false, false, kPacked, kPixel8, false, kSfloat,
                       {10, 0},    {97, 0},          kRgbsdaDfd,                           kNoBcn,                  false, false},
    {"RGBA32F",  kFormatRgba32f,  kClassColor, 128, 0, 32, 32, 32, 32, false, false, kPacked, kPixel16, false, kSfloat,
                       {2, 0},     {109, 0},         kRgbsdaDfd,                           kNoBcn,                  false, false},
    {"R11G11B10F", kFormatR11G11B10f, kClassColor, 32, 0, 0, 11, 11, 10, false, false, kPacked, kPixel4, false, kUfloat,
                       {26, 0},    {122, 0},         kRgbsdaDfd,                           kNoBcn,                  false, false},
    {"RGB9E5",   kFormatRgb9e5,   kClassColor, 32, 0, 0, 9, 9, 9, false, false, kPacked, kPixel4,  false, kUfloat,
                       {67, 0},    {123, 0},         kRgbsdaDfd,                           kNoBcn,                  false, false},
    {"BC6H",     kFormatBc6h,     kClassColor, 16, 0, 0, 16, 16, 16, false, false, kBlock, kBc6hBlock, true, kUfloat,
                       {95, 0},    {143, 0},         {kBc6h, 1, {kChannel0}},              kNoBcn,                  false, false},
    {"BC6H_SF",  kFormatBc6hSf,   kClassColor, 16, 0, 0, 16, 16, 16, false, false, kBlock, kBc6hBlock, true, kSfloat,
                       {96, 0},    {144, 0},         {kBc6h, 1, {kChannel0}},              kNoBcn,                  false, false},
    {"RGBA16",   kFormatRgba16,   kClassColor, 64, 0, 16, 16, 16, 16, false, false, kPacked, kPixel8, false, kUnorm,
                       {11, 0},    {91, 0},          kRgbsdaDfd,                           kNoBcn,                  false, false},
    // ASTC rows: encoded and decoded by the astc layer, not the BCn encoder.
    ASTC_ROW(4, 4, 157, 1000066000),   ASTC_ROW(5, 4, 159, 1000066001),   ASTC_ROW(5, 5, 161, 1000066002),
    ASTC_ROW(6, 5, 163, 1000066003),   ASTC_ROW(6, 6, 165, 1000066004),   ASTC_ROW(8, 5, 167, 1000066005),
    ASTC_ROW(8, 6, 169, 1000066006),   ASTC_ROW(8, 8, 171, 1000066007),   ASTC_ROW(10, 5, 173, 1000066008),
    ASTC_ROW(10, 6, 175, 1000066009),  ASTC_ROW(10, 8, 177, 1000066010),  ASTC_ROW(10, 10, 179, 1000066011),
    ASTC_ROW(12, 10, 181, 1000066012), ASTC_ROW(12, 12, 183, 1000066013),
    // End row: what an unlisted format reads as; outside the searched range.
    {"", 0,            kClassColor,     32, 0, 8, 8,  8,  8,  false, false, kPacked, kPixel4,        false, kUnorm,
                       kNoNumbers, kNoNumbers,       kNoDfd,                               kNoBcn,                  false, true},
}};
// clang-format on

#undef NAMED
#undef ASTC_ROW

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

// The BCn encoder format (bcn/) that writes each block-compressed row of the format table: the
// texture pipeline compresses with the encoder of quality levels, while the loader keeps the legacy
// block codec (dxt/). The encoder keeps its own dispatch; this table only names its format, and the
// checks below hold both sides to the same block sizes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>

#include "api/d3d8.h"
#include "bcn/bcn.h"
#include "pixel/format_rows.h"
#include "pixel/format_table.h"

namespace pixel {

struct BlockEncoding {
  std::uint32_t code;
  bcn::Format opaque;       // for surfaces whose alpha is 1 everywhere
  bcn::Format translucent;  // for surfaces with alpha below 1 (DXT1 keeps 1-bit alpha: BC1a)
  bool premultiplied;       // the format holds colour multiplied by alpha (DXT2, DXT4)
};

// clang-format off
inline constexpr BlockEncoding kBlockEncodings[] = {
    // code        opaque              translucent          premultiplied
    {D3DFMT_DXT1, bcn::Format::kBC1, bcn::Format::kBC1a, false},
    {D3DFMT_DXT2, bcn::Format::kBC2, bcn::Format::kBC2,  true},
    {D3DFMT_DXT3, bcn::Format::kBC2, bcn::Format::kBC2,  false},
    {D3DFMT_DXT4, bcn::Format::kBC3, bcn::Format::kBC3,  true},
    {D3DFMT_DXT5, bcn::Format::kBC3, bcn::Format::kBC3,  false},
    {kFormatAti1, bcn::Format::kBC4, bcn::Format::kBC4,  false},
    {kFormatAti2, bcn::Format::kBC5, bcn::Format::kBC5,  false},
};
// clang-format on

// The encoding of a block format, or null for a format that is not block-compressed.
constexpr const BlockEncoding* FindBlockEncoding(std::uint32_t code) {
  for (const BlockEncoding& encoding : kBlockEncodings)
    if (encoding.code == code) return &encoding;
  return nullptr;
}

namespace block_encoding_checks {

// Every block row of the table has an encoding whose blocks are the row's 4x4 blocks of its bytes.
constexpr bool EveryBlockRowMatchesItsEncoder() {
  for (const FormatDesc& row : format_rows::kFormats) {
    if (row.storage != FormatStorage::Block) continue;
    const BlockEncoding* encoding = FindBlockEncoding(row.code);
    if (encoding == nullptr || row.block.width != 4 || row.block.height != 4) return false;
    if (row.block.bytes != bcn::BlockBytes(encoding->opaque) ||
        row.block.bytes != bcn::BlockBytes(encoding->translucent))
      return false;
  }
  return true;
}
static_assert(EveryBlockRowMatchesItsEncoder(), "a block row and its BCn encoder disagree on the block");

constexpr std::size_t BlockRowCount() {
  std::size_t count = 0;
  for (const FormatDesc& row : format_rows::kFormats) count += row.storage == FormatStorage::Block ? 1 : 0;
  return count;
}
static_assert(std::size(kBlockEncodings) == BlockRowCount(), "one encoding per block row");

}  // namespace block_encoding_checks

}  // namespace pixel

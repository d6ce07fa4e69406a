// CreatePixelCodec: the one place that maps a format code to its codec, for every row of the table.
#include <algorithm>
#include <limits>

#include "pixel/block_surface_codec.h"
#include "pixel/float_texel_codecs.h"
#include "pixel/format_rows.h"
#include "pixel/pixel_codec.h"
#include "pixel/plain_codecs.h"
#include "pixel/yuv_codec.h"

namespace pixel {

namespace {

constexpr std::uint32_t WidestPixelBytes(std::size_t first, std::size_t last) {
  std::uint32_t widest = 0;
  for (std::size_t i = first; i < last; ++i) {
    const BlockShape& unit = format_rows::kFormats[i].block;
    widest = std::max(widest, (unit.bytes + unit.width - 1) / unit.width);
  }
  return widest;
}

// Boxes of the legacy formats are held to their widest pixel (4 bytes), as they always were; a
// wider pixel of a pipeline row holds its own boxes to its own width.
constexpr std::uint32_t kLegacyWidestPixelBytes = WidestPixelBytes(0, format_rows::kListedCount);
static_assert(kLegacyWidestPixelBytes == 4);

// An inverted work box would give a wrapped-around width; a row wider than 2^31 bytes cannot be
// addressed with the codecs' signed pitches.
bool IsSoundBox(const PixelBox& box, const FormatDesc& row) {
  if (box.right < box.left || box.bottom < box.top || box.back < box.front) return false;
  const std::uint32_t pixelBytes =
      std::max(kLegacyWidestPixelBytes, (row.block.bytes + row.block.width - 1) / row.block.width);
  const std::uint64_t rowBytes = std::uint64_t(box.right - box.left) * pixelBytes;
  return rowBytes <= std::uint64_t(std::numeric_limits<std::int32_t>::max());
}

// Formats whose pixels come in pairs get the YUV codec, those in blocks the block surface codec.
CodecMaker FindMaker(const FormatDesc& row) {
  switch (row.storage) {
    case FormatStorage::kPacked: {
      const CodecMaker plain = PlainCodecMaker(row.code);
      return plain != nullptr ? plain : FloatTexelCodecMaker(row.code);
    }
    case FormatStorage::kPair: return &MakeYuvCodec;
    case FormatStorage::kBlock: return &MakeBlockSurfaceCodec;
  }
  return nullptr;
}

}  // namespace

std::unique_ptr<PixelCodec> CreatePixelCodec(const PixelBox& box) {
  const FormatDesc* row = FindAnyFormat(box.format);
  if (row == nullptr || !IsSoundBox(box, *row)) return nullptr;
  CodecMaker make = FindMaker(*row);
  return make ? make(box) : nullptr;
}

}  // namespace pixel

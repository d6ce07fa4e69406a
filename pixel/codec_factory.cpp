// CreatePixelCodec: the one place that maps a format code to its codec.
#include <limits>

#include "pixel/dxt_codec.h"
#include "pixel/format_rows.h"
#include "pixel/pixel_codec.h"
#include "pixel/plain_codecs.h"
#include "pixel/yuv_codec.h"

namespace pixel {

namespace {

constexpr std::uint32_t WidestPackedPixelBytes() {
  std::uint32_t widest = 0;
  for (const FormatDesc& row : format_rows::kFormats)
    if (row.storage == FormatStorage::Packed && row.block.bytes > widest) widest = row.block.bytes;
  return widest;
}

// An inverted work box would give a wrapped-around width; a row wider than 2^31 bytes cannot be
// addressed with the codecs' signed pitches.
bool IsSoundBox(const PixelBox& box) {
  if (box.right < box.left || box.bottom < box.top || box.back < box.front) return false;
  const std::uint64_t rowBytes = std::uint64_t(box.right - box.left) * WidestPackedPixelBytes();
  return rowBytes <= std::uint64_t(std::numeric_limits<std::int32_t>::max());
}

// Formats whose pixels come in pairs get the YUV codec, those in 4x4 blocks the DXT codec.
CodecMaker FindMaker(std::uint32_t code) {
  switch (LookupFormat(code).storage) {
    case FormatStorage::Packed: return PlainCodecMaker(code);
    case FormatStorage::Pair: return &MakeYuvCodec;
    case FormatStorage::Block: return &MakeDxtCodec;
  }
  return nullptr;
}

}  // namespace

std::unique_ptr<PixelCodec> CreatePixelCodec(const PixelBox& box) {
  if (!IsSoundBox(box)) return nullptr;
  CodecMaker make = FindMaker(box.format);
  return make ? make(box) : nullptr;
}

}  // namespace pixel

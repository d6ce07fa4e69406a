// CreatePixelCodec: the one place that maps a format code to its codec.
#include <array>
#include <limits>

#include "pixel/dxt_codec.h"
#include "pixel/pixel_codec.h"
#include "pixel/plain_codecs.h"
#include "pixel/yuv_codec.h"
#include "api/d3d8.h"

namespace {

struct BlockMaker {
  std::uint32_t code;
  CodecMaker make;
};

// Formats whose pixels come in pairs (YUV) or 4x4 blocks (DXT).
constexpr std::array<BlockMaker, 7> kBlockMakers = {{
    {D3DFMT_UYVY, &MakeYuvCodec},
    {D3DFMT_YUY2, &MakeYuvCodec},
    {D3DFMT_DXT1, &MakeDxtCodec},
    {D3DFMT_DXT2, &MakeDxtCodec},
    {D3DFMT_DXT3, &MakeDxtCodec},
    {D3DFMT_DXT4, &MakeDxtCodec},
    {D3DFMT_DXT5, &MakeDxtCodec},
}};

// An inverted work box would give a wrapped-around width; a row wider than 2^31 bytes cannot be
// addressed with the codecs' signed pitches.
bool IsSoundBox(const PixelBox& box) {
  if (box.right < box.left || box.bottom < box.top || box.back < box.front) return false;
  const std::uint64_t rowBytes = std::uint64_t(box.right - box.left) * 4;  // 4: the widest plain pixel
  return rowBytes <= std::uint64_t(std::numeric_limits<std::int32_t>::max());
}

CodecMaker FindMaker(std::uint32_t code) {
  if (CodecMaker plain = PlainCodecMaker(code)) return plain;
  for (const BlockMaker& m : kBlockMakers)
    if (m.code == code) return m.make;
  return nullptr;
}

}  // namespace

std::unique_ptr<PixelCodec> CreatePixelCodec(const PixelBox& box) {
  if (!IsSoundBox(box)) return nullptr;
  CodecMaker make = FindMaker(box.format);
  return make ? make(box) : nullptr;
}

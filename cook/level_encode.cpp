#include "cook/level_encode.h"

#include <memory>

#include "cook/byte_layouts.h"
#include "cook/checked_size.h"
#include "cook/cook_error.h"
#include "cook/record_decode.h"
#include "pixel/format_table.h"
#include "pixel/pixel_codec.h"

namespace cook {

namespace {

struct ClassRefusal {
  pixel::FormatClass formatClass;
  const char* why;
};

constexpr ClassRefusal kClassRefusals[] = {
    {pixel::kClassPalette, "is a palette format, and cook does not choose palettes"},
    {pixel::kClassBump, "is a bump format, and colour does not become signed data"},
};

constexpr float kInv255 = 1.0f / 255.0f;

const pixel::FormatDesc& RowOf(std::uint32_t format) {
  const pixel::FormatDesc* row = pixel::FindAnyFormat(format);
  if (row == nullptr) throw CookError("encode: format " + std::to_string(format) + " is not in the format table");
  return *row;
}

EncodedLevel Allocate(const Rgba8Surface& level, const pixel::FormatDesc& row) {
  if (level.empty()) throw CookError("encode: a level without slices");
  for (const Rgba8Image& slice : level) {
    CheckRgba8Image(slice);
    if (slice.width != level[0].width || slice.height != level[0].height)
      throw CookError("encode: slices of different sizes");
  }
  EncodedLevel out;
  out.width = level[0].width, out.height = level[0].height, out.depth = static_cast<std::uint32_t>(level.size());
  // Within 2^16 pixels a side, a storage row fits 32 bits.
  out.pitch = static_cast<std::uint32_t>(pixel::StorageRowBytes(row, out.width));
  out.slicePitch = CheckedMultiply(out.pitch, pixel::StorageRows(row, out.height), "encoded level");
  out.bytes.resize(CheckedMultiply(out.slicePitch, out.depth, "encoded level"));
  return out;
}

void EncodeBlocks(const Rgba8Surface& level, const pixel::BcnFormats& blocks, const LevelEncoding& encoding,
                  EncodedLevel& out) {
  const bcn::Format format = encoding.translucent ? blocks.translucent : blocks.opaque;
  for (std::size_t z = 0; z < level.size(); ++z) {
    const Rgba8Image& slice = level[z];
    const std::string error =
        bcn::EncodeImage({slice.bytes.data(), slice.width, slice.height, std::size_t(slice.width) * 4}, format,
                         encoding.blocks, out.bytes.data() + z * out.slicePitch, out.slicePitch);
    if (!error.empty()) throw CookError("encode: " + error);
  }
}

void ShuffleBytes(const Rgba8Surface& level, const ByteLayout& layout, EncodedLevel& out) {
  for (std::size_t z = 0; z < level.size(); ++z) {
    const std::uint8_t* in = level[z].bytes.data();
    for (std::uint32_t y = 0; y < out.height; ++y) {
      std::uint8_t* p = out.bytes.data() + z * out.slicePitch + std::size_t(y) * out.pitch;
      for (std::uint32_t x = 0; x < out.width; ++x, in += 4, p += layout.bytes) {
        p[layout.red] = in[0];
        p[layout.green] = in[1];
        p[layout.blue] = in[2];
        if (layout.alpha != ByteLayout::kNone) p[layout.alpha] = in[3];
      }
    }
  }
}

void EncodeThroughCodec(const Rgba8Surface& level, std::uint32_t format, EncodedLevel& out) {
  std::vector<pixel::ColorValue> row(out.width);
  for (std::size_t z = 0; z < level.size(); ++z) {
    pixel::PixelBox box;
    box.bits = out.bytes.data() + z * out.slicePitch;
    box.format = format;
    box.rowPitch = out.pitch;
    box.extentRight = box.right = out.width;
    box.extentBottom = box.bottom = out.height;
    box.extentBack = box.back = 1;
    const std::unique_ptr<pixel::PixelCodec> codec = pixel::CreatePixelCodec(box);
    if (codec == nullptr) throw CookError("encode: no codec for format " + std::to_string(format));
    const std::uint8_t* in = level[z].bytes.data();
    for (std::uint32_t y = 0; y < out.height; ++y) {
      for (pixel::ColorValue& c : row) {
        c = {in[0] * kInv255, in[1] * kInv255, in[2] * kInv255, in[3] * kInv255};
        in += 4;
      }
      codec->EncodeRow(y, 0, row.data());
    }
  }
}

EncodedLevel Encode(const Rgba8Surface& level, const LevelEncoding& encoding, bool shuffles) {
  if (const std::string why = WhyNotEncodable(encoding.format); !why.empty()) throw CookError("encode: " + why);
  EncodedLevel out = Allocate(level, RowOf(encoding.format));
  if (const std::optional<pixel::BcnFormats>& blocks = RowOf(encoding.format).bcn) {
    EncodeBlocks(level, *blocks, encoding, out);
  } else if (const ByteLayout* layout = FindByteLayout(encoding.format);
             layout != nullptr && (shuffles || pixel::FormatName(encoding.format).empty())) {
    ShuffleBytes(level, *layout, out);
  } else {
    EncodeThroughCodec(level, encoding.format, out);
  }
  return out;
}

}  // namespace

std::string WhyNotEncodable(std::uint32_t format) {
  const pixel::FormatDesc* row = pixel::FindAnyFormat(format);
  if (row == nullptr) return "format " + std::to_string(format) + " is not in the format table";
  const std::string name(row->name);
  for (const ClassRefusal& refusal : kClassRefusals)
    if (row->formatClass == refusal.formatClass) return name + " " + refusal.why;
  if (row->storage == pixel::FormatStorage::kPair) return name + " is a YUV video layout, not a texture format";
  return {};
}

EncodedLevel EncodeLevel(const Rgba8Surface& level, const LevelEncoding& encoding) {
  return Encode(level, encoding, true);
}

EncodedLevel EncodeLevelThroughCodecs(const Rgba8Surface& level, const LevelEncoding& encoding) {
  return Encode(level, encoding, false);
}

Rgba8Image DecodeLevelSlice(const EncodedLevel& level, std::uint32_t format, std::uint32_t z) {
  if (z >= level.depth) throw CookError("decode: no slice " + std::to_string(z));
  imageio::LoadedImage record;  // points into the level's bytes, owns nothing
  record.format = static_cast<std::int32_t>(format);
  record.pixels = const_cast<std::uint8_t*>(level.bytes.data() + z * level.slicePitch);  // only read
  record.pitch = level.pitch;
  record.right = static_cast<std::int32_t>(level.width);
  record.bottom = static_cast<std::int32_t>(level.height);
  return DecodeRecord(record);
}

}  // namespace cook

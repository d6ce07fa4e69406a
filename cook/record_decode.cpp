#include "cook/record_decode.h"

#include <memory>
#include <string>
#include <vector>

#include "cook/byte_layouts.h"
#include "cook/cook_error.h"
#include "cook/srgb.h"
#include "pixel/format_table.h"
#include "pixel/pixel_codec.h"

namespace cook {

namespace {

std::uint32_t Width(const imageio::LoadedImage& r) { return static_cast<std::uint32_t>(r.right - r.left); }
std::uint32_t Height(const imageio::LoadedImage& r) { return static_cast<std::uint32_t>(r.bottom - r.top); }

Rgba8Image Allocate(const imageio::LoadedImage& record) {
  if (record.right < record.left || record.bottom < record.top) throw CookError("image: its rectangle is inverted");
  Rgba8Image image;
  ResizeRgba8Image(image, Width(record), Height(record));
  return image;
}

std::string FormatText(std::int32_t format) {
  const pixel::FormatDesc* row = pixel::FindAnyFormat(static_cast<std::uint32_t>(format));
  return row != nullptr ? std::string(row->name) : "format " + std::to_string(format);
}

void ShuffleBytes(const imageio::LoadedImage& record, const ByteLayout& layout, Rgba8Image& image) {
  for (std::uint32_t y = 0; y < image.height; ++y) {
    const std::uint8_t* in =
        record.pixels + std::size_t(record.top + y) * record.pitch + std::size_t(record.left) * layout.bytes;
    std::uint8_t* out = image.bytes.data() + std::size_t(y) * image.width * 4;
    for (std::uint32_t x = 0; x < image.width; ++x, in += layout.bytes, out += 4) {
      out[0] = in[layout.red];
      out[1] = in[layout.green];
      out[2] = in[layout.blue];
      out[3] = layout.alpha == ByteLayout::kNone ? 255 : in[layout.alpha];
    }
  }
}

// Block formats the pixel codecs do not know: the BCn decoder over the whole block rows.
void DecodeBlocks(const imageio::LoadedImage& record, bcn::Format format, Rgba8Image& image) {
  if (record.left % 4 != 0 || record.top % 4 != 0)
    throw CookError("image: a block image's rectangle starts inside a block");
  const std::uint32_t blockBytes = bcn::BlockBytes(format);
  std::uint8_t block[64];
  for (std::uint32_t by = 0; by < (image.height + 3) / 4; ++by) {
    const std::uint8_t* row =
        record.pixels + std::size_t(record.top / 4 + by) * record.pitch + std::size_t(record.left / 4) * blockBytes;
    for (std::uint32_t bx = 0; bx < (image.width + 3) / 4; ++bx) {
      bcn::DecodeBlock(format, row + std::size_t(bx) * blockBytes, block);
      for (std::uint32_t y = 0; y < 4 && by * 4 + y < image.height; ++y)
        for (std::uint32_t x = 0; x < 4 && bx * 4 + x < image.width; ++x)
          std::copy_n(block + (y * 4 + x) * 4, 4,
                      image.bytes.data() + (std::size_t(by * 4 + y) * image.width + bx * 4 + x) * 4);
    }
  }
}

void DecodeThroughCodec(const imageio::LoadedImage& record, Rgba8Image& image) {
  pixel::PixelBox box;
  box.bits = record.pixels;
  box.format = static_cast<std::uint32_t>(record.format);
  box.rowPitch = record.pitch;
  box.left = static_cast<std::uint32_t>(record.left);
  box.top = static_cast<std::uint32_t>(record.top);
  box.right = static_cast<std::uint32_t>(record.right);
  box.bottom = static_cast<std::uint32_t>(record.bottom);
  box.back = 1;
  box.palette = record.palette;
  const std::unique_ptr<pixel::PixelCodec> codec = pixel::CreatePixelCodec(box);
  if (codec == nullptr || codec->valueKind != pixel::ValueKind::kUnorm)
    throw CookError("image: " + FormatText(record.format) + " does not decode to colour");
  std::vector<pixel::ColorValue> row(image.width);
  for (std::uint32_t y = 0; y < image.height; ++y) {
    codec->DecodeRow(y, 0, row.data());
    std::uint8_t* out = image.bytes.data() + std::size_t(y) * image.width * 4;
    for (const pixel::ColorValue& c : row) {
      *out++ = UnitToByte(c.r);
      *out++ = UnitToByte(c.g);
      *out++ = UnitToByte(c.b);
      *out++ = UnitToByte(c.a);
    }
  }
}

}  // namespace

Rgba8Image DecodeRecordThroughCodecs(const imageio::LoadedImage& record) {
  Rgba8Image image = Allocate(record);
  DecodeThroughCodec(record, image);
  return image;
}

Rgba8Image DecodeRecord(const imageio::LoadedImage& record) {
  Rgba8Image image = Allocate(record);
  const auto code = static_cast<std::uint32_t>(record.format);
  const pixel::FormatDesc* row = pixel::FindAnyFormat(code);
  const pixel::BcnFormats* blocks = row != nullptr && row->bcn ? &*row->bcn : nullptr;
  const bool hasCodec = !pixel::FormatName(code).empty();  // every legacy row has a codec
  if (const ByteLayout* layout = FindByteLayout(code)) {
    ShuffleBytes(record, *layout, image);
  } else if (blocks != nullptr && !hasCodec) {
    DecodeBlocks(record, blocks->opaque, image);
  } else {
    DecodeThroughCodec(record, image);
  }
  return image;
}

Rgba8Texture TextureFromImage(const imageio::LoadedImage& image) {
  Rgba8Texture texture;
  for (const imageio::LoadedImage* face = &image; face != nullptr; face = face->nextFace)
    texture.faces.push_back({DecodeRecord(*face)});
  if (texture.faces.size() == kCubeFaces) {
    texture.shape = TextureShape::kCube;
  } else if (texture.faces.size() != 1) {
    throw CookError("image: " + std::to_string(texture.faces.size()) + " faces are neither a texture nor a cube map");
  }
  CheckTexture(texture);
  return texture;
}

bool IsTranslucent(const Rgba8Texture& texture) {
  for (const Rgba8Surface& face : texture.faces)
    for (const Rgba8Image& slice : face)
      for (std::size_t i = 3; i < slice.bytes.size(); i += 4)
        if (slice.bytes[i] != 255) return true;
  return false;
}

}  // namespace cook

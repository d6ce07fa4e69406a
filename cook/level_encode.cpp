/*
 * Encodes 8-bit or float levels into a format from the pixel format table, and decodes slices
 * back. Encoders first ask WhyNotEncodable, and decoders check the slice index. Allocate sizes one
 * buffer of depth slices from the format row's storage rows, and SliceBox hands each slice's part
 * of it to the pixel doors. Their error strings are rethrown as CookError.
 */
#include "cook/level_encode.h"

#include "cook/checked_size.h"
#include "cook/cook_error.h"
#include "pixel/format_table.h"
#include "pixel/pixel_box.h"
#include "pixel/rgba_doors.h"

namespace cook {

namespace {

struct ClassRefusal {
  pixel::FormatClass formatClass;
  const char* why;
};

// WhyNotEncodable refuses a format whose class appears in this table, using the sentence beside
// it.
constexpr ClassRefusal kClassRefusals[] = {
    {pixel::kClassPalette, "is a palette format, and cook does not choose palettes"},
    {pixel::kClassBump, "is a bump format, and colour does not become signed data"},
};

const pixel::FormatDesc& RowOf(std::uint32_t format) {
  const pixel::FormatDesc* row = pixel::FindAnyFormat(format);
  if (row == nullptr) throw CookError("encode: format " + std::to_string(format) + " is not in the format table");
  return *row;
}

template <class Slice>
EncodedLevel Allocate(const std::vector<Slice>& level, const pixel::FormatDesc& row) {
  if (level.empty()) throw CookError("encode: a level without slices");
  for (const Slice& slice : level) {
    CheckSlice(slice);
    // Every slice must match the first, since one pitch and one slicePitch serve the whole level.
    if (WidthOf(slice) != WidthOf(level[0]) || HeightOf(slice) != HeightOf(level[0]))
      throw CookError("encode: slices of different sizes");
  }
  EncodedLevel out;
  out.width = WidthOf(level[0]), out.height = HeightOf(level[0]), out.depth = static_cast<std::uint32_t>(level.size());
  // Within 2^16 pixels a side, a storage row fits 32 bits.
  out.pitch = static_cast<std::uint32_t>(pixel::StorageRowBytes(row, out.width));
  // For a block format a storage row is a row of blocks, so slicePitch counts block rows rather
  // than pixel rows; CheckedMultiply throws rather than wraps when a level is too large.
  out.slicePitch = CheckedMultiply(out.pitch, pixel::StorageRows(row, out.height), "encoded level");
  out.bytes.resize(CheckedMultiply(out.slicePitch, out.depth, "encoded level"));
  return out;
}

// Slice z of the level as a box over its storage rows.
pixel::PixelBox SliceBox(const EncodedLevel& level, std::uint32_t format, std::uint32_t z) {
  // Slice z starts z * slicePitch bytes into the buffer, since the slices are packed with no gap.
  auto* slice = const_cast<std::uint8_t*>(level.bytes.data() + z * level.slicePitch);  // decoders only read it
  return pixel::SurfaceBox(slice, format, level.pitch, level.width, level.height);
}

// A plain format with one bit of alpha rounds alpha / 255 to the nearest bit, which is a threshold of
// 128; another threshold is applied to a copy of the slice before its codec sees it.
constexpr std::uint8_t kRoundedAlphaThreshold = 128;

const Rgba8Image& WithAlphaThreshold(const Rgba8Image& slice, const pixel::FormatDesc& row, std::uint8_t threshold,
                                     Rgba8Image& copy) {
  // Block formats and formats without exactly one alpha bit get the slice unchanged, as does the
  // default threshold, which the codec's own rounding already gives.
  if (row.alphaBits != 1 || row.storage == pixel::FormatStorage::kBlock || threshold == kRoundedAlphaThreshold)
    return slice;
  copy = slice;
  // With threshold 200, alpha 180 becomes 0 and 210 becomes 255; copy belongs to the caller, so
  // the returned reference lives as long as it does.
  for (std::size_t alpha = 3; alpha < copy.bytes.size(); alpha += 4) copy.bytes[alpha] = copy.bytes[alpha] >= threshold ? 255 : 0;
  return copy;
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
  // Checked first, so an unknown or refused format throws with WhyNotEncodable's sentence before
  // anything is allocated.
  if (const std::string why = WhyNotEncodable(encoding.format); !why.empty()) throw CookError("encode: " + why);
  const pixel::FormatDesc& row = RowOf(encoding.format);
  EncodedLevel out = Allocate(level, row);
  // Only the 8-bit path passes srgb and normalMap on; the float path's encoding carries just
  // blocks and translucent.
  const pixel::BcnEncoding blocks{encoding.blocks, encoding.translucent, encoding.srgb, encoding.normalMap};
  for (std::uint32_t z = 0; z < out.depth; ++z) {
    // A fresh copy for each slice, used only when WithAlphaThreshold must rewrite alpha.
    Rgba8Image copy;
    const Rgba8Image& slice = WithAlphaThreshold(level[z], row, encoding.blocks.alphaThreshold, copy);
    const std::string error = pixel::EncodeFromRgba8(slice.bytes.data(), std::size_t{out.width} * 4,
                                                     SliceBox(out, encoding.format, z), &blocks);
    if (!error.empty()) throw CookError("encode: " + error);
  }
  return out;
}

EncodedLevel EncodeFloatLevel(const Surface& level, const LevelEncoding& encoding) {
  if (const std::string why = WhyNotEncodable(encoding.format); !why.empty()) throw CookError("encode: " + why);
  EncodedLevel out = Allocate(level, RowOf(encoding.format));
  const pixel::BcnEncoding blocks{encoding.blocks, encoding.translucent};
  for (std::uint32_t z = 0; z < out.depth; ++z) {
    const std::string error = pixel::EncodeFromRgbaF32(level[z].Data(), std::size_t{out.width} * kChannels,
                                                       SliceBox(out, encoding.format, z), &blocks);
    if (!error.empty()) throw CookError("encode: " + error);
  }
  return out;
}

Image DecodeFloatLevelSlice(const EncodedLevel& level, std::uint32_t format, std::uint32_t z) {
  if (z >= level.depth) throw CookError("decode: no slice " + std::to_string(z));
  // Rows are width x 4 floats apart; a decode error throws, and the image is dropped with it.
  Image image(level.width, level.height, Image::Fill::kUnset);
  const std::string error =
      pixel::DecodeToRgbaF32(SliceBox(level, format, z), image.Data(), std::size_t{level.width} * kChannels);
  if (!error.empty()) throw CookError("decode: " + error);
  return image;
}

Rgba8Image DecodeLevelSlice(const EncodedLevel& level, std::uint32_t format, std::uint32_t z) {
  // z must be below depth, since SliceBox computes the offset without checking it.
  if (z >= level.depth) throw CookError("decode: no slice " + std::to_string(z));
  Rgba8Image image;
  ResizeRgba8Image(image, level.width, level.height);
  const std::string error =
      pixel::DecodeToRgba8(SliceBox(level, format, z), image.bytes.data(), std::size_t{level.width} * 4);
  if (!error.empty()) throw CookError("decode: " + error);
  return image;
}

}  // namespace cook

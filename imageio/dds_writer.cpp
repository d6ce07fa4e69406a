// The DDS header, the optional palette and the packed levels, with sizes checked in 64 bits.
#include "imageio/dds_writer.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "imageio/dds_pixel_format.h"
#include "imageio/image_memory.h"
#include "imageio/output_file.h"
#include "pixel/format_table.h"

namespace imageio {

namespace {

constexpr std::uint32_t kDdsMagic = 0x20534444;  // "DDS "
constexpr std::uint32_t kHeaderSize = 124;
constexpr std::uint32_t kPixelFormatSize = 32;
constexpr std::size_t kPaletteBytes = 256 * sizeof(PALETTEENTRY);

// Header flags.
constexpr std::uint32_t kDdsdCaps = 0x1, kDdsdHeight = 0x2, kDdsdWidth = 0x4, kDdsdPitch = 0x8,
                        kDdsdPixelFormat = 0x1000, kDdsdMipMapCount = 0x20000, kDdsdLinearSize = 0x80000;
// First capability word.
constexpr std::uint32_t kCapsComplex = 0x8, kCapsTexture = 0x1000, kCapsMipMap = 0x400000;

constexpr std::uint64_t kMaxFileBytes = std::uint64_t{1} << 32;

std::uint32_t LevelExtent(std::uint32_t top, std::size_t level) {
  return level >= 32 ? 1u : std::max(top >> level, 1u);
}

std::uint32_t FullChainLength(std::uint32_t width, std::uint32_t height) {
  std::uint32_t levels = 1;
  for (std::uint32_t larger = std::max(width, height); larger > 1; larger >>= 1) ++levels;
  return levels;
}

// Packed bytes of one storage row and the number of storage rows of a w x h level.
struct PackedLevel {
  std::uint64_t rowBytes;
  std::uint64_t rows;
};

PackedLevel Pack(std::uint32_t format, std::uint32_t w, std::uint32_t h) {
  return {pixel::StorageRowBytes(format, w), pixel::StorageRows(format, h)};
}

void Put32(std::uint8_t*& cursor, std::uint32_t value) {
  StoreLE32(cursor, value);
  cursor += 4;
}

void PutHeader(std::uint8_t* out, const DdsTexture& texture, const DdsPixelFormat& format) {
  const bool blocks = pixel::IsBlockCompressed(texture.format);
  const PackedLevel top = Pack(texture.format, texture.width, texture.height);
  const auto levels = static_cast<std::uint32_t>(texture.levels.size());
  std::uint8_t* cursor = out;
  Put32(cursor, kDdsMagic);
  Put32(cursor, kHeaderSize);
  Put32(cursor, kDdsdCaps | kDdsdHeight | kDdsdWidth | kDdsdPixelFormat | (blocks ? kDdsdLinearSize : kDdsdPitch) |
                    (levels > 1 ? kDdsdMipMapCount : 0));
  Put32(cursor, texture.height);
  Put32(cursor, texture.width);
  Put32(cursor, static_cast<std::uint32_t>(blocks ? top.rowBytes * top.rows : top.rowBytes));
  Put32(cursor, 0);  // depth
  Put32(cursor, levels);
  cursor += 11 * 4;  // reserved
  Put32(cursor, kPixelFormatSize);
  Put32(cursor, format.flags);
  Put32(cursor, format.fourCc);
  Put32(cursor, format.bitCount);
  for (const std::uint32_t mask : format.masks) Put32(cursor, mask);
  Put32(cursor, kCapsTexture | (levels > 1 ? kCapsComplex | kCapsMipMap : 0));
}

using Piece = std::span<const std::uint8_t>;

// The file in order: the header (and palette) into *head, then the packed rows of every level as
// pieces of the caller's memory (a level whose rows follow each other without padding is one
// piece). Returns an empty string, or the sentence that refuses the texture.
std::string PlanDds(const DdsTexture& texture, std::vector<std::uint8_t>* head, std::vector<Piece>* rows) {
  const std::optional<DdsPixelFormat> pixelFormat = DescribeDdsFormat(texture.format);
  if (!pixelFormat) return "The format is not one of the format table's.";
  if (texture.width == 0 || texture.height == 0) return "The texture has no pixels.";
  if (texture.levels.empty() || texture.levels.size() > FullChainLength(texture.width, texture.height))
    return "The level count does not fit the texture's size.";
  const bool palettized = (pixelFormat->flags & kDdpfPaletteIndexed8) != 0;

  std::uint64_t total = 4 + kHeaderSize + (palettized ? kPaletteBytes : 0);
  for (std::size_t i = 0; i < texture.levels.size(); ++i) {
    const PackedLevel level = Pack(texture.format, LevelExtent(texture.width, i), LevelExtent(texture.height, i));
    if (texture.levels[i].pitch < level.rowBytes) return "A level's pitch is shorter than its rows.";
    // Each product fits 64 bits (rowBytes is within a 32-bit pitch); capping the sum at the limit
    // keeps it from wrapping past it.
    total = std::min(total + level.rowBytes * level.rows, kMaxFileBytes);
  }
  if (total >= kMaxFileBytes) return "The texture is too large for a DDS file.";

  try {
    head->assign(4 + kHeaderSize + (palettized ? kPaletteBytes : 0), 0);
    rows->clear();
    PutHeader(head->data(), texture, *pixelFormat);
    std::uint8_t* palette = head->data() + 4 + kHeaderSize;
    if (palettized) {
      if (texture.palette != nullptr)
        std::memcpy(palette, texture.palette, kPaletteBytes);
      else
        std::memset(palette, 0xFF, kPaletteBytes);
    }
    for (std::size_t i = 0; i < texture.levels.size(); ++i) {
      const PackedLevel level = Pack(texture.format, LevelExtent(texture.width, i), LevelExtent(texture.height, i));
      const DdsLevel& source = texture.levels[i];
      if (source.pitch == level.rowBytes) {
        rows->push_back(Piece(source.bits, static_cast<std::size_t>(level.rowBytes * level.rows)));
        continue;
      }
      for (std::uint64_t row = 0; row < level.rows; ++row)
        rows->push_back(Piece(source.bits + row * source.pitch, static_cast<std::size_t>(level.rowBytes)));
    }
  } catch (const std::bad_alloc&) {
    return "Not enough memory is available to complete this operation.";
  }
  return {};
}

}  // namespace

std::string EncodeDds(const DdsTexture& texture, std::vector<std::uint8_t>* file) {
  std::vector<std::uint8_t> head;
  std::vector<Piece> rows;
  if (std::string error = PlanDds(texture, &head, &rows); !error.empty()) return error;
  try {
    std::size_t total = head.size();
    for (const Piece& piece : rows) total += piece.size();
    *file = std::move(head);
    file->reserve(total);
    for (const Piece& piece : rows) file->insert(file->end(), piece.begin(), piece.end());
  } catch (const std::bad_alloc&) {
    return "Not enough memory is available to complete this operation.";
  }
  return {};
}

// Streams the level rows from where they are: no copy of the whole file is ever made.
std::string WriteDds(const std::string& path, const DdsTexture& texture) {
  std::vector<std::uint8_t> head;
  std::vector<Piece> pieces;
  if (std::string error = PlanDds(texture, &head, &pieces); !error.empty()) return error;
  try {
    pieces.insert(pieces.begin(), Piece(head));
  } catch (const std::bad_alloc&) {
    return "Not enough memory is available to complete this operation.";
  }
  return WriteFileAtomically(path, pieces);
}

}  // namespace imageio

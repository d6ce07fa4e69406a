// The DDS header (and the DX10 header after it), the optional palette and the packed levels face
// by face, with sizes checked in 64 bits.
#include "imageio/dds_writer.h"

#include <algorithm>
#include <bit>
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
constexpr std::uint32_t kDx10HeaderSize = 20;
constexpr std::size_t kPaletteBytes = 256 * sizeof(PALETTEENTRY);
constexpr std::uint32_t kCubeFaces = 6;

// Header flags.
constexpr std::uint32_t kDdsdCaps = 0x1, kDdsdHeight = 0x2, kDdsdWidth = 0x4, kDdsdPitch = 0x8,
                        kDdsdPixelFormat = 0x1000, kDdsdMipMapCount = 0x20000, kDdsdLinearSize = 0x80000,
                        kDdsdDepth = 0x800000;
// First and second capability words.
constexpr std::uint32_t kCapsComplex = 0x8, kCapsTexture = 0x1000, kCapsMipMap = 0x400000;
constexpr std::uint32_t kCaps2CubeAllFaces = 0x200 | 0xFC00, kCaps2Volume = 0x200000;
// DX10 header: resource dimension, cube flag and alpha mode.
constexpr std::uint32_t kDimensionTexture2D = 3, kDimensionTexture3D = 4, kMiscTextureCube = 0x4,
                        kAlphaModePremultiplied = 2;

constexpr std::uint64_t kMaxFileBytes = std::uint64_t{1} << 32;
constexpr char kOutOfMemory[] = "Not enough memory is available to complete this operation.";

std::uint32_t LevelExtent(std::uint32_t top, std::size_t level) {
  return level >= 32 ? 1u : std::max(top >> level, 1u);
}

std::uint32_t FullChainLength(std::uint32_t width, std::uint32_t height, std::uint32_t depth) {
  return static_cast<std::uint32_t>(std::bit_width(std::max({width, height, depth})));
}

// Packed bytes of one storage row, the storage rows of a slice and the slices of a level.
struct PackedLevel {
  std::uint64_t rowBytes;
  std::uint64_t rows;
  std::uint64_t slices;
};

// What the checks establish for writing: the format's row and header description, the DXGI
// number of a DX10 header and the levels each face has.
struct FilePlan {
  const pixel::FormatDesc* row = nullptr;
  DdsPixelFormat pixelFormat;
  std::uint32_t dxgi = 0;
  bool premultiplied = false;
  std::size_t faces = 1;
  std::size_t levelsPerFace = 0;

  PackedLevel Pack(const DdsTexture& texture, std::size_t level) const {
    return {pixel::StorageRowBytes(*row, LevelExtent(texture.width, level)),
            pixel::StorageRows(*row, LevelExtent(texture.height, level)), LevelExtent(texture.depth, level)};
  }
};

// The header's format: the pixel format block, or the DXGI number of the DX10 header.
std::string PlanFormat(const DdsTexture& texture, FilePlan* plan) {
  plan->row = pixel::FindAnyFormat(texture.format);
  const std::optional<DdsPixelFormat> pixelFormat = DescribeDdsFormat(texture.format);
  if (plan->row == nullptr || !pixelFormat) return "The format is not one of the format table's.";
  plan->pixelFormat = *pixelFormat;
  plan->premultiplied = texture.premultiplied || plan->row->premultiplied;
  if (texture.header == DdsHeader::kLegacy) {
    if (texture.srgb) return "Only the DX10 header can say that colour is sRGB-encoded.";
    return {};
  }
  const pixel::FormatNumbers& dxgi = plan->row->dxgi;
  plan->dxgi = texture.srgb ? dxgi.srgb : dxgi.plain;
  if (dxgi.plain == 0) return "The format has no DXGI number for the DX10 header.";
  if (plan->dxgi == 0) return "The format has no sRGB DXGI number.";
  plan->pixelFormat = DdsPixelFormat{kDdpfFourCc, kFourCcDx10, 0, {}};
  return {};
}

std::string PlanShape(const DdsTexture& texture, FilePlan* plan) {
  if (texture.width == 0 || texture.height == 0 || texture.depth == 0) return "The texture has no pixels.";
  if (texture.cube && texture.depth > 1) return "A texture is a cube map or a volume, not both.";
  if (texture.cube && texture.width != texture.height) return "A cube map's faces are square.";
  plan->faces = texture.cube ? kCubeFaces : 1;
  plan->levelsPerFace = texture.levels.size() / plan->faces;
  if (texture.levels.size() % plan->faces != 0) return "A cube map has the same levels on each of its six faces.";
  if (plan->levelsPerFace == 0 || plan->levelsPerFace > FullChainLength(texture.width, texture.height, texture.depth))
    return "The level count does not fit the texture's size.";
  return {};
}

std::string PlanSizes(const DdsTexture& texture, FilePlan* plan) {
  std::uint64_t total = 4 + kHeaderSize + (plan->dxgi != 0 ? kDx10HeaderSize : 0) +
                        ((plan->pixelFormat.flags & kDdpfPaletteIndexed8) != 0 ? kPaletteBytes : 0);
  for (std::size_t i = 0; i < texture.levels.size(); ++i) {
    const PackedLevel level = plan->Pack(texture, i % plan->levelsPerFace);
    const DdsLevel& source = texture.levels[i];
    if (source.pitch < level.rowBytes) return "A level's pitch is shorter than its rows.";
    if (level.slices > 1 && source.slicePitch < level.rows * source.pitch)
      return "A level's slice pitch is shorter than its slices.";
    // Each product fits 64 bits (rowBytes is within a 32-bit pitch, slices within 32 bits, and
    // capping at the limit keeps a factor small); capping the sum keeps it from wrapping past it.
    const std::uint64_t slice = std::min(level.rowBytes * level.rows, kMaxFileBytes);
    total = std::min(total + std::min(slice * level.slices, kMaxFileBytes), kMaxFileBytes);
  }
  if (total >= kMaxFileBytes) return "The texture is too large for a DDS file.";
  return {};
}

void Put32(std::uint8_t*& cursor, std::uint32_t value) {
  StoreLE32(cursor, value);
  cursor += 4;
}

// The 128 bytes from the magic to the end of the header, and the DX10 header when there is one;
// returns the end of what it wrote.
std::uint8_t* PutHeaders(std::uint8_t* out, const DdsTexture& texture, const FilePlan& plan) {
  const bool blocks = plan.row->storage == pixel::FormatStorage::kBlock;
  const PackedLevel top = plan.Pack(texture, 0);
  const auto levels = static_cast<std::uint32_t>(plan.levelsPerFace);
  const bool volume = texture.depth > 1;
  std::uint8_t* cursor = out;
  Put32(cursor, kDdsMagic);
  Put32(cursor, kHeaderSize);
  Put32(cursor, kDdsdCaps | kDdsdHeight | kDdsdWidth | kDdsdPixelFormat | (blocks ? kDdsdLinearSize : kDdsdPitch) |
                    (levels > 1 ? kDdsdMipMapCount : 0) | (volume ? kDdsdDepth : 0));
  Put32(cursor, texture.height);
  Put32(cursor, texture.width);
  Put32(cursor, static_cast<std::uint32_t>(blocks ? top.rowBytes * top.rows : top.rowBytes));
  Put32(cursor, volume ? texture.depth : 0);
  Put32(cursor, levels);
  cursor += 11 * 4;  // reserved
  Put32(cursor, kPixelFormatSize);
  Put32(cursor, plan.pixelFormat.flags);
  Put32(cursor, plan.pixelFormat.fourCc);
  Put32(cursor, plan.pixelFormat.bitCount);
  for (const std::uint32_t mask : plan.pixelFormat.masks) Put32(cursor, mask);
  Put32(cursor,
        kCapsTexture | (levels > 1 ? kCapsComplex | kCapsMipMap : 0) | (texture.cube || volume ? kCapsComplex : 0));
  Put32(cursor, texture.cube ? kCaps2CubeAllFaces : volume ? kCaps2Volume : 0);
  cursor += 3 * 4;  // third and fourth capability words, reserved
  if (plan.dxgi == 0) return cursor;
  Put32(cursor, plan.dxgi);
  Put32(cursor, volume ? kDimensionTexture3D : kDimensionTexture2D);
  Put32(cursor, texture.cube ? kMiscTextureCube : 0);
  Put32(cursor, 1);  // array size: one texture (one cube)
  Put32(cursor, plan.premultiplied ? kAlphaModePremultiplied : 0);
  return cursor;
}

// The header bytes and the ranges of the levels' rows; may throw std::bad_alloc.
void PutPieces(const DdsTexture& texture, const FilePlan& plan, DdsPieces* pieces) {
  const bool palette = (plan.pixelFormat.flags & kDdpfPaletteIndexed8) != 0;
  std::vector<std::uint8_t>& headers = pieces->headers;
  headers.assign(4 + kHeaderSize + (plan.dxgi != 0 ? kDx10HeaderSize : 0) + (palette ? kPaletteBytes : 0), 0);
  std::uint8_t* cursor = PutHeaders(headers.data(), texture, plan);
  if (palette) {
    if (texture.palette != nullptr)
      std::memcpy(cursor, texture.palette, kPaletteBytes);
    else
      std::memset(cursor, 0xFF, kPaletteBytes);
  }
  std::vector<std::span<const std::uint8_t>>& pixels = pieces->pixels;
  pixels.clear();
  for (std::size_t i = 0; i < texture.levels.size(); ++i) {
    const PackedLevel level = plan.Pack(texture, i % plan.levelsPerFace);
    const DdsLevel& source = texture.levels[i];
    for (std::uint64_t slice = 0; slice < level.slices; ++slice) {
      for (std::uint64_t row = 0; row < level.rows; ++row) {
        const std::uint8_t* bits = source.bits + slice * source.slicePitch + row * source.pitch;
        const auto rowBytes = static_cast<std::size_t>(level.rowBytes);
        if (!pixels.empty() && pixels.back().data() + pixels.back().size() == bits)
          pixels.back() = {pixels.back().data(), pixels.back().size() + rowBytes};
        else
          pixels.emplace_back(bits, rowBytes);
      }
    }
  }
}

}  // namespace

std::vector<std::span<const std::uint8_t>> DdsPieces::InOrder() const {
  std::vector<std::span<const std::uint8_t>> all;
  all.reserve(pixels.size() + 1);
  all.push_back(headers);
  all.insert(all.end(), pixels.begin(), pixels.end());
  return all;
}

std::string PlanDdsPieces(const DdsTexture& texture, DdsPieces* pieces) {
  FilePlan plan;
  for (const auto step : {&PlanFormat, &PlanShape, &PlanSizes})
    if (std::string error = step(texture, &plan); !error.empty()) return error;

  try {
    PutPieces(texture, plan, pieces);
  } catch (const std::bad_alloc&) {
    return kOutOfMemory;
  }
  return {};
}

std::string EncodeDds(const DdsTexture& texture, std::vector<std::uint8_t>* file) {
  DdsPieces pieces;
  if (std::string error = PlanDdsPieces(texture, &pieces); !error.empty()) return error;
  try {
    const std::vector<std::span<const std::uint8_t>> all = pieces.InOrder();
    std::size_t total = 0;
    for (const std::span<const std::uint8_t> piece : all) total += piece.size();
    file->clear();
    file->reserve(total);
    for (const std::span<const std::uint8_t> piece : all) file->insert(file->end(), piece.begin(), piece.end());
  } catch (const std::bad_alloc&) {
    return kOutOfMemory;
  }
  return {};
}

std::string WriteDds(const std::string& path, const DdsTexture& texture) {
  DdsPieces pieces;
  if (std::string error = PlanDdsPieces(texture, &pieces); !error.empty()) return error;
  AtomicFile file;
  std::string error = file.Open(path);
  for (const std::span<const std::uint8_t> piece : pieces.InOrder())
    if (error.empty()) error = file.Append(piece);
  return error.empty() ? file.Commit() : error;
}

}  // namespace imageio

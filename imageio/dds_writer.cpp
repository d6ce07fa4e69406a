// The DDS header (and the DX10 header after it), the optional palette and the packed levels face
// by face, with sizes checked in 64 bits.
#include "imageio/dds_writer.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "imageio/dds_pixel_format.h"
#include "imageio/image_memory.h"
#include "imageio/output_file.h"
#include "imageio/texture_shape.h"
#include "pixel/format_table.h"

namespace imageio {

namespace {

constexpr std::size_t kPaletteBytes = 256 * sizeof(PALETTEENTRY);
constexpr std::uint32_t kCubeFaces = 6;

constexpr std::uint64_t kMaxFileBytes = std::uint64_t{1} << 32;
constexpr char kOutOfMemory[] = "Not enough memory is available to complete this operation.";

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

// The header's format: the pixel format block, or the DXGI number of the DX10 header (also for a
// legacy header asked of a format that only the DX10 header can name).
std::string PlanFormat(const DdsTexture& texture, FilePlan* plan) {
  plan->row = pixel::FindAnyFormat(texture.format);
  if (plan->row == nullptr) return "The format is not one of the format table's.";
  plan->premultiplied = texture.premultiplied || plan->row->premultiplied;
  if (texture.header == DdsHeader::kLegacy && texture.layers <= 1) {
    if (texture.srgb) return "Only the DX10 header can say that colour is sRGB-encoded.";
    if (const std::optional<DdsPixelFormat> pixelFormat = DescribeDdsFormat(texture.format)) {
      plan->pixelFormat = *pixelFormat;
      return {};
    }
  }
  const pixel::FormatNumbers& dxgi = plan->row->dxgi;
  plan->dxgi = texture.srgb ? dxgi.srgb : dxgi.plain;
  if (dxgi.plain == 0) return "The format has no DXGI number for the DX10 header.";
  if (plan->dxgi == 0) return "The format has no sRGB DXGI number.";
  plan->pixelFormat = DdsPixelFormat{kDdpfFourCc, kFourCcDx10, 0, {}};
  return {};
}

std::string PlanShape(const DdsTexture& texture, FilePlan* plan) {
  const TextureShape shape{texture.width, texture.height, texture.depth, texture.cube, texture.levels.size(),
                           texture.layers};
  plan->faces = SurfaceCount(shape);
  return CheckTextureShape(shape, &plan->levelsPerFace);
}

std::string PlanSizes(const DdsTexture& texture, FilePlan* plan) {
  std::uint64_t total = (plan->dxgi != 0 ? kDdsDx10HeaderEnd : kDdsHeaderEnd) +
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

// The magic and the header, and the DX10 header when there is one; returns the end of what it wrote.
std::uint8_t* PutHeaders(std::uint8_t* out, const DdsTexture& texture, const FilePlan& plan) {
  const bool blocks = plan.row->storage == pixel::FormatStorage::kBlock;
  const PackedLevel top = plan.Pack(texture, 0);
  const auto levels = static_cast<std::uint32_t>(plan.levelsPerFace);
  const bool volume = texture.depth > 1;
  DdsHeaderFields header;
  header.flags = kDdsdCaps | kDdsdHeight | kDdsdWidth | kDdsdPixelFormat | (blocks ? kDdsdLinearSize : kDdsdPitch) |
                 (levels > 1 ? kDdsdMipMapCount : 0) | (volume ? kDdsdDepth : 0);
  header.height = texture.height;
  header.width = texture.width;
  header.pitchOrLinearSize = static_cast<std::uint32_t>(blocks ? top.rowBytes * top.rows : top.rowBytes);
  header.depth = volume ? texture.depth : 0;
  header.mipMapCount = levels;
  header.pixelFormat = plan.pixelFormat;
  header.caps = kDdsCapsTexture | (levels > 1 ? kDdsCapsComplex | kDdsCapsMipMap : 0) |
                (texture.cube || volume ? kDdsCapsComplex : 0);
  header.caps2 = texture.cube ? kDdsCaps2CubeMap | kDdsCaps2AllFaces : volume ? kDdsCaps2Volume : 0;
  WriteDdsHeader(header, out);
  if (plan.dxgi == 0) return out + kDdsHeaderEnd;
  // The array size counts textures (cubes, not their faces); 1 for one.
  WriteDdsDx10Header({plan.dxgi, volume ? kDx10Texture3d : kDx10Texture2d, texture.cube ? kDx10MiscCube : 0,
                      texture.layers,
                      plan.premultiplied ? kDx10AlphaModePremultiplied : 0},
                     out);
  return out + kDdsDx10HeaderEnd;
}

// The header bytes and the ranges of the levels' rows; may throw std::bad_alloc.
void PutPieces(const DdsTexture& texture, const FilePlan& plan, DdsPieces* pieces) {
  const bool palette = (plan.pixelFormat.flags & kDdpfPaletteIndexed8) != 0;
  std::vector<std::uint8_t>& headers = pieces->headers;
  headers.assign((plan.dxgi != 0 ? kDdsDx10HeaderEnd : kDdsHeaderEnd) + (palette ? kPaletteBytes : 0), 0);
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

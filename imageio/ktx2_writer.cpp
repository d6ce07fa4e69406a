// The KTX2 header, level index, descriptor and key/value data, then the levels smallest first:
// raw (each padded to lcm(texel block bytes, 4)) or each compressed alone as a Zstandard frame.
#include "imageio/ktx2_writer.h"

#include <zstd.h>

#include <algorithm>
#include <array>
#include <new>
#include <utility>

#include "imageio/image_memory.h"
#include "imageio/ktx2_layout.h"
#include "imageio/texture_shape.h"

namespace imageio {

namespace {

// Every level's byte count, the running total of those counts and the final file offset must stay
// below 2^32 bytes, or the texture is refused as too large.
constexpr std::uint64_t kMaxFileBytes = std::uint64_t{1} << 32;
// Returned in place of a std::bad_alloc caught while the pieces or the file are built.
constexpr char kOutOfMemory[] = "Not enough memory is available to complete this operation.";
// Padding comes from here: an alignment is at most lcm(16, 4) bytes.
constexpr std::array<std::uint8_t, 16> kZeros = {};

// The rows and levels the checks establish.
struct Ktx2Plan {
  // Set by PlanFormat; PlanLevels and later steps read it without checking it again.
  const pixel::FormatDesc* row = nullptr;
  std::uint32_t vkFormat = 0;
  std::uint32_t faces = 1;     // of each layer
  std::uint32_t surfaces = 1;  // faces of every layer: the surfaces each level holds
  // From CheckTextureShape: the number of mip levels each face holds, which is also the number of
  // entries in the level index.
  std::size_t levelsPerFace = 0;
  // Indexed by mip level. Each entry counts that level's bytes across all surfaces and slices,
  // uncompressed.
  std::vector<std::uint64_t> levelBytes;  // level 0 first, every face and slice
};

// The format a luminance row reads as once its red (and green) is put back: KTXswizzle.
std::string_view SwizzleOf(const pixel::FormatDesc& row) {
  // An empty value makes KeyValueData skip the entry, so only luminance rows get a KTXswizzle
  // entry.
  if (row.formatClass != pixel::kClassLuminance) return {};
  // With alpha, green carries alpha ("rrrg"). Without it, alpha reads as one ("rrr1").
  return row.alphaBits != 0 ? "rrrg" : "rrr1";
}

// The packed row with a VkFormat that the format distance finds closest to `wanted`.
const pixel::FormatDesc* NearestWithVkFormat(const pixel::FormatDesc& wanted) {
  const pixel::FormatDesc* best = nullptr;
  // A row that scores FORMATDIST_REJECT or worse is never chosen. Because the test is strict, a
  // tie keeps the row found first.
  std::uint32_t bestScore = pixel::FORMATDIST_REJECT;
  for (const pixel::FormatDesc* row = pixel::AllFormatsBegin(); row != pixel::AllFormatsEnd(); ++row) {
    if (row->vk.plain == 0 || row->storage != pixel::FormatStorage::kPacked) continue;
    pixel::FormatDesc candidate = *row;
    // The change is made on a copy, so the table row itself stays as it is.
    candidate.substitutable = true;  // a suggestion, not a substitution
    const std::uint32_t score = pixel::FormatDistance(wanted, candidate);
    if (score < bestScore) {
      best = row;
      bestScore = score;
    }
  }
  return best;
}

// Runs three checks in order: a table lookup, then the VkFormat test, then the Zstandard level.
// The first failure ends the plan with its sentence.
std::string PlanFormat(const Ktx2Texture& texture, Ktx2Plan* plan) {
  plan->row = pixel::FindAnyFormat(texture.format);
  if (plan->row == nullptr) return "The format is not one of the format table's.";
  if (std::string why = WhyNotKtx2(texture.format); !why.empty()) return why + ".";
  plan->vkFormat = texture.srgb ? plan->row->vk.srgb : plan->row->vk.plain;
  // WhyNotKtx2 has already ensured a plain VkFormat, so a zero here only arises when sRGB is asked
  // for.
  if (plan->vkFormat == 0) return std::string(plan->row->name) + " has no sRGB VkFormat.";
  if (texture.zstdLevel != 0 && (texture.zstdLevel < kKtx2ZstdLevelMin || texture.zstdLevel > kKtx2ZstdLevelMax))
    return "The Zstandard level is not within 1 to 22.";
  return {};
}

std::string PlanLevels(const Ktx2Texture& texture, Ktx2Plan* plan) {
  // Layers of 0 (not an array) count as one layer for the shape checks.
  const TextureShape shape{texture.width, texture.height, texture.depth, texture.cube, texture.levels.size(),
                           std::max(texture.layers, 1u)};
  if (std::string error = CheckTextureShape(shape, &plan->levelsPerFace); !error.empty()) return error;
  plan->faces = texture.cube ? kKtx2CubeFaces : 1;
  plan->surfaces = static_cast<std::uint32_t>(SurfaceCount(shape));
  std::uint64_t total = 0;
  for (std::size_t i = 0; i < texture.levels.size(); ++i) {
    // Levels come face by face, each face levelsPerFace long. For example, a cube with 3 levels
    // puts i = 7 at level 1 of face 2.
    const auto level = static_cast<std::uint32_t>(i % plan->levelsPerFace);
    const std::uint64_t rowBytes = pixel::StorageRowBytes(*plan->row, LevelExtent(texture.width, level));
    const std::uint64_t rows = pixel::StorageRows(*plan->row, LevelExtent(texture.height, level));
    const DdsLevel& source = texture.levels[i];
    if (source.pitch < rowBytes) return "A level's pitch is shorter than its rows.";
    // The slice pitch only matters for a level that still has more than one slice.
    if (LevelExtent(texture.depth, level) > 1 && source.slicePitch < rows * source.pitch)
      return "A level's slice pitch is shorter than its slices.";
  }
  for (std::uint32_t level = 0; level < plan->levelsPerFace; ++level) {
    const std::optional<std::uint64_t> bytes =
        Ktx2LevelBytes(*plan->row, texture.width, texture.height, texture.depth, plan->surfaces, level);
    // The refusal covers three cases: no size, a level of 2^32 bytes or more, or a total that
    // reaches 2^32. The total is only added to once the first two tests pass.
    if (!bytes || *bytes >= kMaxFileBytes || (total += *bytes) >= kMaxFileBytes)
      return "The texture is too large for a KTX2 file.";
    plan->levelBytes.push_back(*bytes);
  }
  return {};
}

// Key/value data: entries sorted by key, each its length, key, NUL, value and NUL, padded to 4.
std::vector<std::uint8_t> KeyValueData(const Ktx2Texture& texture, const Ktx2Plan& plan) {
  // Empty without supercompression, so no KTXwriterScParams entry is written.
  const std::string zstdParams = texture.zstdLevel != 0 ? "--zstd " + std::to_string(texture.zstdLevel) : "";
  // Already listed in key order, which the file requires, so nothing is sorted here; a new key
  // must go in its place.
  const std::pair<std::string_view, std::string_view> entries[] = {
      {"KTXorientation", texture.depth > 1 ? "rdi" : "rd"},
      {"KTXswizzle", SwizzleOf(*plan.row)},
      {"KTXwriter", texture.writer},
      {"KTXwriterScParams", zstdParams},
  };
  std::vector<std::uint8_t> kvd;
  for (const auto& [key, value] : entries) {
    if (value.empty()) continue;
    // The length counts both NULs. For example, KTXorientation (14) with "rd" (2) gives 18; with
    // padding to 20 and the 4-byte length, the entry takes 24 bytes.
    const auto length = static_cast<std::uint32_t>(key.size() + 1 + value.size() + 1);
    const std::size_t start = kvd.size();
    // The zero fill supplies both NULs and the padding.
    kvd.resize(start + 4 + (length + 3) / 4 * 4, 0);
    StoreLE32(&kvd[start], length);
    std::copy(key.begin(), key.end(), &kvd[start + 4]);
    std::copy(value.begin(), value.end(), &kvd[start + 4 + key.size() + 1]);
  }
  return kvd;
}

// The rows of one level of every face of every layer as ranges of the texture's memory (contiguous
// rows joined).
std::vector<std::span<const std::uint8_t>> LevelRanges(const Ktx2Texture& texture, const Ktx2Plan& plan,
                                                       std::uint32_t level) {
  const std::uint64_t rowBytes = pixel::StorageRowBytes(*plan.row, LevelExtent(texture.width, level));
  const std::uint64_t rows = pixel::StorageRows(*plan.row, LevelExtent(texture.height, level));
  const std::uint32_t slices = LevelExtent(texture.depth, level);
  std::vector<std::span<const std::uint8_t>> ranges;
  for (std::uint32_t surface = 0; surface < plan.surfaces; ++surface) {
    const DdsLevel& source = texture.levels[surface * plan.levelsPerFace + level];
    for (std::uint64_t slice = 0; slice < slices; ++slice)
      for (std::uint64_t row = 0; row < rows; ++row) {
        const std::uint8_t* bits = source.bits + slice * source.slicePitch + row * source.pitch;
        // A row that starts exactly where the previous range ends is merged into it. For example,
        // rows whose pitch equals rowBytes become one range per surface, or fewer.
        if (!ranges.empty() && ranges.back().data() + ranges.back().size() == bits)
          ranges.back() = {ranges.back().data(), ranges.back().size() + rowBytes};
        else
          ranges.emplace_back(bits, rowBytes);
      }
  }
  return ranges;
}

// One level as a Zstandard frame; may throw std::bad_alloc.
std::string CompressLevel(std::span<const std::span<const std::uint8_t>> ranges, std::uint64_t bytes, int zstdLevel,
                          std::vector<std::uint8_t>* frame) {
  std::vector<std::uint8_t> raw;
  // The planned level size lets the joined copy be allocated once.
  raw.reserve(bytes);
  for (const std::span<const std::uint8_t> range : ranges) raw.insert(raw.end(), range.begin(), range.end());
  // A buffer of the bound is large enough for any frame; it is shrunk to the frame's real size
  // afterwards.
  frame->resize(ZSTD_compressBound(raw.size()));
  const std::size_t written = ZSTD_compress(frame->data(), frame->size(), raw.data(), raw.size(), zstdLevel);
  if (ZSTD_isError(written)) return std::string("Zstandard could not compress a level: ") + ZSTD_getErrorName(written);
  frame->resize(written);
  return {};
}

// The header bytes, the compressed levels and the pieces in order; may throw std::bad_alloc.
std::string PutPieces(const Ktx2Texture& texture, const Ktx2Plan& plan, Ktx2Pieces* pieces) {
  const auto levels = static_cast<std::uint32_t>(plan.levelsPerFace);
  const std::vector<std::uint32_t> dfd =
      Ktx2Descriptor(*plan.row, texture.srgb, texture.premultiplied || plan.row->premultiplied);
  const std::vector<std::uint8_t> kvd = KeyValueData(texture, plan);
  Ktx2Header header;
  header.vkFormat = plan.vkFormat;
  header.typeSize = Ktx2TypeSize(*plan.row);
  header.width = texture.width;
  header.height = texture.height;
  // Written as 0 unless the texture is a volume.
  header.depth = texture.depth > 1 ? texture.depth : 0;
  header.layers = texture.layers;
  header.faces = plan.faces;
  header.levels = levels;
  header.scheme = texture.zstdLevel != 0 ? Ktx2Supercompression::kZstd : Ktx2Supercompression::kNone;
  // The layout is fixed: the header, then one index entry per level, then the descriptor, then the
  // key/value data.
  header.dfdOffset = kKtx2HeaderBytes + levels * kKtx2LevelEntryBytes;
  header.dfdBytes = static_cast<std::uint32_t>(4 * dfd.size());
  header.kvdOffset = header.dfdOffset + header.dfdBytes;
  header.kvdBytes = static_cast<std::uint32_t>(kvd.size());

  std::vector<std::uint8_t>& bytes = pieces->headers;
  // Zero-filled through the key/value offset. The level entries are written into this space later,
  // once their offsets are known.
  bytes.assign(header.kvdOffset, 0);
  WriteKtx2Header(header, bytes.data());
  for (std::size_t i = 0; i < dfd.size(); ++i) StoreLE32(&bytes[header.dfdOffset + 4 * i], dfd[i]);
  bytes.insert(bytes.end(), kvd.begin(), kvd.end());

  // Compressed levels are not aligned: an alignment of 1 always gives zero padding.
  const std::uint64_t alignment = texture.zstdLevel != 0 ? 1 : Ktx2LevelAlignment(*plan.row);
  // Sized once before the loop and never resized, so the spans that body takes of each frame stay
  // valid.
  pieces->compressed.assign(texture.zstdLevel != 0 ? levels : 0, {});
  std::vector<std::span<const std::uint8_t>> body;
  std::uint64_t offset = bytes.size();
  // Counts down from levels - 1 to 0, so the smallest level comes first in the file. For example,
  // 3 levels give 2, 1, 0.
  for (std::uint32_t level = levels; level-- > 0;) {
    // For example, offset 250 with alignment 16 gives (16 - 10) % 16 = 6 bytes. An offset that is
    // already aligned gives 0.
    const std::uint64_t padding = (alignment - offset % alignment) % alignment;
    if (padding != 0) body.emplace_back(kZeros.data(), padding);
    offset += padding;
    const std::vector<std::span<const std::uint8_t>> ranges = LevelRanges(texture, plan, level);
    std::uint64_t stored = plan.levelBytes[level];
    if (texture.zstdLevel != 0) {
      std::vector<std::uint8_t>& frame = pieces->compressed[level];
      if (std::string error = CompressLevel(ranges, stored, texture.zstdLevel, &frame); !error.empty()) return error;
      stored = frame.size();
      body.emplace_back(frame);
    } else {
      body.insert(body.end(), ranges.begin(), ranges.end());
    }
    // Each entry records the level's file offset, the bytes stored (the frame size when
    // compressed) and the uncompressed size.
    WriteKtx2LevelEntry({offset, stored, plan.levelBytes[level]}, level, bytes.data());
    offset += stored;
  }
  // Checked again here because the header, padding and frames are added on top of the planned
  // level sizes.
  if (offset >= kMaxFileBytes) return "The texture is too large for a KTX2 file.";
  pieces->inOrder.clear();
  // The header bytes must not change after this point, since the first piece is a span of them.
  pieces->inOrder.push_back(bytes);
  pieces->inOrder.insert(pieces->inOrder.end(), body.begin(), body.end());
  return {};
}

}  // namespace

std::string WhyNotKtx2(std::uint32_t format) {
  const pixel::FormatDesc* row = pixel::FindAnyFormat(format);
  // Both an unknown format and a format that has a VkFormat give an empty reason; PlanFormat
  // catches unknown formats separately.
  if (row == nullptr || row->vk.plain != 0) return {};
  const pixel::FormatDesc* nearest = NearestWithVkFormat(*row);
  std::string why = std::string(row->name) + " has no VkFormat, so KTX2 cannot hold it";
  if (nearest != nullptr) why += "; the nearest format with one is " + std::string(nearest->name);
  return why;
}

std::string PlanKtx2Pieces(const Ktx2Texture& texture, Ktx2Pieces* pieces) {
  Ktx2Plan plan;
  // The steps run in order, and the first error is returned with the texture left unwritten.
  for (const auto step : {&PlanFormat, &PlanLevels})
    if (std::string error = step(texture, &plan); !error.empty()) return error;
  try {
    // Catches std::bad_alloc from vector growth and from CompressLevel.
    return PutPieces(texture, plan, pieces);
  } catch (const std::bad_alloc&) {
    return kOutOfMemory;
  }
}

// The pieces are joined into *file. When memory runs out while copying, *file may hold only part
// of the file.
std::string EncodeKtx2(const Ktx2Texture& texture, std::vector<std::uint8_t>* file) {
  Ktx2Pieces pieces;
  if (std::string error = PlanKtx2Pieces(texture, &pieces); !error.empty()) return error;
  try {
    file->clear();
    for (const std::span<const std::uint8_t> piece : pieces.inOrder) file->insert(file->end(), piece.begin(), piece.end());
  } catch (const std::bad_alloc&) {
    return kOutOfMemory;
  }
  return {};
}

}  // namespace imageio

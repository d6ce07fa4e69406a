/*
 * Checks a KTX2 file held in memory and turns it into a chain of image records, one for each level
 * of each face or array layer. ReadKtx2File runs three checks in a fixed order over a shared
 * Ktx2Shape. ReadSize settles the extents, faces and level count; ReadFormat picks the format row
 * from the VkFormat and the descriptor; ReadLevels compares each level index entry with the size
 * those two imply. Uncompressed levels are then used where they lie in the caller's bytes, while
 * Zstandard levels are inflated into one owned buffer. Each record points at its surface's share
 * of its level's bytes.
 */
#include "imageio/ktx2_reader.h"

#include <zstd.h>

#include <algorithm>
#include <cstdlib>
#include <new>
#include <vector>

#include "base/failure.h"
#include "imageio/image_limits.h"
#include "imageio/image_memory.h"
#include "imageio/premultiplied_twin.h"
#include "imageio/texture_shape.h"
#include "pixel/format_table.h"

namespace imageio {

namespace {

using enum base::FailureKind;

// 2^31 - 1. ReadSize refuses any larger side before ReadLevels computes level sizes.
constexpr std::uint32_t kLargestSide = 0x7FFFFFFF;

// What the header and descriptor describe, checked against the file.
struct Ktx2Shape {
  // Null until ReadFormat runs; ReadLevels dereferences it, so ReadFormat must run before it.
  const pixel::FormatDesc* row = nullptr;
  Ktx2Header header;
  std::uint32_t width = 0, height = 0, depth = 1, faces = 1, levels = 1;
  // For example, a cube array of 2 layers has 12.
  std::uint32_t surfaces = 1;  // the faces of every array layer
  Ktx2Summary summary;
  std::vector<Ktx2LevelEntry> entries;
  std::vector<std::uint64_t> levelBytes;  // tightly packed bytes of each level, every face and slice
};

// True when [offset, offset + bytes) lies within a file of `size` bytes.
bool Within(std::uint64_t offset, std::uint64_t bytes, std::uint64_t size) {
  // Comparing the offset first keeps size - offset from wrapping; an empty range at the very end
  // passes.
  return offset <= size && bytes <= size - offset;
}

HRESULT ReadFormat(std::span<const std::uint8_t> bytes, Ktx2Shape& shape) {
  const Ktx2Header& header = shape.header;
  const std::optional<pixel::NumberedFormat> match = pixel::FindFormatByVk(header.vkFormat);
  if (!match) return base::Fail(E_FAIL, Unsupported, "KTX2: VkFormat %u is not supported", header.vkFormat);
  // Only no supercompression and Zstandard pass; BasisLZ and zlib are refused here.
  if (header.scheme != Ktx2Supercompression::kNone && header.scheme != Ktx2Supercompression::kZstd)
    return base::Fail(E_FAIL, Unsupported, "KTX2: supercompression scheme %u is not supported",
                      static_cast<unsigned>(header.scheme));
  if (!Within(header.dfdOffset, header.dfdBytes, bytes.size()))
    return base::Fail(E_FAIL, BadData, "KTX2: the data format descriptor lies past the end of the file");
  const std::optional<Ktx2DescriptorFacts> facts = ReadKtx2Descriptor(bytes.data() + header.dfdOffset, header.dfdBytes);
  if (!facts)
    return base::Fail(E_FAIL, BadData, "KTX2: the data format descriptor (%u bytes) is too short or not a basic one",
                      header.dfdBytes);
  // Key/value data is checked only when present, and its contents are never read.
  if (header.kvdBytes != 0 && !Within(header.kvdOffset, header.kvdBytes, bytes.size()))
    return base::Fail(E_FAIL, BadData, "KTX2: the key/value data lies past the end of the file");
  // A premultiplied flag in the descriptor swaps in the row's premultiplied twin, so the records
  // carry that format code. The summary's sRGB flag comes from the VkFormat match, not from the
  // descriptor's transfer.
  shape.row = facts->premultiplied ? &PremultipliedTwin(*match->row) : match->row;
  shape.summary = {header.vkFormat, header.scheme, match->srgb, facts->premultiplied, header.layers};
  return S_OK;
}

HRESULT ReadSize(std::span<const std::uint8_t> bytes, Ktx2Shape& shape) {
  const Ktx2Header& header = shape.header;
  shape.width = header.width;
  shape.height = std::max(header.height, 1u);  // a 1D texture is one row
  // Depth 0 also means one slice.
  shape.depth = std::max(header.depth, 1u);
  if (header.width == 0) return base::Fail(E_FAIL, BadData, "KTX2: width 0 has no pixels");
  if (std::max({shape.width, shape.height, shape.depth}) > kLargestSide)
    return base::Fail(E_FAIL, OverLimit, "KTX2: %u x %u x %u pixels exceed the largest side, %u", shape.width,
                      shape.height, shape.depth, kLargestSide);
  if (header.layers > kMaxArrayLayers)
    return base::Fail(E_FAIL, OverLimit, "KTX2: %u array layers exceed the most, %u", header.layers, kMaxArrayLayers);
  // Depth has already been raised to at least 1, so this refuses only a real volume that has
  // layers.
  if (header.layers > 0 && shape.depth > 1)
    return base::Fail(E_FAIL, Unsupported, "KTX2: arrays of volumes are not supported");
  if (header.faces != 1 && header.faces != kKtx2CubeFaces)
    return base::Fail(E_FAIL, BadData, "KTX2: a face count of %u is neither 1 nor 6", header.faces);
  shape.faces = header.faces;
  // A layer count of 0 counts as one layer, and each layer carries every face.
  shape.surfaces = shape.faces * std::max(header.layers, 1u);
  // This uses the raised height, so a cube whose header height is 0 passes only when its width is
  // 1.
  if (shape.faces == kKtx2CubeFaces && (shape.width != shape.height || shape.depth != 1))
    return base::Fail(E_FAIL, BadData, "KTX2: a cube map's faces are square and flat");
  // A level count of 0 is read as one level.
  shape.levels = std::max(header.levels, 1u);
  const std::uint32_t chain = FullChainLength(shape.width, shape.height, shape.depth);
  if (shape.levels > chain)
    return base::Fail(E_FAIL, BadData, "KTX2: level count %u exceeds the size (%u x %u x %u has %u level(s))",
                      shape.levels, shape.width, shape.height, shape.depth, chain);
  // The index must fit before ReadLevels reads it: 3 levels need 80 + 72 = 152 bytes.
  if (kKtx2HeaderBytes + std::uint64_t{shape.levels} * kKtx2LevelEntryBytes > bytes.size())
    return base::Fail(E_FAIL, BadData, "KTX2: the level index of %u level(s) lies past the end of the file",
                      shape.levels);
  return S_OK;
}

// Each level of the index where the file holds it and of the size its format and size give.
HRESULT ReadLevels(std::span<const std::uint8_t> bytes, Ktx2Shape& shape) {
  std::uint64_t total = 0;
  for (std::uint32_t level = 0; level < shape.levels; ++level) {
    const Ktx2LevelEntry entry = ReadKtx2LevelEntry(bytes.data(), level);
    const std::optional<std::uint64_t> expected =
        Ktx2LevelBytes(*shape.row, shape.width, shape.height, shape.depth, shape.surfaces, level);
    if (!expected) return base::Fail(E_FAIL, OverLimit, "KTX2: level %u is too large", level);
    if (!Within(entry.offset, entry.bytes, bytes.size()))
      return base::Fail(E_FAIL, BadData, "KTX2: level %u lies past the end of the file", level);
    const bool raw = shape.header.scheme == Ktx2Supercompression::kNone;
    // uncompressedBytes must match under both schemes. The stored length must also match for raw
    // levels, because a Zstandard frame's length has no fixed relation to its content.
    if (entry.uncompressedBytes != *expected || (raw && entry.bytes != *expected))
      return base::Fail(E_FAIL, BadData, "KTX2: level %u holds %llu bytes, not the %llu its size gives", level,
                        static_cast<unsigned long long>(raw ? entry.bytes : entry.uncompressedBytes),
                        static_cast<unsigned long long>(*expected));
    total = *expected > UINT64_MAX - total ? UINT64_MAX : total + *expected;  // the limit check refuses it
    shape.entries.push_back(entry);
    shape.levelBytes.push_back(*expected);
  }
  // Raw levels are read in place; inflated ones take new memory.
  const bool inflated = shape.header.scheme != Ktx2Supercompression::kNone;
  return CheckImageLimits("KTX2", shape.width, shape.height, inflated ? total : 0);
}

// Every level inflated, level 0 first, into one buffer that `image` owns; *levelData points at each.
HRESULT Inflate(std::span<const std::uint8_t> bytes, const Ktx2Shape& shape, LoadedImage& image,
                std::vector<const std::uint8_t*>* levelData) {
  // Frames that state another size are refused before the memory is taken.
  std::uint64_t total = 0;
  for (std::uint32_t level = 0; level < shape.levels; ++level) {
    const Ktx2LevelEntry& entry = shape.entries[level];
    const unsigned long long declared = ZSTD_getFrameContentSize(bytes.data() + entry.offset, entry.bytes);
    // Frames with no stated size, or with a header that cannot be parsed, pass this check and are
    // caught when they inflate.
    if (declared != ZSTD_CONTENTSIZE_UNKNOWN && declared != ZSTD_CONTENTSIZE_ERROR && declared != entry.uncompressedBytes)
      return base::Fail(E_FAIL, BadData, "KTX2: the Zstandard frame of level %u says %llu bytes, not %llu", level,
                        declared, static_cast<unsigned long long>(entry.uncompressedBytes));
    // No wrap here: ReadLevels already passed this same sum to the limit check.
    total += shape.levelBytes[level];
  }
  auto* buffer = static_cast<std::uint8_t*>(std::malloc(static_cast<std::size_t>(total)));
  if (buffer == nullptr) return base::Fail(E_OUTOFMEMORY, OutOfMemory, "KTX2: no memory for the inflated levels");
  image.pixels = buffer;  // owned at once; the records point into it
  image.ownsPixels = 1;
  std::uint8_t* out = buffer;
  for (std::uint32_t level = 0; level < shape.levels; ++level) {
    const Ktx2LevelEntry& entry = shape.entries[level];
    // The capacity is exactly the level's size, and the frame must fill it exactly; a shorter
    // result is refused as well.
    const std::size_t inflated = ZSTD_decompress(out, shape.levelBytes[level], bytes.data() + entry.offset, entry.bytes);
    if (ZSTD_isError(inflated) || inflated != shape.levelBytes[level])
      return base::Fail(E_FAIL, BadData, "KTX2: the Zstandard frame of level %u does not inflate to its %llu bytes",
                        level, static_cast<unsigned long long>(shape.levelBytes[level]));
    // Levels sit back to back, so level 0's pointer is the start of the buffer.
    levelData->push_back(out);
    out += shape.levelBytes[level];
  }
  return S_OK;
}

}  // namespace

HRESULT ReadKtx2File(std::span<const std::uint8_t> bytes, LoadedImage& image, ImageInfo* info, Ktx2Summary* summary) {
  // Data without the identifier is refused with no recorded reason.
  if (!HasKtx2Identifier(bytes.data(), bytes.size())) return E_FAIL;
  if (bytes.size() < kKtx2HeaderBytes)
    return base::Fail(E_FAIL, BadData, "KTX2: file ends inside the header (%zu of %u bytes)", bytes.size(),
                      kKtx2HeaderBytes);
  Ktx2Shape shape;
  shape.header = ReadKtx2Header(bytes.data());
  // The order matters: ReadSize sets the extents and level count, and ReadFormat sets the row,
  // both of which ReadLevels uses to size levels.
  for (const auto step : {&ReadSize, &ReadFormat, &ReadLevels})
    if (const HRESULT hr = step(bytes, shape); FAILED(hr)) return hr;

  std::vector<const std::uint8_t*> levelData;
  if (shape.header.scheme == Ktx2Supercompression::kNone) {
    // Raw levels point into `bytes`, which the records do not own, so those bytes must outlive
    // them.
    for (const Ktx2LevelEntry& entry : shape.entries) levelData.push_back(bytes.data() + entry.offset);
  } else if (const HRESULT hr = Inflate(bytes, shape, image, &levelData); FAILED(hr)) {
    return hr;
  }
  RecordChain chain(image);
  // Surfaces form the outer loop and levels the inner one, because RecordChain::Next needs each
  // surface to start at level 0.
  for (std::uint32_t face = 0; face < shape.surfaces; ++face) {
    for (std::uint32_t level = 0; level < shape.levels; ++level) {
      LoadedImage* record = chain.Next(face, level, "KTX2");
      if (record == nullptr) return E_OUTOFMEMORY;
      const std::uint32_t w = LevelExtent(shape.width, level), h = LevelExtent(shape.height, level);
      // The level's bytes are below 2^33 and a face's share of them is whole: a row fits 32 bits.
      const std::optional<std::uint32_t> pitch = CheckedPitch(pixel::StorageRowBytes(*shape.row, w), 1);
      if (!pitch) return base::Fail(E_FAIL, OverLimit, "KTX2: a row of level %u takes more than 4 GiB", level);
      // Each surface's share of the level: 1,572,864 bytes over 6 faces is 262,144.
      const std::uint64_t faceBytes = shape.levelBytes[level] / shape.surfaces;
      record->format = static_cast<std::int32_t>(shape.row->code);
      // Read before PointIntoData, which marks the record's pixels as not owned.
      const bool ownsBuffer = record == &image && record->ownsPixels != 0;
      PointIntoData(*record, levelData[level] + face * faceBytes, w, h, *pitch);
      record->ownsPixels = ownsBuffer ? 1 : 0;  // level 0 of face 0 starts the inflated buffer
    }
  }
  // info and summary are optional, and each is written only on success.
  if (info != nullptr)
    *info = {shape.width, shape.height, shape.depth, shape.levels, static_cast<std::int32_t>(shape.row->code)};
  if (summary != nullptr) *summary = shape.summary;
  return S_OK;
}

}  // namespace imageio

/*
 * Reads and writes the plain .astc container. MakeAstcHeader builds the 16-byte header for an ASTC
 * row of the format table. ReadAstcFile checks such a header, finds the table row whose block size
 * it names, and points one record at the blocks after the header without allocating. The checks
 * run in order: magic, header length, block depth, block size, sides, depth, exact data size, then
 * image limits.
 */
#include "imageio/astc_file.h"

#include "base/failure.h"
#include "imageio/image_limits.h"
#include "imageio/image_memory.h"
#include "pixel/format_table.h"

namespace imageio {

namespace {

using enum base::FailureKind;

// Little-endian 24-bit fields: bytes 0x10 0x27 0x00 read as 10000, and Store24 writes the low
// three bytes the same way.
std::uint32_t Read24(const std::uint8_t* p) { return p[0] | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16; }
void Store24(std::uint32_t value, std::uint8_t* p) {
  for (int i = 0; i < 3; ++i) p[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

// The ASTC row of the format table with this block size, or null.
const pixel::FormatDesc* AstcRow(std::uint32_t blockWidth, std::uint32_t blockHeight) {
  // Linear search for the first ASTC row with that block width and height.
  for (const pixel::FormatDesc* row = pixel::AllFormatsBegin(); row != pixel::AllFormatsEnd(); ++row)
    if (pixel::IsAstc(*row) && row->block.width == blockWidth && row->block.height == blockHeight) return row;
  return nullptr;
}

}  // namespace

bool HasAstcMagic(std::span<const std::uint8_t> bytes) {
  return bytes.size() >= 4 && ReadLE32(bytes.data()) == kAstcMagic;
}

std::string MakeAstcHeader(std::uint32_t format, std::uint32_t width, std::uint32_t height,
                           std::array<std::uint8_t, kAstcHeaderBytes>* header) {
  const pixel::FormatDesc* row = pixel::FindAnyFormat(format);
  // A non-ASTC format is refused before the sides are looked at.
  if (row == nullptr || !pixel::IsAstc(*row)) return "an .astc file holds ASTC blocks only";
  if (width == 0 || height == 0 || width > kAstcLargestSide || height > kAstcLargestSide)
    return "an .astc file holds sides from 1 to 16777215 texels, not " + std::to_string(width) + "x" +
           std::to_string(height);
  std::uint8_t* out = header->data();
  StoreLE32(out, kAstcMagic);
  out[4] = static_cast<std::uint8_t>(row->block.width);
  out[5] = static_cast<std::uint8_t>(row->block.height);
  // Block depth and image depth are both written as 1, the only 2D layout ReadAstcFile accepts
  // back.
  out[6] = 1;
  Store24(width, out + 7);
  Store24(height, out + 10);
  Store24(1, out + 13);
  return {};
}

HRESULT ReadAstcFile(std::span<const std::uint8_t> bytes, LoadedImage& image, ImageInfo* info) {
  // Bytes without the magic fail without a reason in LastFailure, so the front door's list can
  // treat them as simply not .astc.
  if (!HasAstcMagic(bytes)) return E_FAIL;
  if (bytes.size() < kAstcHeaderBytes)
    return base::Fail(E_FAIL, BadData, "ASTC: file ends inside the header (%zu of %u bytes)", bytes.size(),
                      kAstcHeaderBytes);
  const std::uint8_t* header = bytes.data();
  // Fixed offsets in the header, safe to read only after the length check above.
  const std::uint32_t blockWidth = header[4], blockHeight = header[5], blockDepth = header[6];
  const std::uint32_t width = Read24(header + 7), height = Read24(header + 10), depth = Read24(header + 13);
  if (blockDepth != 1)
    return base::Fail(E_FAIL, Unsupported, "ASTC: 3D blocks (%ux%ux%u) are not supported; 2D images only", blockWidth,
                      blockHeight, blockDepth);
  const pixel::FormatDesc* row = AstcRow(blockWidth, blockHeight);
  if (row == nullptr)
    return base::Fail(E_FAIL, BadData, "ASTC: %ux%u is not a block size of the format", blockWidth, blockHeight);
  if (width == 0 || height == 0)
    return base::Fail(E_FAIL, BadData, "ASTC: a %u x %u image has no texels", width, height);
  if (depth != 1)
    return base::Fail(E_FAIL, Unsupported, "ASTC: volumes (depth %u) are not supported; 2D images only", depth);
  // Sides below 2^24 in blocks of at least 4 texels: the data size stays far below 2^64.
  const std::uint64_t expected = *pixel::StorageSliceBytes(*row, width, height);
  const std::uint64_t data = bytes.size() - kAstcHeaderBytes;
  // The size must match exactly: trailing bytes are refused as well as missing ones.
  if (data != expected)
    return base::Fail(E_FAIL, BadData, "ASTC: %llu bytes of blocks, not the %llu a %u x %u image in %ux%u blocks takes",
                      static_cast<unsigned long long>(data), static_cast<unsigned long long>(expected), width, height,
                      blockWidth, blockHeight);
  // Memory is passed as 0 because nothing is allocated; the record points into the caller's bytes.
  if (const HRESULT hr = CheckImageLimits("ASTC", width, height, 0); FAILED(hr)) return hr;
  image.format = static_cast<std::int32_t>(row->code);
  // The file's size fits 32 bits (the front door's rule), so one row of blocks does too.
  PointIntoData(image, header + kAstcHeaderBytes, width, height,
                static_cast<std::uint32_t>(pixel::StorageRowBytes(*row, width)));
  // info may be null; when given it gets the width and height, depth 1, one level and the row's
  // format code.
  if (info != nullptr) *info = {width, height, 1, 1, static_cast<std::int32_t>(row->code)};
  return S_OK;
}

}  // namespace imageio

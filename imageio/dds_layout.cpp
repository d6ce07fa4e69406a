// The DDS header's fields at their offsets (dds_layout.h draws the map).
#include "imageio/dds_layout.h"

#include <cstring>

#include "imageio/image_memory.h"

namespace imageio {

namespace {

// Offsets from the start of the file.
constexpr std::uint32_t kSizeAt = 4, kFlagsAt = 8, kHeightAt = 12, kWidthAt = 16, kPitchAt = 20, kDepthAt = 24,
                        kMipMapCountAt = 28, kPixelFormatAt = 76, kCapsAt = 108, kCaps2At = 112;
// Offsets within the pixel format block.
constexpr std::uint32_t kPfFlagsAt = 4, kPfFourCcAt = 8, kPfBitCountAt = 12, kPfMasksAt = 16;
// Offsets within the DX10 header.
constexpr std::uint32_t kDxgiAt = 0, kDimensionAt = 4, kMiscAt = 8, kArraySizeAt = 12, kMisc2At = 16;

}  // namespace

// Compares only the first 4 bytes, read little-endian, and returns false for fewer than 4 bytes.
bool HasDdsMagic(const std::uint8_t* data, std::uint64_t size) { return size >= 4 && ReadLE32(data) == kDdsMagic; }

// Reads blindly, with no check of size: the caller must hold 128 bytes. The two size fields, the
// reserved words and caps3 and caps4 are not read.
DdsHeaderFields ReadDdsHeader(const std::uint8_t* file) {
  DdsHeaderFields h;
  h.flags = ReadLE32(file + kFlagsAt);
  h.height = ReadLE32(file + kHeightAt);
  h.width = ReadLE32(file + kWidthAt);
  h.pitchOrLinearSize = ReadLE32(file + kPitchAt);
  h.depth = ReadLE32(file + kDepthAt);
  h.mipMapCount = ReadLE32(file + kMipMapCountAt);
  const std::uint8_t* pf = file + kPixelFormatAt;
  h.pixelFormat.flags = ReadLE32(pf + kPfFlagsAt);
  h.pixelFormat.fourCc = ReadLE32(pf + kPfFourCcAt);
  h.pixelFormat.bitCount = ReadLE32(pf + kPfBitCountAt);
  for (std::uint32_t i = 0; i < 4; ++i) h.pixelFormat.masks[i] = ReadLE32(pf + kPfMasksAt + 4 * i);
  h.caps = ReadLE32(file + kCapsAt);
  h.caps2 = ReadLE32(file + kCaps2At);
  return h;
}

// The DX10 header starts at byte 128, so the file must hold at least 148 bytes.
DdsDx10Fields ReadDdsDx10Header(const std::uint8_t* file) {
  const std::uint8_t* dx10 = file + kDdsHeaderEnd;
  return {ReadLE32(dx10 + kDxgiAt), ReadLE32(dx10 + kDimensionAt), ReadLE32(dx10 + kMiscAt),
          ReadLE32(dx10 + kArraySizeAt), ReadLE32(dx10 + kMisc2At)};
}

void WriteDdsHeader(const DdsHeaderFields& h, std::uint8_t* file) {
  // Zeroing all 128 bytes first leaves the reserved words and caps3 and caps4 at 0.
  std::memset(file, 0, kDdsHeaderEnd);
  StoreLE32(file, kDdsMagic);
  // The two size fields are the fixed constants, not taken from the fields passed in.
  StoreLE32(file + kSizeAt, kDdsHeaderSize);
  StoreLE32(file + kFlagsAt, h.flags);
  StoreLE32(file + kHeightAt, h.height);
  StoreLE32(file + kWidthAt, h.width);
  StoreLE32(file + kPitchAt, h.pitchOrLinearSize);
  StoreLE32(file + kDepthAt, h.depth);
  StoreLE32(file + kMipMapCountAt, h.mipMapCount);
  std::uint8_t* pf = file + kPixelFormatAt;
  StoreLE32(pf, kDdsPixelFormatSize);
  StoreLE32(pf + kPfFlagsAt, h.pixelFormat.flags);
  StoreLE32(pf + kPfFourCcAt, h.pixelFormat.fourCc);
  StoreLE32(pf + kPfBitCountAt, h.pixelFormat.bitCount);
  for (std::uint32_t i = 0; i < 4; ++i) StoreLE32(pf + kPfMasksAt + 4 * i, h.pixelFormat.masks[i]);
  StoreLE32(file + kCapsAt, h.caps);
  StoreLE32(file + kCaps2At, h.caps2);
}

// Writes all 20 bytes of the DX10 header at 128; the caller's buffer must reach byte 148.
void WriteDdsDx10Header(const DdsDx10Fields& h, std::uint8_t* file) {
  std::uint8_t* dx10 = file + kDdsHeaderEnd;
  StoreLE32(dx10 + kDxgiAt, h.dxgiFormat);
  StoreLE32(dx10 + kDimensionAt, h.resourceDimension);
  StoreLE32(dx10 + kMiscAt, h.miscFlag);
  StoreLE32(dx10 + kArraySizeAt, h.arraySize);
  StoreLE32(dx10 + kMisc2At, h.miscFlags2);
}

}  // namespace imageio

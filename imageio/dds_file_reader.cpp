/*
 * Reads a DDS file's header into a DdsShape, then points one record per face and mip level
 * straight into the caller's bytes, copying no pixels. ReadShape checks the size and limits first.
 * It then takes the format and layout from either the DX10 extension (ReadDx10) or the legacy
 * header (ReadLegacyLayout), and checks the mip count against the full chain. ReadDdsFile walks
 * faces, then levels, from dataOffset, checking each level against the bytes left before moving
 * the offset past it.
 */
#include "imageio/dds_file_reader.h"

#include "imageio/image_limits.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <new>
#include <optional>

#include "api/d3d8.h"
#include "base/failure.h"
#include "imageio/dds_pixel_format.h"
#include "imageio/image_limits.h"
#include "imageio/image_memory.h"
#include "imageio/premultiplied_twin.h"
#include "pixel/format_table.h"

namespace imageio {

namespace {

using enum base::FailureKind;

// The palette of the palette formats: 256 entries, stored right after the 128-byte header.
constexpr std::uint32_t kPaletteBytes = 256 * sizeof(PALETTEENTRY);
// Largest accepted width, height or depth: 2^31 - 1.
constexpr std::uint32_t kLargestSide = 0x7FFFFFFF;

// The shape the header describes.
struct DdsShape {
  // Null until the format is known; the loop in ReadDdsFile dereferences it, so every successful
  // ReadShape sets it.
  const pixel::FormatDesc* row = nullptr;
  std::uint32_t width = 0, height = 0, depth = 1, faces = 1, levels = 1;
  // Byte offset of the first level: 128 for a legacy file, 148 after a DX10 header, 128 + the
  // palette for palette formats.
  std::uint32_t dataOffset = kDdsHeaderEnd;
  bool palettized = false;
};

// The row whose DDS pixel format block is the header's, or null.
const pixel::FormatDesc* FormatOfPixelFormat(const DdsPixelFormat& pf) {
  // The first table row whose description matches wins.
  for (const pixel::FormatDesc* row = pixel::AllFormatsBegin(); row != pixel::AllFormatsEnd(); ++row) {
    const std::optional<DdsPixelFormat> described = DescribeDdsFormat(row->code);
    if (!described) continue;
    // A FourCC row matches on the FourCC alone, and only if the header also sets the FourCC flag;
    // flags, bit count and masks are then not compared.
    if ((described->flags & kDdpfFourCc) != 0) {
      if ((pf.flags & kDdpfFourCc) != 0 && pf.fourCc == described->fourCc) return row;
      continue;
    }
    // A non-FourCC row must match exactly: all flags, the bit count and all four masks, with no
    // "don't care" values.
    bool same = pf.flags == described->flags && pf.bitCount == described->bitCount;
    for (std::size_t i = 0; i < 4; ++i) same = same && pf.masks[i] == described->masks[i];
    if (same) return row;
  }
  return nullptr;
}

// Shows the FourCC as text, low byte first, when it is nonzero and all four bytes are printable
// ASCII; otherwise lists flags, bit count and masks in hex.
HRESULT RefuseFormat(const DdsPixelFormat& pf) {
  const std::uint32_t fourCc = pf.fourCc;
  char text[5] = {};
  bool printable = fourCc != 0;
  for (int i = 0; i < 4; ++i) {
    text[i] = static_cast<char>(fourCc >> (8 * i));
    printable = printable && text[i] >= 0x20 && text[i] < 0x7F;
  }
  if (printable) return base::Fail(E_FAIL, Unsupported, "DDS: FourCC '%s' is not supported", text);
  return base::Fail(E_FAIL, Unsupported,
                    "DDS: pixel format with flags 0x%X, %u bits and masks %08X %08X %08X %08X is "
                    "not supported",
                    pf.flags, pf.bitCount, pf.masks[0], pf.masks[1], pf.masks[2], pf.masks[3]);
}

// The DX10 extension: the format from its DXGI code, a cube or a volume, one array slice.
HRESULT ReadDx10(const std::uint8_t* data, std::uint32_t size, const DdsHeaderFields& header, DdsShape& shape) {
  // The DX10 header ends at byte 148, so a file that only holds the legacy header is refused here.
  if (size < kDdsDx10HeaderEnd)
    return base::Fail(E_FAIL, BadData, "DDS: file ends inside the DX10 header (%u of %u bytes)", size,
                      kDdsDx10HeaderEnd);
  const DdsDx10Fields dx10 = ReadDdsDx10Header(data);
  const std::uint32_t dxgi = dx10.dxgiFormat, dimension = dx10.resourceDimension, misc = dx10.miscFlag,
                      arraySize = dx10.arraySize;
  const std::optional<pixel::NumberedFormat> match = pixel::FindFormatByDxgi(dxgi);
  if (!match) return base::Fail(E_FAIL, Unsupported, "DDS: DXGI format %u is not supported", dxgi);
  // DXT2 and DXT4 share the DXGI numbers of DXT3 and DXT5; the alpha mode tells them apart.
  const bool premultiplied = (dx10.miscFlags2 & kDx10AlphaModeMask) == kDx10AlphaModePremultiplied;
  shape.row = premultiplied ? &PremultipliedTwin(*match->row) : match->row;
  // The row is set before this refusal, but a failed ReadShape leaves the shape unused.
  if (arraySize > 1)
    return base::Fail(E_FAIL, Unsupported, "DDS: texture arrays (%u slices) are not supported", arraySize);
  if ((misc & kDx10MiscCube) != 0) shape.faces = 6;
  // The legacy depth word gives a volume's depth; 0 is read as 1.
  if (dimension == kDx10Texture3d) shape.depth = std::max(header.depth, 1u);
  shape.dataOffset = kDdsDx10HeaderEnd;
  return S_OK;
}

// The legacy layout: cube faces and volume depth from the second caps word, the format from the
// pixel format block, a palette after the header for the palette formats.
HRESULT ReadLegacyLayout(std::uint32_t size, const DdsHeaderFields& header, DdsShape& shape) {
  const std::uint32_t caps2 = header.caps2;
  if ((caps2 & kDdsCaps2Volume) != 0) shape.depth = std::max(header.depth, 1u);
  if ((caps2 & kDdsCaps2CubeMap) != 0) {
    // Counts the six face bits; for example caps2 with the cube bit and only the +X and -X face
    // bits gives 2, which is refused.
    const int faces = std::popcount(caps2 & kDdsCaps2AllFaces);
    if (faces != 6)
      return base::Fail(E_FAIL, Unsupported, "DDS: cube map with only %d of its 6 faces is not supported", faces);
    shape.faces = 6;
  }
  shape.row = FormatOfPixelFormat(header.pixelFormat);
  if (shape.row == nullptr) return RefuseFormat(header.pixelFormat);
  shape.palettized = shape.row->formatClass == pixel::kClassPalette;
  if (shape.palettized) {
    // Cannot wrap: ReadShape has already checked that size is at least 128.
    if (size - kDdsHeaderEnd < kPaletteBytes) return base::Fail(E_FAIL, BadData, "DDS: file ends inside the palette");
    shape.dataOffset += kPaletteBytes;
  }
  return S_OK;
}

HRESULT ReadShape(const std::uint8_t* data, std::uint32_t size, DdsShape& shape) {
  if (size < kDdsHeaderEnd)
    return base::Fail(E_FAIL, BadData, "DDS: file ends inside the header (%u of %u bytes)", size, kDdsHeaderEnd);
  const DdsHeaderFields header = ReadDdsHeader(data);
  shape.height = header.height;
  shape.width = header.width;
  if (shape.width == 0 || shape.height == 0)
    return base::Fail(E_FAIL, BadData, "DDS: size %u x %u has no pixels", shape.width, shape.height);
  if (shape.width > kLargestSide || shape.height > kLargestSide)
    return base::Fail(E_FAIL, OverLimit, "DDS: %u x %u pixels exceed the largest side, %u", shape.width, shape.height,
                      kLargestSide);
  const bool dx10 = (header.pixelFormat.flags & kDdpfFourCc) != 0 && header.pixelFormat.fourCc == kFourCcDx10;
  // Checks the width and height before the format is read.
  if (const HRESULT hr = CheckImageLimits("DDS", shape.width, shape.height, 0); FAILED(hr)) return hr;
  if (const HRESULT hr = dx10 ? ReadDx10(data, size, header, shape) : ReadLegacyLayout(size, header, shape); FAILED(hr))
    return hr;
  if (shape.depth > kLargestSide)
    return base::Fail(E_FAIL, OverLimit, "DDS: depth %u exceeds the largest side, %u", shape.depth, kLargestSide);
  // Levels of a full chain down to 1 x 1, by the longest side: for 256 x 64 x 1, bit_width(256) =
  // 9 levels.
  const auto chain = static_cast<std::uint32_t>(std::bit_width(std::max({shape.width, shape.height, shape.depth})));
  // A mip count of 0 means one level.
  shape.levels = std::max(header.mipMapCount, 1u);
  if (shape.levels > chain)
    return base::Fail(E_FAIL, BadData, "DDS: mip count %u exceeds the size (%u x %u x %u has %u level(s))",
                      shape.levels, shape.width, shape.height, shape.depth, chain);
  return S_OK;
}

}  // namespace

// The caller's bytes must outlive `image`, because every record points into them.
HRESULT ReadDdsFile(const std::uint8_t* data, std::uint32_t size, LoadedImage& image, ImageInfo* info) {
  // A file without the magic gets a bare E_FAIL and no refusal sentence.
  if (!HasDdsMagic(data, size)) return E_FAIL;
  DdsShape shape;
  if (const HRESULT hr = ReadShape(data, size, shape); FAILED(hr)) return hr;
  // The palette stays in the file's bytes, as the pixels do; the records never write through it.
  auto* palette =
      shape.palettized ? reinterpret_cast<PALETTEENTRY*>(const_cast<std::uint8_t*>(data + kDdsHeaderEnd)) : nullptr;
  // The shape's checks keep offset no larger than size, so the size - offset below does not wrap;
  // each level then advances it only after a successful bounds check.
  std::uint64_t offset = shape.dataOffset;
  // Hands out the record for each face and level in order; a null record becomes E_OUTOFMEMORY.
  RecordChain chain(image);
  for (std::uint32_t face = 0; face < shape.faces; ++face) {
    // Each face restarts its chain at the full size.
    std::uint32_t w = shape.width, h = shape.height, d = shape.depth;
    for (std::uint32_t level = 0; level < shape.levels; ++level) {
      LoadedImage* record = chain.Next(face, level, "DDS");
      if (record == nullptr) return E_OUTOFMEMORY;
      // A row whose byte count does not fit 32 bits gives no pitch and is refused.
      const std::optional<std::uint32_t> pitch = CheckedPitch(pixel::StorageRowBytes(*shape.row, w), 1);
      if (!pitch) return base::Fail(E_FAIL, OverLimit, "DDS: a row of level %u takes more than 4 GiB", level);
      // Storage rows, not pixel rows: for block formats one storage row covers several pixel rows.
      const std::uint64_t sliceBytes = std::uint64_t{*pitch} * pixel::StorageRows(*shape.row, h);
      // Divided, not multiplied: slice bytes times a depth up to 2^31 could wrap 64 bits.
      if (sliceBytes > (size - offset) / d)
        return base::Fail(E_FAIL, BadData, "DDS: file ends inside level %u of face %u", level, face);
      // The whole level, every slice of a volume included; the record itself is pointed at slice 0
      // only.
      const std::uint64_t levelBytes = sliceBytes * d;
      record->format = static_cast<std::int32_t>(shape.row->code);
      record->palette = palette;
      PointIntoData(*record, data + offset, w, h, *pitch);
      offset += levelBytes;
      // Each level halves every side, but never below 1: 5 x 1 x 3 gives 2 x 1 x 1, then 1 x 1 x
      // 1.
      w = std::max(w / 2, 1u);
      h = std::max(h / 2, 1u);
      d = std::max(d / 2, 1u);
    }
  }
  if (info != nullptr)
    *info = {shape.width, shape.height, shape.depth, shape.levels, static_cast<std::int32_t>(shape.row->code)};
  return S_OK;
}

}  // namespace imageio

// BMP files and headerless DIBs.
//
// Accepts: a BITMAPINFOHEADER (40 bytes or longer) with one plane; 1-, 4- and 8-bit palette
// images (to P8), 16-bit (X1R5G5B5), 24-bit (R8G8B8) and 32-bit (X8R8G8B8) BI_RGB images,
// BI_RLE8 and BI_RLE4 streams, and the BI_BITFIELDS layouts of kBitFieldFormats when the header
// is at least 108 bytes long (it then carries the masks). Bottom-up and, for BI_RGB and
// BI_BITFIELDS, top-down rows. Top-down images of 8 bits and more are used in place.
// Refuses: other bit counts and mask sets, top-down run-length images, a width of 0 or less or
// a height of 0, uncompressed pixel rows the data does not hold, and anything above
// MaxImageBytes(). Compressions above BI_BITFIELDS (JPEG or PNG inside a DIB) give E_NOTIMPL.
// Pixels are taken to follow the colour table directly; the file header's offset is ignored.
// Colour tables of more than 256 entries are skipped past; only the first 256 are used.
#include <cstring>

#include "imageio/dib_rle.h"
#include "imageio/image_memory.h"
#include "imageio/readers.h"
#include "api/d3d8.h"

namespace {

constexpr std::uint32_t kFileHeaderBytes = 14;
constexpr std::uint32_t kInfoHeaderBytes = 40;
constexpr std::uint32_t kV4HeaderBytes = 108;

enum DibCompression : std::uint32_t { kBiRgb = 0, kBiRle8 = 1, kBiRle4 = 2, kBiBitFields = 3 };

struct BitCountFormat {
  std::uint16_t bitCount;
  D3DFORMAT format;
};

constexpr BitCountFormat kBitCountFormats[] = {
    {1, D3DFMT_P8}, {4, D3DFMT_P8}, {8, D3DFMT_P8}, {16, D3DFMT_X1R5G5B5}, {24, D3DFMT_R8G8B8}, {32, D3DFMT_X8R8G8B8},
};

struct BitFieldFormat {
  std::uint16_t bitCount;
  std::uint32_t red, green, blue, alpha;
  D3DFORMAT format;
};

constexpr BitFieldFormat kBitFieldFormats[] = {
    // bits  red         green    blue   alpha        format
    {32, 0xFF0000, 0xFF00, 0xFF, 0, D3DFMT_X8R8G8B8},
    {32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000, D3DFMT_A8R8G8B8},
    {24, 0xFF0000, 0xFF00, 0xFF, 0, D3DFMT_R8G8B8},
    {16, 0xFF, 0xFF, 0xFF, 0xFF00, D3DFMT_A8L8},
    {16, 0xF800, 0x7E0, 0x1F, 0, D3DFMT_R5G6B5},
    {16, 0x7C00, 0x3E0, 0x1F, 0, D3DFMT_X1R5G5B5},
    {16, 0x7C00, 0x3E0, 0x1F, 0x8000, D3DFMT_A1R5G5B5},
    {16, 0xF00, 0xF0, 0xF, 0xF000, D3DFMT_A4R4G4B4},
    {16, 0xE0, 0x1C, 0x3, 0xFF00, D3DFMT_A8R3G3B2},
};

struct DibHeader {
  std::uint32_t headerSize;
  std::int32_t width;
  std::int32_t height;
  std::uint16_t planes;
  std::uint16_t bitCount;
  std::uint32_t compression;
  std::uint32_t colorsUsed;
};

DibHeader ParseHeader(const std::uint8_t* data) {
  return DibHeader{ReadLE32(data),
                   static_cast<std::int32_t>(ReadLE32(data + 4)),
                   static_cast<std::int32_t>(ReadLE32(data + 8)),
                   ReadLE16(data + 12),
                   ReadLE16(data + 14),
                   ReadLE32(data + 16),
                   ReadLE32(data + 32)};
}

// Format code for the header, or 0 when the bit count or masks are not known.
std::uint32_t ChooseDibFormat(const DibHeader& header, const std::uint8_t* data) {
  if (header.compression == kBiBitFields) {
    const std::uint32_t red = ReadLE32(data + 40), green = ReadLE32(data + 44), blue = ReadLE32(data + 48),
                        alpha = ReadLE32(data + 52);
    for (const BitFieldFormat& row : kBitFieldFormats)
      if (row.bitCount == header.bitCount && row.red == red && row.green == green && row.blue == blue &&
          row.alpha == alpha)
        return row.format;
    return 0;
  }
  for (const BitCountFormat& row : kBitCountFormats)
    if (row.bitCount == header.bitCount) return row.format;
  return 0;
}

// Palette entries from the RGBQUAD table (blue, green, red, reserved); the rest stay opaque white.
HRESULT ReadColorTable(LoadedImage& image, const std::uint8_t* table, std::uint32_t entries) {
  const HRESULT hr = AllocateWhitePalette(image);
  if (FAILED(hr)) return hr;
  for (std::uint32_t i = 0; i < entries && i < 256; ++i)
    image.palette[i] = PALETTEENTRY{table[4 * i + 2], table[4 * i + 1], table[4 * i], 0xFF};
  return S_OK;
}

// One uncompressed source row into one output row: 1 and 4 bits widen to one index per byte.
void UnpackRow(std::uint16_t bitCount, const std::uint8_t* src, std::uint8_t* dst, std::uint32_t rowBytes) {
  if (bitCount == 1) {
    for (std::uint32_t i = 0; i < rowBytes; ++i) dst[i] = (src[i / 8] >> (7 - i % 8)) & 1;
  } else if (bitCount == 4) {
    for (std::uint32_t i = 0; i < rowBytes; ++i)
      dst[i] = (i % 2 == 0) ? static_cast<std::uint8_t>(src[i / 2] >> 4) : static_cast<std::uint8_t>(src[i / 2] & 0x0F);
  } else {
    std::memcpy(dst, src, rowBytes);
  }
}

}  // namespace

HRESULT ReadBmpFile(LoadedImage& image, const std::uint8_t* data, std::uint32_t size) {
  if (size < kFileHeaderBytes || ReadLE16(data) != 0x4D42 || ReadLE32(data + 2) > size) return E_FAIL;
  return ReadDib(image, data + kFileHeaderBytes, size - kFileHeaderBytes);
}

HRESULT ReadDib(LoadedImage& image, const std::uint8_t* data, std::uint32_t size) {
  if (size < kInfoHeaderBytes) return E_FAIL;
  const DibHeader header = ParseHeader(data);
  if (header.headerSize < kInfoHeaderBytes) return E_FAIL;

  std::uint64_t entries = header.colorsUsed;
  if (header.bitCount <= 8 && entries == 0) entries = std::uint64_t{1} << header.bitCount;
  const std::uint64_t pixelOffset = std::uint64_t{header.headerSize} + 4 * entries;
  if (size < pixelOffset || header.planes != 1) return E_FAIL;
  const bool topDown = header.height < 0;
  if (topDown && header.compression != kBiRgb && header.compression != kBiBitFields) return E_FAIL;
  if (header.width <= 0 || header.height == 0) return E_FAIL;

  if (header.compression > kBiBitFields) return E_NOTIMPL;
  if (header.compression == kBiBitFields && header.headerSize < kV4HeaderBytes) return E_FAIL;
  const std::uint32_t format = ChooseDibFormat(header, data);
  if (format == 0) return E_FAIL;
  if (format == D3DFMT_P8) {
    const HRESULT hr = ReadColorTable(image, data + header.headerSize, static_cast<std::uint32_t>(entries));
    if (FAILED(hr)) return hr;
  }

  const std::uint32_t width = static_cast<std::uint32_t>(header.width);
  const std::uint64_t rows = topDown ? -std::int64_t{header.height} : header.height;
  const std::uint64_t stride = (std::uint64_t{width} * header.bitCount + 31) / 32 * 4;
  const std::uint64_t rowBytes = header.bitCount <= 8 ? width : std::uint64_t{width} * header.bitCount / 8;
  const std::optional<std::uint32_t> pitch = CheckedPitch(rowBytes, 4);
  if (!pitch || rows > 0x7FFFFFFF) return E_FAIL;
  image.format = static_cast<std::int32_t>(format);
  const std::uint8_t* source = data + pixelOffset;
  const std::uint64_t sourceBytes = size - pixelOffset;
  const bool runLength = header.compression == kBiRle8 || header.compression == kBiRle4;
  if (!runLength && stride * rows > sourceBytes) return E_FAIL;

  if (topDown && header.bitCount >= 8) {  // source rows already have the output layout
    PointIntoData(image, source, width, static_cast<std::uint32_t>(rows), *pitch);
    return S_OK;
  }
  const HRESULT hr = AllocatePixels(image, width, static_cast<std::uint32_t>(rows), *pitch);
  if (FAILED(hr)) return hr;
  if (runLength) {
    DecodeDibRle(header.compression == kBiRle8 ? DibRleKind::Rle8 : DibRleKind::Rle4, source, sourceBytes,
                 image.pixels, *pitch, static_cast<std::uint32_t>(rowBytes), static_cast<std::uint32_t>(rows));
    return S_OK;
  }
  for (std::uint64_t r = 0; r < rows; ++r) {
    const std::uint64_t outRow = topDown ? r : rows - 1 - r;
    UnpackRow(header.bitCount, source + r * stride, image.pixels + outRow * *pitch, static_cast<std::uint32_t>(rowBytes));
  }
  return S_OK;
}

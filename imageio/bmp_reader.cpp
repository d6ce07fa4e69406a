// BMP files and headerless DIBs.
//
// Accepts: a BITMAPINFOHEADER (40 bytes or longer) with one plane; 1-, 4- and 8-bit palette
// images (to P8), 16-bit (X1R5G5B5), 24-bit (R8G8B8) and 32-bit (X8R8G8B8) BI_RGB images,
// BI_RLE8 and BI_RLE4 streams, and the BI_BITFIELDS layouts of kBitFieldFormats when the header
// is at least 108 bytes long (it then carries the masks). Bottom-up and, for BI_RGB and
// BI_BITFIELDS, top-down rows. Top-down images of 8 bits and more are used in place.
// Refuses: other bit counts and mask sets, top-down run-length images, a width of 0 or less or
// a height of 0, uncompressed pixel rows the data does not hold, and images above the limits
// (image_limits.h). Compressions above BI_BITFIELDS (JPEG or PNG inside a DIB) give E_NOTIMPL.
// Pixels are taken to follow the colour table directly; the file header's offset is ignored.
// Colour tables of more than 256 entries are skipped past; only the first 256 are used.
// A headerless DIB has no signature: only an info header size of a known BITMAPINFOHEADER
// version marks the bytes as one, so other data is refused without a reason.
#include <cstring>

#include "api/d3d8.h"
#include "base/failure.h"
#include "imageio/dib_rle.h"
#include "imageio/image_memory.h"
#include "imageio/readers.h"

namespace imageio {

namespace {

constexpr std::uint32_t kFileHeaderBytes = 14;
constexpr std::uint32_t kCoreHeaderBytes = 12;
constexpr std::uint32_t kInfoHeaderBytes = 40;
constexpr std::uint32_t kV4HeaderBytes = 108;

// Info header sizes of the BITMAPCOREHEADER, BITMAPINFOHEADER, its V2 and V3 extensions, the
// OS/2 2.x header, BITMAPV4HEADER and BITMAPV5HEADER.
constexpr std::uint32_t kKnownHeaderSizes[] = {12, 40, 52, 56, 64, 108, 124};

// Where the DIB came from: a BMP file, whose "BM" already identified it, or bare bytes.
struct DibContainer {
  const char* name;
  bool identified;
};
constexpr DibContainer kInBmpFile{"BMP", true};
constexpr DibContainer kBareDib{"DIB", false};

enum DibCompression : std::uint32_t { kBiRgb = 0, kBiRle8 = 1, kBiRle4 = 2, kBiBitFields = 3 };

struct CompressionName {
  std::uint32_t compression;
  const char* name;
};

// The compressions above BI_BITFIELDS that other programs write.
constexpr CompressionName kOtherCompressions[] = {
    {4, "JPEG"}, {5, "PNG"}, {6, "BI_ALPHABITFIELDS"}, {11, "BI_CMYK"}, {12, "BI_CMYKRLE8"}, {13, "BI_CMYKRLE4"},
};

HRESULT RefuseCompression(HRESULT code, const char* container, std::uint32_t compression) {
  for (const CompressionName& row : kOtherCompressions)
    if (row.compression == compression)
      return base::Fail(code, base::FailureKind::Unsupported, "%s: compression %u (%s) is not supported", container,
                        compression, row.name);
  return base::Fail(code, base::FailureKind::Unsupported, "%s: compression %u is not supported", container,
                    compression);
}

bool IsKnownHeaderSize(std::uint32_t headerSize) {
  for (std::uint32_t known : kKnownHeaderSizes)
    if (known == headerSize) return true;
  return false;
}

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
    {32, 0xFF0000, 0xFF00, 0xFF, 0, D3DFMT_X8R8G8B8},   {32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000, D3DFMT_A8R8G8B8},
    {24, 0xFF0000, 0xFF00, 0xFF, 0, D3DFMT_R8G8B8},     {16, 0xFF, 0xFF, 0xFF, 0xFF00, D3DFMT_A8L8},
    {16, 0xF800, 0x7E0, 0x1F, 0, D3DFMT_R5G6B5},        {16, 0x7C00, 0x3E0, 0x1F, 0, D3DFMT_X1R5G5B5},
    {16, 0x7C00, 0x3E0, 0x1F, 0x8000, D3DFMT_A1R5G5B5}, {16, 0xF00, 0xF0, 0xF, 0xF000, D3DFMT_A4R4G4B4},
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
HRESULT ReadColorTable(LoadedImage& image, const std::uint8_t* table, std::uint32_t entries, const char* container) {
  const HRESULT hr = AllocateWhitePalette(image, container);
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

// The refusal for a header whose bit count or masks ChooseDibFormat does not know.
HRESULT RefuseFormat(const DibHeader& header, const std::uint8_t* data, const char* container) {
  if (header.compression == kBiBitFields)
    return base::Fail(
        E_FAIL, base::FailureKind::Unsupported, "%s: bit-field masks %08X %08X %08X %08X at %u bits are not supported",
        container, ReadLE32(data + 40), ReadLE32(data + 44), ReadLE32(data + 48), ReadLE32(data + 52), header.bitCount);
  return base::Fail(E_FAIL, base::FailureKind::Unsupported, "%s: bit count %u is not supported", container,
                    header.bitCount);
}

HRESULT ReadDibIn(LoadedImage& image, const std::uint8_t* data, std::uint32_t size, const DibContainer& in) {
  const char* const name = in.name;
  if (!in.identified && (size < 4 || !IsKnownHeaderSize(ReadLE32(data)))) return E_FAIL;  // not a DIB
  if (size < 4) return base::Fail(E_FAIL, base::FailureKind::BadData, "%s: data ends inside the info header", name);
  const std::uint32_t headerSize = ReadLE32(data);
  if (headerSize == kCoreHeaderBytes)
    return base::Fail(E_FAIL, base::FailureKind::Unsupported, "%s: 12-byte core info headers are not supported", name);
  if (headerSize < kInfoHeaderBytes)
    return base::Fail(E_FAIL, base::FailureKind::BadData, "%s: info header size %u is below 40", name, headerSize);
  if (size < kInfoHeaderBytes)
    return base::Fail(E_FAIL, base::FailureKind::BadData, "%s: data ends inside the info header (%u of %u bytes)", name,
                      size, headerSize);
  const DibHeader header = ParseHeader(data);

  std::uint64_t entries = header.colorsUsed;
  if (header.bitCount <= 8 && entries == 0) entries = std::uint64_t{1} << header.bitCount;
  const std::uint64_t pixelOffset = std::uint64_t{header.headerSize} + 4 * entries;
  if (size < header.headerSize)
    return base::Fail(E_FAIL, base::FailureKind::BadData, "%s: data ends inside the info header (%u of %u bytes)", name,
                      size, header.headerSize);
  if (size < pixelOffset)
    return base::Fail(E_FAIL, base::FailureKind::BadData, "%s: colour table of %llu entries runs past the data", name,
                      static_cast<unsigned long long>(entries));
  if (header.planes != 1)
    return base::Fail(E_FAIL, base::FailureKind::BadData, "%s: plane count %u is not 1", name, header.planes);
  const bool topDown = header.height < 0;
  if (topDown && header.compression != kBiRgb && header.compression != kBiBitFields) {
    if (header.compression > kBiBitFields) return RefuseCompression(E_FAIL, name, header.compression);
    return base::Fail(E_FAIL, base::FailureKind::BadData, "%s: top-down rows cannot be run-length encoded", name);
  }
  if (header.width <= 0)
    return base::Fail(E_FAIL, base::FailureKind::BadData, "%s: width %d is not positive", name, header.width);
  if (header.height == 0) return base::Fail(E_FAIL, base::FailureKind::BadData, "%s: height is 0", name);

  if (header.compression > kBiBitFields) return RefuseCompression(E_NOTIMPL, name, header.compression);
  if (header.compression == kBiBitFields && header.headerSize < kV4HeaderBytes)
    return base::Fail(E_FAIL, base::FailureKind::Unsupported,
                      "%s: bit fields after a %u-byte info header are not supported", name, header.headerSize);
  const std::uint32_t format = ChooseDibFormat(header, data);
  if (format == 0) return RefuseFormat(header, data, name);

  const std::uint32_t width = static_cast<std::uint32_t>(header.width);
  const std::uint64_t rows = topDown ? -std::int64_t{header.height} : header.height;
  const std::uint64_t stride = (std::uint64_t{width} * header.bitCount + 31) / 32 * 4;
  const std::uint64_t rowBytes = header.bitCount <= 8 ? width : std::uint64_t{width} * header.bitCount / 8;
  const std::optional<std::uint32_t> pitch = CheckedPitch(rowBytes, 4);
  if (!pitch)
    return base::Fail(E_FAIL, base::FailureKind::OverLimit, "%s: a row of %u pixels takes more than 4 GiB", name,
                      width);
  if (rows > 0x7FFFFFFF)
    return base::Fail(E_FAIL, base::FailureKind::BadData, "%s: height %d is out of range", name, header.height);
  image.format = static_cast<std::int32_t>(format);
  const std::uint8_t* source = data + pixelOffset;
  const std::uint64_t sourceBytes = size - pixelOffset;
  const bool runLength = header.compression == kBiRle8 || header.compression == kBiRle4;
  if (!runLength && stride * rows > sourceBytes)
    return base::Fail(E_FAIL, base::FailureKind::BadData, "%s: data ends inside the pixel rows (%llu of %llu bytes)",
                      name, static_cast<unsigned long long>(sourceBytes),
                      static_cast<unsigned long long>(stride * rows));
  const bool inPlace = topDown && header.bitCount >= 8;  // source rows already have the output layout
  HRESULT hr = CheckImageLimits(name, width, static_cast<std::uint32_t>(rows), inPlace ? 0 : *pitch * rows);
  if (FAILED(hr)) return hr;
  if (format == D3DFMT_P8 &&
      FAILED(hr = ReadColorTable(image, data + header.headerSize, static_cast<std::uint32_t>(entries), name)))
    return hr;

  if (inPlace) {
    PointIntoData(image, source, width, static_cast<std::uint32_t>(rows), *pitch);
    return S_OK;
  }
  // Run-length streams skip pixels, which stay index 0; a stream that ends early leaves the
  // rest of the fresh zero buffer untouched.
  hr = AllocatePixels(image, width, static_cast<std::uint32_t>(rows), *pitch, name,
                      runLength ? PixelFill::kZero : PixelFill::kUnset);
  if (FAILED(hr)) return hr;
  if (runLength) {
    DecodeDibRle(header.compression == kBiRle8 ? DibRleKind::kRle8 : DibRleKind::kRle4, source, sourceBytes, image.pixels,
                 *pitch, static_cast<std::uint32_t>(rowBytes), static_cast<std::uint32_t>(rows));
    return S_OK;
  }
  for (std::uint64_t r = 0; r < rows; ++r) {
    const std::uint64_t outRow = topDown ? r : rows - 1 - r;
    UnpackRow(header.bitCount, source + r * stride, image.pixels + outRow * *pitch,
              static_cast<std::uint32_t>(rowBytes));
  }
  return S_OK;
}

}  // namespace

HRESULT ReadBmpFile(LoadedImage& image, const std::uint8_t* data, std::uint32_t size) {
  if (size < 2 || ReadLE16(data) != 0x4D42) return E_FAIL;  // not a BMP file
  if (size < kFileHeaderBytes)
    return base::Fail(E_FAIL, base::FailureKind::BadData, "BMP: file ends inside the file header (%u of 14 bytes)",
                      size);
  const std::uint32_t fileSize = ReadLE32(data + 2);
  if (fileSize > size)
    return base::Fail(E_FAIL, base::FailureKind::BadData, "BMP: file ends after %u of the %u bytes its header gives",
                      size, fileSize);
  return ReadDibIn(image, data + kFileHeaderBytes, size - kFileHeaderBytes, kInBmpFile);
}

HRESULT ReadDib(LoadedImage& image, const std::uint8_t* data, std::uint32_t size) {
  return ReadDibIn(image, data, size, kBareDib);
}

}  // namespace imageio

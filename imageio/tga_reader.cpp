// Truevision TGA images.
//
// Accepts: colour-mapped 8-bit (to P8, map entries of 15, 16, 24 or 32 bits), true-colour 15-,
// 16-, 24- and 32-bit (to X1R5G5B5, A1R5G5B5, R8G8B8, A8R8G8B8; pixel bytes kept as stored) and
// 8-bit grey (to L8); plain or run-length encoded; any of the four origins. A plain image stored
// top row first, left to right is used in place.
// Refuses: colour map types other than 0 and 1, image types with bits outside 0x0B or without
// image data, other depths, colour-mapped images without a map, maps reaching past entry 255,
// a width or height of 0, data that ends early, and images above the limits (image_limits.h).
// A run-length packet that reaches past the end of its row has its surplus pixels dropped:
// every row starts with a fresh packet.
// TGA has no signature: a header with a known colour map type and image type and a non-zero
// size is the nearest thing, so bytes without one are refused without a reason.
#include <cstring>

#include "api/d3d8.h"
#include "base/failure.h"
#include "imageio/image_memory.h"
#include "imageio/readers.h"

namespace imageio {

namespace {

constexpr std::uint32_t kHeaderBytes = 18;
constexpr std::uint8_t kKnownTypeBits = 0x0B;
constexpr std::uint8_t kRunLengthBit = 0x08;
constexpr std::uint8_t kTopRowFirst = 0x20;
constexpr std::uint8_t kRightToLeft = 0x10;

enum TgaKind : std::uint8_t { kColorMapped = 1, kTrueColor = 2, kGrey = 3 };

struct TgaFormat {
  std::uint8_t kind;
  std::uint8_t depth;
  D3DFORMAT format;
};

// clang-format off
constexpr TgaFormat kFormats[] = {
    {kColorMapped, 8, D3DFMT_P8},  {kTrueColor, 15, D3DFMT_X1R5G5B5}, {kTrueColor, 16, D3DFMT_A1R5G5B5},
    {kTrueColor, 24, D3DFMT_R8G8B8}, {kTrueColor, 32, D3DFMT_A8R8G8B8}, {kGrey, 8, D3DFMT_L8},
};
// clang-format on

struct TgaHeader {
  std::uint8_t idLength, mapType, imageType;
  std::uint16_t firstEntry, mapLength;
  std::uint8_t entryBits;
  std::uint16_t width, height;
  std::uint8_t depth, descriptor;
};

TgaHeader ParseHeader(const std::uint8_t* d) {
  return TgaHeader{d[0],  d[1], d[2], ReadLE16(d + 3), ReadLE16(d + 5), d[7], ReadLE16(d + 12), ReadLE16(d + 14),
                   d[16], d[17]};
}

std::uint8_t Widen5(std::uint32_t v) { return static_cast<std::uint8_t>((v << 3) | (v >> 2)); }

// One colour map entry of entryBits bits as a palette entry (red, green, blue, alpha).
PALETTEENTRY MapEntry(const std::uint8_t* p, std::uint8_t entryBits) {
  if (entryBits == 24) return {p[2], p[1], p[0], 0xFF};
  if (entryBits == 32) return {p[2], p[1], p[0], p[3]};
  const std::uint32_t v = ReadLE16(p);
  const std::uint8_t alpha = (entryBits == 15 || (v & 0x8000) != 0) ? 0xFF : 0;
  return {Widen5((v >> 10) & 31), Widen5((v >> 5) & 31), Widen5(v & 31), alpha};
}

bool KnownEntrySize(std::uint8_t bits) { return bits == 15 || bits == 16 || bits == 24 || bits == 32; }

bool LooksLikeTgaHeader(const TgaHeader& h) {
  return h.mapType <= 1 && (h.imageType & ~kKnownTypeBits) == 0 && (h.imageType & 3) != 0 && h.width != 0 &&
         h.height != 0;
}

// Indexed by the image type's low two bits.
constexpr const char* kKindNames[] = {"", "colour-mapped", "true-colour", "grey"};

HRESULT RefuseShortData(const char* part) {
  return base::Fail(E_FAIL, base::FailureKind::BadData, "TGA: file ends inside the %s", part);
}

// Walks the stored pixels into the output in row order and direction; `u` bytes per pixel.
struct TgaUnpacker {
  const std::uint8_t* at;
  const std::uint8_t* end;
  std::uint8_t* pixels;
  std::uint32_t width, height, u;
  bool topRowFirst, rightToLeft;

  std::uint8_t* Target(std::uint32_t storedRow, std::uint32_t storedColumn) const {
    const std::uint32_t row = topRowFirst ? storedRow : height - 1 - storedRow;
    const std::uint32_t column = rightToLeft ? width - 1 - storedColumn : storedColumn;
    return pixels + (std::size_t{row} * width + column) * u;
  }
  bool Take(std::size_t bytes) const { return static_cast<std::size_t>(end - at) >= bytes; }

  HRESULT PlainRows() {
    for (std::uint32_t r = 0; r < height; ++r)
      for (std::uint32_t c = 0; c < width; ++c, at += u) std::memcpy(Target(r, c), at, u);
    return S_OK;
  }

  HRESULT RunLengthRows() {
    for (std::uint32_t r = 0; r < height; ++r) {
      std::uint32_t c = 0;
      while (c < width) {
        if (!Take(1)) return RefuseShortData("run-length data");
        const std::uint8_t packet = *at++;
        const std::uint32_t count = (packet & 0x7Fu) + 1;
        const bool run = (packet & 0x80) != 0;
        for (std::uint32_t k = 0; k < count; ++k) {
          if (k == 0 || !run) {
            if (!Take(u)) return RefuseShortData("run-length data");
            at += u;
          }
          if (c < width) std::memcpy(Target(r, c++), at - u, u);
        }
      }
    }
    return S_OK;
  }
};

}  // namespace

HRESULT ReadTga(LoadedImage& image, const std::uint8_t* data, std::uint32_t size) {
  if (size < kHeaderBytes) return E_FAIL;  // not a TGA header
  const TgaHeader h = ParseHeader(data);
  if (!LooksLikeTgaHeader(h)) return E_FAIL;
  const bool hasMap = h.mapType == 1;
  if (hasMap && !KnownEntrySize(h.entryBits))
    return base::Fail(E_FAIL, base::FailureKind::Unsupported, "TGA: colour map entries of %u bits are not supported",
                      h.entryBits);
  std::uint32_t format = 0;
  for (const TgaFormat& row : kFormats)
    if (row.kind == (h.imageType & 3) && row.depth == h.depth) format = row.format;
  if (format == 0)
    return base::Fail(E_FAIL, base::FailureKind::Unsupported, "TGA: %s images of %u bits per pixel are not supported",
                      kKindNames[h.imageType & 3], h.depth);
  if (format == D3DFMT_P8 && !hasMap)
    return base::Fail(E_FAIL, base::FailureKind::BadData, "TGA: colour-mapped image without a colour map");

  const std::uint8_t* at = data + kHeaderBytes;
  const std::uint8_t* const end = data + size;
  if (static_cast<std::size_t>(end - at) < h.idLength) return RefuseShortData("image ID");
  at += h.idLength;
  const std::uint32_t entryBytes = (h.entryBits + 7u) / 8u;
  const std::size_t mapBytes = hasMap ? std::size_t{h.mapLength} * entryBytes : 0;
  if (static_cast<std::size_t>(end - at) < mapBytes) return RefuseShortData("colour map");
  if (format == D3DFMT_P8 && std::uint32_t{h.firstEntry} + h.mapLength > 256)
    return base::Fail(E_FAIL, base::FailureKind::Unsupported, "TGA: colour map entries %u to %u reach past entry 255",
                      h.firstEntry, std::uint32_t{h.firstEntry} + h.mapLength - 1);
  const std::uint8_t* const map = at;
  at += mapBytes;

  const std::uint32_t u = (h.depth + 7u) / 8u;
  const std::uint32_t pitch = std::uint32_t{h.width} * u;
  const std::uint64_t imageBytes = std::uint64_t{pitch} * h.height;
  const std::size_t remaining = static_cast<std::size_t>(end - at);
  const bool runLength = (h.imageType & kRunLengthBit) != 0;
  const bool topRowFirst = (h.descriptor & kTopRowFirst) != 0, rightToLeft = (h.descriptor & kRightToLeft) != 0;
  if (!runLength && imageBytes > remaining)
    return base::Fail(E_FAIL, base::FailureKind::BadData, "TGA: file ends inside the pixel data (%llu of %llu bytes)",
                      static_cast<unsigned long long>(remaining), static_cast<unsigned long long>(imageBytes));
  // Every packet holds at least a header byte and one pixel, and no packet serves two rows.
  const std::uint64_t packetsNeeded = std::uint64_t{h.height} * ((h.width + 127u) / 128u);
  if (runLength && packetsNeeded * (1 + u) > remaining)
    return base::Fail(E_FAIL, base::FailureKind::BadData,
                      "TGA: %llu bytes of run-length data cannot hold %u x %u pixels",
                      static_cast<unsigned long long>(remaining), h.width, h.height);
  const bool inPlace = !runLength && topRowFirst && !rightToLeft;
  if (const HRESULT hr = CheckImageLimits("TGA", h.width, h.height, inPlace ? 0 : imageBytes); FAILED(hr)) return hr;

  image.format = static_cast<std::int32_t>(format);
  if (format == D3DFMT_P8) {
    const HRESULT hr = AllocateWhitePalette(image, "TGA");
    if (FAILED(hr)) return hr;
    for (std::uint32_t i = 0; i < h.mapLength; ++i)
      image.palette[h.firstEntry + i] = MapEntry(map + i * entryBytes, h.entryBits);
  }
  if (inPlace) {
    PointIntoData(image, at, h.width, h.height, pitch);
    return S_OK;
  }
  const HRESULT hr = AllocatePixels(image, h.width, h.height, pitch, "TGA");
  if (FAILED(hr)) return hr;
  TgaUnpacker unpacker{at, end, image.pixels, h.width, h.height, u, topRowFirst, rightToLeft};
  return runLength ? unpacker.RunLengthRows() : unpacker.PlainRows();
}

}  // namespace imageio

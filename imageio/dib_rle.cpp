#include "imageio/dib_rle.h"

namespace imageio {

namespace {

// Output position of the run-length cursor. Rows count from the top; the stream moves upward.
struct RleCursor {
  std::uint8_t* pixels;
  std::uint32_t pitch;
  std::uint32_t rowBytes;
  std::int64_t row;  // below 0 once the cursor has left the image above its top row
  std::uint64_t x;   // may run past the row; such pixels are dropped

  void Put(std::uint8_t index) {
    if (x < rowBytes) pixels[static_cast<std::uint64_t>(row) * pitch + x] = index;
    ++x;
  }
  bool InsideImage() const { return row >= 0; }
};

// Pixel k of a run of one packed byte: RLE8 repeats the byte, RLE4 alternates its high and low nibble.
std::uint8_t RunPixel(DibRleKind kind, std::uint8_t packed, std::uint32_t k) {
  if (kind == DibRleKind::kRle8) return packed;
  return (k % 2 == 0) ? static_cast<std::uint8_t>(packed >> 4) : static_cast<std::uint8_t>(packed & 0x0F);
}

// Pixel k of a literal run: RLE8 takes byte k, RLE4 nibble k (high nibble first).
std::uint8_t LiteralPixel(DibRleKind kind, const std::uint8_t* bytes, std::uint32_t k) {
  return kind == DibRleKind::kRle8 ? bytes[k] : RunPixel(kind, bytes[k / 2], k);
}

constexpr std::uint8_t kEscapeEndOfLine = 0;
constexpr std::uint8_t kEscapeEndOfBitmap = 1;
constexpr std::uint8_t kEscapeDelta = 2;

}  // namespace

void DecodeDibRle(DibRleKind kind, const std::uint8_t* src, std::size_t srcSize, std::uint8_t* pixels,
                  std::uint32_t pitch, std::uint32_t rowBytes, std::uint32_t rows) {
  RleCursor cursor{pixels, pitch, rowBytes, static_cast<std::int64_t>(rows) - 1, 0};
  std::size_t at = 0;
  while (cursor.InsideImage() && srcSize - at >= 2) {
    const std::uint8_t first = src[at];
    const std::uint8_t second = src[at + 1];
    at += 2;
    if (first > 0) {  // encoded run: the second byte repeated (RLE4: its two nibbles alternately)
      for (std::uint32_t k = 0; k < first; ++k) cursor.Put(RunPixel(kind, second, k));
      continue;
    }
    if (second == kEscapeEndOfLine) {
      --cursor.row;
      cursor.x = 0;
    } else if (second == kEscapeEndOfBitmap) {
      return;
    } else if (second == kEscapeDelta) {
      if (srcSize - at < 2) return;
      cursor.x += src[at];
      cursor.row -= src[at + 1];
      at += 2;
    } else {  // absolute run of `second` literal pixels, padded to an even byte count
      const std::size_t literalBytes = (kind == DibRleKind::kRle8) ? second : (second + 1u) / 2u;
      if (srcSize - at < literalBytes) return;
      for (std::uint32_t k = 0; k < second; ++k) cursor.Put(LiteralPixel(kind, src + at, k));
      at += literalBytes;
      if (literalBytes % 2 != 0 && at < srcSize) ++at;
    }
  }
}

}  // namespace imageio

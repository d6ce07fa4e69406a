/*
 * Builds BMP and DDS files in memory, byte by byte, for the reader tests. Both BMP makers call
 * PutBmpHeaders, which writes the 14-byte file header and the 40-byte info header, sized for the
 * palette and pixels the caller appends next. The DDS makers fill a DdsTestHeader, serialise it
 * with DdsHeaderBytes, and append pixels or ready-made blocks.
 */
#include "tests/support/image_files.h"

#include <algorithm>
#include <string>

#include "tests/support/dds_header.h"

namespace {

void PutBmpHeaders(Bytes& out, int width, int height, int bitCount, std::uint32_t paletteEntries,
                   std::uint32_t pixelBytes) {
  // Pixel data starts after both headers and the palette's 4-byte entries: 256 entries give 14 +
  // 40 + 1024 = 1078.
  const std::uint32_t offset = 14 + 40 + 4 * paletteEntries;
  out.push_back('B');
  out.push_back('M');
  Put32(out, offset + pixelBytes);
  Put32(out, 0);
  Put32(out, offset);
  Put32(out, 40);
  Put32(out, static_cast<std::uint32_t>(width));
  Put32(out, static_cast<std::uint32_t>(-height));  // negative: rows run top to bottom
  Put16(out, 1);
  Put16(out, static_cast<std::uint32_t>(bitCount));
  Put32(out, 0);  // BI_RGB
  Put32(out, pixelBytes);
  Put32(out, 0);
  Put32(out, 0);
  Put32(out, paletteEntries);
  Put32(out, 0);
}

}  // namespace

Bytes MakeBmp32(int width, int height, const PixelFn& fn) {
  Bytes out;
  PutBmpHeaders(out, width, height, 32, 0, static_cast<std::uint32_t>(width * height * 4));
  for (int y = 0; y < height; ++y) {
    // Masking drops alpha, so Put32 stores blue, green, red, 0. Four-byte pixels keep every row a
    // multiple of 4, so no padding is written.
    for (int x = 0; x < width; ++x) Put32(out, fn(x, y) & 0xFFFFFF);
  }
  return out;
}

Bytes MakeBmp8(int width, int height, const std::vector<std::uint32_t>& palette,
               const std::function<std::uint8_t(int x, int y)>& index) {
  // Rows are padded to a multiple of 4 bytes: width 5 gives (5 + 3) / 4 * 4 = 8, and the three
  // extra bytes of each row are 0.
  const int stride = (width + 3) / 4 * 4;
  Bytes out;
  PutBmpHeaders(out, width, height, 8, static_cast<std::uint32_t>(palette.size()),
                static_cast<std::uint32_t>(stride * height));
  for (std::uint32_t rgb : palette) Put32(out, rgb & 0xFFFFFF);  // RGBQUAD: blue, green, red, 0
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < stride; ++x) out.push_back(x < width ? index(x, y) : 0);
  }
  return out;
}

Bytes MakeDdsArgb(int width, int height, int levels, const std::function<std::uint32_t(int, int, int)>& fn) {
  DdsTestHeader header;
  header.flags = 0x2100F;  // and the pitch and the mip count
  header.height = static_cast<std::uint32_t>(height), header.width = static_cast<std::uint32_t>(width);
  header.mipMapCount = static_cast<std::uint32_t>(levels);
  header.pixelFormatFlags = 0x41, header.bitCount = 32;  // RGB with alpha
  header.masks[0] = 0xFF0000, header.masks[1] = 0xFF00, header.masks[2] = 0xFF, header.masks[3] = 0xFF000000;
  header.caps = 0x401008;
  Bytes out = DdsHeaderBytes(header);
  // Each level halves both sides, never below 1: a 4 x 2 image with 3 levels writes 4 x 2, 2 x 1
  // and 1 x 1, which is 11 pixels in all.
  for (int level = 0, w = width, h = height; level < levels; ++level, w = std::max(1, w / 2), h = std::max(1, h / 2)) {
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) Put32(out, fn(level, x, y));
    }
  }
  return out;
}

Bytes MakeDdsFourCc(std::uint32_t fourCC, std::uint32_t width, std::uint32_t height, const Bytes& blocks) {
  DdsTestHeader header;
  header.flags = kDdsBlockFlags;
  // The linear size is the length of all the blocks, since only one level follows the header.
  header.height = height, header.width = width, header.pitchOrLinearSize = static_cast<std::uint32_t>(blocks.size());
  header.pixelFormatFlags = kDdsFourCcFlag, header.fourCc = fourCC;
  Bytes out = DdsHeaderBytes(header);
  // Room for the blocks first: GCC 12 takes the insert's reallocation below for an overflow.
  out.reserve(out.size() + blocks.size());
  Append(out, blocks);
  return out;
}

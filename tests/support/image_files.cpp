#include "tests/support/image_files.h"

#include <algorithm>
#include <string>

namespace {

void PutBmpHeaders(Bytes& out, int width, int height, int bitCount, std::uint32_t paletteEntries,
                   std::uint32_t pixelBytes) {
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
    for (int x = 0; x < width; ++x) Put32(out, fn(x, y) & 0xFFFFFF);
  }
  return out;
}

Bytes MakeBmp8(int width, int height, const std::vector<std::uint32_t>& palette,
               const std::function<std::uint8_t(int x, int y)>& index) {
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

namespace {

void Set32(Bytes& out, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

}  // namespace

Bytes MakeDdsArgb(int width, int height, int levels, const std::function<std::uint32_t(int, int, int)>& fn) {
  Bytes out(128, 0);
  auto set32 = [&](std::size_t at, std::uint32_t v) { Set32(out, at, v); };
  set32(0, 0x20534444);  // "DDS "
  set32(4, 124);
  set32(8, 0x2100F);
  set32(12, static_cast<std::uint32_t>(height));
  set32(16, static_cast<std::uint32_t>(width));
  set32(28, static_cast<std::uint32_t>(levels));
  set32(76, 32);
  set32(80, 0x41);
  set32(88, 32);
  set32(92, 0xFF0000);
  set32(96, 0xFF00);
  set32(100, 0xFF);
  set32(104, 0xFF000000);
  set32(108, 0x401008);
  for (int level = 0, w = width, h = height; level < levels; ++level, w = std::max(1, w / 2), h = std::max(1, h / 2)) {
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) Put32(out, fn(level, x, y));
    }
  }
  return out;
}

Bytes MakeDdsFourCc(std::uint32_t fourCC, std::uint32_t width, std::uint32_t height, const Bytes& blocks) {
  // Room for the blocks first: GCC 12 takes the insert's reallocation below for an overflow.
  Bytes out;
  out.reserve(128 + blocks.size());
  out.resize(128, 0);
  Set32(out, 0, 0x20534444);  // "DDS "
  Set32(out, 4, 124);
  Set32(out, 8, 0x1 | 0x2 | 0x4 | 0x1000 | 0x80000);  // caps, height, width, pixel format, linear size
  Set32(out, 12, height);
  Set32(out, 16, width);
  Set32(out, 20, static_cast<std::uint32_t>(blocks.size()));
  Set32(out, 76, 32);   // pixel format size
  Set32(out, 80, 0x4);  // FourCC
  Set32(out, 84, fourCC);
  Set32(out, 108, 0x1000);  // texture
  Append(out, blocks);
  return out;
}

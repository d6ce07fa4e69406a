/*
 * Describes four back-buffer pixel formats in one static table. Each row gives the format's pixel
 * size and two function pointers: one packs 32-bit ARGB down to the format's channel widths, the
 * other widens the channels back up. FindBackBufferFormat chooses a row. The read and write
 * helpers copy bytesPerPixel bytes at the pixel's offset in a row and convert them through that
 * row.
 */
#include "platform/window/back_buffer_formats.h"

#include <cstring>

namespace platformwindow {
namespace {

// Bit replication fills the new low bits from the top bits, so full scale maps to full scale. For
// example, 31 gives 248 | 7 = 255, and 16 gives 128 | 4 = 132.
constexpr DWORD Widen5(DWORD v) { return (v << 3) | (v >> 2); }
constexpr DWORD Widen6(DWORD v) { return (v << 2) | (v >> 4); }

// For R5G6B5, pack(0xFFFF0000) keeps only the top five red bits and gives 0xF800. unpack(0xF800)
// gives 0xFFFF0000.
constexpr BackBufferFormat kFormats[] = {
    {D3DFMT_A8R8G8B8, 4, [](D3DCOLOR c) -> DWORD { return c; }, [](DWORD p) -> D3DCOLOR { return p; }},
    {D3DFMT_X8R8G8B8, 4, [](D3DCOLOR c) -> DWORD { return c | 0xFF000000u; },
     [](DWORD p) -> D3DCOLOR { return p | 0xFF000000u; }},
    {D3DFMT_R5G6B5, 2,
     [](D3DCOLOR c) -> DWORD { return ((c >> 8) & 0xF800u) | ((c >> 5) & 0x07E0u) | ((c >> 3) & 0x001Fu); },
     [](DWORD p) -> D3DCOLOR {
       // Shifts bind tighter than |, so each widened channel moves into place before being
       // combined.
       return 0xFF000000u | Widen5((p >> 11) & 31) << 16 | Widen6((p >> 5) & 63) << 8 | Widen5(p & 31);
     }},
    {D3DFMT_X1R5G5B5, 2,
     [](D3DCOLOR c) -> DWORD { return ((c >> 9) & 0x7C00u) | ((c >> 6) & 0x03E0u) | ((c >> 3) & 0x001Fu); },
     [](DWORD p) -> D3DCOLOR {
       return 0xFF000000u | Widen5((p >> 10) & 31) << 16 | Widen5((p >> 5) & 31) << 8 | Widen5(p & 31);
     }},
};

}  // namespace

const BackBufferFormat* FindBackBufferFormat(D3DFORMAT format) {
  // Returns a pointer into the static table, which stays valid for the whole process.
  for (const BackBufferFormat& row : kFormats)
    if (row.format == format) return &row;
  return nullptr;
}

D3DCOLOR ReadBackBufferPixel(const BackBufferFormat& format, const std::uint8_t* row, UINT x) {
  // Zeroed first so that a two-byte format leaves the upper bytes of the word at zero.
  DWORD pixel = 0;
  std::memcpy(&pixel, row + std::size_t{x} * format.bytesPerPixel, format.bytesPerPixel);  // little-endian
  return format.unpack(pixel);
}

void WriteBackBufferPixel(const BackBufferFormat& format, std::uint8_t* row, UINT x, D3DCOLOR color) {
  const DWORD pixel = format.pack(color);
  // Only the low bytesPerPixel bytes of the packed word are stored; the rest of the row is
  // untouched.
  std::memcpy(row + std::size_t{x} * format.bytesPerPixel, &pixel, format.bytesPerPixel);
}

}  // namespace platformwindow

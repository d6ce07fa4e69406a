// The BC1-BC5 block decoders, producing exactly the decoding model of palette.h (see bcn.h).
#include "bcn/block_codecs.h"
#include "bcn/palette.h"

namespace bcn {
namespace {

// Little-endian: the low byte comes first.
std::uint16_t Read16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | p[1] << 8); }

// forceFourColor: BC2 and BC3 read their colour half in four-colour mode whatever the order.
void DecodeColor(const std::uint8_t* block, bool forceFourColor, std::uint8_t* rgba) {
  const std::uint16_t c0 = Read16(block), c1 = Read16(block + 2);
  // In BC1, c0 <= c1, equal endpoints included, selects the three-colour palette.
  const bool four = forceFourColor || c0 > c1;
  const ColorPalette palette = MakeColorPalette(c0, c1, four);
  // The 2-bit index of pixel i sits at bits 2i, so pixel 0 uses the low bits of byte 4.
  const std::uint32_t indices = static_cast<std::uint32_t>(block[4]) | static_cast<std::uint32_t>(block[5]) << 8 |
                                static_cast<std::uint32_t>(block[6]) << 16 | static_cast<std::uint32_t>(block[7]) << 24;
  for (int i = 0; i < 16; ++i) {
    const std::uint32_t k = indices >> (2 * i) & 3u;
    std::uint8_t* p = rgba + 4 * i;
    // In three-colour mode, index 3 gives transparent black (0, 0, 0, 0) instead of a palette
    // entry.
    if (!four && k == 3) {
      p[0] = p[1] = p[2] = p[3] = 0;
      continue;
    }
    const Rgb& c = palette.entry[k];
    p[0] = static_cast<std::uint8_t>(c.r), p[1] = static_cast<std::uint8_t>(c.g), p[2] = static_cast<std::uint8_t>(c.b);
    // Alpha is opaque here; DecodeBC2 and DecodeBC3 overwrite it afterwards, so they must call
    // this first.
    p[3] = 255;
  }
}

// One BC4 block into every stride-th byte of out.
void DecodeRamp(const std::uint8_t* block, std::uint8_t* out, int stride) {
  const AlphaRamp ramp = MakeAlphaRamp(block[0], block[1]);
  std::uint64_t indices = 0;
  // Six bytes hold 48 bits, with pixel i's 3-bit index at bits 3i.
  for (int b = 0; b < 6; ++b) indices |= static_cast<std::uint64_t>(block[2 + b]) << (8 * b);
  for (int i = 0; i < 16; ++i) out[stride * i] = static_cast<std::uint8_t>(ramp.value[indices >> (3 * i) & 7u]);
}

// BC4 and BC5 pixels: the unused colour channels 0, alpha opaque.
void ClearToOpaqueBlack(std::uint8_t* rgba) {
  for (int i = 0; i < 16; ++i) rgba[4 * i] = rgba[4 * i + 1] = rgba[4 * i + 2] = 0, rgba[4 * i + 3] = 255;
}

}  // namespace

void DecodeBC1(const std::uint8_t* block, std::uint8_t* rgba) { DecodeColor(block, false, rgba); }

void DecodeBC2(const std::uint8_t* block, std::uint8_t* rgba) {
  DecodeColor(block + 8, true, rgba);
  // Even pixels take the low nibble of byte i / 2, and odd pixels the high nibble. Multiplying by
  // 17 maps 0 to 15 onto 0 to 255, so 12 becomes 204.
  for (int i = 0; i < 16; ++i) rgba[4 * i + 3] = static_cast<std::uint8_t>((block[i / 2] >> (4 * (i & 1)) & 15) * 17);
}

void DecodeBC3(const std::uint8_t* block, std::uint8_t* rgba) {
  DecodeColor(block + 8, true, rgba);
  // The ramp writes every fourth byte from offset 3, replacing the 255 that DecodeColor stored as
  // alpha.
  DecodeRamp(block, rgba + 3, 4);
}

void DecodeBC4(const std::uint8_t* block, std::uint8_t* rgba) {
  // Clearing comes first, because DecodeRamp then fills only channel 0.
  ClearToOpaqueBlack(rgba);
  DecodeRamp(block, rgba, 4);
}

void DecodeBC5(const std::uint8_t* block, std::uint8_t* rgba) {
  ClearToOpaqueBlack(rgba);
  DecodeRamp(block, rgba, 4);
  DecodeRamp(block + 8, rgba + 1, 4);
}

// Stride 1 writes the 16 values next to each other.
void DecodeBC4Block(const std::uint8_t* block, std::uint8_t* values) { DecodeRamp(block, values, 1); }

}  // namespace bcn

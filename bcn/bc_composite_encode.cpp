// The block formats assembled from their halves: BC1 and BC1a (colour alone), BC2 (explicit alpha,
// then colour), BC3 (BC4 alpha, then colour), BC4 (red) and BC5 (red, then green).
#include "bcn/block_codecs.h"
#include "bcn/color_encode.h"

namespace bcn {
namespace {

// One channel of 16 RGBA pixels.
void ExtractChannel(const std::uint8_t* rgba, int channel, std::uint8_t* values) {
  // Pixel i's bytes start at 4 * i, so channel 0 to 3 picks R, G, B or A of each of the 16 pixels.
  for (int i = 0; i < 16; ++i) values[i] = rgba[4 * i + channel];
}

}  // namespace

void EncodeBC1(const std::uint8_t* rgba, const Options& options, std::uint8_t* out) {
  // The mask 0xFFFF marks all 16 pixels opaque; threeColorMode decides whether the three-colour
  // palette may compete.
  EncodeColorBlock(rgba, 0xFFFF, options.threeColorMode ? ColorModes::kFourOrThree : ColorModes::kFourOnly, options,
                   out);
}

void EncodeBC1a(const std::uint8_t* rgba, const Options& options, std::uint8_t* out) {
  std::uint16_t opaque = 0;
  // Bit i is set when pixel i's alpha reaches the threshold: with the default 128, alpha 128
  // counts as opaque and 127 as transparent.
  for (int i = 0; i < 16; ++i)
    if (rgba[4 * i + 3] >= options.alphaThreshold) opaque = static_cast<std::uint16_t>(opaque | 1u << i);
  // A block with no transparent pixel goes through BC1, so it may still use four colours; any
  // transparent pixel forces three-colour mode, whose index 3 decodes to transparent black.
  if (opaque == 0xFFFF) {
    EncodeBC1(rgba, options, out);
    return;
  }
  EncodeColorBlock(rgba, opaque, ColorModes::kThreeOnly, options, out);
}

void EncodeBC2(const std::uint8_t* rgba, const Options& options, std::uint8_t* out) {
  for (int r = 0; r < 4; ++r) {
    std::uint32_t row = 0;
    // (a + 8) / 17 rounds to the nearest of 16 levels: alpha 200 gives 208 / 17 = 12, which
    // decodes to 204. Column c goes to nibble c, low byte first.
    for (int c = 0; c < 4; ++c) row |= static_cast<std::uint32_t>((rgba[4 * (4 * r + c) + 3] + 8) / 17) << (4 * c);
    out[2 * r] = static_cast<std::uint8_t>(row), out[2 * r + 1] = static_cast<std::uint8_t>(row >> 8);
  }
  // Four-colour only, because the decoder reads BC2 and BC3 colour halves in four-colour mode
  // whatever the endpoint order.
  EncodeColorBlock(rgba, 0xFFFF, ColorModes::kFourOnly, options, out + 8);
}

void EncodeBC3(const std::uint8_t* rgba, const Options& options, std::uint8_t* out) {
  std::uint8_t alpha[16];
  ExtractChannel(rgba, 3, alpha);
  EncodeBC4Block(alpha, options, out);
  EncodeColorBlock(rgba, 0xFFFF, ColorModes::kFourOnly, options, out + 8);
}

void EncodeBC4(const std::uint8_t* rgba, const Options& options, std::uint8_t* out) {
  std::uint8_t red[16];
  ExtractChannel(rgba, 0, red);
  EncodeBC4Block(red, options, out);
}

void EncodeBC5(const std::uint8_t* rgba, const Options& options, std::uint8_t* out) {
  for (int c = 0; c < 2; ++c) {
    std::uint8_t values[16];
    ExtractChannel(rgba, c, values);
    // Red fills bytes 0 to 7 and green bytes 8 to 15.
    EncodeBC4Block(values, options, out + 8 * c);
  }
}

}  // namespace bcn

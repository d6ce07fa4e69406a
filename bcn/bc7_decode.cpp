// The BC7 block decoder: fields, 8-bit endpoints, then each texel interpolated from its subset's
// endpoints by its index weights and rotated back. The reserved encoding (byte 0 zero) decodes to
// transparent black, as the format's reference decoders give it.
#include "bcn/bc7_fields.h"
#include "bcn/block_codecs.h"

namespace bcn {

void DecodeBC7(const std::uint8_t* block, std::uint8_t* rgba) {
  bc7::BlockFields f;
  if (!bc7::Unpack(block, f)) {
    for (int i = 0; i < 64; ++i) rgba[i] = 0;
    return;
  }
  const bc7::ModeInfo& m = bc7::kModes[f.mode];
  int ends[3][2][4];
  bc7::ExpandEndpoints(f, ends);
  const std::uint8_t* subsetOf = bc7::Partitions(m.subsets).subset[f.partition];
  // Colour and alpha weights: from the primary indices, or (modes 4, 5) one of them from the secondary.
  const bool colorFromSecondary = f.indexSelection == 1;
  const int colorBits = colorFromSecondary ? m.index2Bits : m.indexBits;
  const int alphaBits = m.index2Bits == 0 ? m.indexBits : colorFromSecondary ? m.indexBits : m.index2Bits;
  const int* colorWeights = bc7::WeightsOf(colorBits);
  const int* alphaWeights = bc7::WeightsOf(alphaBits);
  for (int i = 0; i < 16; ++i) {
    const int(*e)[4] = ends[subsetOf[i]];
    const int primary = f.index[i], secondary = m.index2Bits == 0 ? f.index[i] : f.index2[i];
    const int wc = colorWeights[colorFromSecondary ? secondary : primary];
    const int wa = alphaWeights[colorFromSecondary ? primary : secondary];
    std::uint8_t* p = rgba + 4 * i;
    for (int c = 0; c < 3; ++c) p[c] = static_cast<std::uint8_t>(bc7::Interpolate(e[0][c], e[1][c], wc));
    p[3] = static_cast<std::uint8_t>(bc7::Interpolate(e[0][3], e[1][3], wa));
    if (f.rotation != 0) {
      const std::uint8_t a = p[3];
      p[3] = p[f.rotation - 1];
      p[f.rotation - 1] = a;
    }
  }
}

}  // namespace bcn

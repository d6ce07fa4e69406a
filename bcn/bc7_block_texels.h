// A source block prepared for the BC7 modes: its alpha kind, its error weights and the texel
// layouts each mode reads. Internal to bcn/.
#pragma once

#include <cstdint>

#include "bcn/bc7_kernels.h"

namespace bcn::bc7 {

enum class AlphaKind : std::uint8_t {
  kOpaque,       // every alpha 255: every texel must decode with alpha 255
  kBinary,       // only 0 and 255, both present: every alpha must decode exactly
  kTranslucent,  // anything else: alpha is fitted like a colour
};

struct BlockTexels {
  const std::uint8_t* rgba;  // the 16 source texels (caller's)
  AlphaKind alpha;
  Texels all;  // every channel (modes 0-3, 6, 7)
  // Modes 4 and 5 per rotation r (alpha swapped with channel r - 1): the three colour channels
  // with alpha's weight zero, and the channel rotated into alpha with the others' zero.
  Texels color[4], scalar[4];
  bool rotationReady[4];
};

// Weights: kUniform counts R, G, B, A alike; kPerceptual 3, 10, 1 for R, G, B and 5 for A. In a
// block with translucent texels each texel's colour weight is scaled by 1..8 after its alpha
// (colour behind low alpha matters less) and alpha's by 4.
void PrepareBlockTexels(const std::uint8_t* rgba, Weights weights, BlockTexels& out);

// The layouts of rotation r, made on first use.
void PrepareRotation(BlockTexels& block, int rotation);

// The rotations of modes 4 and 5 in the order worth trying: the channel that strays furthest from
// the line through the block's colours gains most from indices of its own, so its rotation comes
// first; rotation 0 (alpha on its own) comes first when alpha varies and last when it does not.
void RotationOrder(const BlockTexels& block, int order[4]);

// The value alpha must decode to exactly in the texels of mask (0 or 255), or kAlphaFree.
int PinnedAlpha(const BlockTexels& block, std::uint16_t mask);

}  // namespace bcn::bc7

// Block preparation: alpha kind, weights, and the rotated layouts of modes 4 and 5.
#include "bcn/bc7_block_texels.h"

#include <cmath>

#include "bcn/bc7_principal_axis.h"
#include "bcn/bc7_quantize.h"

namespace bcn::bc7 {
namespace {

constexpr int kChannelWeights[2][4] = {
    {1, 1, 1, 1},   // kUniform
    {3, 10, 1, 5},  // kPerceptual: luma weights of R, G, B in whole numbers, alpha about their mean
};
constexpr int kMostTexelWeight = 8;
// Alpha's weight in a block with translucent texels, against colour's 1 (alpha 0) to 8 (alpha 255):
// half of an opaque texel's colour. Measured on the bench's translucent images, twice this costs
// the colour that shows more than alpha gains, and half of it lets alpha PSNR fall too far.
constexpr int kTranslucentAlphaWeight = 4;
static_assert(10 * kMostTexelWeight <= kMaxWeight, "weighted differences must fit 16-bit lanes");

AlphaKind KindOf(const std::uint8_t* rgba) {
  bool opaque = true, binary = true;
  for (int i = 0; i < 16; ++i) {
    const int a = rgba[4 * i + 3];
    opaque &= a == 255;
    binary &= a == 0 || a == 255;
  }
  return opaque ? AlphaKind::kOpaque : binary ? AlphaKind::kBinary : AlphaKind::kTranslucent;
}

// The layout with channels `order` (source channel of each slot) and the weight of the slots in
// `zeroed` (bit c) set to 0.
void Layout(const BlockTexels& block, const int order[4], int zeroed, Texels& out) {
  for (int c = 0; c < 4; ++c) {
    const int from = order[c];
    out.channelWeight[c] = zeroed >> c & 1 ? 0 : block.all.channelWeight[from];
    for (int i = 0; i < 16; ++i) {
      out.value[c][i] = block.all.value[from][i];
      out.weight[c][i] = zeroed >> c & 1 ? 0 : block.all.weight[from][i];
    }
  }
  for (int i = 0; i < 16; ++i) out.texelWeight[i] = block.all.texelWeight[i];
  PackTexels(out);
}

}  // namespace

void PrepareBlockTexels(const std::uint8_t* rgba, Weights weights, BlockTexels& out) {
  out.rgba = rgba;
  out.alpha = KindOf(rgba);
  const int* w = kChannelWeights[static_cast<int>(weights)];
  Texels& t = out.all;
  const bool scaled = out.alpha != AlphaKind::kOpaque;
  for (int c = 0; c < 4; ++c) t.channelWeight[c] = w[c];
  for (int i = 0; i < 16; ++i) {
    const int a = rgba[4 * i + 3];
    t.texelWeight[i] = scaled ? 1 + (a * (kMostTexelWeight - 1) + 127) / 255 : 1;
    for (int c = 0; c < 4; ++c) t.value[c][i] = rgba[4 * i + c];
    for (int c = 0; c < 3; ++c) t.weight[c][i] = w[c] * t.texelWeight[i];
    t.weight[3][i] = w[3] * (scaled ? kTranslucentAlphaWeight : 1);
  }
  PackTexels(t);
  for (bool& ready : out.rotationReady) ready = false;
}

void PrepareRotation(BlockTexels& block, int r) {
  if (block.rotationReady[r]) return;
  int order[4] = {0, 1, 2, 3};
  if (r != 0) order[r - 1] = 3, order[3] = r - 1;
  Layout(block, order, 0x8, block.color[r]);
  Layout(block, order, 0x7, block.scalar[r]);
  block.rotationReady[r] = true;
}

void RotationOrder(const BlockTexels& block, int order[4]) {
  // The scatter of R, G, B, its principal axis by power steps, and each channel's squared distance
  // from the line along it: C_cc - 2 a_c (C a)_c + a_c^2 a.C.a for the unit axis a.
  const Texels& t = block.all;
  double mean[3] = {}, scatter[4][4] = {};
  for (int c = 0; c < 3; ++c) {
    for (int i = 0; i < 16; ++i) mean[c] += t.value[c][i];
    mean[c] /= 16;
  }
  for (int i = 0; i < 16; ++i)
    for (int a = 0; a < 3; ++a)
      for (int b = 0; b < 3; ++b) scatter[a][b] += (t.value[a][i] - mean[a]) * (t.value[b][i] - mean[b]);
  double axis[4], length = 0;
  PrincipalAxis(scatter, 3, 4, axis);
  for (int a = 0; a < 3; ++a) length += axis[a] * axis[a];
  for (int a = 0; a < 3 && length > 0; ++a) axis[a] /= std::sqrt(length);
  double along[3] = {}, spread = 0, stray[3];
  for (int a = 0; a < 3; ++a) {
    for (int b = 0; b < 3; ++b) along[a] += scatter[a][b] * axis[b];
    spread += axis[a] * along[a];
  }
  for (int c = 0; c < 3; ++c) stray[c] = scatter[c][c] - 2 * axis[c] * along[c] + axis[c] * axis[c] * spread;
  int n = 0;
  if (block.alpha != AlphaKind::kOpaque) order[n++] = 0;
  bool taken[3] = {};
  for (int k = 0; k < 3; ++k) {
    int most = -1;
    for (int c = 0; c < 3; ++c)
      if (!taken[c] && (most < 0 || stray[c] > stray[most])) most = c;
    taken[most] = true;
    order[n++] = most + 1;
  }
  if (block.alpha == AlphaKind::kOpaque) order[n++] = 0;
}

int PinnedAlpha(const BlockTexels& block, std::uint16_t mask) {
  if (block.alpha == AlphaKind::kTranslucent) return kAlphaFree;
  int value = -1;
  for (int i = 0; i < 16; ++i) {
    if (!(mask >> i & 1)) continue;
    const int a = block.rgba[4 * i + 3];
    if (value >= 0 && a != value) return kAlphaFree;
    value = a;
  }
  return value < 0 ? kAlphaFree : value;
}

}  // namespace bcn::bc7

// Fitting one mode choice and laying it out as fields.
//
// Anchor rule: the anchor texel of every index set stores its index without the top bit, so when
// the fitted index there has the top bit set, that set's endpoints trade places (with their
// p-bits) and its indices are mirrored (j -> 2^bits - 1 - j): the decoded texels stay the same.
#include "bcn/bc7_mode_encode.h"

#include <utility>

namespace bcn::bc7 {
namespace {

void PutEndpoints(const Endpoints& e, int subset, int firstChannel, int lastChannel, BlockFields& f) {
  for (int k = 0; k < 2; ++k) {
    for (int c = firstChannel; c <= lastChannel; ++c) f.code[subset][k][c] = static_cast<std::uint8_t>(e.code[k][c]);
    f.pbit[subset][k] = static_cast<std::uint8_t>(e.pbit[k]);
  }
}

// Applies the anchor rule to the index set `index` of `bits` bits over the texels of mask, whose
// endpoints are channels first..last of subset s.
void FixAnchor(BlockFields& f, std::uint8_t* index, int bits, int anchor, std::uint16_t mask, int subset,
               int firstChannel, int lastChannel) {
  if (!(index[anchor] >> (bits - 1) & 1)) return;
  for (int c = firstChannel; c <= lastChannel; ++c) std::swap(f.code[subset][0][c], f.code[subset][1][c]);
  std::swap(f.pbit[subset][0], f.pbit[subset][1]);
  const int top = (1 << bits) - 1;
  for (int i = 0; i < 16; ++i)
    if (mask >> i & 1) index[i] = static_cast<std::uint8_t>(top - index[i]);
}

Candidate EncodeSharedIndices(BlockTexels& block, const ModeChoice& choice, const FitEffort& effort,
                              const Kernels& kernels) {
  const ModeInfo& m = kModes[choice.mode];
  const PartitionSet& set = Partitions(m.subsets);
  const EndpointFormat format = {{m.colorBits, m.colorBits, m.colorBits, m.alphaBits}, m.pbits, m.indexBits};
  Candidate out{};
  out.fields.mode = choice.mode;
  out.fields.partition = choice.partition;
  for (int s = 0; s < m.subsets; ++s) {
    const std::uint16_t mask = set.mask[choice.partition][s];
    const int pinned = m.alphaBits > 0 ? PinnedAlpha(block, mask) : kAlphaFree;
    const SubsetFit fit = FitSubset(block.all, mask, format, pinned, effort, kernels);
    out.error += fit.error;
    PutEndpoints(fit.ends, s, 0, 3, out.fields);
    for (int i = 0; i < 16; ++i)
      if (mask >> i & 1) out.fields.index[i] = fit.index[i];
    FixAnchor(out.fields, out.fields.index, m.indexBits, set.anchor[choice.partition][s], mask, s, 0, 3);
  }
  return out;
}

// Modes 4 and 5: colour and the rotated channel have index sets of their own.
Candidate EncodeSeparateAlpha(BlockTexels& block, const ModeChoice& choice, const FitEffort& effort,
                              const Kernels& kernels) {
  const ModeInfo& m = kModes[choice.mode];
  PrepareRotation(block, choice.rotation);
  const bool swapped = choice.indexSelection == 1;  // colour on the secondary indices
  const int colorIndexBits = swapped ? m.index2Bits : m.indexBits;
  const int alphaIndexBits = swapped ? m.indexBits : m.index2Bits;
  const EndpointFormat colorFormat = {{m.colorBits, m.colorBits, m.colorBits, 0}, PBits::kNone, colorIndexBits};
  const EndpointFormat alphaFormat = {{0, 0, 0, m.alphaBits}, PBits::kNone, alphaIndexBits};
  const int pinned = choice.rotation == 0 ? PinnedAlpha(block, 0xFFFF) : kAlphaFree;
  const SubsetFit color = FitSubset(block.color[choice.rotation], 0xFFFF, colorFormat, kAlphaFree, effort, kernels);
  const SubsetFit alpha = FitSubset(block.scalar[choice.rotation], 0xFFFF, alphaFormat, pinned, effort, kernels);
  Candidate out{};
  out.error = color.error + alpha.error;
  BlockFields& f = out.fields;
  f.mode = choice.mode, f.rotation = choice.rotation, f.indexSelection = choice.indexSelection;
  PutEndpoints(color.ends, 0, 0, 2, f);
  PutEndpoints(alpha.ends, 0, 3, 3, f);
  std::uint8_t* colorIndex = swapped ? f.index2 : f.index;
  std::uint8_t* alphaIndex = swapped ? f.index : f.index2;
  for (int i = 0; i < 16; ++i) colorIndex[i] = color.index[i], alphaIndex[i] = alpha.index[i];
  FixAnchor(f, colorIndex, colorIndexBits, 0, 0xFFFF, 0, 0, 2);
  FixAnchor(f, alphaIndex, alphaIndexBits, 0, 0xFFFF, 0, 3, 3);
  return out;
}

}  // namespace

Candidate EncodeMode(BlockTexels& block, const ModeChoice& choice, const FitEffort& effort, const Kernels& kernels) {
  return kModes[choice.mode].index2Bits > 0 ? EncodeSeparateAlpha(block, choice, effort, kernels)
                                            : EncodeSharedIndices(block, choice, effort, kernels);
}

}  // namespace bcn::bc7

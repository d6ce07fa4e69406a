// Endpoints for one region of a BC6H block, in the interpolation domain: a first line through the
// texels and least-squares refinement for chosen indices, in a fixed order of double arithmetic.
// Internal to bcn/.
#pragma once

#include <cstdint>

#include "bcn/bc6h_format.h"
#include "bcn/bc6h_kernels.h"
#include "bcn/bc6h_texels.h"

namespace bcn::bc6h {

// A region's two endpoints in the interpolation domain, by channel.
struct DomainLine {
  float end[2][3];
};

// What a candidate decodes to: each palette entry in the interpolation domain and in the metric.
struct CandidatePalette {
  int domain[2][3][16];  // region, channel, entry
  MetricPalette metric;
};

// The palette of each region of a mode's quantized endpoints q (E0..E3 by channel).
void DecodePalette(const Mode& mode, int regions, const int q[4][3], bool isSigned, CandidatePalette& palette);
// The same for one region's one channel (the rest of the palette, its entry count included, kept).
void DecodeChannelPalette(const Mode& mode, int region, int channel, const int q[4][3], bool isSigned,
                          CandidatePalette& palette);

// The texels of `members` (bit i: texel i, at least one) along their principal axis in the
// domain: the extremes of their projections are the endpoints.
DomainLine FitLine(const BlockTexels& texels, std::uint16_t members);

// The endpoints that minimise the squared metric error of the members given their indices into
// `weights` (of 64), each texel's error weighed by the square of the metric's slope between it and
// the entry it takes now (palette, region). False when the indices cannot place two endpoints.
bool RefitLine(const BlockTexels& texels, std::uint16_t members, const std::uint8_t* index, const int* weights,
               const CandidatePalette& palette, int region, DomainLine& out);

}  // namespace bcn::bc6h

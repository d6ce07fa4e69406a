// Mip chains from 8-bit RGBA to 8-bit RGBA, the form the cook command reads and writes.
//
// The result is byte for byte the encoding of BuildMipChain on the decoded level 0, but a single
// image's level 0 is never held as floats: level 1 reads its rows decoded on demand (row_source.h),
// and level 0 becomes the chain's first level as it is when nothing changes it (decoding and
// encoding give back every byte).
#pragma once

#include <cstdint>
#include <vector>

#include "cook/mip_chain.h"
#include "cook/rgba8.h"

namespace cook {

// Fills levels with the chain of level0 in the colour space given, and returns whether some pixel
// of the chain has alpha below 255 (found as the levels are written: no pass of its own). levels is
// resized to the chain; buffers it already holds are reused, so a caller cooking many textures keeps
// its memory, except level 0's, which a single image's unchanged level0 (taken, not copied) becomes.
// Throws CookError for bad sizes, byte counts that do not match them, or bad options.
bool BuildMipChainRgba8(Rgba8Surface level0, ColorSpace space, const MipOptions& options,
                        std::vector<Rgba8Surface>& levels);

}  // namespace cook

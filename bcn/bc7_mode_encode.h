// One BC7 mode with its partition, rotation and index selection fixed: every subset (and in modes
// 4 and 5 the colour and the rotated channel) fitted, the result laid out as block fields with the
// anchor rule applied. Internal to bcn/.
#pragma once

#include <cstdint>

#include "bcn/bc7_block_texels.h"
#include "bcn/bc7_endpoint_fit.h"
#include "bcn/bc7_fields.h"

namespace bcn::bc7 {

struct ModeChoice {
  int mode;
  int partition;
  int rotation;
  int indexSelection;
};

struct Candidate {
  BlockFields fields;
  std::uint32_t error;  // the kernels' weighted error of the whole block
};

Candidate EncodeMode(BlockTexels& block, const ModeChoice& choice, const FitEffort& effort, const Kernels& kernels);

}  // namespace bcn::bc7

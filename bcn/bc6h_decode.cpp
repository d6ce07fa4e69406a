// The BC6H block decoder: stored fields to endpoints (sign extension, deltas), unquantized, then
// each texel interpolated between its region's endpoints and scaled to half-float bits.
#include "bcn/bc6h.h"
#include "bcn/bc6h_endpoints.h"
#include "bcn/bc6h_format.h"

namespace bcn {

void DecodeBc6hBlock(Bc6hSign sign, const std::uint8_t* block, std::uint16_t* halfRgb) {
  const int modeNumber = bc6h::ModeOfBlock(block);
  if (modeNumber < 0) {
    for (int i = 0; i < 48; ++i) halfRgb[i] = 0;
    return;
  }
  const bool isSigned = sign == Bc6hSign::kSigned;
  const bc6h::Fields f = bc6h::Unpack(block);
  const bc6h::Mode& mode = bc6h::kModes[modeNumber];
  const bc6h::Endpoints e = bc6h::Reconstruct(f, isSigned);
  const int* weights = mode.indexBits == 3 ? bc6h::kWeights3 : bc6h::kWeights4;
  const std::uint16_t regionMask = mode.regions == 2 ? bc6h::PartitionMask(f.partition) : 0;
  for (int i = 0; i < 16; ++i) {
    const int region = regionMask >> i & 1;
    for (int c = 0; c < 3; ++c) {
      const int t = bc6h::Interpolate(e.unq[2 * region][c], e.unq[2 * region + 1][c], weights[f.index[i]]);
      halfRgb[3 * i + c] = bc6h::FinishHalf(t, isSigned);
    }
  }
}

}  // namespace bcn

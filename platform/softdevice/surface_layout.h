// How the software device lays out one surface of a format in memory.
#pragma once

#include <cstdint>
#include <optional>

#include "api/d3d8.h"

namespace softdevice {

struct SurfaceLayout {
  UINT width = 0;
  UINT height = 0;
  UINT blockWidth = 1;   // pixels per storage unit across (4 for DXT, 2 for YUV pairs)
  UINT blockHeight = 1;  // rows of pixels per storage row (4 for DXT)
  UINT blockBytes = 0;   // bytes per storage unit
  INT pitch = 0;         // bytes per storage row; rows of plain formats start on 4-byte boundaries
  UINT rows = 0;         // storage rows
  std::uint64_t bytes = 0;
};

// Layout of a width x height surface (both at least 1), or nullopt for a format the
// format table does not list or a surface too large to address.
std::optional<SurfaceLayout> LayoutSurface(D3DFORMAT format, UINT width, UINT height);

// Number of levels of a full mip chain down to 1 x 1.
UINT FullChainLength(UINT width, UINT height);

// Size of level `level` of a chain whose top is `top` (halved, never below 1).
inline UINT LevelExtent(UINT top, UINT level) { return level >= 32 ? 1u : (top >> level ? top >> level : 1u); }

}  // namespace softdevice

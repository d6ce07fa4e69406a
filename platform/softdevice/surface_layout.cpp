#include "platform/softdevice/surface_layout.h"

#include <limits>

#include "pixel/format_table.h"

namespace softdevice {
namespace {

// Formats stored in units larger than one pixel; every other format is one pixel per unit.
struct BlockShape {
  D3DFORMAT format;
  UINT width, height, bytes;
};
constexpr BlockShape kBlockShapes[] = {
    {D3DFMT_DXT1, 4, 4, 8},  {D3DFMT_DXT2, 4, 4, 16}, {D3DFMT_DXT3, 4, 4, 16}, {D3DFMT_DXT4, 4, 4, 16},
    {D3DFMT_DXT5, 4, 4, 16}, {D3DFMT_UYVY, 2, 1, 4},  {D3DFMT_YUY2, 2, 1, 4},
};

constexpr std::uint64_t kMaxSurfaceBytes = std::uint64_t{1} << 32;  // sizes must fit D3DSURFACE_DESC::Size

}  // namespace

std::optional<SurfaceLayout> LayoutSurface(D3DFORMAT format, UINT width, UINT height) {
  if (width == 0 || height == 0 || FormatName(format).empty()) return std::nullopt;
  SurfaceLayout layout;
  layout.width = width;
  layout.height = height;
  layout.blockBytes = LookupFormat(format).bitsPerPixel / 8;
  for (const BlockShape& shape : kBlockShapes) {
    if (shape.format != format) continue;
    layout.blockWidth = shape.width;
    layout.blockHeight = shape.height;
    layout.blockBytes = shape.bytes;
  }
  const std::uint64_t unitsAcross = (std::uint64_t{width} + layout.blockWidth - 1) / layout.blockWidth;
  std::uint64_t pitch = unitsAcross * layout.blockBytes;
  if (layout.blockWidth == 1) pitch = (pitch + 3) & ~std::uint64_t{3};
  const std::uint64_t rows = (std::uint64_t{height} + layout.blockHeight - 1) / layout.blockHeight;
  if (pitch > static_cast<std::uint64_t>(std::numeric_limits<INT>::max())) return std::nullopt;
  layout.pitch = static_cast<INT>(pitch);
  layout.rows = static_cast<UINT>(rows);
  layout.bytes = pitch * rows;
  if (layout.bytes >= kMaxSurfaceBytes) return std::nullopt;
  return layout;
}

UINT FullChainLength(UINT width, UINT height) {
  UINT levels = 1;
  for (UINT larger = width > height ? width : height; larger > 1; larger >>= 1) ++levels;
  return levels;
}

}  // namespace softdevice

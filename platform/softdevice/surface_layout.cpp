/*
 * Computes how one surface of a format is stored, using the format table: storage-unit shape, row
 * pitch, row count and total bytes, with nullopt for unknown formats or sizes that cannot be
 * addressed. FullChainLength counts the levels of a full mip chain.
 */
#include "platform/softdevice/surface_layout.h"

#include <limits>

#include "pixel/format_table.h"

namespace softdevice {
namespace {

constexpr std::uint64_t kMaxSurfaceBytes = std::uint64_t{1} << 32;  // sizes must fit D3DSURFACE_DESC::Size

}  // namespace

std::optional<SurfaceLayout> LayoutSurface(D3DFORMAT format, UINT width, UINT height) {
  // A format the table does not know has an empty name.
  if (width == 0 || height == 0 || pixel::FormatName(format).empty()) return std::nullopt;
  SurfaceLayout layout;
  layout.width = width;
  layout.height = height;
  const pixel::BlockShape& unit = pixel::BlockShapeOf(format);
  layout.blockWidth = unit.width;
  layout.blockHeight = unit.height;
  layout.blockBytes = unit.bytes;
  std::uint64_t pitch = pixel::StorageRowBytes(format, width);
  // Rows of packed formats are rounded up to a multiple of 4 bytes; for example, a 6-byte row
  // becomes 8.
  if (pixel::LookupFormat(format).storage == pixel::FormatStorage::kPacked) pitch = (pitch + 3) & ~std::uint64_t{3};
  const std::uint64_t rows = pixel::StorageRows(format, height);
  // The pitch must fit the signed INT of D3DLOCKED_RECT::Pitch.
  if (pitch > static_cast<std::uint64_t>(std::numeric_limits<INT>::max())) return std::nullopt;
  layout.pitch = static_cast<INT>(pitch);
  layout.rows = static_cast<UINT>(rows);
  layout.bytes = pitch * rows;
  // Sizes of 2^32 bytes or more are refused.
  if (layout.bytes >= kMaxSurfaceBytes) return std::nullopt;
  return layout;
}

UINT FullChainLength(UINT width, UINT height) {
  UINT levels = 1;
  // Counts the halvings of the larger side; for 256 x 64 that is 8 halvings, so 9 levels.
  for (UINT larger = width > height ? width : height; larger > 1; larger >>= 1) ++levels;
  return levels;
}

}  // namespace softdevice

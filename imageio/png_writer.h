// Writes 8-bit PNG files through libpng.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace imageio {

enum class PngChannels { kRgba, kRgb };

// The order of a pixel's four bytes in memory.
enum class PixelOrder {
  kBgra,  // A8R8G8B8 memory: blue, green, red, alpha
  kRgba,  // red, green, blue, alpha
};

// Rows of four-byte pixels (`pitch` bytes apart; the caller's memory). The writer takes them in
// either order, so no caller swaps red and blue for it.
struct PngPixels {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  const std::uint8_t* bytes = nullptr;
  std::uint32_t pitch = 0;
  PixelOrder order = PixelOrder::kBgra;
};

// How hard the writer compresses. Without a level, the fast setting: every row Paeth-filtered and
// deflated with run-length matches only (zlib's Z_RLE), several times faster than libpng's defaults
// and within a few percent of their size on photos. A zlib level (0 to kPngLevelMax) gives libpng's
// own filter choice per row with that deflate level; 6 is libpng's default setting.
struct PngCompression {
  std::optional<int> zlibLevel;
};
inline constexpr int kPngLevelMax = 9;

// A PNG file as the blocks the writer filled, never moved once written: the file is the
// concatenation of `pieces`, each the filled part of one of `blocks`.
struct PngBlocks {
  std::vector<std::unique_ptr<std::uint8_t[]>> blocks;
  std::vector<std::span<const std::uint8_t>> pieces;
};

// The pixels as a whole 8-bit RGBA PNG file, or RGB with the alpha bytes dropped, into *file
// (replaced). Returns an empty string on success, else one sentence saying what went wrong.
std::string EncodePngPieces(const PngPixels& pixels, PngChannels channels, PngBlocks* file,
                            PngCompression compression = {});

// The same file joined into one vector (replaced).
std::string EncodePng(const PngPixels& pixels, PngChannels channels, std::vector<std::uint8_t>* file,
                      PngCompression compression = {});

// The pieces written to `path` through an AtomicFile (no partial file on failure).
std::string WritePng(const std::string& path, const PngPixels& pixels, PngChannels channels,
                     PngCompression compression = {});

}  // namespace imageio

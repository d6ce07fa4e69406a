// The resource policy of the readers and the loader: the largest image they take on. Every
// reader checks the size its header announces against these limits before it allocates
// anything, so a small file claiming a huge image costs neither memory nor time; a refusal
// names the limit ("BMP: width 32768 is above the width limit of 16384", kind OverLimit).
#pragma once

#include <cstdint>

#include "api/win32.h"

namespace imageio {

inline constexpr std::uint32_t kDefaultMaxJpegScans = 100;

struct ImageLimits {
  std::uint32_t maxWidth;   // pixels
  std::uint32_t maxHeight;  // pixels
  std::uint64_t maxPixels;  // width x height of one image (one face of a cube map)
  std::uint64_t maxMemory;  // bytes of one pixel buffer: a decoded image, or a texture's levels
  // Scans of one JPEG file: progressive encoders write about ten (jpegtran's script has ten for
  // colour images), and every scan walks all of the image's blocks again.
  std::uint32_t maxJpegScans = kDefaultMaxJpegScans;
};

// Bytes of a square four-byte-per-pixel texture of `side` pixels with its full mip chain.
constexpr std::uint64_t RgbaChainBytes(std::uint64_t side) {
  return side == 0 ? 0 : side * side * 4 + RgbaChainBytes(side / 2);
}

// A 16384 x 16384 RGBA texture with every mip level fits; anything larger in any respect does not.
inline constexpr std::uint32_t kDefaultMaxSide = 16384;
inline constexpr ImageLimits kDefaultImageLimits{kDefaultMaxSide, kDefaultMaxSide,
                                                 std::uint64_t{kDefaultMaxSide} * kDefaultMaxSide,
                                                 RgbaChainBytes(kDefaultMaxSide)};

// The limits in force; setting them affects reads and loads started afterwards, on any thread.
ImageLimits CurrentImageLimits();
void SetImageLimits(const ImageLimits& limits);
// The memory limit alone, for callers that bound a library's working memory with it.
std::uint64_t MaxImageBytes();

// S_OK when an image of width x height whose pixels take `bytes` of new memory (0 for an image
// used in place) is within the limits; otherwise E_FAIL with an OverLimit reason that names the
// first limit exceeded, prefixed by the container ("PNG").
HRESULT CheckImageLimits(const char* container, std::uint32_t width, std::uint32_t height, std::uint64_t bytes);

}  // namespace imageio

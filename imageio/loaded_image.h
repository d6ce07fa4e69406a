// The decoded-image record every reader fills, its summary for callers, and the reader chain.
#pragma once

#include <cstdint>

#include "api/win32.h"

namespace imageio {

// No reader accepts the image's bytes.
inline constexpr HRESULT LOADERR_INVALIDDATA = MakeResult(0x88760B59u);

// Caller-owned summary of a loaded image; ReadImage only writes into it.
struct ImageInfo {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::uint32_t depth = 0;
  std::uint32_t mipLevels = 0;
  std::int32_t format = 0;
};

// One decoded surface plus its further mip levels and cube faces. Records reached through
// nextLevel / nextFace are heap-allocated singly and owned by the record that links to them;
// pixels and palette are owned only when their flags say so (otherwise they point into the
// caller's bytes, which must outlive the record). Owned pixels come from std::malloc or
// std::calloc, an owned palette from new[].
struct LoadedImage {
  std::int32_t format = 0;
  std::uint8_t* pixels = nullptr;  // first byte of the top row
  std::uint32_t pitch = 0;         // per row (per row of 4x4 blocks for DXT)
  std::int32_t left = 0, top = 0, right = 0, bottom = 0;
  PALETTEENTRY* palette = nullptr;  // 256 entries, P8 images only
  std::uint32_t ownsPixels = 0;
  std::uint32_t ownsPalette = 0;
  LoadedImage* nextLevel = nullptr;
  LoadedImage* nextFace = nullptr;

  LoadedImage() = default;
  ~LoadedImage();
  LoadedImage(const LoadedImage&) = delete;
  LoadedImage& operator=(const LoadedImage&) = delete;

  // Tries the seven readers in order on a whole file held in data[0 .. size-1] (size >= 1).
  // S_OK or LOADERR_INVALIDDATA; info, when given, is filled on success only. A refusal always
  // leaves its reason in LastFailure() (base/failure.h); success leaves the record empty.
  HRESULT ReadImage(const void* data, std::uint32_t size, ImageInfo* info);

  // Frees what the record owns and unlinks further levels and faces (between readers).
  void Reset();
};

}  // namespace imageio

// The tool's reader of KTX2 files, for info, decode, compare and cook input: every file the
// project's KTX2 writer makes and more.
//
// Accepts: a VkFormat that names a row of the format table (pixel::FindFormatByVk; the descriptor's
// premultiplied flag turns BC2 and BC3 into DXT2 and DXT4), plain 2D (and 1D as one row), cube
// maps, volumes, arrays of 2D textures or cube maps (up to kMaxArrayLayers layers), no
// supercompression or Zstandard.
// Refuses: a short header, an unknown VkFormat or supercompression scheme, arrays of volumes or of
// more layers, sizes of 0 or above 2^31 - 1, level counts beyond the full chain, a level index, descriptor
// or key/value data past the end of the file, a descriptor too short to be one, levels whose sizes
// are not what the format and size give, Zstandard frames that do not inflate to exactly their
// level, and inflated data beyond the memory limit (image_limits.h). Each refusal leaves one
// sentence in LastFailure() ("KTX2: ...").
#pragma once

#include <cstdint>
#include <span>

#include "api/win32.h"
#include "imageio/ktx2_layout.h"
#include "imageio/loaded_image.h"

namespace imageio {

// What a KTX2 file says beyond the records.
struct Ktx2Summary {
  std::uint32_t vkFormat = 0;
  Ktx2Supercompression scheme = Ktx2Supercompression::kNone;
  bool srgb = false;           // the _SRGB VkFormat: colour is sRGB-encoded
  bool premultiplied = false;  // the descriptor's flag
  std::uint32_t layers = 0;    // of an array; 0: not an array
};

// Reads the KTX2 file in `bytes` (the caller's; records of raw levels point into it, so it must
// outlive `image`) into `image`: level 0 of face 0, further levels on nextLevel, further cube faces
// (and the faces of further array layers, layer by layer) on nextFace, a volume's records showing
// slice 0 of each level with its other slices after it.
// Zstandard levels are inflated into one buffer that `image` owns. info and summary (optional) are
// filled on success. S_OK, E_FAIL (not KTX2 or refused) or E_OUTOFMEMORY.
HRESULT ReadKtx2File(std::span<const std::uint8_t> bytes, LoadedImage& image, ImageInfo* info, Ktx2Summary* summary);

}  // namespace imageio

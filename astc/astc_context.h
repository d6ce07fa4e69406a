// The library's codec context, owned: made from a configuration, freed when its last holder goes
// (also when an encode or decode fails half way).
#pragma once

#include <astcenc.h>

#include <memory>
#include <string>

#include "astc/astc.h"

namespace astc {

// Owns the context: frees it when the last holder goes.
using ContextPtr = std::shared_ptr<astcenc_context>;

inline constexpr char kNoMemory[] = "ASTC: not enough memory";

// The library's sentence for a status, as one of ours ("ASTC: ..."), or "" for success.
std::string StatusText(astcenc_error status);

// A context for `threads` threads from the configuration the library's defaults give for the
// profile, block size, preset and flags; null with *error set when the library refuses.
ContextPtr MakeContext(astcenc_profile profile, BlockSize block, float preset, unsigned flags, unsigned threads,
                       std::string* error);

// The library's view of a packed RGBA surface of one slice (pixels not owned).
struct ImageSlice {
  void* slices[1];
  astcenc_image image;
  ImageSlice(std::uint8_t* rgba, std::uint32_t width, std::uint32_t height)
      : slices{rgba}, image{width, height, 1, ASTCENC_TYPE_U8, slices} {}
  ImageSlice(const ImageSlice&) = delete;
  ImageSlice& operator=(const ImageSlice&) = delete;
};

}  // namespace astc

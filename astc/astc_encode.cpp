// Encoding through the library: one context per block size and options, its threads run as tasks
// of the shared worker pool, each with its own thread index.
#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "astc/astc.h"
#include "astc/astc_context.h"
#include "base/worker_pool.h"

namespace astc {

namespace {

// The library declares its presets static const, not constexpr (clang refuses them in a constant expression).
const float kPresets[] = {ASTCENC_PRE_FAST, ASTCENC_PRE_MEDIUM, ASTCENC_PRE_THOROUGH};  // Effort order

// An encoding context never decodes foreign blocks: its tables keep only the modes its own search
// uses, which makes it much faster to set up (the bytes are the same).
unsigned Flags(const EncodeOptions& options) {
  return ASTCENC_FLG_SELF_DECOMPRESS_ONLY | (options.normalMap ? ASTCENC_FLG_MAP_NORMAL : 0u) |
         (options.alphaWeight ? ASTCENC_FLG_USE_ALPHA_WEIGHT : 0u);
}

// The normal-map mode weighs red and alpha only: x goes to red, green and blue, y to alpha, as the
// format's two-channel normal maps hold them.
constexpr astcenc_swizzle kIdentity{ASTCENC_SWZ_R, ASTCENC_SWZ_G, ASTCENC_SWZ_B, ASTCENC_SWZ_A};
constexpr astcenc_swizzle kNormalXy{ASTCENC_SWZ_R, ASTCENC_SWZ_R, ASTCENC_SWZ_R, ASTCENC_SWZ_G};

}  // namespace

std::unique_ptr<Encoder> Encoder::Make(BlockSize block, const EncodeOptions& options, std::string* error) {
  EncodeOptions kept = options;
  kept.threads = std::max(1u, options.threads);
  try {
    ContextPtr context = MakeContext(options.srgb ? ASTCENC_PRF_LDR_SRGB : ASTCENC_PRF_LDR, block,
                                     kPresets[static_cast<int>(options.effort)], Flags(options), kept.threads, error);
    if (context == nullptr) return nullptr;
    return std::unique_ptr<Encoder>(new Encoder(std::move(context), block, kept));
  } catch (const std::bad_alloc&) {
    *error = kNoMemory;
    return nullptr;
  }
}

std::string Encoder::Encode(const Rgba8View& image, std::uint8_t* out, std::size_t outBytes) {
  if (image.rgba == nullptr || image.width == 0 || image.height == 0) return "ASTC: a surface of no texels";
  if (image.rowBytes < std::size_t{image.width} * 4) return "ASTC: rows of fewer bytes than four a texel";
  const std::uint64_t needed = EncodedBytes(block_, image.width, image.height);
  if (outBytes < needed)
    return "ASTC: room for " + std::to_string(outBytes) + " bytes of blocks, " + std::to_string(needed) + " needed";
  // The library reads packed rows (and never writes them): wider rows are packed into a copy.
  const std::size_t packedRow = std::size_t{image.width} * 4;
  std::vector<std::uint8_t> staging;
  std::vector<astcenc_error> statuses;
  try {
    if (image.rowBytes != packedRow) staging.resize(packedRow * image.height);
    statuses.assign(options_.threads, ASTCENC_SUCCESS);
  } catch (const std::bad_alloc&) {
    return kNoMemory;
  }
  if (!staging.empty()) {
    for (std::uint32_t y = 0; y < image.height; ++y)
      std::memcpy(staging.data() + y * packedRow, image.rgba + y * image.rowBytes, packedRow);
  }
  ImageSlice slice(staging.empty() ? const_cast<std::uint8_t*>(image.rgba) : staging.data(), image.width, image.height);
  const astcenc_swizzle& swizzle = options_.normalMap ? kNormalXy : kIdentity;
  // Any subset of the context's threads may run: the ones that start share the blocks out.
  base::ParallelFor(options_.threads, [&](std::uint32_t index) {
    statuses[index] = astcenc_compress_image(context_.get(), &slice.image, &swizzle, out, needed, index);
  });
  astcenc_compress_reset(context_.get());
  for (const astcenc_error status : statuses)
    if (status != ASTCENC_SUCCESS) return StatusText(status);
  return {};
}

std::string EncodeImage(const Rgba8View& image, BlockSize block, const EncodeOptions& options, std::uint8_t* out,
                        std::size_t outBytes) {
  std::string error;
  const std::unique_ptr<Encoder> encoder = Encoder::Make(block, options, &error);
  if (encoder == nullptr) return error;
  return encoder->Encode(image, out, outBytes);
}

}  // namespace astc

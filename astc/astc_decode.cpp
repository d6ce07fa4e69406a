// Decoding through the library: a decompress-only context, one thread.
#include <cstring>
#include <new>
#include <vector>

#include "astc/astc.h"
#include "astc/astc_context.h"

namespace astc {

std::unique_ptr<Decoder> Decoder::Make(BlockSize block, bool srgb, std::string* error) {
  try {
    // Decoders always use one thread and the decompress-only flag; the profile picks sRGB or
    // linear output.
    ContextPtr context = MakeContext(srgb ? ASTCENC_PRF_LDR_SRGB : ASTCENC_PRF_LDR, block, ASTCENC_PRE_FASTEST,
                                     ASTCENC_FLG_DECOMPRESS_ONLY, 1, error);
    if (context == nullptr) return nullptr;
    return std::unique_ptr<Decoder>(new Decoder(std::move(context), block));
  } catch (const std::bad_alloc&) {
    *error = kNoMemory;
    return nullptr;
  }
}

std::string Decoder::Decode(const std::uint8_t* blocks, std::size_t blockBytes, std::uint32_t width,
                            std::uint32_t height, std::uint8_t* rgba, std::size_t rowBytes) {
  // Checked in order before the library is touched: an empty surface, then short rows, then too
  // few block bytes.
  if (width == 0 || height == 0) return "ASTC: a surface of no texels";
  if (rowBytes < std::size_t{width} * 4) return "ASTC: rows of fewer bytes than four a texel";
  // needed, not blockBytes, is passed to the library, so any extra trailing bytes are ignored;
  // 64x64 in 8x8 blocks needs 64 blocks, or 1024 bytes.
  const std::uint64_t needed = EncodedBytes(block_, width, height);
  if (blockBytes < needed)
    return "ASTC: " + std::to_string(blockBytes) + " bytes of blocks, " + std::to_string(needed) + " needed";
  // The library writes packed rows: wider rows get a packed copy first.
  const bool packed = rowBytes == std::size_t{width} * 4;
  std::vector<std::uint8_t> staging;
  try {
    // Only padded rows need staging, and its allocation failure becomes the no-memory sentence
    // instead of an exception.
    if (!packed) staging.resize(std::size_t{width} * 4 * height);
  } catch (const std::bad_alloc&) {
    return kNoMemory;
  }
  ImageSlice slice(packed ? rgba : staging.data(), width, height);
  const astcenc_swizzle identity{ASTCENC_SWZ_R, ASTCENC_SWZ_G, ASTCENC_SWZ_B, ASTCENC_SWZ_A};
  const astcenc_error status = astcenc_decompress_image(context_.get(), blocks, needed, &slice.image, &identity, 0);
  // The reset follows every decode, whether it succeeded or not, so the context can take the next
  // surface.
  astcenc_decompress_reset(context_.get());
  if (status != ASTCENC_SUCCESS) return StatusText(status);
  // Each packed row is copied to its padded place; bytes past width*4 in each output row are left
  // as they were.
  if (!packed)
    for (std::uint32_t y = 0; y < height; ++y)
      std::memcpy(rgba + y * rowBytes, staging.data() + std::size_t{y} * width * 4, std::size_t{width} * 4);
  return {};
}

std::string DecodeImage(const std::uint8_t* blocks, std::size_t blockBytes, BlockSize block, bool srgb,
                        std::uint32_t width, std::uint32_t height, std::uint8_t* rgba, std::size_t rowBytes) {
  std::string error;
  // A fresh context is made per call; keep a Decoder to reuse one for many surfaces of one block
  // size.
  const std::unique_ptr<Decoder> decoder = Decoder::Make(block, srgb, &error);
  if (decoder == nullptr) return error;
  return decoder->Decode(blocks, blockBytes, width, height, rgba, rowBytes);
}

}  // namespace astc

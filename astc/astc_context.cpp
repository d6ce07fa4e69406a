/*
 * Shared helpers for the encoder and decoder: block-size validation, the byte count of an encoded
 * surface, our wording of the library's statuses, and creation of a context that frees itself.
 * MakeContext checks the block size first, then builds a configuration and allocates the context,
 * turning any refusal into an error sentence.
 */
#include "astc/astc_context.h"

namespace astc {

namespace {

// The 2D block sizes of the format, as the library takes them.
constexpr BlockSize kBlockSizes[] = {{4, 4}, {5, 4},  {5, 5},  {6, 5},  {6, 6},   {8, 5},   {8, 6},
                                     {8, 8}, {10, 5}, {10, 6}, {10, 8}, {10, 10}, {12, 10}, {12, 12}};

}  // namespace

bool IsBlockSize(BlockSize block) {
  for (const BlockSize& size : kBlockSizes)
    if (size.width == block.width && size.height == block.height) return true;
  return false;
}

std::uint64_t EncodedBytes(BlockSize block, std::uint32_t width, std::uint32_t height) {
  if (block.width == 0 || block.height == 0) return 0;
  // Partial blocks round up: a 10x7 surface in 4x4 blocks is 3 across and 2 down, which is 6
  // blocks or 96 bytes.
  const std::uint64_t across = (std::uint64_t{width} + block.width - 1) / block.width;
  const std::uint64_t down = (std::uint64_t{height} + block.height - 1) / block.height;
  return across * down * kBlockBytes;  // below 2^37: no overflow
}

std::string StatusText(astcenc_error status) {
  if (status == ASTCENC_SUCCESS) return {};
  return std::string("ASTC: ") + astcenc_get_error_string(status);
}

ContextPtr MakeContext(astcenc_profile profile, BlockSize block, float preset, unsigned flags, unsigned threads,
                       std::string* error) {
  if (!IsBlockSize(block)) {
    *error = "ASTC has no " + std::to_string(block.width) + "x" + std::to_string(block.height) + " blocks";
    return nullptr;
  }
  astcenc_config config{};
  astcenc_error status = astcenc_config_init(profile, block.width, block.height, 1, preset, flags, &config);
  astcenc_context* context = nullptr;
  // Allocation is tried only if the configuration succeeded, and either failure reports its own
  // status.
  if (status == ASTCENC_SUCCESS) status = astcenc_context_alloc(&config, threads, &context);
  if (status != ASTCENC_SUCCESS) {
    *error = StatusText(status);
    return nullptr;
  }
  return ContextPtr(context, &astcenc_context_free);
}

}  // namespace astc

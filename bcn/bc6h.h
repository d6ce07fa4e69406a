// BC6H (BPTC float): 4x4 texels of RGB half floats in 16 bytes, unsigned (UF16: 0 .. 65504) or
// signed (SF16: -65504 .. 65504). An encoder of the bcn quality levels and its decoder, block by
// block and for whole surfaces.
//
// Input is float RGB. Before encoding each value becomes a half float: NaN becomes 0, +-Inf and
// values beyond the range become +-65504, and for UF16 negative values become 0 and are counted,
// so that a caller can say how many it clamped. Output is half-float bit patterns; alpha is 1.0.
//
// The encoder measures its error as the squared difference of log2(1 + |x|) (sign kept for
// SF16) over red, green and blue, the measure the benchmark reports as RMSLE: relative error for
// bright values, absolute error below 1. Every encoder output depends only on the input and the
// quality level, not on the machine, the SIMD level or the number of threads: the search's
// arithmetic runs in a fixed order (no fused multiply-adds), and the SIMD kernels are tested equal
// to the plain ones block for block.
//
// Of bcn::Options the encoder uses quality, maxSimd, threads and mostThreads.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "bcn/bcn.h"

namespace bcn {

enum class Bc6hSign : std::uint8_t { kUnsigned, kSigned };  // UF16, SF16

inline constexpr std::uint32_t kBc6hBlockBytes = 16;

// One block. rgb: 16 texels x 3 floats, row by row (48 floats, caller's); out: 16 bytes
// (caller's). Returns how many values were negative and became 0 (UF16; always 0 for SF16).
unsigned EncodeBc6hBlock(Bc6hSign sign, const float* rgb, const Options& options, std::uint8_t* out);
// 16 bytes (caller's) into 16 texels x 3 half-float bit patterns, row by row (48, caller's).
// The reserved mode codes decode to 0.
void DecodeBc6hBlock(Bc6hSign sign, const std::uint8_t* block, std::uint16_t* halfRgb);

// A float surface the caller owns: `channels` floats a pixel (3: RGB; 4: RGBA, alpha not read),
// rowFloats floats between the starts of successive rows.
struct FloatImageView {
  const float* pixels = nullptr;
  std::uint32_t width = 0, height = 0;
  std::uint32_t channels = 4;
  std::size_t rowFloats = 0;
};

// Bytes of the encoded surface (16 per block of ceil(w/4) x ceil(h/4)), or 0 for a zero size or
// one beyond 64 bits.
std::uint64_t Bc6hEncodedBytes(std::uint32_t width, std::uint32_t height);

// Encodes the whole surface into out (outBytes of the caller's memory, at least Bc6hEncodedBytes),
// block rows shared out over threads as EncodeImage does (bcn.h); edge blocks repeat the last
// column and row. negativesClamped (optional, the caller's) receives the count of negative values
// made 0 (UF16). Returns "" on success, otherwise one sentence naming the refused argument
// (nothing is written then).
std::string EncodeBc6hImage(const FloatImageView& image, Bc6hSign sign, const Options& options, std::uint8_t* out,
                            std::size_t outBytes, std::uint64_t* negativesClamped = nullptr);

// Decodes Bc6hEncodedBytes(width, height) bytes of blocks into half-float RGBA pixels of the
// caller's (4 halves a pixel, alpha 1.0 = 0x3C00; rowHalves halves between row starts, at least
// width x 4). Returns "" on success, otherwise the refused argument.
std::string DecodeBc6hImage(const std::uint8_t* blocks, std::size_t blockBytes, Bc6hSign sign, std::uint32_t width,
                            std::uint32_t height, std::uint16_t* halfRgba, std::size_t rowHalves);

}  // namespace bcn

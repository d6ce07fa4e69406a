// BCn block encoder with quality levels, its decoders and a surface driver that uses every core.
//
// Formats: BC1 (opaque, four- or three-colour), BC1a (1-bit alpha by threshold), BC2 (explicit
// 4-bit alpha), BC3 (interpolated alpha), BC4 (one channel), BC5 (two channels) and BC7 (RGBA in
// eight modes; bc7_encode.cpp tells its search). This encoder is separate from the legacy block
// codec in dxt/: it searches for the best endpoints instead of reproducing the legacy fit, and it
// is what `cook` and library callers opt into.
//
// Decoding model (the encoder measures its error against exactly these values, and the decoders
// below produce them): colours expand from 5/6 bits by bit replication; a BC1 four-colour entry is
// (2a + b) / 3, a three-colour midpoint (a + b) / 2, a BC4 ramp entry ((n - k) a + k b) / n with
// n = 7 or 5, all truncated: the integer decoders in common use (libsquish, Pillow) truncate, and a
// GPU's exact interpolation lies less than one step above. BC2 and BC3 colour halves are always
// read in four-colour mode (the encoder writes color0 > color1 or one colour there). BC7 decodes
// exactly as the format defines (integer interpolation, no choice left); its encoder keeps every
// texel of an opaque block at alpha 255 and alpha of only 0 and 255 exact, and weighs a translucent
// texel's colour error by its alpha.
//
// Every encoder output depends only on the input and the options (not on the machine, the SIMD
// level or the thread count): the error metrics are integer, and the SIMD kernels are tested equal
// to the plain reference block for block.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace bcn {

enum class Format : std::uint8_t { kBC1, kBC1a, kBC2, kBC3, kBC4, kBC5, kBC7 };
inline constexpr int kFormatCount = 7;

// Search effort of the colour and alpha encoders. Measured in bench/bcn on one core for BC1 over
// the ten bench images (geometric means, peers in the same run): kFast about 1.1x stb_dxt's speed,
// 0.05-1.0 dB above it; kNormal about 0.2x stb_dxt's speed, 0.3 dB or more above its high-quality
// mode; kHigh about 15x libsquish's iterative cluster fit's speed and at or above its PSNR. BC7
// beside bc7enc (bc7e) in the same run (bench/bc7_goals.py): kFast within 0.55 dB of its -u1 (mean
// 0.07 dB below) at about 0.45x its speed, kNormal 0.06 dB above -u4's mean at about 0.4x, kHigh
// 0.05 dB above -u5's mean at about 0.3x.
enum class Quality : std::uint8_t { kFast, kNormal, kHigh };

// Colour error: sum of w_c * (decoded - source)^2. Uniform (1, 1, 1) maximises RGB PSNR;
// perceptual (3, 10, 1) follows the luma weights of red, green and blue (BC7 weighs alpha 1 and 5).
enum class Weights : std::uint8_t { kUniform, kPerceptual };

// Instruction sets of the block kernels, lowest first.
enum class SimdLevel : std::uint8_t { kScalar, kSse2, kSse41, kAvx2 };
inline constexpr int kSimdLevelCount = 4;
// The highest level this processor supports (kScalar on other architectures).
SimdLevel DetectedSimdLevel();
const char* SimdLevelName(SimdLevel level);

struct Options {
  Quality quality = Quality::kNormal;
  Weights weights = Weights::kUniform;
  std::uint8_t alphaThreshold = 128;     // BC1a: alpha below this is transparent (index 3)
  bool threeColorMode = true;            // BC1: opaque blocks may use the three-colour palette when it wins
  SimdLevel maxSimd = SimdLevel::kAvx2;  // the highest level used; kScalar forces the plain reference
  unsigned threads = 0;                  // EncodeImage workers; 0: automatic, fewer for small images
  unsigned mostThreads = 0;              // the automatic count's ceiling; 0: one per core
};

const char* FormatName(Format format);

// Bytes of one 4x4 block, in Format order: 64 bits for BC1, BC1a and BC4, 128 for the others.
inline constexpr std::uint32_t kBlockBytes[kFormatCount] = {8, 8, 16, 16, 8, 16, 16};
constexpr std::uint32_t BlockBytes(Format format) { return kBlockBytes[static_cast<int>(format)]; }

// One 4x4 block. rgba: 16 pixels, row by row, bytes R, G, B, A (64 bytes, caller's); out: the
// block's BlockBytes(format) bytes (caller's). BC4 encodes red, BC5 red and green.
void EncodeBlock(Format format, const std::uint8_t* rgba, const Options& options, std::uint8_t* out);
// Reads BlockBytes(format) bytes and writes 16 RGBA pixels (64 bytes, caller's). BC4 gives
// (r, 0, 0, 255), BC5 (r, g, 0, 255); BC1 index 3 of a three-colour block gives (0, 0, 0, 0), and so
// does every texel of a BC7 block whose first byte is 0 (a reserved encoding).
void DecodeBlock(Format format, const std::uint8_t* block, std::uint8_t* rgba);

// BC4 on one channel: 16 values in, 8 bytes out (both caller's).
void EncodeBC4Block(const std::uint8_t* values, const Options& options, std::uint8_t* out);
void DecodeBC4Block(const std::uint8_t* block, std::uint8_t* values);

// An RGBA surface the caller owns: rowBytes between the starts of successive rows.
struct ImageView {
  const std::uint8_t* rgba = nullptr;
  std::uint32_t width = 0, height = 0;
  std::size_t rowBytes = 0;
};

// Bytes of the encoded surface (blocks of ceil(w/4) x ceil(h/4), row by row), or 0 for a zero size.
std::uint64_t EncodedBytes(Format format, std::uint32_t width, std::uint32_t height);

// The threads EncodeImage runs on for an image of this size, the calling thread included (1 to
// options.threads, or to the automatic count's ceiling, and never more than the block rows).
unsigned EncodeThreads(std::uint32_t width, std::uint32_t height, const Options& options);

// Encodes the whole surface into out (outBytes of the caller's memory, at least EncodedBytes).
// Edge blocks are completed by repeating the last column and row. Block rows are shared out over
// options.threads workers; the bytes do not depend on the count. Returns "" on success, otherwise
// one sentence naming the refused argument (nothing is written then).
std::string EncodeImage(const ImageView& image, Format format, const Options& options, std::uint8_t* out,
                        std::size_t outBytes);

// Decodes EncodedBytes(format, width, height) bytes of blocks into an RGBA surface of the caller's
// (rowBytes apart, at least width * 4). Returns "" on success, otherwise the refused argument.
std::string DecodeImage(const std::uint8_t* blocks, std::size_t blockBytes, Format format, std::uint32_t width,
                        std::uint32_t height, std::uint8_t* rgba, std::size_t rowBytes);

}  // namespace bcn

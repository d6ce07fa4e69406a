// ASTC 2D blocks of 4x4 to 12x12 texels, 16 bytes each, encoded and decoded by Arm's astcenc
// library. Low dynamic range only: 8-bit RGBA in and out, colour linear or sRGB-encoded.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

struct astcenc_context;

namespace astc {

struct BlockSize {
  std::uint32_t width = 4, height = 4;
};

inline constexpr std::uint32_t kBlockBytes = 16;

// The library's search presets, fastest first. In astcenc 4.2 the fast preset's blocks depend on
// whether a medium or thorough encoding ran earlier in the same process (those two do not depend on
// what ran before): a process that keeps to one preset, as cook does, writes the astcenc command's
// bytes.
enum class Effort : std::uint8_t { kFast, kMedium, kThorough };

struct EncodeOptions {
  Effort effort = Effort::kMedium;
  bool srgb = false;         // colour is sRGB-encoded (the library's LDR_SRGB profile)
  bool normalMap = false;    // x in red, y in green: the library's normal-map mode (z is rebuilt)
  bool alphaWeight = false;  // colour error weighted by alpha (for textures with alpha below 1)
  unsigned threads = 1;      // the shared worker pool's tasks that run the library's threads
};

// An RGBA surface the caller owns: bytes R, G, B, A, rowBytes between the starts of rows.
struct Rgba8View {
  const std::uint8_t* rgba = nullptr;
  std::uint32_t width = 0, height = 0;
  std::size_t rowBytes = 0;
};

// Whether the library has blocks of this size (the 14 two-dimensional ASTC sizes).
bool IsBlockSize(BlockSize block);

// Bytes of a width x height surface in blocks (row by row, 16 bytes each); 0 for a zero size.
std::uint64_t EncodedBytes(BlockSize block, std::uint32_t width, std::uint32_t height);

// A library context kept for many surfaces of one block size and one set of options (contexts are
// costly to make). Not for two threads at once. Nothing here throws: failures are sentences.
class Encoder {
 public:
  // The encoder, or null with *error set (a block size the format does not have, memory).
  static std::unique_ptr<Encoder> Make(BlockSize block, const EncodeOptions& options, std::string* error);
  // As EncodeImage.
  std::string Encode(const Rgba8View& image, std::uint8_t* out, std::size_t outBytes);

 private:
  Encoder(std::shared_ptr<astcenc_context> context, BlockSize block, const EncodeOptions& options)
      : context_(std::move(context)), block_(block), options_(options) {}
  std::shared_ptr<astcenc_context> context_;
  BlockSize block_;
  EncodeOptions options_;
};

class Decoder {
 public:
  static std::unique_ptr<Decoder> Make(BlockSize block, bool srgb, std::string* error);
  // As DecodeImage.
  std::string Decode(const std::uint8_t* blocks, std::size_t blockBytes, std::uint32_t width, std::uint32_t height,
                     std::uint8_t* rgba, std::size_t rowBytes);

 private:
  Decoder(std::shared_ptr<astcenc_context> context, BlockSize block) : context_(std::move(context)), block_(block) {}
  std::shared_ptr<astcenc_context> context_;
  BlockSize block_;
};

// Encodes the whole surface into out (outBytes of the caller's, at least EncodedBytes). The bytes
// do not depend on options.threads. Returns "" on success, otherwise one sentence saying why
// nothing was written.
std::string EncodeImage(const Rgba8View& image, BlockSize block, const EncodeOptions& options, std::uint8_t* out,
                        std::size_t outBytes);

// Decodes EncodedBytes(block, width, height) bytes of blocks (the caller's) into an RGBA surface of
// the caller's (rowBytes apart, at least width * 4), as the library decodes the sRGB or the linear
// profile. Returns "" on success, otherwise one sentence.
std::string DecodeImage(const std::uint8_t* blocks, std::size_t blockBytes, BlockSize block, bool srgb,
                        std::uint32_t width, std::uint32_t height, std::uint8_t* rgba, std::size_t rowBytes);

}  // namespace astc

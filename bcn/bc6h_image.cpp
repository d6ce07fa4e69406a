// The BC6H surface driver: float images to blocks and blocks to half-float images.
//
// As EncodeImage (bcn_image.cpp): block rows are shared out over worker threads through one
// atomic row counter, every block is encoded on its own into its fixed place, so the bytes do not
// depend on the number of workers; edge blocks repeat the last column and row. The count of
// negative values is taken from the image's own texels (a repeated edge texel counts once).
#include <algorithm>
#include <atomic>

#include "bcn/bc6h.h"
#include "bcn/run_on_threads.h"

namespace bcn {
namespace {

constexpr std::uint16_t kHalfOne = 0x3C00;  // alpha of every decoded texel

bool Mul(std::uint64_t a, std::uint64_t b, std::uint64_t* product) { return !__builtin_mul_overflow(a, b, product); }

std::string CheckSize(std::uint32_t width, std::uint32_t height) {
  if (width == 0 || height == 0)
    return "bc6h: image size " + std::to_string(width) + " x " + std::to_string(height) + " is empty.";
  if (Bc6hEncodedBytes(width, height) == 0) return "bc6h: encoded size of the image exceeds 64 bits.";
  return "";
}

std::string CheckSign(Bc6hSign sign) {
  return static_cast<int>(sign) > static_cast<int>(Bc6hSign::kSigned) ? "bc6h: unknown sign (UF16 or SF16)." : "";
}

// Rows of `pitch` elements, the last of them holding at least width x perPixel.
std::string CheckRows(const void* pixels, std::uint32_t width, std::uint32_t height, std::uint32_t perPixel,
                      std::size_t pitch, const char* what) {
  if (pixels == nullptr) return std::string("bc6h: the ") + what + " pointer is null.";
  const std::uint64_t row = std::uint64_t(width) * perPixel;
  if (pitch < row)
    return "bc6h: a row of " + std::to_string(pitch) + " " + what + "s is shorter than width x " +
           std::to_string(perPixel) + " = " + std::to_string(row) + ".";
  std::uint64_t span;
  if (!Mul(pitch, height - 1, &span) || span > SIZE_MAX / 4 - row)
    return std::string("bc6h: row length x height exceeds the address space.");
  return "";
}

std::string CheckOptions(const Options& o) {
  if (static_cast<int>(o.quality) > static_cast<int>(Quality::kHigh)) return "bc6h: unknown quality level.";
  if (static_cast<int>(o.maxSimd) >= kSimdLevelCount) return "bc6h: unknown SIMD level.";
  return "";
}

// The block at block column bx, block row by, edge texels repeated past the image, as 48 floats;
// returns how many of the image's own values in it are negative.
unsigned GatherBlock(const FloatImageView& image, std::uint32_t bx, std::uint32_t by, float* rgb) {
  unsigned negative = 0;
  for (std::uint32_t r = 0; r < 4; ++r) {
    const std::uint32_t y = std::min(by * 4 + r, image.height - 1);
    const float* row = image.pixels + std::size_t(y) * image.rowFloats;
    for (std::uint32_t c = 0; c < 4; ++c) {
      const std::uint32_t x = std::min(bx * 4 + c, image.width - 1);
      const float* pixel = row + std::size_t(x) * image.channels;
      const bool own = by * 4 + r == y && bx * 4 + c == x;
      for (int k = 0; k < 3; ++k) {
        rgb[3 * (4 * r + c) + k] = pixel[k];
        negative += own && pixel[k] < 0.0f ? 1u : 0u;
      }
    }
  }
  return negative;
}

struct EncodeJob {
  const FloatImageView& image;
  Bc6hSign sign;
  const Options& options;
  std::uint8_t* out;
  std::uint32_t blocksX, blocksY;
  std::atomic<std::uint32_t> nextRow{0};
  std::atomic<std::uint64_t> negatives{0};

  void Work() {
    float rgb[48];
    std::uint64_t negative = 0;
    for (std::uint32_t by; (by = nextRow.fetch_add(1, std::memory_order_relaxed)) < blocksY;) {
      std::uint8_t* dest = out + std::size_t(by) * blocksX * kBc6hBlockBytes;
      for (std::uint32_t bx = 0; bx < blocksX; ++bx, dest += kBc6hBlockBytes) {
        negative += GatherBlock(image, bx, by, rgb);
        EncodeBc6hBlock(sign, rgb, options, dest);
      }
    }
    negatives.fetch_add(negative, std::memory_order_relaxed);
  }
};

}  // namespace

std::uint64_t Bc6hEncodedBytes(std::uint32_t width, std::uint32_t height) {
  std::uint64_t blocks, bytes;
  if (!Mul((std::uint64_t(width) + 3) / 4, (std::uint64_t(height) + 3) / 4, &blocks) ||
      !Mul(blocks, kBc6hBlockBytes, &bytes))
    return 0;
  return bytes;
}

std::string EncodeBc6hImage(const FloatImageView& image, Bc6hSign sign, const Options& options, std::uint8_t* out,
                            std::size_t outBytes, std::uint64_t* negativesClamped) {
  std::string error = CheckSign(sign);
  if (error.empty()) error = CheckSize(image.width, image.height);
  if (error.empty() && image.channels != 3 && image.channels != 4)
    error = "bc6h: " + std::to_string(image.channels) + " floats a pixel; 3 (RGB) or 4 (RGBA) are read.";
  if (error.empty()) error = CheckRows(image.pixels, image.width, image.height, image.channels, image.rowFloats, "float");
  if (error.empty()) error = CheckOptions(options);
  if (!error.empty()) return error;
  const std::uint64_t needed = Bc6hEncodedBytes(image.width, image.height);
  if (out == nullptr) return "bc6h: the output pointer is null.";
  if (outBytes < needed)
    return "bc6h: output of " + std::to_string(outBytes) + " bytes is smaller than the " + std::to_string(needed) +
           " bytes the image needs.";

  EncodeJob job{image, sign, options, out, (image.width + 3) / 4, (image.height + 3) / 4};
  const auto work = [&job] { job.Work(); };
  RunOnThreads(EncodeThreads(image.width, image.height, options), work);
  if (negativesClamped != nullptr) *negativesClamped = sign == Bc6hSign::kUnsigned ? job.negatives.load() : 0;
  return "";
}

std::string DecodeBc6hImage(const std::uint8_t* blocks, std::size_t blockBytes, Bc6hSign sign, std::uint32_t width,
                            std::uint32_t height, std::uint16_t* halfRgba, std::size_t rowHalves) {
  std::string error = CheckSign(sign);
  if (error.empty()) error = CheckSize(width, height);
  if (error.empty()) error = CheckRows(halfRgba, width, height, 4, rowHalves, "half");
  if (!error.empty()) return error;
  const std::uint64_t needed = Bc6hEncodedBytes(width, height);
  if (blocks == nullptr) return "bc6h: the block pointer is null.";
  if (blockBytes < needed)
    return "bc6h: " + std::to_string(blockBytes) + " bytes of blocks are fewer than the " + std::to_string(needed) +
           " the image needs.";
  const std::uint32_t blocksX = (width + 3) / 4, blocksY = (height + 3) / 4;
  std::uint16_t rgb[48];
  for (std::uint32_t by = 0; by < blocksY; ++by)
    for (std::uint32_t bx = 0; bx < blocksX; ++bx) {
      DecodeBc6hBlock(sign, blocks + (std::size_t(by) * blocksX + bx) * kBc6hBlockBytes, rgb);
      for (std::uint32_t r = 0; r < 4 && by * 4 + r < height; ++r) {
        std::uint16_t* row = halfRgba + std::size_t(by * 4 + r) * rowHalves + std::size_t(bx) * 16;
        for (std::uint32_t c = 0; c < 4 && bx * 4 + c < width; ++c) {
          const std::uint16_t* texel = rgb + 3 * (4 * r + c);
          row[4 * c] = texel[0], row[4 * c + 1] = texel[1], row[4 * c + 2] = texel[2], row[4 * c + 3] = kHalfOne;
        }
      }
    }
  return "";
}

}  // namespace bcn

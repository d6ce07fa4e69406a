// The surface driver: whole images to blocks and back.
//
// Encoding shares block rows out over worker threads through one atomic row counter; every block
// is encoded on its own and written to its fixed place, so the bytes do not depend on the number
// of workers or on which worker took which row. Edge blocks repeat the last column and row.
#include <algorithm>
#include <atomic>
#include <cstring>
#include <thread>

#include "bcn/bcn.h"
#include "bcn/run_on_threads.h"

namespace bcn {
namespace {

constexpr std::uint64_t kBlocksPerWorker = 2048;

bool Mul(std::uint64_t a, std::uint64_t b, std::uint64_t* product) { return !__builtin_mul_overflow(a, b, product); }

// One sentence for the first argument that is out of range, or "".
std::string CheckFormatAndSize(Format format, std::uint32_t width, std::uint32_t height) {
  if (static_cast<int>(format) >= kFormatCount) return "bcn: unknown format.";
  if (width == 0 || height == 0)
    return "bcn: image size " + std::to_string(width) + " x " + std::to_string(height) + " is empty.";
  if (EncodedBytes(format, width, height) == 0) return "bcn: encoded size of the image exceeds 64 bits.";
  return "";
}

// Rows of rowBytes bytes, the last of them holding at least width pixels.
std::string CheckPixelRows(const std::uint8_t* pixels, std::uint32_t width, std::uint32_t height,
                           std::size_t rowBytes) {
  if (pixels == nullptr) return "bcn: the pixel pointer is null.";
  if (rowBytes / 4 < width)
    return "bcn: row bytes " + std::to_string(rowBytes) +
           " are fewer than width x 4 = " + std::to_string(std::uint64_t(width) * 4) + ".";
  std::uint64_t span;
  if (!Mul(rowBytes, height - 1, &span) || span > SIZE_MAX - std::uint64_t(width) * 4)
    return "bcn: row bytes x height exceeds the address space.";
  return "";
}

std::string CheckOptions(const Options& o) {
  if (static_cast<int>(o.quality) > static_cast<int>(Quality::kHigh)) return "bcn: unknown quality level.";
  if (static_cast<int>(o.weights) > static_cast<int>(Weights::kPerceptual)) return "bcn: unknown channel weights.";
  if (static_cast<int>(o.maxSimd) >= kSimdLevelCount) return "bcn: unknown SIMD level.";
  return "";
}

// The 4x4 block at block column bx, block row by, edge pixels repeated past the image.
void GatherBlock(const ImageView& image, std::uint32_t bx, std::uint32_t by, std::uint8_t* rgba) {
  const bool inside = bx * 4 + 4 <= image.width;
  for (std::uint32_t r = 0; r < 4; ++r) {
    const std::uint32_t y = std::min(by * 4 + r, image.height - 1);
    const std::uint8_t* row = image.rgba + std::size_t(y) * image.rowBytes;
    if (inside) {
      std::memcpy(rgba + 16 * r, row + std::size_t(bx) * 16, 16);
      continue;
    }
    for (std::uint32_t c = 0; c < 4; ++c) {
      const std::uint32_t x = std::min(bx * 4 + c, image.width - 1);
      std::memcpy(rgba + 4 * (4 * r + c), row + std::size_t(x) * 4, 4);
    }
  }
}

struct EncodeJob {
  const ImageView& image;
  Format format;
  const Options& options;
  std::uint8_t* out;
  std::uint32_t blocksX, blocksY;
  std::atomic<std::uint32_t> nextRow{0};

  void Work() {
    const std::size_t blockBytes = BlockBytes(format);
    std::uint8_t rgba[64];
    for (std::uint32_t by; (by = nextRow.fetch_add(1, std::memory_order_relaxed)) < blocksY;) {
      std::uint8_t* dest = out + std::size_t(by) * blocksX * blockBytes;
      for (std::uint32_t bx = 0; bx < blocksX; ++bx, dest += blockBytes) {
        GatherBlock(image, bx, by, rgba);
        EncodeBlock(format, rgba, options, dest);
      }
    }
  }
};

}  // namespace

std::uint64_t EncodedBytes(Format format, std::uint32_t width, std::uint32_t height) {
  if (static_cast<int>(format) >= kFormatCount) return 0;
  std::uint64_t blocks, bytes;
  if (!Mul((std::uint64_t(width) + 3) / 4, (std::uint64_t(height) + 3) / 4, &blocks) ||
      !Mul(blocks, BlockBytes(format), &bytes))
    return 0;
  return bytes;
}

unsigned EncodeThreads(std::uint32_t width, std::uint32_t height, const Options& options) {
  const std::uint64_t blocksX = (std::uint64_t(width) + 3) / 4, blocksY = (std::uint64_t(height) + 3) / 4;
  // An explicit count is kept; the automatic one starts no more workers than the image has work
  // for: a worker's start costs about as much as a few hundred blocks at the fast level, so a small
  // image (a mip chain's lower levels) is encoded by the calling thread alone.
  std::uint64_t threads = options.threads;
  if (threads == 0) {
    const unsigned most = options.mostThreads != 0 ? options.mostThreads : std::thread::hardware_concurrency();
    threads = std::clamp<std::uint64_t>(blocksX * blocksY / kBlocksPerWorker, 1, std::max(1u, most));
  }
  return static_cast<unsigned>(std::max<std::uint64_t>(1, std::min(threads, blocksY)));
}

std::string EncodeImage(const ImageView& image, Format format, const Options& options, std::uint8_t* out,
                        std::size_t outBytes) {
  std::string error = CheckFormatAndSize(format, image.width, image.height);
  if (error.empty()) error = CheckPixelRows(image.rgba, image.width, image.height, image.rowBytes);
  if (error.empty()) error = CheckOptions(options);
  if (!error.empty()) return error;
  const std::uint64_t needed = EncodedBytes(format, image.width, image.height);
  if (out == nullptr) return "bcn: the output pointer is null.";
  if (outBytes < needed)
    return "bcn: output of " + std::to_string(outBytes) + " bytes is smaller than the " + std::to_string(needed) +
           " bytes the image needs.";

  EncodeJob job{image, format, options, out, (image.width + 3) / 4, (image.height + 3) / 4};
  const auto work = [&job] { job.Work(); };
  RunOnThreads(EncodeThreads(image.width, image.height, options), work);
  return "";
}

std::string DecodeImage(const std::uint8_t* blocks, std::size_t blockBytes, Format format, std::uint32_t width,
                        std::uint32_t height, std::uint8_t* rgba, std::size_t rowBytes) {
  std::string error = CheckFormatAndSize(format, width, height);
  if (error.empty()) error = CheckPixelRows(rgba, width, height, rowBytes);
  if (!error.empty()) return error;
  const std::uint64_t needed = EncodedBytes(format, width, height);
  if (blocks == nullptr) return "bcn: the block pointer is null.";
  if (blockBytes < needed)
    return "bcn: " + std::to_string(blockBytes) + " bytes of blocks are fewer than the " + std::to_string(needed) +
           " the image needs.";
  const std::uint32_t blocksX = (width + 3) / 4, blocksY = (height + 3) / 4, size = BlockBytes(format);
  std::uint8_t pixels[64];
  for (std::uint32_t by = 0; by < blocksY; ++by) {
    for (std::uint32_t bx = 0; bx < blocksX; ++bx) {
      DecodeBlock(format, blocks + (std::size_t(by) * blocksX + bx) * size, pixels);
      for (std::uint32_t r = 0; r < 4 && by * 4 + r < height; ++r) {
        const std::uint32_t columns = std::min<std::uint32_t>(4, width - bx * 4);
        std::copy_n(pixels + 16 * r, 4 * columns, rgba + std::size_t(by * 4 + r) * rowBytes + std::size_t(bx) * 16);
      }
    }
  }
  return "";
}

}  // namespace bcn

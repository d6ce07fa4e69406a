/*
 * Encodes rows of four-byte pixels as an 8-bit PNG through libpng, keeping the output in
 * fixed-size blocks. It can return those blocks, join them into one vector, or write them to a
 * path. EncodePngPieces owns a PngWriteSession and sets the jump point. PngWriteError records
 * libpng's message and jumps back to that point, so WriteRows must only run after the setjmp.
 * AppendBytes is libpng's write callback, and it turns bad_alloc into png_error so that no
 * exception crosses libpng.
 */
#include "imageio/png_writer.h"

#include <algorithm>
#include <csetjmp>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include <png.h>
#include <zlib.h>

#include "imageio/output_file.h"

namespace imageio {

namespace {

// The output is kept in blocks of this size, never moved once written: a growing vector would copy
// and touch its pages again each time it doubled.
constexpr std::size_t kBlockBytes = 256 * 1024;

// libpng's structures of one write and the bytes it produced; they live outside the frame
// libpng jumps from.
struct PngWriteSession {
  png_structp png = nullptr;
  png_infop info = nullptr;
  PngBlocks* file = nullptr;
  std::string libraryError;

  ~PngWriteSession() {
    // info is destroyed together with png, and null is passed when info was never created.
    if (png != nullptr) png_destroy_write_struct(&png, info != nullptr ? &info : nullptr);
  }
};

[[noreturn]] void PngWriteError(png_structp png, png_const_charp message) {
  static_cast<PngWriteSession*>(png_get_error_ptr(png))->libraryError = message;
  // The session lives in the frame holding the setjmp, so its destructor still runs after the jump
  // returns.
  std::longjmp(png_jmpbuf(png), 1);
}
// Warnings are dropped, and only errors end a write.
void PngWriteWarning(png_structp, png_const_charp) {}

void AppendBytes(png_structp png, png_bytep data, png_size_t length) {
  PngBlocks& file = *static_cast<PngWriteSession*>(png_get_io_ptr(png))->file;
  try {
    while (length > 0) {
      // A block starts when there is none yet or the last is full. For example, 300 KiB written
      // into an empty file fills one 256 KiB block and puts 44 KiB into a second.
      if (file.pieces.empty() || file.pieces.back().size() == kBlockBytes) {
        file.blocks.push_back(std::make_unique_for_overwrite<std::uint8_t[]>(kBlockBytes));
        file.pieces.emplace_back(file.blocks.back().get(), 0);
      }
      std::span<const std::uint8_t>& piece = file.pieces.back();
      const std::size_t taken = std::min(length, kBlockBytes - piece.size());
      std::memcpy(file.blocks.back().get() + piece.size(), data, taken);
      // taken never exceeds the room left, so a piece stays inside its block.
      piece = {piece.data(), piece.size() + taken};
      data += taken;
      length -= taken;
    }
  } catch (const std::bad_alloc&) {
    png_error(png, "Not enough memory is available to complete this operation.");  // no throwing through libpng
  }
}
// There is nothing to flush, since all bytes stay in memory.
void NoFlush(png_structp) {}

void SetCompression(png_structp png, PngCompression compression) {
  if (compression.zlibLevel) {
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_ALL_FILTERS);
    png_set_compression_level(png, *compression.zlibLevel);
    return;
  }
  png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_PAETH);
  png_set_compression_strategy(png, Z_RLE);
}

void WriteRows(PngWriteSession& s, const PngPixels& pixels, PngChannels channels, PngCompression compression) {
  png_set_write_fn(s.png, &s, AppendBytes, NoFlush);
  const bool rgba = channels == PngChannels::kRgba;
  png_set_IHDR(s.png, s.info, pixels.width, pixels.height, 8, rgba ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  SetCompression(s.png, compression);
  png_write_info(s.png, s.info);
  if (pixels.order == PixelOrder::kBgra) png_set_bgr(s.png);  // blue first in memory, red first in the file
  if (!rgba) png_set_filler(s.png, 0, PNG_FILLER_AFTER);      // drops the fourth byte of each pixel
  // Widening y to size_t keeps y * pitch from wrapping at 32 bits. For example, row 70000 at pitch
  // 65536 is past 2^32.
  for (std::uint32_t y = 0; y < pixels.height; ++y) png_write_row(s.png, pixels.bytes + std::size_t{y} * pixels.pitch);
  png_write_end(s.png, s.info);
}

}  // namespace

std::string EncodePngPieces(const PngPixels& pixels, PngChannels channels, PngBlocks* file,
                            PngCompression compression) {
  *file = {};
  PngWriteSession session;
  session.file = file;
  session.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &session, PngWriteError, PngWriteWarning);
  // info is only created when png was, so the null check on info covers both failures.
  if (session.png != nullptr) session.info = png_create_info_struct(session.png);
  if (session.info == nullptr) return "Not enough memory is available to complete this operation.";
  // A nonzero return means PngWriteError jumped back. *file then keeps whatever blocks were
  // written before the error.
  if (setjmp(png_jmpbuf(session.png)) != 0) return session.libraryError;
  WriteRows(session, pixels, channels, compression);
  return {};
}

std::string EncodePng(const PngPixels& pixels, PngChannels channels, std::vector<std::uint8_t>* file,
                      PngCompression compression) {
  PngBlocks blocks;
  if (std::string error = EncodePngPieces(pixels, channels, &blocks, compression); !error.empty()) return error;
  std::size_t total = 0;
  // The size is summed first, so the vector allocates once.
  for (const std::span<const std::uint8_t> piece : blocks.pieces) total += piece.size();
  try {
    file->clear();
    // Only clear and reserve can allocate; the inserts below stay within the reserved capacity.
    file->reserve(total);
  } catch (const std::bad_alloc&) {
    return "Not enough memory is available to complete this operation.";
  }
  for (const std::span<const std::uint8_t> piece : blocks.pieces) file->insert(file->end(), piece.begin(), piece.end());
  return {};
}

std::string WritePng(const std::string& path, const PngPixels& pixels, PngChannels channels,
                     PngCompression compression) {
  PngBlocks blocks;
  if (std::string error = EncodePngPieces(pixels, channels, &blocks, compression); !error.empty()) return error;
  AtomicFile file;
  std::string error = file.Open(path);
  // After the first failed Open or Append, the remaining pieces are skipped and that error is
  // returned without Commit.
  for (const std::span<const std::uint8_t> piece : blocks.pieces)
    if (error.empty()) error = file.Append(piece);
  return error.empty() ? file.Commit() : error;
}

}  // namespace imageio

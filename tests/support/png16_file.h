// 16-bit PNG files written with libpng for the tests: `samples` holds width x height pixels of
// `channels` samples (1 grey, 2 grey and alpha, 3 RGB, 4 RGBA), row by row.
#pragma once

#include <cstdint>
#include <vector>

#include <png.h>

#include "tests/support/image_bytes.h"

// The defaults give a plain, non-interlaced image without a tRNS chunk.
struct Png16Options {
  bool interlaced = false;
  const png_color_16* transparent = nullptr;  // a tRNS colour (grey or RGB files)
};

inline Bytes Png16File(std::uint32_t width, std::uint32_t height, int channels,
                       const std::vector<std::uint16_t>& samples, const Png16Options& options = {}) {
  // Indexed directly by channels, so channels must be 1 to 4.
  static constexpr int kColorTypes[] = {0, PNG_COLOR_TYPE_GRAY, PNG_COLOR_TYPE_GRAY_ALPHA, PNG_COLOR_TYPE_RGB,
                                        PNG_COLOR_TYPE_RGB_ALPHA};
  Bytes file;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // libpng hands each piece of output to this callback, which appends it to file through the I/O
  // pointer. No flush function is given.
  png_set_write_fn(
      png, &file,
      [](png_structp p, png_bytep data, png_size_t length) {
        auto* out = static_cast<Bytes*>(png_get_io_ptr(p));
        out->insert(out->end(), data, data + length);
      },
      nullptr);
  png_set_IHDR(png, info, width, height, 16, kColorTypes[channels],
               options.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  // No palette alpha is given, only the single transparent colour.
  if (options.transparent != nullptr)
    png_set_tRNS(png, info, nullptr, 0, const_cast<png_color_16*>(options.transparent));
  png_write_info(png, info);
  std::vector<std::uint8_t> bigEndian;
  // PNG stores 16-bit samples big-endian, so each sample goes high byte first: 0x1234 becomes
  // 0x12, 0x34.
  for (const std::uint16_t sample : samples)
    bigEndian.insert(bigEndian.end(), {static_cast<std::uint8_t>(sample >> 8), static_cast<std::uint8_t>(sample)});
  std::vector<png_bytep> rows(height);
  // Each row spans width * channels * 2 bytes: 3 RGB pixels give 18.
  for (std::uint32_t y = 0; y < height; ++y) rows[y] = bigEndian.data() + std::size_t{y} * width * channels * 2;
  png_write_image(png, rows.data());
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return file;
}

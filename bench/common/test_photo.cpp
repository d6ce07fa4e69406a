/*
 * Provides the retina_2048 benchmark image as packed RGB bytes, built once on first use. It also
 * provides a libjpeg encoder that turns such a photo into JPEG file bytes in memory.
 */
#include "bench/common/test_photo.h"

#include <cstddef>
#include <cstdio>
#include <cstdlib>

#include <jpeglib.h>

#include "bench/common/bench_images.h"

const RgbPhoto& RetinaPhoto() {
  static const RgbPhoto photo = [] {
    const BenchImage& image = FindBenchImage("retina_2048");
    RgbPhoto out{image.width, image.height, {}};
    out.rgb.reserve(image.argb.size() * 3);
    for (const std::uint32_t argb : image.argb)
      for (const int shift : {16, 8, 0}) out.rgb.push_back(static_cast<std::uint8_t>(argb >> shift));
    return out;
  }();
  return photo;
}

std::vector<std::uint8_t> EncodeJpeg(const RgbPhoto& photo, int quality) {
  jpeg_compress_struct cinfo{};
  jpeg_error_mgr errors{};
  cinfo.err = jpeg_std_error(&errors);
  jpeg_create_compress(&cinfo);
  unsigned char* buffer = nullptr;  // allocated by libjpeg, freed here
  unsigned long size = 0;
  jpeg_mem_dest(&cinfo, &buffer, &size);
  cinfo.image_width = photo.width;
  cinfo.image_height = photo.height;
  cinfo.input_components = 3;
  cinfo.in_color_space = JCS_RGB;
  // Defaults are set after in_color_space because jpeg_set_defaults chooses its settings from it;
  // the quality call then replaces the quantisation tables.
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, quality, TRUE);
  jpeg_start_compress(&cinfo, TRUE);
  while (cinfo.next_scanline < cinfo.image_height) {
    // The row pointer type is not const, hence the cast. Each row starts width times three bytes
    // after the previous one.
    JSAMPROW row = const_cast<JSAMPROW>(photo.rgb.data() + std::size_t{cinfo.next_scanline} * photo.width * 3);
    jpeg_write_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  // The bytes are copied out before the buffer that jpeg_mem_dest allocated is freed.
  std::vector<std::uint8_t> out(buffer, buffer + size);
  std::free(buffer);
  return out;
}

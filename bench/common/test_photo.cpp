#include "bench/common/test_photo.h"

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

#include <jpeglib.h>
#include <png.h>

const RgbPhoto& RetinaPhoto() {
  static const RgbPhoto photo = [] {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, PLENVORA_IMAGES_DIR "/retina_2048.png"))
      throw std::runtime_error("retina_2048.png cannot be read");
    image.format = PNG_FORMAT_RGB;
    RgbPhoto out{image.width, image.height, std::vector<std::uint8_t>(PNG_IMAGE_SIZE(image))};
    if (!png_image_finish_read(&image, nullptr, out.rgb.data(), 0, nullptr))
      throw std::runtime_error("retina_2048.png did not decode");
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
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, quality, TRUE);
  jpeg_start_compress(&cinfo, TRUE);
  while (cinfo.next_scanline < cinfo.image_height) {
    JSAMPROW row = const_cast<JSAMPROW>(photo.rgb.data() + std::size_t{cinfo.next_scanline} * photo.width * 3);
    jpeg_write_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  std::vector<std::uint8_t> out(buffer, buffer + size);
  std::free(buffer);
  return out;
}

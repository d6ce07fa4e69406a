/*
 * Decodes the fixed list of PNGs in kImageNames from PLENVORA_IMAGES_DIR into A8R8G8B8 words on
 * the first call to BenchImages, and keeps them for the rest of the process. FindBenchImage
 * searches that list, and RgbPsnr compares a decode against one of its images. A file that cannot
 * be read or decoded, or an unknown name, ends the process with exit status 2 through Fail.
 */
#include "bench/common/bench_images.h"

#include <png.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <string>

namespace {

// The images in bench/images, in name order. Every benchmark that reads images reads these; a
// missing or unreadable one ends the run with its name rather than leaving a benchmark empty.
constexpr const char* kImageNames[] = {
    "astronaut", "hubble_1024", "hubble_2048_rgba",      "kodim01",       "kodim03",
    "kodim13",   "kodim23",     "kodim23_vignette_rgba", "logo_512_rgba", "retina_2048",
};

// Exits rather than returning, so FindBenchImage needs no return statement after its loop.
[[noreturn]] void Fail(const std::string& path, const char* what) {
  std::fprintf(stderr, "bench: %s: %s\n", path.c_str(), what);
  std::exit(2);
}

BenchImage LoadPng(const std::string& name) {
  const std::string path = std::string(PLENVORA_IMAGES_DIR) + "/" + name + ".png";
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) Fail(path, "cannot be read");
  BenchImage out;
  out.name = name;
  // Read before the format is overridden below, because the override asks libpng to convert and
  // would hide whether the file had alpha.
  out.hasAlpha = (image.format & PNG_FORMAT_FLAG_ALPHA) != 0;
  image.format = PNG_FORMAT_BGRA;  // little-endian A8R8G8B8
  out.width = image.width;
  out.height = image.height;
  out.argb.assign(std::size_t(image.width) * image.height, 0);
  // A row stride of 0 lets libpng use the packed stride of width times four bytes, which matches
  // the buffer sized above.
  if (!png_image_finish_read(&image, nullptr, out.argb.data(), 0, nullptr)) Fail(path, "does not decode");
  return out;
}

}  // namespace

std::vector<std::string> BenchImageNames() { return {std::begin(kImageNames), std::end(kImageNames)}; }

const std::vector<BenchImage>& BenchImages() {
  // A function-local static: the lambda runs once, on the first call, and later calls return the
  // same vector, so references into it stay valid.
  static const std::vector<BenchImage> images = [] {
    std::vector<BenchImage> loaded;
    for (const char* name : kImageNames) loaded.push_back(LoadPng(name));
    return loaded;
  }();
  return images;
}

const BenchImage& FindBenchImage(const std::string& name) {
  for (const BenchImage& image : BenchImages())
    if (image.name == name) return image;
  Fail(name, "is not one of the benchmark images");
}

double RgbPsnr(const BenchImage& source, const std::vector<std::uint32_t>& decoded) {
  double squared = 0;
  std::uint64_t samples = 0;
  for (std::size_t i = 0; i < source.argb.size(); ++i) {
    // A pixel with source alpha of 127 or below is skipped entirely; from 128 up, all three
    // channels count.
    if ((source.argb[i] >> 24) < 128) continue;
    for (int c = 0; c < 3; ++c) {
      const double d = double((source.argb[i] >> (8 * c)) & 255) - double((decoded[i] >> (8 * c)) & 255);
      squared += d * d;
    }
    samples += 3;
  }
  // Example: if every channel is off by exactly 1, squared equals samples and the result is
  // 10·log10(65025), about 48.1 dB. 99 is returned when nothing was counted or nothing differs,
  // either of which would divide by zero below.
  if (samples == 0 || squared == 0) return 99.0;
  return 10.0 * std::log10(255.0 * 255.0 * double(samples) / squared);
}

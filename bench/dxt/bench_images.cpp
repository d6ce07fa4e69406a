/*
 * Scans PLENVORA_IMAGES_DIR for .png files and decodes each into A8R8G8B8 words on the first call
 * to BenchImages, keeping the result for the process. Files that fail to decode are dropped
 * instead of ending the run. FindBenchImage reports an unknown name with nullptr. RgbPsnr measures
 * colour error over the pixels whose source alpha is at least 128.
 */
#include "bench_images.h"

#include <png.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

namespace {

bool LoadPng(const std::filesystem::path& path, BenchImage& out) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
  out.hasAlpha = (image.format & PNG_FORMAT_FLAG_ALPHA) != 0;
  image.format = PNG_FORMAT_BGRA;  // little-endian A8R8G8B8
  out.width = image.width;
  out.height = image.height;
  out.argb.assign(std::size_t(image.width) * image.height, 0);
  // On failure the image is freed, and out keeps its partly filled fields, which the caller
  // discards.
  if (!png_image_finish_read(&image, nullptr, out.argb.data(), 0, nullptr)) {
    png_image_free(&image);
    return false;
  }
  // The name is set only on success; it is the file name without its directory or extension.
  out.name = path.stem().string();
  return true;
}

}  // namespace

const std::vector<BenchImage>& BenchImages() {
  static const std::vector<BenchImage> images = [] {
    std::vector<std::filesystem::path> paths;
    std::error_code ec;
    // With the error_code overload, a missing or unreadable folder yields no entries, and so an
    // empty list, rather than an exception.
    for (const auto& entry : std::filesystem::directory_iterator(PLENVORA_IMAGES_DIR, ec))
      if (entry.path().extension() == ".png") paths.push_back(entry.path());
    // Sorting the paths gives the name order the callers rely on.
    std::sort(paths.begin(), paths.end());
    std::vector<BenchImage> loaded;
    for (const auto& p : paths) {
      BenchImage image;
      if (LoadPng(p, image)) loaded.push_back(std::move(image));
    }
    return loaded;
  }();
  return images;
}

const BenchImage* FindBenchImage(const std::string& name) {
  for (const BenchImage& image : BenchImages())
    if (image.name == name) return &image;
  return nullptr;
}

double RgbPsnr(const BenchImage& source, const std::vector<std::uint32_t>& decoded) {
  double squared = 0;
  std::uint64_t samples = 0;
  for (std::size_t i = 0; i < source.argb.size(); ++i) {
    if ((source.argb[i] >> 24) < 128) continue;
    for (int c = 0; c < 3; ++c) {
      const double d = double((source.argb[i] >> (8 * c)) & 255) - double((decoded[i] >> (8 * c)) & 255);
      squared += d * d;
    }
    samples += 3;
  }
  if (samples == 0 || squared == 0) return 99.0;
  return 10.0 * std::log10(255.0 * 255.0 * double(samples) / squared);
}

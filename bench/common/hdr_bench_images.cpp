/*
 * Reads the HDR counterparts of the benchmark images once. For each name BenchImageNames lists,
 * NAME.pfm is parsed into top-to-bottom RGB floats, and NAME.hdr must exist beside it. A bad or
 * missing file ends the process with exit status 2.
 */
#include "bench/common/hdr_bench_images.h"

#include "bench/common/bench_images.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>

namespace {

[[noreturn]] void Fail(const std::string& path, const char* what) {
  std::fprintf(stderr, "bench: %s: %s (the build makes it with bench/make_hdr_images.py)\n", path.c_str(), what);
  std::exit(2);
}

// Portable Float Map, colour, little-endian: "PF\n", "W H\n", a negative scale, rows bottom up.
HdrBenchImage LoadPfm(const std::string& name) {
  const std::string base = std::string(PLENVORA_HDR_IMAGES_DIR) + "/" + name;
  const std::string path = base + ".pfm";
  std::ifstream f(path, std::ios::binary);
  std::string magic;
  std::uint32_t width = 0, height = 0;
  double scale = 0;
  // Only a negative scale is accepted, since a positive scale marks a big-endian PFM; each side is
  // capped at 16384.
  if (!(f >> magic >> width >> height >> scale) || magic != "PF" || scale >= 0 || width == 0 || height == 0 ||
      width > 16384 || height > 16384)
    Fail(path, "is not a little-endian colour PFM of a sensible size");
  // Consumes the single whitespace byte that ends the text header, so the float data starts at the
  // next read.
  f.get();
  HdrBenchImage image{name, width, height, std::vector<float>(std::size_t(width) * height * 3), base + ".hdr"};
  const std::size_t row = std::size_t(width) * 3;
  // PFM rows run bottom up, so the first row in the file lands at y = height - 1 (row 2 of a 3-row
  // image) and the last lands at y = 0.
  for (std::uint32_t y = height; y-- > 0;)
    if (!f.read(reinterpret_cast<char*>(&image.rgb[y * row]), std::streamsize(row * sizeof(float))))
      Fail(path, "ends early");
  // The file is only opened to check that it exists; its contents are not read here.
  if (!std::ifstream(image.radiancePath)) Fail(image.radiancePath, "is missing");
  return image;
}

}  // namespace

const std::vector<HdrBenchImage>& HdrBenchImages() {
  static const std::vector<HdrBenchImage> images = [] {
    std::vector<HdrBenchImage> loaded;
    for (const std::string& name : BenchImageNames()) loaded.push_back(LoadPfm(name));
    return loaded;
  }();
  return images;
}

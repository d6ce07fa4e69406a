// The benchmark images: PNGs from the shared image folder, decoded with libpng directly.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct BenchImage {
  std::string name;
  std::uint32_t width = 0, height = 0;
  std::vector<std::uint32_t> argb;  // A8R8G8B8, rows packed
  bool hasAlpha = false;
};

// Every PNG of the image folder, in name order; images that fail to decode are left out.
const std::vector<BenchImage>& BenchImages();
const BenchImage* FindBenchImage(const std::string& name);

// Peak signal-to-noise ratio of red, green and blue over the pixels whose source alpha is at
// least 128 (DXT1 drops the others to transparent black).
double RgbPsnr(const BenchImage& source, const std::vector<std::uint32_t>& decoded);

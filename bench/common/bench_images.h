// The benchmark images: the PNGs of bench/images, decoded with libpng directly.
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

// The benchmark images' names (file names without .png), in name order.
std::vector<std::string> BenchImageNames();

// Every benchmark image, in name order, decoded once; a missing or broken file ends the process
// with a message naming it.
const std::vector<BenchImage>& BenchImages();
// The image of that name (file name without .png); an unknown name ends the process likewise.
const BenchImage& FindBenchImage(const std::string& name);

// Peak signal-to-noise ratio of red, green and blue over the pixels whose source alpha is at
// least 128 (DXT1 drops the others to transparent black).
double RgbPsnr(const BenchImage& source, const std::vector<std::uint32_t>& decoded);

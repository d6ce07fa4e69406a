// The HDR benchmark images: the bench photographs made HDR by bench/make_hdr_images.py (linear
// light, an exposure ramp 2^-4 .. 2^8 down the image, two bright lights), which the build writes
// into its own folder as NAME.hdr (Radiance, for astcenc) and NAME.pfm (the same values as 32-bit
// floats, read here: no HDR reader of the product's is needed).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct HdrBenchImage {
  std::string name;
  std::uint32_t width = 0, height = 0;
  std::vector<float> rgb;  // R, G, B, rows top to bottom, packed
  std::string radiancePath;  // the .hdr file of the same values
};

// Every HDR benchmark image, in name order, read once; a missing or broken file ends the process
// with a message naming it.
const std::vector<HdrBenchImage>& HdrBenchImages();

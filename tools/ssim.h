// The structural similarity (SSIM) of two images of the same size, on luma, as Wang, Bovik,
// Sheikh and Simoncelli define it (2004): luma Y = 0.299 R + 0.587 G + 0.114 B of the 8-bit
// values, an 11 x 11 Gaussian window of sigma 1.5 (weights normalised to sum 1), C1 = (0.01 * 255)^2,
// C2 = (0.03 * 255)^2, averaged over every window that lies wholly inside the image. An image
// narrower or lower than the window is one window of equal weights over the whole image.
#pragma once

#include "imageio/png_writer.h"

namespace tools {

inline constexpr int kSsimWindow = 11;

// The same A8R8G8B8 images as Compare takes (bytes blue, green, red, alpha; alpha not read).
// 1.0 for identical images; at most 1.
double Ssim(const imageio::PngPixels& a, const imageio::PngPixels& b);

}  // namespace tools

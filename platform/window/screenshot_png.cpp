#include "platform/window/screenshot_png.h"

#include <cstdio>

#include "imageio/png_writer.h"

namespace platformwindow {

bool WriteScreenshotPng(const std::string& path, const ArgbFrame& frame) {
  // 0xAARRGGBB words are bytes blue, green, red, alpha in memory: the writer's A8R8G8B8 order.
  const imageio::PngPixels pixels{frame.width, frame.height, reinterpret_cast<const std::uint8_t*>(frame.pixels.data()),
                                  frame.width * 4};
  const std::string error = imageio::WritePng(path, pixels, imageio::PngChannels::kRgb);
  if (!error.empty()) {
    std::fprintf(stderr, "plenvora: cannot write screenshot %s: %s\n", path.c_str(), error.c_str());
    return false;
  }
  return true;
}

}  // namespace platformwindow

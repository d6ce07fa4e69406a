// An image file read into memory and through the front door (imageio/any_image.h): every face,
// slice and level the file holds.
#pragma once

#include <string>

#include "imageio/any_image.h"
#include "tools/input_file.h"

namespace tools {

// The image's records may point into the file's bytes: `image` is declared after `file`, so it goes
// first.
struct ImageSource {
  InputBytes file;
  imageio::AnyImage image;

  // Reads the file ("-" for standard input) and its image; the failure in plain words. An HDR
  // source (image.linear, no records) is refused unless the caller takes one.
  ToolError Open(const std::string& path, bool takesHdr = false);
};

}  // namespace tools

// An image file read into memory: DDS files through the tool's own DDS reader (every format,
// cube maps, volumes, DX10 headers), any other through the reader chain.
#pragma once

#include <string>

#include "imageio/loaded_image.h"
#include "tools/input_file.h"

namespace tools {

// The image's records may point into the file's bytes, so both live and die together.
struct ImageSource {
  InputBytes file;
  imageio::LoadedImage image;
  imageio::ImageInfo info;

  // Reads the file ("-" for standard input) and its image; the failure in plain words.
  ToolError Open(const std::string& path);
  ~ImageSource();
};

// Records on the face chain of the top record, the top record counted.
std::uint32_t CountFaces(const imageio::LoadedImage& image);

}  // namespace tools

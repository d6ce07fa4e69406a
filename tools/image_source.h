// An image file mapped into memory and read through the reader chain.
#pragma once

#include <string>

#include "imageio/loaded_image.h"
#include "texload/mapped_file.h"

namespace tools {

// The image's records may point into the mapping, so both live and die together.
struct ImageSource {
  texload::MappedFile file;
  imageio::LoadedImage image;
  imageio::ImageInfo info;

  // Maps the file and reads it: S_OK, the file source's error, or LOADERR_INVALIDDATA, with the
  // reason in LastFailure() (base/failure.h).
  HRESULT Open(const std::string& path);
  ~ImageSource();
};

// Records on the face chain of the top record, the top record counted.
std::uint32_t CountFaces(const imageio::LoadedImage& image);

}  // namespace tools

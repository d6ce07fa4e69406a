#include "tools/image_source.h"

#include "base/failure.h"

namespace tools {

ToolError ImageSource::Open(const std::string& path) {
  if (ToolError error = file.Read(path)) return error;
  base::ClearFailure();
  const std::span<const std::uint8_t> bytes = file.Bytes();
  if (const HRESULT hr = image.ReadImage(bytes.data(), static_cast<std::uint32_t>(bytes.size()), &info); FAILED(hr))
    return ResultError(hr);
  return {};
}

ImageSource::~ImageSource() {
  image.Reset();  // records pointing into the bytes go before the bytes themselves
}

std::uint32_t CountFaces(const imageio::LoadedImage& image) {
  std::uint32_t faces = 0;
  for (const imageio::LoadedImage* face = &image; face != nullptr; face = face->nextFace) ++faces;
  return faces;
}

}  // namespace tools

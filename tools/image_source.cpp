#include "tools/image_source.h"

#include "base/failure.h"
#include "imageio/dds_file_reader.h"
#include "imageio/dds_layout.h"

namespace tools {

ToolError ImageSource::Open(const std::string& path) {
  if (ToolError error = file.Read(path)) return error;
  base::ClearFailure();
  const std::span<const std::uint8_t> bytes = file.Bytes();
  const auto size = static_cast<std::uint32_t>(bytes.size());
  const HRESULT hr = imageio::HasDdsMagic(bytes.data(), bytes.size())
                         ? imageio::ReadDdsFile(bytes.data(), size, image, &info)
                         : image.ReadImage(bytes.data(), size, &info);
  if (FAILED(hr)) return ResultError(hr);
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

#include "tools/image_source.h"

#include "base/failure.h"
#include "imageio/dds_file_reader.h"

namespace tools {

namespace {

bool IsDds(std::span<const std::uint8_t> bytes) {
  return bytes.size() >= 4 && bytes[0] == 'D' && bytes[1] == 'D' && bytes[2] == 'S' && bytes[3] == ' ';
}

}  // namespace

ToolError ImageSource::Open(const std::string& path) {
  if (ToolError error = file.Read(path)) return error;
  base::ClearFailure();
  const std::span<const std::uint8_t> bytes = file.Bytes();
  const auto size = static_cast<std::uint32_t>(bytes.size());
  const HRESULT hr = IsDds(bytes) ? imageio::ReadDdsFile(bytes.data(), size, image, &info)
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

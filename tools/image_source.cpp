#include "tools/image_source.h"

#include "base/failure.h"
#include "tools/ansi_name.h"

namespace tools {

HRESULT ImageSource::Open(const std::string& path) {
  base::ClearFailure();
  const std::optional<std::string> name = AnsiFileName(path);
  if (!name) return HRESULT_FROM_WIN32(ERROR_INVALID_NAME);
  const HRESULT mapped = file.MapFileToMemory(name->c_str(), false);
  if (FAILED(mapped)) return mapped;
  // The readers need at least one byte.
  if (file.size == 0) return base::Fail(imageio::LOADERR_INVALIDDATA, base::FailureKind::BadData, "the file is empty");
  return image.ReadImage(file.view, file.size, &info);
}

ImageSource::~ImageSource() {
  image.Reset();  // records pointing into the view go before the view itself
  if (file.IsFileOpen()) file.UnmapFile();
}

std::uint32_t CountFaces(const imageio::LoadedImage& image) {
  std::uint32_t faces = 0;
  for (const imageio::LoadedImage* face = &image; face != nullptr; face = face->nextFace) ++faces;
  return faces;
}

}  // namespace tools

#include "tools/image_source.h"

namespace tools {

ToolError ImageSource::Open(const std::string& path) {
  if (ToolError error = file.Read(path)) return error;
  if (const HRESULT hr = imageio::ReadAnyImage(file.Bytes(), &image); FAILED(hr)) return ResultError(hr);
  if (image.linear) return {"HDR images (Radiance, OpenEXR) are taken by cook only", base::FailureKind::Unsupported};
  return {};
}

}  // namespace tools

#include "tools/image_source.h"

namespace tools {

ToolError ImageSource::Open(const std::string& path) {
  if (ToolError error = file.Read(path)) return error;
  if (const HRESULT hr = imageio::ReadAnyImage(file.Bytes(), &image); FAILED(hr)) return ResultError(hr);
  return {};
}

}  // namespace tools

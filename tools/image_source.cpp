/*
 * Reads the file's bytes and decodes them as any image, refusing a linear (HDR) image unless the
 * caller takes one.
 */
#include "tools/image_source.h"

namespace tools {

ToolError ImageSource::Open(const std::string& path, bool takesHdr) {
  if (ToolError error = file.Read(path)) return error;
  if (const HRESULT hr = imageio::ReadAnyImage(file.Bytes(), &image); FAILED(hr)) return ResultError(hr);
  if (image.linear && !takesHdr)
    return {"HDR images (Radiance, OpenEXR) are taken by cook and by decode to .hdr", base::FailureKind::Unsupported};
  return {};
}

}  // namespace tools

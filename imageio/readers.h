// The seven readers of the chain. Each takes a whole file in data[0 .. size-1] (the caller's
// bytes, which records may point into) and fills the record: S_OK when it accepted and decoded
// the bytes, a negative code otherwise. A failing reader may leave the record half filled;
// LoadedImage::Reset cleans up after it. A reader that recognised its container and then refused
// records why (Fail in base/failure.h, the sentence prefixed by the container: "PNG: ..."); one
// that did not recognise the bytes records nothing, so the chain can tell the two apart.
#pragma once

#include <cstdint>

#include "imageio/loaded_image.h"

namespace imageio {

HRESULT ReadBmpFile(LoadedImage& image, const std::uint8_t* data, std::uint32_t size);
HRESULT ReadDib(LoadedImage& image, const std::uint8_t* data, std::uint32_t size);
HRESULT ReadPpm(LoadedImage& image, const std::uint8_t* data, std::uint32_t size);
HRESULT ReadDds(LoadedImage& image, const std::uint8_t* data, std::uint32_t size);
HRESULT ReadJpeg(LoadedImage& image, const std::uint8_t* data, std::uint32_t size);
HRESULT ReadPng(LoadedImage& image, const std::uint8_t* data, std::uint32_t size);
HRESULT ReadTga(LoadedImage& image, const std::uint8_t* data, std::uint32_t size);

}  // namespace imageio

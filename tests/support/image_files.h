// Small image files made in memory for the loader's and the demo's tests.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "tests/support/image_bytes.h"
#include "tests/support/temp_files.h"

// Colour of pixel (x, y) as 0xAARRGGBB.
using PixelFn = std::function<std::uint32_t(int x, int y)>;

// A top-down 32-bit BMP (read as X8R8G8B8); the alpha byte of fn is ignored.
Bytes MakeBmp32(int width, int height, const PixelFn& fn);
// A top-down 8-bit palettized BMP (read as P8 with an opaque palette). palette holds 0x00RRGGBB
// entries; index(x, y) picks one.
Bytes MakeBmp8(int width, int height, const std::vector<std::uint32_t>& palette,
               const std::function<std::uint8_t(int x, int y)>& index);
// An A8R8G8B8 DDS with its own mip chain of `levels` levels; fn(level, x, y) gives each pixel.
Bytes MakeDdsArgb(int width, int height, int levels, const std::function<std::uint32_t(int, int, int)>& fn);
// A one-level DDS whose pixel format is a FourCC (little-endian, "DXT1" is 0x31545844) and whose
// data is the given blocks.
Bytes MakeDdsFourCc(std::uint32_t fourCC, std::uint32_t width, std::uint32_t height, const Bytes& blocks);

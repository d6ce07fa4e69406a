// Writes 8-bit RGBA PNG files through libpng.
#pragma once

#include <cstdint>
#include <string>

// Writes rows of A8R8G8B8 pixels (bytes blue, green, red, alpha; `pitch` bytes apart; the
// caller's memory) as an 8-bit RGBA PNG. The file appears under `path` only when complete: it
// is written beside it under a temporary name and renamed. Returns an empty string on success,
// else one sentence saying what went wrong.
std::string WriteRgbaPng(const std::string& path, std::uint32_t width, std::uint32_t height, const std::uint8_t* bgra,
                         std::uint32_t pitch);

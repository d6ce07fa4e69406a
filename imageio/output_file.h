// Output files that appear complete or not at all.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace imageio {

// Writes the bytes (the caller's) to `path`: first into a new temporary file in the same folder,
// which is then renamed over `path`, so readers never see a partial file and a failed write
// leaves nothing behind. The temporary is created exclusively (it never follows a link that is
// already there). Returns an empty string on success, else one sentence saying what went wrong.
std::string WriteFileAtomically(const std::string& path, std::span<const std::uint8_t> bytes);

// The same for a file made of pieces of the caller's memory, written one after the other without
// gathering them first (large outputs go from where their bytes already are).
std::string WriteFileAtomically(const std::string& path, std::span<const std::span<const std::uint8_t>> pieces);

}  // namespace imageio

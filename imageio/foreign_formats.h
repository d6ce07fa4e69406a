// Image formats the readers do not handle, told apart by their magic numbers, so that a refusal
// can say what the data is ("not a supported image format (GIF)").
#pragma once

#include <cstdint>

namespace imageio {

// The format's short name, or nullptr when no magic number in the table matches. data[0 .. size-1]
// stays the caller's.
const char* NameForeignFormat(const std::uint8_t* data, std::uint32_t size);

}  // namespace imageio

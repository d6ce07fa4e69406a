// The largest decoded pixel buffer a reader may allocate. Larger images are refused with E_FAIL
// before anything is allocated. Callers with tighter memory (or fuzzers) may lower it.
#pragma once

#include <cstdint>

namespace imageio {

// 1 GiB: a 16384 x 16384 X8R8G8B8 image, beyond what the 32-bit programs the record was
// designed for could hold.
inline constexpr std::uint64_t kDefaultMaxImageBytes = std::uint64_t{1} << 30;

std::uint64_t MaxImageBytes();
// Takes effect for reads started afterwards; safe to call from any thread.
void SetMaxImageBytes(std::uint64_t bytes);

}  // namespace imageio

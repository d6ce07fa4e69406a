// Clearing the fourth byte of every four-byte pixel of a row (the X byte of X8R8G8B8 rows that a
// decoder filled with 0xFF), with the widest vectors the processor has.
#pragma once

#include <cstdint>

namespace imageio {

enum class ClearKernel : std::uint8_t { kPlain, kSse2, kAvx2, kAvx512 };

// Whether this processor runs the kernel (kPlain runs everywhere).
bool ClearKernelRuns(ClearKernel kernel);
// The widest kernel this processor runs.
ClearKernel WidestClearKernel();

// Sets byte 3 of each of the row's `width` pixels to 0 and leaves every other byte as it is; the
// kernel must run on this processor. The same bytes from every kernel.
void ClearFourthBytes(std::uint8_t* row, std::uint32_t width, ClearKernel kernel);

}  // namespace imageio

// Run-length decoding of BI_RLE8 and BI_RLE4 bitmap streams.
#pragma once

#include <cstddef>
#include <cstdint>

namespace imageio {

enum class DibRleKind { kRle8, kRle4 };

// Decodes the stream src[0 .. srcSize-1] into `rows` output rows of rowBytes bytes each, `pitch`
// apart, starting with the bottom row (run-length bitmaps are always stored bottom-up). The
// caller clears the output to index 0 beforehand: pixels the stream skips keep it, and only the
// pixels the stream writes are touched, so its cost follows the stream, not the image size.
// Pixels that fall outside a row are dropped; decoding ends at the end-of-bitmap escape, when
// the cursor leaves the image above its top row, or when the stream ends. Pointers stay the
// caller's.
void DecodeDibRle(DibRleKind kind, const std::uint8_t* src, std::size_t srcSize, std::uint8_t* pixels,
                  std::uint32_t pitch, std::uint32_t rowBytes, std::uint32_t rows);

}  // namespace imageio

// FilterMode: resampling selector in the low 16 bits, flags above.
#pragma once

#include <cstdint>

namespace pixel {

using FilterMode = std::uint32_t;

// Selectors start at 1, so 0 selects nothing. IsValidFilter accepts only selectors 1 to 5 and
// rejects any bit above FilterDither.
inline constexpr FilterMode FilterSelNone = 1;
inline constexpr FilterMode FilterSelPoint = 2;
inline constexpr FilterMode FilterSelLinear = 3;
inline constexpr FilterMode FilterSelTent = 4;
inline constexpr FilterMode FilterSelBox = 5;
inline constexpr FilterMode FilterClampU = 0x10000;
inline constexpr FilterMode FilterClampV = 0x20000;
inline constexpr FilterMode FilterClampW = 0x40000;
inline constexpr FilterMode FilterDither = 0x80000;
// Its selector, 0xFFFF, lies outside 1..5, so ConvertBox returns D3DERR_INVALIDCALL when handed it
// unchanged.
inline constexpr FilterMode FilterDefault = 0xFFFFFFFFu;

inline constexpr FilterMode FilterSelector(FilterMode mode) { return mode & 0xFFFFu; }

}  // namespace pixel

// Normal-map vectors: channels R, G, B hold x, y, z mapped from -1..1 to 0..1 (v = 2c - 1).
#pragma once

#include "cook/image.h"

namespace cook {

// Scales every pixel's vector to unit length, in place; alpha is left alone. A vector of zero
// length (a filter can cancel opposite normals) becomes (0, 0, 1), the flat surface's normal.
void Renormalise(Image& image);

// The same for one row of width pixels (R, G, B, A floats), in place.
void RenormaliseRow(float* row, std::uint32_t width);

}  // namespace cook

// A height map turned into a tangent-space normal map, before any filtering.
//
// The height of a pixel is its red channel (a grey height map's value) from 0 to 1, times `scale`
// texels of height per unit: the slopes are central differences of the neighbours (the edge pixel
// repeated, or the far side with wrap addressing), and the normal is (-dh/dx, dh/dy, 1) normalised,
// with y up the picture as OpenGL, glTF and three.js read a normal map (green: up). It is stored as
// colour bytes c = round(255 (n + 1) / 2); alpha is kept.
#pragma once

#include "cook/axis_weights.h"
#include "cook/rgba8.h"

namespace cook {

// The image's pixels replaced by the normals of its heights; the image is the caller's.
void HeightToNormal(Rgba8Image& image, float scale, Addressing addressing);

}  // namespace cook

// Triangle set-up for the rasterizer: guard-band clipping, snapping to 1/256 pixel, fixed-point
// edge functions with the top-left rule, and the planes the per-pixel values are read from.
// Pixel (px, py) is sampled at the integer point (px, py), as the legacy platform does.
#pragma once

#include <cstdint>

#include "platform/softdevice/raster_pixel.h"

namespace raster {

inline constexpr int kSubpixelBits = 8;
// Larger back buffers are refused; it keeps every edge product inside 64 bits.
inline constexpr std::uint32_t kMaxTargetSize = 8192;
// Vertices beyond this distance from the origin are clipped away before snapping.
inline constexpr double kGuardBand = 16384.0;

// A vertex ready for set-up: screen position, rhw, texel coordinates with texel centres at
// integers, and colour channels A, R, G, B in 0..255.
struct SetupVertex {
  double x, y, q;
  double s, t;
  double c[4];
};

// inside(px, py) <=> a * px + b * py + c >= 0 (the top-left rule is folded into c).
struct EdgeFunction {
  std::int64_t a, b, c;
  std::int64_t At(std::int64_t px, std::int64_t py) const { return a * px + b * py + c; }
};

// Fixed-point plane evaluated relative to the pixel (originX, originY). Arithmetic wraps
// modulo 2^64, so direct evaluation and stepping give the same bits.
struct FixedPlane {
  std::uint64_t base = 0, dx = 0, dy = 0;
  std::int64_t At(std::int64_t offsetX, std::int64_t offsetY) const {
    return static_cast<std::int64_t>(base + static_cast<std::uint64_t>(offsetX) * dx +
                                     static_cast<std::uint64_t>(offsetY) * dy);
  }
};

struct DoublePlane {
  double base = 0, dx = 0, dy = 0;
  double At(std::int64_t offsetX, std::int64_t offsetY) const {
    return base + dx * static_cast<double>(offsetX) + dy * static_cast<double>(offsetY);
  }
};

struct TriangleSetup {
  EdgeFunction edges[3];
  int minX, maxX, minY, maxY;    // inclusive pixel bounds inside the target; planes are relative to (minX, minY)
  bool affine;                   // every rhw equal: values are linear on screen
  bool constantColor;            // every vertex has the same colour
  Argb color;                    // that colour
  bool minifies;                 // more than one texel per pixel
  FixedPlane s, t;               // affine: 32.32 texel coordinates
  FixedPlane channel[4];         // affine: 16.16 colour channels A, R, G, B, rounded
  DoublePlane q, sq, tq, cq[4];  // perspective: rhw and values times rhw
};

// The polygon left after clipping a triangle to the guard band: up to 7 corners.
struct ClippedPolygon {
  SetupVertex corners[7];
  int count = 0;
};
void ClipToGuardBand(const SetupVertex (&triangle)[3], ClippedPolygon* out);

// False when nothing is to be drawn (degenerate, culled, or outside the target).
bool SetupTriangle(const SetupVertex& v0, const SetupVertex& v1, const SetupVertex& v2, int targetWidth,
                   int targetHeight, DWORD cullMode, TriangleSetup* out);

// Covered pixels of row py as [*first, *last]; false when none.
bool RowSpan(const TriangleSetup& tri, int py, int* first, int* last);
bool Covers(const TriangleSetup& tri, int px, int py);

// Values of one pixel from the planes, as the pixel pipeline takes them.
struct PixelValues {
  std::int64_t s, t;
  Argb diffuse;
};
PixelValues EvaluatePixel(const TriangleSetup& tri, int px, int py);

}  // namespace raster

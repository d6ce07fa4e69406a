/*
 * Turns screen-space vertices into the data the fill loops read. ClipToGuardBand cuts a triangle
 * to the ±kGuardBand square. SetupTriangle snaps the corners to 1/256 pixel, culls them and
 * reorders them to a positive area. It also clamps a pixel bounding box to the target and builds
 * three integer edge functions and value planes anchored at (minX, minY). Triangles with equal rhw
 * get fixed-point s, t and colour planes; the others get double planes of rhw and of each value
 * times rhw. Covers, RowSpan and EvaluatePixel all read a TriangleSetup that SetupTriangle
 * returned true for.
 */
#include "platform/softdevice/raster_setup.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace raster {
namespace {

// 256 units per pixel; snapped coordinates are integers in these units.
constexpr double kSubpixelScale = 1 << kSubpixelBits;
// Keeps the conversion of absurd plane values to 64-bit integers defined.
constexpr double kFixedLimit = 4611686018427387904.0;  // 2^62

// Scales by 2^fractionBits and rounds to nearest: 1.25 with 16 bits gives 81920. NaN gives 0, and
// values past ±2^62 are clamped first, so llround never sees an out-of-range input.
std::int64_t ToFixed(double value, int fractionBits) {
  const double scaled = value * std::ldexp(1.0, fractionBits);
  if (!(scaled == scaled)) return 0;
  return std::llround(std::clamp(scaled, -kFixedLimit, kFixedLimit));
}

// Rounds toward negative infinity, where / truncates toward zero: FloorDiv(-3, 2) has q = -1 with
// remainder -1, so it returns -2. The divisor must be positive.
std::int64_t FloorDiv(std::int64_t n, std::int64_t d) {  // d > 0
  const std::int64_t q = n / d;
  return (n % d != 0 && n < 0) ? q - 1 : q;
}
// Ceiling through the floor of the negation: CeilDiv(3, 2) = -FloorDiv(-3, 2) = 2.
std::int64_t CeilDiv(std::int64_t n, std::int64_t d) { return -FloorDiv(-n, d); }

// ---- guard-band clipping ------------------------------------------------------------------
// Values that are linear on screen: position, rhw, and the others times rhw.
SetupVertex Lerp(const SetupVertex& a, const SetupVertex& b, double f) {
  auto mix = [f](double x, double y) { return x + (y - x) * f; };
  SetupVertex r;
  r.x = mix(a.x, b.x);
  r.y = mix(a.y, b.y);
  r.q = mix(a.q, b.q);
  // Attributes are mixed as value times rhw and divided by the mixed rhw, so the new corner agrees
  // with perspective-correct interpolation along the edge.
  r.s = mix(a.s * a.q, b.s * b.q) / r.q;
  r.t = mix(a.t * a.q, b.t * b.q) / r.q;
  for (int i = 0; i < 4; ++i) r.c[i] = mix(a.c[i] * a.q, b.c[i] * b.q) / r.q;
  return r;
}

// distance(v) >= 0 keeps v. The crossing is always computed from the kept corner, so an edge
// shared by two triangles is cut at the same point whichever triangle it belongs to.
template <class Distance>
int ClipAgainst(const SetupVertex* in, int count, SetupVertex* out, Distance distance) {
  // Each kept corner is emitted, followed by the crossing point whenever the edge to the next
  // corner changes side, so n corners leave at most n + 1.
  int written = 0;
  for (int i = 0; i < count; ++i) {
    const SetupVertex& a = in[i];
    const SetupVertex& b = in[(i + 1) % count];
    const double da = distance(a), db = distance(b);
    if (da >= 0) out[written++] = a;
    if ((da >= 0) != (db >= 0)) {
      // da and db have opposite signs, so f lies in [0, 1]; da = 3, db = -1 gives f = 0.75,
      // measured from the kept corner a.
      out[written++] = da >= 0 ? Lerp(a, b, da / (da - db)) : Lerp(b, a, db / (db - da));
    }
  }
  return written;
}

}  // namespace

// Clips against x ≥ -kGuardBand, x ≤ kGuardBand, then the same for y. Each pass adds at most one
// corner, so 3 grows to at most 7, the size of scratch and of corners. A triangle wholly outside
// leaves count 0, and the later passes then loop over nothing.
void ClipToGuardBand(const SetupVertex (&triangle)[3], ClippedPolygon* out) {
  SetupVertex scratch[7];
  std::copy(std::begin(triangle), std::end(triangle), out->corners);
  out->count = 3;
  const auto planes = {
      +[](const SetupVertex& v) { return v.x + kGuardBand; }, +[](const SetupVertex& v) { return kGuardBand - v.x; },
      +[](const SetupVertex& v) { return v.y + kGuardBand; }, +[](const SetupVertex& v) { return kGuardBand - v.y; }};
  for (auto plane : planes) {
    const int n = ClipAgainst(out->corners, out->count, scratch, plane);
    // Results go to scratch because ClipAgainst reads its input while writing; copying back makes
    // corners the next pass's input.
    std::copy(scratch, scratch + n, out->corners);
    out->count = n;
  }
}

namespace {

// Gradient of a value over the snapped triangle, in value per pixel.
struct Gradient {
  double dx, dy;
};

struct SnappedTriangle {
  double x[3], y[3];  // snapped positions in pixels
  double det;         // twice the signed area, positive
};

// Solves the plane through the three values by Cramer's rule: the value differences along edges
// 0→1 and 0→2, crossed with the edge vectors and divided by det, give d/dx and d/dy. det must be
// the positive area of this corner order, which SetupTriangle arranges by swapping corners.
Gradient GradientOf(const SnappedTriangle& tri, double a0, double a1, double a2) {
  const double ex1 = tri.x[1] - tri.x[0], ey1 = tri.y[1] - tri.y[0];
  const double ex2 = tri.x[2] - tri.x[0], ey2 = tri.y[2] - tri.y[0];
  const double da1 = a1 - a0, da2 = a2 - a0;
  return {(da1 * ey2 - da2 * ey1) / tri.det, (da2 * ex1 - da1 * ex2) / tri.det};
}

// The value of the plane at pixel (ox, oy).
double ValueAt(const SnappedTriangle& tri, double a0, Gradient g, int ox, int oy) {
  return a0 + g.dx * (ox - tri.x[0]) + g.dy * (oy - tri.y[0]);
}

// Base is the plane's value at (ox, oy) plus bias. The fixed values are stored unsigned so that
// FixedPlane::At wraps instead of overflowing.
FixedPlane MakeFixedPlane(const SnappedTriangle& tri, double a0, double a1, double a2, int ox, int oy, int fractionBits,
                          double bias) {
  const Gradient g = GradientOf(tri, a0, a1, a2);
  return {static_cast<std::uint64_t>(ToFixed(ValueAt(tri, a0, g, ox, oy) + bias, fractionBits)),
          static_cast<std::uint64_t>(ToFixed(g.dx, fractionBits)),
          static_cast<std::uint64_t>(ToFixed(g.dy, fractionBits))};
}

DoublePlane MakeDoublePlane(const SnappedTriangle& tri, double a0, double a1, double a2, int ox, int oy) {
  const Gradient g = GradientOf(tri, a0, a1, a2);
  return {ValueAt(tri, a0, g, ox, oy), g.dx, g.dy};
}

// With the positive-area order, an edge running in +x along a row is a top edge (interior below on
// a y-down screen), and an edge running upward (dy < 0) is a left edge.
bool IsTopLeft(std::int64_t dx, std::int64_t dy) { return dy < 0 || (dy == 0 && dx > 0); }

// Expanding E with P = (px·256, py·256) gives a = -dy·256, b = dx·256 and c = dy·ax - dx·ay.
// Non-top-left edges subtract 1: E is an integer, so E - 1 ≥ 0 means E > 0. A pixel exactly on an
// edge shared by two triangles is therefore drawn by only one of them.
EdgeFunction MakeEdge(std::int64_t ax, std::int64_t ay, std::int64_t bx, std::int64_t by) {
  const std::int64_t dx = bx - ax, dy = by - ay;
  // E(P) = dx * (P.y - ay) - dy * (P.x - ax), with P = (px, py) in 1/256 pixel.
  return {-dy * (1 << kSubpixelBits), dx * (1 << kSubpixelBits), dy * ax - dx * ay - (IsTopLeft(dx, dy) ? 0 : 1)};
}

Argb RoundedColor(const SetupVertex& v) {
  // Adds 0.5 and truncates, rounding half up; the affine channel planes use the same 0.5 bias with
  // a flooring shift, so a constant colour and a plane-evaluated one agree.
  auto byte = [](double c) { return static_cast<std::uint32_t>(std::clamp(c + 0.5, 0.0, 255.0)); };
  return PackArgb(byte(v.c[0]), byte(v.c[1]), byte(v.c[2]), byte(v.c[3]));
}

}  // namespace

// Snapping comes before the area test, so a triangle that collapses at 1/256 precision is dropped
// even when its doubles differ.
bool SetupTriangle(const SetupVertex& v0, const SetupVertex& v1, const SetupVertex& v2, int targetWidth,
                   int targetHeight, DWORD cullMode, TriangleSetup* out) {
  const SetupVertex* v[3] = {&v0, &v1, &v2};
  std::int64_t X[3], Y[3];
  for (int i = 0; i < 3; ++i) {
    X[i] = std::llround(v[i]->x * kSubpixelScale);
    Y[i] = std::llround(v[i]->y * kSubpixelScale);
  }
  // Twice the signed area, in units of 1/65536 pixel².
  const std::int64_t area = (X[1] - X[0]) * (Y[2] - Y[0]) - (X[2] - X[0]) * (Y[1] - Y[0]);
  if (area == 0) return false;
  // On a y-down screen a positive area runs clockwise.
  if ((cullMode == D3DCULL_CW && area > 0) || (cullMode == D3DCULL_CCW && area < 0)) return false;
  // Swapping v1 and v2 makes the area positive, the orientation MakeEdge and GradientOf rely on;
  // each vertex stays paired with its snapped position.
  if (area < 0) {
    std::swap(v[1], v[2]);
    std::swap(X[1], X[2]);
    std::swap(Y[1], Y[2]);
  }

  TriangleSetup& tri = *out;
  // Pixels are sampled at integer points, so the box runs from the ceiling of the smallest to the
  // floor of the largest snapped coordinate. X from 300 to 1000 (1.17 to 3.91 px) gives columns 2
  // to 3.
  const std::int64_t minX = CeilDiv(*std::min_element(X, X + 3), 1 << kSubpixelBits);
  const std::int64_t maxX = FloorDiv(*std::max_element(X, X + 3), 1 << kSubpixelBits);
  const std::int64_t minY = CeilDiv(*std::min_element(Y, Y + 3), 1 << kSubpixelBits);
  const std::int64_t maxY = FloorDiv(*std::max_element(Y, Y + 3), 1 << kSubpixelBits);
  tri.minX = static_cast<int>(std::max<std::int64_t>(minX, 0));
  tri.minY = static_cast<int>(std::max<std::int64_t>(minY, 0));
  tri.maxX = static_cast<int>(std::min<std::int64_t>(maxX, targetWidth - 1));
  tri.maxY = static_cast<int>(std::min<std::int64_t>(maxY, targetHeight - 1));
  // An empty box after clamping means the triangle is off the target or falls between sample
  // points.
  if (tri.minX > tri.maxX || tri.minY > tri.maxY) return false;

  for (int i = 0; i < 3; ++i) {
    const int j = (i + 1) % 3;
    tri.edges[i] = MakeEdge(X[i], Y[i], X[j], Y[j]);
  }

  SnappedTriangle snapped;
  for (int i = 0; i < 3; ++i) {
    snapped.x[i] = static_cast<double>(X[i]) / kSubpixelScale;
    snapped.y[i] = static_cast<double>(Y[i]) / kSubpixelScale;
  }
  // det in pixel² units; area is nonzero here, so GradientOf never divides by zero.
  snapped.det = static_cast<double>(std::max(area, -area)) / (kSubpixelScale * kSubpixelScale);

  const SetupVertex &a = *v[0], &b = *v[1], &c = *v[2];
  // Planes are anchored at the box's top-left pixel; EvaluatePixel and the fast loop pass offsets
  // from it.
  const int ox = tri.minX, oy = tri.minY;
  const Gradient sGrad = GradientOf(snapped, a.s, b.s, c.s);
  const Gradient tGrad = GradientOf(snapped, a.t, b.t, c.t);
  // The Jacobian determinant of (s, t) over (x, y) is texels per pixel; above 1, a pixel covers
  // more than one texel. It uses the vertex s and t as if they were linear on screen.
  tri.minifies = std::fabs(sGrad.dx * tGrad.dy - sGrad.dy * tGrad.dx) > 1.0;
  // Vertex a's colour, which stands for the whole triangle only when constantColor holds.
  tri.color = RoundedColor(a);
  tri.constantColor = std::equal(a.c, a.c + 4, b.c) && std::equal(a.c, a.c + 4, c.c);
  // Exact equality: any difference in rhw selects the double perspective planes.
  tri.affine = a.q == b.q && a.q == c.q;
  if (tri.affine) {
    tri.s = MakeFixedPlane(snapped, a.s, b.s, c.s, ox, oy, kTexelFractionBits, 0.0);
    tri.t = MakeFixedPlane(snapped, a.t, b.t, c.t, ox, oy, kTexelFractionBits, 0.0);
    for (int i = 0; i < 4; ++i) {
      // The 0.5 bias lets ChannelFromFixed's shift round to nearest.
      tri.channel[i] = MakeFixedPlane(snapped, a.c[i], b.c[i], c.c[i], ox, oy, kColorFractionBits, 0.5);
    }
  } else {
    // Values times rhw are linear on screen; EvaluatePixel divides them by this rhw plane at each
    // pixel.
    tri.q = MakeDoublePlane(snapped, a.q, b.q, c.q, ox, oy);
    tri.sq = MakeDoublePlane(snapped, a.s * a.q, b.s * b.q, c.s * c.q, ox, oy);
    tri.tq = MakeDoublePlane(snapped, a.t * a.q, b.t * b.q, c.t * c.q, ox, oy);
    for (int i = 0; i < 4; ++i) {
      tri.cq[i] = MakeDoublePlane(snapped, a.c[i] * a.q, b.c[i] * b.q, c.c[i] * c.q, ox, oy);
    }
  }
  return true;
}

// Takes absolute pixel positions, not plane offsets.
bool Covers(const TriangleSetup& tri, int px, int py) {
  return tri.edges[0].At(px, py) >= 0 && tri.edges[1].At(px, py) >= 0 && tri.edges[2].At(px, py) >= 0;
}

bool RowSpan(const TriangleSetup& tri, int py, int* first, int* last) {
  std::int64_t lo = tri.minX, hi = tri.maxX;
  for (const EdgeFunction& e : tri.edges) {
    const std::int64_t atZero = e.b * py + e.c;  // e(px) = a * px + atZero >= 0
    if (e.a > 0) {
      // a > 0 bounds px from below: a = 256, atZero = -600 gives px ≥ ceil(600/256) = 3, since
      // 256·3 - 600 = 168 ≥ 0 while 256·2 - 600 < 0.
      lo = std::max(lo, CeilDiv(-atZero, e.a));
    } else if (e.a < 0) {
      // a < 0 bounds px from above by floor(atZero / -a).
      hi = std::min(hi, FloorDiv(atZero, -e.a));
    } else if (atZero < 0) {
      // An edge with a = 0 has the same value at every px, so a negative value empties the whole
      // row.
      return false;
    }
  }
  // Integer bounds make the span exactly the pixels Covers accepts inside the box.
  if (lo > hi) return false;
  *first = static_cast<int>(lo);
  *last = static_cast<int>(hi);
  return true;
}

namespace {

// The shift floors the fixed value, which with the set-up's 0.5 bias rounds to nearest, before
// clamping to a byte.
std::uint32_t ChannelFromFixed(std::int64_t fixed) {
  return static_cast<std::uint32_t>(std::clamp<std::int64_t>(fixed >> kColorFractionBits, 0, 255));
}

std::uint32_t ChannelFromDouble(double value) {
  // Rounds half up and clamps to a byte, as RoundedColor does.
  return static_cast<std::uint32_t>(std::clamp(std::floor(value + 0.5), 0.0, 255.0));
}

}  // namespace

PixelValues EvaluatePixel(const TriangleSetup& tri, int px, int py) {
  // Offsets from (minX, minY), where the planes are anchored.
  const std::int64_t dx = px - tri.minX, dy = py - tri.minY;
  if (tri.affine) {
    Argb diffuse = tri.color;
    if (!tri.constantColor) {
      diffuse = PackArgb(ChannelFromFixed(tri.channel[0].At(dx, dy)), ChannelFromFixed(tri.channel[1].At(dx, dy)),
                         ChannelFromFixed(tri.channel[2].At(dx, dy)), ChannelFromFixed(tri.channel[3].At(dx, dy)));
    }
    return {tri.s.At(dx, dy), tri.t.At(dx, dy), diffuse};
  }
  const double q = tri.q.At(dx, dy);
  // One reciprocal of the interpolated rhw recovers every perspective-correct value.
  const double w = 1.0 / q;
  Argb diffuse = tri.color;
  if (!tri.constantColor) {
    diffuse = PackArgb(ChannelFromDouble(tri.cq[0].At(dx, dy) * w), ChannelFromDouble(tri.cq[1].At(dx, dy) * w),
                       ChannelFromDouble(tri.cq[2].At(dx, dy) * w), ChannelFromDouble(tri.cq[3].At(dx, dy) * w));
  }
  // Converted to the same fixed-point format as the affine s and t planes, so the pixel pipeline
  // gets one format either way.
  return {ToFixed(tri.sq.At(dx, dy) * w, kTexelFractionBits), ToFixed(tri.tq.At(dx, dy) * w, kTexelFractionBits),
          diffuse};
}

}  // namespace raster

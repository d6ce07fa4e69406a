// The linear filter: two taps per axis, weights from BuildLinearTaps.
#include <cmath>
#include <new>
#include <utility>

#include "pixel/box_converter.h"
#include "pixel/linear_bgra.h"
#include "pixel/linear_taps.h"
#include "pixel/round_toward_zero.h"
#include "pixel/row_buffer.h"

namespace pixel {

namespace {

// The tap positions are defined with the floating-point unit rounding toward zero.
using round_toward_zero::Div;
using round_toward_zero::Mul;
using round_toward_zero::Sub;

// Per channel: first * (u0 * a0 + u1 * a1) + second * (u0 * b0 + u1 * b1), grouped as written.
struct Lerp2 {
  // u0 and u1 weigh the two columns, s0 and s1 the two rows.
  float u0, u1, s0, s1;
  float operator()(float a0, float a1, float b0, float b1) const {
    // With u = 0.75/0.25 and s = 0.5/0.5 this is 0.5 * (0.75 * a0 + 0.25 * a1) + 0.5 * (0.75 * b0
    // + 0.25 * b1).
    return s0 * (u0 * a0 + u1 * a1) + s1 * (u0 * b0 + u1 * b1);
  }
};

// Each channel is blended on its own with the same four weights.
ColorValue Bilinear(const Lerp2& w, const ColorValue& a0, const ColorValue& a1, const ColorValue& b0,
                    const ColorValue& b1) {
  return ColorValue{w(a0.r, a1.r, b0.r, b1.r), w(a0.g, a1.g, b0.g, b1.g), w(a0.b, a1.b, b0.b, b1.b),
                    w(a0.a, a1.a, b0.a, b1.a)};
}

// Any zero dimension means the codec has no pixels.
bool HasPixels(const PixelCodec& c) { return c.width != 0 && c.height != 0 && c.depth != 0; }

// Whether a linear pass has anything to do: S_OK when the destination is empty (nothing to
// write), E_FAIL when only the source is (nothing to sample), S_FALSE when both have pixels.
// Decided before any tap is built: the taps of an empty source point at a row it does not have.
HRESULT EmptyBoxResult(const PixelCodec& d, const PixelCodec& s) {
  // The destination is checked first, so when both are empty the result is S_OK, not E_FAIL.
  if (!HasPixels(d)) return S_OK;
  return HasPixels(s) ? S_FALSE : E_FAIL;
}

// Tap indices are clamped to 0 or above, so this matches none of them and the first row of each
// band or slice is always decoded.
constexpr std::int64_t kNoRow = -1;

}  // namespace

// Destination n samples source position x = n * scale - 0.5; floor(x) is the first index and its
// weight is 1 minus the fraction. Source 4 to destination 2: scale 2, n = 0 gives x = -0.5,
// indices -1 and 0 at 0.5 each, then -1 becomes 3 when wrapping or 0 when clamping; n = 1 gives x
// = 1.5, indices 1 and 2 at 0.5 each.
std::unique_ptr<LinearTap[]> BuildLinearTaps(std::uint32_t dstSize, std::uint32_t srcSize, bool wrap) {
  std::unique_ptr<LinearTap[]> taps(new (std::nothrow) LinearTap[dstSize]);
  if (!taps) return nullptr;
  // A zero destination size leaves scale 0 and builds no taps, so nothing divides by zero.
  const float scale = dstSize ? Div(float(srcSize), float(dstSize)) : 0.0f;
  // last is -1 for an empty source, which is why callers rule that out before building taps.
  const auto last = std::int32_t(srcSize) - 1;
  for (std::uint32_t n = 0; n < dstSize; ++n) {
    const float x = Sub(Mul(float(n), scale), 0.5f);
    const float f = std::floor(x);
    LinearTap& t = taps[n];
    t.firstIndex = std::int32_t(f);
    t.firstWeight = Sub(1.0f, Sub(x, f));
    t.secondIndex = t.firstIndex + 1;
    t.secondWeight = Sub(1.0f, t.firstWeight);
    if (t.firstIndex < 0) t.firstIndex = wrap ? last : 0;
    // Source 4 to destination 8: n = 7 gives x = 3, first index 3 with weight 1 and second index
    // 4, which becomes 0 (wrap) or 3 (clamp) with weight 0.
    if (t.secondIndex > last) t.secondIndex = wrap ? 0 : last;
  }
  return taps;
}

namespace {

// Destination rows from the two source rows their taps name, kept while the next rows need them.
class LinearBand final : public RowBand {
 public:
  // The tap arrays are borrowed; Linear2D keeps them alive until RunInBands returns.
  LinearBand(PixelCodec& src, PixelCodec& dst, const LinearTap* xTaps, const LinearTap* yTaps)
      : s_(src),
        d_(dst),
        xTaps_(xTaps),
        yTaps_(yTaps),
        out_(AllocRow(dst.width)),
        rowA_(AllocRow(src.width)),
        rowB_(AllocRow(src.width)) {}
  bool Ready() const { return out_ && rowA_ && rowB_; }

  void Rows(std::uint32_t first, std::uint32_t end) override {
    // The cache starts empty on every call, so a band never relies on rows decoded for another
    // range.
    std::int64_t a = kNoRow, b = kNoRow;  // source rows held by rowA_ and rowB_
    for (std::uint32_t y = first; y < end; ++y) {
      const LinearTap& ty = yTaps_[y];
      if (ty.firstIndex != a) {
        // Taps (1, 2) then (2, 3): row 2 moves to rowA_ by a swap, and only row 3 is decoded.
        if (ty.firstIndex == b) {  // the upper row moves down instead of being decoded again
          std::swap(rowA_, rowB_);
          // After the swap rowB_ holds the old rowA_ row, which is no longer known to match, so it
          // is marked empty and decoded below.
          b = kNoRow;
        } else {
          s_.DecodeRow(std::uint32_t(ty.firstIndex), 0, rowA_.get());
        }
        a = ty.firstIndex;
      }
      // When both taps name the same row, as with a one-row source, that row is decoded into both
      // buffers.
      if (ty.secondIndex != b) {
        s_.DecodeRow(std::uint32_t(ty.secondIndex), 0, rowB_.get());
        b = ty.secondIndex;
      }
      for (std::uint32_t x = 0; x < d_.width; ++x) {
        const LinearTap& tx = xTaps_[x];
        const Lerp2 w{tx.firstWeight, tx.secondWeight, ty.firstWeight, ty.secondWeight};
        out_[x] = Bilinear(w, rowA_[tx.firstIndex], rowA_[tx.secondIndex], rowB_[tx.firstIndex], rowB_[tx.secondIndex]);
      }
      d_.EncodeRow(y, 0, out_.get());
    }
  }

 private:
  PixelCodec& s_;
  PixelCodec& d_;
  const LinearTap* xTaps_;
  const LinearTap* yTaps_;
  RowBuffer out_, rowA_, rowB_;
};

}  // namespace

// The packed BGRA kernel is used only when LinearBgraServes accepts this pair of codecs.
HRESULT BoxConverter::ResampleLinear2D() { return Linear2D(LinearBgraServes(*srcCodec, *dstCodec)); }

// Always the per-row float path, whatever the formats.
HRESULT BoxConverter::ResampleLinear2DByRows() { return Linear2D(false); }

HRESULT BoxConverter::Linear2D(bool packed) {
  if (FilterSelector(filter) != FilterSelLinear || !BothColorKind()) return E_FAIL;
  const PixelCodec& s = *srcCodec;
  const PixelCodec& d = *dstCodec;
  if (d.depth != 1 || s.depth != 1) return E_FAIL;
  // S_FALSE means both sides have pixels and the pass goes on.
  if (const HRESULT empty = EmptyBoxResult(d, s); empty != S_FALSE) return empty;

  // Each axis wraps at its edges unless its clamp flag is set in filter.
  const auto xTaps = BuildLinearTaps(d.width, s.width, !(filter & FilterClampU));
  const auto yTaps = BuildLinearTaps(d.height, s.height, !(filter & FilterClampV));
  if (!xTaps || !yTaps) return E_OUTOFMEMORY;
  if (packed) {
    // The kernel is chosen once and shared by every band.
    const LinearBgraKernel kernel = WidestLinearBgraKernel();
    return RunInBands([&](PixelCodec& src,
                          PixelCodec& dst) { return MakeLinearBgraBand(src, dst, xTaps.get(), yTaps.get(), kernel); },
                      E_OUTOFMEMORY);
  }
  return RunInBands(
      [&](PixelCodec& src, PixelCodec& dst) -> std::unique_ptr<RowBand> {
        std::unique_ptr<LinearBand> band(new (std::nothrow) LinearBand(src, dst, xTaps.get(), yTaps.get()));
        if (!band || !band->Ready()) return nullptr;
        return band;
      },
      E_OUTOFMEMORY);
}

// Unlike Linear2D, any depth is accepted and all rows run here in one pass, with no bands.
HRESULT BoxConverter::ResampleLinear3D() {
  if (FilterSelector(filter) != FilterSelLinear || !BothColorKind()) return E_FAIL;
  PixelCodec& s = *srcCodec;
  PixelCodec& d = *dstCodec;
  if (const HRESULT empty = EmptyBoxResult(d, s); empty != S_FALSE) return empty;

  auto xTaps = BuildLinearTaps(d.width, s.width, !(filter & FilterClampU));
  auto yTaps = BuildLinearTaps(d.height, s.height, !(filter & FilterClampV));
  auto zTaps = BuildLinearTaps(d.depth, s.depth, !(filter & FilterClampW));
  RowBuffer out = AllocRow(d.width);
  RowBuffer p00 = AllocRow(s.width), p01 = AllocRow(s.width), p10 = AllocRow(s.width), p11 = AllocRow(s.width);
  if (!xTaps || !yTaps || !zTaps || !out || !p00 || !p01 || !p10 || !p11) return E_OUTOFMEMORY;

  for (std::uint32_t z = 0; z < d.depth; ++z) {
    const LinearTap& tz = zTaps[z];
    // Each destination slice blends two source slices; the row cache restarts per slice because
    // the rows it held came from other slices.
    const auto z0 = std::uint32_t(tz.firstIndex), z1 = std::uint32_t(tz.secondIndex);
    std::int64_t y0 = kNoRow, y1 = kNoRow;  // rows held by p00/p01 and p10/p11 in this slice
    for (std::uint32_t y = 0; y < d.height; ++y) {
      const LinearTap& ty = yTaps[y];
      // p00/p01 hold row y0 of slices z0/z1, and p10/p11 hold row y1 of the same slices.
      if (ty.firstIndex != y0) {
        if (ty.firstIndex == y1) {
          std::swap(p00, p10);
          std::swap(p01, p11);
          y1 = kNoRow;
        } else {
          s.DecodeRow(std::uint32_t(ty.firstIndex), z0, p00.get());
          s.DecodeRow(std::uint32_t(ty.firstIndex), z1, p01.get());
        }
      }
      if (ty.secondIndex != y1) {
        s.DecodeRow(std::uint32_t(ty.secondIndex), z0, p10.get());
        s.DecodeRow(std::uint32_t(ty.secondIndex), z1, p11.get());
      }
      // Both held rows are recorded only after the decodes, so the swap case leaves y1 at the
      // newly decoded row.
      y0 = ty.firstIndex;
      y1 = ty.secondIndex;
      for (std::uint32_t x = 0; x < d.width; ++x) {
        const LinearTap& tx = xTaps[x];
        const Lerp2 w{tx.firstWeight, tx.secondWeight, ty.firstWeight, ty.secondWeight};
        // near blends slice z0 and far blends slice z1, with the same x and y weights.
        const ColorValue near =
            Bilinear(w, p00[tx.firstIndex], p00[tx.secondIndex], p10[tx.firstIndex], p10[tx.secondIndex]);
        const ColorValue far =
            Bilinear(w, p01[tx.firstIndex], p01[tx.secondIndex], p11[tx.firstIndex], p11[tx.secondIndex]);
        // The two slices are then blended by the z weights per channel, giving eight taps in all.
        out[x] = ColorValue{
            tz.firstWeight * near.r + tz.secondWeight * far.r, tz.firstWeight * near.g + tz.secondWeight * far.g,
            tz.firstWeight * near.b + tz.secondWeight * far.b, tz.firstWeight * near.a + tz.secondWeight * far.a};
      }
      d.EncodeRow(y, z, out.get());
    }
  }
  return S_OK;
}

}  // namespace pixel

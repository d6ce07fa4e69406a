// The box filter: exact 2:1 reduction by averaging 2x2 (volumes 2x2x2) source pixels.
#include <new>

#include "pixel/box_converter.h"
#include "pixel/row_buffer.h"

namespace pixel {

namespace {

// dst = src / 2, or both 1 (an axis of one pixel stays one pixel).
bool IsHalf(std::uint32_t dst, std::uint32_t src) { return dst == src / 2 || (dst == 1 && src == 1); }

// (((a + b) + c) + d) * 0.25 per channel, in this order.
ColorValue Average4(const ColorValue& a, const ColorValue& b, const ColorValue& c, const ColorValue& d) {
  // The order of additions is fixed, so the same four inputs always give the same float result;
  // callers pass a pixel twice when the source has one column or one row, giving it two of the
  // four shares.
  return ColorValue{(((a.r + b.r) + c.r) + d.r) * 0.25f, (((a.g + b.g) + c.g) + d.g) * 0.25f,
                    (((a.b + b.b) + c.b) + d.b) * 0.25f, (((a.a + b.a) + c.a) + d.a) * 0.25f};
}

// The eight values added left to right, times 0.125.
ColorValue Average8(const ColorValue* v) {
  ColorValue sum = v[0];
  for (int i = 1; i < 8; ++i) {
    sum.r = sum.r + v[i].r;
    sum.g = sum.g + v[i].g;
    sum.b = sum.b + v[i].b;
    sum.a = sum.a + v[i].a;
  }
  // 0.125 is one eighth; the seven additions before it follow the array order the caller builds.
  return ColorValue{sum.r * 0.125f, sum.g * 0.125f, sum.b * 0.125f, sum.a * 0.125f};
}

}  // namespace

// Accepts only the box filter with colour kinds on both sides, depth 1 on both, and each axis
// exactly halved; the integer route is tried only when nothing needs dithering, no format change
// or colour key applies and the source is at least 2x2.
HRESULT BoxConverter::ResampleBox2D() {
  if (FilterSelector(filter) != FilterSelBox || !BothColorKind()) return E_FAIL;
  PixelCodec& s = *srcCodec;
  PixelCodec& d = *dstCodec;
  // IsHalf uses integer division, so a 5-wide source fits a 2-wide destination: columns 0 to 3 are
  // read and column 4 never is.
  if (!IsHalf(d.width, s.width) || !IsHalf(d.height, s.height) || d.depth != 1 || s.depth != 1) return E_FAIL;

  const bool integerRoute =
      !(filter & FilterDither) && s.format == d.format && !s.colorKeyed && s.width >= 2 && s.height >= 2;
  // Any result from HalveRaw other than S_OK, failure included, falls through to the float path
  // instead of being returned.
  if (integerRoute && HalveRaw() == S_OK) return S_OK;
  return HalveFloat2D();
}

namespace {

// Each destination row from two decoded source rows (one, twice, when the source has one row).
class HalveFloatBand final : public RowBand {
 public:
  // row1_ is allocated only when the source has a second row, and Ready checks it only then.
  HalveFloatBand(PixelCodec& src, PixelCodec& dst)
      : s_(src),
        d_(dst),
        out_(AllocRow(dst.width)),
        row0_(AllocRow(src.width)),
        row1_(src.height > 1 ? AllocRow(src.width) : nullptr) {}
  bool Ready() const { return out_ && row0_ && (s_.height == 1 || row1_); }

  void Rows(std::uint32_t first, std::uint32_t end) override {
    // With one source row, r1 aliases row0_, so each destination pixel averages that row with
    // itself.
    const ColorValue* r1 = s_.height > 1 ? row1_.get() : row0_.get();
    // With one source column, x + nextColumn stays at column 0, e.g. Average4(p, p, q, q) for
    // source 1x2.
    const std::uint32_t nextColumn = s_.width > 1 ? 1 : 0;
    for (std::uint32_t i = first; i < end; ++i) {
      // Destination rows never share source rows, so both rows are decoded afresh for every i.
      s_.DecodeRow(2 * i, 0, row0_.get());
      if (s_.height > 1) s_.DecodeRow(2 * i + 1, 0, row1_.get());
      for (std::uint32_t j = 0; j < d_.width; ++j) {
        const std::uint32_t x = 2 * j;
        out_[j] = Average4(row0_[x], row0_[x + nextColumn], r1[x], r1[x + nextColumn]);
      }
      d_.EncodeRow(i, 0, out_.get());
    }
  }

 private:
  PixelCodec& s_;
  PixelCodec& d_;
  RowBuffer out_, row0_, row1_;
};

}  // namespace

HRESULT BoxConverter::HalveFloat2D() {
  return RunInBands(
      [](PixelCodec& src, PixelCodec& dst) -> std::unique_ptr<RowBand> {
        // nothrow new plus Ready turn any failed allocation of the band or its buffers into a null
        // band, not an exception.
        std::unique_ptr<HalveFloatBand> band(new (std::nothrow) HalveFloatBand(src, dst));
        if (!band || !band->Ready()) return nullptr;
        return band;
      },
      E_OUTOFMEMORY);
}

HRESULT BoxConverter::ResampleBox3D() {
  if (FilterSelector(filter) != FilterSelBox || !BothColorKind()) return E_FAIL;
  PixelCodec& s = *srcCodec;
  PixelCodec& d = *dstCodec;
  // Depth has no one-stays-one case: a source of depth 1 needs destination depth 0, and then the
  // loop writes nothing and S_OK comes back.
  if (!IsHalf(d.width, s.width) || !IsHalf(d.height, s.height) || d.depth != s.depth / 2) return E_FAIL;

  const bool twoRows = s.height > 1;
  RowBuffer out = AllocRow(d.width);
  RowBuffer p = AllocRow(s.width), q = AllocRow(s.width);
  RowBuffer r = twoRows ? AllocRow(s.width) : nullptr, t = twoRows ? AllocRow(s.width) : nullptr;
  if (!out || !p || !q || (twoRows && (!r || !t))) return E_OUTOFMEMORY;
  // With one source row, the lower pair of rows repeats the upper pair.
  const ColorValue* lower0 = twoRows ? r.get() : p.get();
  const ColorValue* lower1 = twoRows ? t.get() : q.get();
  const std::uint32_t nextColumn = s.width > 1 ? 1 : 0;
  for (std::uint32_t i = 0; i < d.depth; ++i) {
    for (std::uint32_t j = 0; j < d.height; ++j) {
      // p and q are row 2j of slices 2i and 2i+1; r and t are row 2j+1 of the same slices.
      s.DecodeRow(2 * j, 2 * i, p.get());
      s.DecodeRow(2 * j, 2 * i + 1, q.get());
      if (twoRows) {
        s.DecodeRow(2 * j + 1, 2 * i, r.get());
        s.DecodeRow(2 * j + 1, 2 * i + 1, t.get());
      }
      for (std::uint32_t k = 0; k < d.width; ++k) {
        const std::uint32_t x = 2 * k, x1 = x + nextColumn;
        // Upper row of the front slice, then of the back slice, then the lower rows, the order
        // Average8 sums in.
        const ColorValue eight[8] = {p[x], p[x1], q[x], q[x1], lower0[x], lower0[x1], lower1[x], lower1[x1]};
        out[k] = Average8(eight);
      }
      // The 3D box path has no integer route: every destination row goes through floats.
      d.EncodeRow(j, i, out.get());
    }
  }
  return S_OK;
}

}  // namespace pixel

// ConvertBox: validation, codec creation and the ordered list of conversion paths.
#include "pixel/box_converter.h"

#include "api/d3d8.h"

namespace pixel {

namespace {

using Path = HRESULT (BoxConverter::*)();

// Cheapest first; the first path that returns a non-negative value ends the search.
constexpr Path kPaths[] = {
    &BoxConverter::CopyRaw,
    &BoxConverter::ConvertSameSize,
    &BoxConverter::ResampleNone,
    &BoxConverter::ResamplePoint,
    &BoxConverter::ResampleBox2D,
    &BoxConverter::ResampleBox3D,
    &BoxConverter::ResampleLinear2D,
    &BoxConverter::ResampleLinear3D,
    // The tent paths, which serve every request no earlier path took, come last.
    &BoxConverter::ResampleTent2D,
    &BoxConverter::ResampleTent3D,
};

bool IsValidFilter(FilterMode filter) {
  const FilterMode selector = FilterSelector(filter);
  return selector >= FilterSelNone && selector <= FilterSelBox && (filter & 0xFFF00000u) == 0;
}

}  // namespace

bool BoxConverter::SameSize() const {
  return srcCodec->width == dstCodec->width && srcCodec->height == dstCodec->height &&
         srcCodec->depth == dstCodec->depth;
}

bool BoxConverter::BothColorKind() const {
  return srcCodec->valueKind == ValueKind::kUnorm && dstCodec->valueKind == ValueKind::kUnorm;
}

HRESULT BoxConverter::ConvertBox(PixelBox& dst, const PixelBox& src, FilterMode mode) {
  srcCodec.reset();
  dstCodec.reset();
  filter = mode;
  if (!IsValidFilter(mode)) return D3DERR_INVALIDCALL;
  dst.dither = mode & FilterDither;
  srcBox = src;
  dstBox = dst;

  HRESULT result = E_FAIL;
  dstCodec = CreatePixelCodec(dst);
  if (dstCodec) srcCodec = CreatePixelCodec(src);
  if (srcCodec && srcCodec->valueKind == dstCodec->valueKind) {
    for (Path path : kPaths) {
      if ((this->*path)() >= 0) {
        result = S_OK;
        break;
      }
    }
  }
  srcCodec.reset();
  dstCodec.reset();
  srcBox.reset();
  dstBox.reset();
  return result;
}

}  // namespace pixel

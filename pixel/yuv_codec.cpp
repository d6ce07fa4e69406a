// UYVY and YUY2: one cached row of pairs (grouped_codec.h), BT.601 studio range.
#include "pixel/yuv_codec.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <new>

#include "api/d3d8.h"
#include "pixel/grouped_codec.h"
#include "pixel/pixel_io.h"

namespace pixel {

namespace {

// Each pair is two little-endian words, (Y0, U) and (Y1, V); the formats differ in which byte
// of a word holds the luma.
struct YuvLayout {
  std::uint32_t code;
  std::uint32_t lumaShift;
  std::uint32_t chromaShift;
};
constexpr std::array<YuvLayout, 2> kYuvLayouts = {{
    {D3DFMT_YUY2, 0, 8},
    {D3DFMT_UYVY, 8, 0},
}};

const YuvLayout* FindYuvLayout(std::uint32_t code) {
  for (const YuvLayout& l : kYuvLayouts)
    if (l.code == code) return &l;
  return nullptr;
}

float Clamp01(float v) { return v < 0.0f ? 0.0f : v > 1.0f ? 1.0f : v; }

// Luma and the two colour differences of one pair to two pixels. The luma and the green terms
// are rounded to single precision; red and blue are formed in double and rounded once.
void PairToColors(std::uint32_t y0, std::uint32_t y1, std::uint32_t cb, std::uint32_t cr, ColorValue* out) {
  const int u = int(cb) - 128, v = int(cr) - 128;
  const double rv = v * 0.00625893;
  const double bu = u * 0.00791071;
  const float gu = float(u * 0.00153632);
  const float gv = float(v * 0.00318811);
  const float lumas[2] = {float(int(y0) - 16) * 0.00456621f, float(int(y1) - 16) * 0.00456621f};
  for (int k = 0; k < 2; ++k) {
    const float y = lumas[k];
    out[k] = ColorValue{Clamp01(float(y + rv)), Clamp01(float((double(y) - gu) - gv)), Clamp01(float(y + bu)), 1.0f};
  }
}

// trunc(sum + 0.5) + offset, clamped to a byte; the sum is formed in single precision.
std::uint32_t ToSample(float sum, int offset) {
  const int q = pixel_io::TruncToField(sum + 0.5f, -1024.0f, 1024.0f) + offset;
  return static_cast<std::uint32_t>(q < 0 ? 0 : q > 255 ? 255 : q);
}

std::uint32_t Luma(const ColorValue& c) { return ToSample(65.481f * c.r + 128.553f * c.g + 24.966f * c.b, 16); }

// A row of pairs in memory and the cached pixel row (grouped_codec.h's Units).
struct PairUnits {
  std::uint32_t lumaShift, chromaShift;

  void Read(const std::uint8_t* pair, std::uint32_t count, ColorValue* const* rows) const {
    for (std::uint32_t k = 0; k < count; ++k, pair += 4) {
      const std::uint32_t w0 = pixel_io::Load<2>(pair), w1 = pixel_io::Load<2>(pair + 2);
      PairToColors((w0 >> lumaShift) & 0xFFu, (w1 >> lumaShift) & 0xFFu, (w0 >> chromaShift) & 0xFFu,
                   (w1 >> chromaShift) & 0xFFu, rows[0] + 2 * k);
    }
  }

  void Write(ColorValue* const* rows, std::uint32_t count, std::uint8_t* pair) const {
    for (std::uint32_t k = 0; k < count; ++k, pair += 4) {
      const ColorValue& even = rows[0][2 * k];
      const ColorValue& odd = rows[0][2 * k + 1];
      const std::uint32_t cb = ToSample(112.0f * even.b - 74.203f * even.g - 37.797f * even.r, 128);
      const std::uint32_t cr = ToSample(112.0f * even.r - 93.786f * even.g - 18.214f * even.b, 128);
      pixel_io::Store<2>(pair, Luma(even) << lumaShift | cb << chromaShift);
      pixel_io::Store<2>(pair + 2, Luma(odd) << lumaShift | cr << chromaShift);
    }
  }
};

}  // namespace

std::unique_ptr<PixelCodec> MakeYuvCodec(const PixelBox& box) {
  const YuvLayout* layout = FindYuvLayout(box.format);
  if (!layout) return nullptr;
  const PairUnits units{layout->lumaShift, layout->chromaShift};
  return std::unique_ptr<PixelCodec>(new (std::nothrow)
                                         GroupedCodec<PairUnits>(box, FindAnyFormat(box.format)->block, units));
}

}  // namespace pixel

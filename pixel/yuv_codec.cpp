// UYVY and YUY2: one cached row of pairs, BT.601 studio range.
#include "pixel/yuv_codec.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <new>

#include "api/d3d8.h"
#include "pixel/pixel_io.h"
#include "pixel/row_buffer.h"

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

class YuvCodec final : public PixelCodec {
 public:
  YuvCodec(const PixelBox& box, const YuvLayout& layout)
      : PixelCodec(box, 0, CodecMode::Color), lumaShift_(layout.lumaShift), chromaShift_(layout.chromaShift) {
    spanLeft_ = left & ~1u;
    const std::uint64_t spanRight = (std::uint64_t(right) + 1) & ~std::uint64_t(1);
    spanWidth_ = static_cast<std::uint32_t>(spanRight - spanLeft_);
    if (spanRight <= 0xFFFFFFFFu) cache_ = AllocRow(spanWidth_);
    valid_ = cache_ != nullptr;
  }

  ~YuvCodec() override { WriteBack(); }

  void DecodeRow(std::uint32_t y, std::uint32_t z, ColorValue* out) override {
    if (LoadRow(top + y, front + z, true) < 0) return;
    const ColorValue* row = cache_.get() + (left - spanLeft_);
    for (std::uint32_t x = 0; x < width; ++x) out[x] = row[x];
    if (colorKeyed) ApplyColorKey(*this, out);
  }

  void EncodeRow(std::uint32_t y, std::uint32_t z, const ColorValue* in) override {
    // A box that starts or ends inside a pair needs the pair's other pixel from memory.
    if (LoadRow(top + y, front + z, spanWidth_ != width) < 0) return;
    ColorValue* row = cache_.get() + (left - spanLeft_);
    for (std::uint32_t x = 0; x < width; ++x) row[x] = in[x];
    dirty_ = true;
  }

 private:
  std::uint8_t* RowStart(std::uint32_t r, std::uint32_t slice) const {
    return bits + std::ptrdiff_t(r) * rowPitch + std::ptrdiff_t(slice) * slicePitch + std::ptrdiff_t(spanLeft_) * 2;
  }

  HRESULT LoadRow(std::uint32_t r, std::uint32_t slice, bool read) {
    if (!valid_) return E_OUTOFMEMORY;
    if (r >= cachedRowBegin_ && r < cachedRowEnd_ && slice >= cachedSliceBegin_ && slice < cachedSliceEnd_) return S_OK;
    WriteBack();
    cachedRowBegin_ = r;
    cachedRowEnd_ = r + 1;
    cachedSliceBegin_ = slice;
    cachedSliceEnd_ = slice + 1;
    if (!read) return S_OK;
    const std::uint8_t* pair = RowStart(r, slice);
    for (std::uint32_t x = 0; x < spanWidth_; x += 2, pair += 4) {
      const std::uint32_t w0 = pixel_io::Load<2>(pair), w1 = pixel_io::Load<2>(pair + 2);
      PairToColors((w0 >> lumaShift_) & 0xFFu, (w1 >> lumaShift_) & 0xFFu, (w0 >> chromaShift_) & 0xFFu,
                   (w1 >> chromaShift_) & 0xFFu, cache_.get() + x);
    }
    return S_OK;
  }

  void WriteBack() {
    if (!dirty_ || !valid_) return;
    std::uint8_t* pair = RowStart(cachedRowBegin_, cachedSliceBegin_);
    for (std::uint32_t x = 0; x < spanWidth_; x += 2, pair += 4) {
      const ColorValue& even = cache_[x];
      const ColorValue& odd = cache_[x + 1];
      const std::uint32_t cb = ToSample(112.0f * even.b - 74.203f * even.g - 37.797f * even.r, 128);
      const std::uint32_t cr = ToSample(112.0f * even.r - 93.786f * even.g - 18.214f * even.b, 128);
      pixel_io::Store<2>(pair, Luma(even) << lumaShift_ | cb << chromaShift_);
      pixel_io::Store<2>(pair + 2, Luma(odd) << lumaShift_ | cr << chromaShift_);
    }
    dirty_ = false;
  }

  RowBuffer cache_;  // spanWidth_ entries
  std::uint32_t spanLeft_ = 0;
  std::uint32_t cachedRowBegin_ = 0, cachedRowEnd_ = 0;
  std::uint32_t cachedSliceBegin_ = 0, cachedSliceEnd_ = 0;
  std::uint32_t spanWidth_ = 0;
  bool dirty_ = false;
  bool valid_ = false;
  std::uint32_t lumaShift_, chromaShift_;
};

}  // namespace

std::unique_ptr<PixelCodec> MakeYuvCodec(const PixelBox& box) {
  const YuvLayout* layout = FindYuvLayout(box.format);
  if (!layout) return nullptr;
  return std::unique_ptr<PixelCodec>(new (std::nothrow) YuvCodec(box, *layout));
}

}  // namespace pixel

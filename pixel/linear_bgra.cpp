#include "pixel/linear_bgra.h"

#include "pixel/linear_bgra_wide.h"

#include <emmintrin.h>

#include <cstring>
#include <new>

#include "api/d3d8.h"
#include "pixel/plain_codecs.h"
#include "pixel/plain_layouts.h"

namespace pixel {

namespace {

// Both formats keep blue, green, red, alpha in bytes 0..3 with the same scales; X8R8G8B8 decodes
// its fourth byte as the fill value and encodes it as 0.
constexpr plain_layouts::Layout kArgb = plain_layouts::kLayouts[plain_layouts::IndexOf(D3DFMT_A8R8G8B8)];
constexpr plain_layouts::Layout kXrgb = plain_layouts::kLayouts[plain_layouts::IndexOf(D3DFMT_X8R8G8B8)];
static_assert(kArgb.b.shift == 0 && kArgb.g.shift == 8 && kArgb.r.shift == 16 && kArgb.a.shift == 24);
static_assert(kXrgb.b.shift == 0 && kXrgb.g.shift == 8 && kXrgb.r.shift == 16 && kXrgb.a.bits == 0);
static_assert(kArgb.r.decodeScale == kArgb.a.decodeScale && kArgb.r.encodeScale == kArgb.a.encodeScale);
static_assert(kXrgb.r.decodeScale == kArgb.r.decodeScale && kXrgb.r.encodeScale == kArgb.r.encodeScale);

bool IsBgra(std::uint32_t format) { return format == D3DFMT_A8R8G8B8 || format == D3DFMT_X8R8G8B8; }

class LinearBgraBand final : public RowBand {
 public:
  LinearBgraBand(const PixelCodec& src, const PixelCodec& dst, const LinearTap* xTaps, const LinearTap* yTaps)
      : s_(src),
        d_(dst),
        xTaps_(xTaps),
        yTaps_(yTaps),
        // Lane 3 (the fourth byte) of an X8R8G8B8 source decodes to the fill value.
        alphaFill_(src.format == D3DFMT_X8R8G8B8 ? _mm_setr_ps(0, 0, 0, kXrgb.fill.a) : _mm_setzero_ps()),
        keepDecoded_(
            _mm_castsi128_ps(src.format == D3DFMT_X8R8G8B8 ? _mm_setr_epi32(-1, -1, -1, 0) : _mm_set1_epi32(-1))),
        keepEncoded_(dst.format == D3DFMT_X8R8G8B8 ? 0x00FFFFFFu : 0xFFFFFFFFu) {}

  void Rows(std::uint32_t first, std::uint32_t end) override {
    const __m128 encodeScale = _mm_set1_ps(kArgb.r.encodeScale);
    const __m128 lo = _mm_setzero_ps(), hi = _mm_set1_ps(255.0f);
    // Locals, not members, in the pixel loop: its byte stores could alias the members.
    const __m128 alphaFill = alphaFill_, keepDecoded = keepDecoded_;
    const std::uint32_t keepEncoded = keepEncoded_, width = d_.width;
    const LinearTap* const xTaps = xTaps_;
    for (std::uint32_t y = first; y < end; ++y) {
      const LinearTap& ty = yTaps_[y];
      const std::uint8_t* rowA = PlainRow(s_, std::uint32_t(ty.firstIndex), 0);
      const std::uint8_t* rowB = PlainRow(s_, std::uint32_t(ty.secondIndex), 0);
      const __m128 s0 = _mm_set1_ps(ty.firstWeight), s1 = _mm_set1_ps(ty.secondWeight);
      const float* ditherRow = d_.ditherTable + (y & 3) * 8;  // slice 0
      const __m128 dither[4] = {_mm_set1_ps(ditherRow[0]), _mm_set1_ps(ditherRow[1]), _mm_set1_ps(ditherRow[2]),
                                _mm_set1_ps(ditherRow[3])};
      std::uint8_t* out = PlainRow(d_, y, 0);
      for (std::uint32_t x = 0; x < width; ++x) {
        const LinearTap& tx = xTaps[x];
        const __m128 u0 = _mm_set1_ps(tx.firstWeight), u1 = _mm_set1_ps(tx.secondWeight);
        const std::uint32_t first = std::uint32_t(tx.firstIndex) * 4, second = std::uint32_t(tx.secondIndex) * 4;
        // s0 * (u0 * a0 + u1 * a1) + s1 * (u0 * b0 + u1 * b1), grouped as the plain band groups it.
        const __m128 a0 = Decode(rowA + first, keepDecoded, alphaFill),
                     a1 = Decode(rowA + second, keepDecoded, alphaFill);
        const __m128 b0 = Decode(rowB + first, keepDecoded, alphaFill),
                     b1 = Decode(rowB + second, keepDecoded, alphaFill);
        const __m128 upper = _mm_add_ps(_mm_mul_ps(u0, a0), _mm_mul_ps(u1, a1));
        const __m128 lower = _mm_add_ps(_mm_mul_ps(u0, b0), _mm_mul_ps(u1, b1));
        const __m128 value = _mm_add_ps(_mm_mul_ps(s0, upper), _mm_mul_ps(s1, lower));
        // TruncToField: v > lo ? v : lo, then v < hi ? v : hi (maxps and minps compare that way).
        const __m128 scaled = _mm_add_ps(_mm_mul_ps(value, encodeScale), dither[x & 3]);
        const __m128i fields = _mm_cvttps_epi32(_mm_min_ps(_mm_max_ps(scaled, lo), hi));
        const __m128i words = _mm_packs_epi32(fields, fields);
        const std::uint32_t pixel = std::uint32_t(_mm_cvtsi128_si32(_mm_packus_epi16(words, words))) & keepEncoded;
        std::memcpy(out + std::size_t(x) * 4, &pixel, 4);
      }
    }
  }

 private:
  // float(field) * decodeScale per byte, lanes in byte order (blue, green, red, alpha); the lanes
  // keepDecoded clears take their value from alphaFill.
  static __m128 Decode(const std::uint8_t* pixel, __m128 keepDecoded, __m128 alphaFill) {
    std::int32_t packed;
    std::memcpy(&packed, pixel, 4);
    const __m128i zero = _mm_setzero_si128();
    const __m128i fields = _mm_unpacklo_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128(packed), zero), zero);
    const __m128 decoded = _mm_mul_ps(_mm_cvtepi32_ps(fields), _mm_set1_ps(kArgb.r.decodeScale));
    return _mm_or_ps(_mm_and_ps(decoded, keepDecoded), alphaFill);
  }

  const PixelCodec& s_;
  const PixelCodec& d_;
  const LinearTap* xTaps_;
  const LinearTap* yTaps_;
  __m128 alphaFill_, keepDecoded_;
  std::uint32_t keepEncoded_;
};

}  // namespace

bool LinearBgraServes(const PixelCodec& src, const PixelCodec& dst) {
  return IsBgra(src.format) && IsBgra(dst.format) && !src.colorKeyed;
}

bool LinearBgraKernelRuns(LinearBgraKernel kernel) {
  switch (kernel) {
    case LinearBgraKernel::kAvx512: return __builtin_cpu_supports("avx512f");
    case LinearBgraKernel::kAvx2: return __builtin_cpu_supports("avx2");
    case LinearBgraKernel::kSse2: break;
  }
  return true;
}

LinearBgraKernel WidestLinearBgraKernel() {
  for (const LinearBgraKernel kernel : {LinearBgraKernel::kAvx512, LinearBgraKernel::kAvx2}) {
    if (LinearBgraKernelRuns(kernel)) return kernel;
  }
  return LinearBgraKernel::kSse2;
}

std::unique_ptr<RowBand> MakeLinearBgraBand(const PixelCodec& src, const PixelCodec& dst, const LinearTap* xTaps,
                                            const LinearTap* yTaps, LinearBgraKernel kernel) {
  if (kernel != LinearBgraKernel::kSse2) return MakeLinearBgraWideBand(src, dst, xTaps, yTaps, kernel);
  return std::unique_ptr<RowBand>(new (std::nothrow) LinearBgraBand(src, dst, xTaps, yTaps));
}

}  // namespace pixel

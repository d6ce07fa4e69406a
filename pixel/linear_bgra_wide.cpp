// The four-byte linear band with two (AVX2) or four (AVX-512) pixels per vector, in two passes:
// the horizontal sums u0 * a0 + u1 * a1 of a source row, kept while the next destination rows
// name that row, then s0 * upper + s1 * lower and the encoding per destination row. Every lane
// does the float operations of the plain band in its order, so the bits are the same.
#include "pixel/linear_bgra_wide.h"

// GCC 12 reports its own AVX-512 intrinsics' deliberately undefined start values as maybe uninitialised.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#include <immintrin.h>

#include <cstdint>
#include <cstring>
#include <new>
#include <utility>

#include "api/d3d8.h"
#include "pixel/plain_codecs.h"
#include "pixel/plain_layouts.h"

namespace pixel {

namespace {

constexpr plain_layouts::Layout kArgb = plain_layouts::kLayouts[plain_layouts::IndexOf(D3DFMT_A8R8G8B8)];
constexpr plain_layouts::Layout kXrgb = plain_layouts::kLayouts[plain_layouts::IndexOf(D3DFMT_X8R8G8B8)];
static_assert(kArgb.b.shift == 0 && kArgb.g.shift == 8 && kArgb.r.shift == 16 && kArgb.a.shift == 24);
static_assert(kXrgb.r.decodeScale == kArgb.r.decodeScale && kXrgb.r.encodeScale == kArgb.r.encodeScale);

// Pixels per step of both passes; the rows are padded to whole steps.
constexpr std::uint32_t kStep = 4;

// What the passes read per column and per row. Lanes are in byte order: blue, green, red, alpha.
struct Columns {
  const std::int32_t* firstOffset;   // byte offset of the first tap in a source row
  const std::int32_t* secondOffset;  // of the second
  const float* firstWeight;          // the first tap's weight, once per lane
  const float* secondWeight;
  const std::uint8_t* pairedStep;  // per step: 1 when each pixel's second tap is the pixel after its first
  std::uint32_t steps;
};
struct Decoding {
  float alphaFill;  // lane 3 of an X8R8G8B8 source takes this value
  bool fillAlpha;
};
struct Encoding {
  const float* dither;  // the destination row's four dither offsets
  std::uint32_t keep;   // bits of each pixel kept (X8R8G8B8 writes its fourth byte as 0)
  std::uint32_t width;  // pixels written
};

using HorizontalPass = void (*)(const std::uint8_t* row, const Columns& columns, const Decoding& decoding, float* sums);
using VerticalPass = void (*)(const float* upper, const float* lower, float s0, float s1, const Encoding& encoding,
                              std::uint8_t* out);

// Four destination pixels as 16 bytes, or fewer into the row's end.
void StorePixels(std::uint8_t* out, std::uint32_t x, std::uint32_t width, const std::uint8_t (&pixels)[16]) {
  const std::uint32_t count = width - x < kStep ? width - x : kStep;
  std::memcpy(out + std::size_t(x) * 4, pixels, std::size_t(count) * 4);
}

// The pixels both taps of four destination columns name: first and second, four bytes each. Where
// the taps are neighbours, each column's pair is one eight-byte load, split by two shuffles;
// otherwise eight four-byte loads (gathers are slower on common CPUs).
__attribute__((target("avx2"))) void LoadTaps(const std::uint8_t* row, const Columns& c, std::uint32_t x,
                                              __m128i& first, __m128i& second) {
  // The taps walk the row forward; asking for bytes well ahead hides the memory's latency (a hint:
  // past the row's end it reads nothing and cannot fault).
  const std::uintptr_t ahead = reinterpret_cast<std::uintptr_t>(row + c.firstOffset[x]) + 1024;
  _mm_prefetch(reinterpret_cast<const char*>(ahead), _MM_HINT_T0);
  if (c.pairedStep[x / kStep]) {
    std::int64_t pairs[4];
    for (int k = 0; k < 4; ++k) std::memcpy(&pairs[k], row + c.firstOffset[x + k], 8);
    // Dwords (first, second) of columns 0, 1 and of 2, 3, each reordered to first, first, second, second.
    const __m128i low = _mm_shuffle_epi32(_mm_set_epi64x(pairs[1], pairs[0]), 0xD8);
    const __m128i high = _mm_shuffle_epi32(_mm_set_epi64x(pairs[3], pairs[2]), 0xD8);
    first = _mm_unpacklo_epi64(low, high);
    second = _mm_unpackhi_epi64(low, high);
    return;
  }
  std::int32_t pixels[8];
  for (int k = 0; k < 4; ++k) {
    std::memcpy(&pixels[k], row + c.firstOffset[x + k], 4);
    std::memcpy(&pixels[4 + k], row + c.secondOffset[x + k], 4);
  }
  first = _mm_setr_epi32(pixels[0], pixels[1], pixels[2], pixels[3]);
  second = _mm_setr_epi32(pixels[4], pixels[5], pixels[6], pixels[7]);
}

__attribute__((target("avx2"))) __m256 DecodeTwo(__m128i fourBytes, __m256 scale, __m256 keep, __m256 fill) {
  const __m256 decoded = _mm256_mul_ps(_mm256_cvtepi32_ps(_mm256_cvtepu8_epi32(fourBytes)), scale);
  return _mm256_or_ps(_mm256_and_ps(decoded, keep), fill);
}

__attribute__((target("avx2"))) void HorizontalAvx2(const std::uint8_t* row, const Columns& c, const Decoding& d,
                                                    float* sums) {
  const __m256 scale = _mm256_set1_ps(kArgb.r.decodeScale);
  const __m256 keep =
      _mm256_castsi256_ps(d.fillAlpha ? _mm256_setr_epi32(-1, -1, -1, 0, -1, -1, -1, 0) : _mm256_set1_epi32(-1));
  const __m256 fill = d.fillAlpha ? _mm256_setr_ps(0, 0, 0, d.alphaFill, 0, 0, 0, d.alphaFill) : _mm256_setzero_ps();
  for (std::uint32_t step = 0; step < c.steps; ++step) {
    const std::uint32_t x = step * kStep;
    __m128i first, second;
    LoadTaps(row, c, x, first, second);
    for (std::uint32_t half = 0; half < 2; ++half) {
      const __m128i a0Bytes = half ? _mm_srli_si128(first, 8) : first;
      const __m128i a1Bytes = half ? _mm_srli_si128(second, 8) : second;
      const std::size_t lane = std::size_t(x + 2 * half) * 4;
      const __m256 a0 = DecodeTwo(a0Bytes, scale, keep, fill), a1 = DecodeTwo(a1Bytes, scale, keep, fill);
      const __m256 u0 = _mm256_loadu_ps(c.firstWeight + lane), u1 = _mm256_loadu_ps(c.secondWeight + lane);
      _mm256_storeu_ps(sums + lane, _mm256_add_ps(_mm256_mul_ps(u0, a0), _mm256_mul_ps(u1, a1)));
    }
  }
}

__attribute__((target("avx2"))) void VerticalAvx2(const float* upper, const float* lower, float s0, float s1,
                                                  const Encoding& e, std::uint8_t* out) {
  const __m256 w0 = _mm256_set1_ps(s0), w1 = _mm256_set1_ps(s1);
  const __m256 encodeScale = _mm256_set1_ps(kArgb.r.encodeScale);
  const __m256 lo = _mm256_setzero_ps(), hi = _mm256_set1_ps(255.0f);
  const __m256 dither01 = _mm256_setr_m128(_mm_set1_ps(e.dither[0]), _mm_set1_ps(e.dither[1]));
  const __m256 dither23 = _mm256_setr_m128(_mm_set1_ps(e.dither[2]), _mm_set1_ps(e.dither[3]));
  const __m128i keep = _mm_set1_epi32(int(e.keep));
  for (std::uint32_t x = 0; x < e.width; x += kStep) {
    __m256i fields[2];
    for (std::uint32_t half = 0; half < 2; ++half) {
      const std::size_t lane = std::size_t(x + 2 * half) * 4;
      // s0 * upper + s1 * lower, then TruncToField: maxps and minps compare as it does.
      const __m256 value = _mm256_add_ps(_mm256_mul_ps(w0, _mm256_loadu_ps(upper + lane)),
                                         _mm256_mul_ps(w1, _mm256_loadu_ps(lower + lane)));
      const __m256 scaled = _mm256_add_ps(_mm256_mul_ps(value, encodeScale), half ? dither23 : dither01);
      fields[half] = _mm256_cvttps_epi32(_mm256_min_ps(_mm256_max_ps(scaled, lo), hi));
    }
    // packs works per 128-bit half: words of pixels 0, 2 | 1, 3, put back in order before packing bytes.
    const __m256i words = _mm256_permute4x64_epi64(_mm256_packs_epi32(fields[0], fields[1]), 0xD8);
    const __m128i bytes =
        _mm_and_si128(_mm_packus_epi16(_mm256_castsi256_si128(words), _mm256_extracti128_si256(words, 1)), keep);
    std::uint8_t pixels[16];
    _mm_storeu_si128(reinterpret_cast<__m128i*>(pixels), bytes);
    StorePixels(out, x, e.width, pixels);
  }
}

__attribute__((target("avx512f"))) void HorizontalAvx512(const std::uint8_t* row, const Columns& c, const Decoding& d,
                                                         float* sums) {
  const __m512 scale = _mm512_set1_ps(kArgb.r.decodeScale);
  // Lane 3 of each pixel from the fill value when the source is X8R8G8B8.
  const __mmask16 decodedLanes = d.fillAlpha ? __mmask16(0x7777) : __mmask16(0xFFFF);
  const __m512 fill = _mm512_set1_ps(d.alphaFill);
  for (std::uint32_t step = 0; step < c.steps; ++step) {
    const std::uint32_t x = step * kStep;
    const std::size_t lane = std::size_t(x) * 4;
    __m128i first, second;
    LoadTaps(row, c, x, first, second);
    const __m512 a0 = _mm512_mask_mul_ps(fill, decodedLanes, _mm512_cvtepi32_ps(_mm512_cvtepu8_epi32(first)), scale);
    const __m512 a1 = _mm512_mask_mul_ps(fill, decodedLanes, _mm512_cvtepi32_ps(_mm512_cvtepu8_epi32(second)), scale);
    const __m512 u0 = _mm512_loadu_ps(c.firstWeight + lane), u1 = _mm512_loadu_ps(c.secondWeight + lane);
    _mm512_storeu_ps(sums + lane, _mm512_add_ps(_mm512_mul_ps(u0, a0), _mm512_mul_ps(u1, a1)));
  }
}

__attribute__((target("avx512f"))) void VerticalAvx512(const float* upper, const float* lower, float s0, float s1,
                                                       const Encoding& e, std::uint8_t* out) {
  const __m512 w0 = _mm512_set1_ps(s0), w1 = _mm512_set1_ps(s1);
  const __m512 encodeScale = _mm512_set1_ps(kArgb.r.encodeScale);
  const __m512 lo = _mm512_setzero_ps(), hi = _mm512_set1_ps(255.0f);
  const __m512 dither = _mm512_setr_ps(e.dither[0], e.dither[0], e.dither[0], e.dither[0], e.dither[1], e.dither[1],
                                       e.dither[1], e.dither[1], e.dither[2], e.dither[2], e.dither[2], e.dither[2],
                                       e.dither[3], e.dither[3], e.dither[3], e.dither[3]);
  const __m128i keep = _mm_set1_epi32(int(e.keep));
  for (std::uint32_t x = 0; x < e.width; x += kStep) {
    const std::size_t lane = std::size_t(x) * 4;
    const __m512 value = _mm512_add_ps(_mm512_mul_ps(w0, _mm512_loadu_ps(upper + lane)),
                                       _mm512_mul_ps(w1, _mm512_loadu_ps(lower + lane)));
    const __m512 scaled = _mm512_add_ps(_mm512_mul_ps(value, encodeScale), dither);
    // The fields lie in 0..255 after the clamp, so narrowing by truncation is the saturating pack.
    const __m512i fields = _mm512_cvttps_epi32(_mm512_min_ps(_mm512_max_ps(scaled, lo), hi));
    const __m128i bytes = _mm_and_si128(_mm512_cvtepi32_epi8(fields), keep);
    std::uint8_t pixels[16];
    _mm_storeu_si128(reinterpret_cast<__m128i*>(pixels), bytes);
    StorePixels(out, x, e.width, pixels);
  }
}

struct Passes {
  HorizontalPass horizontal;
  VerticalPass vertical;
};
constexpr Passes kPasses[] = {{HorizontalAvx2, VerticalAvx2}, {HorizontalAvx512, VerticalAvx512}};

template <typename T>
std::unique_ptr<T[]> Allocate(std::size_t n) {
  return std::unique_ptr<T[]>(new (std::nothrow) T[n]());
}

class LinearBgraWideBand final : public RowBand {
 public:
  LinearBgraWideBand(const PixelCodec& src, const PixelCodec& dst, const LinearTap* xTaps, const LinearTap* yTaps,
                     LinearBgraKernel kernel)
      : s_(src),
        d_(dst),
        yTaps_(yTaps),
        passes_(kPasses[kernel == LinearBgraKernel::kAvx512 ? 1 : 0]),
        decoding_{kXrgb.fill.a, src.format == D3DFMT_X8R8G8B8},
        keep_(dst.format == D3DFMT_X8R8G8B8 ? 0x00FFFFFFu : 0xFFFFFFFFu),
        steps_((dst.width + kStep - 1) / kStep) {
    const std::size_t columns = std::size_t(steps_) * kStep, lanes = columns * 4;
    firstOffset_ = Allocate<std::int32_t>(columns);
    secondOffset_ = Allocate<std::int32_t>(columns);
    pairedStep_ = Allocate<std::uint8_t>(steps_);
    firstWeight_ = Allocate<float>(lanes);
    secondWeight_ = Allocate<float>(lanes);
    upper_ = Allocate<float>(lanes);
    lower_ = Allocate<float>(lanes);
    if (!Ready()) return;
    // The padding columns read the row's first pixel with zero weights; their sums are never written.
    for (std::uint32_t x = 0; x < dst.width; ++x) {
      firstOffset_[x] = xTaps[x].firstIndex * 4;
      secondOffset_[x] = xTaps[x].secondIndex * 4;
      for (std::size_t lane = 0; lane < 4; ++lane) {
        firstWeight_[std::size_t(x) * 4 + lane] = xTaps[x].firstWeight;
        secondWeight_[std::size_t(x) * 4 + lane] = xTaps[x].secondWeight;
      }
    }
    for (std::uint32_t step = 0; step < steps_; ++step) {
      bool paired = true;
      for (std::uint32_t x = step * kStep; x < (step + 1) * kStep; ++x) {
        paired = paired && secondOffset_[x] == firstOffset_[x] + 4;
      }
      pairedStep_[step] = paired;
    }
  }
  bool Ready() const {
    return firstOffset_ && secondOffset_ && pairedStep_ && firstWeight_ && secondWeight_ && upper_ && lower_;
  }

  void Rows(std::uint32_t first, std::uint32_t end) override {
    const Columns columns{firstOffset_.get(),  secondOffset_.get(), firstWeight_.get(),
                          secondWeight_.get(), pairedStep_.get(),   steps_};
    std::int64_t upperRow = -1, lowerRow = -1;  // source rows whose sums upper_ and lower_ hold
    for (std::uint32_t y = first; y < end; ++y) {
      const LinearTap& ty = yTaps_[y];
      if (ty.firstIndex != upperRow) {
        if (ty.firstIndex == lowerRow) {  // the lower row's sums move up instead of being summed again
          std::swap(upper_, lower_);
          lowerRow = -1;
        } else {
          passes_.horizontal(PlainRow(s_, std::uint32_t(ty.firstIndex), 0), columns, decoding_, upper_.get());
        }
        upperRow = ty.firstIndex;
      }
      if (ty.secondIndex != lowerRow) {
        if (ty.secondIndex == upperRow) {
          std::memcpy(lower_.get(), upper_.get(), std::size_t(steps_) * kStep * 4 * sizeof(float));
        } else {
          passes_.horizontal(PlainRow(s_, std::uint32_t(ty.secondIndex), 0), columns, decoding_, lower_.get());
        }
        lowerRow = ty.secondIndex;
      }
      const Encoding encoding{d_.ditherTable + (y & 3) * 8, keep_, d_.width};  // slice 0
      passes_.vertical(upper_.get(), lower_.get(), ty.firstWeight, ty.secondWeight, encoding, PlainRow(d_, y, 0));
    }
  }

 private:
  const PixelCodec& s_;
  const PixelCodec& d_;
  const LinearTap* yTaps_;
  Passes passes_;
  Decoding decoding_;
  std::uint32_t keep_;
  std::uint32_t steps_;
  std::unique_ptr<std::int32_t[]> firstOffset_, secondOffset_;
  std::unique_ptr<std::uint8_t[]> pairedStep_;
  std::unique_ptr<float[]> firstWeight_, secondWeight_, upper_, lower_;
};

}  // namespace

std::unique_ptr<RowBand> MakeLinearBgraWideBand(const PixelCodec& src, const PixelCodec& dst, const LinearTap* xTaps,
                                                const LinearTap* yTaps, LinearBgraKernel kernel) {
  std::unique_ptr<LinearBgraWideBand> band(new (std::nothrow) LinearBgraWideBand(src, dst, xTaps, yTaps, kernel));
  if (!band || !band->Ready()) return nullptr;
  return band;
}

}  // namespace pixel

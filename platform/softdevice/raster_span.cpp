#include "platform/softdevice/raster_span.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace raster {
namespace {

std::uint8_t* PixelAddress(const TargetView& target, TargetKind kind, int px, int py) {
  return target.bits + static_cast<std::ptrdiff_t>(py) * target.pitch +
         static_cast<std::ptrdiff_t>(px) * TargetBytes(kind);
}

// ---- the specialised kernel: 32-bit target, bilinear clamp, texture x constant diffuse ----
bool IsTextureTimesDiffuse(StageOp op, const StageArg& arg1, const StageArg& arg2) {
  auto plain = [](const StageArg& a, ArgSource s) { return a.source == s && !a.complement && !a.replicateAlpha; };
  return op == StageOp::Modulate && ((plain(arg1, ArgSource::Texture) && plain(arg2, ArgSource::Diffuse)) ||
                                     (plain(arg1, ArgSource::Diffuse) && plain(arg2, ArgSource::Texture)));
}

bool IsSourceOver(const BlendState& b) {
  return b.src.source == FactorSource::SrcAlpha && !b.src.invert && b.dest.source == FactorSource::SrcAlpha &&
         b.dest.invert;
}

bool KernelApplies(const TriangleSetup& tri, const PixelPipeline& p) {
  const CombinerState& c = p.combiner;
  return tri.affine && tri.constantColor && p.hasTexture && p.sampler.filter == Filter::Linear &&
         p.sampler.addressU == Addressing::Clamp && p.sampler.addressV == Addressing::Clamp &&
         (p.target == TargetKind::A8R8G8B8 || p.target == TargetKind::X8R8G8B8) &&
         IsTextureTimesDiffuse(c.colorOp, c.colorArg1, c.colorArg2) &&
         IsTextureTimesDiffuse(c.alphaOp, c.alphaArg1, c.alphaArg2) && (!p.blend.enabled || IsSourceOver(p.blend));
}

#if defined(__SSE2__)
// BilinearBlend in 16- and 32-bit lanes: every product and partial sum is the scalar one.
Argb BilinearBlendLanes(Argb t00, Argb t10, Argb t01, Argb t11, std::uint32_t fx, std::uint32_t fy) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i upper = _mm_unpacklo_epi8(
      _mm_unpacklo_epi32(_mm_cvtsi32_si128(static_cast<int>(t00)), _mm_cvtsi32_si128(static_cast<int>(t10))), zero);
  const __m128i lower = _mm_unpacklo_epi8(
      _mm_unpacklo_epi32(_mm_cvtsi32_si128(static_cast<int>(t01)), _mm_cvtsi32_si128(static_cast<int>(t11))), zero);
  const __m128i wx = _mm_unpacklo_epi64(_mm_set1_epi16(static_cast<short>(kLinearWeightOne - fx)),
                                        _mm_set1_epi16(static_cast<short>(fx)));
  const __m128i a = _mm_mullo_epi16(upper, wx), b = _mm_mullo_epi16(lower, wx);
  const __m128i top = _mm_add_epi16(a, _mm_srli_si128(a, 8));
  const __m128i bottom = _mm_add_epi16(b, _mm_srli_si128(b, 8));
  const __m128i wy = _mm_set1_epi32(static_cast<int>((fy << 16) | (kLinearWeightOne - fy)));
  const __m128i sum = _mm_madd_epi16(_mm_unpacklo_epi16(top, bottom), wy);
  const __m128i rounded = _mm_srli_epi32(_mm_add_epi32(sum, _mm_set1_epi32(1 << (2 * kLinearWeightBits - 1))),
                                         2 * kLinearWeightBits);
  return static_cast<Argb>(_mm_cvtsi128_si32(_mm_packus_epi16(_mm_packs_epi32(rounded, zero), zero)));
}

// Div255Round(src * alpha + dest * (255 - alpha)) per channel; sums stay below 2^16.
Argb SourceOverLanes(Argb src, Argb dest) {
  const __m128i zero = _mm_setzero_si128();
  const std::uint32_t alpha = src >> 24;
  const __m128i s = _mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(src)), zero);
  const __m128i d = _mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(dest)), zero);
  const __m128i sum = _mm_add_epi16(_mm_mullo_epi16(s, _mm_set1_epi16(static_cast<short>(alpha))),
                                    _mm_mullo_epi16(d, _mm_set1_epi16(static_cast<short>(255 - alpha))));
  // (n + 1 + (n >> 8)) >> 8 is n / 255 for every n below 65535.
  const __m128i n = _mm_add_epi16(sum, _mm_set1_epi16(127));
  const __m128i q = _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(n, _mm_set1_epi16(1)), _mm_srli_epi16(n, 8)), 8);
  return static_cast<Argb>(_mm_cvtsi128_si32(_mm_packus_epi16(q, zero)));
}
#else
Argb BilinearBlendLanes(Argb t00, Argb t10, Argb t01, Argb t11, std::uint32_t fx, std::uint32_t fy) {
  return BilinearBlend(t00, t10, t01, t11, fx, fy);
}
Argb SourceOverLanes(Argb src, Argb dest) {
  BlendState over;
  over.src = {FactorSource::SrcAlpha, false};
  over.dest = {FactorSource::SrcAlpha, true};
  return Blend(over, src, dest);
}
#endif

Argb ModulateBy(Argb texel, Argb diffuse) {
  return PackArgb(Div255Round(Channel(texel, 24) * Channel(diffuse, 24)),
                  Div255Round(Channel(texel, 16) * Channel(diffuse, 16)),
                  Div255Round(Channel(texel, 8) * Channel(diffuse, 8)),
                  Div255Round(Channel(texel, 0) * Channel(diffuse, 0)));
}

// Texel coordinates step modulo 2^64, exactly as FixedPlane::At evaluates them.
template <bool kBlend, bool kWhiteDiffuse, bool kOpaqueTarget>
void KernelSpan(const PixelPipeline& p, Argb diffuse, std::uint64_t s, std::uint64_t t, std::uint64_t ds,
                std::uint64_t dt, int count, std::uint8_t* dest) {
  const Argb* texels = p.texture.texels;
  const std::int64_t width = p.texture.width, lastX = width - 1, lastY = p.texture.height - 1;
  for (int i = 0; i < count; ++i, s += ds, t += dt, dest += 4) {
    const auto fixedS = static_cast<std::int64_t>(s), fixedT = static_cast<std::int64_t>(t);
    const std::int64_t x = TexelIndex(fixedS), y = TexelIndex(fixedT);
    std::int64_t x0 = x, x1 = x + 1, y0 = y, y1 = y + 1;
    // Only samples touching the border need their texels clamped into the level.
    if (static_cast<std::uint64_t>(x) >= static_cast<std::uint64_t>(lastX) ||
        static_cast<std::uint64_t>(y) >= static_cast<std::uint64_t>(lastY)) {
      x0 = std::clamp<std::int64_t>(x, 0, lastX);
      x1 = std::clamp<std::int64_t>(x + 1, 0, lastX);
      y0 = std::clamp<std::int64_t>(y, 0, lastY);
      y1 = std::clamp<std::int64_t>(y + 1, 0, lastY);
    }
    const Argb* row0 = texels + y0 * width;
    const Argb* row1 = texels + y1 * width;
    Argb color =
        BilinearBlendLanes(row0[x0], row0[x1], row1[x0], row1[x1], LinearWeight(fixedS), LinearWeight(fixedT));
    if (!kWhiteDiffuse) color = ModulateBy(color, diffuse);
    if (!PassesAlphaTest(p.alphaTest, color >> 24)) continue;
    if (kBlend) {
      Argb below;
      std::memcpy(&below, dest, 4);
      color = SourceOverLanes(color, below);
    }
    if (kOpaqueTarget) color |= 0xFF000000u;
    std::memcpy(dest, &color, 4);
  }
}

using KernelFn = void (*)(const PixelPipeline&, Argb, std::uint64_t, std::uint64_t, std::uint64_t, std::uint64_t,
                          int, std::uint8_t*);

// Indexed by [blend][white diffuse][opaque target].
constexpr KernelFn kKernels[2][2][2] = {
    {{KernelSpan<false, false, false>, KernelSpan<false, false, true>},
     {KernelSpan<false, true, false>, KernelSpan<false, true, true>}},
    {{KernelSpan<true, false, false>, KernelSpan<true, false, true>},
     {KernelSpan<true, true, false>, KernelSpan<true, true, true>}},
};

}  // namespace

void FillTriangleReference(const TriangleSetup& tri, const PixelPipeline& pipeline, const TargetView& target) {
  for (int py = tri.minY; py <= tri.maxY; ++py) {
    for (int px = tri.minX; px <= tri.maxX; ++px) {
      if (!Covers(tri, px, py)) continue;
      const PixelValues v = EvaluatePixel(tri, px, py);
      ShadePixel(pipeline, v.s, v.t, v.diffuse, PixelAddress(target, pipeline.target, px, py));
    }
  }
}

void FillTriangleFast(const TriangleSetup& tri, const PixelPipeline& pipeline, const TargetView& target) {
  const KernelFn kernel = KernelApplies(tri, pipeline)
                              ? kKernels[pipeline.blend.enabled][tri.color == 0xFFFFFFFFu]
                                        [pipeline.target == TargetKind::X8R8G8B8]
                              : nullptr;
  const int bytes = TargetBytes(pipeline.target);
  for (int py = tri.minY; py <= tri.maxY; ++py) {
    int first, last;
    if (!RowSpan(tri, py, &first, &last)) continue;
    std::uint8_t* dest = PixelAddress(target, pipeline.target, first, py);
    if (kernel != nullptr) {
      const std::int64_t dx = first - tri.minX, dy = py - tri.minY;
      kernel(pipeline, tri.color, static_cast<std::uint64_t>(tri.s.At(dx, dy)),
             static_cast<std::uint64_t>(tri.t.At(dx, dy)), tri.s.dx, tri.t.dx, last - first + 1, dest);
      continue;
    }
    for (int px = first; px <= last; ++px, dest += bytes) {
      const PixelValues v = EvaluatePixel(tri, px, py);
      ShadePixel(pipeline, v.s, v.t, v.diffuse, dest);
    }
  }
}

}  // namespace raster

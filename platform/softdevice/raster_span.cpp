/*
 * Writes a set-up triangle's pixels into the target. FillTriangleReference tests every pixel of
 * the bounding box with Covers and shades it through EvaluatePixel and ShadePixel.
 * FillTriangleFast takes each row's covered span from RowSpan and either shades it the same way,
 * pixel by pixel, or hands the whole span to one of eight KernelSpan variants when KernelApplies.
 * A kernel steps s and t by adding the planes' x increments to 64-bit values and filters
 * bilinearly with clamping. It modulates by the constant diffuse, optionally blends source-over
 * and forces alpha to 255 on X8R8G8B8 targets, two pixels per SSE2 step when the alpha test is
 * off.
 */
#include "platform/softdevice/raster_span.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace raster {
namespace {

// Row and column offsets are widened to ptrdiff_t before multiplying, so pitch times row does not
// overflow int.
std::uint8_t* PixelAddress(const TargetView& target, TargetKind kind, int px, int py) {
  return target.bits + static_cast<std::ptrdiff_t>(py) * target.pitch +
         static_cast<std::ptrdiff_t>(px) * TargetBytes(kind);
}

// ---- the specialised kernel: 32-bit target, bilinear clamp, texture x constant diffuse ----
bool IsTextureTimesDiffuse(StageOp op, const StageArg& arg1, const StageArg& arg2) {
  // An argument counts only when it reads its source unmodified: no complement and no alpha
  // replication.
  auto plain = [](const StageArg& a, ArgSource s) { return a.source == s && !a.complement && !a.replicateAlpha; };
  return op == StageOp::Modulate && ((plain(arg1, ArgSource::Texture) && plain(arg2, ArgSource::Diffuse)) ||
                                     (plain(arg1, ArgSource::Diffuse) && plain(arg2, ArgSource::Texture)));
}

bool IsSourceOver(const BlendState& b) {
  return b.src.source == FactorSource::SrcAlpha && !b.src.invert && b.dest.source == FactorSource::SrcAlpha &&
         b.dest.invert;
}

// Every condition the kernel hard-codes: fixed-point affine planes, one diffuse colour, a
// linear-filtered clamped texture, a 32-bit target, texture times diffuse for both colour and
// alpha, and no blend or source-over only. Any other state takes the per-pixel path.
bool KernelApplies(const TriangleSetup& tri, const PixelPipeline& p) {
  const CombinerState& c = p.combiner;
  return tri.affine && tri.constantColor && p.hasTexture && p.sampler.filter == Filter::Linear &&
         p.sampler.addressU == Addressing::Clamp && p.sampler.addressV == Addressing::Clamp &&
         (p.target == TargetKind::A8R8G8B8 || p.target == TargetKind::X8R8G8B8) &&
         IsTextureTimesDiffuse(c.colorOp, c.colorArg1, c.colorArg2) &&
         IsTextureTimesDiffuse(c.alphaOp, c.alphaArg1, c.alphaArg2) && (!p.blend.enabled || IsSourceOver(p.blend));
}

// The blend the kernel applies, as the reference pipeline states it.
constexpr BlendState kSourceOver{true, {FactorSource::SrcAlpha, false}, {FactorSource::SrcAlpha, true}};

// Per-channel product of the two colours, divided by 255 with rounding; the scalar counterpart of
// the lane modulate in ShadePair.
Argb ModulateBy(Argb texel, Argb diffuse) {
  return PackArgb(
      Div255Round(Channel(texel, 24) * Channel(diffuse, 24)), Div255Round(Channel(texel, 16) * Channel(diffuse, 16)),
      Div255Round(Channel(texel, 8) * Channel(diffuse, 8)), Div255Round(Channel(texel, 0) * Channel(diffuse, 0)));
}

// The four texels and weights of one bilinear sample, clamped into the level.
struct Footprint {
  Argb t00, t10, t01, t11;
  std::uint32_t fx, fy;
};

// Texel coordinates step modulo 2^64, exactly as FixedPlane::At evaluates them.
struct TexelWalk {
  const DecodedTexture& texture;
  std::uint64_t s, t, ds, dt;

  // Samples at the current coordinates and then steps, so the first call gives the span's first
  // pixel.
  Footprint Next() {
    const auto fixedS = static_cast<std::int64_t>(s), fixedT = static_cast<std::int64_t>(t);
    s += ds;
    t += dt;
    const std::int64_t width = texture.width, lastX = width - 1, lastY = texture.height - 1;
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
    const Argb* row0 = texture.texels + y0 * width;
    const Argb* row1 = texture.texels + y1 * width;
    return {row0[x0], row0[x1], row1[x0], row1[x1], LinearWeight(fixedS), LinearWeight(fixedT)};
  }
};

#if defined(__SSE2__)
// Four channels of one bilinear sample, as 32-bit lanes.
__m128i BilinearLanes(const Footprint& f) {
  const __m128i zero = _mm_setzero_si128();
  // Texel bytes widen to 16-bit lanes in memory order B, G, R, A; t00 fills the low four lanes and
  // t10 the high four.
  const __m128i upper = _mm_unpacklo_epi8(
      _mm_unpacklo_epi32(_mm_cvtsi32_si128(static_cast<int>(f.t00)), _mm_cvtsi32_si128(static_cast<int>(f.t10))), zero);
  const __m128i lower = _mm_unpacklo_epi8(
      _mm_unpacklo_epi32(_mm_cvtsi32_si128(static_cast<int>(f.t01)), _mm_cvtsi32_si128(static_cast<int>(f.t11))), zero);
  // The low four lanes weigh by one minus fx, the high four by fx, matching t00 and t10.
  const __m128i wx = _mm_unpacklo_epi64(_mm_set1_epi16(static_cast<short>(kLinearWeightOne - f.fx)),
                                        _mm_set1_epi16(static_cast<short>(f.fx)));
  const __m128i a = _mm_mullo_epi16(upper, wx), b = _mm_mullo_epi16(lower, wx);
  // Adding the high half onto the low gives the horizontal blend t00·(one - fx) + t10·fx per
  // channel.
  const __m128i top = _mm_add_epi16(a, _mm_srli_si128(a, 8));
  const __m128i bottom = _mm_add_epi16(b, _mm_srli_si128(b, 8));
  // Each 32-bit lane holds one minus fy in its low half and fy in its high half. After top and
  // bottom are interleaved, madd forms top·(one - fy) + bottom·fy per channel.
  const __m128i wy = _mm_set1_epi32(static_cast<int>((f.fy << 16) | (kLinearWeightOne - f.fy)));
  const __m128i sum = _mm_madd_epi16(_mm_unpacklo_epi16(top, bottom), wy);
  // Adds half of the combined weight scale and shifts it out, rounding the filtered channel to
  // nearest.
  return _mm_srli_epi32(_mm_add_epi32(sum, _mm_set1_epi32(1 << (2 * kLinearWeightBits - 1))), 2 * kLinearWeightBits);
}

// Div255Round on 16-bit lanes holding values up to 255 * 255: (n + 1 + (n >> 8)) >> 8 is n / 255
// for every n below 65535.
__m128i Div255RoundLanes(__m128i x) {
  // Adding 127 first turns the truncating division into rounding: x = 128 gives n = 255 and result
  // 1, x = 127 gives 0. x = 255·255 gives n = 65152, and (65152 + 1 + 254) >> 8 = 255.
  const __m128i n = _mm_add_epi16(x, _mm_set1_epi16(127));
  return _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(n, _mm_set1_epi16(1)), _mm_srli_epi16(n, 8)), 8);
}

// Two pixels at once, each channel in a 16-bit lane: filter, modulate, source-over, pack.
template <bool kBlend, bool kWhiteDiffuse>
std::uint64_t ShadePair(const Footprint& first, const Footprint& second, __m128i diffuse, const std::uint8_t* below) {
  // Packing puts the first pixel's channels in lanes 0–3 and the second's in lanes 4–7, each at
  // most 255.
  __m128i color = _mm_packs_epi32(BilinearLanes(first), BilinearLanes(second));
  // diffuseLanes holds the same colour for both pixels. A white diffuse would multiply by 255 and
  // divide back, so that variant skips it.
  if (!kWhiteDiffuse) color = Div255RoundLanes(_mm_mullo_epi16(color, diffuse));
  if (kBlend) {
    // Selector 0xFF picks lane 3 four times, spreading each pixel's alpha over its own four lanes.
    const __m128i alpha = _mm_shufflehi_epi16(_mm_shufflelo_epi16(color, 0xFF), 0xFF);
    // Reads the two target pixels beneath as eight bytes.
    const __m128i dest =
        _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(below)), _mm_setzero_si128());
    // color·alpha + dest·(255 - alpha) stays within 255·255, since the two weights sum to 255.
    color = Div255RoundLanes(
        _mm_add_epi16(_mm_mullo_epi16(color, alpha), _mm_mullo_epi16(dest, _mm_sub_epi16(_mm_set1_epi16(255), alpha))));
  }
  std::uint64_t packed;
  // Saturating pack back to bytes; the low 8 bytes are the two finished pixels.
  _mm_storel_epi64(reinterpret_cast<__m128i*>(&packed), _mm_packus_epi16(color, color));
  return packed;
}
#endif

Argb ShadeOne(const Footprint& f) {
#if defined(__SSE2__)
  const __m128i v = BilinearLanes(f);
  // Two packs narrow the 32-bit lanes to bytes; the low 32 bits are one Argb.
  return static_cast<Argb>(_mm_cvtsi128_si32(_mm_packus_epi16(_mm_packs_epi32(v, v), v)));
#else
  return BilinearBlend(f.t00, f.t10, f.t01, f.t11, f.fx, f.fy);
#endif
}

template <bool kBlend, bool kWhiteDiffuse, bool kOpaqueTarget>
void KernelSpan(const PixelPipeline& p, Argb diffuse, std::uint64_t s, std::uint64_t t, std::uint64_t ds,
                std::uint64_t dt, int count, std::uint8_t* dest) {
  TexelWalk walk{p.texture, s, t, ds, dt};
  // OR-ed into each written pixel: X8R8G8B8 targets get alpha 255, while A8R8G8B8 keeps the
  // computed alpha.
  const Argb opaque = kOpaqueTarget ? 0xFF000000u : 0u;
  int i = 0;
#if defined(__SSE2__)
  // The alpha test decides pixel by pixel; without it pixels go in pairs.
  if (!p.alphaTest.enabled) {
    const __m128i diffuseLanes = _mm_unpacklo_epi8(
        _mm_unpacklo_epi32(_mm_cvtsi32_si128(static_cast<int>(diffuse)), _mm_cvtsi32_si128(static_cast<int>(diffuse))),
        _mm_setzero_si128());
    const std::uint64_t opaquePair = (std::uint64_t{opaque} << 32) | opaque;
    // Runs while two pixels remain. An odd last pixel, or every pixel when the alpha test is on or
    // SSE2 is absent, goes through the scalar loop below.
    for (; i + 1 < count; i += 2, dest += 8) {
      const Footprint first = walk.Next();
      const Footprint second = walk.Next();
      const std::uint64_t pair = ShadePair<kBlend, kWhiteDiffuse>(first, second, diffuseLanes, dest) | opaquePair;
      std::memcpy(dest, &pair, 8);
    }
  }
#endif
  for (; i < count; ++i, dest += 4) {
    // Next runs before the alpha test, so a rejected pixel still advances the walk and later
    // pixels keep their coordinates.
    Argb color = ShadeOne(walk.Next());
    if (!kWhiteDiffuse) color = ModulateBy(color, diffuse);
    // The test sees the modulated alpha; a failing pixel leaves the target untouched.
    if (!PassesAlphaTest(p.alphaTest, color >> 24)) continue;
    if (kBlend) {
      Argb below;
      std::memcpy(&below, dest, 4);
      color = Blend(kSourceOver, color, below);
    }
    color |= opaque;
    std::memcpy(dest, &color, 4);
  }
}

using KernelFn = void (*)(const PixelPipeline&, Argb, std::uint64_t, std::uint64_t, std::uint64_t, std::uint64_t, int,
                          std::uint8_t*);

// Indexed by [blend][white diffuse][opaque target].
constexpr KernelFn kKernels[2][2][2] = {
    {{KernelSpan<false, false, false>, KernelSpan<false, false, true>},
     {KernelSpan<false, true, false>, KernelSpan<false, true, true>}},
    {{KernelSpan<true, false, false>, KernelSpan<true, false, true>},
     {KernelSpan<true, true, false>, KernelSpan<true, true, true>}},
};

}  // namespace

// Tests and evaluates each pixel of the bounding box on its own, with no stepping between pixels.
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
  // A diffuse of 0xFFFFFFFF selects the variant that skips the modulate; the last index is 1 only
  // for X8R8G8B8 targets.
  const KernelFn kernel =
      KernelApplies(tri, pipeline)
          ? kKernels[pipeline.blend.enabled][tri.color == 0xFFFFFFFFu][pipeline.target == TargetKind::X8R8G8B8]
          : nullptr;
  const int bytes = TargetBytes(pipeline.target);
  for (int py = tri.minY; py <= tri.maxY; ++py) {
    int first, last;
    // RowSpan gives the exact covered columns, so no pixel below needs its own coverage test.
    if (!RowSpan(tri, py, &first, &last)) continue;
    std::uint8_t* dest = PixelAddress(target, pipeline.target, first, py);
    if (kernel != nullptr) {
      // The kernel gets the first pixel's s and t from the planes and steps them by the planes' x
      // increments. FixedPlane::At also wraps modulo 2^64, so stepping lands on the same bits as
      // evaluating each pixel.
      const std::int64_t dx = first - tri.minX, dy = py - tri.minY;
      kernel(pipeline, tri.color, static_cast<std::uint64_t>(tri.s.At(dx, dy)),
             static_cast<std::uint64_t>(tri.t.At(dx, dy)), tri.s.dx, tri.t.dx, last - first + 1, dest);
      continue;
    }
    // Otherwise each covered pixel is evaluated and shaded on its own, with dest advancing by the
    // target's pixel size.
    for (int px = first; px <= last; ++px, dest += bytes) {
      const PixelValues v = EvaluatePixel(tri, px, py);
      ShadePixel(pipeline, v.s, v.t, v.diffuse, dest);
    }
  }
}

}  // namespace raster

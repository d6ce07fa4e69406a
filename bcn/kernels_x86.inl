// The SIMD kernels, written once over a vector type V and compiled per instruction set: each
// kernels_<level>.cpp defines V inside its own target region and includes this file. V offers
// 32-bit and 16-bit lane operations on V::T (kLanes32 lanes of 32 bits).
//
// Colour: each pixel's rank of entry k is 4 (w . c^2 - 2 w . p c) + k (see KernelPalette), one
// multiply-add per channel pair and one minimum per entry; the error is w . p^2 plus the rank's
// upper bits. Alpha: the rank is |v - a_k| << 3 | k in 16-bit lanes. Both give exactly the plain
// kernels' errors and selectors, including the lowest-index tie rule.

template <class V>
ColorFit SimdColorFit(const ColorPixels& pixels, const KernelPalette& palette) {
  using T = typename V::T;
  constexpr int kRegs = 16 / V::kLanes32;
  T rg[kRegs], b[kRegs], best[kRegs];
  for (int r = 0; r < kRegs; ++r) {
    rg[r] = V::Load(pixels.rg + r * V::kLanes32);
    b[r] = V::Load(pixels.b + r * V::kLanes32);
  }
  for (int k = 0; k < palette.colors.count; ++k) {
    const T wrg = V::Set32(static_cast<std::int32_t>(palette.wrg[k]));
    const T wb = V::Set32(static_cast<std::int32_t>(palette.wb[k]));
    const T bias = V::Set32(palette.bias[k]);
    for (int r = 0; r < kRegs; ++r) {
      const T dot = V::Add32(V::Madd16(rg[r], wrg), V::Madd16(b[r], wb));
      const T rank = V::Sub32(bias, V::Slli32(dot, 3));
      best[r] = k == 0 ? rank : V::Min32(best[r], rank);
    }
  }
  T sum = V::Set32(0);
  for (int r = 0; r < kRegs; ++r)
    sum = V::Add32(sum, V::And(V::Srai32(best[r], 2), V::Load(pixels.mask + r * V::kLanes32)));
  alignas(32) std::int32_t rank[16];
  for (int r = 0; r < kRegs; ++r) V::Store(rank + r * V::kLanes32, best[r]);
  std::uint32_t selectors = 0;
  for (int i = 0; i < 16; ++i) selectors |= static_cast<std::uint32_t>(rank[i] & 3) << (2 * i);
  return {pixels.selfError + static_cast<std::uint32_t>(V::Sum32(sum)), selectors};
}

template <class V>
AlphaFit SimdAlphaFit(const std::uint8_t* values, const AlphaRamp& ramp) {
  using T = typename V::T;
  constexpr int kRegs = 16 / (2 * V::kLanes32);
  T v[kRegs], best[kRegs];
  V::LoadBytes16(values, v);
  for (int k = 0; k < 8; ++k) {
    const T a = V::Set16(static_cast<std::int16_t>(ramp.value[k]));
    const T index = V::Set16(static_cast<std::int16_t>(k));
    for (int r = 0; r < kRegs; ++r) {
      const T rank = V::Or(V::Slli16(V::Abs16(V::Sub16(v[r], a)), 3), index);
      best[r] = k == 0 ? rank : V::Min16(best[r], rank);
    }
  }
  T sum = V::Set32(0);
  for (int r = 0; r < kRegs; ++r) {
    const T d = V::Srli16(best[r], 3);
    sum = V::Add32(sum, V::Madd16(d, d));
  }
  alignas(32) std::int16_t rank[16];
  for (int r = 0; r < kRegs; ++r) V::Store(rank + r * 2 * V::kLanes32, best[r]);
  std::uint64_t selectors = 0;
  for (int i = 0; i < 16; ++i) selectors |= static_cast<std::uint64_t>(rank[i] & 7) << (3 * i);
  return {static_cast<std::uint32_t>(V::Sum32(sum)), selectors};
}

// The BC7 kernels written once over a vector type V and compiled per instruction set: included by
// kernels_<level>.cpp beside the BC1-BC5 kernels (see kernels_x86.inl for V). Index selection: a
// texel's channel pairs sit in the two 16-bit halves of a 32-bit lane: one 16-bit subtraction gives
// both differences, one multiply by the weights and one multiply-add the weighted sum of squares of
// the pair. The rank error << 4 | entry takes the lowest error and, among equal errors, the lowest
// entry in one minimum, as the plain kernel chooses.

// Bit i of a 16-bit texel mask, per lane.
alignas(32) constexpr std::int32_t kBc7TexelBit[16] = {1 << 0,  1 << 1,  1 << 2,  1 << 3, 1 << 4,  1 << 5,
                                                       1 << 6,  1 << 7,  1 << 8,  1 << 9, 1 << 10, 1 << 11,
                                                       1 << 12, 1 << 13, 1 << 14, 1 << 15};

template <class V>
std::uint32_t SimdSelectIndices(const Texels& t, const Palette& palette, std::uint16_t mask, std::uint8_t* index) {
  using T = typename V::T;
  constexpr int kRegs = 16 / V::kLanes32;
  T rg[kRegs], ba[kRegs], wrg[kRegs], wba[kRegs], best[kRegs] = {};
  for (int r = 0; r < kRegs; ++r) {
    const int at = r * V::kLanes32;
    rg[r] = V::Load(t.rg + at), ba[r] = V::Load(t.ba + at);
    wrg[r] = V::Load(t.wrg + at), wba[r] = V::Load(t.wba + at);
  }
  for (int k = 0; k < palette.count; ++k) {
    const T entryRg = V::Set32(static_cast<std::int32_t>(palette.rg[k]));
    const T entryBa = V::Set32(static_cast<std::int32_t>(palette.ba[k]));
    const T entry = V::Set32(k);
    for (int r = 0; r < kRegs; ++r) {
      const T d0 = V::Sub16(rg[r], entryRg), d1 = V::Sub16(ba[r], entryBa);
      const T error = V::Add32(V::Madd16(d0, V::Mullo16(d0, wrg[r])), V::Madd16(d1, V::Mullo16(d1, wba[r])));
      const T rank = V::Or(V::Slli32(error, 4), entry);
      best[r] = k == 0 ? rank : V::Min32(best[r], rank);
    }
  }
  const T masked = V::Set32(mask), fifteen = V::Set32(15);
  T sum = V::Set32(0);
  alignas(32) std::int32_t entries[16];
  for (int r = 0; r < kRegs; ++r) {
    const int at = r * V::kLanes32;
    const T bit = V::Load(kBc7TexelBit + at);
    sum = V::Add32(sum, V::And(V::Srli32(best[r], 4), V::CmpEq32(V::And(masked, bit), bit)));
    V::Store(entries + at, V::And(best[r], fifteen));
  }
  for (int i = 0; i < 16; ++i) index[i] = static_cast<std::uint8_t>(entries[i]);
  return static_cast<std::uint32_t>(V::Sum32(sum));
}

// Least-squares sums: texels in 16-bit lanes, one multiply-add per term pairs two texels' products
// into a 32-bit lane (each product at most 128 * 64^2 or 32640 * 64).
template <class V>
void SimdChannelMoments(const Texels& t, const IndexWeights& w, unsigned channels, ChannelMoments* out) {
  using T = typename V::T;
  constexpr int kLanes16 = 2 * V::kLanes32, kRegs = 16 / kLanes16;
  T u[kRegs], v[kRegs], uu[kRegs], uv[kRegs], vv[kRegs];
  for (int r = 0; r < kRegs; ++r) {
    const int at = r * kLanes16;
    u[r] = V::Load(w.u + at), v[r] = V::Load(w.v + at), uu[r] = V::Load(w.uu + at);
    uv[r] = V::Load(w.uv + at), vv[r] = V::Load(w.vv + at);
  }
  for (int c = 0; c < 4; ++c) {
    if (!(channels >> c & 1)) continue;
    T aa = V::Set32(0), ab = aa, bb = aa, ax = aa, bx = aa;
    for (int r = 0; r < kRegs; ++r) {
      const int at = r * kLanes16;
      const T weight = V::Load(t.weight16[c] + at), weighted = V::Load(t.weighted16[c] + at);
      aa = V::Add32(aa, V::Madd16(weight, vv[r])), ab = V::Add32(ab, V::Madd16(weight, uv[r]));
      bb = V::Add32(bb, V::Madd16(weight, uu[r]));
      ax = V::Add32(ax, V::Madd16(weighted, v[r])), bx = V::Add32(bx, V::Madd16(weighted, u[r]));
    }
    out[c] = {V::Sum32(aa), V::Sum32(ab), V::Sum32(bb), V::Sum32(ax), V::Sum32(bx)};
  }
}

// The BC6H kernels over any x86 register width, written once against a small traits type V:
// float lanes, kLanes of them (4 or 8), holding texels i..i+kLanes-1 in order. Included by each
// level's file inside its own target region and anonymous namespace.

// Lane l of the result: all ones when bit l of bits is set.
template <class V>
typename V::F LaneMask(unsigned bits) {
  alignas(32) static constexpr std::int32_t kLaneBits[8] = {1, 2, 4, 8, 16, 32, 64, 128};
  const typename V::I laneBits = V::LoadInt(kLaneBits);
  return V::AsFloat(V::EqualInt(V::AndInt(V::SetInt(static_cast<std::int32_t>(bits)), laneBits), laneBits));
}

template <class V>
IndexFit SimdNearest(const BlockTexels& texels, std::uint16_t regionMask, const MetricPalette& palette) {
  using F = typename V::F;
  using I = typename V::I;
  constexpr int kGroups = 16 / V::kLanes;
  F target[3][kGroups], inRegion1[kGroups], best[kGroups];
  I bestIndex[kGroups];
  for (int g = 0; g < kGroups; ++g) {
    for (int c = 0; c < 3; ++c) target[c][g] = V::Load(&texels.metric[c][g * V::kLanes]);
    inRegion1[g] = LaneMask<V>(regionMask >> (g * V::kLanes));
    best[g] = V::Set(std::numeric_limits<float>::infinity());
    bestIndex[g] = V::SetInt(0);
  }
  for (int k = 0; k < palette.entries; ++k) {
    F entry0[3], entry1[3];
    for (int c = 0; c < 3; ++c) entry0[c] = V::Set(palette.value[0][c][k]), entry1[c] = V::Set(palette.value[1][c][k]);
    const I index = V::SetInt(k);
    for (int g = 0; g < kGroups; ++g) {
      F d[3];
      for (int c = 0; c < 3; ++c) d[c] = V::Sub(V::Select(inRegion1[g], entry1[c], entry0[c]), target[c][g]);
      const F e = V::Add(V::Add(V::Mul(d[0], d[0]), V::Mul(d[1], d[1])), V::Mul(d[2], d[2]));
      const F lower = V::Less(e, best[g]);
      best[g] = V::Select(lower, e, best[g]);
      bestIndex[g] = V::SelectInt(lower, index, bestIndex[g]);
    }
  }
  IndexFit fit;
  alignas(32) std::int32_t indices[16];
  for (int g = 0; g < kGroups; ++g) V::StoreInt(&indices[g * V::kLanes], bestIndex[g]);
  for (int i = 0; i < 16; ++i) fit.index[i] = static_cast<std::uint8_t>(indices[i]);
  fit.error = V::SumInFixedOrder(best);
  return fit;
}

// RegionResidual over float registers, whose +, - and * the compiler offers as the lane-wise
// instructions. (A struct wrapping the register would not do: returned from a function, its upper
// lanes may be cleared on the way out.)
template <class V>
struct LaneOps {
  using F = typename V::F;
  static F Set(float x) { return V::Set(x); }
  static F Div(F a, F b) { return V::Div(a, b); }
  static F DivideWhereAbove(F a, F b, float floor) { return V::And(V::Less(V::Set(floor), b), V::Div(a, b)); }
  static F AtLeastZero(F a) { return V::Max(a, V::Set(0.0f)); }
};

// A partition a lane: region 1's moment sums gathered texel by texel (a texel outside the region
// adds +0, which leaves a sum unchanged), region 0's as the rest of the block's.
template <class V>
void SimdPartitionCosts(const BlockTexels& texels, float cost[kPartitionCount]) {
  using F = typename V::F;
  TexelMoments m;
  PartitionMoments(texels, m);
  for (int p = 0; p < kPartitionCount; p += V::kLanes) {
    F region1[9], region0[9];
    for (F& s : region1) s = V::Set(0.0f);
    for (int i = 0; i < 16; ++i) {
      const typename V::F in = V::AsFloat(V::LoadInt(&kPartitionLanes.inRegion1[i][p]));
      for (int k = 0; k < 9; ++k) region1[k] = region1[k] + V::And(in, V::Set(m.value[k][i]));
    }
    for (int k = 0; k < 9; ++k) region0[k] = V::Set(m.total[k]) - region1[k];
    const F size1 = V::Load(&kPartitionLanes.region1Size[p]);
    const F r = RegionResidual<F, LaneOps<V>>(region1, size1) + RegionResidual<F, LaneOps<V>>(region0, V::Set(16.0f) - size1);
    V::Store(&cost[p], r);
  }
}

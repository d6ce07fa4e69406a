// The SIMD kernels, written once over a vector type V and compiled per instruction set: each
// kernels_<level>.cpp defines V inside its own target region and includes this file. V offers
// 32-bit and 16-bit lane operations on V::T (kLanes32 lanes of 32 bits).
//
// Colour: each pixel's rank of entry k is 4 (w . c^2 - 2 w . p c) + k (see KernelPalette), one
// multiply-add per channel pair and one minimum per entry; the error is w . p^2 plus the rank's
// upper bits. Alpha: the rank is |v - a_k| << 3 | k in 16-bit lanes. Both give exactly the plain
// kernels' errors and selectors, including the lowest-index tie rule.

// Per pixel: its bit in a 16-bit mask, its number, its selector field and the field's unit.
alignas(32) constexpr std::int32_t kPixelBit[16] = {1 << 0,  1 << 1,  1 << 2,  1 << 3, 1 << 4,  1 << 5,
                                                    1 << 6,  1 << 7,  1 << 8,  1 << 9, 1 << 10, 1 << 11,
                                                    1 << 12, 1 << 13, 1 << 14, 1 << 15};
alignas(32) constexpr std::int32_t kPixelNumber[16] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
alignas(32) constexpr std::uint32_t kFieldMask[16] = {3u << 0,  3u << 2,  3u << 4,  3u << 6,  3u << 8,  3u << 10,
                                                      3u << 12, 3u << 14, 3u << 16, 3u << 18, 3u << 20, 3u << 22,
                                                      3u << 24, 3u << 26, 3u << 28, 3u << 30};
alignas(32) constexpr std::uint32_t kFieldUnit[16] = {1u << 0,  1u << 2,  1u << 4,  1u << 6,  1u << 8,  1u << 10,
                                                      1u << 12, 1u << 14, 1u << 16, 1u << 18, 1u << 20, 1u << 22,
                                                      1u << 24, 1u << 26, 1u << 28, 1u << 30};

// Pixel words are R | G << 8 | B << 16 | A << 24 in 32-bit lanes; products of two channel values
// (below 2^16 in a lane whose upper half is 0) are single 16-bit multiply-adds.
template <class V>
void SimdPrepare(const std::uint8_t* rgba, std::uint16_t countedMask, ColorPixels& out) {
  using T = typename V::T;
  constexpr int kRegs = 16 / V::kLanes32;
  const T byte = V::Set32(0xFF), counted = V::Set32(countedMask);
  const T wrg = V::Set32(out.weight[0] | out.weight[1] << 16), wb = V::Set32(out.weight[2]);
  T n = V::Set32(0), self = V::Set32(0), sum[3] = {n, n, n}, cross[6] = {n, n, n, n, n, n};
  for (int r = 0; r < kRegs; ++r) {
    const int at = r * V::kLanes32;
    const T words = V::Load(rgba + 4 * at);
    const T red = V::And(words, byte), green = V::And(V::Srli32(words, 8), byte),
            blue = V::And(V::Srli32(words, 16), byte);
    const T bit = V::Load(kPixelBit + at);
    const T mask = V::CmpEq32(V::And(counted, bit), bit);
    const T rg = V::Or(red, V::Slli32(green, 16));
    V::Store(out.channel[0] + at, red), V::Store(out.channel[1] + at, green), V::Store(out.channel[2] + at, blue);
    V::Store(out.rg + at, rg), V::Store(out.b + at, blue), V::Store(out.mask + at, mask);
    const T mr = V::And(red, mask), mg = V::And(green, mask), mb = V::And(blue, mask);
    n = V::Sub32(n, mask);
    sum[0] = V::Add32(sum[0], mr), sum[1] = V::Add32(sum[1], mg), sum[2] = V::Add32(sum[2], mb);
    cross[0] = V::Add32(cross[0], V::Madd16(mr, red)), cross[1] = V::Add32(cross[1], V::Madd16(mr, green));
    cross[2] = V::Add32(cross[2], V::Madd16(mr, blue)), cross[3] = V::Add32(cross[3], V::Madd16(mg, green));
    cross[4] = V::Add32(cross[4], V::Madd16(mg, blue)), cross[5] = V::Add32(cross[5], V::Madd16(mb, blue));
    self = V::Add32(self, V::Madd16(V::And(rg, mask), V::Mullo16(rg, wrg)));
    self = V::Add32(self, V::Madd16(mb, V::Mullo16(blue, wb)));
  }
  out.selfError = static_cast<std::uint32_t>(V::Sum32(self));
  out.moments.count = V::Sum32(n);
  for (int c = 0; c < 3; ++c) out.moments.sum[c] = V::Sum32(sum[c]);
  for (int e = 0; e < 6; ++e) out.moments.cross[e] = V::Sum32(cross[e]);
}

// Keys 16 t + number (lowest) and 16 t + 15 - number (highest): one minimum and one maximum give
// both the extreme and the lowest pixel number among equals. |t| < 2^20, so keys fit 32 bits.
template <class V>
void SimdExtremes(const ColorPixels& pixels, const std::int32_t step[3], int& lowest, int& highest) {
  using T = typename V::T;
  constexpr int kRegs = 16 / V::kLanes32;
  const T s0 = V::Set32(step[0]), s1 = V::Set32(step[1]), s2 = V::Set32(step[2]), fifteen = V::Set32(15);
  const T top = V::Set32(INT32_MAX), bottom = V::Set32(INT32_MIN);
  T low = top, high = bottom;
  for (int r = 0; r < kRegs; ++r) {
    const int at = r * V::kLanes32;
    const T t = V::Add32(
        V::Add32(V::Madd16(V::Load(pixels.channel[0] + at), s0), V::Madd16(V::Load(pixels.channel[1] + at), s1)),
        V::Madd16(V::Load(pixels.channel[2] + at), s2));
    const T key = V::Slli32(t, 4), number = V::Load(kPixelNumber + at), mask = V::Load(pixels.mask + at);
    low = V::Min32(low, V::Select(mask, V::Add32(key, number), top));
    high = V::Max32(high, V::Select(mask, V::Add32(key, V::Sub32(fifteen, number)), bottom));
  }
  lowest = V::Min32Across(low) & 15;
  highest = 15 - (V::Max32Across(high) & 15);
}

// Each pixel's selector field compared with 0, 1, 2, 3 times the field's unit.
template <class V>
void SimdSelectorSums(const ColorPixels& pixels, std::uint32_t selectors, SelectorSums& out) {
  using T = typename V::T;
  constexpr int kRegs = 16 / V::kLanes32;
  const T packed = V::Set32(static_cast<std::int32_t>(selectors));
  T count[4], sum[3][4];
  for (int s = 0; s < 4; ++s) count[s] = sum[0][s] = sum[1][s] = sum[2][s] = V::Set32(0);
  for (int r = 0; r < kRegs; ++r) {
    const int at = r * V::kLanes32;
    const T unit = V::Load(kFieldUnit + at), mask = V::Load(pixels.mask + at);
    const T field = V::And(packed, V::Load(kFieldMask + at));
    const T channel[3] = {V::Load(pixels.channel[0] + at), V::Load(pixels.channel[1] + at),
                          V::Load(pixels.channel[2] + at)};
    T target = V::Set32(0);
    for (int s = 0; s < 4; ++s, target = V::Add32(target, unit)) {
      const T on = V::And(V::CmpEq32(field, target), mask);
      count[s] = V::Sub32(count[s], on);
      for (int c = 0; c < 3; ++c) sum[c][s] = V::Add32(sum[c][s], V::And(channel[c], on));
    }
  }
  for (int s = 0; s < 4; ++s) {
    out.count[s] = V::Sum32(count[s]);
    for (int c = 0; c < 3; ++c) out.sum[c][s] = V::Sum32(sum[c][s]);
  }
}

// The split search with k in lanes, in two passes so that no lane waits on another: the largest
// ratio first, then the first split (in the plain search's order) that reaches it, which is the
// plain search's first best. The lanes compute each ratio with the plain search's operations:
// gain and det are exact integers and the division rounds once, the same way in both.
template <class V>
class SimdSplitSearch {
 public:
  using D = typename V::D;
  static constexpr int L = V::kLanesD;

  explicit SimdSplitSearch(const SplitTables& t) : t_(t) {}

  Split Run() {
    const D none = V::SetD(-1.0);
    D largest = none;
    ForEachChunk([&](int, int, int, D ratio) {
      largest = V::MaxD(largest, ratio);
      return false;
    });
    alignas(32) double lanes[4];
    V::StoreD(lanes, largest);
    double top = lanes[0];
    for (int l = 1; l < L; ++l) top = lanes[l] > top ? lanes[l] : top;
    const D target = V::SetD(top);
    Split found{0, 0, 0};
    ForEachChunk([&](int i, int j, int k0, D ratio) {
      const int hits = V::MoveMaskD(V::EqualD(ratio, target));
      if (hits == 0) return false;
      found = {i, j, k0 + __builtin_ctz(static_cast<unsigned>(hits))};
      return true;
    });
    return found;
  }

 private:
  // Calls visit(i, j, k0, ratios of k0 .. k0 + L - 1) in the plain search's order until it returns
  // true; splits past n or with det <= 0 have ratio -1.
  template <class Visit>
  void ForEachChunk(Visit visit) const {
    alignas(32) static constexpr double kLane[4] = {0.0, 1.0, 2.0, 3.0};
    const int n = t_.n;
    const D lane = V::LoadD(kLane), zero = V::SetD(0.0), none = V::SetD(-1.0), limit = V::SetD(n + 0.5);
    const D q = V::SetD(t_.q), nine = V::SetD(9.0 * n), six = V::SetD(6.0), two = V::SetD(2.0), five = V::SetD(5.0);
    for (int i = 0; i <= n; ++i)
      for (int j = i; j <= n; ++j) {
        double wx[3], uij = 0.0;
        for (int c = 0; c < 3; ++c) {
          const double x = t_.prefix[c][i] + t_.prefix[c][j];
          wx[c] = 2.0 * t_.w[c] * x, uij += t_.w[c] * x * x;
        }
        const D wx0 = V::SetD(wx[0]), wx1 = V::SetD(wx[1]), wx2 = V::SetD(wx[2]), u0 = V::SetD(uij);
        const D vij = V::SetD(t_.v[i] + t_.v[j]), aij = V::SetD(5 * i + 3 * j), cij = V::SetD(9 * n - i - 3 * j);
        const D fi = V::SetD(i), sij = V::SetD(i + j);
        for (int k0 = j; k0 <= n; k0 += L) {
          const D k = V::AddD(V::SetD(k0), lane);
          const D a = V::AddD(aij, k), b = V::MulD(two, V::SubD(k, fi)), c = V::SubD(cij, V::MulD(five, k));
          const D det = V::SubD(V::MulD(a, c), V::MulD(b, b));
          D u = V::AddD(u0, V::MulD(wx0, V::LoadD(t_.prefix[0] + k0)));
          u = V::AddD(u, V::MulD(wx1, V::LoadD(t_.prefix[1] + k0)));
          u = V::AddD(u, V::MulD(wx2, V::LoadD(t_.prefix[2] + k0)));
          u = V::AddD(u, V::LoadD(t_.r + k0));
          const D vk = V::AddD(vij, V::LoadD(t_.v + k0));
          const D gain = V::AddD(V::SubD(V::MulD(nine, u), V::MulD(V::MulD(six, V::AddD(sij, k)), vk)), V::MulD(a, q));
          const D valid = V::AndD(V::GreaterD(limit, k), V::GreaterD(det, zero));
          if (visit(i, j, k0, V::SelectD(valid, V::DivD(gain, det), none))) return;
        }
      }
  }

  const SplitTables& t_;
};

template <class V>
Split SimdFourColorSplit(const SplitTables& t) {
  return SimdSplitSearch<V>(t).Run();
}

// 4^(pixel mod 8): where each pixel's 2-bit selector lands in its 16-bit half of the packed word.
alignas(32) constexpr std::int32_t kSelectorPlace[16] = {1, 4, 16, 64, 256, 1024, 4096, 16384,
                                                         1, 4, 16, 64, 256, 1024, 4096, 16384};

template <class V>
ColorFit SimdColorFit(const ColorPixels& pixels, const KernelPalette& palette) {
  using T = typename V::T;
  constexpr int kRegs = 16 / V::kLanes32;
  T rg[kRegs], b[kRegs], best[kRegs] = {};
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
  // Error: the masked ranks' upper bits. Selectors: (rank & 3) * 4^(pixel mod 8) summed separately
  // over pixels 0-7 and 8-15 (the 2-bit fields do not overlap, so the sums are the packed words).
  T sum = V::Set32(0), low = V::Set32(0), high = V::Set32(0);
  const T three = V::Set32(3);
  for (int r = 0; r < kRegs; ++r) {
    sum = V::Add32(sum, V::And(V::Srai32(best[r], 2), V::Load(pixels.mask + r * V::kLanes32)));
    const T placed = V::Madd16(V::And(best[r], three), V::Load(kSelectorPlace + r * V::kLanes32));
    if (r < kRegs / 2) {
      low = V::Add32(low, placed);
    } else {
      high = V::Add32(high, placed);
    }
  }
  const auto selectors = static_cast<std::uint32_t>(V::Sum32(low)) | static_cast<std::uint32_t>(V::Sum32(high)) << 16;
  return {pixels.selfError + static_cast<std::uint32_t>(V::Sum32(sum)), selectors};
}

template <class V>
AlphaFit SimdAlphaFit(const std::uint8_t* values, const AlphaRamp& ramp) {
  using T = typename V::T;
  constexpr int kRegs = 16 / (2 * V::kLanes32);
  T v[kRegs], best[kRegs] = {};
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

// 128-bit vector operations shared by the SSE2 and SSE4.1 kernels. Included by each of them inside
// its own target region and anonymous namespace, so every file compiles its own copy for its level.

struct Sse2Base {
  using T = __m128i;
  static constexpr int kLanes32 = 4;
  static T Load(const void* p) { return _mm_loadu_si128(static_cast<const T*>(p)); }
  static void Store(void* p, T v) { _mm_storeu_si128(static_cast<T*>(p), v); }
  static T Set32(std::int32_t x) { return _mm_set1_epi32(x); }
  static T Set16(std::int16_t x) { return _mm_set1_epi16(x); }
  static T Add32(T a, T b) { return _mm_add_epi32(a, b); }
  static T Sub32(T a, T b) { return _mm_sub_epi32(a, b); }
  static T Sub16(T a, T b) { return _mm_sub_epi16(a, b); }
  static T Madd16(T a, T b) { return _mm_madd_epi16(a, b); }
  static T Slli32(T a, int n) { return _mm_slli_epi32(a, n); }
  static T Srai32(T a, int n) { return _mm_srai_epi32(a, n); }
  static T Srli32(T a, int n) { return _mm_srli_epi32(a, n); }
  static T CmpEq32(T a, T b) { return _mm_cmpeq_epi32(a, b); }
  static T Mullo16(T a, T b) { return _mm_mullo_epi16(a, b); }
  static T Slli16(T a, int n) { return _mm_slli_epi16(a, n); }
  static T Srli16(T a, int n) { return _mm_srli_epi16(a, n); }
  static T And(T a, T b) { return _mm_and_si128(a, b); }
  static T Or(T a, T b) { return _mm_or_si128(a, b); }
  static T Min16(T a, T b) { return _mm_min_epi16(a, b); }
  static void LoadBytes16(const std::uint8_t* p, T out[2]) {
    const T bytes = Load(p), zero = _mm_setzero_si128();
    out[0] = _mm_unpacklo_epi8(bytes, zero);
    out[1] = _mm_unpackhi_epi8(bytes, zero);
  }
  // Lanes of a where mask is set, of b elsewhere.
  static T Select(T mask, T a, T b) { return _mm_or_si128(_mm_and_si128(mask, a), _mm_andnot_si128(mask, b)); }
  // The lanes moved into each other's places, for reductions across a register.
  static T SwapHalves(T a) { return _mm_shuffle_epi32(a, _MM_SHUFFLE(1, 0, 3, 2)); }
  static T SwapPairs(T a) { return _mm_shuffle_epi32(a, _MM_SHUFFLE(2, 3, 0, 1)); }
  static std::int32_t First(T a) { return _mm_cvtsi128_si32(a); }
  // Doubles, for the split search.
  using D = __m128d;
  static constexpr int kLanesD = 2;
  static D SetD(double x) { return _mm_set1_pd(x); }
  static D LoadD(const double* p) { return _mm_loadu_pd(p); }
  static void StoreD(double* p, D v) { _mm_storeu_pd(p, v); }
  static D AddD(D a, D b) { return _mm_add_pd(a, b); }
  static D SubD(D a, D b) { return _mm_sub_pd(a, b); }
  static D MulD(D a, D b) { return _mm_mul_pd(a, b); }
  static D DivD(D a, D b) { return _mm_div_pd(a, b); }
  static D GreaterD(D a, D b) { return _mm_cmpgt_pd(a, b); }
  static D EqualD(D a, D b) { return _mm_cmpeq_pd(a, b); }
  static D MaxD(D a, D b) { return _mm_max_pd(a, b); }
  static int MoveMaskD(D a) { return _mm_movemask_pd(a); }
  static D AndD(D a, D b) { return _mm_and_pd(a, b); }
  static D SelectD(D mask, D a, D b) { return _mm_or_pd(_mm_and_pd(mask, a), _mm_andnot_pd(mask, b)); }
  static std::int32_t Sum32(T a) {
    a = _mm_add_epi32(a, _mm_shuffle_epi32(a, _MM_SHUFFLE(1, 0, 3, 2)));
    a = _mm_add_epi32(a, _mm_shuffle_epi32(a, _MM_SHUFFLE(2, 3, 0, 1)));
    return _mm_cvtsi128_si32(a);
  }
};

// The partition cost estimate's arithmetic, shared by the plain and the SIMD kernels so that
// both run the same operations in the same order. Included by each kernel file inside its own
// target region and anonymous namespace (the SIMD types cross no function compiled without them).

// Each texel's moments of its centred metric (x, y, z): x, y, z, xx, xy, xz, yy, yz, zz, and their
// sums over the block, added texel by texel in order.
struct TexelMoments {
  alignas(32) float value[9][16];
  float total[9];
};
void PartitionMoments(const BlockTexels& texels, TexelMoments& m) {
  for (int i = 0; i < 16; ++i) {
    const float x = texels.centred[0][i], y = texels.centred[1][i], z = texels.centred[2][i];
    const float v[9] = {x, y, z, x * x, x * y, x * z, y * y, y * z, z * z};
    for (int k = 0; k < 9; ++k) m.value[k][i] = v[k];
  }
  for (int k = 0; k < 9; ++k) {
    m.total[k] = 0.0f;
    for (int i = 0; i < 16; ++i) m.total[k] = m.total[k] + m.value[k][i];
  }
}

// A region's residual from its moment sums s (as TexelMoments) over n members, in any type T with
// +, -, *, / and the two helpers (scalar float, or one partition per SIMD lane): the scatter
// matrix, three products with it from the grey axis, and the Rayleigh quotient of the last two as
// the scatter along the principal axis; the residual is the trace less that, at least 0.
template <class T, class Ops>
T RegionResidual(const T s[9], T n) {
  const T inv = Ops::Div(Ops::Set(1.0f), n);
  const T xx = s[3] - (s[0] * s[0]) * inv, xy = s[4] - (s[0] * s[1]) * inv, xz = s[5] - (s[0] * s[2]) * inv;
  const T yy = s[6] - (s[1] * s[1]) * inv, yz = s[7] - (s[1] * s[2]) * inv, zz = s[8] - (s[2] * s[2]) * inv;
  T v[3] = {(xx + xy) + xz, (xy + yy) + yz, (xz + yz) + zz}, w[3];
  for (int k = 0; k < 2; ++k) {
    w[0] = (xx * v[0] + xy * v[1]) + xz * v[2];
    w[1] = (xy * v[0] + yy * v[1]) + yz * v[2];
    w[2] = (xz * v[0] + yz * v[1]) + zz * v[2];
    if (k == 0) v[0] = w[0], v[1] = w[1], v[2] = w[2];
  }
  const T along = (v[0] * w[0] + v[1] * w[1]) + v[2] * w[2], length = (v[0] * v[0] + v[1] * v[1]) + v[2] * v[2];
  const T lambda = Ops::DivideWhereAbove(along, length, 1e-30f);
  return Ops::AtLeastZero(((xx + yy) + zz) - lambda * Ops::Set(0.98f));
}


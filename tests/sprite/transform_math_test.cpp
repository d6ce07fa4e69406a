/*
 * Checks the sprite transform math against hand-built expectations: identity, transpose, products
 * under every aliasing of output and inputs, rotation from quaternions, vector transformation and
 * composed scaling, rotation and translation. The helpers build matrices from rows, compare them
 * entry by entry (exactly or within a tolerance) and supply a plain product as the reference.
 * Matrices act on row vectors, so a point multiplies on the left and the translation sits in row
 * 3.
 */
#include "sprite/transform_math.h"

#include <cmath>

#include <gtest/gtest.h>

namespace {

constexpr float kPi = 3.14159265358979f;

// Rows fill from index 0 and missing entries stay zero from the value-initialised matrix; at most
// four rows of at most four values fit.
sprite::Mat4 MatrixOfRows(std::initializer_list<std::initializer_list<float>> rows) {
  sprite::Mat4 m{};
  int i = 0;
  for (const auto& row : rows) {
    int j = 0;
    for (float v : row) m.m[i][j++] = v;
    ++i;
  }
  return m;
}

void ExpectMatrixNear(const sprite::Mat4& expected, const sprite::Mat4& actual, float tolerance) {
  for (int i = 0; i < 4; ++i) {
    for (int j = 0; j < 4; ++j) EXPECT_NEAR(expected.m[i][j], actual.m[i][j], tolerance) << "at " << i << "," << j;
  }
}

void ExpectMatrixEq(const sprite::Mat4& expected, const sprite::Mat4& actual) {
  for (int i = 0; i < 4; ++i) {
    for (int j = 0; j < 4; ++j) EXPECT_EQ(expected.m[i][j], actual.m[i][j]) << "at " << i << "," << j;
  }
}

sprite::Mat4 Identity() {
  sprite::Mat4 m;
  return *sprite::SetIdentity(&m);
}

// A matrix with distinct, non-symmetric entries so that order mistakes show.
sprite::Mat4 Sample(float offset) {
  sprite::Mat4 m;
  for (int i = 0; i < 4; ++i) {
    // For every offset used here the entries are small multiples of 0.25, so each product and sum
    // of a 4 x 4 product is exact in float and exact comparison does not depend on the order of
    // the additions.
    for (int j = 0; j < 4; ++j) m.m[i][j] = offset + static_cast<float>(i * 4 + j) * 0.5f - static_cast<float>(j * j);
  }
  return m;
}

sprite::Mat4 NaiveProduct(const sprite::Mat4& a, const sprite::Mat4& b) {
  sprite::Mat4 r;
  for (int i = 0; i < 4; ++i) {
    for (int j = 0; j < 4; ++j) {
      // Row i of a times column j of b, written straight into r, so it serves as the reference for
      // Multiply.
      r.m[i][j] = a.m[i][0] * b.m[0][j] + a.m[i][1] * b.m[1][j] + a.m[i][2] * b.m[2][j] + a.m[i][3] * b.m[3][j];
    }
  }
  return r;
}

// A unit quaternion with half-angle -pi/4 about z: a quarter turn that, as rows 0 and 1 below
// show, sends x to -y and y to x.
const sprite::Quat kQuarterTurn{0.0f, 0.0f, std::sin(-kPi / 4), std::cos(-kPi / 4)};

TEST(TransformMath, IdentityTransposeAndReturnValues) {
  sprite::Mat4 m = Sample(1.0f);
  EXPECT_EQ(sprite::SetIdentity(&m), &m);
  ExpectMatrixEq(MatrixOfRows({{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}), m);

  const sprite::Mat4 source = Sample(2.0f);
  sprite::Mat4 t;
  EXPECT_EQ(sprite::Transpose(&t, &source), &t);
  sprite::Mat4 inPlace = source;
  // Output and input are one matrix, so this checks that each pair across the diagonal is swapped
  // rather than one half copied over the other.
  sprite::Transpose(&inPlace, &inPlace);
  for (int i = 0; i < 4; ++i) {
    for (int j = 0; j < 4; ++j) {
      EXPECT_EQ(source.m[j][i], t.m[i][j]);
      EXPECT_EQ(source.m[j][i], inPlace.m[i][j]);
    }
  }
}

TEST(TransformMath, MultiplyGivesTheProductOfTheUnchangedInputsWhateverAliases) {
  const sprite::Mat4 a = Sample(1.0f), b = Sample(-3.0f);
  const sprite::Mat4 expected = NaiveProduct(a, b);

  sprite::Mat4 out;
  EXPECT_EQ(sprite::Multiply(&out, &a, &b), &out);
  ExpectMatrixEq(expected, out);

  sprite::Mat4 intoA = a;
  // Each aliasing case starts from an untouched copy and must still equal the product of the
  // original a and b.
  sprite::Multiply(&intoA, &intoA, &b);
  ExpectMatrixEq(expected, intoA);

  sprite::Mat4 intoB = b;
  sprite::Multiply(&intoB, &a, &intoB);
  ExpectMatrixEq(expected, intoB);

  sprite::Mat4 square = a;
  sprite::Multiply(&square, &square, &square);
  ExpectMatrixEq(NaiveProduct(a, a), square);
}

TEST(TransformMath, RotationFromQuaternion) {
  sprite::Mat4 m;
  const sprite::Quat none{0, 0, 0, 1};
  ExpectMatrixEq(Identity(), *sprite::RotationFromQuaternion(&m, &none));

  sprite::RotationFromQuaternion(&m, &kQuarterTurn);
  ExpectMatrixNear(MatrixOfRows({{0, -1, 0, 0}, {1, 0, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}), m, 1e-6f);

  // A rotation about x: y goes to z.
  const sprite::Quat aboutX{std::sin(kPi / 4), 0, 0, std::cos(kPi / 4)};
  sprite::RotationFromQuaternion(&m, &aboutX);
  ExpectMatrixNear(MatrixOfRows({{1, 0, 0, 0}, {0, 0, 1, 0}, {0, -1, 0, 0}, {0, 0, 0, 1}}), m, 1e-6f);
}

TEST(TransformMath, TransformVec4ReadsAllInputsBeforeWriting) {
  const sprite::Mat4 m = Sample(0.25f);
  const sprite::Vec4 v{1.5f, -2.0f, 3.0f, 0.5f};
  sprite::Vec4 out;
  // The result is v as a row times m: component k sums v_i times m[i][k], as the expected values
  // spell out.
  EXPECT_EQ(sprite::TransformVec4(&out, &v, &m), &out);
  const float expected[4] = {
      v.x * m.m[0][0] + v.y * m.m[1][0] + v.z * m.m[2][0] + v.w * m.m[3][0],
      v.x * m.m[0][1] + v.y * m.m[1][1] + v.z * m.m[2][1] + v.w * m.m[3][1],
      v.x * m.m[0][2] + v.y * m.m[1][2] + v.z * m.m[2][2] + v.w * m.m[3][2],
      v.x * m.m[0][3] + v.y * m.m[1][3] + v.z * m.m[2][3] + v.w * m.m[3][3],
  };
  EXPECT_EQ(expected[0], out.x);
  EXPECT_EQ(expected[1], out.y);
  EXPECT_EQ(expected[2], out.z);
  EXPECT_EQ(expected[3], out.w);
  sprite::Vec4 inPlace = v;
  // Each output component needs all four inputs, so matching out shows none was overwritten too
  // early.
  sprite::TransformVec4(&inPlace, &inPlace, &m);
  EXPECT_EQ(out.x, inPlace.x);
  EXPECT_EQ(out.y, inPlace.y);
  EXPECT_EQ(out.z, inPlace.z);
  EXPECT_EQ(out.w, inPlace.w);
}

struct MappedPoint {
  sprite::Vec4 from, to;
};

TEST(TransformMath, ComposeTurnsAboutTheCentreThenTranslates) {
  const sprite::Vec3 scaling{1, 1, 1}, centre{50, 25, 0}, translation{350, 275, 0};
  sprite::Mat4 m;
  // Worked example for (0,0): offset from the centre (-50,-25), turned to (-25,50), back by the
  // centre to (25,75), then translated to (375,350).
  EXPECT_EQ(sprite::ComposeTransform(&m, nullptr, nullptr, &scaling, &centre, &kQuarterTurn, &translation), &m);
  const MappedPoint cases[] = {
      {{0, 0, 0, 1}, {375, 350, 0, 1}},
      {{100, 0, 0, 1}, {375, 250, 0, 1}},
      {{50, 25, 0, 1}, {400, 300, 0, 1}},
  };
  for (const MappedPoint& c : cases) {
    sprite::Vec4 out;
    sprite::TransformVec4(&out, &c.from, &m);
    EXPECT_NEAR(c.to.x, out.x, 1e-4f);
    EXPECT_NEAR(c.to.y, out.y, 1e-4f);
    EXPECT_NEAR(c.to.z, out.z, 1e-6f);
    EXPECT_NEAR(c.to.w, out.w, 1e-6f);
  }
}

TEST(TransformMath, ComposeWithNothingOrOnlyATranslation) {
  sprite::Mat4 m = Sample(5.0f);
  sprite::ComposeTransform(&m, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
  ExpectMatrixEq(Identity(), m);

  const sprite::Vec3 translation{7, -8, 9};
  const sprite::Vec3 ignoredCentre{100, 100, 100};
  // Centres and a scaling rotation are given but no scaling and no rotation, so only the
  // translation shows, in row 3.
  sprite::ComposeTransform(&m, &ignoredCentre, &kQuarterTurn, nullptr, &ignoredCentre, nullptr, &translation);
  ExpectMatrixEq(MatrixOfRows({{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {7, -8, 9, 1}}), m);
}

TEST(TransformMath, ComposeScalesInTheTurnedFrameAboutTheScalingCentre) {
  // Scaling x by 2 in a frame turned a quarter turn scales the screen's y axis, about (10, 20).
  const sprite::Vec3 scalingCentre{10, 20, 0}, scaling{2, 1, 1};
  sprite::Mat4 m;
  // Worked example for (10,21): the offset (0,1) lies along the turned frame's x axis, so it
  // doubles to (0,2), giving (10,22); the offset (1,0) lies along the frame's y axis and is
  // unchanged.
  sprite::ComposeTransform(&m, &scalingCentre, &kQuarterTurn, &scaling, nullptr, nullptr, nullptr);
  const MappedPoint cases[] = {
      {{10, 20, 0, 1}, {10, 20, 0, 1}},
      {{10, 21, 0, 1}, {10, 22, 0, 1}},
      {{11, 20, 0, 1}, {11, 20, 0, 1}},
  };
  for (const MappedPoint& c : cases) {
    sprite::Vec4 out;
    sprite::TransformVec4(&out, &c.from, &m);
    EXPECT_NEAR(c.to.x, out.x, 1e-4f);
    EXPECT_NEAR(c.to.y, out.y, 1e-4f);
  }
  // Without a centre the same scaling acts about the origin.
  sprite::ComposeTransform(&m, nullptr, &kQuarterTurn, &scaling, nullptr, nullptr, nullptr);
  sprite::Vec4 p{0, 3, 0, 1};
  // Transformed in place: (0,3) doubles along screen y to (0,6), about the origin.
  sprite::TransformVec4(&p, &p, &m);
  EXPECT_NEAR(0.0f, p.x, 1e-5f);
  EXPECT_NEAR(6.0f, p.y, 1e-5f);
}

}  // namespace

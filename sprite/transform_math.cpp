/*
 * Builds and applies the 4x4 row-vector transforms the sprite renderer uses: identity, transpose,
 * product, quaternion rotation and a composed scale, rotate and translate matrix. Each routine
 * writes through the caller's output pointer and returns it. Transpose, Multiply and TransformVec4
 * copy or order their reads so that the output may alias an input. ComposeTransform chains the
 * others: it builds its matrix step by step in out, multiplying rotations and scales in on the
 * right and folding each translation into row 3.
 */
#include "sprite/transform_math.h"

namespace sprite {

namespace {

// One entry of a x b: the dot product of row `row` of a with column `column` of b.
float ProductEntry(const Mat4& a, const Mat4& b, int row, int column) {
  return a.m[row][0] * b.m[0][column] + a.m[row][1] * b.m[1][column] + a.m[row][2] * b.m[2][column] +
         a.m[row][3] * b.m[3][column];
}

// Adds sign times v to the translation row. For a matrix whose last column is (0,0,0,1), as every
// matrix ComposeTransform builds is, this equals multiplying it on the right by a translation by
// sign*v.
void AddToRow3(Mat4* out, const Vec3& v, float sign) {
  out->m[3][0] += sign * v.x;
  out->m[3][1] += sign * v.y;
  out->m[3][2] += sign * v.z;
}

// Row vectors multiplied by this get x*s.x, y*s.y and z*s.z.
Mat4 Diagonal(const Vec3& s) {
  Mat4 d;
  SetIdentity(&d);
  d.m[0][0] = s.x;
  d.m[1][1] = s.y;
  d.m[2][2] = s.z;
  return d;
}

}  // namespace

Mat4* SetIdentity(Mat4* out) {
  for (int i = 0; i < 4; ++i) {
    for (int j = 0; j < 4; ++j) out->m[i][j] = i == j ? 1.0f : 0.0f;
  }
  return out;
}

Mat4* Transpose(Mat4* out, const Mat4* in) {
  // The copy lets out be in; swapping in place without it would read entries that were already
  // overwritten.
  const Mat4 source = *in;
  for (int i = 0; i < 4; ++i) {
    for (int j = 0; j < 4; ++j) out->m[i][j] = source.m[j][i];
  }
  return out;
}

Mat4* Multiply(Mat4* out, const Mat4* a, const Mat4* b) {
  // With all three aliased, b is copied so that the call below takes the out == a path, which
  // reads only row i of a and all of the now separate b.
  if (out == a && out == b) {
    const Mat4 copyOfB = *b;
    return Multiply(out, a, &copyOfB);
  }
  if (out == b) {
    // Column j of the result needs only column j of b, so b's column is read before it is replaced.
    for (int j = 0; j < 4; ++j) {
      float column[4];
      for (int i = 0; i < 4; ++i) column[i] = ProductEntry(*a, *b, i, j);
      for (int i = 0; i < 4; ++i) out->m[i][j] = column[i];
    }
    return out;
  }
  // Row i of the result needs only row i of a (also when out is a).
  for (int i = 0; i < 4; ++i) {
    float row[4];
    for (int j = 0; j < 4; ++j) row[j] = ProductEntry(*a, *b, i, j);
    for (int j = 0; j < 4; ++j) out->m[i][j] = row[j];
  }
  return out;
}

// Example: q = (0, 0, 0.7071, 0.7071), a quarter turn about z, gives z2 = 1.4142, zz = 1 and wz =
// 1, so row 0 is (0, 1, 0, 0) and row 1 is (-1, 0, 0, 0): (1,0,0) maps to (0,1,0). A quaternion
// that is not unit length gives a matrix that is not a pure rotation.
Mat4* RotationFromQuaternion(Mat4* out, const Quat* q) {
  const float x2 = q->x + q->x, y2 = q->y + q->y, z2 = q->z + q->z;
  const float xx = q->x * x2, xy = q->x * y2, xz = q->x * z2;
  const float yy = q->y * y2, yz = q->y * z2, zz = q->z * z2;
  const float wx = q->w * x2, wy = q->w * y2, wz = q->w * z2;
  *out = Mat4{{{1.0f - yy - zz, xy + wz, xz - wy, 0.0f},
               {xy - wz, 1.0f - xx - zz, yz + wx, 0.0f},
               {xz + wy, yz - wx, 1.0f - xx - yy, 0.0f},
               {0.0f, 0.0f, 0.0f, 1.0f}}};
  return out;
}

Mat4* ComposeTransform(Mat4* out, const Vec3* scalingCenter, const Quat* scalingRotation, const Vec3* scaling,
                       const Vec3* rotationCenter, const Quat* rotation, const Vec3* translation) {
  // With no scale the matrix starts as identity, and scaling about any centre in any frame would
  // also be identity.
  if (scaling == nullptr) {
    SetIdentity(out);
  } else if (scalingRotation == nullptr) {
    *out = Diagonal(*scaling);
  } else {
    // The scale is applied in the turned frame: out = T(-centre) x unturn x scale x turn x
    // T(centre). The transpose undoes the turn only for a unit quaternion.
    Mat4 turn, unturn;
    RotationFromQuaternion(&turn, scalingRotation);
    Transpose(&unturn, &turn);
    const Mat4 scale = Diagonal(*scaling);
    if (scalingCenter != nullptr) {
      SetIdentity(out);
      AddToRow3(out, *scalingCenter, -1.0f);
      Multiply(out, out, &unturn);
    } else {
      *out = unturn;
    }
    Multiply(out, out, &scale);
    Multiply(out, out, &turn);
    if (scalingCenter != nullptr) AddToRow3(out, *scalingCenter, 1.0f);
  }
  // Rotation about rotationCenter moves the centre to the origin, turns, and moves it back. The
  // row-3 additions act as those translations because out stays affine.
  if (rotation != nullptr) {
    Mat4 turn;
    RotationFromQuaternion(&turn, rotation);
    if (rotationCenter != nullptr) AddToRow3(out, *rotationCenter, -1.0f);
    Multiply(out, out, &turn);
    if (rotationCenter != nullptr) AddToRow3(out, *rotationCenter, 1.0f);
  }
  // The translation comes last, so it is neither scaled nor turned.
  if (translation != nullptr) AddToRow3(out, *translation, 1.0f);
  return out;
}

Vec4* TransformVec4(Vec4* out, const Vec4* v, const Mat4* m) {
  // Copying v first lets out be v.
  const Vec4 p = *v;
  const float x = p.x * m->m[0][0] + p.y * m->m[1][0] + p.z * m->m[2][0] + p.w * m->m[3][0];
  const float y = p.x * m->m[0][1] + p.y * m->m[1][1] + p.z * m->m[2][1] + p.w * m->m[3][1];
  const float z = p.x * m->m[0][2] + p.y * m->m[1][2] + p.z * m->m[2][2] + p.w * m->m[3][2];
  const float w = p.x * m->m[0][3] + p.y * m->m[1][3] + p.z * m->m[2][3] + p.w * m->m[3][3];
  *out = Vec4{x, y, z, w};
  return out;
}

}  // namespace sprite

// Float vectors, quaternion and 4x4 matrix in the row-vector convention (p' = p x M, the
// translation in row 3), and the few operations the sprite renderer needs to place a quad.
// Every routine writes into a caller-owned output, returns it, and never allocates or fails.
#pragma once

namespace sprite {

struct Vec2 {
  float x, y;
};
struct Vec3 {
  float x, y, z;
};
struct Vec4 {
  float x, y, z, w;
};
// w is the scalar part; quaternions are used as given, without normalising.
struct Quat {
  float x, y, z, w;
};
struct Mat4 {
  float m[4][4];  // m[row][column]
};

Mat4* SetIdentity(Mat4* out);
// out may be in.
Mat4* Transpose(Mat4* out, const Mat4* in);
// out = a x b; out may be a, b or both.
Mat4* Multiply(Mat4* out, const Mat4* a, const Mat4* b);
Mat4* RotationFromQuaternion(Mat4* out, const Quat* q);
// Scale about scalingCenter in the frame turned by scalingRotation, rotate about rotationCenter,
// then translate. Every input may be null (absent).
Mat4* ComposeTransform(Mat4* out, const Vec3* scalingCenter, const Quat* scalingRotation, const Vec3* scaling,
                       const Vec3* rotationCenter, const Quat* rotation, const Vec3* translation);
// out = v x m; out may be v.
Vec4* TransformVec4(Vec4* out, const Vec4* v, const Mat4* m);

}  // namespace sprite

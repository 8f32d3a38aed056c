/*
 * Builds and combines row-major matrices and does the vector arithmetic they rest on. The
 * functions with an out parameter fill it and return it, so calls can be nested, as MatrixLookAt
 * does with the cross product inside the normalisation. Zero-length vectors normalise to zero
 * instead of dividing by zero.
 */
#include "engine/foundation/Matrix.h"

#include <cmath>

void Matrix4::Set(float m00, float m01, float m02, float m03, float m10, float m11, float m12, float m13, float m20,
                  float m21, float m22, float m23, float m30, float m31, float m32, float m33) {
  const float values[16] = {m00, m01, m02, m03, m10, m11, m12, m13, m20, m21, m22, m23, m30, m31, m32, m33};
  for (int i = 0; i < 16; ++i) m[i] = values[i];
}

void Matrix4::Multiply(Matrix4& result, const Matrix4& other) const {
  // The product is gathered in a local, because writing into result directly would overwrite
  // elements still to be read when it is this or other.
  Matrix4 product;
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) {
      float sum = 0.0f;
      for (int k = 0; k < 4; ++k) sum += m[4 * r + k] * other.m[4 * k + c];
      product.m[4 * r + c] = sum;
    }
  result.Copy(product);
}

void Matrix4::Copy(const Matrix4& source) {
  for (int i = 0; i < 16; ++i) m[i] = source.m[i];
}

Matrix4& MatrixIdentity(Matrix4& out) {
  // The diagonal lies at indices 0, 5, 10 and 15, the multiples of 5.
  for (int i = 0; i < 16; ++i) out.m[i] = (i % 5 == 0) ? 1.0f : 0.0f;
  return out;
}

Matrix4& MatrixTranslation(Matrix4& out, float x, float y, float z) {
  MatrixIdentity(out);
  out.m[12] = x;
  out.m[13] = y;
  out.m[14] = z;
  return out;
}

Matrix4& MatrixScaling(Matrix4& out, float x, float y, float z) {
  MatrixIdentity(out);
  out.m[0] = x;
  out.m[5] = y;
  out.m[10] = z;
  return out;
}

Matrix4& MatrixLookAt(Matrix4& out, const Vector3& eye, const Vector3& at, const Vector3& up) {
  Vector3 z, x, y;
  // z points from the eye to the target and x is perpendicular to up and z. y needs no
  // normalising, since z and x are perpendicular unit vectors. With eye equal to at, all three
  // axes come out zero.
  Vec3Normalize(z, Vector3{at.x - eye.x, at.y - eye.y, at.z - eye.z});
  Vector3 upCrossZ;
  Vec3Normalize(x, Vec3Cross(upCrossZ, up, z));
  Vec3Cross(y, z, x);
  // The axes fill the columns, and the fourth row moves the eye to the origin. Eye (0, 0, -5)
  // looking at (0, 0, 0) with up (0, 1, 0) gives the identity axes and a fourth row of (0, 0, 5,
  // 1), so the target lands at depth 5.
  out.Set(x.x, y.x, z.x, 0.0f, x.y, y.y, z.y, 0.0f, x.z, y.z, z.z, 0.0f, -Vec3Dot(x, eye), -Vec3Dot(y, eye),
          -Vec3Dot(z, eye), 1.0f);
  return out;
}

float Vec2LengthSq(const Vector2& v) { return v.x * v.x + v.y * v.y; }
float Vec3LengthSq(const Vector3& v) { return v.x * v.x + v.y * v.y + v.z * v.z; }

float Vec2Length(const Vector2& v) {
  float sq = Vec2LengthSq(v);
  return sq == 0.0f ? 0.0f : std::sqrt(sq);
}

float Vec3Length(const Vector3& v) {
  float sq = Vec3LengthSq(v);
  return sq == 0.0f ? 0.0f : std::sqrt(sq);
}

float Vec2Dot(const Vector2& a, const Vector2& b) { return a.x * b.x + a.y * b.y; }
float Vec3Dot(const Vector3& a, const Vector3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
// The sign tells the turn from a to b: (1, 0) with (0, 1) gives 1, and swapped gives -1.
float Vec2Cross(const Vector2& a, const Vector2& b) { return a.x * b.y - a.y * b.x; }

Vector3& Vec3Cross(Vector3& out, const Vector3& a, const Vector3& b) {
  // Computed in full before out is written, so out may be a or b.
  Vector3 r{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
  out = r;
  return out;
}

Vector2& Vec2Normalize(Vector2& out, const Vector2& v) {
  float length = Vec2Length(v);
  out = length == 0.0f ? Vector2{0.0f, 0.0f} : Vector2{v.x / length, v.y / length};
  return out;
}

Vector3& Vec3Normalize(Vector3& out, const Vector3& v) {
  float length = Vec3Length(v);
  out = length == 0.0f ? Vector3{0.0f, 0.0f, 0.0f} : Vector3{v.x / length, v.y / length, v.z / length};
  return out;
}

bool IsSameMatrix(const Matrix4& matrix, const Matrix4& other) {
  // Float equality, so 0.0 and -0.0 count as the same.
  for (int i = 0; i < 16; ++i)
    if (!(matrix.m[i] == other.m[i])) return false;
  return true;
}

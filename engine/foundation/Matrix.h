// 4x4 float matrices (row-major, row vectors, translation in the fourth row) and float vectors.
#pragma once

struct Vector2 {
  float x, y;
};

struct Vector3 {
  float x, y, z;
};

struct Matrix4 {
  float m[16];

  void Set(float m00, float m01, float m02, float m03, float m10, float m11, float m12, float m13, float m20,
           float m21, float m22, float m23, float m30, float m31, float m32, float m33);
  // result = this x other; result may be this or other.
  void Multiply(Matrix4& result, const Matrix4& other) const;
  void Copy(const Matrix4& source);
};

Matrix4& MatrixIdentity(Matrix4& out);
Matrix4& MatrixTranslation(Matrix4& out, float x, float y, float z);
Matrix4& MatrixScaling(Matrix4& out, float x, float y, float z);
// Left-handed view matrix.
Matrix4& MatrixLookAt(Matrix4& out, const Vector3& eye, const Vector3& at, const Vector3& up);

float Vec2LengthSq(const Vector2& v);
float Vec3LengthSq(const Vector3& v);
float Vec2Length(const Vector2& v);
float Vec3Length(const Vector3& v);
float Vec2Dot(const Vector2& a, const Vector2& b);
float Vec3Dot(const Vector3& a, const Vector3& b);
float Vec2Cross(const Vector2& a, const Vector2& b);
Vector3& Vec3Cross(Vector3& out, const Vector3& a, const Vector3& b);
Vector2& Vec2Normalize(Vector2& out, const Vector2& v);
Vector3& Vec3Normalize(Vector3& out, const Vector3& v);

// The sixteen floats compared one by one in storage order; any unequal or unordered (NaN) pair
// makes the answer false.
bool IsSameMatrix(const Matrix4& matrix, const Matrix4& other);

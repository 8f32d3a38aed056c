/*
 * Checks the random generator, the fixed-point sine table and the matrix and vector functions
 * against values worked out independently. The generator is compared with the standard library's
 * mt19937 after giving that one the same starting state. The matrix tests also pin down operand
 * order, writing a result over an operand, and exact float comparison.
 */
#include <gtest/gtest.h>

#include <limits>
#include <random>
#include <sstream>

#include "engine/foundation/Matrix.h"
#include "engine/foundation/RandomMT.h"
#include "engine/foundation/SinTable.h"

namespace {

TEST(RandomMT, SeedingFollowsTheReferenceAndDrawsFollowMt19937) {
  // The reference seeding, word by word, then the standard generator from that state.
  uint32_t seed = 4357;
  // The state is built as text because std::mt19937 can be loaded through its stream operator.
  // Each word joins the high halves of two successive seed values.
  std::ostringstream state;
  for (int i = 0; i < 624; ++i) {
    uint32_t word = seed & 0xFFFF0000u;
    seed = 69069u * seed + 1u;
    word |= (seed & 0xFFFF0000u) >> 16;
    seed = 69069u * seed + 1u;
    state << word << ' ';
  }
  // Position 624 marks the whole state as used, so the reference regenerates it before its first
  // draw.
  state << 624;
  std::mt19937 reference;
  std::istringstream in(state.str());
  in >> reference;
  CRandomMT random(4357);
  // 2000 draws span more than three blocks of 624, so regeneration is covered several times.
  for (int i = 0; i < 2000; ++i) ASSERT_EQ(random.Next(), reference()) << i;
}

TEST(RandomMT, NextBelowZeroDrawsNothing) {
  CRandomMT a(1), b(1);
  EXPECT_EQ(a.NextBelow(0), 0u);
  // Two generators with equal seeds still agree, which shows the zero bound did not advance the
  // state.
  EXPECT_EQ(a.Next(), b.Next());
  EXPECT_LT(a.NextBelow(6), 6u);
}

// A full turn is 512 units and 1.0 is 65536. Angles wrap both ways: 640 is 512 + 128, and -128
// equals 384.
TEST(SinTable, FixedPointValues) {
  EXPECT_EQ(FixedSin(0), 0);
  EXPECT_EQ(FixedSin(128), 65536);
  EXPECT_EQ(FixedSin(256), 0);
  EXPECT_EQ(FixedSin(640), FixedSin(128));
  EXPECT_EQ(FixedSin(-128), -65536);
  EXPECT_EQ(FixedSin(384), -65536);
  EXPECT_EQ(FixedSin(64), 46340);  // sin 45 degrees, truncated
  EXPECT_FLOAT_EQ(Cos512(0), 1.0f);
  EXPECT_FLOAT_EQ(Sin512(128), 1.0f);
}

TEST(Matrix, ProductsTransformsAndVectors) {
  Matrix4 t, s, product, inPlace;
  MatrixTranslation(t, 1, 2, 3);
  MatrixScaling(s, 2, 3, 4);
  t.Multiply(product, s);  // translate, then scale: the translation row is scaled
  EXPECT_FLOAT_EQ(product.m[12], 2);
  EXPECT_FLOAT_EQ(product.m[13], 6);
  EXPECT_FLOAT_EQ(product.m[14], 12);
  inPlace.Copy(t);
  // The result overlaps an operand here, so Multiply must not overwrite elements it still has to
  // read.
  inPlace.Multiply(inPlace, s);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(inPlace.m[i], product.m[i]);
  Matrix4 other;
  other.Copy(s);
  t.Multiply(other, other);  // result may be the other operand too
  for (int i = 0; i < 16; ++i) EXPECT_EQ(other.m[i], product.m[i]);

  Matrix4 view;
  MatrixLookAt(view, Vector3{0, 0, -10}, Vector3{0, 0, 0}, Vector3{0, 1, 0});
  Matrix4 identityRotation;
  MatrixTranslation(identityRotation, 0, 0, 10);
  // Looking along +z with y up leaves the axes unrotated, so the view only moves the eye at z =
  // -10 to the origin.
  for (int i = 0; i < 16; ++i) EXPECT_FLOAT_EQ(view.m[i], identityRotation.m[i]) << i;

  Vector3 zero{0, 0, 0}, out{1, 1, 1};
  // A zero vector has no direction; the result is zero instead of a division by its length.
  Vec3Normalize(out, zero);
  EXPECT_EQ(out.x, 0);
  EXPECT_EQ(Vec3Length(zero), 0);
  Vector2 v{3, 4}, n;
  EXPECT_FLOAT_EQ(Vec2Length(v), 5);
  Vec2Normalize(n, v);
  EXPECT_FLOAT_EQ(n.x, 0.6f);
  EXPECT_FLOAT_EQ(Vec2Cross(Vector2{1, 0}, Vector2{0, 1}), 1);
  Vector3 c;
  Vec3Cross(c, Vector3{1, 0, 0}, Vector3{0, 1, 0});
  EXPECT_FLOAT_EQ(c.z, 1);
  EXPECT_FLOAT_EQ(Vec3Dot(Vector3{1, 2, 3}, Vector3{4, 5, 6}), 32);
}

TEST(Matrix, SameMatrixComparesAllSixteenFloatsExactly) {
  Matrix4 a, b;
  MatrixIdentity(a);
  MatrixIdentity(b);
  EXPECT_TRUE(IsSameMatrix(a, b));
  for (int i = 0; i < 16; ++i) {
    Matrix4 c = b;
    // The change is tiny but representable next to 1.0f, so a comparison with a looser tolerance
    // would fail this.
    c.m[i] += 1e-6f;
    EXPECT_FALSE(IsSameMatrix(a, c)) << i;
  }
  Matrix4 nan = a;
  nan.m[5] = std::numeric_limits<float>::quiet_NaN();
  EXPECT_FALSE(IsSameMatrix(nan, nan)) << "an unordered pair is not equal";
  Matrix4 negativeZero = a;
  negativeZero.m[1] = -0.0f;
  EXPECT_TRUE(IsSameMatrix(a, negativeZero)) << "the floats compare, not their bits";
}

}  // namespace

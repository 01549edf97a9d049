// D3DX math helpers against matrices worked out by hand.
#include <gtest/gtest.h>
#include <winsim/d3dx9.h>

#include <functional>

namespace {

// All 16 elements are compared within 1e-5, and a failure names its row and column.
void ExpectMatrixNear(const D3DXMATRIX& actual, const D3DXMATRIX& expected) {
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) EXPECT_NEAR(actual.m[i][j], expected.m[i][j], 1e-5f) << "at " << i << "," << j;
}

// In each case, make fills the matrix under test and expected is the hand-worked answer. The name
// becomes the test's suffix.
struct MatrixCase {
  const char* name;
  std::function<void(D3DXMATRIX*)> make;
  D3DXMATRIX expected;
};

// At a quarter turn, sin is 1 and cos is 0 only up to float rounding, which is why matrices are
// compared near and not equal.
const float kHalfPi = D3DX_PI / 2.0f;

}  // namespace

class MatrixHelpers : public ::testing::TestWithParam<MatrixCase> {};

TEST_P(MatrixHelpers, BuildTheExpectedMatrix) {
  D3DXMATRIX m;
  GetParam().make(&m);
  ExpectMatrixNear(m, GetParam().expected);
}

// D3DXMATRIX arguments run row by row, so the fourth row holds the translation; Translation(1, 2,
// 3) gives the row 1, 2, 3, 1.
INSTANTIATE_TEST_SUITE_P(
    Known, MatrixHelpers,
    ::testing::Values(
        MatrixCase{"Identity", [](D3DXMATRIX* m) { D3DXMatrixIdentity(m); },
                   D3DXMATRIX(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1)},
        MatrixCase{"Translation", [](D3DXMATRIX* m) { D3DXMatrixTranslation(m, 1, 2, 3); },
                   D3DXMATRIX(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1, 2, 3, 1)},
        MatrixCase{"Scaling", [](D3DXMATRIX* m) { D3DXMatrixScaling(m, 2, 3, 4); },
                   D3DXMATRIX(2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 4, 0, 0, 0, 0, 1)},
        MatrixCase{"RotationX", [](D3DXMATRIX* m) { D3DXMatrixRotationX(m, kHalfPi); },
                   D3DXMATRIX(1, 0, 0, 0, 0, 0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1)},
        MatrixCase{"RotationY", [](D3DXMATRIX* m) { D3DXMatrixRotationY(m, kHalfPi); },
                   D3DXMATRIX(0, 0, -1, 0, 0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 0, 1)},
        MatrixCase{"RotationZ", [](D3DXMATRIX* m) { D3DXMatrixRotationZ(m, kHalfPi); },
                   D3DXMATRIX(0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1)},
        MatrixCase{"LookAtLH",
                   [](D3DXMATRIX* m) {
                     // The eye is 5 back on -z, looking at the origin, so the axes stay as they
                     // are and the origin lies 5 ahead, giving a z translation of 5.
                     D3DXVECTOR3 eye(0, 0, -5), at(0, 0, 0), up(0, 1, 0);
                     D3DXMatrixLookAtLH(m, &eye, &at, &up);
                   },
                   D3DXMATRIX(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 5, 1)},
        MatrixCase{"LookAtLHFromTheSide",
                   [](D3DXMATRIX* m) {
                     // Looking down -x from x = 10, view x is world +z and view z is world -x. The
                     // origin then lies 10 ahead.
                     D3DXVECTOR3 eye(10, 0, 0), at(0, 0, 0), up(0, 1, 0);
                     D3DXMatrixLookAtLH(m, &eye, &at, &up);
                   },
                   D3DXMATRIX(0, 0, -1, 0, 0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 10, 1)},
        MatrixCase{"PerspectiveFovLH", [](D3DXMATRIX* m) { D3DXMatrixPerspectiveFovLH(m, kHalfPi, 2.0f, 1.0f, 101.0f); },
                   D3DXMATRIX(0.5f, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1.01f, 1, 0, 0, -1.01f, 0)},
        MatrixCase{"OrthoLH", [](D3DXMATRIX* m) { D3DXMatrixOrthoLH(m, 4.0f, 2.0f, 1.0f, 3.0f); },
                   D3DXMATRIX(0.5f, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0.5f, 0, 0, 0, -0.5f, 1)},
        MatrixCase{"Transpose",
                   [](D3DXMATRIX* m) {
                     D3DXMATRIX t(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16);
                     D3DXMatrixTranspose(m, &t);
                   },
                   D3DXMATRIX(1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15, 4, 8, 12, 16)},
        MatrixCase{"MultiplyAppliesLeftFirst",
                   [](D3DXMATRIX* m) {
                     D3DXMATRIX scale, move;
                     D3DXMatrixScaling(&scale, 2, 2, 2);
                     D3DXMatrixTranslation(&move, 1, 0, 0);
                     // Points are scaled first and moved after, so the translation stays 1 and is
                     // not doubled to 2.
                     D3DXMatrixMultiply(m, &scale, &move);
                   },
                   D3DXMATRIX(2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 1, 0, 0, 1)},
        MatrixCase{"InverseOfTranslatedRotation",
                   [](D3DXMATRIX* m) {
                     // The inverse moves back by (-1, -2, -3), then rotates by -pi/2, which sends
                     // (x, y) to (y, -x). That gives (-2, 1, -3).
                     D3DXMATRIX rotate, move, both;
                     D3DXMatrixRotationZ(&rotate, kHalfPi);
                     D3DXMatrixTranslation(&move, 1, 2, 3);
                     D3DXMatrixMultiply(&both, &rotate, &move);
                     D3DXMatrixInverse(m, nullptr, &both);
                   },
                   D3DXMATRIX(0, -1, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, -2, 1, -3, 1)}),
    [](const ::testing::TestParamInfo<MatrixCase>& info) { return std::string(info.param.name); });

TEST(MatrixInverse, ReportsTheDeterminantAndRefusesSingularMatrices) {
  D3DXMATRIX m(2, 0, 0, 0, 0, 4, 0, 0, 0, 0, 0.5f, 0, 1, 1, 1, 1), inverse, product;
  float determinant = 0;
  // The determinant is 2 * 4 * 0.5 = 4, and the call returns its output pointer on success.
  ASSERT_EQ(D3DXMatrixInverse(&inverse, &determinant, &m), &inverse);
  EXPECT_FLOAT_EQ(determinant, 4.0f);
  D3DXMatrixMultiply(&product, &m, &inverse);
  ExpectMatrixNear(product, D3DXMATRIX(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1));
  // The second row is twice the first, so the determinant is 0. Inverse then returns null but
  // still writes 0 to determinant.
  D3DXMATRIX singular(1, 2, 3, 4, 2, 4, 6, 8, 0, 0, 1, 0, 0, 0, 0, 1);
  EXPECT_EQ(D3DXMatrixInverse(&inverse, &determinant, &singular), nullptr);
  EXPECT_FLOAT_EQ(determinant, 0.0f);
  EXPECT_FLOAT_EQ(D3DXMatrixDeterminant(&m), 4.0f);
}

TEST(VectorHelpers, TransformCoordDividesByWAndTransformNormalIgnoresTranslation) {
  D3DXMATRIX projection;
  // Fov pi/2, aspect 1, near 1, far 101. A point at depth 101 divides by w = 101: on the far plane
  // z becomes 1, and x = 101 lands on the right edge at 1.
  D3DXMatrixPerspectiveFovLH(&projection, D3DX_PI / 2.0f, 1.0f, 1.0f, 101.0f);
  D3DXVECTOR3 far(0, 0, 101), out;
  D3DXVec3TransformCoord(&out, &far, &projection);
  EXPECT_NEAR(out.z, 1.0f, 1e-5f);
  D3DXVECTOR3 side(101, 0, 101);
  D3DXVec3TransformCoord(&out, &side, &projection);
  EXPECT_NEAR(out.x, 1.0f, 1e-5f);

  D3DXMATRIX move;
  D3DXMatrixTranslation(&move, 5, 6, 7);
  D3DXVECTOR3 normal(0, 1, 0);
  // TransformNormal treats w as 0, so the translation drops out.
  D3DXVec3TransformNormal(&out, &normal, &move);
  EXPECT_EQ(out, D3DXVECTOR3(0, 1, 0));
  D3DXVECTOR4 point(1, 1, 1, 1), moved;
  // With w = 1 the translation is added: (1, 1, 1) + (5, 6, 7) = (6, 7, 8).
  D3DXVec4Transform(&moved, &point, &move);
  EXPECT_EQ(moved, D3DXVECTOR4(6, 7, 8, 1));
}

TEST(VectorHelpers, DotCrossLengthAndNormalize) {
  D3DXVECTOR3 x(1, 0, 0), y(0, 1, 0), z;
  D3DXVec3Cross(&z, &x, &y);
  EXPECT_EQ(z, D3DXVECTOR3(0, 0, 1));
  EXPECT_FLOAT_EQ(D3DXVec3Dot(&x, &y), 0.0f);
  D3DXVECTOR3 v(3, 0, 4), unit;
  // A 3-4-5 triangle gives length 5, so the unit vector is 0.6, 0, 0.8.
  EXPECT_FLOAT_EQ(D3DXVec3Length(&v), 5.0f);
  D3DXVec3Normalize(&unit, &v);
  EXPECT_NEAR(unit.x, 0.6f, 1e-6f);
  EXPECT_NEAR(unit.z, 0.8f, 1e-6f);
  D3DXVECTOR3 zero(0, 0, 0);
  // A zero vector normalizes to zero.
  D3DXVec3Normalize(&unit, &zero);
  EXPECT_EQ(unit, zero);
}

TEST(MathTypes, OperatorsAndColourConversion) {
  D3DXMATRIX a(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1, 2, 3, 1);
  // Two translations add, so _41 = 1 + 1. operator() is zero-based, so (3, 2) is _43 = 3 + 3 = 6.
  D3DXMATRIX twice = a * a;
  EXPECT_FLOAT_EQ(twice._41, 2.0f);
  EXPECT_FLOAT_EQ(twice(3, 2), 6.0f);
  EXPECT_EQ((a * 2.0f)._11, 2.0f);
  D3DXVECTOR3 v = D3DXVECTOR3(1, 2, 3) * 2.0f - D3DXVECTOR3(1, 1, 1);
  EXPECT_EQ(v, D3DXVECTOR3(1, 3, 5));
  // Channels are in ARGB order: red 0xFF gives 1 and green 0x40 gives 64/255. Converting back to a
  // DWORD gives the same value.
  D3DXCOLOR colour(0x80FF4000);
  EXPECT_FLOAT_EQ(colour.r, 1.0f);
  EXPECT_NEAR(colour.g, 64.0f / 255.0f, 1e-6f);
  EXPECT_EQ(DWORD(colour), 0x80FF4000u);
  // Out-of-range components clamp: r 2 becomes 0xFF and g -1 becomes 0. b 0.5 rounds to 0x80 and a
  // 1 becomes 0xFF.
  EXPECT_EQ(DWORD(D3DXCOLOR(2.0f, -1.0f, 0.5f, 1.0f)), 0xFFFF0080u);
}

/*
 * Pins the math layer to hand-worked numbers: vectors, fast approximations, matrices, quaternions,
 * smoothing, line coordinates and the wave field. Results that must be exact are compared with
 * EXPECT_EQ or by bits, rounded ones through Near or EXPECT_NEAR. Many expected values are built
 * from other functions under test, above all the Alg_Rotation3DN family, so a fault there shows up
 * in matrix, quaternion and pose tests together. Tests that touch the global timer or the wave
 * field's frame counter set them explicitly.
 */
#include "engine/math/zAlgebra.h"

#include "engine/base/zTimer.h"

#include "mathtest.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>

using mathtest::Near;

namespace {
// The three world axes, each of unit length, as the N and Unit functions expect.
const zVEC3 kRight(1, 0, 0), kUp(0, 1, 0), kAt(0, 0, 1);
}

// ---- vectors ---------------------------------------------------------------------------

TEST(Vec3, ArithmeticAndCrossProduct) {
    // Small integers and halves have exact float forms, so these results can be compared without a
    // tolerance.
    const zVEC3 a(1, 2, 3), b(-4, 5, 0.5f);
    EXPECT_EQ(a + b, zVEC3(-3, 7, 3.5f));
    EXPECT_EQ(a - b, zVEC3(5, -3, 2.5f));
    EXPECT_EQ(-a, zVEC3(-1, -2, -3));
    EXPECT_EQ(a * 2, zVEC3(2, 4, 6));
    EXPECT_EQ(2 * a, zVEC3(2, 4, 6));
    EXPECT_EQ(a / 2, zVEC3(0.5f, 1, 1.5f));
    // Between two vectors * is the dot product, here 7.5, and ^ is the cross product. For a
    // product per component there is Alg_Prod.
    EXPECT_FLOAT_EQ(a * b, -4 + 10 + 1.5f);
    // a ^ b = (a.y b.z - a.z b.y, a.z b.x - a.x b.z, a.x b.y - a.y b.x)
    EXPECT_EQ(a ^ b, zVEC3(2 * 0.5f - 3 * 5, 3 * -4 - 1 * 0.5f, 1 * 5 - 2 * -4));
    EXPECT_EQ(kUp ^ kAt, kRight); // right = up x at
    EXPECT_FLOAT_EQ(a.Length2(), 14);
    EXPECT_NE(a, zVEC3(1, 2, 3.0001f));
}

// The rule is 15/16 of the largest component plus 3/8 of each other one, signs ignored. For (2,
// 0.5, -1.5) that is 1.875 + 0.75 = 2.625. These fractions are exact in binary, so EXPECT_EQ is
// fair. The result is only near the true length: (3, -4, 0) gives 4.875 instead of 5.
TEST(Vec3, LengthApproxIsTheFifteenSixteenthsRule) {
    struct Case {
        zVEC3 v;
        float expected;
    } cases[] = {
        {{3, -4, 0}, 4.875f}, // 4 * 15/16 + 3 * 3/8
        {{1, 1, 1}, 1.6875f}, // ties: the first largest counts as largest
        {{0, 0, -8}, 7.5f},   // no other components
        {{2, 0.5f, -1.5f}, 2.625f}, {{0, 0, 0}, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.v.LengthApprox(), c.expected) << c.v.GetString().ToChar();
}

TEST(Vec3, NormalizeForms) {
    zVEC3 v(0, 3, 4);
    EXPECT_TRUE(Near(v.Normalize(), zVEC3(0, 0.6f, 0.8f)));
    // Both the safe and the approximate form have to return a zero vector unchanged instead of
    // dividing by its length.
    zVEC3 zero;
    EXPECT_EQ(zero.NormalizeSafe(), zVEC3(0, 0, 0));
    zVEC3 z2;
    EXPECT_EQ(z2.NormalizeApprox(), zVEC3(0, 0, 0));
    zVEC3 w(10, 0, 0);
    EXPECT_NEAR(w.NormalizeApprox().x, 1.0f, 0.002f);
    // NormalizeSafe divides by the true length otherwise.
    zVEC3 s(0, 0, -2);
    EXPECT_EQ(s.NormalizeSafe(), zVEC3(0, 0, -1));
}

// Brackets the default tolerance between 0.0009 and 0.0011 and tries it in both directions. One
// component out of range is enough to fail.
TEST(Vec3, IsEqualEpsBoundary) {
    const zVEC3 a(1, 1, 1);
    EXPECT_TRUE(a.IsEqualEps(zVEC3(1.0009f, 0.9991f, 1)));
    EXPECT_FALSE(a.IsEqualEps(zVEC3(1, 1, 1.0011f)));
    EXPECT_FALSE(a.IsEqualEps(zVEC3(0.998f, 1, 1)));
}

TEST(Vec3, TextForms) {
    // Nine significant digits are printed because that is enough to read the same float back,
    // which the round trip below relies on.
    EXPECT_STREQ(zVEC3(1, -2.5f, 0.1f).GetString().ToChar(), " (1, -2.5, 0.100000001) ");
    EXPECT_STREQ(zVEC2(0.1f, 3).GetDescription().ToChar(), "0.100000001 3");
    zVEC2 v;
    EXPECT_TRUE(v.SetByDescription("0.100000001 3"));
    EXPECT_EQ(v, zVEC2(0.1f, 3));
    zVEC2 keep(7, 8);
    // A missing second number and an unreadable first one both fail, and neither leaves the vector
    // half written.
    EXPECT_FALSE(keep.SetByDescription("12"));
    EXPECT_FALSE(keep.SetByDescription("x 1"));
    EXPECT_EQ(keep, zVEC2(7, 8));
}

TEST(Vec, ComponentProducts) {
    EXPECT_EQ(Alg_Prod(zVEC3(1, 2, 3), zVEC3(4, -5, 0.5f)), zVEC3(4, -10, 1.5f));
    EXPECT_EQ(Alg_Prod(zVEC2(2, 3), zVEC2(-1, 4)), zVEC2(-2, 12));
}

// ---- Alg_* -----------------------------------------------------------------------------

TEST(Alg, SqrtInvApproxIsTheBitTrickWithOneNewtonStep) {
    // The bits pin the exact result, so a change of constant or of step count is noticed even if
    // the accuracy stays the same. The first three patterns differ only in the exponent: four
    // times the input halves the result, 0x3F7F910F to 0x3EFF910F. For input 1 the value is about
    // 0.9983, inside the 0.002 allowed below.
    struct Case {
        float x;
        std::uint32_t bits;
    } cases[] = {{1, 0x3F7F910F}, {4, 0x3EFF910F}, {0.25f, 0x3FFF910F}, {100, 0x3DCC7B79}};
    for (const Case& c : cases) {
        const float y = Alg_SqrtInvApprox(c.x);
        EXPECT_EQ(std::bit_cast<std::uint32_t>(y), c.bits) << c.x;
        EXPECT_NEAR(y * std::sqrt(c.x), 1.0f, 0.002f);
    }
}

// The end behind the plane slides along the line to z = 0 for its x and y and then gets z = 10. In
// the second case the crossing lies 3/4 of the way from a to b: x = 4 - 8 * 0.75 = -2, y = 8 *
// 0.75 = 6. An end exactly on z = 0 does not count as a change of sign.
TEST(Alg, ClipAtZ0MovesTheNegativeEndToZ10) {
    struct Case {
        zVEC3 a, b, ea, eb;
    } cases[] = {
        // a behind: a takes the crossing's x, y and z = 10
        {{0, 0, -10}, {10, 20, 10}, {5, 10, 10}, {10, 20, 10}},
        // b behind
        {{4, 0, 3}, {-4, 8, -1}, {4, 0, 3}, {-2, 6, 10}},
        // no strict sign change: unchanged
        {{1, 1, 0}, {2, 2, -5}, {1, 1, 0}, {2, 2, -5}},
        {{1, 1, 5}, {2, 2, 0}, {1, 1, 5}, {2, 2, 0}},
        {{1, 1, 3}, {2, 2, 3}, {1, 1, 3}, {2, 2, 3}},
        {{1, 1, -3}, {2, 2, -4}, {1, 1, -3}, {2, 2, -4}},
    };
    for (const Case& c : cases) {
        // Works on copies since the function changes both ends in place, and the originals are
        // needed for the failure text.
        zVEC3 a = c.a, b = c.b;
        Alg_ClipAtZ0(a, b);
        EXPECT_TRUE(Near(a, c.ea)) << c.a.GetString().ToChar();
        EXPECT_TRUE(Near(b, c.eb)) << c.b.GetString().ToChar();
    }
}

TEST(Alg, AnglesAndAzimuthElevation) {
    EXPECT_NEAR(Alg_AngleUnitRad(kRight, kUp), 1.5707964f, 1e-6f);
    EXPECT_NEAR(Alg_AngleUnitRad(kAt, kAt * 1.0000001f), 0, 1e-3f); // dot above 1 is clamped
    float azi, elev;
    // Azimuth is measured from the at axis towards the right axis, so right itself is a quarter
    // turn. Elevation is the angle above the horizontal plane: a unit y of 0.5 gives asin(0.5), or
    // 30 degrees.
    Alg_CalcAziElevUnit(kRight, azi, elev);
    EXPECT_NEAR(azi, 1.5707964f, 1e-6f);
    EXPECT_NEAR(elev, 0, 1e-6f);
    Alg_CalcAziElevUnit(zVEC3(0, 0.5f, 0.8660254f), azi, elev);
    EXPECT_NEAR(azi, 0, 1e-6f);
    EXPECT_NEAR(elev, 0.5235988f, 1e-5f);
    // This form takes a vector of any length. Pointing backwards gives an azimuth of half a turn,
    // and equal height and depth give 45 degrees.
    Alg_CalcAziElev(zVEC3(0, 10, -10), azi, elev);
    EXPECT_NEAR(azi, 3.1415927f, 1e-6f);
    EXPECT_NEAR(elev, 0.7853982f, 1e-6f);
}

// ---- matrices --------------------------------------------------------------------------

TEST(Mat4, ColumnsAreAxesAndTheRightFactorAppliesFirst) {
    // The product is read from the right: a point is first turned about up, then moved. at becomes
    // right, (1, 0, 0), and the move makes it (2, 2, 3). The other order would turn the
    // translation as well.
    zMAT4 m = Alg_Translation3D(zVEC3(1, 2, 3)) * Alg_Rotation3DN(kUp, 90);
    EXPECT_TRUE(Near(m * kAt, zVEC3(2, 2, 3)));            // rotated to the right, then moved
    EXPECT_TRUE(Near(m.Rotate(kAt), kRight));              // the 3x3 part only
    EXPECT_TRUE(Near(m.GetAtVector(), kRight));            // column 2
    EXPECT_TRUE(Near(m.GetTranslation(), zVEC3(1, 2, 3))); // column 3
    EXPECT_TRUE(Near(kRight * m, kAt));                    // row vector: the inverse rotation
    m.Translate(zVEC3(1, 1, 1));
    EXPECT_TRUE(Near(m.GetTranslation(), zVEC3(2, 3, 4)));
    // The setter stores the vector as given and does not normalise it. Indexing picks a row first,
    // so m[1].y is the y part of the up axis in column 1.
    m.SetUpVector(zVEC3(0, 2, 0));
    EXPECT_EQ(m[1].y, 2);
    EXPECT_EQ(zMAT4::s_identity, Alg_Identity3D());
    EXPECT_EQ(zMAT4::s_identity.Transpose(), zMAT4::s_identity);
}

// A quarter turn about each axis carries the second axis onto the third, which fixes the sign of
// all rotations. The forms with N take the axis as already unit length; the others accept scaled
// axes, here by 5 and by 0.1. Rad marks an angle in radians instead of degrees.
TEST(Mat4, RotationsFollowTheRightHandRule) {
    struct Case {
        zVEC3 axis, in, out;
    } cases[] = {
        {kUp, kAt, kRight},
        {kRight, kUp, kAt},
        {kAt, kRight, kUp},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(Near(Alg_Rotation3DN(c.axis, 90) * c.in, c.out));
        EXPECT_TRUE(Near(Alg_Rotation3D(c.axis * 5, 90) * c.in, c.out)); // normalises the axis
        EXPECT_TRUE(Near(Alg_Rotation3DNRad(c.axis, 1.5707964f) * c.in, c.out));
        EXPECT_TRUE(Near(Alg_Rotation3DRad(c.axis * 0.1f, 1.5707964f) * c.in, c.out));
    }
    EXPECT_TRUE(Near(Alg_Scaling3D(zVEC3(2, 3, 4)) * zVEC3(1, 1, 1), zVEC3(2, 3, 4)));
}

// The pose is tilted by 30 degrees first so that its own up axis differs from the world's.
// Otherwise a turn about the world axis would give the same 3x3 part and go unnoticed.
TEST(Mat4, PostRotateTurnsAboutTheOwnAxisAndKeepsTheTranslation) {
    zMAT4 pose = Alg_Translation3D(zVEC3(5, 6, 7)) * Alg_Rotation3DN(kRight, 30);
    const zMAT4 before = pose;
    pose.PostRotateY(45);
    EXPECT_TRUE(Near(pose, before * Alg_Rotation3DN(kUp, 45)));
    EXPECT_TRUE(Near(pose.GetTranslation(), zVEC3(5, 6, 7)));
    zMAT4 x = zMAT4::s_identity, z = zMAT4::s_identity;
    x.PostRotateX(90);
    z.PostRotateZ(90);
    EXPECT_TRUE(Near(x * kUp, kAt));
    EXPECT_TRUE(Near(z * kRight, kUp));
}

// For a pure rotation with translation the inverse is the transposed 3x3 part with -R^T t as its
// translation. That shortcut does not hold once a scale is involved, which is what the general
// Inverse is for.
TEST(Mat4, InverseLinTrafoUndoesARigidTransform) {
    const zMAT4 m = Alg_Translation3D(zVEC3(10, -4, 2)) * Alg_Rotation3D(zVEC3(1, 2, 3), 37);
    const zMAT4 inv = m.InverseLinTrafo();
    EXPECT_TRUE(Near(inv * m, zMAT4::s_identity));
    EXPECT_TRUE(Near(inv.GetTranslation(), -m.Transpose().Rotate(m.GetTranslation()))); // -R^T t
    EXPECT_TRUE(Near(inv * (m * zVEC3(1, 2, 3)), zVEC3(1, 2, 3), 1e-4f));
}

TEST(Mat4, GeneralInverseHandlesScale) {
    const zMAT4 m =
        Alg_Translation3D(zVEC3(1, 2, 3)) * Alg_Rotation3DN(kUp, 20) * Alg_Scaling3D(zVEC3(2, 0.5f, 4));
    // Starts as the opposite of the expected result, so a call that never writes the flag fails
    // the test.
    bool ok = false;
    const zMAT4 inv = m.Inverse(&ok);
    EXPECT_TRUE(ok);
    EXPECT_TRUE(Near(inv * m, zMAT4::s_identity));
    EXPECT_TRUE(Near(zInverseMatD(m, "test"), inv));
}

TEST(Mat4, SingularInverseIsReportedNotHalfReduced) {
    // Has to exist before the inversion, since only lines logged while it lives are collected.
    mathtest::LogCapture log;
    zMAT4 m = zMAT4::s_identity;
    m[2] = zVEC4(1, 0, 0, 0); // row 2 repeats row 0
    bool ok = true;
    // A singular matrix comes back as the identity with ok set to false, and the given name
    // appears in the log line, so callers can carry on with a usable matrix but have to check the
    // flag.
    const zMAT4 r = zInverseMatD(m, "UpdateTest", &ok);
    EXPECT_FALSE(ok);
    EXPECT_EQ(r, zMAT4::s_identity);
    EXPECT_TRUE(log.Contains(
        "C: cMath(InverseMatD): singular matrix; can't invert, called from function UpdateTest"));
    ok = true;
    EXPECT_EQ(zMAT4().Inverse(&ok), zMAT4::s_identity); // the zero matrix
    EXPECT_FALSE(ok);
}

// MakeOrthonormal keeps the direction of up, scales it to length 1 and rebuilds the other two axes
// around it so that right x up = at. The translation is not touched.
TEST(Mat4, OrthonormalityKeepsTheUpAxis) {
    zMAT4 m = zMAT4::s_identity;
    const zVEC3 up = zVEC3(0.3f, 1, 0.1f);
    m.SetUpVector(up);
    m.SetTranslation(zVEC3(9, 9, 9));
    EXPECT_FALSE(m.IsUpper3x3Orthonormal());
    m.MakeOrthonormal();
    EXPECT_TRUE(m.IsUpper3x3Orthonormal());
    EXPECT_TRUE(Near(m.GetUpVector(), zVEC3(up).Normalize()));
    EXPECT_TRUE(Near(m.GetRightVector() ^ m.GetUpVector(), m.GetAtVector()));
    EXPECT_TRUE(Near(m.GetTranslation(), zVEC3(9, 9, 9)));
    // At along up: the old right axis takes over.
    zMAT4 d = zMAT4::s_identity;
    // With at and up parallel their cross product is zero and gives no right axis, so the existing
    // right axis has to be used to rebuild at.
    d.SetAtVector(kUp);
    d.MakeOrthonormal();
    EXPECT_TRUE(d.IsUpper3x3Orthonormal());
    EXPECT_TRUE(Near(d.GetRightVector(), kRight));
}

// The scale stands on the right of the product and so acts on a point before the move. The
// translation stays (1, 2, 3); a scale on the left would turn it into (2, 6, 12).
TEST(Mat4, PreScaleScalesTheAxesOnly) {
    zMAT4 m = Alg_Translation3D(zVEC3(1, 2, 3));
    m.PreScale(zVEC3(2, 3, 4));
    EXPECT_TRUE(Near(m, Alg_Translation3D(zVEC3(1, 2, 3)) * Alg_Scaling3D(zVEC3(2, 3, 4))));
}

// The angles apply in the order z about at, x about right, y about up, which the product shows
// read from the right.
TEST(Mat4, EulerAnglesRoundTrip) {
    const zVEC3 cases[] = {{0, 0, 0}, {0.3f, -1.2f, 2.5f}, {-0.7f, 3.0f, -0.2f}, {1.5707964f, 0.4f, 0}};
    for (const zVEC3& e : cases) {
        zMAT4 m = zMAT4::s_identity;
        m.SetByEulerAngles(e);
        EXPECT_TRUE(Near(m, Alg_Rotation3DNRad(kUp, e.y) * Alg_Rotation3DNRad(kRight, e.x) *
                                Alg_Rotation3DNRad(kAt, e.z)));
        zMAT4 back = zMAT4::s_identity;
        // Compares the rebuilt matrix, not the angles. With x at a quarter turn, as in the last
        // case, y and z turn about the same line and many pairs give the same rotation.
        back.SetByEulerAngles(m.GetEulerAngles());
        EXPECT_TRUE(Near(back, m, 1e-4f)) << e.GetString().ToChar();
    }
}

// The determinant is 2 * 1 - 1 * 1 = 1. In the singular matrix the second vector is twice the
// first, so the determinant is 0 and the identity comes back. det still holds 1 before that call,
// which shows that it is written on failure too.
TEST(Mat3, InverseReportsTheDeterminant) {
    const zMAT3 m(zVEC3(2, 0, 1), zVEC3(0, 1, 0), zVEC3(1, 0, 1));
    float det = 0;
    const zMAT3 inv = m.Inverse(&det);
    EXPECT_FLOAT_EQ(det, 1);
    const zMAT3 p = inv * m;
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(Near(p[i], Alg_Identity2D()[i]));
    EXPECT_TRUE(Near(m * zVEC3(1, 2, 3), zVEC3(5, 2, 4)));
    EXPECT_TRUE(Near((2.0f * m)[0], zVEC3(4, 0, 2)));
    EXPECT_EQ(m.Transpose()[0], zVEC3(2, 0, 1));
    const zMAT3 singular(zVEC3(1, 2, 3), zVEC3(2, 4, 6), zVEC3(0, 1, 0));
    EXPECT_EQ(singular.Inverse(&det), zMAT3::s_identity);
    EXPECT_EQ(det, 0);
}

// Up is the world's up made perpendicular to the heading, and right follows as up x at. For (1, 1,
// 0) that gives up (-0.707, 0.707, 0) and right (0, 0, -1). A vertical heading leaves nothing of
// the world's up, so the world's at takes its place. The length of the direction does not matter.
TEST(Pose, HeadingGivesAnUprightPoseOfItsOwn) {
    struct Case {
        zVEC3 dir, at, up, right;
    } cases[] = {
        {{0, 0, 5}, kAt, kUp, kRight},
        {{1, 1, 0}, {0.70710677f, 0.70710677f, 0}, {-0.70710677f, 0.70710677f, 0}, {0, 0, -1}},
        {{0, -3, 0}, {0, -1, 0}, kAt, kRight}, // straight down: world at serves as up
        {{0, 2, 0}, kUp, kAt, {-1, 0, 0}},     // straight up
        {{0, 0, 0}, kAt, kUp, kRight},         // no direction: world at
    };
    for (const Case& c : cases) {
        const zMAT4 m = GetPoseOfHeading(zVEC3(1, 2, 3), c.dir);
        EXPECT_TRUE(Near(m.GetAtVector(), c.at)) << c.dir.GetString().ToChar();
        EXPECT_TRUE(Near(m.GetUpVector(), c.up)) << c.dir.GetString().ToChar();
        EXPECT_TRUE(Near(m.GetRightVector(), c.right)) << c.dir.GetString().ToChar();
        EXPECT_TRUE(Near(m.GetTranslation(), zVEC3(1, 2, 3)));
        EXPECT_EQ(m[3], zVEC4(0, 0, 0, 1));
    }
    // A later call does not touch an earlier result.
    const zMAT4 first = GetPoseOfHeading(zVEC3(), kAt);
    const zMAT4 copy = first;
    (void)GetPoseOfHeading(zVEC3(5, 5, 5), kRight);
    EXPECT_EQ(first, copy);
}

// ---- sine table ------------------------------------------------------------------------

TEST(SinTable, RoundsToMilliradiansAndWrapsAt6284) {
    // The angle is rounded to the nearest thousandth and used as an index into 6284 entries:
    // 0.0014 goes down to entry 1, 0.0016 up to entry 2. -10000 plus twice 6284 gives 2568.
    struct Case {
        float angle;
        double sample; // the table holds float(sin(sample))
    } cases[] = {
        {0, 0},           {0.0014f, 0.001},
        {0.0016f, 0.002}, {-0.001f, 6.283}, // negative wraps to the end of the table
        {6.284f, 0},                        // index 6284 wraps to 0
        {10.0f, 3.716},                     // 10000 mod 6284
        {-10.0f, 2.568},                    // -10000 mod 6284 made non-negative
    };
    for (const Case& c : cases)
        EXPECT_EQ(zSinApprox(c.angle), static_cast<float>(std::sin(c.sample))) << c.angle;
    // The cosine reads the sine table a quarter turn further on, at entry 1571.
    EXPECT_EQ(zCosApprox(0), static_cast<float>(std::sin(1.571)));
    float s, co;
    zSinCosApprox(0.5f, s, co);
    EXPECT_EQ(s, zSinApprox(0.5f));
    EXPECT_EQ(co, zCosApprox(0.5f));
    // NaN and infinity have no table index, and converting them to an integer would be undefined,
    // so both have to give 0.
    EXPECT_EQ(zSinApprox(std::nanf("")), 0);
    EXPECT_EQ(zSinApprox(INFINITY), 0);
    // Two errors add up here: rounding costs up to 0.5 milliradian, and each wrap uses 6284
    // instead of 6283.19, about 0.8 more. Within this range they stay below 0.002; far larger
    // angles wrap more often and drift further.
    for (float a = -7; a < 7; a += 0.37f)
        EXPECT_NEAR(zSinApprox(a), std::sin(a), 0.002f) << a;
}

// An S-shaped curve from 0 to 1 that passes through the middle at one half and lies below the
// straight line before it.
TEST(SinTable, SinusEase) {
    EXPECT_NEAR(zSinusEase(0), 0, 1e-6f);
    EXPECT_NEAR(zSinusEase(1), 1, 1e-6f);
    EXPECT_NEAR(zSinusEase(0.5f), 0.5f, 1e-3f);
    EXPECT_LT(zSinusEase(0.25f), 0.25f); // slow start
}

// ---- quaternions -----------------------------------------------------------------------

TEST(Quat, MatrixRoundTripAndPartialWrite) {
    // The trace of a rotation is 1 + 2 cos(angle), from 3 for the identity down to -1 at 180
    // degrees. There w is 0 and cannot be the divisor, so the conversion needs another component
    // to start from. The set covers both signs of the trace.
    const zMAT4 rots[] = {zMAT4::s_identity, Alg_Rotation3DN(kUp, 90),
                          Alg_Rotation3D(zVEC3(1, -2, 0.5f), 170), Alg_Rotation3D(zVEC3(0.2f, 1, 3), -100),
                          Alg_Rotation3DN(kRight, 180)};
    for (const zMAT4& r : rots) {
        zCQuat q;
        q.Matrix4ToQuat(r);
        EXPECT_NEAR(q.Dot(q), 1, 1e-5f);
        zMAT4 m = Alg_Translation3D(zVEC3(7, 8, 9));
        m[3] = zVEC4(0.5f, 0.5f, 0.5f, 2); // not part of the rotation: must stay
        // Overwrites the 3x3 part only, so a caller can refresh the rotation of a finished
        // transform without saving its position.
        q.QuatToMatrix4(m);
        zMAT4 expect = r;
        expect.SetTranslation(zVEC3(7, 8, 9));
        expect[3] = zVEC4(0.5f, 0.5f, 0.5f, 2);
        EXPECT_TRUE(Near(m, expect, 1e-5f));
    }
    zCQuat q;
    q.Matrix4ToQuat(Alg_Rotation3DN(kUp, 90));
    // A quaternion stores the half angle: a turn of 90 degrees about up gives sin 45 in y and cos
    // 45 in w.
    EXPECT_NEAR(q.y, 0.70710677f, 1e-6f);
    EXPECT_NEAR(q.w, 0.70710677f, 1e-6f);
}

TEST(Quat, SlerpEndsMidpointAndShortestArc) {
    zCQuat a, b, r, neg;
    b.Matrix4ToQuat(Alg_Rotation3DN(kUp, 90));
    neg = zCQuat(-b.x, -b.y, -b.z, -b.w);
    r.Slerp(0, a, b);
    EXPECT_EQ(r, a);
    r.Slerp(1, a, b);
    EXPECT_NEAR(r.Dot(b), 1, 1e-6f);
    zCQuat half;
    half.Matrix4ToQuat(Alg_Rotation3DN(kUp, 45));
    r.Slerp(0.5f, a, b);
    // A dot product of 1 between unit quaternions means equal components, so this also fixes the
    // sign.
    EXPECT_NEAR(r.Dot(half), 1, 1e-6f);
    // The blend has to flip one input when the dot product is negative. Without that the midpoint
    // would be a turn of -135 degrees instead of 45. Either sign of the result describes the same
    // rotation, hence the fabs.
    r.Slerp(0.5f, a, neg); // the same rotation written the other way round
    EXPECT_NEAR(std::fabs(r.Dot(half)), 1, 1e-6f);
    // Nearly opposite rotations (179.99 degrees apart) still give a unit quaternion.
    zCQuat far;
    far.Matrix4ToQuat(Alg_Rotation3DN(kUp, 179.99f));
    r.Slerp(0.5f, a, far);
    EXPECT_NEAR(r.Dot(r), 1, 1e-5f);
    // Equal inputs blend linearly without dividing by a zero sine.
    r.Slerp(0.3f, b, b);
    EXPECT_NEAR(r.Dot(b), 1, 1e-6f);
}

// For a and b the result has a length of about 0.79, so a caller that needs a rotation has to call
// Unit. For a and c the dot product is -1 and c is flipped onto a; without the flip the w would be
// 0.75 - 0.25 = 0.5.
TEST(Quat, LerpFlipsOnANegativeDotAndDoesNotNormalise) {
    const zCQuat a(0, 0, 0, 1), b(1, 0, 0, 0), c(0, 0, 0, -1);
    zCQuat r;
    r.Lerp(0.25f, a, b);
    EXPECT_EQ(r, zCQuat(0.25f, 0, 0, 0.75f));
    r.Lerp(0.25f, a, c);
    EXPECT_EQ(r, zCQuat(0, 0, 0, 1));
}

TEST(Quat, UnitAxisAngleEulerAndSquad) {
    zCQuat q(0, 3, 0, 4);
    q.Unit();
    EXPECT_EQ(q, zCQuat(0, 0.6f, 0, 0.8f));
    // Nothing can be scaled to length 1 here, so Unit falls back to the default quaternion.
    zCQuat zero(0, 0, 0, 0);
    zero.Unit();
    EXPECT_EQ(zero, zCQuat());
    zCQuat r;
    r.Matrix4ToQuat(Alg_Rotation3DN(kAt, 60));
    zVEC3 axis;
    float angle;
    r.QuatToAxisAngle(axis, angle);
    EXPECT_TRUE(Near(axis, kAt));
    EXPECT_NEAR(angle, 1.0471976f, 1e-5f);
    // A rotation by 0 has no axis of its own. The right axis is returned, so the caller still gets
    // a unit vector.
    zCQuat().QuatToAxisAngle(axis, angle);
    EXPECT_EQ(angle, 0);
    EXPECT_EQ(axis, kRight);
    // The x angle stays well away from a quarter turn, where y and z could not be told apart, so
    // the angles themselves can be compared.
    const zVEC3 e(0.2f, -0.9f, 1.1f);
    zCQuat fromEuler;
    fromEuler.EulerToQuat(e);
    zVEC3 back;
    fromEuler.QuatToEuler(back);
    EXPECT_TRUE(Near(back, e, 1e-4f));
    // Squad with the inner quaternions equal to the ends is a plain slerp.
    zCQuat s, l;
    s.Squad(0.3f, zCQuat(), r, zCQuat(), r);
    l.Slerp(0.3f, zCQuat(), r);
    EXPECT_NEAR(s.Dot(l), 1, 1e-5f);
}

// ---- smoothing -------------------------------------------------------------------------

TEST(Pose, SampleCountsFollowTheInertia) {
    // The pose is the mean of its last samples. SetPos fills all ten with the start value, so
    // after five updates the mean is (5 * 10 + 5 * 0) / 10 = 5, and after ten the start is gone.
    zCPose p;
    p.SetInertiaPos(0.2f); // int(1 + 49 * 0.2) = 10 samples
    p.SetPos(zVEC3(0, 0, 0));
    for (int i = 0; i < 5; ++i)
        p.UpdatePos(zVEC3(10, 0, 0));
    EXPECT_TRUE(Near(p.GetPos(), zVEC3(5, 0, 0)));
    for (int i = 0; i < 5; ++i)
        p.UpdatePos(zVEC3(10, 0, 0));
    EXPECT_TRUE(Near(p.GetPos(), zVEC3(10, 0, 0)));

    zCPose r;
    r.SetInertiaRot(0.02f); // int(1 + 99 * 0.02) = 2 samples
    // Fills both samples with the identity, so the first update gives the halfway turn of 45
    // degrees and the second the full 90.
    r.SetRot(zMAT4::s_identity);
    r.UpdateRot(Alg_Rotation3DN(kUp, 90));
    EXPECT_TRUE(Near(r.GetRotMat(), Alg_Rotation3DN(kUp, 45), 1e-5f));
    r.UpdateRot(Alg_Rotation3DN(kUp, 90));
    EXPECT_TRUE(Near(r.GetRotMat(), Alg_Rotation3DN(kUp, 90), 1e-5f));

    zCPose none; // no inertia: follows at once
    none.UpdatePose(Alg_Translation3D(zVEC3(1, 2, 3)) * Alg_Rotation3DN(kRight, 30));
    zMAT4 out = zMAT4::s_identity;
    none.GetPose(out);
    EXPECT_TRUE(Near(out, Alg_Translation3D(zVEC3(1, 2, 3)) * Alg_Rotation3DN(kRight, 30), 1e-5f));
    // The formula gives 1 - 245 = -244 samples, which is raised to one, so the pose follows
    // directly.
    none.SetInertiaPos(-5); // never fewer than one sample
    none.UpdatePos(zVEC3(4, 4, 4));
    EXPECT_TRUE(Near(none.GetPos(), zVEC3(4, 4, 4)));
}

TEST(ValueSmooth, FollowsTheStatedFilter) {
    zCValueSmooth s;
    EXPECT_EQ(s.smoothness, 2.0f);
    EXPECT_EQ(s.enabled, 1);
    float v = 1;
    s.Smooth(v, 0.1f); // d = 1: k = 0.1 / 0.05 * 5 / 2 = 5, (0 + 5) / 6
    EXPECT_FLOAT_EQ(v, 5.0f / 6.0f);
    EXPECT_EQ(s.lastInput, 1);
    // When disabled, the filter passes the value through and still records it as the last input,
    // but the smoothed value keeps its old state.
    s.enabled = 0;
    float w = 3;
    s.Smooth(w, 0.1f);
    EXPECT_EQ(w, 3);
    EXPECT_EQ(s.lastInput, 3);
    EXPECT_FLOAT_EQ(s.smoothedValue, 5.0f / 6.0f);
    // The one-argument form reads the timer's frame time.
    const float savedSecs = ztimer.frameTimeFloatSecs;
    ztimer.frameTimeFloatSecs = 0.1f;
    zCValueSmooth t;
    float x = 1;
    t.Smooth(x);
    ztimer.frameTimeFloatSecs = savedSecs;
    EXPECT_FLOAT_EQ(x, 5.0f / 6.0f);
}

// ---- lines and waves -------------------------------------------------------------------

TEST(Pluecker, ProductIsZeroForMeetingLines) {
    // Each line is built from a point and a direction. The product is 0 when two lines lie in one
    // plane: the x axis and the vertical through (5, 0, 0) meet there. For the skew line both
    // directions are unit length and perpendicular, so the product equals the distance of 1
    // between the lines.
    const zCPluecker x(zVEC3(0, 0, 0), kRight);
    const zCPluecker meets(zVEC3(5, 0, 0), kUp);
    const zCPluecker skew(zVEC3(0, 1, 0), kAt);
    EXPECT_EQ(x * meets, 0);
    EXPECT_EQ(x * skew, 1);
    // The moment m is point x direction, (2, 0, 0) here, so Length2 sums the squares of both
    // parts. Normalize divides both by the length of d alone, 2, and not by the length of all six
    // numbers.
    zCPluecker n(zVEC3(0, 1, 0), zVEC3(0, 0, 2));
    EXPECT_EQ(n.Length2(), 4 + 4);
    n.Normalize();
    EXPECT_EQ(n.d, kAt);
    EXPECT_EQ(n.m, kRight);
    n -= n;
    EXPECT_EQ(n.Length2(), 0);
    const zCPluecker cleared;
    EXPECT_EQ(cleared.Length2(), 0);
}

TEST(WaveField, PeriodicBoundedAndAnimatedBySpeed) {
    // The tables have to be built before the first wave is read. The frame counter is shared
    // static state, so it is set to a known value too.
    zCFFT::S_Init();
    zCFFT::S_SetFrameCtr(0);
    float lo = 1e9f, hi = -1e9f;
    // Samples one full period in both directions, 4 * 100, with steps that do not divide the grid
    // size, so the points do not keep falling on the same places in a cell.
    for (float x = 0; x < 400; x += 7)
        for (float y = 0; y < 400; y += 11) {
            const float h = zCFFT::S_CalcWave2D(x, y, 100, zTFFT_NORMAL);
            lo = std::min(lo, h);
            hi = std::max(hi, h);
        }
    EXPECT_GE(lo, -1.5f);
    EXPECT_LE(hi, 1.5f);
    EXPECT_GT(hi - lo, 0.5f); // there are waves
    // The field repeats every four grid sizes.
    EXPECT_NEAR(zCFFT::S_CalcWave2D(30, 50, 100, zTFFT_NORMAL),
                zCFFT::S_CalcWave2D(430, -350, 100, zTFFT_NORMAL), 1e-4f);
    const float still = zCFFT::S_CalcWave2D(30, 50, 100, zTFFT_NONE);
    const float moving = zCFFT::S_CalcWave2D(30, 50, 100, zTFFT_FAST);
    // The new counter must change the animated field and leave the one with no speed exactly as it
    // was, which is why that one is compared without a tolerance.
    zCFFT::S_SetFrameCtr(13);
    EXPECT_EQ(zCFFT::S_CalcWave2D(30, 50, 100, zTFFT_NONE), still);
    EXPECT_NE(zCFFT::S_CalcWave2D(30, 50, 100, zTFFT_FAST), moving);
    EXPECT_EQ(zCFFT::S_CalcWave2D(30, 50, 0, zTFFT_FAST), 0); // no grid, no wave
}

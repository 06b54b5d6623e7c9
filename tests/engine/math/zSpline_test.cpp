/*
 * Runs zCKBSpline from a key list to sampled results: which keys bound the curve, how time and arc
 * length map to positions, how the lerp modes orient the matrix, and who frees the keys. Most
 * tests build a Path, which allocates keys, hands them to the spline and samples it. Path keeps
 * its own array of the same key pointers, so a test can edit keys in place. GetCurrentSegment
 * reports on the latest interpolation, so it is read straight after the call it checks.
 */
#include "engine/math/zAlgebra.h"

#include "mathtest.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using mathtest::Near;

namespace {

// Keys at the given positions with times 0, 1, 2, ...; the spline owns them.
struct Path {
    // An empty times list gives key i the time i. A filled list is indexed without a check, so it
    // needs at least one entry per point.
    explicit Path(const std::vector<zVEC3>& points, std::vector<float> times = {}) {
        for (std::size_t i = 0; i < points.size(); ++i) {
            auto* k = new zCPositionKey;
            k->pos = points[i];
            k->time = times.empty() ? static_cast<float>(i) : times[i];
            keys.InsertEnd(k);
        }
        spline.Initialize(keys, 1);
    }
    // Starts from identity, so a spline that writes nothing would yield the origin instead of
    // leftover values. Sampling also moves the spline's current segment.
    zVEC3 PosAt(float t, zTSplLerpMode mode = zTSPL_LERP_PATH) {
        zMAT4 m = zMAT4::s_identity;
        spline.Interpolate0(t, m, mode);
        return m.GetTranslation();
    }
    zCArray<zCPositionKey*> keys;
    zCKBSpline spline;
};

} // namespace

TEST(KBSpline, RunsFromTheSecondToTheSecondToLastKey) {
    // Keys at times 0 to 4 leave two segments, 1 to 2 and 2 to 3. Time 1.5 is halfway between x =
    // 10 and x = 20, hence 15.
    Path p({{0, 0, 0}, {10, 0, 0}, {20, 0, 0}, {30, 0, 0}, {40, 0, 0}});
    EXPECT_EQ(p.spline.GetStartTime(), 1);
    EXPECT_EQ(p.spline.GetEndTime(), 3);
    // Even collinear keys give a straight, evenly paced curve.
    EXPECT_TRUE(Near(p.PosAt(1.5f), zVEC3(15, 0, 0), 1e-4f));
    EXPECT_EQ(p.spline.GetCurrentSegment(), 1);
    EXPECT_TRUE(Near(p.PosAt(2.5f), zVEC3(25, 0, 0), 1e-4f));
    EXPECT_EQ(p.spline.GetCurrentSegment(), 2);
    // Held at the ends.
    EXPECT_TRUE(Near(p.PosAt(-4), zVEC3(10, 0, 0)));
    EXPECT_TRUE(Near(p.PosAt(9), zVEC3(30, 0, 0)));
    EXPECT_NEAR(p.spline.GetLength(), 20, 1e-3f);
    EXPECT_NEAR(p.spline.Length(2), 10, 1e-3f);
    EXPECT_NEAR(p.spline.Length(3), p.spline.GetLength(), 1e-4f);
}

TEST(KBSpline, InterpolateNGoesByArcLength) {
    // Uneven key times: the parameter runs unevenly along the curve, the arc length does not.
    Path p({{0, 0, 0}, {10, 0, 0}, {20, 0, 0}, {30, 0, 0}, {40, 0, 0}}, {0, 1, 1.2f, 5, 6});
    zMAT4 m;
    // A quarter of the 20 units is 5, so x = 10 + 5 = 15. A quarter of the time span 1 to 5 would
    // be time 2, already in segment 2, so segment 1 shows that distance is used.
    p.spline.InterpolateN(0.25f, m, zTSPL_LERP_PATH);
    EXPECT_NEAR(m.GetTranslation().x, 15, 0.05f);
    EXPECT_EQ(p.spline.GetCurrentSegment(), 1);
    p.spline.InterpolateN(0.75f, m, zTSPL_LERP_PATH);
    EXPECT_NEAR(m.GetTranslation().x, 25, 0.05f);
    EXPECT_EQ(p.spline.GetCurrentSegment(), 2);
    p.spline.InterpolateN(1, m, zTSPL_LERP_PATH);
    EXPECT_TRUE(Near(m.GetTranslation(), zVEC3(30, 0, 0), 1e-3f));
    // The curve stays continuous across the unevenly timed key.
    EXPECT_TRUE(Near(p.PosAt(1.2f - 1e-4f), p.PosAt(1.2f + 1e-4f), 0.01f));
}

TEST(KBSpline, ArcLengthMatchesADensePolyline) {
    std::vector<zVEC3> pts;
    for (int i = 0; i < 14; ++i) {
        const float a = i * 0.5235988f; // 30 degrees
        pts.emplace_back(100 * std::cos(a), 20 * std::sin(3 * a), 100 * std::sin(a));
    }
    Path p(pts);
    double poly = 0;
    zVEC3 prev = p.PosAt(p.spline.GetStartTime());
    const int steps = 20000;
    for (int i = 1; i <= steps; ++i) {
        // Computed from i rather than accumulated, so rounding does not build up and the last step
        // lands on the end time.
        const float t =
            p.spline.GetStartTime() + (p.spline.GetEndTime() - p.spline.GetStartTime()) * i / steps;
        const zVEC3 q = p.PosAt(t);
        poly += (q - prev).Length();
        prev = q;
    }
    EXPECT_NEAR(p.spline.GetLength(), poly, poly * 1e-4);
    // Length grows with the parameter.
    float last = -1;
    // Starts before the first curve time, 1, and runs past the last, 12, where the length may stay
    // level; hence GE and not GT.
    for (float t = 0.5f; t < 13; t += 0.25f) {
        const float l = p.spline.Length(t);
        EXPECT_GE(l, last);
        last = l;
    }
}

TEST(KBSpline, RotationModes) {
    Path p({{0, 0, 0}, {0, 0, 0}, {10, 10, 0}, {20, 20, 0}, {20, 20, 0}});
    p.keys[1]->rot = zCQuat();
    p.keys[2]->rot.Matrix4ToQuat(Alg_Rotation3DN(zVEC3(0, 1, 0), 90));
    zMAT4 m;
    p.spline.Interpolate0(1.5f, m, zTSPL_LERP_PATH);
    const zVEC3 dir = zVEC3(1, 1, 0).Normalize();
    EXPECT_TRUE(Near(m.GetAtVector(), dir, 1e-3f));
    EXPECT_TRUE(m.IsUpper3x3Orthonormal());
    p.spline.Interpolate0(1.5f, m, zTSPL_LERP_PATH_IGNOREROLL);
    EXPECT_TRUE(Near(m.GetAtVector(), zVEC3(1, 0, 0), 1e-3f));
    EXPECT_TRUE(Near(m.GetUpVector(), zVEC3(0, 1, 0), 1e-3f));
    p.spline.Interpolate0(1.5f, m, zTSPL_LERP_PATH_ROT_SAMPLES);
    zMAT4 expect = Alg_Rotation3DN(zVEC3(0, 1, 0), 45);
    // Takes over the sampled position, so the comparison tests the rotation alone: halfway between
    // 0 and 90 degrees is 45.
    expect.SetTranslation(m.GetTranslation());
    EXPECT_TRUE(Near(m, expect, 1e-4f));
}

TEST(KBSpline, ChangedRebuildsAndSmallKeySetsHoldTheSecondKey) {
    Path p({{0, 0, 0}, {10, 0, 0}, {20, 0, 0}, {30, 0, 0}});
    EXPECT_NEAR(p.spline.GetLength(), 10, 1e-3f);
    p.keys[2]->pos = zVEC3(40, 0, 0);
    p.spline.Changed();
    // The one segment now runs from x = 10 to x = 40, so it cannot be shorter than 30.
    EXPECT_GT(p.spline.GetLength(), 25);

    Path few({{1, 1, 1}, {2, 2, 2}, {3, 3, 3}});
    EXPECT_EQ(few.spline.GetLength(), 0);
    EXPECT_TRUE(Near(few.PosAt(0.3f), zVEC3(2, 2, 2)));
    EXPECT_EQ(few.spline.GetCurrentSegment(), 1);
    zCKBSpline empty;
    // A position other than the origin tells an untouched matrix from one reset to identity.
    zMAT4 m = Alg_Translation3D(zVEC3(5, 5, 5));
    empty.Interpolate0(0, m, zTSPL_LERP_PATH);
    EXPECT_TRUE(Near(m.GetTranslation(), zVEC3(5, 5, 5))); // nothing to give: untouched
}

TEST(KBSpline, TerminateFreesOwnedKeysOnce) {
    zCArray<zCPositionKey*> keys;
    auto* shared = new zCPositionKey;
    keys.InsertEnd(shared);
    for (int i = 0; i < 3; ++i)
        keys.InsertEnd(new zCPositionKey);
    keys.InsertEnd(shared); // listed twice: deleted once (the sanitizer build checks)
    zCKBSpline s;
    s.Initialize(keys, 1);
    s.Terminate();
    EXPECT_EQ(s.GetNumKeys(), 0);
    EXPECT_EQ(s.GetLength(), 0);
    // Not owned: the keys survive.
    zCPositionKey k[4];
    zCArray<zCPositionKey*> borrowed;
    for (auto& key : k)
        borrowed.InsertEnd(&key);
    // Flag 0 leaves the keys with the caller; these live on the stack and must not be deleted.
    s.Initialize(borrowed, 0);
    s.Terminate();
    k[0].time = 1; // still alive
}

TEST(KBSpline, PositionKeyMatrixForm) {
    zCPositionKey k;
    EXPECT_EQ(k.time, 0);
    EXPECT_EQ(k.tension, 0);
    EXPECT_EQ(k.continuity, 0);
    EXPECT_EQ(k.bias, 0);
    const zMAT4 pose = Alg_Translation3D(zVEC3(1, 2, 3)) * Alg_Rotation3DN(zVEC3(0, 0, 1), 30);
    k.SetMat(pose);
    zMAT4 out = zMAT4::s_identity;
    k.GetMat(out);
    EXPECT_TRUE(Near(out, pose, 1e-5f));
}

TEST(KBSpline, DrawsItsSegments) {
    mathtest::RecordingLineSink sink;
    Path p({{0, 0, 0}, {10, 0, 0}, {20, 0, 0}, {30, 0, 0}, {40, 0, 0}});
    p.spline.Draw(GFX_WHITE, 0);
    EXPECT_EQ(sink.lines3d.size(), 32u); // 16 pieces for each of the two segments
    EXPECT_TRUE(Near(sink.lines3d.front().from, zVEC3(10, 0, 0)));
    EXPECT_TRUE(Near(sink.lines3d.back().to, zVEC3(30, 0, 0)));
    sink.lines3d.clear();
    p.spline.Draw(GFX_RED, 0.5f);
    // A step of 0.5 cuts each of the two segments into 1 / 0.5 = 2 pieces.
    EXPECT_EQ(sink.lines3d.size(), 4u);
    EXPECT_EQ(sink.lines3d[0].color, GFX_RED);
}

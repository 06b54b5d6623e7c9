/*
 * Pins down the results of the colour, plane, box and sphere types, chiefly at the boundaries
 * where touching, flat, empty or non-finite input decides the answer. Several tests run a table of
 * local Case rows through one call, so a new edge case is one more row. The binary tests feed
 * bytes written by SaveBIN back into LoadBIN, whole or damaged. The drawing tests count the lines
 * that reach a RecordingLineSink, which has to be alive when Draw is called.
 */
#include "engine/math/zTypes3D.h"

#include "mathtest.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>

using mathtest::Near;

namespace {
zTBBox3D Box(zVEC3 mins, zVEC3 maxs) {
    zTBBox3D b;
    b.mins = mins;
    b.maxs = maxs;
    return b;
}
} // namespace

TEST(Color, ByteOrderIsBlueGreenRedAlpha) {
    const zCOLOR c(0x11, 0x22, 0x33, 0x44); // red, green, blue, alpha
    unsigned char bytes[4];
    std::memcpy(bytes, &c, 4);
    EXPECT_EQ(bytes[0], 0x33);
    EXPECT_EQ(bytes[1], 0x22);
    EXPECT_EQ(bytes[2], 0x11);
    EXPECT_EQ(bytes[3], 0x44);
    // The bytes 33 22 11 44, read as a little-endian word, give 0x44112233, with alpha on top.
    EXPECT_EQ(c.GetDWord(), 0x44112233u);
    EXPECT_EQ(zCOLOR(0x44112233u), c);
    zCOLOR d = c;
    // SetRGB keeps the alpha: 0x44 is the 68 at the end of the description.
    d.SetRGB(1, 2, 3);
    EXPECT_EQ(d.GetDWord(), 0x44010203u);
    EXPECT_STREQ(d.GetDescription().ToChar(), "1 2 3 68");
    EXPECT_EQ(GFX_YELLOW.GetDWord(), 0xFFFFFF00u);
    EXPECT_EQ(GFX_RED.GetDWord(), 0xFFFF0000u);
    EXPECT_EQ(GFX_IVORY, zCOLOR(41, 36, 33, 255));
}

TEST(Plane, SignbitsAndPointClasses) {
    for (int mask = 0; mask < 8; ++mask) {
        // Bit 0 stands for x, bit 1 for y and bit 2 for z, set when that component is not
        // negative. Mask 5 gives (0.5, -0.5, 0.5).
        const zVEC3 n(mask & 1 ? 0.5f : -0.5f, mask & 2 ? 0.5f : -0.5f, mask & 4 ? 0.5f : -0.5f);
        EXPECT_EQ(zTPlane(0, n).CalcSignbits(), mask);
    }
    EXPECT_EQ(zTPlane(0, zVEC3(0, 0, 0)).CalcSignbits(), 7); // zero counts as >= 0
    const zTPlane p(10, zVEC3(0, 1, 0));
    // The plane is y = 10. The rows bracket two tolerances: the normal test accepts 0.0005 off the
    // plane but not 0.002, while the build test accepts 0.01 and rejects 0.6.
    struct Case {
        float y;
        zTPlaneClass normal, build;
    } cases[] = {
        {10.002f, zPLANE_INFRONT, zPLANE_ONPLANE}, {9.9995f, zPLANE_ONPLANE, zPLANE_ONPLANE},
        {9.99f, zPLANE_BEHIND, zPLANE_ONPLANE},    {10.6f, zPLANE_INFRONT, zPLANE_INFRONT},
        {9.4f, zPLANE_BEHIND, zPLANE_BEHIND},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(p.ClassifyPoint(zVEC3(3, c.y, 4)), c.normal) << c.y;
        EXPECT_EQ(p.ClassifyPointBSPBuild(zVEC3(3, c.y, 4)), c.build) << c.y;
    }
    zVEC3 o, up, right;
    zTPlane(5, zVEC3(1, 0, 0)).GetOriginUpRight(o, up, right);
    EXPECT_TRUE(Near(o, zVEC3(5, 0, 0)));
    EXPECT_NEAR(up * zVEC3(1, 0, 0), 0, 1e-6f);
    EXPECT_NEAR(right * zVEC3(1, 0, 0), 0, 1e-6f);
    EXPECT_NEAR(up * right, 0, 1e-6f);
    EXPECT_NEAR(right.Length(), 1, 1e-6f);
}

TEST(BBox3D, ClassifyToPlaneForEverySignMask) {
    const zTBBox3D box = Box({-1, -1, -1}, {1, 1, 1}); // corners at +-1
    for (int mask = 0; mask < 8; ++mask) {
        // Unnormalised diagonal normal: the farthest corner lies at 3, the nearest at -3.
        const zVEC3 n(mask & 1 ? 1.f : -1.f, mask & 2 ? 1.f : -1.f, mask & 4 ? 1.f : -1.f);
        // The corners project onto the normal between -3 and 3, and d is compared with those
        // extremes. The limits are not symmetric: d = -3 is in front, but d = 3 still spans.
        struct Case {
            float d;
            zTPlaneClass expect;
        } cases[] = {
            {-3.1f, zPLANE_INFRONT}, {-3, zPLANE_INFRONT}, // nearest corner on the plane: still in front
            {0, zPLANE_SPANNING},    {2.99f, zPLANE_SPANNING},
            {3, zPLANE_SPANNING}, // farthest corner on the plane: not behind
            {3.01f, zPLANE_BEHIND},
        };
        for (const Case& c : cases) {
            const zTPlane plane(c.d, n);
            EXPECT_EQ(box.ClassifyToPlane(plane, plane.CalcSignbits()), c.expect)
                << "mask " << mask << " d " << c.d;
        }
    }
    // The sign bits passed decide which corner counts as farthest.
    const zTPlane up(0.5f, zVEC3(0, 1, 0));
    EXPECT_EQ(box.ClassifyToPlane(up, up.CalcSignbits()), zPLANE_SPANNING);
    // Bits of 0 pick (-1, -1, -1) as the farthest corner; its value -1 is below 0.5, hence behind.
    // Callers must pass bits that match the plane.
    EXPECT_EQ(box.ClassifyToPlane(up, 0), zPLANE_BEHIND); // told the normal points down
}

TEST(BBox3D, SphereIntersectionSumsSquaredAxisDistances) {
    const zTBBox3D box = Box({0, 0, 0}, {10, 10, 10});
    // Only axes on which the centre lies outside the box add to the sum, and equality with the
    // squared radius counts as contact. At x = 13.1 the sum is 3.1 squared, 9.61, more than 9.
    struct Case {
        zVEC3 c;
        float r;
        int expect;
    } cases[] = {
        {{5, 5, 5}, 0.1f, 1},                           // inside
        {{13, 5, 5}, 3, 1},                             // touching a face
        {{13.1f, 5, 5}, 3, 0},    {{13, 14, 5}, 5, 1},  // edge region: 9 + 16 = 25
        {{13, 14, 5}, 4.99f, 0},  {{-1, -2, -2}, 3, 1}, // corner region: 1 + 4 + 4 = 9
        {{-1, -2, -2}, 2.99f, 0},
    };
    for (const Case& c : cases) {
        zTBSphere3D s;
        s.center = c.c;
        s.radius = c.r;
        EXPECT_EQ(box.IsIntersecting(s), c.expect) << c.c.GetString().ToChar() << c.r;
    }
}

TEST(BBox3D, GrowScaleMeasure) {
    zTBBox3D b;
    // Init leaves an inverted box, mins above maxs, so the first AddPoint sets both corners.
    b.Init();
    EXPECT_EQ(b.mins, zVEC3(3.4028235e38f, 3.4028235e38f, 3.4028235e38f));
    EXPECT_EQ(b.maxs, zVEC3(-3.4028235e38f, -3.4028235e38f, -3.4028235e38f));
    b.AddPoint({1, 2, 3});
    EXPECT_EQ(b.mins, zVEC3(1, 2, 3));
    EXPECT_EQ(b.maxs, zVEC3(1, 2, 3));
    b.CalcGreaterBBox3D(Box({-1, 2, 4}, {5, 2, 8}));
    EXPECT_EQ(b, Box({-1, 2, 3}, {5, 2, 8}));
    EXPECT_EQ(b.GetMinExtent(), 0);
    EXPECT_EQ(b.GetVolume(), 0);

    zTBBox3D s = Box({0, 0, 0}, {2, 4, 6});
    EXPECT_EQ(s.GetVolume(), 48);
    EXPECT_EQ(s.GetMinExtent(), 2);
    EXPECT_EQ(s.GetCenter(), zVEC3(1, 2, 3));
    // Scales about the centre (1, 2, 3): half sizes (1, 2, 3) double to (2, 4, 6). The next call
    // multiplies them per axis by (0.5, 1, 0), giving (1, 4, 0) around the same centre.
    s.Scale(2);
    EXPECT_EQ(s, Box({-1, -2, -3}, {3, 6, 9}));
    s.Scale(zVEC3(0.5f, 1, 0));
    EXPECT_EQ(s, Box({0, -2, 3}, {2, 6, 3}));

    zTBBox3D c = Box({0, 0, 0}, {10, 10, 10});
    c.ClipToBBox3D(Box({5, -5, 2}, {20, 5, 3}));
    EXPECT_EQ(c, Box({5, 0, 2}, {10, 5, 3}));

    zTBBox3D m;
    m.SetMaximumBox();
    EXPECT_EQ(m.mins.x, -FLT_MAX);
    EXPECT_EQ(m.maxs.z, FLT_MAX);

    // The corner order checked here is a bit mask: bit 0 takes x from maxs, bit 1 takes y, bit 2
    // takes z.
    zVEC3 corners[8];
    Box({0, 0, 0}, {1, 2, 3}).GetCornerPoints(corners);
    EXPECT_EQ(corners[0], zVEC3(0, 0, 0));
    EXPECT_EQ(corners[1], zVEC3(1, 0, 0));
    EXPECT_EQ(corners[2], zVEC3(0, 2, 0));
    EXPECT_EQ(corners[4], zVEC3(0, 0, 3));
    EXPECT_EQ(corners[7], zVEC3(1, 2, 3));
}

TEST(BBox3D, SphereIsHalfTheLargestSide) {
    // The radius is 6 / 2 = 3, but the corners are sqrt(1 + 9 + 4) = 3.74 from the centre, so this
    // sphere does not enclose the box.
    const zTBSphere3D s = Box({0, 0, 0}, {2, 6, 4}).GetSphere3D();
    EXPECT_EQ(s.center, zVEC3(1, 3, 2));
    EXPECT_EQ(s.radius, 3);
}

TEST(BBox3D, OverlapIsClosed) {
    const zTBBox3D a = Box({0, 0, 0}, {1, 1, 1});
    EXPECT_TRUE(a.IsIntersecting(Box({1, 0, 0}, {2, 1, 1}))); // touching face
    EXPECT_FALSE(a.IsIntersecting(Box({1.001f, 0, 0}, {2, 1, 1})));
    EXPECT_TRUE(a.IsTrivInLine({0, 0, 0}, {1, 1, 1}));
    EXPECT_FALSE(a.IsTrivInLine({0.5f, 0.5f, 0.5f}, {1.5f, 0.5f, 0.5f}));
    // s1 keeps its default centre, which these results take to be the origin; radii 1 + 2 just
    // reach the distance 3.
    zTBSphere3D s1, s2;
    s1.radius = 1;
    s2.center = zVEC3(3, 0, 0);
    s2.radius = 2;
    EXPECT_TRUE(s1.IsIntersecting(s2));
    s2.center.x = 3.01f;
    EXPECT_FALSE(s1.IsIntersecting(s2));
}

TEST(BBox3D, TransformGivesTheBoxAroundTheMovedCorners) {
    const zTBBox3D b = Box({0, 0, 0}, {2, 1, 1});
    // The rotation acts first: corner (2, 1, 1) turns to (1, 1, -2) and then moves to (11, 1, -2).
    const zTBBox3D r = b.Transform(Alg_Translation3D({10, 0, 0}) * Alg_Rotation3DN({0, 1, 0}, 90));
    EXPECT_TRUE(Near(r.mins, zVEC3(10, 0, -2)));
    EXPECT_TRUE(Near(r.maxs, zVEC3(11, 1, 0)));
    const zTBBox3D t = b.Transform(Alg_Rotation3DN({0, 0, 1}, 45));
    const float s = std::sqrt(0.5f);
    EXPECT_TRUE(Near(t.mins, zVEC3(-s, 0, 0), 1e-5f));
    EXPECT_TRUE(Near(t.maxs, zVEC3(2 * s, 3 * s, 1), 1e-5f));
    zTBBox3D empty;
    empty.Init();
    zTBBox3D out;
    empty.Transform(Alg_Translation3D({1, 1, 1}), out);
    // An empty box must stay inverted. Taking the extremes of its eight corners would turn it into
    // a huge valid box.
    EXPECT_GT(out.mins.x, out.maxs.x);
    // a box without extent, as a point object's, gives the moved point
    const zTBBox3D p = Box({1, -2, 0.5f}, {1, -2, 0.5f}).Transform(Alg_Translation3D({10, 0, 0}) *
                                                                   Alg_Rotation3DN({0, 1, 0}, 90));
    // Compared bit by bit, since Near would let a tiny extent through.
    EXPECT_EQ(std::memcmp(&p.mins, &p.maxs, sizeof(zVEC3)), 0);
    EXPECT_TRUE(Near(p.mins, zVEC3(10.5f, -2, -1), 1e-5f));
}

TEST(BBox3D, TraceRayFindsTheFirstPointOfTheSegment) {
    const zTBBox3D b = Box({0, 0, 0}, {10, 10, 10});
    // ray is the whole displacement, not a direction, so its length limits the hit. In the corner
    // row the ray passes y = 10 a quarter of the way along, before it reaches x = 0 at half.
    struct Case {
        zVEC3 start, ray;
        int hit;
        zVEC3 point;
    } cases[] = {
        {{-5, 5, 5}, {20, 0, 0}, 1, {0, 5, 5}},   {{5, 20, 5}, {0, -100, 0}, 1, {5, 10, 5}},
        {{5, 5, 5}, {100, 0, 0}, 1, {5, 5, 5}},   // start inside
        {{-5, 5, 5}, {4, 0, 0}, 0, {}},           // too short
        {{-5, 5, 5}, {5, 0, 0}, 1, {0, 5, 5}},    // ends on the face
        {{-5, 11, 5}, {20, 0, 0}, 0, {}},         // parallel outside the slab
        {{-5, 5, 5}, {10, 20, 0}, 0, {}},         // passes the corner
        {{-5, -5, 5}, {10, 10, 0}, 1, {0, 0, 5}}, // through the edge
    };
    for (const Case& c : cases) {
        zVEC3 hit;
        EXPECT_EQ(b.TraceRay(c.start, c.ray, hit), c.hit)
            << c.start.GetString().ToChar() << c.ray.GetString().ToChar();
        if (c.hit) {
            EXPECT_TRUE(Near(hit, c.point, 1e-4f));
        }
    }
}

TEST(BBox3D, SweepGivesTheTimeOfFirstContact) {
    const zTBBox3D mover = Box({0, 0, 0}, {1, 1, 1});
    const zTBBox3D wall = Box({5, -10, -10}, {6, 10, 10});
    float t = -1;
    // The gap from x = 1 to x = 5 is 4, half of the movement 8, so t is 0.5.
    EXPECT_TRUE(mover.IsIntersectingSweep({8, 0, 0}, wall, t));
    EXPECT_FLOAT_EQ(t, 0.5f);
    EXPECT_FALSE(mover.IsIntersectingSweep({3.9f, 0, 0}, wall, t));
    EXPECT_TRUE(mover.IsIntersectingSweep({4, 0, 0}, wall, t)); // touches at the end
    EXPECT_FLOAT_EQ(t, 1);
    EXPECT_FALSE(mover.IsIntersectingSweep({8, 30, 0}, wall, t)); // passes above
    // Nothing moves, yet the boxes overlap already, so contact is at time 0.
    EXPECT_TRUE(mover.IsIntersectingSweep({0, 0, 0}, Box({0.5f, 0.5f, 0.5f}, {2, 2, 2}), t));
    EXPECT_EQ(t, 0);
}

TEST(BBox3D, BinaryFormIs24LittleEndianBytes) {
    const zTBBox3D b = Box({1, -2, 0.5f}, {3, 4.25f, -0.0f});
    zCMemoryByteSink sink;
    b.SaveBIN(sink);
    const std::vector<std::uint8_t> expect = {
        0x00, 0x00, 0x80, 0x3F, 0x00, 0x00, 0x00, 0xC0, 0x00, 0x00, 0x00, 0x3F, // 1, -2, 0.5
        0x00, 0x00, 0x40, 0x40, 0x00, 0x00, 0x88, 0x40, 0x00, 0x00, 0x00, 0x80, // 3, 4.25, -0
    };
    // Comparing bytes also pins the sign of -0, which a float comparison treats as equal to 0.
    EXPECT_EQ(sink.bytes, expect);
    zTBBox3D back;
    zCMemoryByteSource src(sink.bytes);
    EXPECT_TRUE(back.LoadBIN(src));
    EXPECT_EQ(back, b);
    EXPECT_EQ(src.GetRemaining(), 0u);
}

TEST(BBox3D, LoadRefusesShortOrNonFiniteData) {
    mathtest::LogCapture log;
    const zTBBox3D keep = Box({1, 1, 1}, {2, 2, 2});
    zCMemoryByteSink sink;
    keep.SaveBIN(sink);
    std::vector<std::uint8_t> shortData(sink.bytes.begin(), sink.bytes.end() - 1);
    // b starts as a copy of keep, so the checks after each failed load show that no partial data
    // was written.
    zTBBox3D b = keep;
    zCMemoryByteSource s1(shortData);
    EXPECT_FALSE(b.LoadBIN(s1));
    EXPECT_EQ(b, keep);
    EXPECT_TRUE(log.Contains("truncated"));
    std::vector<std::uint8_t> nan = sink.bytes;
    nan[8] = 0xC0, nan[9] = 0xFF, nan[10] = 0xFF, nan[11] = 0x7F; // mins.z = NaN
    zCMemoryByteSource s2(nan);
    EXPECT_FALSE(b.LoadBIN(s2));
    EXPECT_EQ(b, keep);
    // The empty box is finite and loads.
    zTBBox3D empty;
    empty.Init();
    zCMemoryByteSink es;
    empty.SaveBIN(es);
    zCMemoryByteSource s3(es.bytes);
    EXPECT_TRUE(b.LoadBIN(s3));
    EXPECT_EQ(b, empty);
}

TEST(BBox3D, DescriptionAndDrawing) {
    const zTBBox3D b = Box({0, 0, 0}, {1, 2, 3});
    EXPECT_STREQ(b.GetDescription().ToChar(), " (0, 0, 0)  (1, 2, 3) ");
    {
        // The block ends the sink's life, so the last Draw below runs without one.
        mathtest::RecordingLineSink sink;
        b.Draw(GFX_YELLOW);
        ASSERT_EQ(sink.lines3d.size(), 12u);
        float total = 0;
        for (const auto& l : sink.lines3d) {
            total += (l.to - l.from).Length();
            EXPECT_EQ(l.color, GFX_YELLOW);
        }
        // A box has four edges along each axis, so the sum is 24; a diagonal among the lines would
        // change it.
        EXPECT_FLOAT_EQ(total, 4 * (1 + 2 + 3));
    }
    b.Draw(GFX_RED); // no sink: nothing happens
}

TEST(BBox2D, ClassifyClipDraw) {
    zTBBox2D a;
    a.mins = {0, 0};
    a.maxs = {10, 10};
    // Results describe o as seen from a: 0 is inside, 1 disjoint, 2 overlapping or touching.
    struct Case {
        zVEC2 mins, maxs;
        int expect;
    } cases[] = {
        {{2, 2}, {5, 5}, 0},      // inside
        {{0, 0}, {10, 10}, 0},    // equal counts as inside
        {{5, 5}, {15, 15}, 2},    // overlapping
        {{10, 0}, {12, 5}, 2},    // touching is not disjoint
        {{10.5f, 0}, {12, 5}, 1}, // beyond on x
        {{0, -5}, {5, -0.5f}, 1}, // beyond on y
    };
    for (const Case& c : cases) {
        zTBBox2D o;
        o.mins = c.mins;
        o.maxs = c.maxs;
        EXPECT_EQ(a.Classify(o), c.expect) << c.mins.x << "," << c.mins.y;
    }
    zTBBox2D o;
    o.mins = {5, -5};
    o.maxs = {20, 5};
    zTBBox2D clip = a;
    clip.ClipToBBox2D(o);
    EXPECT_EQ(clip.mins, zVEC2(5, 0));
    EXPECT_EQ(clip.maxs, zVEC2(10, 5));
    mathtest::RecordingLineSink sink;
    clip.Draw(GFX_GREEN);
    // ASSERT stops the test on a wrong count, since the lines below index the list.
    ASSERT_EQ(sink.lines2d.size(), 4u);
    EXPECT_EQ(sink.lines2d[0].x1, 5);
    EXPECT_EQ(sink.lines2d[0].x2, 10);
    EXPECT_EQ(sink.lines2d[1].y2, 5);
}

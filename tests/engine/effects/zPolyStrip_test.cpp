// Poly strips: the slot ring, smart adds, visible fractions, camera alignment, fading and
// death of old segments, the height clip, and the generated bolt and circle.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/base/zRandom.h"
#include "engine/effects/zPolyStrip.h"
#include "engine/mesh/zMaterial.h"
#include "engine/mesh/render/z3d.h"
#include "tests/engine/effects/strip_support.h"

namespace {

using striptest::StripTest;

// A fresh strip without slots for each test; AllocateResources has to come before segments are
// added. What is drawn lands in rec.drawn, which keeps growing until a test clears it.
struct PolyStripTest : StripTest {
    zCPolyStrip* strip = nullptr;
    void SetUp() override {
        StripTest::SetUp();
        strip = new zCPolyStrip;
    }
    void TearDown() override {
        strip->Release();
        StripTest::TearDown();
    }
    // Segments across x at depth 500, spaced 10 apart, edges 5 above and below.
    void AddAlongX(int n) {
        for (int i = 0; i < n; ++i)
            strip->AddSegment(zVEC3(10.0f * i, -5, 500), zVEC3(10.0f * i, 5, 500));
    }
    // Renders the strip once and returns Render's result. Fading and the removal of dead segments
    // happen in this call too, so drawing twice is not the same as drawing once.
    int Draw(int clipFlags = 0) {
        zTRenderContext ctx;
        ctx.clipFlags = clipFlags;
        return strip->Render(ctx);
    }
};

// Compares axis by axis. An eps of 0 demands exact equality, which the lightning test uses for its
// end points.
void ExpectNear(const zVEC3& a, const zVEC3& b, float eps = 1e-3f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

TEST_F(PolyStripTest, RingFillsUpAndIgnoresAddsWhenFull) {
    strip->AllocateResources(3);
    AddAlongX(4);
    // The fourth segment, at x = 30, is dropped: the newest stays at x = 20. The box is built from
    // the centres and not the edges, so its y stays 0 although the edges lie at -5 and 5.
    EXPECT_EQ(strip->numUsed, 3);
    EXPECT_EQ(strip->lastSlot, 2);
    ExpectNear(strip->centerList[2], zVEC3(20, 0, 500));
    ExpectNear(strip->bbox.mins, zVEC3(0, 0, 500));
    ExpectNear(strip->bbox.maxs, zVEC3(20, 0, 500));
    // polygon corners: slot i's two edges, then slot i+1's in reverse; the last closes the ring
    zCPolygon& last = strip->polyList[2];
    EXPECT_EQ(last.vertex[0], &strip->vertexList[4]);
    EXPECT_EQ(last.vertex[2], &strip->vertexList[1]);
    EXPECT_EQ(last.vertex[3], &strip->vertexList[0]);
    EXPECT_EQ(last.GetMaterial(), strip->GetMaterial());
    EXPECT_EQ(strip->GetMaterial()->alphaFunc, zRND_ALPHA_FUNC_ADD);
}

TEST_F(PolyStripTest, EmptyAndSingleSegmentStripsDrawNothing) {
    strip->AllocateResources(4);
    EXPECT_EQ(Draw(), 0);
    strip->AddSegment(zVEC3(0, -5, 500), zVEC3(0, 5, 500));
    // Render returns 0 only for an empty strip. One segment counts as drawn although there is no
    // second to span a polygon to; with three there are two polygons.
    EXPECT_EQ(Draw(), 1);
    EXPECT_TRUE(rec.drawn.empty());
    AddAlongX(2);
    EXPECT_EQ(Draw(), 1);
    EXPECT_EQ(rec.drawn.size(), 2u);
}

// A new segment that continues the current direction moves the newest one instead of using up a
// slot. The cases place the turn that counts as a bend between 3 and 10 degrees.
TEST_F(PolyStripTest, SmartAddReplacesSegmentsInLineAndAddsAtBends) {
    struct Case {
        float degrees;
        int expectUsed;
    } cases[] = {{0, 3}, {3, 3}, {10, 4}, {90, 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.degrees);
        strip->FreeResources();
        // The slot that the direction is measured from is put back by hand, so that a case does
        // not start with the direction of the one before.
        strip->dirSlot = -1;
        strip->AllocateResources(8);
        for (int i = 0; i < 3; ++i)
            strip->AddSegmentSmart(zVEC3(10.0f * i, -1, 0), zVEC3(10.0f * i, 1, 0));
        // the first two are always added; the third is straight ahead and replaces the second
        ASSERT_EQ(strip->numUsed, 2);
        // A plain add always takes a new slot, which makes three used slots. The smart add below
        // then either stays at 3 or goes to 4.
        strip->AddSegment(zVEC3(30, -1, 0), zVEC3(30, 1, 0));
        const float r = c.degrees * 3.14159265f / 180.0f;
        // Ten units on from the last centre, turned by the angle: at 10 degrees this is (39.85, 0,
        // 1.74).
        const zVEC3 p(30 + 10 * std::cos(r), 0, 10 * std::sin(r));
        strip->AddSegmentSmart(p - zVEC3(0, 1, 0), p + zVEC3(0, 1, 0));
        EXPECT_EQ(strip->numUsed, c.expectUsed);
        // Holds in both outcomes, since replacing and adding each leave the new point as the
        // newest segment.
        ExpectNear(strip->centerList[strip->lastSlot], p);
    }
}

// The fractions are multiplied by the slot count. With 8 slots, 0.3 gives 2.4: start at slot 2,
// pulled in by 0.4. 0.6 gives 4.8: end at slot 5, pulled back by 0.2. Slots 2 to 5 are used and
// span 3 polygons. In the full ring the first slot counts twice, so 11 slots give 12 used and 11
// polygons.
TEST_F(PolyStripTest, VisibleSegmentsPickRingPositions) {
    struct Case {
        int slots;
        float start, end;
        int first, last, used;
        float firstFraction, lastFraction;
        int polys;
    } cases[] = {
        // the whole ring including the polygon that closes it
        {11, 0, 0, 0, 0, 12, 0, 1, 11},
        {8, 0.25f, 0.75f, 2, 6, 5, 0, 1, 4},
        {8, 0.3f, 0.6f, 2, 5, 4, 0.4f, 0.2f, 3},
        // wraps past the end of the ring
        {8, 0.75f, 0.125f, 6, 1, 4, 0, 1, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.slots << " " << c.start << ".." << c.end);
        strip->FreeResources();
        strip->AllocateResources(c.slots);
        AddAlongX(c.slots);
        strip->SetVisibleSegments(c.start, c.end);
        EXPECT_EQ(strip->firstSlot, c.first);
        EXPECT_EQ(strip->lastSlot, c.last);
        EXPECT_EQ(strip->numUsed, c.used);
        EXPECT_NEAR(strip->firstFraction, c.firstFraction, 1e-4f);
        EXPECT_NEAR(strip->lastFraction, c.lastFraction, 1e-4f);
        // The recorder collects over all cases, so it is emptied before the polygons of this one
        // are counted.
        rec.drawn.clear();
        EXPECT_EQ(Draw(), 1);
        EXPECT_EQ(int(rec.drawn.size()), c.polys);
    }
}

// With a spacing of 10, a first fraction of 0.5 moves the start from 0 to 5, and a last fraction
// of 0.25 moves the end from 30 back to 27.5. The strip's own vertices keep their places;
// otherwise the ends would creep inwards with each drawing.
TEST_F(PolyStripTest, FractionsPullTheEndsForOneDrawingOnly) {
    strip->AllocateResources(4);
    AddAlongX(4);
    strip->firstFraction = 0.5f;
    strip->lastFraction = 0.25f;
    Draw();
    ASSERT_EQ(rec.drawn.size(), 3u);
    ExpectNear(rec.drawn[0].pos[0], zVEC3(5, -5, 500));     // oldest: halfway to the next
    ExpectNear(rec.drawn[2].pos[3], zVEC3(27.5f, -5, 500)); // newest: a quarter back
    ExpectNear(strip->vertexList[0].position, zVEC3(0, -5, 500));
    ExpectNear(strip->vertexList[6].position, zVEC3(30, -5, 500));
}

TEST_F(PolyStripTest, CornerAlphasFollowSlotsAndMaterialAlpha) {
    strip->AllocateResources(4);
    AddAlongX(3);
    strip->UpdateSegmentAlpha(0, 200);
    // Slot -1 stands for the newest segment, here slot 2.
    strip->UpdateSegmentAlpha(-1, 100);
    strip->GetMaterial()->color.alpha = 128;
    Draw();
    ASSERT_EQ(rec.drawn.size(), 2u);
    // Each corner gets its slot's alpha scaled by the material's: 200 x 128 / 255 = 100, 255 x 128
    // / 255 = 128 and 100 x 128 / 255 = 50. The first two corners belong to the older slot, the
    // last two to the newer one.
    EXPECT_EQ(rec.drawn[0].alpha, (std::vector<int>{100, 100, 128, 128}));
    EXPECT_EQ(rec.drawn[1].alpha, (std::vector<int>{128, 128, 50, 50}));
}

TEST_F(PolyStripTest, FadedSegmentsDieAtTheFirstNegativeRoundedAlpha) {
    strip->AllocateResources(4);
    AddAlongX(2);
    // Each drawing takes 0.25 x 10 = 2.5 off, so 255 lasts 102 drawings down to exactly 0. The
    // 103rd goes below zero and both segments die, after which the strip counts as empty.
    strip->alphaFadeSpeed = 0.25f;
    ztimer.frameTimeFloat = 10;
    for (int i = 0; i < 102; ++i)
        Draw(); // 1020 ms: alpha exactly 0, still alive
    EXPECT_EQ(strip->numUsed, 2);
    EXPECT_FLOAT_EQ(strip->alphaList[1], 0);
    Draw();
    EXPECT_EQ(strip->numUsed, 0);
    EXPECT_EQ(Draw(), 0);
}

TEST_F(PolyStripTest, DeadOldSegmentsMoveTheRingStart) {
    strip->AllocateResources(4);
    AddAlongX(4);
    // One drawing takes off 20, so the alphas 5 and 10 fall below zero while the other two stay at
    // 235.
    strip->alphaFadeSpeed = 1;
    ztimer.frameTimeFloat = 20;
    strip->UpdateSegmentAlpha(0, 5);
    strip->UpdateSegmentAlpha(1, 10);
    Draw();
    // the newer of the two dead slots becomes the start
    EXPECT_EQ(strip->firstSlot, 1);
    EXPECT_EQ(strip->numUsed, 3);
    EXPECT_EQ(strip->lastSlot, 3);
}

TEST_F(PolyStripTest, NewAlphaFadesPerDrawing) {
    strip->AllocateResources(4);
    strip->newAlphaFadeSpeed = 2;
    ztimer.frameTimeFloat = 100;
    AddAlongX(2);
    Draw();
    // 255 - 2 x 100 = 55. The next drawing would give -145, and the value stops at 0.
    EXPECT_FLOAT_EQ(strip->newAlpha, 55);
    Draw();
    EXPECT_FLOAT_EQ(strip->newAlpha, 0);
}

// Only the slot where a polygon starts is tested. Slot 1 lies at -100, below the limit of -50, so
// the polygon from 1 to 2 is left out, while the one from 0 to 1 is still drawn although it ends
// down there.
TEST_F(PolyStripTest, PolygonsStartingBelowTheHeightAreSkipped) {
    strip->AllocateResources(4);
    for (int i = 0; i < 4; ++i) {
        const float y = i == 1 ? -100.0f : 0.0f;
        strip->AddSegment(zVEC3(10.0f * i, y, 500), zVEC3(10.0f * i, y + 10, 500));
    }
    strip->clipBelowHeight = 1;
    strip->minHeight = -50;
    Draw();
    ASSERT_EQ(rec.drawn.size(), 2u);
    ExpectNear(rec.drawn[1].pos[0], zVEC3(20, 0, 500));
}

TEST_F(PolyStripTest, FrustumClipDropsAStripBehindTheCamera) {
    strip->AllocateResources(4);
    for (int i = 0; i < 3; ++i)
        strip->AddSegment(zVEC3(10.0f * i, -5, -500), zVEC3(10.0f * i, 5, -500));
    // 63 sets the six lowest clip bits, where Draw otherwise passes 0. Render still returns 1, so
    // only the empty recorder shows that the strip was dropped.
    EXPECT_EQ(Draw(63), 1);
    EXPECT_TRUE(rec.drawn.empty());
}

// Strip mode takes one direction for all slots, from the first centre to the last: along (10, 10)
// the side is (-1, 1) scaled to length 3, or 2.1213 per axis. Segment mode takes each slot's own
// direction to the next; the last slot has no next one and repeats the side before it.
TEST_F(PolyStripTest, CameraAlignmentSetsEdgesAcrossTheViewAndTheStrip) {
    // The camera looks along +z; segments run along x with a bend up in y at the end.
    const zVEC3 centres[] = {{0, 0, 500}, {10, 0, 500}, {10, 10, 500}};
    struct Case {
        int mode;
        zVEC3 side[3]; // expected vertex 2i+1 - centre
    } cases[] = {
        {zCPolyStrip::zALIGN_STRIP, {{-2.1213f, 2.1213f, 0}, {-2.1213f, 2.1213f, 0}, {-2.1213f, 2.1213f, 0}}},
        {zCPolyStrip::zALIGN_SEGMENT, {{0, -3, 0}, {3, 0, 0}, {3, 0, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        strip->FreeResources();
        strip->AllocateResources(4);
        strip->halfWidth = 3;
        strip->alignMode = c.mode;
        for (const zVEC3& p : centres)
            strip->AddSegment(p);
        // The segments were added as centres only. Their edges are laid out during drawing, when
        // the view is known, so the vertices can be checked only after this.
        Draw();
        for (int i = 0; i < 3; ++i) {
            ExpectNear(strip->vertexList[2 * i + 1].position - centres[i], c.side[i]);
            ExpectNear(strip->vertexList[2 * i].position - centres[i], c.side[i] * -1.0f);
        }
    }
}

// The bolt is made by halving, which needs a power of two plus one slots. Counts that do not fit
// use the largest such number below them: 10 and 16 both use 9. A single slot holds just the
// start.
TEST_F(PolyStripTest, LightningFillsWhatItCanAndEndsAtTheTarget) {
    struct Case {
        int slots;
        int used;
    } cases[] = {{9, 9}, {17, 17}, {3, 3}, {2, 2}, {10, 9}, {16, 9}, {1, 1}};
    const zVEC3 start(0, 0, 0), end(800, 100, -50);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.slots);
        zSRand(7);
        strip->FreeResources();
        strip->AllocateResources(c.slots);
        strip->GenerateCPLightning0(start, end, 0.2f);
        EXPECT_EQ(strip->numUsed, c.used);
        EXPECT_EQ(strip->firstSlot, 0);
        EXPECT_EQ(strip->lastSlot, c.used - 1);
        ExpectNear(strip->centerList[0], start, 0);
        if (c.used > 1) {
            ExpectNear(strip->centerList[c.used - 1], end, 0);
            // displaced midpoints stay within the spread of the length estimate
            for (int i = 1; i < c.used - 1; ++i) {
                const zVEC3 onLine = start + (end - start) * (float(i) / float(c.used - 1));
                // The limit comes to 612 units, a coarse bound against runaway displacement rather
                // than a check of the shape.
                EXPECT_LT((strip->centerList[i] - onLine).Length(), 0.2f * 850 * 2 * 1.8f);
            }
        }
        // The loop runs over all slots, including those the bolt left unused.
        for (int i = 0; i < c.slots; ++i)
            EXPECT_EQ(strip->alphaList[i], 255);
    }
}

TEST_F(PolyStripTest, LightningWithoutSpreadIsTheStraightLine) {
    strip->AllocateResources(9);
    strip->GenerateCPLightning0(zVEC3(0, 0, 0), zVEC3(80, 0, 0), 0);
    // Nine slots make eight steps over 80 units, so without displacement the halving must land on
    // multiples of 10.
    for (int i = 0; i < 9; ++i)
        ExpectNear(strip->centerList[i], zVEC3(10.0f * i, 0, 0));
    ExpectNear(strip->bbox.maxs, zVEC3(80, 0, 0));
}

TEST_F(PolyStripTest, CircleRingsTheCentreAtRadius) {
    strip->AllocateResources(8);
    strip->halfWidth = 2;
    // The radius is the distance from the centre to the second point, which is also where slot 0
    // lies. The third vector spans the plane together with that direction, so this ring lies in x
    // and y.
    strip->GenerateCircle(zVEC3(0, 0, 0), zVEC3(100, 0, 0), zVEC3(0, 1, 0));
    EXPECT_EQ(strip->numUsed, 8);
    EXPECT_EQ(strip->lastSlot, 7);
    EXPECT_FLOAT_EQ(strip->newAlpha, 255);
    for (int i = 0; i < 8; ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(strip->centerList[i].Length(), 100, 1e-2f);
        EXPECT_NEAR(strip->centerList[i].z, 0, 1e-3f);
        EXPECT_EQ(strip->alphaList[i], 0); // generated invisible; SetVisibleSegments shows it
        // The band's width stands at right angles to the ring's plane: with a half width of 2 the
        // edge is 2 off along z.
        ExpectNear(strip->vertexList[2 * i + 1].position - strip->centerList[i], zVEC3(0, 0, 2));
    }
    // Eight slots are 45 degrees apart, so slot 2 has gone a quarter of the way round.
    ExpectNear(strip->centerList[2], zVEC3(0, 100, 0), 1e-2f);
}

TEST_F(PolyStripTest, HostVobFollowsTheBoxAndIsIgnoredByRays) {
    auto* vob = new zCVob;
    strip->SetVisualUsedBy(vob);
    EXPECT_TRUE(vob->traceRayIgnored);
    vob->SetPositionWorld(zVEC3(5, 6, 7));
    // A strip without segments reports a box of one unit at its host's position instead of an
    // inverted or infinite one.
    const zTBBox3D empty = strip->GetBBox3D();
    ExpectNear(empty.mins, zVEC3(5, 6, 7));
    ExpectNear(empty.maxs, zVEC3(6, 7, 8));
    strip->AllocateResources(4);
    AddAlongX(3);
    strip->CalcBBox3D();
    // The centres run from x = 0 to 20, so recalculating the box moves the host from (5, 6, 7) to
    // its middle at x = 10.
    ExpectNear(vob->GetPositionWorld(), zVEC3(10, 0, 500));
    // The strip outlives the vob, as TearDown releases it later, so the link is cut before the vob
    // goes.
    strip->SetVisualUsedBy(nullptr);
    vob->Release();
}

TEST_F(PolyStripTest, ProjectToSphereMovesUsedCentresOntoTheSurface) {
    strip->AllocateResources(4);
    AddAlongX(3);
    zTBSphere3D s;
    s.center = zVEC3(0, 0, 0);
    s.radius = 50;
    strip->ProjectToSphere(s);
    // The fourth slot was allocated but never filled, so the loop stops at the three used ones.
    // Their centres came from about 500 units out.
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(strip->centerList[i].Length(), 50, 1e-3f);
}

} // namespace

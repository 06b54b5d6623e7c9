// Vob rendering: the distance fade and the packed blob-shadow size.

#include "engine/mesh/render/z3d.h"
#include "engine/mesh/render/zCamera.h"
#include "tests/engine/world/world_support.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A visual that traces rays against its box and counts the tests.
class tstTraceVisual : public zCVisual {
    zCLASS_DECLARATION(tstTraceVisual)
public:
    int CanTraceRay() override { return 1; }
    int Render(zTRenderContext&) override { return 1; }
    zTBBox3D GetBBox3D() override {
        zTBBox3D b;
        b.mins = zVEC3(-10, -10, -10);
        b.maxs = zVEC3(10, 10, 10);
        return b;
    }
    int TraceRay(const zVEC3& start, const zVEC3& ray, int, zTTraceRayReport& report) override {
        // The counter tells whether the vob asked its visual or stopped at its own box. The normal
        // is fixed, while the hit point comes from a box around the visual's own origin.
        ++tests;
        report.hitNormal = zVEC3(0, 0, -1);
        return GetBBox3D().TraceRay(start, ray, report.hitPoint);
    }
    zSTRING GetVisualName() override { return "TRACE"; }
    int tests = 0;
};
zCLASS_DEFINITION(tstTraceVisual, zCVisual, 0, 0);

TEST(VobTraceRay, BoxOnlyOrThroughTheVisualInObjectSpace) {
    auto* vob = new zCVob;
    vob->SetPositionWorld(zVEC3(0, 0, 100));
    zTTraceRayReport report;
    // A non-zero start value, so that the 0 expected below proves the call writes the field even
    // when it hits nothing.
    report.hit = 7;
    EXPECT_EQ(vob->TraceRay(zVEC3(0, 0, 0), zVEC3(0, 0, 200), 0, report), 0) << "no visual, no helpers";
    EXPECT_EQ(report.hit, 0) << "the report is cleared";

    auto* visual = new tstTraceVisual;
    vob->SetVisual(visual);
    EXPECT_EQ(vob->TraceRay(zVEC3(0, 0, 0), zVEC3(0, 0, 200), 4, report), 1);
    EXPECT_EQ(visual->tests, 0) << "flag 4 tests the box only";
    EXPECT_EQ(report.hitVob, vob);
    // The vob stands at z 100 and its box reaches 10 to each side, so the ray from the origin
    // enters at 90.
    EXPECT_FLOAT_EQ(report.hitPoint.z, 90);

    EXPECT_EQ(vob->TraceRay(zVEC3(0, 0, 0), zVEC3(0, 0, 200), 0x80, report), 1);
    EXPECT_EQ(visual->tests, 1);
    // In object space the visual is hit at z -10. Reading 90 here means the point was moved back
    // by the vob's position.
    EXPECT_FLOAT_EQ(report.hitPoint.z, 90) << "back in world space";
    EXPECT_EQ(report.hitNormal, zVEC3(0, 0, -1));
    // A segment wholly inside the box counts as a box hit.
    EXPECT_EQ(vob->TraceRay(zVEC3(0, 0, 95), zVEC3(0, 0, 5), 4, report), 1);
    // At y 50 the ray passes above the box, which ends at y 10.
    EXPECT_EQ(vob->TraceRay(zVEC3(0, 50, 0), zVEC3(0, 0, 200), 0, report), 0);
    visual->Release();
    vob->Release();
}

TEST(VobRenderAlpha, FadesTowardsAFarDistanceThatGrowsWithTheBox) {
    ASSERT_EQ(zCCamera::activeCam, nullptr);
    struct Case {
        const char* name;
        float half;     // local box half size
        float farScale; // vobFarClipZScale
        int water, useAlpha;
        float distance, alpha;
    };
    // A box of 125000 cm^3 or less fades out at half the world's 5000, one of 1e9 or more at
    // the full distance; the fade starts at 0.9 of it.
    const Case cases[] = {
        {"small near", 10, 1, 0, 0, 1000, 1},         {"small fading", 10, 1, 0, 0, 2400, 0.4f},
        {"small beyond", 10, 1, 0, 0, 2600, 0},       {"large fading", 500, 1, 0, 0, 4750, 0.5f},
        {"middle", 250, 1, 0, 0, 2700, -1}, // computed below
        {"scaled far clip", 10, 2, 0, 0, 4750, 0.5f}, {"visual alpha", 10, 1, 0, 1, 1000, 0.3f},
        {"under water", 10, 1, 1, 0, 9000, 1},
    };
    // Worked through: half size 10 gives 20^3 = 8000, so the far distance is 2500, the fade starts
    // at 2250 and 2400 yields (2500 - 2400) / 250 = 0.4. With a scale of 2 the same box fades
    // between 4500 and 5000, so 4750 yields 0.5.
    for (const Case& c : cases) {
        auto* vob = new zCVob;
        zTBBox3D box;
        box.mins = zVEC3(-c.half, -c.half, -c.half);
        box.maxs = zVEC3(c.half, c.half, c.half);
        vob->SetBBox3DLocal(box);
        vob->vobFarClipZScale = c.farScale;
        vob->isInWater = c.water;
        vob->useVisualAlpha = c.useAlpha;
        // Set in each case, yet expected back only where useVisualAlpha is on; the other rows show
        // that it is ignored without the flag.
        vob->visualAlpha = 0.3f;
        zCVisual* visual = nullptr;
        // Outside the range of a real alpha, so a call that leaves the result unwritten fails the
        // comparison.
        float alpha = -1;
        vob->CalcRenderAlpha(c.distance, visual, alpha);
        float expect = c.alpha;
        // A negative alpha in the table marks the row whose value is worked out here: 500^3 =
        // 1.25e8 gives a factor of about 0.562, a far distance of about 2812 and an alpha of about
        // 0.399.
        if (c.alpha < 0) {
            // The factor runs linearly between the volumes, then is mapped into 0.5 .. 1.
            const double f = ((1.25e8 - 125000.0) / (1e9 - 125000.0) + 1) / 2;
            const double farDist = 5000 * f;
            expect = static_cast<float>((farDist - 2700) / (farDist - 0.9 * farDist));
        }
        EXPECT_NEAR(alpha, expect, 1e-4f) << c.name;
        vob->Release();
    }
}

TEST(VobRenderShadow, SizeIsPackedInEighths) {
    auto* vob = new zCVob;
    vob->SetGroundShadowSize(zVEC2(12.3f, 200));
    // Width sits in the low 16 bits and depth in the high ones. 12.3 * 8 = 98.4 is stored as 98
    // and reads back as 12.25, while 200 * 8 = 1600 is exact.
    EXPECT_EQ(vob->groundShadowSizePacked, 98u | 1600u << 16);
    EXPECT_EQ(vob->GetGroundShadowSize().x, 12.25f);
    EXPECT_EQ(vob->GetGroundShadowSize().y, 200);
    vob->Release();
}

TEST(VobRenderShadow, NothingIsDrawnOutsideAWorld) {
    auto* vob = new zCVob;
    zTRenderContext ctx;
    EXPECT_EQ(vob->Render(ctx), 0);
    EXPECT_EQ(ctx.vob, nullptr);
    vob->Release();
}

} // namespace

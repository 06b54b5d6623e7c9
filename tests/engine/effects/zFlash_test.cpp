// Flashes: the main bolt with its branches and the secondary bolt, regeneration on the timer,
// death after one second, textures on every bolt, and the host vob's flags.
#include <gtest/gtest.h>

#include "engine/base/zRandom.h"
#include "engine/base/zTimer.h"
#include "engine/effects/zFlash.h"
#include "engine/mesh/zMaterial.h"
#include "engine/mesh/render/z3d.h"
#include "engine/render/zTexture.h"
#include "tests/engine/effects/strip_support.h"

namespace {

// The clock is set to 0 before the flash is made, so the generation times in the tests count from
// a known start. The fixture holds one reference to the flash until TearDown, whatever a test does
// with it.
struct FlashTest : striptest::StripTest {
    zCFlash* flash = nullptr;
    void SetUp() override {
        StripTest::SetUp();
        Write("TEXTURES/BOLT.TGA", Tga24(4, 4, [](int, int) { return std::array<int, 3>{200, 200, 255}; }));
        ztimer.totalTimeFloat = 0;
        flash = new zCFlash;
    }
    void TearDown() override {
        flash->Release();
        StripTest::TearDown();
    }
    // An empty context is enough, as the flash is drawn without a host vob or camera in it. Each
    // call also ages the flash by the timer's frame time and may regenerate its bolts.
    int Draw() {
        zTRenderContext ctx;
        return flash->Render(ctx);
    }
};

// Compares exactly, since the points are expected to be taken over unchanged. Checking each axis
// by itself lets a failure name the one that differs.
void ExpectSame(const zVEC3& a, const zVEC3& b) {
    EXPECT_EQ(a.x, b.x);
    EXPECT_EQ(a.y, b.y);
    EXPECT_EQ(a.z, b.z);
}

// Nine slots give eight branches, because the start point has none: branch i begins at slot i + 1.
// A branch has one level left, so it makes branches of its own, but these get no points.
TEST_F(FlashTest, MainBoltBranchesFromEverySlotInOrder) {
    flash->Create(zVEC3(0, 0, 500), zVEC3(2000, 0, 500), 0.65f);
    zCFlash::zCBolt* main = flash->mainBolt;
    ASSERT_EQ(main->numSlots, 9); // length estimate 1875 -> 15 -> 2^3 + 1
    EXPECT_EQ(main->numUsed, 9);
    EXPECT_EQ(main->halfWidth, 50);
    EXPECT_EQ(main->alignMode, zCPolyStrip::zALIGN_STRIP);
    EXPECT_EQ(main->GetMaterial()->color.alpha, 255);
    ExpectSame(main->centerList[0], zVEC3(0, 0, 500));
    ASSERT_EQ(main->branchList.GetNum(), 8);
    for (int i = 0; i < 8; ++i) {
        SCOPED_TRACE(i);
        zCFlash::zCBolt* b = main->branchList[i];
        EXPECT_EQ(b->isRoot, 0);
        EXPECT_EQ(b->depthLeft, 1);
        EXPECT_EQ(b->spread, 0.4f);
        EXPECT_NEAR(b->halfWidth, 20.0f / 3.0f, 1e-5f);
        EXPECT_EQ(b->GetMaterial()->color.alpha, 165);
        ASSERT_GT(b->numUsed, 0);
        ExpectSame(b->centerList[0], main->centerList[i + 1]);
        // the branches' own branches are made, but stay empty
        for (int j = 0; j < b->branchList.GetNum(); ++j)
            EXPECT_EQ(b->branchList[j]->numUsed, 0);
    }
}

TEST_F(FlashTest, SecondaryBoltRunsFromNearTheMainEndToTheTarget) {
    flash->Create(zVEC3(0, 0, 500), zVEC3(2000, 0, 500), 0.65f);
    zCFlash::zCBolt* second = flash->secondBolt;
    ASSERT_GE(second->numUsed, 2);
    EXPECT_EQ(second->halfWidth, 50);
    // The start is the main bolt's own point in slot 2, so it must match exactly. The end is
    // scattered around the target and may be up to 20 off on each axis.
    ExpectSame(second->centerList[0], flash->mainBolt->centerList[2]);
    const zVEC3 end = second->centerList[second->lastSlot];
    EXPECT_LE(std::fabs(end.x - 2000), 20.0f);
    EXPECT_LE(std::fabs(end.y), 20.0f);
    EXPECT_LE(std::fabs(end.z - 500), 20.0f);
}

// With fewer than 7 used slots in the main bolt, the secondary stays empty. Length 0 is among the
// cases, and drawing must still succeed with such bolts.
TEST_F(FlashTest, ShortFlashHasNoSecondaryBolt) {
    const float lengths[] = {0, 10, 500, 999};
    for (float len : lengths) {
        SCOPED_TRACE(len);
        flash->Create(zVEC3(0, 0, 500), zVEC3(len, 0, 500), 0.65f);
        EXPECT_LT(flash->mainBolt->numUsed, 7);
        EXPECT_EQ(flash->secondBolt->numUsed, 0);
        EXPECT_EQ(Draw(), 1);
    }
}

TEST_F(FlashTest, RegeneratesOnlyAfterMoreThan70ms) {
    zSRand(3);
    flash->Create(zVEC3(0, 0, 500), zVEC3(2000, 0, 500), 0.65f);
    // The bolts are made anew when more than 70 ms have passed since the last generation, which
    // then becomes the new base. From 70.5, time 140.5 is exactly 70 later and changes nothing,
    // while 141 is 70.5 later and does. The jump to 1000 does not end the flash, because its age
    // counts frame times and not the clock.
    struct Step {
        float time;
        bool regenerated;
    } steps[] = {{30, false},     {70, false}, {70.5f, true}, {100, false},
                 {140.5f, false}, {141, true}, {1000, true}};
    for (const Step& s : steps) {
        SCOPED_TRACE(s.time);
        // Slot 4 is the middle of the nine. The start point would be no use here, as it stays the
        // same in each generation.
        const zVEC3 before = flash->mainBolt->centerList[4];
        ztimer.totalTimeFloat = s.time;
        EXPECT_EQ(Draw(), 1);
        const zVEC3 after = flash->mainBolt->centerList[4];
        EXPECT_EQ(!(before == after), s.regenerated);
        if (s.regenerated) {
            EXPECT_EQ(flash->lastGenerateTime, s.time);
        }
    }
}

TEST_F(FlashTest, DiesAfterOneSecondOfRenderedTime) {
    flash->Create(zVEC3(0, 0, 500), zVEC3(800, 0, 500), 0.65f);
    // Four frames of 250 ms bring the age to exactly 1.0, which is still alive. The fifth draw
    // makes it 1.25, and the flash has died.
    ztimer.frameTimeFloat = 250;
    for (int i = 0; i < 4; ++i) {
        EXPECT_FALSE(flash->GetVisualDied());
        Draw();
    }
    EXPECT_EQ(flash->age, 1.0f);
    EXPECT_FALSE(flash->GetVisualDied());
    Draw();
    EXPECT_TRUE(flash->GetVisualDied());
}

TEST_F(FlashTest, TextureReachesEveryBoltAndSurvivesRegeneration) {
    flash->Create(zVEC3(0, 0, 500), zVEC3(2000, 0, 500), 0.65f);
    flash->SetTexture("BOLT.TGA");
    // 500 ms is past the 70 ms limit, so the draw replaces the branches that SetTexture reached.
    // The new ones must get the texture again, including the empty ones at the second level.
    ztimer.totalTimeFloat = 500;
    Draw(); // new branches
    zCTexture* tex = flash->mainBolt->GetMaterial()->GetTexture();
    ASSERT_NE(tex, nullptr);
    EXPECT_NE(tex->GetObjectName().Search("BOLT"), -1);
    EXPECT_EQ(flash->secondBolt->GetMaterial()->GetTexture(), tex);
    for (int i = 0; i < flash->mainBolt->branchList.GetNum(); ++i) {
        zCFlash::zCBolt* b = flash->mainBolt->branchList[i];
        EXPECT_EQ(b->GetMaterial()->GetTexture(), tex);
        for (int j = 0; j < b->branchList.GetNum(); ++j)
            EXPECT_EQ(b->branchList[j]->GetMaterial()->GetTexture(), tex);
    }
}

TEST_F(FlashTest, DrawsItsBoltsAndTurnsOffTheHostsCollision) {
    auto* vob = new zCVob;
    // Collision is turned on first, so the zeros below can only come from SetVisual.
    vob->SetCollDet(1);
    vob->SetVisual(flash);
    EXPECT_TRUE(vob->traceRayIgnored);
    EXPECT_EQ(vob->GetCollDetStat(), 0);
    EXPECT_EQ(vob->GetCollDetDyn(), 0);
    EXPECT_EQ(flash->GetBBox3D().maxs, zVEC3(999, 999, 999));
    flash->Create(zVEC3(-500, 0, 800), zVEC3(500, 0, 800), 0.65f);
    Draw();
    // A strip of n points has n - 1 segments. The branches and the secondary bolt may add more, so
    // this is a lower bound.
    EXPECT_GE(int(rec.drawn.size()), flash->mainBolt->numUsed - 1);
    // The host gives up its hold here, and the fixture's own reference keeps the flash alive until
    // TearDown.
    vob->SetVisual(nullptr);
    vob->Release();
}

} // namespace

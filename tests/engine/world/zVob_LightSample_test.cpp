// Light samples of vobs: static colour from the static lights or the fallback, its approach
// over frames, the sky conversion, the dynamic colour, the packed sum, and the render light
// container's link.

#include "engine/world/zSkyControler.h"
#include "engine/mesh/render/zRenderLightContainer.h"
#include "engine/world/zVobLight.h"
#include "tests/engine/world/world_support.h"

#include <gtest/gtest.h>

using namespace worldtest;

namespace {

zCOLOR g_sky;
zCOLOR Sky(int intensity) {
    g_sky = zCOLOR(static_cast<std::uint8_t>(intensity), 0, 0, 255);
    return g_sky;
}

// A sky whose daylight colour comes from a function.
struct DaylightSky : zCSkyControler {
    zCOLOR (*daylight)(int) = nullptr;
    explicit DaylightSky(zCOLOR (*f)(int)) : daylight(f) {}
    float GetTime() override { return 0; }
    void SetFarZ(float) override {}
    float GetFarZ() override { return 0; }
    zCOLOR GetBackgroundColor() override { return zCOLOR(); }
    zCOLOR GetBackgroundColorDef() override { return zCOLOR(); }
    void SetOverrideColor(const zVEC3&) override {}
    void SetOverrideColorFlag(int) override {}
    void SetGlobalSkyScale(float) override {}
    zCOLOR GetDaylightColorFromIntensity(int i) override { return daylight(i); }
};

class VobLightSampleTest : public WorldFixture {
protected:
    // The world's sky for both tree modes.
    void SetSky(zCOLOR (*f)(int)) {
        world->SetSkyControlerIndoor(new DaylightSky(f));
        world->SetSkyControlerOutdoor(new DaylightSky(f));
    }
    zCVobLight* AddLight(const zVEC3& p, float range, const zCOLOR& c, bool isStatic) {
        auto* light = new zCVobLight;
        light->SetIsStatic(isStatic);
        light->SetPositionWorld(p);
        light->SetRange(range);
        light->SetColor(c);
        world->AddVob(light);
        light->Release();
        return light;
    }
};

TEST_F(VobLightSampleTest, StaticVobSumsStaticLightsOthersFallBackToGrey) {
    AddLight(zVEC3(0, 0, 0), 100, zCOLOR(200, 200, 200, 255), true);
    AddLight(zVEC3(0, 0, 0), 100, zCOLOR(0, 0, 200, 255), false); // dynamic: not in the static sum
    RecVob* vob = AddBox("STATUE", zVEC3(0, 0, 50));
    vob->staticVob = 1;
    zVEC3 c;
    // 50 away: t = round((1 - 46.875 / 100) * 255) = 135, 200 * 135 >> 8 = 105.
    EXPECT_EQ(vob->CalcStaticLight(c), 1);
    EXPECT_EQ(c, zVEC3(105, 105, 105));
    // Without lightmap under it the sky turns the intensity into a colour.
    EXPECT_EQ(vob->GetLightColorStat().GetDWord(), 0xFF696969u);
    SetSky(&Sky);
    vob->statLightDirty = 1;
    EXPECT_EQ(vob->GetLightColorStat().GetDWord(), 0xFF690000u);
    EXPECT_EQ(vob->GetLightColorStatGroundPoly().GetDWord(), 0xFF696969u);

    RecVob* crate = AddBox("CRATE", zVEC3(0, 0, 50));
    EXPECT_EQ(crate->CalcStaticLight(c), 0);
    EXPECT_EQ(c, zVEC3(160, 160, 160));
}

TEST_F(VobLightSampleTest, StaticColourApproachesItsTargetAtAFifthUnitPerMillisecond) {
    RecVob* vob = AddBox("CRATE", zVEC3(0, 0, 0));
    // First sample jumps.
    EXPECT_EQ(vob->GetLightColorStatGroundPoly().GetDWord(), 0xFFA0A0A0u);
    // From black towards grey 160 at 10 ms a frame: the step's approximate length is 2, i.e.
    // 2 / 1.6875 = 1.19 units on each channel, rounded each time.
    vob->lightColorStat = zCOLOR(0, 0, 0, 255);
    const std::uint8_t expect[] = {1, 2, 3, 4};
    for (std::uint8_t e : expect) {
        vob->statLightDirty = 1;
        EXPECT_EQ(vob->GetLightColorStatGroundPoly().red, e);
    }
}

TEST_F(VobLightSampleTest, DynamicColourAtTheOriginAndThePackedSum) {
    AddLight(zVEC3(0, 0, 0), 100, zCOLOR(0, 200, 0, 255), false);
    RecVob* vob = AddBox("CRATE", zVEC3(0, 0, 50));
    EXPECT_EQ(vob->GetLightColorDyn().GetDWord(), 0xFF006900u);
    EXPECT_EQ(vob->dynLightDirty, 0);

    SetSky([](int) { return g_sky; });
    struct Case {
        std::uint32_t stat, dyn, sum;
    };
    const Case cases[] = {
        {0xFF643203u, 0xFF141E04u, 0xFF785007u}, // plain sum
        {0xFF653303u, 0xFF010101u, 0xFF643204u}, // low bits of red and green are lost
        {0xFF6432C8u, 0xFF141E64u, 0xFF7851FFu}, // blue saturates, its carry lands in green
        {0xFFC80000u, 0xFF640000u, 0xFFFF0000u}, // red saturates
    };
    for (const Case& c : cases) {
        g_sky = zCOLOR(c.stat);
        vob->statLightDirty = 0;
        vob->lightColorStat = zCOLOR(0xFF000000u);
        vob->dynLightDirty = 0;
        vob->lightColorDyn = zCOLOR(c.dyn);
        EXPECT_EQ(vob->CalcLightSampleAtOrigin().GetDWord(), c.sum) << std::hex << c.stat;
    }
    RecVob* outside = AddBox("OUT", zVEC3(0, 0, 0), 10, false);
    EXPECT_EQ(outside->CalcLightSampleAtOrigin().GetDWord(), 0xFF000000u);
}

TEST_F(VobLightSampleTest, CentreSampleNeedsACompiledWorld) {
    AddLight(zVEC3(0, 0, 0), 100, zCOLOR(200, 0, 0, 255), true);
    AddLight(zVEC3(0, 0, 0), 100, zCOLOR(0, 0, 200, 255), false);
    RecVob* vob = AddBox("CRATE", zVEC3(0, 0, 50));
    EXPECT_EQ(vob->GetLightColorAtCenter().GetDWord(), 0xFF000000u);
    world->compiled = 1;
    EXPECT_EQ(vob->GetLightColorAtCenter().GetDWord(), 0xFF690069u);
}

TEST_F(VobLightSampleTest, RenderLinkListsLeafLightsStaticFirst) {
    zCVobLight* dyn = AddLight(zVEC3(0, 0, 0), 100, zCOLOR(0, 0, 200, 255), false);
    zCVobLight* stat = AddLight(zVEC3(0, 0, 0), 100, zCOLOR(200, 0, 0, 255), true);
    RecVob* vob = AddBox("CRATE", zVEC3(0, 0, 50));
    zCVobLight::S_InstallRenderLightLink(1);
    zCRenderLightVobLink* link = zCRenderLightVobLink::S_GetActive();
    ASSERT_NE(link, nullptr);
    ASSERT_GE(link->GetNumLeafs(vob), 1);
    zCBspLeaf* leaf = link->GetLeaf(vob, 0);
    ASSERT_EQ(link->GetNumLeafLights(leaf), 2);
    EXPECT_EQ(link->GetLeafLight(leaf, 0), stat);
    EXPECT_EQ(link->GetLeafLight(leaf, 1), dyn);
    zTRndVobLightInfo info;
    link->GetVobLightInfo(dyn, info);
    EXPECT_EQ(info.range, 100);
    EXPECT_EQ(info.lightStatic, 0);
    EXPECT_EQ(info.inWorld, 1);
    EXPECT_EQ(info.color.GetDWord(), 0xFF0000C8u);
    zCVobLight::S_InstallRenderLightLink(0);
    EXPECT_EQ(zCRenderLightVobLink::S_GetActive(), nullptr);
}

} // namespace

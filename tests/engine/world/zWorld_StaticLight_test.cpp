// The static vertex light: point, spot and sun light with shadows, sector dimming and border
// colours, level-component meshes of an uncompiled world, the driver's order of work, and the
// threaded shadow rays against the single-thread run.

#include "engine/base/zError.h"
#include "engine/world/spatial/zLightmapGen.h"
#include "engine/world/zVob.h"
#include "engine/world/zVobLevelCompo.h"

#include "tests/engine/world/spatial/static_light_support.h"
#include "tests/support/logcapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

using lighttest::tLevel;

namespace {

// The lightStat of every corner at the position; all of them must agree.
zCOLOR ColorAt(zCMesh* mesh, const zVEC3& at, int* corners = nullptr) {
    zCOLOR c(1, 2, 3, 4);
    int n = 0;
    for (int i = 0; i < mesh->numPoly; ++i) {
        zCPolygon* p = mesh->SharePoly(i);
        const int k = tLevel::CornerAt(p, at);
        if (k < 0) continue;
        if (n > 0) {
            EXPECT_EQ(p->feature[k]->lightStat.GetDWord(), c.GetDWord()) << "corners disagree";
        }
        c = p->feature[k]->lightStat;
        ++n;
    }
    if (corners) *corners = n;
    return c;
}

class StaticVertexLight : public ::testing::Test {
protected:
    void TearDown() override { zStaticLightJobs::SetNumThreads(0); }
    // A 2 x 2 floor of tiles of 100 around the origin, a light 100 above the origin.
    void MakeFloor(tLevel& level) { level.Floor(-100, -100, 2, 100); }
    void Light(tLevel& level) {
        const zCWorld::zTStaticWorldLightMode mode = zCWorld::zWLD_LIGHT_VERTLIGHT_ONLY;
        level.world->GenerateStaticWorldLighting(mode, nullptr);
    }
};

struct tVertexCase {
    const char* what;
    zVEC3 at;
    int grey;
};

TEST_F(StaticVertexLight, PointLightFallsOffWithDistanceAndAngle) {
    // s = cos x 0.9 x (1 - dist / range), k = int(255 s), channel = k x 255 / 256
    const tVertexCase cases[] = {
        {"below the light: 0.45", zVEC3(0, 0, 0), 113},
        {"one tile aside: 0.7071 x 0.9 x 0.2929", zVEC3(100, 0, 0), 46},
        {"diagonal: 0.5774 x 0.9 x 0.1340", zVEC3(100, 0, 100), 16},
    };
    tLevel level;
    MakeFloor(level);
    level.Compile();
    level.Light(zVEC3(0, 100, 0), 200);
    Light(level);
    for (const tVertexCase& c : cases) {
        int corners = 0;
        const zCOLOR col = ColorAt(level.mesh, c.at, &corners);
        ASSERT_GT(corners, 0) << c.what;
        EXPECT_EQ(col.red, c.grey) << c.what;
        EXPECT_EQ(col.green, c.grey) << c.what;
        EXPECT_EQ(col.blue, c.grey) << c.what;
        EXPECT_EQ(col.alpha, 255) << c.what;
    }
}

TEST_F(StaticVertexLight, ColouredLightsAddPerChannelAndClampAt255) {
    tLevel level;
    MakeFloor(level);
    level.Compile();
    level.Light(zVEC3(0, 100, 0), 200, zCOLOR(255, 128, 0, 255));
    Light(level);
    zCOLOR c = ColorAt(level.mesh, zVEC3(0, 0, 0));
    EXPECT_EQ(c.red, 113); // 114 x 255 >> 8
    EXPECT_EQ(c.green, 57);
    EXPECT_EQ(c.blue, 0);

    // three white lights at the same place: 3 x 113 stops at 255
    tLevel bright;
    MakeFloor(bright);
    bright.Compile();
    for (int i = 0; i < 3; ++i)
        bright.Light(zVEC3(0, 100, 0), 200);
    Light(bright);
    EXPECT_EQ(ColorAt(bright.mesh, zVEC3(0, 0, 0)).red, 255);
}

TEST_F(StaticVertexLight, AnOccluderCastsAShadowOnTheVerticesBehindIt) {
    tLevel level;
    MakeFloor(level);
    // a small up-facing plate between the light and the origin
    level.Quad(zVEC3(-10, 50, -10), zVEC3(10, 50, -10), zVEC3(10, 50, 10), zVEC3(-10, 50, 10));
    level.Compile();
    level.Light(zVEC3(0, 100, 0), 200);
    Light(level);
    EXPECT_EQ(ColorAt(level.mesh, zVEC3(0, 0, 0)).red, 0);
    EXPECT_EQ(ColorAt(level.mesh, zVEC3(100, 0, 0)).red, 46);
}

// The world's lighting ray, open to the test.
class tLightingRayWorld : public zCWorld {
public:
    using zCWorld::LightingTestRay;
};

TEST_F(StaticVertexLight, LightingRayFindsTheNearestOpaqueBlockerAndTriesTheLastOneFirst) {
    tLevel level;
    level.world = std::make_unique<tLightingRayWorld>();
    auto& world = static_cast<tLightingRayWorld&>(*level.world);
    MakeFloor(level);
    zCPolygon* plate =
        level.Quad(zVEC3(-10, 50, -10), zVEC3(10, 50, -10), zVEC3(10, 50, 10), zVEC3(-10, 50, 10));
    zCPolygon* upper =
        level.Quad(zVEC3(10, 70, -10), zVEC3(30, 70, -10), zVEC3(30, 70, 10), zVEC3(10, 70, 10));
    // a see-through pane above the plates does not block (the pane holds the material)
    auto* glass = new zCMaterial;
    glass->alphaFunc = zRND_ALPHA_FUNC_BLEND;
    level.Quad(zVEC3(-50, 80, -50), zVEC3(50, 80, -50), zVEC3(50, 80, 50), zVEC3(-50, 80, 50), glass);
    glass->Release();
    level.Compile();
    zCPolygon*& last = zLightmapGen::LastOccluder();
    last = nullptr;

    zVEC3 hit;
    zCPolygon* poly = nullptr;
    // down through the pane, the plate and the floor: the plate is the nearest opaque blocker
    ASSERT_EQ(world.LightingTestRay(zVEC3(0, 100, 0), zVEC3(0, -10, 0), hit, poly), 1);
    EXPECT_EQ(poly, plate);
    EXPECT_NEAR(hit.y, 50, 0.01f);
    EXPECT_EQ(last, plate);

    // the last blocker answers first: this slanted ray meets the upper plate before the plate
    poly = nullptr;
    ASSERT_EQ(world.LightingTestRay(zVEC3(45, 100, 0), zVEC3(-15, 40, 0), hit, poly), 1);
    EXPECT_EQ(poly, plate);
    last = nullptr;
    ASSERT_EQ(world.LightingTestRay(zVEC3(45, 100, 0), zVEC3(-15, 40, 0), hit, poly), 1);
    EXPECT_EQ(poly, upper);
    EXPECT_NEAR(hit.y, 70, 0.01f);

    // a ray past the last blocker forgets it and finds the floor; a free ray finds nothing
    ASSERT_EQ(world.LightingTestRay(zVEC3(60, 100, 60), zVEC3(60, -10, 60), hit, poly), 1);
    EXPECT_NE(poly, plate);
    EXPECT_NEAR(hit.y, 0, 0.01f);
    EXPECT_EQ(last, poly);
    EXPECT_EQ(world.LightingTestRay(zVEC3(60, 100, 60), zVEC3(60, 60, 60), hit, poly), 0);
    EXPECT_EQ(last, nullptr);
}

TEST_F(StaticVertexLight, SpotLightLightsOnlyInsideItsCone) {
    tLevel level;
    MakeFloor(level);
    level.Compile();
    zCVobLight* spot = level.Light(zVEC3(0, 100, 0), 200, zCOLOR(255, 255, 255, 255), zVOBLIGHT_TYPE_SPOT);
    spot->lightData.spotConeAngle = 30;
    spot->SetHeadingAtWorld(zVEC3(0, -1, 0));
    Light(level);
    EXPECT_EQ(ColorAt(level.mesh, zVEC3(0, 0, 0)).red, 113);
    EXPECT_EQ(ColorAt(level.mesh, zVEC3(100, 0, 0)).red, 0); // 45 degrees off its axis
}

TEST_F(StaticVertexLight, OutdoorLevelIsLitByTheSunAloneWithShadowsAndBackLight) {
    testsupport::LogCapture log;
    zerr.SetFilterLevel(10);
    tLevel level;
    MakeFloor(level);
    // a roof over one corner of the floor, and a down-facing plate far away
    level.Quad(zVEC3(-50, 200, 100), zVEC3(50, 200, 100), zVEC3(50, 200, 200), zVEC3(-50, 200, 200));
    level.Quad(zVEC3(1000, 100, 0), zVEC3(1000, 100, 100), zVEC3(1100, 100, 100), zVEC3(1100, 100, 0));
    level.Compile(zBSP_MODE_OUTDOOR);
    level.Light(zVEC3(0, 100, 0), 200, zCOLOR(255, 0, 0, 255)); // reported, not used
    Light(level);
    EXPECT_EQ(log.Count("D: WORLD: NumLights: 1"), 1);
    // sun: s = 0.8662 x 0.8 x 0.85 + 0.15
    zCOLOR open = ColorAt(level.mesh, zVEC3(-100, 0, -100));
    EXPECT_EQ(open.red, 187);
    EXPECT_EQ(open.green, 187);
    // under the roof: a quarter of the sun
    EXPECT_EQ(ColorAt(level.mesh, zVEC3(100, 0, 100)).green, 74);
    // from behind: (1 + s) x 0.25 x 0.85 + 0.15
    EXPECT_EQ(ColorAt(level.mesh, zVEC3(1000, 100, 0)).green, 44);
    // the sun left the world again
    EXPECT_EQ(level.world->GetNumVobs(), 1);
}

// A vob's shadow under the sun goes through the world's own trace, whatever the threads do with
// the level's shadows: a closed box above the floor shades the middle vertex alone, on one thread
// and on eight alike.
TEST_F(StaticVertexLight, AVobUnderTheSunShadesTheVerticesBehindItOnEveryThread) {
    std::vector<std::uint32_t> runs[2];
    const int threads[2] = {1, 8};
    for (int r = 0; r < 2; ++r) {
        SCOPED_TRACE(threads[r]);
        zStaticLightJobs::SetNumThreads(threads[r]);
        tLevel level;
        MakeFloor(level);
        level.Compile(zBSP_MODE_OUTDOOR);
        // on the sun's ray to the origin, 100 above the floor
        zCMesh* box = lighttest::ClosedBoxMesh(zVEC3(-72, 95, 5), zVEC3(-32, 105, 45));
        auto* vob = new zCVob;
        vob->SetVisual(box);
        level.world->AddVob(vob);
        level.vobs.push_back(vob);
        box->Release();
        Light(level);
        // a quarter of the sun in the shadow, the whole of it beside
        EXPECT_EQ(ColorAt(level.mesh, zVEC3(0, 0, 0)).green, 74);
        EXPECT_EQ(ColorAt(level.mesh, zVEC3(-100, 0, -100)).green, 187);
        EXPECT_EQ(ColorAt(level.mesh, zVEC3(100, 0, 100)).green, 187);
        for (int i = 0; i < level.mesh->numPoly; ++i) {
            zCPolygon* p = level.mesh->SharePoly(i);
            for (int k = 0; k < p->GetNumPolyVert(); ++k)
                runs[r].push_back(p->feature[k]->lightStat.GetDWord());
        }
    }
    EXPECT_EQ(runs[0], runs[1]);
}

class SectorVertexLight : public StaticVertexLight {
protected:
    void SetUp() override {
        sector = new zCBspSector;
        sectorMat = new zCMaterial;
        sectorMat->bspSectorFront = sector;
        for (int i = 0; i < 7; ++i) {
            portals.push_back(std::make_unique<zCPolygon>());
            portals.back()->flags.portalType = 2;
        }
    }
    void TearDown() override {
        sectorMat->Release();
        delete sector;
        StaticVertexLight::TearDown();
    }
    void ManyBigPortals() {
        for (auto& p : portals)
            sector->sectorPortals.InsertEnd(p.get());
    }
    // One sector tile at x 0..100, z 0..100 and one outdoor tile beside it sharing the edge x = 0;
    // the light 100 above the room's corner (100, 0, 0).
    void Build(tLevel& level, float lightRange) {
        zCPolygon* room =
            level.Quad(zVEC3(0, 0, 0), zVEC3(100, 0, 0), zVEC3(100, 0, 100), zVEC3(0, 0, 100), sectorMat);
        room->flags.sectorPoly = 1;
        level.Quad(zVEC3(-100, 0, 0), zVEC3(0, 0, 0), zVEC3(0, 0, 100), zVEC3(-100, 0, 100));
        level.Compile();
        level.Light(zVEC3(100, 100, 0), lightRange);
    }
    zCOLOR RoomCorner(tLevel& level, const zVEC3& at) {
        zCPolygon* room = level.mesh->SharePoly(0);
        return room->feature[tLevel::CornerAt(room, at)]->lightStat;
    }
    zCBspSector* sector = nullptr;
    zCMaterial* sectorMat = nullptr;
    std::vector<std::unique_ptr<zCPolygon>> portals;
};

TEST_F(SectorVertexLight, RoomVerticesAreDimmedAndRaisedToTheFloor) {
    tLevel level;
    Build(level, 200);
    Light(level);
    EXPECT_EQ(RoomCorner(level, zVEC3(100, 0, 0)).red, 44);   // 0.45 x 0.4
    EXPECT_EQ(RoomCorner(level, zVEC3(100, 0, 100)).red, 24); // 0.1864 x 0.4, raised to 0.1
    EXPECT_EQ(RoomCorner(level, zVEC3(100, 0, 0)).alpha, 255);
    // the border corner took the outdoor tile's colour, marked 99
    const zCOLOR border = RoomCorner(level, zVEC3(0, 0, 0));
    EXPECT_EQ(border.red, 46);
    EXPECT_EQ(border.alpha, 99);
    EXPECT_EQ(ColorAt(level.mesh, zVEC3(-100, 0, 0)).red, 0); // beyond the outdoor tile's reach
}

TEST_F(SectorVertexLight, ManyBigPortalsKeepTheBorderBrightAndDimTheRestLess) {
    ManyBigPortals();
    tLevel level;
    Build(level, 200);
    level.world->GenerateStaticVertexLighting();
    EXPECT_EQ(RoomCorner(level, zVEC3(100, 0, 0)).red, 67); // 0.45 x 0.6
    EXPECT_EQ(RoomCorner(level, zVEC3(0, 0, 0)).red, 46);   // shared with the outdoor tile: undimmed
}

TEST_F(SectorVertexLight, ALightThatDoesNotReachARoomVertexGivesItNothing) {
    tLevel level;
    Build(level, 120);
    Light(level);
    // |(0, -100, 100)| = 141 is beyond the range: not even the room's floor light
    const zCOLOR far = RoomCorner(level, zVEC3(100, 0, 100));
    EXPECT_EQ(far.red, 0);
    EXPECT_EQ(far.green, 0);
    EXPECT_EQ(RoomCorner(level, zVEC3(100, 0, 0)).red, 24); // 0.15 x 0.4, raised to 0.1
}

TEST_F(StaticVertexLight, UncompiledWorldLightsItsLevelComponentMeshesInTheirPlace) {
    tLevel level; // its own mesh stays out of the tree
    auto* compo = new zCVobLevelCompo;
    auto* mesh = new zCMesh;
    auto* mat = new zCMaterial;
    const float s = 100;
    for (int i = -1; i < 1; ++i)
        for (int k = -1; k < 1; ++k) {
            const float x = s * static_cast<float>(i), z = s * static_cast<float>(k);
            zCPolygon* p = mesh->AddPoly(
                mesh->AddVertexSmart(zVEC3(x, 0, z)), mesh->AddVertexSmart(zVEC3(x + s, 0, z)),
                mesh->AddVertexSmart(zVEC3(x + s, 0, z + s)), mesh->AddVertexSmart(zVEC3(x, 0, z + s)));
            p->SetMaterial(mat);
        }
    mesh->CalcNormals();
    mesh->CalcBBox3D(1);
    compo->SetVisual(mesh);
    compo->SetPositionWorld(zVEC3(1000, 0, 0));
    level.world->AddVob(compo);
    level.vobs.push_back(compo);
    level.Light(zVEC3(1000, 100, 0), 200);
    level.world->GenerateStaticVertexLighting();
    EXPECT_EQ(ColorAt(mesh, zVEC3(0, 0, 0)).red, 113);
    EXPECT_EQ(ColorAt(mesh, zVEC3(100, 0, 0)).red, 46);
    mesh->Release();
    mat->Release();
}

TEST_F(StaticVertexLight, ModeZeroStillUpdatesLeafLightAndVobDirtyBits) {
    tLevel level;
    MakeFloor(level);
    level.Compile();
    zCVobLight* light = level.Light(zVEC3(0, 100, 0), 200);
    light->statLightDirty = 0;
    light->dynLightDirty = 0;
    EXPECT_EQ(g_bIsInCompileLightMode, 0);
    Light(level);
    EXPECT_EQ(g_bIsInCompileLightMode, 0);
    EXPECT_EQ(light->statLightDirty, 1);
    EXPECT_EQ(light->dynLightDirty, 1);
    zCBspTree& tree = level.world->GetBspTree();
    bool anyLeafLit = false;
    for (int i = 0; i < tree.numLeafs; ++i)
        anyLeafLit = anyLeafLit || !(tree.leafs[i].staticLightPos == zVEC3(-99, -99, -99));
    EXPECT_TRUE(anyLeafLit);
    for (int i = 0; i < level.mesh->numPoly; ++i)
        EXPECT_EQ(level.mesh->SharePoly(i)->GetLightmap(), nullptr);
}

TEST_F(StaticVertexLight, CompileLightModeLetsShadowsFallFromPolygonsWithoutCollision) {
    tLevel level;
    MakeFloor(level);
    auto* ghost = new zCMaterial;
    ghost->noCollDet = 1;
    level.Quad(zVEC3(-10, 50, -10), zVEC3(10, 50, -10), zVEC3(10, 50, 10), zVEC3(-10, 50, 10), ghost);
    ghost->Release();
    level.Compile();
    level.Light(zVEC3(0, 100, 0), 200);
    // the vertex light alone runs outside compile light mode: the plate casts no shadow
    level.world->GenerateStaticVertexLighting();
    EXPECT_EQ(ColorAt(level.mesh, zVEC3(0, 0, 0)).red, 113);
    Light(level);
    EXPECT_EQ(ColorAt(level.mesh, zVEC3(0, 0, 0)).red, 0);
}

TEST_F(StaticVertexLight, ThreadedShadowsEqualTheSingleThreadRun) {
    std::vector<std::uint32_t> runs[2];
    const int threads[2] = {1, 8};
    for (int r = 0; r < 2; ++r) {
        zStaticLightJobs::SetNumThreads(threads[r]);
        tLevel level;
        lighttest::BuildCourtyard(level);
        Light(level);
        for (int i = 0; i < level.mesh->numPoly; ++i) {
            zCPolygon* p = level.mesh->SharePoly(i);
            for (int k = 0; k < p->GetNumPolyVert(); ++k)
                runs[r].push_back(p->feature[k]->lightStat.GetDWord());
        }
    }
    ASSERT_FALSE(runs[0].empty());
    EXPECT_EQ(runs[0], runs[1]);
    // the well block shades some of the yard
    std::vector<std::uint32_t> distinct(runs[0]);
    std::sort(distinct.begin(), distinct.end());
    distinct.erase(std::unique(distinct.begin(), distinct.end()), distinct.end());
    EXPECT_GT(distinct.size(), 20u);
}

} // namespace

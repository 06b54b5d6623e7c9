// The render light container over a fixture world: the fast path, the cached choice of dynamic
// lights, the static and ambient lights, the camera's light, the blend band and the cap of 8.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "engine/base/zTimer.h"
#include "engine/mesh/render/zRenderLightContainer.h"
#include "tests/engine/render/zCamera_fixture.h"

namespace {

// The tests hand these structs to the container under engine pointer types. They are not engine
// objects, so they may be reached only through the link, which casts them back.
struct FLight {
    zTRndVobLightInfo info;
};
// Holds plain pointers; the test fixture owns the lights. One light may stand in several leaves.
struct FLeaf {
    std::vector<FLight*> lights;
    zVEC3 staticLightPos{-99, -99, -99};
};
// The defaults give a vob at the origin with a box reaching 10 units to each side. A test sets
// dynDirty to force a new choice of dynamic lights, and dynRecomputed counts how often the
// container asked for the dynamic colour.
struct FVob {
    zMAT4 trafo = zMAT4::s_identity;
    zTBBox3D box{zVEC3(-10, -10, -10), zVEC3(10, 10, 10)};
    int character = 0;
    int dynDirty = 0;
    int dynRecomputed = 0;
    zCOLOR stat{100, 100, 100, 255};
    zCOLOR statGround{255, 255, 255, 255};
    zCOLOR sample{200, 100, 50, 255};
    zCPolygon* ground = nullptr;
    zVEC3 statLightDir;
    std::vector<FLeaf*> leafs;
};
struct FWorld {
    int mode = 0; // indoor
    FLeaf* leaf = nullptr;
};

// Turns an engine pointer back into the fixture struct it was made from. Nothing checks the type,
// so T must match what was passed in.
template <class T, class P> T* F(P* p) {
    return reinterpret_cast<T*>(p);
}

// Answers the container's questions about vobs, lights, leaves and the world from the fixture
// structs. Changes a test makes to a struct are seen at the next call, without any setup in
// between.
class FixtureLink : public zCRenderLightVobLink {
public:
    const zMAT4& GetTrafoObjToWorld(zCVob* v) override { return F<FVob>(v)->trafo; }
    const zTBBox3D& GetBBox3DWorld(zCVob* v) override { return F<FVob>(v)->box; }
    int GetCharacterClass(zCVob* v) override { return F<FVob>(v)->character; }
    int GetDynLightDirty(zCVob* v) override { return F<FVob>(v)->dynDirty; }
    zCOLOR GetLightColorStat(zCVob* v) override { return F<FVob>(v)->stat; }
    zCOLOR GetLightColorStatGroundPoly(zCVob* v) override { return F<FVob>(v)->statGround; }
    // Reading the dynamic colour clears the dirty flag, so a vob counts as changed only until the
    // next choice. The counter lets the tests tell a fresh choice from a reused one.
    zCOLOR GetLightColorDyn(zCVob* v) override {
        F<FVob>(v)->dynDirty = 0;
        F<FVob>(v)->dynRecomputed++;
        return zCOLOR(0, 0, 0, 255);
    }
    zCOLOR CalcLightSampleAtOrigin(zCVob* v) override { return F<FVob>(v)->sample; }
    zCPolygon* GetGroundPoly(zCVob* v) override { return F<FVob>(v)->ground; }
    // Returned by reference because the container writes the turned direction back, and the next
    // frame goes on from there.
    zVEC3& GetStatLightDir(zCVob* v) override { return F<FVob>(v)->statLightDir; }
    int GetNumLeafs(zCVob* v) override { return int(F<FVob>(v)->leafs.size()); }
    zCBspLeaf* GetLeaf(zCVob* v, int i) override {
        return reinterpret_cast<zCBspLeaf*>(F<FVob>(v)->leafs[size_t(i)]);
    }
    void GetVobLightInfo(zCVobLight* l, zTRndVobLightInfo& info) override { info = F<FLight>(l)->info; }
    // The counter is only a number here: reaching 0 destroys nothing, so tests can still read a
    // light after its last reference is gone.
    void AddRefVobLight(zCVobLight* l) override { F<FLight>(l)->info.refCtr++; }
    void ReleaseVobLight(zCVobLight* l) override { F<FLight>(l)->info.refCtr--; }
    int GetNumLeafLights(zCBspLeaf* leaf) override { return int(F<FLeaf>(leaf)->lights.size()); }
    zCVobLight* GetLeafLight(zCBspLeaf* leaf, int i) override {
        return reinterpret_cast<zCVobLight*>(F<FLeaf>(leaf)->lights[size_t(i)]);
    }
    zVEC3 GetLeafStaticLightPos(zCBspLeaf* leaf) override { return F<FLeaf>(leaf)->staticLightPos; }
    int GetBspTreeMode(zCWorld* w) override { return F<FWorld>(w)->mode; }
    // Ignores the position and gives the one leaf the test has set, or null by default.
    zCBspLeaf* FindLeaf(zCWorld* w, const zVEC3&) override {
        return reinterpret_cast<zCBspLeaf*>(F<FWorld>(w)->leaf);
    }
};

// Sets up one vob in one leaf with a camera looking at it. Tests add lights or change the context,
// call CollectLights, and then read the light list and the reference counts.
class LightTest : public camtest::CameraTest {
protected:
    FixtureLink worldLink;
    FVob vob;
    FWorld world;
    FLeaf leaf;
    camtest::TestVob camVob;
    camtest::TestView view{0, 0, 640, 480};
    std::unique_ptr<zCCamera> cam;
    std::vector<std::unique_ptr<FLight>> lights;
    zTRenderContext ctx;
    zCRenderLightContainer c;
    int savedPlayerLight = 0;

    void SetUp() override {
        CameraTest::SetUp();
        zCRenderLightVobLink::S_SetActive(&worldLink);
        // A global that several tests change; TearDown puts it back so that later tests are not
        // affected.
        savedPlayerLight = playerLightInt;
        cam = std::make_unique<zCCamera>();
        cam->SetRenderTarget(camtest::AsView(view));
        cam->connectedVob = camtest::AsVob(camVob);
        // The camera stands 500 in front of the vob, matching distVobToCam below. The container
        // takes the distance from the context, so tests vary that number without moving the
        // camera.
        camVob.trafo.SetTranslation(zVEC3(0, 0, -500));
        cam->Activate();
        vob.leafs.push_back(&leaf);
        ctx.vob = reinterpret_cast<zCVob*>(&vob);
        ctx.world = reinterpret_cast<zCWorld*>(&world);
        ctx.cam = cam.get();
        ctx.distVobToCam = 500;
        ztimer.frameTimeFloat = 10;
    }
    void TearDown() override {
        // Must come first: the cached references are given back through the link, which therefore
        // has to be active still, and the lights have to be alive.
        zCRenderLightContainer::S_ReleaseVobLightRefs();
        zCRenderLightVobLink::S_SetActive(nullptr);
        playerLightInt = savedPlayerLight;
        cam.reset();
        CameraTest::TearDown();
    }
    // A point light at pos in the leaf, held by the world (reference count 1).
    FLight* AddLight(zVEC3 pos, float range, zCOLOR color, FLeaf* where = nullptr) {
        // Held by unique_ptr so that the pointers kept in leaves and in the cache stay valid when
        // this vector grows.
        lights.push_back(std::make_unique<FLight>());
        FLight* l = lights.back().get();
        l->info.position = pos;
        l->info.range = range;
        l->info.rangeInv = 1.0f / range;
        l->info.color = color;
        l->info.inWorld = 1;
        l->info.refCtr = 1;
        (where ? where : &leaf)->lights.push_back(l);
        return l;
    }
    // The camera's light is a point light too, so it is included when points are counted.
    int Count(int type) const {
        int n = 0;
        for (int i = 0; i < c.numLights; i++)
            n += c.lightList[i].lightType == type ? 1 : 0;
        return n;
    }
};

TEST_F(LightTest, FastPathGivesOnePrelitAmbientLight) {
    c.doPrelight = 1;
    // With the sample (200, 100, 50), 0.6 gives (120, 60, 30) and the brightening at 5000 is about
    // 72.9, so red comes to about 192.9.
    ctx.distVobToCam = 5000;
    c.CollectLights(ctx);
    ASSERT_EQ(c.numLights, 1);
    EXPECT_EQ(c.lightList[0].lightType, zLIGHT_TYPE_AMBIENT);
    // 0.6 of the sample, brightened by (1 - 5000 / 7000) * 255.
    const float x = (1.0f - 5000.0f / 7000.0f) * 255.0f;
    EXPECT_FLOAT_EQ(c.lightList[0].colorDiffuse.x, 120 + x);
    EXPECT_FLOAT_EQ(c.lightList[0].colorDiffuse.y, 60 + x);
    EXPECT_FLOAT_EQ(c.lightList[0].colorDiffuse.z, 30 + x);
    // Nearer, capped at 255; beyond the light's range no brightening.
    ctx.distVobToCam = 500;
    c.CollectLights(ctx);
    EXPECT_FLOAT_EQ(c.lightList[0].colorDiffuse.x, 255);
    ctx.distVobToCam = 8000;
    c.CollectLights(ctx);
    EXPECT_FLOAT_EQ(c.lightList[0].colorDiffuse.x, 120);
    // Neither the brightening nor the camera light at a player light of 100.
    playerLightInt = 100;
    c.CollectLights(ctx);
    EXPECT_FLOAT_EQ(c.lightList[0].colorDiffuse.x, 120);
    // Without a vob: white.
    zTRenderContext none;
    c.CollectLights(none);
    // 255 * 0.6 = 153. Blue is the channel to check, since the vob's own sample would give only 30
    // there.
    EXPECT_FLOAT_EQ(c.lightList[0].colorDiffuse.z, 153);
    // One fixed white light.
    c.Clear();
    ctx.lightFlags = 1;
    c.CollectLights(ctx);
    ASSERT_EQ(c.numLights, 1);
    EXPECT_EQ(c.lightList[0].lightType, zLIGHT_TYPE_DIR);
    EXPECT_EQ(c.lightList[0].direction, zVEC3(0.4495f, -0.866f, -0.2181f));
}

TEST_F(LightTest, WithoutLightsOrDirectionOnlyTheAmbientLightRemains) {
    // Turns the camera's light off, so that the list holds only what the vob and the world
    // contribute.
    playerLightInt = 0;
    zCPolygon ground;
    // Ground belonging to a sector in an outdoor world takes away the directional light too; on
    // open ground a default direction would be used.
    ground.flags.sectorPoly = 1;
    vob.ground = &ground;
    world.mode = 1; // outdoor
    c.CollectLights(ctx);
    ASSERT_EQ(c.numLights, 1);
    EXPECT_EQ(c.lightList[0].lightType, zLIGHT_TYPE_AMBIENT);
    EXPECT_FLOAT_EQ(c.lightList[0].colorDiffuse.x, 40); // 0.4 of the static light
}

TEST_F(LightTest, TheFourBestDynamicLightsAreChosenNearestFirst) {
    FLeaf other;
    vob.leafs.push_back(&other);
    // The red values serve as names in the checks below. Distances from the vob are 300, 50, 150,
    // 200 and 350; of the last two lights, one stands 500 away with a range of 100 and the other
    // is static, so neither can be chosen.
    FLight* far = AddLight(zVEC3(0, 0, 300), 400, zCOLOR(10, 0, 0, 255));
    FLight* near = AddLight(zVEC3(0, 0, 50), 400, zCOLOR(20, 0, 0, 255));
    AddLight(zVEC3(0, 150, 0), 400, zCOLOR(30, 0, 0, 255));
    AddLight(zVEC3(200, 0, 0), 400, zCOLOR(40, 0, 0, 255), &other);
    FLight* farthest = AddLight(zVEC3(0, -350, 0), 400, zCOLOR(50, 0, 0, 255), &other);
    FLight* unreached = AddLight(zVEC3(0, 0, 500), 100, zCOLOR(60, 0, 0, 255));
    FLight* baked = AddLight(zVEC3(0, 0, 20), 400, zCOLOR(70, 0, 0, 255));
    baked->info.lightStatic = 1;
    other.lights.push_back(near); // in both leaves, counted once
    c.CollectLights(ctx);
    // Four point lights, then the static direction, the ambient light and the camera's light.
    ASSERT_EQ(c.numLights, 7);
    // In order of distance: 50, 150, 200, 300. The light at 350 is in range as well but comes
    // fifth.
    const float expected[4] = {20, 30, 40, 10};
    for (int i = 0; i < 4; i++) {
        EXPECT_EQ(c.lightList[i].lightType, zLIGHT_TYPE_POINT);
        EXPECT_FLOAT_EQ(c.lightList[i].colorDiffuse.x, expected[i]) << i;
    }
    EXPECT_EQ(c.lightList[4].lightType, zLIGHT_TYPE_DIR);
    EXPECT_EQ(c.lightList[5].lightType, zLIGHT_TYPE_AMBIENT);
    EXPECT_EQ(c.lightList[6].lightType, zLIGHT_TYPE_POINT);
    EXPECT_FLOAT_EQ(c.lightList[6].range, 7000);
    EXPECT_EQ(c.lightList[6].position, zVEC3(0, 0, -500));
    EXPECT_EQ(c.lightList[6].direction, zVEC3(0, 0, 1));
    // The cache holds one reference of each chosen light.
    EXPECT_EQ(near->info.refCtr, 2);
    EXPECT_EQ(far->info.refCtr, 2);
    EXPECT_EQ(farthest->info.refCtr, 1);
    EXPECT_EQ(unreached->info.refCtr, 1);
    EXPECT_EQ(baked->info.refCtr, 1);
    EXPECT_EQ(vob.dynRecomputed, 1);
    // The view transform times the object's.
    EXPECT_EQ(c.trafoObjToCam, cam->GetTransform(zCAM_TRAFO_VIEW) * vob.trafo);
    // The next frame reuses the choice; a dirty vob chooses again.
    c.CollectLights(ctx);
    EXPECT_EQ(vob.dynRecomputed, 1);
    EXPECT_EQ(near->info.refCtr, 2);
    // Moved to 390, still within its range of 400 but now behind the light at 350, which takes the
    // fourth place. The move is noticed because the vob is marked dirty as well.
    near->info.position = zVEC3(0, 390, 0);
    vob.dynDirty = 1;
    c.CollectLights(ctx);
    EXPECT_EQ(vob.dynRecomputed, 2);
    EXPECT_FLOAT_EQ(c.lightList[0].colorDiffuse.x, 30);
    EXPECT_EQ(near->info.refCtr, 1) << "the fifth best loses its reference";
    // Leaves just the world's references. TearDown calls this again, so a second call with nothing
    // cached has to be harmless.
    zCRenderLightContainer::S_ReleaseVobLightRefs();
    for (const auto& l : lights)
        EXPECT_EQ(l->info.refCtr, 1);
}

TEST_F(LightTest, LightsGoneFromTheWorldAreDroppedAndTheRestMoveUp) {
    FLight* a = AddLight(zVEC3(0, 0, 10), 400, zCOLOR(1, 0, 0, 255));
    FLight* b = AddLight(zVEC3(0, 0, 20), 400, zCOLOR(2, 0, 0, 255));
    FLight* d = AddLight(zVEC3(0, 0, 30), 400, zCOLOR(3, 0, 0, 255));
    c.CollectLights(ctx);
    ASSERT_EQ(Count(zLIGHT_TYPE_POINT), 4); // three and the camera's
    // The vob is not marked dirty, so this shows that a reused choice is still checked light by
    // light. A light drops out when it has left the world or when the cache is its last holder.
    a->info.inWorld = 0;
    b->info.refCtr = 1; // only the cache still holds it
    c.CollectLights(ctx);
    EXPECT_EQ(a->info.refCtr, 1); // the cache's reference given back
    EXPECT_EQ(b->info.refCtr, 0);
    EXPECT_EQ(d->info.refCtr, 2);
    // The third light moves up to slot 0, leaving no gaps in the list.
    EXPECT_FLOAT_EQ(c.lightList[0].colorDiffuse.x, 3);
    EXPECT_EQ(Count(zLIGHT_TYPE_POINT), 2);
}

TEST_F(LightTest, OldCacheEntriesArePurgedWithTheirReferences) {
    FLight* a = AddLight(zVEC3(0, 0, 10), 400, zCOLOR(1, 0, 0, 255));
    c.CollectLights(ctx);
    EXPECT_EQ(a->info.refCtr, 2);
    // No CollectLights runs in between, so the entry goes unused long enough to be purged, and its
    // reference goes with it.
    for (int i = 0; i < 700; i++)
        zCCacheBase::S_PurgeCaches();
    EXPECT_EQ(a->info.refCtr, 1);
}

TEST_F(LightTest, StaticLightTurnsTowardsTheLeafLightOverTime) {
    playerLightInt = 0;
    // FindLeaf has to return a leaf here, as its static light position is the target the direction
    // turns to.
    world.leaf = &leaf;
    leaf.staticLightPos = zVEC3(0, 100, 0); // straight above the vob
    vob.statLightDir = zVEC3(1, 0, 0);
    vob.stat = zCOLOR(200, 200, 200, 255);
    vob.statGround = zCOLOR(255, 255, 255, 255);
    c.CollectLights(ctx);
    ASSERT_EQ(c.numLights, 2);
    const zCRenderLight& dir = c.lightList[0];
    ASSERT_EQ(dir.lightType, zLIGHT_TYPE_DIR);
    // d = (0, -1, 0); k = 1 - d.L = 1, t = 10 ms * 0.0007 = 0.007.
    const zVEC3 v = zVEC3(1, 0, 0) + (zVEC3(0, -1, 0) - zVEC3(1, 0, 0)) * 0.007f;
    const zVEC3 want = v * (1.0f / v.LengthApprox());
    EXPECT_NEAR(dir.direction.x, want.x, 1e-4);
    EXPECT_NEAR(dir.direction.y, want.y, 1e-4);
    // The turned direction is stored in the vob; without this each frame would start again from
    // the old one.
    EXPECT_EQ(vob.statLightDir, dir.direction);
    // The ground's brightness g is min(1, 1.11111) for white.
    EXPECT_NEAR(dir.colorDiffuse.x, 200 * 0.8f, 0.01);
    // Outdoors on open ground the fixed default direction.
    world.mode = 1;
    // Cleared so that the outdoor result cannot stem from the turn above.
    vob.statLightDir = zVEC3(0, 0, 0);
    c.CollectLights(ctx);
    const float k = Alg_SqrtInvApprox(2.25f);
    // The default direction has y = -0.5 and a squared length of 2.25 before scaling, so y ends
    // near -0.333.
    EXPECT_NEAR(c.lightList[0].direction.y, -0.5f * k, 1e-3);
}

TEST_F(LightTest, AmbientLightVariants) {
    playerLightInt = 0;
    vob.stat = zCOLOR(100, 100, 100, 255);
    // With the camera's light off, the ambient light is the last in the list. The lambda reads the
    // list at each call, so it sees the latest collection.
    auto ambient = [&]() { return c.lightList[c.numLights - 1].colorDiffuse; };
    ctx.lightFlags = 2; // pulsing highlight
    // Fixes the phase of the pulse: the sine term is about 0, f is 0.8333, and the result is about
    // 29.17.
    ztimer.totalTimeFloat = 0;
    c.CollectLights(ctx);
    const float f = 1.0f - 500 * 0.00033333333f;
    EXPECT_NEAR(ambient().x, 0.5f * 100 * 0.7f * f * (zSinApprox(0) + 1), 0.01);
    ctx.lightFlags = 4; // coloured highlight
    ctx.hintLightColor = zCOLOR(255, 0, 0, 255);
    vob.character = 1;
    c.CollectLights(ctx);
    // The hint colour is scaled by the static light, 100 / 255, and added to it: red becomes 200,
    // while green, absent from the hint, stays at 100.
    EXPECT_NEAR(ambient().x, 100 + 255 * (100.0f / 255.0f), 0.01);
    EXPECT_NEAR(ambient().y, 100, 0.01);
}

TEST_F(LightTest, TheBlendBandFadesFromTheFullSetToThePrelitLight) {
    for (int i = 0; i < 4; i++)
        AddLight(zVEC3(0, 0, float(10 * i + 10)), 400, zCOLOR(100, 100, 100, 255));
    c.doPrelight = 1;
    // The band starts here and is 300 wide, so it runs from 400 to 700 with both ends included.
    c.prelightDist = 400;
    ctx.distVobToCam = 400; // t = 0
    c.CollectLights(ctx);
    EXPECT_EQ(c.doPrelightBlend, 1);
    // 1 + 4 + 2 + 1 = 8 collected, the last dropped, light 0 takes its colour.
    ASSERT_EQ(c.numLights, 7);
    EXPECT_FLOAT_EQ(c.lightList[0].colorDiffuse.x, 255);
    EXPECT_FLOAT_EQ(c.lightList[1].colorDiffuse.x, 100);
    ctx.distVobToCam = 700; // t = 1
    c.CollectLights(ctx);
    // The faded lights stay in the list with black colours rather than being removed, so the count
    // does not change across the band.
    ASSERT_EQ(c.numLights, 7);
    EXPECT_EQ(c.lightList[0].lightType, zLIGHT_TYPE_AMBIENT);
    EXPECT_GT(c.lightList[0].colorDiffuse.x, 0);
    for (int i = 1; i < c.numLights; i++)
        EXPECT_EQ(c.lightList[i].colorDiffuse, zVEC3(0, 0, 0)) << i;
    // Beyond the band the prelit light alone.
    ctx.distVobToCam = 701;
    c.CollectLights(ctx);
    EXPECT_EQ(c.doPrelightBlend, 0);
    EXPECT_EQ(c.numLights, 1);
}

TEST_F(LightTest, ActivateMovesPointsAndDirectionsIntoTheGivenSpace) {
    // The list is filled by hand, as Activate works on whatever is in it and needs no collection
    // first.
    c.numLights = 3;
    c.lightList[0].lightType = zLIGHT_TYPE_POINT;
    c.lightList[0].position = zVEC3(1, 2, 3);
    c.lightList[1].lightType = zLIGHT_TYPE_DIR;
    c.lightList[1].direction = zVEC3(0, 0, 2);
    c.lightList[2].lightType = zLIGHT_TYPE_AMBIENT;
    // A marker value: an ambient light has no place in space, so Activate must leave the field as
    // it is.
    c.lightList[2].positionLS = zVEC3(7, 7, 7);
    zMAT4 m = Alg_Rotation3D(zVEC3(0, 1, 0), 90);
    // The offset would show up if directions were translated like points, and the length of 2
    // above would be lost if they were normalised.
    m.SetTranslation(zVEC3(10, 0, 0));
    c.Activate(m);
    EXPECT_EQ(c.lightList[0].positionLS, m * zVEC3(1, 2, 3));
    EXPECT_EQ(c.lightList[1].directionLS, m.Rotate(zVEC3(0, 0, 2))); // not normalised
    EXPECT_EQ(c.lightList[2].positionLS, zVEC3(7, 7, 7));
}

TEST_F(LightTest, PrelightConfigLightsVertices) {
    c.CreatePrelightConfig(zTBBox3D{zVEC3(-1, -1, -1), zVEC3(1, 1, 1)});
    ASSERT_EQ(c.numLights, 2);
    EXPECT_EQ(c.lightList[0].position, zVEC3(300, 0, 300));
    EXPECT_FLOAT_EQ(c.lightList[1].dirIntensity, 0.2f);
    // LightVertex reads the local-space fields, which are filled here; the identity matrix keeps
    // the numbers the same.
    c.Activate(zMAT4::s_identity);
    // A normal straight up: the first light from above at 0.5 k, the second from below.
    const float k = Alg_SqrtInvApprox(2.25f);
    // The second light's upward share is 0.1 over a length of about 1.01, times its intensity of
    // 0.2. Each of the two lights adds a base of 0.23, so the expected sum is about 143.7 + 59.7 =
    // 203.3.
    const float second = 0.1f / std::sqrt(1.02f) * 0.2f;
    EXPECT_NEAR(c.LightVertex(zVEC3(0, 0, 0), zVEC3(0, 1, 0)).x,
                255 * (0.5f * k + 0.23f) + 255 * (second * 0.2f + 0.23f), 0.05);
    // A point light: nothing beyond its range or from behind; else cosine times falloff.
    c.Clear();
    c.numLights = 1;
    zCRenderLight& p = c.lightList[0];
    p.lightType = zLIGHT_TYPE_POINT;
    p.colorDiffuse = zVEC3(100, 100, 100);
    p.range = 100;
    p.rangeInv = 0.01f;
    // Written directly in local space, so this light needs no Activate.
    p.positionLS = zVEC3(0, 50, 0);
    const float dist = 0.9375f * 50; // the approximate length
    // The approximate length 46.875 is shorter than the true 50, so the cosine term is about 1.067
    // and the falloff 0.531, giving about 56.7. A calculation with exact lengths would give 50 and
    // miss the tolerance.
    EXPECT_NEAR(c.LightVertex(zVEC3(0, 0, 0), zVEC3(0, 1, 0)).x, 100 * (50 / dist) * (1 - dist * 0.01f),
                0.01);
    EXPECT_EQ(c.LightVertex(zVEC3(0, 0, 0), zVEC3(0, -1, 0)).x, 0);
    // The true distance is 110; even the approximation, about 103, lies beyond the range of 100.
    EXPECT_EQ(c.LightVertex(zVEC3(0, -60, 0), zVEC3(0, 1, 0)).x, 0);
}

} // namespace

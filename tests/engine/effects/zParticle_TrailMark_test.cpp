// Particle trails and marks on a seeded generator over a floor: a trail strip per particle that
// follows its flight and goes with it, marks where particles hit the level that keep an ended
// effect alive until they have faded, and the particles that float around the underwater camera.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "engine/effects/zPolyStrip.h"
#include "engine/effects/zQuadMark.h"
#include "engine/math/zPolygon.h"
#include "engine/mesh/zMesh.h"
#include "engine/world/spatial/zBspTree.h"
#include "engine/world/zWorld.h"
#include "tests/engine/effects/particle_support.h"

namespace {

// The world's tree points to the floor polygon and the polygon points to the vertices, while the
// fixture owns all three.
struct TrailMarkTest : pfxtest::ParticleTest {
    std::unique_ptr<zCWorld> world;
    std::vector<std::unique_ptr<zCVertex>> verts;
    std::unique_ptr<zCPolygon> floor;

    // TRAIL flies straight and lives 1000 ms, BEND is pulled off its line by gravity, HIT falls
    // straight down and leaves a mark, and ZUNDERWATER fills a sphere with 40 particles.
    std::string Presets() const override {
        return R"(
instance TRAIL (C_PARTICLEFX) { ppsValue = 1; lspPartAvg = 1000; dirMode_S = "DIR"; velAvg = 1; visAlphaStart = 255; visAlphaEnd = 255; trlFadeSpeed = 0.5; trlTexture_S = "DEFAULT.TGA"; trlWidth = 4; };
instance BEND (C_PARTICLEFX) { ppsValue = 1; lspPartAvg = 100000; dirMode_S = "DIR"; velAvg = 1; flyGravity_S = "0 -0.01 0"; visAlphaStart = 255; visAlphaEnd = 255; trlFadeSpeed = 0.5; trlTexture_S = "DEFAULT.TGA"; trlWidth = 4; };
instance HIT (C_PARTICLEFX) { ppsValue = 1; lspPartAvg = 100000; dirMode_S = "DIR"; dirAngleElev = -90; velAvg = 1; flyCollDet_B = 4; visAlphaStart = 255; visAlphaEnd = 255; mrkTexture_S = "DEFAULT.TGA"; mrkSize = 10; mrkFadeSpeed = 0.1; };
instance ZUNDERWATER (C_PARTICLEFX) { ppsValue = 40; shpType_S = "SPHERE"; shpDim_S = "200"; shpIsVolume = 1; lspPartAvg = 100000; visSizeStart_S = "4 4"; visAlphaStart = 255; visAlphaEnd = 255; };
)";
    }
    void SetUp() override {
        ParticleTest::SetUp();
        world = std::make_unique<zCWorld>();
        floor = std::make_unique<zCPolygon>();
        floor->AllocVerts(4);
        const zVEC3 c[4] = {{-2000, 0, -2000}, {2000, 0, -2000}, {2000, 0, 2000}, {-2000, 0, 2000}};
        for (int i = 0; i < 4; ++i) {
            // Each vertex is allocated on its own, so the pointers given to the polygon stay valid
            // when the vector grows.
            verts.push_back(std::make_unique<zCVertex>(c[i]));
            floor->SetVertex(i, verts.back().get());
        }
        floor->CalcNormal();
        world->GetBspTree().AddPoly(floor.get());
    }
    // Released from the user to the used: world, polygon, vertices. Another order would leave the
    // tree or the polygon with pointers to freed objects.
    void TearDown() override {
        world.reset();
        floor.reset();
        verts.clear();
        ParticleTest::TearDown();
    }
    // Counts the strips alive in the whole process, so tests compare with a count taken at their
    // start and not with zero.
    static int LivingStrips() { return zCPolyStrip::GetStaticClassDef()->GetNumLivingObjects(); }
};

TEST_F(TrailMarkTest, TrailsFollowTheFlightAndGoWithTheirParticle) {
    const int stripsBefore = LivingStrips();
    struct Case {
        const char* preset;
        int frames;
        // Five updates on a straight line leave the first segment and one that keeps moving, 2 in
        // all. On a bent path each update adds one to the first: 1 + 5 = 6.
        int segments; // in line, every new segment replaces the last one
    } cases[] = {{"TRAIL", 5, 2}, {"BEND", 5, 6}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.preset);
        zCParticleFX* fx = NewEffect();
        ASSERT_EQ(fx->SetAndStartEmitter(c.preset), 1);
        zSParticle* p = fx->GetFirstParticle();
        ASSERT_NE(p, nullptr);
        ASSERT_NE(p->trail, nullptr);
        EXPECT_EQ(p->trail->numSlots, 32);
        EXPECT_EQ(p->trail->GetNumSegments(), 1);
        EXPECT_FLOAT_EQ(p->trail->alphaFadeSpeed, 0.5f);
        // the first segment's edges lie trailWidth / sqrt(3) off on every axis
        const float w = 4 * 0.57735f;
        // Vertices 0 and 1 are the two edges of slot 0. A width of 4 puts the edge 4 x 0.57735 =
        // 2.309 off on each axis, which is 4 along the diagonal.
        EXPECT_NEAR(p->trail->vertexList[1].position.x - p->worldPosition.x, w, 1e-4);
        // UpdateParticle is called directly here, so the step it works with has to be set on the
        // effect beforehand.
        fx->timeStep = 20;
        for (int i = 0; i < c.frames; ++i)
            fx->UpdateParticle(p);
        EXPECT_EQ(p->trail->GetNumSegments(), c.segments);
        const zVEC3 newest = p->trail->centerList[p->trail->lastSlot];
        EXPECT_NEAR((newest - p->worldPosition).Length(), 0, 1e-3) << "the newest segment is at the particle";
        // The trail takes over the particle's alpha for its new segments.
        EXPECT_NEAR(p->trail->newAlpha, p->alpha, 1e-4);
        fx->FreeParticles();
        EXPECT_EQ(LivingStrips(), stripsBefore) << "a freed particle releases its trail";
        // Takes the effect off the host before the next case puts a new one there. The cast gives
        // the null pointer the type zCVisual.
        host->SetVisual(static_cast<zCVisual*>(nullptr));
    }
}

TEST_F(TrailMarkTest, TrailsOfParticlesThatDieAreReleased) {
    const int stripsBefore = LivingStrips();
    zCParticleFX* fx = NewEffect();
    ASSERT_EQ(fx->SetAndStartEmitter("TRAIL"), 1);
    EXPECT_EQ(LivingStrips(), stripsBefore + 1);
    ztimer.frameTimeFloat = 200;
    // The particle lives about 1000 ms, some five updates of 200 ms. The limit of 10 only keeps a
    // particle that never dies from hanging the test.
    for (int i = 0; i < 10 && fx->GetFirstParticle(); ++i)
        fx->UpdateParticleFX();
    EXPECT_EQ(fx->GetFirstParticle(), nullptr);
    EXPECT_EQ(LivingStrips(), stripsBefore);
}

TEST_F(TrailMarkTest, HitsLeaveFadingMarksThatKeepTheEffectUntilGone) {
    zCVob* vob = new zCVob;
    vob->SetPositionWorld(zVEC3(50, 5, -30));
    world->AddVob(vob);
    auto* fx = new zCParticleFX();
    vob->SetVisual(fx);
    fx->Release();
    ASSERT_EQ(fx->SetAndStartEmitter("HIT"), 1);
    zSParticle* p = fx->GetFirstParticle();
    ASSERT_NE(p, nullptr);
    // One step at speed 1 covers 10 units, from height 5 to -5, so the particle crosses the floor
    // at 0 within this single update.
    ztimer.frameTimeFloat = 10;
    fx->timeStep = 10;
    zPFX_SeedCollisionCounter(7); // the next update tests for collisions
    fx->UpdateParticle(p);
    EXPECT_EQ(p->deathTime, 0) << "collision mode 4 kills";
    ASSERT_NE(fx->marks, nullptr);
    zCMesh* mesh = fx->marks->GetQuadMesh();
    ASSERT_EQ(mesh->numPoly, 1);
    EXPECT_FLOAT_EQ(fx->marks->alphaFadeSpeed, 0.1f);
    // The marks share the vob with the effect, so they must not shift it to where the quad lies.
    EXPECT_EQ(fx->marks->dontMoveHostVob, 1);
    EXPECT_EQ(vob->GetPositionWorld(), zVEC3(50, 5, -30)) << "marks do not move the effect's vob";
    // a square of (alpha / 512 + 0.5) x markSize on the floor below, lifted by 3
    const float half = (255.0f / 512 + 0.5f) * 10;
    zCPolygon* mp = mesh->SharePoly(0);
    float minX = 1e9f, maxX = -1e9f;
    for (int k = 0; k < mp->polyNumVert; ++k) {
        // The mesh is kept relative to the vob; its corners have to be brought into the world
        // before they are compared.
        const zVEC3 wp = vob->GetTrafoObjToWorld() * mp->vertex[k]->position;
        EXPECT_NEAR(wp.y, 3.0f, 1e-2);
        minX = std::fmin(minX, wp.x), maxX = std::fmax(maxX, wp.x);
    }
    EXPECT_NEAR(minX, 50 - half, 1e-3);
    EXPECT_NEAR(maxX, 50 + half, 1e-3);
    const zTBBox3D box = fx->GetBBox3D();
    EXPECT_LE(box.mins.y, 5.0f) << "the box holds where the mark was made";

    // unseen: the particle is freed, the mark fades (255 / (0.1 x 10) = 255 frames), then the
    // effect ends and removes its vob
    vob->Release(); // the world holds it
    ztimer.frameTimeFloat = 10;
    int frames = 0;
    // The vob leaving the world is the sign that the effect has ended. The test holds no reference
    // any more, so fx may be touched only while the search still finds the vob.
    while (world->SearchVob(vob) && frames < 400) {
        // No particle is left during most of these frames, so it is the mark alone that keeps the
        // effect from counting as dead.
        EXPECT_EQ(fx->CalcIsDead(), 0) << frames;
        fx->UpdateParticleFX();
        ++frames;
    }
    // Leaves a little room around the expected 255 frames; ending much sooner would mean that the
    // mark was cut off before it had faded.
    EXPECT_GE(frames, 250);
    EXPECT_LT(frames, 400);
}

TEST_F(TrailMarkTest, UnderwaterLinkFloatsTheSkyPresetAroundTheCamera) {
    using underwater = zCSkyUnderwaterPFX;
    // The caller gets a reference and releases it at the end.
    zCVob* vob = underwater::CreateUnderwaterVob();
    ASSERT_NE(vob, nullptr);
    auto* fx = dynamic_cast<zCParticleFX*>(vob->GetVisual());
    ASSERT_NE(fx, nullptr);
    // The same pointer, so the effect runs on the preset itself and not on a copy.
    EXPECT_EQ(fx->GetEmitter(), Preset("ZUNDERWATER"));
    // Without this the effect could end when its particles are freed on surfacing, and there would
    // be nothing to refill at the next dive.
    EXPECT_TRUE(fx->keepWhenDone);
    EXPECT_TRUE(vob->dontWriteIntoArchive);
    EXPECT_FLOAT_EQ(underwater::GetShapeRadius(vob), 200);
    EXPECT_EQ(underwater::HasLivingParticles(vob), 1);
    EXPECT_EQ(fx->GetNumParticles(), 40);
    // sizes spread by up to half either way
    float lo = 1e9f, hi = 0;
    for (zSParticle* p = fx->GetFirstParticle(); p; p = p->next) {
        // One random factor scales both sides, so the particles stay square. From the preset's
        // size of 4, half either way gives 2 to 6.
        EXPECT_FLOAT_EQ(p->size.x, p->size.y);
        lo = std::fmin(lo, p->size.x), hi = std::fmax(hi, p->size.x);
    }
    EXPECT_GE(lo, 2.0f);
    EXPECT_LE(hi, 6.0f);
    // Guards against a spread of zero, which the two bounds above would let through.
    EXPECT_GT(hi - lo, 0.5f);
    underwater::FreeParticles(vob);
    EXPECT_EQ(underwater::HasLivingParticles(vob), 0);
    underwater::CreateParticles(vob);
    EXPECT_EQ(fx->GetNumParticles(), 40) << "the next dive brings them back";
    vob->Release();
}

} // namespace

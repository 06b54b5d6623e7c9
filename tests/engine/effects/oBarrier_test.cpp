// The barrier sky: dome links and sectors from a fixture dome, refusal of domes past the
// tables, bolt slots and walks, sector timing, thunder sounds and the scene flash on an
// injected clock, the weather gate of the sky controller, and the demo's dome.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <vector>

#include "engine/base/zRandom.h"
#include "engine/base/zTimer.h"
#include "engine/effects/oBarrier.h"
#include "engine/effects/zDecal.h"
#include "engine/effects/zPolyStrip.h"
#include "engine/mesh/zFile3ds.h"
#include "engine/mesh/zMesh.h"
#include "engine/mesh/render/zRenderManager.h"
#include "tests/engine/effects/strip_support.h"

namespace {

// The grid dome is laid evenly around this x and z, and the camera uses them too, so moving them
// shifts both together.
const float kCx = -5008.4f, kCz = -5597.02f;

// Records what the barrier asks of the sound system.
class RecSoundSystem : public zCSoundSystemDummy {
public:
    // The parameters are stored by value, so a record keeps what was passed at the time of the
    // call even if the barrier changes its own structure later.
    struct Play {
        zCVob* source;
        int slot;
        zTSound3DParams params;
    };
    void StopSound(const zTSoundHandle& h) override { stops.push_back(h); }
    int UpdateSound3D(const zTSoundHandle&, zTSound3DParams*) override {
        ++updates;
        return 1;
    }
    zCSoundFX* LoadSoundFXScript(const zSTRING& name) override {
        loads.push_back(name.ToStdString());
        // A new object on each call, so the number of loads shows whether the barrier keeps an
        // effect or asks for it again.
        return new zCSoundFX;
    }
    zTSoundHandle PlaySound3D(zCSoundFX*, zCVob* source, int slot, zTSound3DParams* params) override {
        plays.push_back({source, slot, *params});
        // The handle is the count after the push, so the first sound gets 1. Zero is never handed
        // out, which lets IsSoundActive treat it as no sound.
        return int(plays.size());
    }
    int IsSoundActive(const zTSoundHandle& h) override { return h != 0 && playing; }
    std::vector<std::string> loads;
    std::vector<Play> plays;
    std::vector<zTSoundHandle> stops;
    int updates = 0;
    // While this is 0 each sound counts as finished; setting it to 1 makes every non-zero handle
    // count as still playing.
    int playing = 0;
};

// A 4 x 4 grid over the dome centre, 10000 apart, every cell split along the same diagonal.
// The inner four vertices (5, 6, 9, 10) stand above 35000, one in each sector; heights fall
// with the index so that no two are equal.
zCMesh* GridDome() {
    auto* mesh = new zCMesh;
    zCVertex* v[16];
    for (int j = 0; j < 4; ++j)
        for (int i = 0; i < 4; ++i) {
            const int n = j * 4 + i;
            const bool inner = (i == 1 || i == 2) && (j == 1 || j == 2);
            // Inner vertices 5, 6, 9 and 10 get 39500, 39400, 39100 and 39000; the outer ones run
            // from 10000 at vertex 0 down to 2500 at vertex 15. Distinct heights give each walk a
            // single lowest neighbour, so its path can be predicted.
            const float y = inner ? 40000.0f - 100.0f * float(n) : 10000.0f - 500.0f * float(n);
            v[n] =
                mesh->AddVertex(zVEC3(kCx + (float(i) - 1.5f) * 10000, y, kCz + (float(j) - 1.5f) * 10000));
        }
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i) {
            zCVertex* a = v[j * 4 + i];
            zCVertex* b = v[j * 4 + i + 1];
            zCVertex* c = v[(j + 1) * 4 + i + 1];
            zCVertex* d = v[(j + 1) * 4 + i];
            // Both triangles share the edge from a to c, that is from n to n + 5. Corners 0 and 15
            // lie on such a diagonal and belong to two triangles, corners 3 and 12 to just one.
            // Nine cells give 18 polygons.
            mesh->AddPoly(a, b, c);
            mesh->AddPoly(a, c, d);
        }
    return mesh;
}

struct BarrierTest : striptest::StripTest {
    RecSoundSystem sound3d;
    oCBarrier* barrier = nullptr;
    zCSoundSystem* soundWas = nullptr;
    void SetUp() override {
        StripTest::SetUp();
        // The previous sound system is remembered before it is replaced, so that TearDown can put
        // it back.
        soundWas = zsound;
        zsound = &sound3d;
        // The last thunder times are static and outlive a barrier, so without this reset the start
        // times would depend on which tests ran before.
        oCBarrier::S_ResetProcessState();
        zrenderMan.colorOpAddSmooth = 0;
        zCDecal::CreateDecalMeshes();
        barrier = new oCBarrier;
        // A fixed seed and a fixed frame time make the random choices and the timing repeat from
        // run to run.
        zSRand(11);
        ztimer.totalTimeFloat = 0;
        ztimer.frameTimeFloat = 10;
        // outside the dome, looking at its top
        CamAt(zVEC3(kCx, 30000, kCz - 60000));
        cam->Activate();
    }
    void TearDown() override {
        // The barrier goes first, while the recording sound system is still installed, because its
        // destruction stops sounds. Tests that have already deleted it leave a null pointer, for
        // which delete does nothing.
        delete barrier;
        zCDecal::CleanupDecals();
        zrenderMan.colorOpAddSmooth = 0;
        zsound = soundWas;
        StripTest::TearDown();
    }
    void Frame() {
        // The clock moves before the drawing, so a test that sets the time to 40000 sees its first
        // frame at 40010.
        ztimer.totalTimeFloat += ztimer.frameTimeFloat;
        zTRenderContext ctx;
        ctx.cam = cam.get();
        ctx.vob = camVob;
        ctx.clipFlags = 63;
        barrier->Render(ctx, 0, 0);
    }
    std::set<int> Neighbours(int v) const {
        const auto& l = barrier->vertexLinks[v];
        // A set makes the comparison independent of order; where order matters, the test reads the
        // array itself.
        return std::set<int>(l.neighbours, l.neighbours + l.numNeighbours);
    }
};

TEST_F(BarrierTest, FixtureDomeGivesLinksAndSectors) {
    ASSERT_EQ(barrier->InitFromMesh(GridDome()), 1);
    EXPECT_FALSE(barrier->IsInert());
    EXPECT_EQ(barrier->numMeshVertices, 16);
    EXPECT_EQ(barrier->numMeshPolys, 18);
    struct Links {
        int vertex;
        std::set<int> neighbours;
        int polys;
    } cases[] = {
        {0, {1, 4, 5}, 2},
        {3, {2, 7}, 1},
        {12, {8, 13}, 1},
        {5, {0, 1, 4, 6, 9, 10}, 6},
        {10, {5, 6, 9, 11, 14, 15}, 6},
        {15, {10, 11, 14}, 2},
    };
    for (const Links& c : cases) {
        SCOPED_TRACE(c.vertex);
        EXPECT_EQ(barrier->vertexLinks[c.vertex].vertIndex, c.vertex);
        EXPECT_EQ(Neighbours(c.vertex), c.neighbours);
        EXPECT_EQ(barrier->vertexLinks[c.vertex].numPolys, c.polys);
    }
    // vertex 5 first meets triangle (0, 1, 5): its neighbours come in the polygons' order
    EXPECT_EQ(barrier->vertexLinks[5].neighbours[0], 0);
    EXPECT_EQ(barrier->vertexLinks[5].neighbours[1], 1);
    // The sectors go round the centre: vertex 5 has low x and low z, 6 high x and low z, 10 high x
    // and high z, 9 low x and high z. That is why 10 comes before 9.
    const int expectSector[4] = {5, 6, 10, 9};
    for (int k = 0; k < 4; ++k) {
        SCOPED_TRACE(k + 1);
        ASSERT_EQ(barrier->numSectorStartVertices[k], 1);
        EXPECT_EQ(barrier->sectorStartVertices[k][0], expectSector[k]);
    }
    EXPECT_EQ(barrier->numMaxThunders, 20);
    EXPECT_EQ(barrier->numActiveThunders, 0);
}

TEST_F(BarrierTest, DomesPastTheTablesAreRefusedAndLeaveTheBarrierInert) {
    struct Case {
        const char* name;
        // A function instead of a finished mesh, so that each dome is created only after the
        // living meshes have been counted.
        zCMesh* (*make)();
        const char* warning;
    } cases[] = {
        {"nine neighbours",
         [] {
             auto* m = new zCMesh;
             zCVertex* hub = m->AddVertex(zVEC3(0, 0, 0));
             zCVertex* rim[9];
             // Nine steps of 0.698 radians, about 40 degrees each, close the circle. The hub then
             // has nine neighbours, one too many, while its nine polygons are far below the
             // polygon limit.
             for (int i = 0; i < 9; ++i)
                 rim[i] = m->AddVertex(zVEC3(std::cos(i * 0.698f) * 100, 0, std::sin(i * 0.698f) * 100));
             for (int i = 0; i < 9; ++i)
                 m->AddPoly(hub, rim[i], rim[(i + 1) % 9]);
             return m;
         },
         "more than 8 neighbours"},
        {"fifty-one polygons",
         [] {
             auto* m = new zCMesh;
             zCVertex* a = m->AddVertex(zVEC3(0, 0, 0));
             zCVertex* b = m->AddVertex(zVEC3(100, 0, 0));
             zCVertex* c = m->AddVertex(zVEC3(0, 0, 100));
             // The same triangle again and again: each corner keeps just two neighbours, so the
             // polygon count alone passes its limit.
             for (int i = 0; i < 51; ++i)
                 m->AddPoly(a, b, c);
             return m;
         },
         "more than 50 polygons"},
        {"eleven top vertices in one sector",
         [] {
             auto* m = new zCMesh;
             zCVertex* v[12];
             // All twelve stand at 36000 or higher and on the low side of the centre in both x and
             // z, so they fall into sector 1, and the eleventh no longer fits its table of ten.
             for (int i = 0; i < 12; ++i)
                 v[i] = m->AddVertex(zVEC3(kCx - 100 - 10.0f * i, 36000.0f + i, kCz - 100 - 7.0f * i));
             for (int i = 0; i < 12; i += 3)
                 m->AddPoly(v[i], v[i + 1], v[i + 2]);
             return m;
         },
         "more than 10 top vertices"},
        {"a quad",
         [] {
             auto* m = new zCMesh;
             m->AddPoly(m->AddVertex(zVEC3(0, 0, 0)), m->AddVertex(zVEC3(1, 0, 0)),
                        m->AddVertex(zVEC3(1, 0, 1)), m->AddVertex(zVEC3(0, 0, 1)));
             return m;
         },
         "poly->polyNumVert==3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the log lines of the previous case, which would otherwise satisfy the check for
        // the "stays inert" message.
        lines.clear();
        const int meshesBefore = zCMesh::classDef.GetNumLivingObjects();
        // The barrier takes over the mesh even when it refuses it: the test never releases it, yet
        // the count of living meshes must return to its former value.
        EXPECT_EQ(barrier->InitFromMesh(c.make()), 0);
        EXPECT_TRUE(barrier->IsInert());
        EXPECT_TRUE(Logged(c.warning));
        EXPECT_TRUE(Logged("the barrier stays inert"));
        EXPECT_EQ(zCMesh::classDef.GetNumLivingObjects(), meshesBefore); // released
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ(barrier->numSectorStartVertices[k], 0);
        // Well past the time at which a sector could start its first bolt, so the missing drawings
        // and sounds come from the inert state and not from the timing.
        ztimer.totalTimeFloat = 100000;
        rec.drawn.clear();
        for (int i = 0; i < 100; ++i)
            Frame();
        EXPECT_TRUE(rec.drawn.empty());
        EXPECT_TRUE(sound3d.plays.empty());
    }
}

TEST_F(BarrierTest, MissingDomeIsAWarning) {
    barrier->Init();
    EXPECT_TRUE(barrier->IsInert());
    EXPECT_TRUE(Logged("zBarriere - NO SKYSPHERE MESH DETECTED"));
}

TEST_F(BarrierTest, BoltsWalkDownTheDomeInSlots) {
    ASSERT_EQ(barrier->InitFromMesh(GridDome()), 1);
    // Starts at vertex 5 with 11 segments in sector 1. The result is the index of the slot taken,
    // or -1 when none is free.
    const int slot = barrier->AddThunder(5, 11, 0, 1);
    ASSERT_EQ(slot, 0);
    const oCBarrier::myThunder& t = barrier->thunderList[0];
    EXPECT_TRUE(t.valid);
    EXPECT_EQ(t.sector, 1);
    EXPECT_EQ(t.numSegments, 11);
    EXPECT_EQ(barrier->numActiveThunders, 1);
    ASSERT_NE(t.polyStrip, nullptr);
    EXPECT_EQ(t.polyStrip->numUsed, 11);
    EXPECT_EQ(t.polyStrip->alignMode, zCPolyStrip::zALIGN_SEGMENT);
    EXPECT_EQ(t.polyStrip->halfWidth, 1000);
    EXPECT_EQ(t.polyStrip->alphaFadeSpeed, 0.25f);
    const zVEC3 start = barrier->skySphereMesh->ShareVert(5)->position;
    // The strip begins on the dome vertex itself, while the origin point and the later strip
    // points lie 4000 further in, towards the dome centre.
    EXPECT_EQ(t.polyStrip->centerList[0], start);
    zVEC3 in = oCBarrier::s_domeCentre - start;
    in.Normalize();
    EXPECT_NEAR((t.originPoint - (start + in * 4000)).Length(), 0, 0.5f);
    // the first step takes the lowest neighbour of vertex 5, the outer vertex 4
    zVEC3 toFirst = oCBarrier::s_domeCentre - barrier->skySphereMesh->ShareVert(4)->position;
    toFirst.Normalize();
    EXPECT_NEAR(
        (t.polyStrip->centerList[1] - (barrier->skySphereMesh->ShareVert(4)->position + toFirst * 4000))
            .Length(),
        0, 0.5f);
    // The number of branches may be zero, in which case the loop checks nothing.
    for (int b = 0; b < t.numBranches; ++b) {
        EXPECT_TRUE(t.branches[b].isBranch);
        EXPECT_EQ(t.branches[b].depth, 1);
        EXPECT_EQ(t.branches[b].polyStrip->numUsed, 11);
        EXPECT_EQ(t.branches[b].numBranches, 0); // branches never branch
    }
    // every slot can hold a bolt; the 21st finds none
    for (int i = 1; i < 20; ++i)
        EXPECT_EQ(barrier->AddThunder(6, 11, 0, 2), i);
    // Slot 0 holds the first bolt and the loop filled 1 to 19, so all 20 slots are taken.
    EXPECT_EQ(barrier->AddThunder(6, 11, 0, 2), -1);
    EXPECT_EQ(barrier->AddThunderSub(&barrier->thunderList[0], 5, 6, 11, 2), -1);
}

TEST_F(BarrierTest, BoltGrowsFadesAndEndsFreeingItsSector) {
    ASSERT_EQ(barrier->InitFromMesh(GridDome()), 1);
    // stays below the sectors' first start times
    barrier->AddThunder(10, 11, 0, 3);
    // The bolt was added directly and not by the sector timing, so the flag is set by hand;
    // otherwise the check that the bolt's end clears it would prove nothing. Sectors count from 1
    // and the array from 0, so sector 3 has index 2.
    barrier->sectorThunderActive[2] = 1;
    oCBarrier::myThunder& t = barrier->thunderList[0];
    Frame();
    EXPECT_NEAR(t.visibleEnd, 0.05f, 1e-5f);
    EXPECT_FALSE(rec.drawn.empty());
    int frames = 1;
    // The cap prevents an endless loop. It also stops the clock at about 10000 ms, before the
    // earliest sector start of 12200, so no second bolt can disturb the counts.
    while (t.valid && frames < 1000) {
        Frame();
        ++frames;
        if (t.valid) {
            EXPECT_LE(t.visibleEnd, 0.9f);
        }
    }
    EXPECT_FALSE(t.valid);
    EXPECT_EQ(t.polyStrip, nullptr);
    EXPECT_EQ(barrier->sectorThunderActive[2], 0);
    EXPECT_EQ(barrier->numActiveThunders, 0);
    // segments fade at 0.25 per ms: the bolt lives about a second past its full length
    EXPECT_GT(frames * 10, 1000);
    EXPECT_LT(frames * 10, 2500);
}

TEST_F(BarrierTest, SectorsStartOnlyAfterTheirIntervals) {
    ASSERT_EQ(barrier->InitFromMesh(GridDome()), 1);
    // Lower bounds in milliseconds on the injected clock, one per sector. After a reset, sector 1
    // has a last time of 4000 and sector 2 one of 200, as the next test shows, so their bounds lie
    // 16000 and 12000 ms after those.
    const float earliest[4] = {20000, 12200, 34000, 14000};
    float firstStart[4] = {-1, -1, -1, -1};
    // Ends once all four sectors have started, or at 400000 ms, so that a sector which never
    // starts fails the check below instead of hanging the test.
    while (ztimer.totalTimeFloat < 400000 &&
           std::any_of(firstStart, firstStart + 4, [](float f) { return f < 0; })) {
        Frame();
        for (int k = 0; k < 4; ++k)
            if (firstStart[k] < 0 && barrier->sectorThunderActive[k]) {
                firstStart[k] = ztimer.totalTimeFloat;
                EXPECT_EQ(oCBarrier::s_lastThunderTime[k], ztimer.totalTimeFloat);
            }
        int running = 0;
        // Branches are left out because numActiveThunders counts main bolts only.
        for (int i = 0; i < 20; ++i)
            running += barrier->thunderList[i].valid && !barrier->thunderList[i].isBranch;
        ASSERT_LE(running, 4); // at most one main bolt per sector
        EXPECT_EQ(running, barrier->numActiveThunders);
    }
    for (int k = 0; k < 4; ++k) {
        SCOPED_TRACE(k + 1);
        ASSERT_GT(firstStart[k], 0) << "sector never started";
        EXPECT_GT(firstStart[k], earliest[k]);
    }
    ASSERT_FALSE(sound3d.plays.empty());
    EXPECT_EQ(sound3d.loads.size(), 4u); // one effect per sector, loaded on first use
    EXPECT_EQ(sound3d.loads[0], "MFX_Barriere_Shoot");
    EXPECT_EQ(sound3d.plays[0].source, camVob);
    EXPECT_EQ(sound3d.plays[0].slot, 0);
    EXPECT_GT(sound3d.updates, 0);
}

TEST_F(BarrierTest, PlayingThunderOrAnEmptySectorStartsNoBolt) {
    ASSERT_EQ(barrier->InitFromMesh(GridDome()), 1);
    sound3d.playing = 1;
    // A non-zero handle together with playing = 1 makes sector 1 look as if its thunder were still
    // sounding.
    barrier->thunderSoundHandle[0] = 1;
    barrier->numSectorStartVertices[1] = 0; // sector 2 has no top vertex
    ztimer.totalTimeFloat = 50000;
    // Adds 200000 ms, many times the wait either sector needs, so only the two blocking conditions
    // can keep them silent.
    for (int i = 0; i < 20000; ++i)
        Frame();
    EXPECT_EQ(barrier->sectorThunderActive[0], 0);
    EXPECT_EQ(barrier->sectorThunderActive[1], 0);
    // Both times still have their values from the reset: a start that was held back must not count
    // as a thunder.
    EXPECT_EQ(oCBarrier::s_lastThunderTime[0], 4000);
    EXPECT_EQ(oCBarrier::s_lastThunderTime[1], 200);
}

TEST_F(BarrierTest, LoudThunderFlashesTheSceneFor250ms) {
    ASSERT_EQ(barrier->InitFromMesh(GridDome()), 1);
    zCSkyControler_Outdoor sky;
    // The flash must depend on the volume before this scaling. A thunder of 0.5 is played at
    // 0.005, far below the 0.2 limit, and still has to flash; the test divides by 0.01 to get the
    // 0.5 back.
    sky.rainSndVol = 0.01f; // scales every thunder to nearly nothing
    zCSkyControler::s_activeSkyControler = &sky;
    ztimer.totalTimeFloat = 40000;
    bool sawFlash = false, sawQuiet = false;
    // Volumes are random, so rounds go on until both a loud and a quiet thunder have been seen,
    // with 400 as the limit.
    for (int round = 0; round < 400 && !(sawFlash && sawQuiet); ++round) {
        const std::size_t playsBefore = sound3d.plays.size();
        while (sound3d.plays.size() == playsBefore)
            Frame();
        const float volume = sound3d.plays.back().params.volume / 0.01f;
        EXPECT_LE(sound3d.plays.back().params.obstruction, 0.8f);
        if (volume > 0.2f) {
            sawFlash = true;
            ASSERT_EQ(barrier->flashActive, 1);
            EXPECT_EQ(barrier->flashTime, 240); // started at 250, one 10 ms frame gone
            EXPECT_EQ(zrenderMan.colorOpAddSmooth, 1);
            int frames = 0;
            while (barrier->flashActive) {
                Frame();
                ++frames;
                // The colour operation is checked only down to 100 ms left; for the rest of the
                // flash its state is left open, and at the end it must be 0.
                if (barrier->flashTime >= 100) {
                    EXPECT_EQ(zrenderMan.colorOpAddSmooth, 1);
                }
            }
            // From 240 ms left, 24 frames of 10 ms bring the flash to zero.
            EXPECT_EQ(frames, 24);
            EXPECT_EQ(zrenderMan.colorOpAddSmooth, 0);
        } else if (!barrier->flashActive) {
            sawQuiet = true;
            EXPECT_EQ(zrenderMan.colorOpAddSmooth, 0);
        }
        // let the sectors go quiet again
        for (int k = 0; k < 4; ++k)
            oCBarrier::s_lastThunderTime[k] = ztimer.totalTimeFloat;
    }
    EXPECT_TRUE(sawFlash);
    EXPECT_TRUE(sawQuiet);
    // The controller is a local object, so the global pointer has to be cleared before it goes out
    // of scope.
    zCSkyControler::s_activeSkyControler = nullptr;
}

TEST_F(BarrierTest, SoundsAreStoppedAndReleasedWithTheBarrier) {
    ASSERT_EQ(barrier->InitFromMesh(GridDome()), 1);
    ztimer.totalTimeFloat = 40000;
    while (sound3d.plays.empty())
        Frame();
    // Counted after the first thunder has played, so at least one effect is loaded and the count
    // can fall when the barrier goes.
    const int sfxBefore = zCSoundFX::classDef.GetNumLivingObjects();
    delete barrier;
    // TearDown deletes this pointer again, so it must be null by then.
    barrier = nullptr;
    EXPECT_FALSE(sound3d.stops.empty());
    EXPECT_LT(zCSoundFX::classDef.GetNumLivingObjects(), sfxBefore);
}

struct BarrierSkyTest : BarrierTest {
    void SetUp() override {
        BarrierTest::SetUp();
        // The sky controller brings its own barrier, so the one from the base fixture is dropped.
        // Frame and Neighbours use that pointer and must not be called in these tests.
        delete barrier;
        barrier = nullptr;
    }
};

TEST_F(BarrierSkyTest, WeatherGatesTheLightning) {
    // Each row that must not run differs from the first in a single field, so a failure points to
    // one condition of the gate. For the rain weight, 0.8 passes and 0.5 does not.
    struct Case {
        const char* name;
        int effects;
        float rainWeight;
        int lightning;
        zTWeather weather;
        bool runs;
    } cases[] = {
        {"rain with lightning", 1, 0.8f, 1, zTWEATHER_RAIN, true},
        {"snow", 1, 0.8f, 1, zTWEATHER_SNOW, false},
        {"light rain", 1, 0.5f, 1, zTWEATHER_RAIN, false},
        {"no lightning", 1, 0.8f, 0, zTWEATHER_RAIN, false},
        {"sky effects off", 0, 0.8f, 1, zTWEATHER_RAIN, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        oCBarrier::S_ResetProcessState();
        oCSkyControler_Barrier sky;
        zCSkyControler::s_activeSkyControler = &sky;
        // Marks the initialisation as done, so that RenderSkyPre does not look for a dome of its
        // own and the fixture dome given next stays in use.
        sky.barrierInitDone = 1;
        ASSERT_EQ(sky.barrier->InitFromMesh(GridDome()), 1);
        zSRand(5);
        zCSkyControler::s_skyEffectsEnabled = c.effects;
        sky.rainWeight = c.rainWeight;
        sky.renderLightning = c.lightning;
        sky.weatherType = c.weather;
        ztimer.totalTimeFloat = 40000;
        // Starts at 1 so that a closed gate has to clear it; the 0 expected below cannot be a
        // leftover.
        zrenderMan.colorOpAddSmooth = 1;
        int started = 0;
        // Up to 50 seconds on the clock, from 40010 to 90000 ms, which is past the earliest start
        // of all four sectors.
        for (int i = 0; i < 5000 && !started; ++i) {
            ztimer.totalTimeFloat += 10;
            sky.RenderSkyPre();
            started = sky.barrier->numActiveThunders > 0;
            if (!c.runs) {
                EXPECT_EQ(zrenderMan.colorOpAddSmooth, 0);
            }
        }
        EXPECT_EQ(started != 0, c.runs);
        // The controller dies at the end of each pass, so the pointer is cleared here and not
        // after the loop.
        zCSkyControler::s_activeSkyControler = nullptr;
        zCSkyControler::s_skyEffectsEnabled = 1;
    }
}

TEST_F(BarrierSkyTest, FirstFrameInitialisesTheBarrierOnce) {
    oCSkyControler_Barrier sky;
    zCSkyControler::s_activeSkyControler = &sky;
    sky.RenderSkyPre();
    sky.RenderSkyPre();
    EXPECT_EQ(sky.barrierInitDone, 1);
    // Two frames but one warning: a failed initialisation counts as done too and is not tried
    // again.
    EXPECT_EQ(CountLogged("zBarriere - NO SKYSPHERE MESH DETECTED"), 1);
    zCSkyControler::s_activeSkyControler = nullptr;
}

TEST_F(BarrierSkyTest, DemoDomeStaysWithinTheTables) {
    namespace fs = std::filesystem;
    fs::create_directories(root + "/MESHES/_COMPILED");
    fs::copy_file(testsupport::Source("demo/data/meshes/MAGICFRONTIER_OUT.3DS"),
                  root + "/MESHES/MAGICFRONTIER_OUT.3DS");
    // Has to follow the copy, since a directory listing cached earlier would not contain the new
    // file.
    zFILE::FlushDirectoryCache();
    zoptions->SetDirString(DIR_MESHES, "\\MESHES\\");
    zoptions->SetDirString(DIR_COMPILED_MESHES, "\\MESHES\\_COMPILED\\");
    zCMesh::S_RegisterStandardImporters();
    {
        // The inner block destroys the barrier before the kept materials and the importers are
        // cleaned up below.
        oCBarrier demo;
        demo.Init();
        ASSERT_FALSE(demo.IsInert());
        EXPECT_EQ(demo.numMeshVertices, 256);
        for (int k = 0; k < 4; ++k) {
            EXPECT_GE(demo.numSectorStartVertices[k], 1);
            EXPECT_LE(demo.numSectorStartVertices[k], 10);
        }
        // A vertex of any triangle has at least the two other corners as neighbours, so a smaller
        // number would mean a vertex that no polygon uses.
        for (int v = 0; v < demo.numMeshVertices; ++v)
            EXPECT_GE(demo.vertexLinks[v].numNeighbours, 2);
    }
    zCFile3DS::S_ReleaseKeptMaterials();
    // Importers are registered for the whole process, so the entries are set back to null for the
    // tests that follow.
    zCMesh::S_RegisterImporter("3DS", nullptr);
    zCMesh::S_RegisterImporter("BSP", nullptr);
}

} // namespace

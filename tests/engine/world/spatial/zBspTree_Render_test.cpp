// The tree render pass on the recording renderer: what an indoor and an outdoor frame draw,
// the polygon pipeline's lighting, the leaf light data, leaks, and the world frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/base/zRandom.h"
#include "engine/base/zTimer.h"
#include "engine/math/zPolygon.h"
#include "engine/mesh/zMaterial.h"
#include "engine/mesh/render/zCamera.h"
#include "engine/mesh/render/zRenderLightContainer.h"
#include "engine/mesh/render/zRenderManager.h"
#include "engine/ui/zview.h"
#include "engine/world/spatial/zBspTree.h"
#include "engine/world/zVob.h"
#include "engine/world/zVobEffects.h"
#include "engine/world/zVobLight.h"
#include "engine/world/zSkyControler.h"
#include "engine/world/zWorld.h"
#include "tests/engine/math/mathtest.h"
#include "tests/engine/render/zCamera_fixture.h"
#include "tests/engine/world/spatial/spatial_support.h"

namespace spatialtest {
namespace {

// Real vobs for the camera; test views for the viewport.
class VobLink : public zCCameraLink {
public:
    // The camera asks for its vob's matrix through this link, so a test moves the camera by
    // writing camVob->trafoObjToWorld and activating it again.
    zMAT4 GetVobTrafoObjToWorld(const zCVob* vob) override { return vob->trafoObjToWorld; }
    void GetViewport(zCViewBase* view, int& x, int& y, int& w, int& h) override {
        // The cast reads the pointer as a TestView without any check, so only views passed in
        // through camtest::AsView, as SetUp does, may reach this link.
        const auto* v = reinterpret_cast<const camtest::TestView*>(view);
        x = v->x, y = v->y, w = v->w, h = v->h;
    }
};

// Sets up a camera at (0, 100, -500) with a viewport of 800 x 600, one shared material and an
// empty tree. A test builds walls with Wall, sorts them into leaves with MakeSplitTree and draws
// with Frame. Globals that SetUp changes are put back in TearDown; whatever a test changes beyond
// that it puts back itself.
class TreeRender : public ::testing::Test {
protected:
    camtest::RecordingRenderer renderer;
    VobLink link;
    camtest::CameraEnvironment env;
    camtest::TestView view{0, 0, 800, 600};
    zCCamera cam;
    zCVob* camVob = nullptr;
    zCMaterial* mat = nullptr;
    PolyStore store;
    zCBspTree tree;
    // playerLightInt is a global, so its value is kept here and written back in TearDown even when
    // a test has changed it.
    int savedPlayerLight = 0;

    void SetUp() override {
        env.Install(renderer, link);
        renderer.caps[zRND_CAP_VERTEX_BUFFERS] = 0; // polygons reach DrawPoly one by one
        savedPlayerLight = playerLightInt;
        // The camera light lights nothing at 50 or below, so at 0 the walls show only their own
        // light and that of the lights a test adds.
        playerLightInt = 0;
        camVob = new zCVob;
        camVob->trafoObjToWorld.SetTranslation(zVEC3(0, 100, -500)); // looking along +z
        cam.connectedVob = camVob;
        cam.SetRenderTarget(camtest::AsView(view));
        cam.SetFOV(90);
        cam.Activate();
        mat = new zCMaterial;
    }
    void TearDown() override {
        // The tree goes first because it refers to polygons that use mat, and the camera drops its
        // vob before the vob is released, so neither is left pointing at something already freed.
        tree.DisposeTree();
        cam.connectedVob = nullptr;
        camVob->Release();
        mat->Release();
        playerLightInt = savedPlayerLight;
        env.Restore();
    }
    // A square in the plane z = const, facing the camera (-z) unless away is set.
    zCPolygon* Wall(float x, float z, float h, bool away = false) {
        // The square is centred on (x, 100, z), level with the camera, and h is half its edge:
        // Wall(-100, 0, 50) covers x from -150 to -50 and y from 50 to 150.
        zCPolygon* p = store.Add({zVEC3(x - h, 100 - h, z), zVEC3(x - h, 100 + h, z),
                                  zVEC3(x + h, 100 + h, z), zVEC3(x + h, 100 - h, z)},
                                 mat);
        // Flips only when the facing differs from the one asked for. With away false, a normal
        // with z = -1 gives true == false and stays, while z = +1 gives false == false and is
        // turned round.
        if ((p->polyPlane.normal.z < 0) == away) p->Flip();
        return p;
    }
    // The position and light of corner v of a drawn vertex buffer.
    static void DrawnCorner(const camtest::MemVB& vb, size_t stride, int v, zVEC3& pos, zCOLOR& light) {
        // The vertex is read as three floats of position at offset 0 followed directly by the
        // packed colour at offset 12, so this fits only formats laid out that way. memcpy avoids a
        // misaligned read from the byte buffer.
        std::memcpy(&pos, vb.memory.data() + size_t(v) * stride, sizeof pos);
        std::memcpy(&light, vb.memory.data() + size_t(v) * stride + 12, sizeof light);
    }
    // Writes only the static light. What gets drawn is compared with lightDyn, so a test that
    // changes the light between frames also sets mustRelight to have lightDyn worked out again.
    static void SetLight(zCPolygon* p, zCOLOR c) {
        for (int i = 0; i < p->polyNumVert; i++)
            p->feature[i]->lightStat = c;
    }
    // An outdoor tree split between two unlit walls, b behind a (an occluder when asked).
    std::pair<zCPolygon*, zCPolygon*> TwoUnlitWalls(bool occluder) {
        // The split lies at z = 200, so a at z = 0 falls on the camera's side and b at z = 400 on
        // the far side. Their depths from the camera are 500 and 900, both well inside the far
        // clip of 5000.
        tree.bspTreeMode = zBSP_MODE_OUTDOOR;
        tree.vobFarClipZ = 5000;
        zCPolygon* a = Wall(-100, 0, 50);
        zCPolygon* b = Wall(100, 400, 50);
        b->flags.occluder = occluder ? 1 : 0;
        // Unlit polygons keep their light between frames, which is what lets the tree reuse their
        // corners; without the flag these tests would not exercise the kept corners.
        for (zCPolygon* p : {a, b}) {
            p->flags.unlit = 1;
            SetLight(p, zCOLOR(10, 20, 30, 255));
        }
        MakeSplitTree(tree, 2, 200, Box(zVEC3(-4000, -4000, -4000), zVEC3(4000, 4000, 4000)), {b}, {a});
        // Each caller must pair this with CleanupRenderManager before it returns.
        zrenderMan.InitRenderManager();
        return {a, b};
    }
    // The renderer's transform path with the material textured, and a textured material whose
    // walls sway in x and z (the caller's reference).
    zCMaterial* TransformPathWithWaves(camtest::TestTexture& tex) {
        // The vertex buffer capability and the transform switch are turned on together here; SetUp
        // leaves the capability off, which sends polygons through DrawPoly instead.
        renderer.caps[zRND_CAP_VERTEX_BUFFERS] = 1;
        zCRenderManager::s_useRendererTNL = 1;
        // The texture belongs to the caller's stack while mat lives until TearDown, so the caller
        // has to take it off mat again before returning.
        mat->SetTexture(&tex);
        auto* wavy = new zCMaterial;
        wavy->SetTexture(&tex);
        wavy->waveMode = 3;
        wavy->waveMaxAmplitude = 40;
        return wavy;
    }
    // Draws one frame and returns how many polygons came through DrawPoly. Batched draws are not
    // in that count: they collect in renderer.draws, which the callers clear themselves before the
    // frame.
    int Frame() {
        renderer.polysDrawn.clear();
        // Activating on every frame picks up a camera vob that was moved since the last one, and
        // the transforms are reset after the render so that nothing transformed carries over to
        // the next frame.
        cam.Activate();
        zCPolygon::PrepareRendering();
        tree.Render();
        zCVertexTransform::ResetAll();
        return int(renderer.polysDrawn.size());
    }
};

TEST_F(TreeRender, IndoorFrameDrawsFacingPolygonsOfEveryLeafOnce) {
    // The split is at x = 0: the wall turned away at x = 200 is in one leaf, the other two walls
    // in the other. The first wall is 500 in front of the camera and the last 500 behind it, so
    // one of three is left to draw.
    zCPolygon* near = Wall(-200, 0, 50);
    zCPolygon* away = Wall(200, 0, 50, true);
    zCPolygon* behind = Wall(0, -1000, 50); // behind the camera
    MakeSplitTree(tree, 0, 0, Box(zVEC3(-2000, -2000, -2000), zVEC3(2000, 2000, 2000)), {away},
                  {near, behind});
    ASSERT_EQ(Frame(), 1);
    EXPECT_EQ(renderer.polysDrawn[0], near);
    // Both leaves count as rendered although one of them contributes no polygon.
    EXPECT_EQ(tree.numLeafsRendered, 2);
    EXPECT_EQ(tree.renderFrameNumber, 1);
    EXPECT_EQ(away->flags.mustRelight, 1) << "facing away marks for relighting";
    // A polygon drawn in one frame must not stay marked as done, or this second call would return
    // 0.
    EXPECT_EQ(Frame(), 1) << "the next frame draws it again";
}

TEST_F(TreeRender, OutdoorFrameDrawsFrontToBackAndSkipsWhatTheFrustumCuts) {
    tree.bspTreeMode = zBSP_MODE_OUTDOOR;
    tree.vobFarClipZ = 5000;
    zCPolygon* a = Wall(-100, 0, 50);
    zCPolygon* b = Wall(100, 400, 50);
    zCPolygon* outside = Wall(100, -3000, 50);
    // The far wall is passed first, so the expected order a, b cannot come from the order of
    // building. The camera at z = -500 is below the split at 200, hence its leaf is walked first;
    // the wall at z = -3000 shares that leaf but lies 2500 behind the camera.
    MakeSplitTree(tree, 2, 200, Box(zVEC3(-4000, -4000, -4000), zVEC3(4000, 4000, 4000)), {b}, {a, outside});
    ASSERT_EQ(Frame(), 2);
    EXPECT_EQ(renderer.polysDrawn[0], a) << "the camera's side first";
    EXPECT_EQ(renderer.polysDrawn[1], b);
}

TEST_F(TreeRender, BatchedCornersAreTheirPositionsAtTheFlushWhenALaterWaveMovesThem) {
    // a wall queued first shares a corner with a waving wall drawn after it: the batch of the
    // first must carry the corner where the wave left it, as every corner is taken at the flush
    camtest::TestTexture tex;
    zCMaterial* wavy = TransformPathWithWaves(tex);
    tree.bspTreeMode = zBSP_MODE_OUTDOOR;
    tree.vobFarClipZ = 5000;
    zCPolygon* first = Wall(-100, 0, 50);
    zCPolygon* waving = Wall(100, 400, 50);
    waving->SetMaterial(wavy);
    zCVertex* shared = first->vertex[2];
    // Both polygons now point to one zCVertex, so when the wave moves the corner for the second
    // wall it moves under the first wall as well, which is already queued by then.
    waving->vertex[0] = shared;
    // Taken by value, because the wave changes the position in the vertex itself.
    const zVEC3 before = shared->position;
    MakeSplitTree(tree, 2, 200, Box(zVEC3(-4000, -4000, -4000), zVEC3(4000, 4000, 4000)), {waving}, {first});
    zrenderMan.InitRenderManager();
    renderer.draws.clear();
    Frame();
    const zVEC3 moved = shared->position;
    // The move has to be far larger than the tolerance of 0.01 used below; otherwise one drawn
    // corner could match both the old and the new place and the check would say nothing.
    ASSERT_GT((moved - before).Length(), 1.0f) << "the wave moved the corner";
    bool found = false;
    for (const auto& d : renderer.draws) {
        if (d.tex[0] != &tex || d.material.diffuseRGBA.x < 0) continue;
        // The recording renderer's buffers keep their bytes in memory, so the corners can be read
        // back after the draw, with the stride taken from each buffer's own format.
        const auto* vb = static_cast<const camtest::MemVB*>(d.vb);
        const size_t stride = zVBuffer_VertexSize(vb->format);
        for (int v = d.first; v < d.first + d.count; v++) {
            zVEC3 p;
            std::memcpy(&p, vb->memory.data() + size_t(v) * stride, sizeof p);
            if ((p - before).Length() < 0.01f) ADD_FAILURE() << "a corner where it stood before the wave";
            if ((p - moved).Length() < 0.01f) found = true;
        }
    }
    // Without this the test would pass when no batch was drawn at all, since the loop above only
    // reports corners at the old place.
    EXPECT_TRUE(found);
    // The corners go back to rest first, then the polygon gives up the waving material before that
    // is released, as the polygon itself outlives this test body.
    zCPolygon::S_ResetMorphedVerts();
    zrenderMan.CleanupRenderManager();
    waving->SetMaterial(mat);
    wavy->Release();
    mat->SetTexture(static_cast<zCTexture*>(nullptr));
}

// Polygons whose light stays from frame to frame (unlit) are batched with the corners the tree
// kept from the frame before; each frame's batches still carry every corner where it is and with
// the light it has, after a relight, a wave that moved corners and a frame of the clip path.
TEST_F(TreeRender, BatchedCornersAreThoseOfTheFrameWhileTheTreeKeepsThem) {
    camtest::TestTexture tex;
    zCMaterial* wavy = TransformPathWithWaves(tex);
    const auto walls = TwoUnlitWalls(false);
    zCPolygon *a = walls.first, *b = walls.second;

    // every corner drawn this frame against the polygons' corners as they are now
    auto check = [&](const char* step) {
        int corners = 0;
        for (const auto& d : renderer.draws) {
            if (d.tex[0] != &tex) continue;
            const auto* vb = static_cast<const camtest::MemVB*>(d.vb);
            const size_t stride = zVBuffer_VertexSize(vb->format);
            for (int v = d.first; v < d.first + d.count; v++, corners++) {
                zVEC3 pos;
                zCOLOR light;
                DrawnCorner(*vb, stride, v, pos, light);
                bool matched = false;
                // Matching by position alone is enough to tell the walls apart: a lies at z = 0
                // with x below 0, b at z = 400 with x above 0, far beyond the tolerance of 0.001.
                for (zCPolygon* p : {a, b})
                    for (int c = 0; c < p->polyNumVert; c++)
                        if ((p->vertex[c]->position - pos).Length() < 0.001f) {
                            matched = true;
                            EXPECT_EQ(light, p->feature[c]->lightDyn) << step;
                        }
                EXPECT_TRUE(matched) << step << ": a corner where none is";
            }
        }
        // Two walls of two triangles with three corners each make 12. The count catches a wall
        // that is missing or drawn twice, which the matching by position would let through.
        EXPECT_EQ(corners, 12) << step;
    };
    // before() changes the scene ahead of the frame, and after() undoes what must not last into
    // the next step.
    struct Step {
        const char* what;
        std::function<void()> before, after;
    };
    // The order matters, as each step starts from the corners the tree kept in the one before. The
    // unchanged frames come first so that there is something kept when the relight follows.
    const Step steps[] = {
        {"first frame", [] {}, [] {}},
        {"kept", [] {}, [] {}},
        {"kept again", [] {}, [] {}},
        {"relit",
         [&] {
             a->flags.mustRelight = 1;
             SetLight(a, zCOLOR(200, 100, 50, 255));
         },
         [] {}},
        {"relit while a wave moves the corners",
         [&] {
             // Both changes fall in the same frame, so the kept corners must take neither the old
             // light nor the old position.
             b->SetMaterial(wavy);
             b->flags.mustRelight = 1;
         },
         [&] {
             // Without the reset the corners would stay where the wave left them, and the next
             // step could not show that the batches return to the resting positions.
             zCPolygon::S_ResetMorphedVerts();
             b->SetMaterial(mat);
         }},
        {"after the wave", [] {}, [] {}},
        {"relit on the clip path",
         [&] {
             // The light changes in a frame that fills no batches. The corners kept from earlier
             // still carry (10, 20, 30), so the following step fails if they are drawn again
             // without noticing the relight to (1, 2, 3).
             zCRenderManager::s_useRendererTNL = 0;
             b->flags.mustRelight = 1;
             SetLight(b, zCOLOR(1, 2, 3, 255));
         },
         [] { zCRenderManager::s_useRendererTNL = 1; }},
        {"back on the transform path", [] {}, [] {}},
    };
    for (const Step& step : steps) {
        step.before();
        renderer.draws.clear();
        Frame();
        // On the clip path the polygons go to DrawPoly, not into buffers, so there are no corners
        // to check in that step.
        if (zCRenderManager::s_useRendererTNL) check(step.what);
        step.after();
    }
    zrenderMan.CleanupRenderManager();
    wavy->Release();
    mat->SetTexture(static_cast<zCTexture*>(nullptr));
}

TEST_F(TreeRender, AnOccluderIsDrawnOnTheTransformPathAsOnTheClipPath) {
    camtest::TestTexture tex;
    mat->SetTexture(&tex);
    tree.bspTreeMode = zBSP_MODE_OUTDOOR;
    tree.vobFarClipZ = 5000;
    // 600 wide at a depth of 900, alone in the far leaf.
    zCPolygon* wall = Wall(0, 400, 300);
    wall->flags.occluder = 1;
    MakeSplitTree(tree, 2, 200, Box(zVEC3(-4000, -4000, -4000), zVEC3(4000, 4000, 4000)), {wall}, {});
    zrenderMan.InitRenderManager();
    // The same tree is drawn by both paths, so a difference can only come from the path. The clip
    // path reports the polygon itself, the transform path only the corners of its batches.
    for (const int tnl : {0, 1}) {
        SCOPED_TRACE(tnl);
        renderer.caps[zRND_CAP_VERTEX_BUFFERS] = tnl;
        zCRenderManager::s_useRendererTNL = tnl;
        renderer.draws.clear();
        Frame();
        int corners = 0;
        for (const auto& d : renderer.draws)
            if (d.tex[0] == &tex) corners += d.count;
        if (tnl)
            EXPECT_EQ(corners, 6) << "both triangles of the wall";
        else
            EXPECT_EQ(renderer.polysDrawn, std::vector<zCPolygon*>{wall});
    }
    zrenderMan.CleanupRenderManager();
    mat->SetTexture(static_cast<zCTexture*>(nullptr));
}

// An occluder's corners go through the tree's cache as every other polygon's do: while nothing
// changes its material draws what was kept (not the ring, which is packed again every frame),
// and a relit occluder is drawn with its new light.
TEST_F(TreeRender, AnOccludersCornersAreKeptInTheTreeAsOthersAre) {
    camtest::TestTexture tex;
    mat->SetTexture(&tex);
    renderer.caps[zRND_CAP_VERTEX_BUFFERS] = 1;
    zCRenderManager::s_useRendererTNL = 1;
    // The second of the pair is the far wall, the one that gets the occluder flag.
    zCPolygon* b = TwoUnlitWalls(true).second;
    struct Step {
        const char* what;
        bool kept; // drawn from what the material kept
    };
    const Step steps[] = {{"first frame", true}, {"kept", true}, {"occluder relit", true}, {"kept again", true}};
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        // The step is recognised by its text, so rewording the entry in the table without this
        // line would silently drop the relight.
        if (std::strcmp(step.what, "occluder relit") == 0) {
            b->flags.mustRelight = 1;
            SetLight(b, zCOLOR(200, 100, 50, 255));
        }
        renderer.draws.clear();
        Frame();
        // Looked up after the frame and allowed to be null: with no ring the comparison below is
        // against nullptr, which no drawn buffer equals, so the draw still counts as kept.
        const zCVertexBufferDyn2* ring = zCRenderManager::s_vertBufferDynTex1;
        int corners = 0, ofOccluder = 0;
        for (const auto& d : renderer.draws) {
            if (d.tex[0] != &tex) continue;
            EXPECT_EQ(d.vb == (ring ? ring->GetVertexBuffer() : nullptr), !step.kept);
            const auto* vb = static_cast<const camtest::MemVB*>(d.vb);
            const size_t stride = zVBuffer_VertexSize(vb->format);
            for (int v = d.first; v < d.first + d.count; v++, corners++) {
                zVEC3 pos;
                zCOLOR light;
                DrawnCorner(*vb, stride, v, pos, light);
                for (int c = 0; c < b->polyNumVert; c++)
                    if ((b->vertex[c]->position - pos).Length() < 0.001f) {
                        ofOccluder++;
                        EXPECT_EQ(light, b->feature[c]->lightDyn);
                    }
            }
        }
        // Both walls together; the six corners counted below are the occluder's share, so neither
        // wall can stand in for the other.
        EXPECT_EQ(corners, 12);
        EXPECT_EQ(ofOccluder, 6) << "both triangles of the occluder";
    }
    zrenderMan.CleanupRenderManager();
    mat->SetTexture(static_cast<zCTexture*>(nullptr));
}

TEST_F(TreeRender, HorizonHoldsTheWidestViewportAndPortalBoxesReachTheLastColumn) {
    // With 4096 pixels spread over at most 1024 columns, a column is 4 pixels wide. The box from x
    // = 4000 to 4096 therefore covers columns 1000 to 1024, which leaves 999 untouched at 0.
    view.w = 4096;
    // The camera has to fetch the new width through the link before it is activated with it.
    cam.UpdateViewport();
    cam.Activate();
    zTBBox2D r;
    r.mins = zVEC2(4000, 100);
    r.maxs = zVEC2(4096, 300);
    zCBspSector::s_activeOutdoorPortals.EmptyList();
    zCBspSector::s_activeOutdoorPortals.InsertEnd(r);
    zCBspSector::InitHorizonByOutdoorPortals();
    EXPECT_EQ(bspRender.numHorizonColumns, 1024);
    // One more entry than columns, because the right edge itself maps to an index: 4096 / 4 =
    // 1024.
    EXPECT_EQ(bspRender.horizonY.size(), 1025u);
    EXPECT_FLOAT_EQ(bspRender.horizonY[1024], 300);
    EXPECT_FLOAT_EQ(bspRender.horizonY[999], 0);
    zCBspSector::s_activeOutdoorPortals.EmptyList();
}

TEST_F(TreeRender, DynamicLightReachesToItsRangeAndTheCameraLightStartsAbove50) {
    zCPolygon* p = Wall(0, 0, 20);
    // The corner normals point along -z, towards the light at z = -100, so a corner that stays
    // dark does so because of the distance and not the angle.
    for (int i = 0; i < p->polyNumVert; i++) {
        p->feature[i]->normal = p->polyPlane.normal;
        p->feature[i]->lightStat = zCOLOR(10, 10, 10, 255);
    }
    zCVobLight* light = Light(zVEC3(0, 100, -100), 100, false);
    light->SetColor(zCOLOR(255, 255, 255, 255));
    // The list is a global that the lighting reads directly. It is filled by hand here because no
    // tree is walked, and emptied again before the light is released.
    bspRender.nodeLightsStationary.EmptyList();
    bspRender.nodeLightsStationary.InsertEnd(light);
    zCPolyRender::LightClippedPoly(p, 1);
    // the corners lie approximately 15/16 * 100 + 3/8 * 40 = 108.75 from the light
    EXPECT_EQ(p->feature[0]->lightDyn.red, 10);
    light->SetRange(300, 0);
    light->lightData.rangeInv = 1.0f / 300;
    // The light of the corners is kept once worked out, so without this mark the second call would
    // leave the value from the shorter range.
    p->flags.mustRelight = 1;
    zCPolyRender::LightClippedPoly(p, 1);
    EXPECT_GT(p->feature[0]->lightDyn.red, 10);
    // With the vob light gone, the camera light is the only thing left that can raise the corners
    // above 10.
    bspRender.nodeLightsStationary.EmptyList();

    for (auto [range, lit] : {std::pair{50, false}, {51, true}}) {
        playerLightInt = range;
        // From here a corner is sqrt(20*20 + 20*20 + 10*10) = 30 away, inside both ranges. So the
        // step from 50 to 51 shows the threshold of the setting and not the reach of the light.
        camVob->trafoObjToWorld.SetTranslation(zVEC3(0, 100, -10));
        p->flags.mustRelight = 1;
        zCPolyRender::LightClippedPoly(p, 1);
        EXPECT_EQ(p->feature[0]->lightDyn.red > 10, lit) << range;
    }
    light->Release();
}

TEST_F(TreeRender, LeafLightTakesTheBrightNearStaticLightAndDynamicOnlyLeafsGetNone) {
    MakeSplitTree(tree, 0, 0, Box(zVEC3(-1000, -1000, -1000), zVEC3(1000, 1000, 1000)), {}, {});
    zCVobLight* grey = Light(zVEC3(900, 0, 0), 2000, true);
    grey->SetColor(zCOLOR(100, 100, 100, 255));
    zCVobLight* white = Light(zVEC3(400, 0, 800), 2000, true);
    white->SetColor(zCOLOR(255, 255, 255, 255));
    zCVobLight* dyn = Light(zVEC3(-500, 0, 0), 200, false);
    // Leaf 0 is the half with x above 0, whose middle is (500, 0, 0). Grey is 400 from there and
    // white about 806, so white can win only by its brightness.
    tree.leafs[0].lightList.InsertEnd(grey);
    tree.leafs[0].lightList.InsertEnd(white);
    tree.leafs[1].lightList.InsertEnd(dyn);
    tree.CalcStaticLeafLightData();
    EXPECT_EQ(tree.leafs[0].staticLightPos, zVEC3(400, 0, 800)) << "white scores 0";
    // This position stands for a leaf without a static light; the dynamic light in its list does
    // not count.
    EXPECT_EQ(tree.leafs[1].staticLightPos, zVEC3(-99, -99, -99));
    // The lists are emptied before the releases so that no leaf is left with a pointer to a freed
    // light.
    tree.leafs[0].lightList.EmptyList();
    tree.leafs[1].lightList.EmptyList();
    grey->Release();
    white->Release();
    dyn->Release();
}

TEST_F(TreeRender, OptimizeLightMarksPolygonsOutOfStationaryReach) {
    // Both walls are in the same leaf and so share its light list. The light at z = -100 with
    // range 200 is 100 from the first wall's plane and 1000 from the second's, so the mark has to
    // be decided for each polygon.
    zCPolygon* lit = Wall(-300, 0, 50);
    zCPolygon* dark = Wall(-300, 900, 50);
    MakeSplitTree(tree, 0, 0, Box(zVEC3(-2000, -2000, -2000), zVEC3(2000, 2000, 2000)), {}, {lit, dark});
    zCVobLight* l = Light(zVEC3(-300, 100, -100), 200, false);
    tree.leafs[1].lightList.InsertEnd(l);
    tree.OptimizeLight();
    EXPECT_EQ(lit->flags.unlit, 0);
    EXPECT_EQ(dark->flags.unlit, 1);
    tree.leafs[1].lightList.EmptyList();
    l->Release();
}

TEST_F(TreeRender, AlphaVobPoolNeverHandsOutAQueuedEntryTwice) {
    std::vector<std::string> lines;
    // The level is raised so that the debug message about the pool reaches the listener.
    zerr.SetFilterLevel(10);
    zerr.SetLineListener([&lines](const zSTRING& line) { lines.push_back(line.ToStdString()); });
    for (int frame = 0; frame < 2; frame++) {
        zCRndAlphaSortObject_Vob::ResetFreeList();
        std::vector<zCRndAlphaSortObject_Vob*> got;
        // More than the pool holds, as the message checked below shows, so the entries handed out
        // after it runs dry are tested as well.
        for (int i = 0; i < 300; i++)
            got.push_back(zCRndAlphaSortObject_Vob::GetFreeAlphaVob());
        // Sorting puts equal pointers side by side, so unique returns the end only when no entry
        // was handed out twice.
        std::sort(got.begin(), got.end());
        EXPECT_EQ(std::unique(got.begin(), got.end()), got.end()) << "frame " << frame;
    }
    // The listener refers to the local vector and must be gone before that is destroyed.
    zerr.SetLineListener(nullptr);
    EXPECT_EQ(testsupport::CountContaining(lines, "D: RNDMAN: too few alphaVOBs!"), 1) << "once per run";
    zCRndAlphaSortObject_Vob::ClearList();
}

TEST_F(TreeRender, WorldFrameRendersOnlyForItsOwnCameraAndCountsFrames) {
    zCWorld world;
    zCWorld other;
    // Adding the vob is what makes the camera belong to this world; the other world sees a foreign
    // camera and leaves its counter at 0.
    world.AddVob(camVob);
    world.Render(cam);
    EXPECT_EQ(world.renderFrameCtr, 1);
    other.Render(cam);
    EXPECT_EQ(other.renderFrameCtr, 0) << "a camera of another world";
    // The vob is released later in TearDown, so it has to leave the world before the world is
    // destroyed here.
    world.RemoveVob(camVob);
}

// At namespace scope because the hook that fills it is a lambda without captures.
std::vector<std::pair<zCObject*, zCVob*>> flaresDrawn;

TEST_F(TreeRender, GatheredLightsDrawTheirLensFlaresAndPlainStaticLightsOnlyForTheLightDisplay) {
    MakeSplitTree(tree, 0, 0, Box(zVEC3(-2000, -2000, -2000), zVEC3(2000, 2000, 2000)), {}, {});
    zCObject flare;
    zCVobLight* plain = Light(zVEC3(100, 100, 0), 300, true);
    zCVobLight* flared = Light(zVEC3(-100, 100, 0), 300, true, &flare);
    // the walk runs from the end of the list and stops at the first plain static light
    tree.leafs[1].lightList.InsertEnd(plain);
    // The flared light is added last and so is met first. With the display off the walk gathers it
    // and stops at the plain one, giving 1; with the display on it gathers both, giving 2.
    tree.leafs[1].lightList.InsertEnd(flared);
    const zTEffectHooks saved = zCEffect::S_GetHooks();
    // Starts from a copy of the installed hooks, so that only the flare drawing is replaced.
    zTEffectHooks hooks = saved;
    hooks.renderLensFlares = [](zCObject* fx, zCVob* vob) { flaresDrawn.push_back({fx, vob}); };
    zCEffect::S_SetHooks(hooks);
    struct Case {
        int lightVisuals;
        int lightsGathered;
        bool lightsListedAsVobs;
    } cases[] = {{0, 1, false}, {1, 2, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lightVisuals);
        zCVobLight::renderLightVisuals = c.lightVisuals;
        flaresDrawn.clear();
        Frame();
        EXPECT_EQ(tree.renderLights.GetNum(), c.lightsGathered);
        // Fatal on purpose, as the next lines index the first entry.
        ASSERT_EQ(flaresDrawn.size(), 1u);
        EXPECT_EQ(flaresDrawn[0].first, &flare);
        EXPECT_EQ(flaresDrawn[0].second, flared);
        const bool listed =
            std::find(tree.renderVobs.begin(), tree.renderVobs.end(), flared) != tree.renderVobs.end();
        EXPECT_EQ(listed, c.lightsListedAsVobs);
    }
    zCVobLight::renderLightVisuals = 0;
    zCEffect::S_SetHooks(saved);
    tree.leafs[1].lightList.EmptyList();
    // The effect is an object on this stack, so the light lets go of it before its own release.
    flared->lightData.lensflareFX = nullptr;
    plain->Release();
    flared->Release();
}

// Of the debug lines drawn: how many in the colour, and the length of the one from the point in
// it (-1 when none).
int LinesIn(const mathtest::RecordingLineSink& sink, const zCOLOR& c) {
    return int(std::count_if(sink.lines3d.begin(), sink.lines3d.end(), [&](const auto& l) { return l.color == c; }));
}
// Only a line that starts at the point counts, not one that ends there, and the first match gives
// the length.
float LineFrom(const mathtest::RecordingLineSink& sink, const zVEC3& at, const zCOLOR& c) {
    for (const auto& l : sink.lines3d)
        if (l.color == c && (l.from - at).Length() < 0.01f) return (l.to - l.from).Length();
    return -1;
}

// The screen view in pixels, noting each printed text with where it went.
class LabelScreen : public zCView {
public:
    struct Label {
        int x, y;
        std::string text;
    };
    void Print(int x, int y, const zSTRING& t) override { labels.push_back({x, y, t.ToStdString()}); }
    // Passing pixels through unchanged lets the recorded label positions be compared directly with
    // the 800 x 600 viewport.
    int anx(int pixels) override { return pixels; }
    int any(int pixels) override { return pixels; }
    std::vector<Label> labels;
};

// Each gathered vob whose box is asked for (all of them with the tree's switch) shows its box in
// the colour of its kind, its three axes, and a label that names more the nearer it is; the
// camera's own vob shows nothing.
TEST_F(TreeRender, VobBoxesShowEachKindInItsColourWithItsAxesAndALabelByDistance) {
    MakeSplitTree(tree, 0, 0, Box(zVEC3(-2000, -2000, -2000), zVEC3(2000, 2000, 2000)), {}, {});
    // the camera stands at z = -500 looking along +z: a vob's depth is its z + 500
    auto vobAt = [](const zVEC3& p, const char* name) {
        auto* v = new zCVob;
        v->SetPositionWorld(p);
        v->bbox3D = Box(p - zVEC3(10, 10, 10), p + zVEC3(10, 10, 10));
        v->SetVobName(name);
        return v;
    };
    zCVob* plain = vobAt(zVEC3(0, 100, -400), "PLAIN"); // 100 deep: every part of the label
    zCVob* awake = vobAt(zVEC3(50, 100, -200), "AWAKE"); // 300: class and name
    awake->SetSleepingMode(zVOB_AWAKE);
    zCVobLight* still = Light(zVEC3(-50, 100, 100), 100, true); // 600: the class alone
    zCVobLight* moving = Light(zVEC3(0, 100, 400), 100, false); // 900: no label
    const zVEC3 eye = camVob->GetPositionWorld();
    // The camera's vob gets a box like the others, so its absence from the counts comes from its
    // being the camera's and not from an empty box.
    camVob->bbox3D = Box(eye - zVEC3(10, 10, 10), eye + zVEC3(10, 10, 10));
    for (zCVob* v : {plain, awake, static_cast<zCVob*>(still), static_cast<zCVob*>(moving), camVob})
        tree.AddVob(v);
    zCVobLight::renderLightVisuals = 1; // the lights are gathered with the vobs
    const float savedTime = ztimer.totalTimeFloat;
    // Fixing the clock makes the axis lengths repeatable: 300 pi divided by 200 is 1.5 pi.
    ztimer.totalTimeFloat = 300 * 3.14159265f; // the pulse at its lowest: sin(1.5 pi) = -1
    LabelScreen labels;
    zCView* savedScreen = screen;
    screen = &labels;
    struct Case {
        int showAll;
        int boxed;
        std::vector<std::string> labels;
    } const cases[] = {
        {0, 1, {"zCVob:PLAIN:%"}},
        {1, 4, {"zCVob:PLAIN:%", "zCVob:AWAKE", "zCVobLight"}},
    };
    plain->SetDrawBBox3D(1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.showAll);
        tree.showVobBoxes = c.showAll;
        // Made anew for each case, so the line counts start from zero.
        mathtest::RecordingLineSink lines;
        labels.labels.clear();
        Frame();
        // A box has 12 edges. Red belongs to the plain vob, which is boxed in both cases.
        EXPECT_EQ(LinesIn(lines, GFX_RED), 12);
        EXPECT_EQ(LinesIn(lines, GFX_WHITE), c.boxed) << "one up axis a vob";
        EXPECT_EQ(LinesIn(lines, GFX_YELLOW), c.boxed);
        // Orange serves two purposes: one axis for each boxed vob, plus the 12 edges of the awake
        // vob's box. That makes 0 + 1 = 1 in the first case and 12 + 4 = 16 in the second.
        EXPECT_EQ(LinesIn(lines, GFX_ORANGE), (c.showAll ? 12 : 0) + c.boxed)
            << "the awake vob's box, right axes";
        EXPECT_EQ(LinesIn(lines, GFX_GREEN), c.showAll ? 12 : 0) << "the static light";
        EXPECT_EQ(LinesIn(lines, GFX_BLUE), c.showAll ? 12 : 0) << "the moving light";
        EXPECT_NEAR(LineFrom(lines, plain->GetPositionWorld(), GFX_WHITE), 33, 0.01f);
        if (c.showAll) {
            EXPECT_NEAR(LineFrom(lines, awake->GetPositionWorld(), GFX_YELLOW), 27, 0.01f) << "pulsing";
        }
        std::vector<std::string> texts;
        for (const LabelScreen::Label& l : labels.labels)
            texts.push_back(l.text);
        // Both lists are sorted, so the order in which the vobs were gathered does not matter.
        std::sort(texts.begin(), texts.end());
        std::vector<std::string> expected = c.labels;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(texts, expected);
        for (const LabelScreen::Label& l : labels.labels)
            if (l.text == "zCVob:PLAIN:%") {
                // The plain vob is straight ahead of the camera, at the same x and y, so it
                // projects to the middle of the viewport.
                EXPECT_NEAR(l.x, 400, 1) << "at the vob's projection";
                EXPECT_NEAR(l.y, 300, 1);
            }
    }
    // The global must stop pointing at the local screen before that goes out of scope.
    screen = savedScreen;
    ztimer.totalTimeFloat = savedTime;
    zCVobLight::renderLightVisuals = 0;
    tree.showVobBoxes = 0;
    for (zCVob* v : {plain, awake, static_cast<zCVob*>(still), static_cast<zCVob*>(moving), camVob})
        tree.RemoveVob(v);
    // The camera's vob is left out here although it was in the tree, since TearDown releases it.
    for (zCVob* v : {plain, awake, static_cast<zCVob*>(still), static_cast<zCVob*>(moving)})
        v->Release();
}

// A particle effect stand-in for the water waves: where it was asked to draw.
class tstWaveFX : public zCVisual {
public:
    int Render(zTRenderContext&) override { return 1; }
    zTBBox3D GetBBox3D() override { return zTBBox3D{}; }
    zSTRING GetVisualName() override { return "WAVE.PFX"; }
    // Set by the hook and read back by the test to see which kind of effect was asked for.
    int underwaterOnly = 0;
};

class WaveSky : public zCSkyControler {
public:
    float GetTime() override { return 0; }
    void SetFarZ(float) override {}
    float GetFarZ() override { return 8000; }
    zCOLOR GetBackgroundColor() override { return zCOLOR(0, 0, 0, 255); }
    zCOLOR GetBackgroundColorDef() override { return zCOLOR(0, 0, 0, 255); }
    void SetOverrideColor(const zVEC3&) override {}
    void SetOverrideColorFlag(int) override {}
    void SetGlobalSkyScale(float) override {}
    int GetUnderwaterFX() override { return under; }
    // Set for each case; it decides whether a corner is judged as a crest above water or a trough
    // below it.
    int under = 0;
};

// A crest of deep water throws spray now and then (one frame's corner in five), under water a
// deep trough near the camera sends up light (one in ten); the effect vob stands at the corner in
// the camera's world, out of the archive and of collisions, and goes again when its emitter is
// missing.
TEST_F(TreeRender, DeepWaterWavesThrowSprayAtTheirCrestsAndLightUnderWater) {
    // Static because the hooks are lambdas without captures. Both keep their values, so every case
    // sets them afresh.
    static std::vector<std::string> started;
    static bool startable = true;
    const zTEffectHooks saved = zCEffect::S_GetHooks();
    zTEffectHooks h = saved;
    h.pfxCreate = []() -> zCVisual* { return new tstWaveFX; };
    h.pfxSetAndStartEmitter = [](zCVisual*, const zSTRING& name, int copy) {
        // The copy argument is recorded as a suffix, so the expected names also check that a copy
        // of the emitter was requested.
        started.push_back(name.ToStdString() + (copy ? " copied" : ""));
        return startable ? 1 : 0;
    };
    h.pfxSetUnderwaterOnly = [](zCVisual* v, int on) { static_cast<tstWaveFX*>(v)->underwaterOnly = on; };
    zCEffect::S_SetHooks(h);
    WaveSky sky;
    zCSkyControler* savedSky = zCSkyControler::s_activeSkyControler;
    zCSkyControler::s_activeSkyControler = &sky;
    auto* world = new zCWorld;
    world->AddVob(camVob); // at (0, 100, -500)
    zCMaterial water;

    // The cases sit close to either side of each limit: w of 1 and 0.99, amplitude of 15 and 14.9,
    // w of -0.5 and -0.49. For troughs the distances are 800 and 900 from the camera at z = -500,
    // while a crest still sprays 3500 away.
    const struct {
        const char* what;
        int under;
        float w, amplitude;
        zVEC3 at;
        bool startable;
        const char* emitter; // null: never
        // The chance that one corner which meets the conditions starts an effect.
        float share;
    } cases[] = {
        {"a crest of deep water", 0, 1.0f, 15, zVEC3(0, 100, 3000), true, "PFX_WATERSPLASH_SEA copied", 0.2f},
        {"below the crest", 0, 0.99f, 40, zVEC3(0, 100, 0), true, nullptr, 0},
        {"shallow water", 0, 1.0f, 14.9f, zVEC3(0, 100, 0), true, nullptr, 0},
        {"a trough under water near the camera", 1, -0.5f, 1, zVEC3(0, 100, 300), true,
         "PFX_WATERLIGHT copied", 0.1f},
        {"a shallow trough under water", 1, -0.49f, 40, zVEC3(0, 100, 0), true, nullptr, 0},
        {"a trough under water far from the camera", 1, -1, 40, zVEC3(0, 100, 400), true, nullptr, 0},
        {"a crest whose emitter is missing", 0, 1, 40, zVEC3(0, 100, 0), false, "PFX_WATERSPLASH_SEA copied",
         0.2f},
    };
    // Enough corners for about 80 effects at a share of 0.2 and 40 at 0.1.
    constexpr int kCorners = 400;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        sky.under = c.under;
        water.waveMaxAmplitude = c.amplitude;
        startable = c.startable;
        started.clear();
        // The generator is seeded twice with the same value: this pass predicts the rolls, the
        // second lets SpawnWaterWaveEffect draw them. The counts agree only while that function
        // takes exactly one random number for a corner that qualifies.
        zSRand(11);
        int expected = 0;
        for (int i = 0; i < kCorners; i++)
            expected += float(zRand()) / float(zRAND_MAX) <= c.share ? 1 : 0;
        zSRand(11);
        for (int i = 0; i < kCorners; i++)
            zCPolyRender::SpawnWaterWaveEffect(c.w, c.at, water);
        EXPECT_EQ(int(started.size()), c.emitter ? expected : 0);
        // Demands at least half the average number of effects, so the comparison above cannot pass
        // with nothing started.
        if (c.emitter) {
            EXPECT_GT(expected, kCorners * c.share / 2);
        }
        for (const std::string& e : started)
            EXPECT_EQ(e, c.emitter);
        // The effects are collected before any is removed, because RemoveVob changes the tree this
        // loop walks. The camera's vob is in the same tree and is passed over by the cast.
        std::vector<zCVob*> effects;
        for (zCTree<zCVob>* n = world->GetGlobalVobTree().GetFirstChild(); n; n = n->GetNextChild())
            if (n->GetData() && dynamic_cast<tstWaveFX*>(n->GetData()->GetVisual()))
                effects.push_back(n->GetData());
        // When the emitter is missing the start was still attempted, so started has entries, yet
        // no effect vob may remain in the world.
        EXPECT_EQ(int(effects.size()), c.startable ? int(started.size()) : 0);
        for (zCVob* fx : effects) {
            EXPECT_EQ(fx->dontWriteIntoArchive, 1);
            EXPECT_EQ(fx->GetCollDetStat(), 0);
            EXPECT_EQ(fx->GetCollDetDyn(), 0);
            EXPECT_EQ(fx->zbias, 1);
            EXPECT_LT((fx->GetPositionWorld() - c.at).Length(), 0.01f);
            EXPECT_EQ(static_cast<tstWaveFX*>(fx->GetVisual())->underwaterOnly, c.under);
            // Clears the world for the next case, whose count would otherwise include these
            // effects.
            world->RemoveVob(fx);
        }
    }
    // The camera's vob is still needed in TearDown, so it leaves the world before the world is
    // released.
    world->RemoveVob(camVob);
    world->Release();
    // The global pointed at a sky on this stack, so it is put back before the test returns.
    zCSkyControler::s_activeSkyControler = savedSky;
    zCEffect::S_SetHooks(saved);
}

} // namespace
} // namespace spatialtest

// Level of detail and the render paths of the progressive mesh, against a renderer that records
// every vertex-buffer draw with its index list.
#include "tests/engine/mesh/mesh_support.h"
#include "tests/engine/mesh/progmesh_support.h"
#include "tests/engine/render/zCamera_fixture.h"

#include "engine/mesh/zMeshSoftSkin.h"
#include "engine/mesh/zProgMesh.h"
#include "engine/mesh/render/zRenderLightContainer.h"
#include "engine/mesh/render/zRenderManager.h"
#include "engine/render/zVertexBuffer.h"

#include <cmath>

namespace {

using namespace camtest;
using namespace pmtest;

// Runs the level-of-detail calculation and the draw paths of the progressive mesh and reads back
// what would have reached the device: the index list of each draw from IndexRecorder and the
// vertices from buffers kept in memory. Many tests call CalcLODRenderArgs or RenderProgMesh
// directly with chosen arguments; those that use Render leave the choice to the mesh and the
// context. Camera, render manager and several mesh settings are global, so SetUp brings them to a
// known state and TearDown undoes them.
class IndexRecorder : public RecordingRenderer {
public:
    struct Call {
        zCVertexBuffer* vb;
        int first, count;
        std::vector<std::uint16_t> indices;
    };
    std::vector<Call> calls;
    int DrawVertexBuffer(zCVertexBuffer* vb, int first, int count, unsigned short* idx,
                         unsigned long n) override {
        // The indices are copied because the list belongs to the caller, which may reuse it for
        // the next draw.
        calls.push_back({vb, first, count, std::vector<std::uint16_t>(idx, idx + n)});
        return RecordingRenderer::DrawVertexBuffer(vb, first, count, idx, n);
    }
};

// Sets up a camera at the origin, a vob 100 ahead of it and three plain materials. LodMesh serves
// the tests that look at the numbers chosen by distance, StripMesh those that look at single
// wedges.
struct ProgMeshRenderTest : ::testing::Test {
    IndexRecorder renderer;
    TestLink link;
    CameraEnvironment environment;
    TestVob camVob, meshVob;
    TestView view{0, 0, 800, 600};
    zCCamera* cam = nullptr;
    zCMaterial* mat[3] = {};
    zTRenderContext ctx;
    std::vector<std::string> lines;

    void SetUp() override {
        environment.Install(renderer, link);
        zerr.SetFilterLevel(10);
        // The listener keeps a pointer to the fixture, so TearDown has to remove it.
        zerr.SetLineListener([this](const zSTRING& l) { lines.push_back(l.ToStdString()); });
        cam = new zCCamera;
        cam->connectedVob = AsVob(camVob);
        cam->SetRenderTarget(AsView(view));
        cam->SetFOV(90, 60);
        cam->Activate(); // at the origin looking along +z: camera space is world space
        zrenderMan.InitRenderManager();
        zCProgMeshProto::InitProgMeshProto();
        // The direction is static and flips between calls; a fixed start makes the first Render
        // draw the sub-meshes from the last to the first, whatever ran before.
        zCProgMeshProto::s_subMeshRenderDir = 1;
        for (zCMaterial*& m : mat)
            m = new zCMaterial;
        meshVob.trafo.SetTranslation(zVEC3(0, 0, 100));
        ctx.cam = cam;
        ctx.vob = AsVob(meshVob);
    }
    void TearDown() override {
        for (zCMaterial* m : mat)
            m->Release();
        zCProgMeshProto::CleanupProgMeshProto();
        // Single tests change these statics and rely on this place to set them back, even after a
        // failed ASSERT.
        zCProgMeshProto::s_autoSubdivEnabled = 0;
        zCProgMeshProto::s_lodParamStrengthModifier = 1;
        zCProgMeshProto::S_SetWorldLink(zTProgMeshWorldLink());
        zvertexBufferMan.UnlockOpenVertexBuffers();
        zrenderMan.CleanupRenderManager();
        delete cam;
        zerr.SetLineListener(nullptr);
        environment.Restore();
    }
    static MemVB* Dyn() {
        return static_cast<MemVB*>(zCProgMeshProto::s_vertBufferNormal->GetVertexBuffer());
    }
    bool Logged(const std::string& s) const { return testsupport::CountContaining(lines, s) > 0; }

    // numUpdates vertex updates over 100 positions inside a box of extents 2, 4 and 6.
    tRef<zCProgMeshProto> LodMesh(int numUpdates) {
        std::vector<zVEC3> pos;
        for (int i = 0; i < 100; ++i)
            pos.push_back(zVEC3(float(i % 3), float(i % 5), float(i % 7)));
        SubSpec s;
        s.material = mat[0];
        // Three of the 100 positions carry wedges; the others just add to the counts that the
        // level of detail is worked out from.
        s.wedges = {Wedge(0), Wedge(1), Wedge(2)};
        s.tris = {{0, 1, 2}};
        s.wedgeMap = {0xFFFF, 0xFFFF, 0xFFFF};
        s.updates.assign(std::size_t(numUpdates), zTPMVertexUpdate{1, 3});
        tRef<zCProgMeshProto> pm(new zCProgMeshProto);
        Fill(*pm, pos, {}, {s});
        return pm;
    }

    // Five positions; wedge i at position i. Wedge 3 collapses onto wedge 1 and wedge 4 onto 3
    // (or, with cut, wedge 3 onto nothing).
    tRef<zCProgMeshProto> StripMesh(bool cut = false) {
        SubSpec s;
        s.material = mat[0];
        for (int i = 0; i < 5; ++i)
            s.wedges.push_back(Wedge(i, zVEC3(0, 0, -1), zVEC2(float(i), 0)));
        s.tris = {{0, 3, 2}, {0, 1, 3}, {1, 4, 3}};
        s.wedgeMap = {0xFFFF, 0xFFFF, 0xFFFF, std::uint16_t(cut ? 0xFFFF : 1), 3};
        // Entry k holds the triangles and wedges for k positions. With 3 positions one triangle is
        // left, {0, 3, 2}, and wedge 3 is beyond the 3 kept wedges, so the map turns it into {0,
        // 1, 2}. With 4 positions wedge 4 has moved onto 3, which would flatten {1, 4, 3}, so two
        // triangles are left.
        s.updates = {{0, 0}, {0, 1}, {0, 2}, {1, 3}, {2, 4}, {3, 5}};
        tRef<zCProgMeshProto> pm(new zCProgMeshProto);
        Fill(*pm, {{0, 0, 10}, {10, 0, 10}, {0, 10, 10}, {10, 10, 10}, {20, 10, 10}}, {}, {s});
        return pm;
    }
};

TEST_F(ProgMeshRenderTest, DetailMeasureOfTheWorkedExample) {
    auto pm = LodMesh(100);
    ASSERT_EQ(pm->bbox3D.maxs - pm->bbox3D.mins, zVEC3(2, 4, 6));
    zCProgMeshProto::zTLODRenderArgs args;
    ASSERT_EQ(pm->CalcLODRenderArgs(ctx, args), 1);
    // About 57 of the 100 positions are asked for. Upper and lower count are equal and the
    // fraction is 1, so there is nothing to blend.
    EXPECT_NEAR(args.vertPerc, 0.5745f, 0.002f);
    EXPECT_EQ(args.numPos, 57);
    EXPECT_EQ(args.numMinPos, 57);
    EXPECT_FLOAT_EQ(args.morphFrac, 1);

    meshVob.trafo.SetTranslation(zVEC3(0, 0, 2)); // the camera inside the radius
    pm->CalcLODRenderArgs(ctx, args);
    // Close up the share is 4, far above the whole, and the count stops at 99: the 100 entries
    // have the indices 0 to 99.
    EXPECT_FLOAT_EQ(args.vertPerc, 4);
    EXPECT_EQ(args.numPos, 99);

    meshVob.trafo.SetTranslation(zVEC3(0, 0, 1e6f)); // far away: a target below 3 draws nothing
    EXPECT_EQ(pm->CalcLODRenderArgs(ctx, args), 0);
    EXPECT_EQ(args.numPos, 0);
    pm->lodParams.minVerts = 80;
    EXPECT_EQ(pm->CalcLODRenderArgs(ctx, args), 1);
    EXPECT_EQ(args.numPos, 80);
    pm->lodParams.minVerts = 5000; // never beyond the last vertex update
    pm->CalcLODRenderArgs(ctx, args);
    EXPECT_EQ(args.numPos, 99);

    // A single update means no levels of detail, so the count is that of the positions, 100, and
    // not the index of an update.
    auto whole = LodMesh(1);
    EXPECT_EQ(whole->CalcLODRenderArgs(ctx, args), 1);
    EXPECT_EQ(args.numPos, 100);

    zCProgMeshProto empty;
    EXPECT_EQ(empty.CalcLODRenderArgs(ctx, args), 0);
    EXPECT_EQ(empty.GetNumTri(), 0);
    EXPECT_FLOAT_EQ(args.vertPerc, 0);
}

TEST_F(ProgMeshRenderTest, GeomorphStepsOfTheWorkedExample) {
    auto pm = LodMesh(101);
    pm->lodParams.morphFraction = 0.2f;
    pm->lodParams.minVerts = 47;
    meshVob.trafo.SetTranslation(zVEC3(0, 0, 1e6f)); // the target is minVerts
    zCProgMeshProto::zTLODRenderArgs args;
    // minVerts 47 lies between two steps that are 0.2 * 100 = 20 positions apart, 41 and 61. It is
    // 6 above the lower one, and 6 / 20 gives the blend 0.3.
    ASSERT_EQ(pm->CalcLODRenderArgs(ctx, args), 1);
    EXPECT_EQ(args.numPos, 61);
    EXPECT_EQ(args.numMinPos, 41);
    EXPECT_NEAR(args.morphFrac, 0.3f, 1e-5f);
}

TEST_F(ProgMeshRenderTest, StrengthModifierFromTheDetailSetting) {
    // The setting is held between 0 and 1 and then runs in a straight line from 1.15 down to 0.55,
    // so 0.5 gives 1.15 - 0.5 * 0.6 = 0.85.
    const struct {
        float in, out;
    } cases[] = {{-1, 1.15f}, {0, 1.15f}, {1, 0.55f}, {2, 0.55f}, {0.5f, 0.85f}};
    for (const auto& c : cases) {
        zCProgMeshProto::SetLODParamStrengthModifier(c.in);
        EXPECT_NEAR(zCProgMeshProto::s_lodParamStrengthModifier, c.out, 1e-6f) << c.in;
    }
}

TEST_F(ProgMeshRenderTest, StaticLevelOfDetailDrawsTheRemappedPrefix) {
    auto pm = StripMesh();
    zCProgMeshProto::zTLODRenderArgs args{0.5f, 3, 3, 1};
    ASSERT_EQ(pm->RenderProgMesh(ctx, 0, &args, nullptr, 0, 1), 1);
    ASSERT_EQ(renderer.calls.size(), 1u);
    EXPECT_EQ(renderer.calls[0].vb, pm->vertexBufferStatic);
    EXPECT_EQ(renderer.calls[0].first, pm->subMeshList[0].vbStartIndex);
    EXPECT_EQ(renderer.calls[0].count, 3);
    EXPECT_EQ(renderer.calls[0].indices, (std::vector<std::uint16_t>{0, 1, 2}));

    args = {0.5f, 4, 4, 1};
    pm->RenderProgMesh(ctx, 0, &args, nullptr, 0, 1);
    EXPECT_EQ(renderer.calls[1].count, 4);
    EXPECT_EQ(renderer.calls[1].indices, (std::vector<std::uint16_t>{0, 3, 2, 0, 1, 3}));

    // full detail: the triangle list itself
    args = {1.0f, 5, 5, 1};
    pm->RenderProgMesh(ctx, 0, &args, nullptr, 0, 1);
    EXPECT_EQ(renderer.calls[2].count, 5);
    EXPECT_EQ(renderer.calls[2].indices, (std::vector<std::uint16_t>{0, 3, 2, 0, 1, 3, 1, 4, 3}));

    // fewer than 3 positions: nothing
    args = {0.5f, 2, 2, 1};
    EXPECT_EQ(pm->RenderProgMesh(ctx, 0, &args, nullptr, 0, 1), 0);
    EXPECT_EQ(renderer.calls.size(), 3u);
}

// A damaged wedge map that loops never reaches a present wedge: such wedges draw as wedge 0
// and the draw ends.
TEST_F(ProgMeshRenderTest, ALoopingWedgeMapEnds) {
    auto pm = StripMesh();
    // Wedges 3 and 4 now point at each other, and with 3 wedges kept neither is present. The
    // triangle {0, 3, 2} has to come out as {0, 0, 2}, which has no area.
    pm->subMeshList[0].wedgeMap[3].value = 4;
    pm->subMeshList[0].wedgeMap[4].value = 3;
    zCProgMeshProto::zTLODRenderArgs args{0.5f, 3, 3, 1};
    ASSERT_EQ(pm->RenderProgMesh(ctx, 0, &args, nullptr, 0, 1), 1);
    EXPECT_EQ(renderer.calls.back().indices, (std::vector<std::uint16_t>{0, 0, 2}));
    // The blend between 3 and 4 positions needs the coarse place of wedge 3, so it meets the loop
    // too.
    args = {0.5f, 4, 3, 0.5f};
    EXPECT_EQ(pm->RenderProgMesh(ctx, 3, &args, nullptr, 0, 1), 1);
}

TEST_F(ProgMeshRenderTest, SubMeshOrderAlternatesBetweenPathCalls) {
    tRef<zCProgMeshProto> pm(new zCProgMeshProto);
    Fill(*pm, CubePositions(), {}, CubeSubMeshes({mat[0], mat[1], mat[2]}));
    // Packed beforehand so that each sub-mesh has its start index in the buffer, by which the
    // helper below recognises the draws.
    pm->PackStaticVertexBuffers();
    auto order = [&]() {
        std::vector<int> subs;
        for (const auto& c : renderer.calls)
            for (int s = 0; s < 3; ++s)
                if (c.first == pm->subMeshList[s].vbStartIndex) subs.push_back(s);
        renderer.calls.clear();
        return subs;
    };
    pm->Render(ctx);
    EXPECT_EQ(order(), (std::vector<int>{2, 1, 0}));
    pm->Render(ctx);
    EXPECT_EQ(order(), (std::vector<int>{0, 1, 2}));
    zrenderMan.vobAlpha = 128; // a faded vob is always drawn last to first
    pm->Render(ctx);
    pm->Render(ctx);
    zrenderMan.vobAlpha = 255;
    EXPECT_EQ(order(), (std::vector<int>{2, 1, 0, 2, 1, 0}));
}

TEST_F(ProgMeshRenderTest, SharedStaticBufferAndDeviceLoss) {
    auto a = StripMesh();
    auto b = StripMesh();
    zvertexBufferMan.StartChangeWorld(); // buffers with room for more than one mesh
    a->PackStaticVertexBuffers();
    b->PackStaticVertexBuffers();
    zvertexBufferMan.EndChangeWorld();
    ASSERT_NE(a->vertexBufferStatic, nullptr);
    EXPECT_EQ(a->vertexBufferStatic, b->vertexBufferStatic);
    EXPECT_EQ(b->subMeshList[0].vbStartIndex, a->subMeshList[0].vbStartIndex + 5);
    // The upper half of the sort key is the same for meshes in one buffer, which keeps them
    // together in a sorted list; the lower half tells them apart, and the top four bits are all
    // set.
    EXPECT_EQ(a->GetRenderSortKey() >> 16, b->GetRenderSortKey() >> 16);
    EXPECT_NE(a->GetRenderSortKey(), b->GetRenderSortKey());
    EXPECT_EQ(a->GetRenderSortKey() >> 28, 0xFu);

    auto* vb = static_cast<MemVB*>(a->vertexBufferStatic);
    const MemVB::Vertex w4 = vb->Read(std::uint32_t(b->subMeshList[0].vbStartIndex + 4));
    EXPECT_EQ(w4.pos, zVEC3(20, 10, 10));
    EXPECT_FLOAT_EQ(w4.u0, 4);
    const std::vector<std::uint8_t> before = vb->memory;
    zvertexBufferMan.UnlockOpenVertexBuffers();
    ASSERT_EQ(vb->CallRecreateLostVBCallbacks(), 1); // the device lost the buffer: both refill it
    // The bytes are compared as a whole, so the parts of both meshes have to be back in place.
    EXPECT_EQ(vb->memory, before);
}

TEST_F(ProgMeshRenderTest, GeomorphSlidesTheNewestWedges) {
    // The fraction blends wedges 3 and 4 between the 3-position mesh (0) and the 5-position mesh
    // (1). Wedge 4 goes to 3 and on to 1, so its coarse place is (10, 0, 10), and half way from
    // (20, 10, 10) it is at (15, 5, 10). When the map ends at wedge 3, wedge 3 stays where it is
    // and wedge 4 stops at (10, 10, 10).
    const struct {
        const char* what;
        bool cut;
        float f;
        zVEC3 wedge3, wedge4;
    } cases[] = {
        {"coarse place", false, 0, {10, 0, 10}, {10, 0, 10}},
        {"own place", false, 1, {10, 10, 10}, {20, 10, 10}},
        {"half way", false, 0.5f, {10, 5, 10}, {15, 5, 10}},
        {"chain cut: towards its last wedge", true, 0, {10, 10, 10}, {10, 10, 10}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto pm = StripMesh(c.cut);
        zCProgMeshProto::zTLODRenderArgs args{0.5f, 5, 3, c.f};
        renderer.calls.clear();
        ASSERT_EQ(pm->RenderProgMesh(ctx, zPM_RENDER_FLAG_SW_TRAFO_VERTS | zPM_RENDER_FLAG_DYNAMIC, &args,
                                     nullptr, 0, 1),
                  1);
        ASSERT_EQ(renderer.calls.size(), 1u);
        const IndexRecorder::Call& call = renderer.calls[0];
        EXPECT_EQ(call.vb, Dyn());
        EXPECT_EQ(call.count, 5);
        // The indices stay those of the finer mesh; the coarse shape comes from moving the
        // vertices.
        EXPECT_EQ(call.indices, (std::vector<std::uint16_t>{0, 3, 2, 0, 1, 3, 1, 4, 3}));
        const MemVB::Vertex v1 = Dyn()->Read(std::uint32_t(call.first + 1));
        EXPECT_EQ(v1.pos, zVEC3(10, 0, 10));
        const MemVB::Vertex v3 = Dyn()->Read(std::uint32_t(call.first + 3));
        const MemVB::Vertex v4 = Dyn()->Read(std::uint32_t(call.first + 4));
        EXPECT_EQ(v3.pos, c.wedge3);
        EXPECT_EQ(v4.pos, c.wedge4);
    }

    // a buffer that cannot be locked: warned, nothing drawn
    auto pm = StripMesh();
    Dyn()->failLock = true;
    renderer.calls.clear();
    zCProgMeshProto::zTLODRenderArgs args{0.5f, 5, 5, 1};
    EXPECT_EQ(pm->RenderProgMesh(ctx, 3, &args, nullptr, 0, 1), 0);
    EXPECT_TRUE(renderer.calls.empty());
    EXPECT_TRUE(Logged("zCProgMeshProto::RenderDynamicLOD()\t- vertex buffer lock failed."));
    Dyn()->failLock = false;
}

TEST_F(ProgMeshRenderTest, SubdivisionSplitsTheMostImportantEdges) {
    zCProgMeshProto::s_autoSubdivEnabled = 1;
    SubSpec s;
    s.material = mat[0];
    s.wedges = {Wedge(0, zVEC3(0, 0, -1), zVEC2(0, 0)), Wedge(1, zVEC3(0, 0, -1), zVEC2(1, 0)),
                Wedge(2, zVEC3(0, 0, -1), zVEC2(0, 1))};
    s.tris = {{0, 1, 2}};
    s.triEdges = {{0, 1, 2}};
    // The triangle uses edges 0 to 2. The five further copies of {0, 1} fill the list up to 8, so
    // that a quarter of it is 2 edges. Edge 0 has the highest score and goes first; the others are
    // level, and edge 1 is the one expected next.
    s.edges = {{0, 1}, {1, 2}, {2, 0}, {0, 1}, {0, 1}, {0, 1}, {0, 1}, {0, 1}};
    s.edgeScores = {2, 0, 0, 0, 0, 0, 0, 0};
    tRef<zCProgMeshProto> pm(new zCProgMeshProto);
    const zVEC3 n(0, 0, -1);
    Fill(*pm, {{0, 0, 10}, {10, 0, 10}, {0, 10, 10}}, {n, n, n}, {s});

    zCProgMeshProto::zTLODRenderArgs args{1.0f, 3, 3, 1}; // a quarter of the edges: 2 of 8
    ASSERT_EQ(pm->RenderProgMesh(ctx, 3, &args, nullptr, 0, 1), 1);
    ASSERT_EQ(renderer.calls.size(), 1u);
    EXPECT_EQ(renderer.calls[0].count, 5);
    // edges 0 and 1 split (pattern row 6): a3 = 3, a4 = 4
    EXPECT_EQ(renderer.calls[0].indices, (std::vector<std::uint16_t>{0, 4, 2, 0, 3, 4, 3, 1, 4}));
    const MemVB::Vertex mid = Dyn()->Read(std::uint32_t(renderer.calls[0].first + 3));
    EXPECT_EQ(mid.pos, zVEC3(5, 0, 8)); // pushed 2 along the interpolated normal
    EXPECT_FLOAT_EQ(mid.u0, 0.5f);

    args.vertPerc = 4; // the camera inside: all 8
    renderer.calls.clear();
    pm->RenderProgMesh(ctx, 3, &args, nullptr, 0, 1);
    ASSERT_EQ(renderer.calls.size(), 1u);
    EXPECT_EQ(renderer.calls[0].count, 11);
    // With its three edges split the triangle becomes four. The vertices 6 to 10 of the filler
    // edges are made, but no index points to them.
    EXPECT_EQ(renderer.calls[0].indices, (std::vector<std::uint16_t>{3, 4, 5, 0, 3, 5, 1, 4, 3, 2, 5, 4}));
}

int WindFromTheEast(zVEC3& wind, int) {
    wind = zVEC3(10, 0, 0);
    return 1;
}

TEST_F(ProgMeshRenderTest, WindBendsAllButTheLowestVertices) {
    zTProgMeshWorldLink world;
    world.getGlobalWindVec = &WindFromTheEast;
    zCProgMeshProto::S_SetWorldLink(world);
    auto pm = StripMesh(); // y from 0 to 10
    ctx.visualAniMode = 1;
    ctx.visualAniModeStrength = 3;
    ctx.distVobToCam = 10; // near: full wind, factor 1
    // the vob is drawn at its place: the camera's transform is the vob's
    cam->SetTransform(zCAM_TRAFO_WORLD, zMAT4::s_identity);
    ASSERT_EQ(pm->Render(ctx), 1);
    EXPECT_EQ(zCProgMeshProto::s_windMode, 1);
    EXPECT_FLOAT_EQ(zCProgMeshProto::s_windFactor, 1);
    ASSERT_FALSE(renderer.calls.empty());
    const IndexRecorder::Call& call = renderer.calls.back();
    EXPECT_EQ(call.vb, Dyn());
    // Wedges 0 and 1 are at y = 0, the lowest height, and stay. Wedge 2 at y = 10 is at the top
    // and takes the full wind of 10 in x: 0 + 10 * 1.
    EXPECT_EQ(Dyn()->Read(std::uint32_t(call.first + 0)).pos, zVEC3(0, 0, 10));
    EXPECT_EQ(Dyn()->Read(std::uint32_t(call.first + 1)).pos, zVEC3(10, 0, 10));
    EXPECT_NEAR(Dyn()->Read(std::uint32_t(call.first + 2)).pos.x, 10, 0.01f);

    // beyond the far distance: static
    ctx.distVobToCam = 1e6f;
    renderer.calls.clear();
    pm->Render(ctx);
    ASSERT_FALSE(renderer.calls.empty());
    // Without wind the vertices do not change from frame to frame, so the buffer packed once will
    // do.
    EXPECT_EQ(renderer.calls.back().vb, pm->vertexBufferStatic);
}

// The world's vobs as the lights see them: one vob of a character class, lit by a sample colour.
class TestVobLights : public zCRenderLightVobLink {
public:
    // Class 1 is the one that gets full detail in the test below, 2 is another character.
    int charClass = 0;
    zCOLOR sample{255, 255, 255, 255};
    zMAT4 trafo = zMAT4::s_identity;
    zTBBox3D box{};
    zVEC3 lightDir;
    const zMAT4& GetTrafoObjToWorld(zCVob*) override { return trafo; }
    const zTBBox3D& GetBBox3DWorld(zCVob*) override { return box; }
    int GetCharacterClass(zCVob*) override { return charClass; }
    int GetDynLightDirty(zCVob*) override { return 0; }
    zCOLOR GetLightColorStat(zCVob*) override { return sample; }
    zCOLOR GetLightColorStatGroundPoly(zCVob*) override { return sample; }
    zCOLOR GetLightColorDyn(zCVob*) override { return sample; }
    zCOLOR CalcLightSampleAtOrigin(zCVob*) override { return sample; }
    zCPolygon* GetGroundPoly(zCVob*) override { return nullptr; }
    zVEC3& GetStatLightDir(zCVob*) override { return lightDir; }
    int GetNumLeafs(zCVob*) override { return 0; }
    zCBspLeaf* GetLeaf(zCVob*, int) override { return nullptr; }
    void GetVobLightInfo(zCVobLight*, zTRndVobLightInfo&) override {}
    void AddRefVobLight(zCVobLight*) override {}
    void ReleaseVobLight(zCVobLight*) override {}
    int GetNumLeafLights(zCBspLeaf*) override { return 0; }
    zCVobLight* GetLeafLight(zCBspLeaf*, int) override { return nullptr; }
    zVEC3 GetLeafStaticLightPos(zCBspLeaf*) override { return zVEC3(-99, 0, 0); }
    int GetBspTreeMode(zCWorld*) override { return 1; }
    zCBspLeaf* FindLeaf(zCWorld*, const zVEC3&) override { return nullptr; }
};

TEST_F(ProgMeshRenderTest, ThePlayersCharacterAlwaysGetsFullDetail) {
    TestVobLights vobs;
    zCRenderLightVobLink::S_SetActive(&vobs);
    auto pm = LodMesh(100);
    // At this distance CalcLODRenderArgs gives 0, as DetailMeasureOfTheWorkedExample shows, so a
    // result of 1 can come from the character class alone.
    meshVob.trafo.SetTranslation(zVEC3(0, 0, 1e6f));
    zCProgMeshProto::zTLODRenderArgs args;
    vobs.charClass = 2; // another character: by distance
    EXPECT_EQ(pm->CalcLODRenderArgs(ctx, args), 0);
    vobs.charClass = 1;
    EXPECT_EQ(pm->CalcLODRenderArgs(ctx, args), 1);
    // 100 and not 99: the whole mesh is asked for, as for one without levels of detail.
    EXPECT_EQ(args.numPos, 100);
    EXPECT_FLOAT_EQ(args.morphFrac, 1);
    // vobs is a local object, so the static link must not point to it any longer.
    zCRenderLightVobLink::S_SetActive(nullptr);
}

// A soft skin drawn whole: its skinned positions reach the dynamic buffer unchanged (the node
// matrices already lead into camera space).
TEST_F(ProgMeshRenderTest, SoftSkinDrawsItsSkinnedPositions) {
    tRef<zCMeshSoftSkin> skin(new zCMeshSoftSkin);
    SubSpec s;
    s.material = mat[0];
    s.wedges = {Wedge(0), Wedge(1), Wedge(2)};
    s.tris = {{0, 1, 2}};
    Fill(*skin, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {}, {s});
    skin->AllocVertWeightStream(3, 3);
    for (int i = 0; i < 3; ++i) {
        zCMeshSoftSkin::zTWeightEntry e{};
        e.weight = 1;
        // The entry positions differ from those in the mesh: number 2 is (2, 0, 0) here and (0, 1,
        // 0) there. With weight 1 and the node moved by 50 in z it must be drawn at (2, 0, 50), so
        // the mesh's own positions cannot pass.
        e.SetPos(zVEC3(float(i), 0, 0));
        e.nodeIndex = 0;
        skin->AddNumWeightEntry(1);
        skin->AddWeightEntry(e);
    }
    zMAT4 node = zMAT4::s_identity;
    node.SetTranslation(zVEC3(0, 0, 50));
    zCArray<zMAT4*> nodes;
    nodes.InsertEnd(&node);
    ASSERT_EQ(skin->RenderSoftSkin(ctx, nodes, nullptr, 0), 1);
    ASSERT_EQ(renderer.calls.size(), 1u);
    EXPECT_EQ(renderer.calls[0].vb, Dyn());
    EXPECT_EQ(Dyn()->Read(std::uint32_t(renderer.calls[0].first + 2)).pos, zVEC3(2, 0, 50));
    // no node matrices for the node: nothing is wrong, the positions collapse to the origin
    zCArray<zMAT4*> none;
    // Node 0 is outside the empty array, so its weight adds nothing and each sum stays at zero.
    EXPECT_EQ(skin->RenderSoftSkin(ctx, none, nullptr, 0), 1);
    EXPECT_EQ(Dyn()->Read(std::uint32_t(renderer.calls[1].first + 2)).pos, zVEC3(0, 0, 0));
}

} // namespace

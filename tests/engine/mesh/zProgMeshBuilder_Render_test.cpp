// A built progressive mesh, saved and loaded again, drawn at full and at reduced detail against a
// renderer that records every vertex-buffer draw.
#include "tests/engine/mesh/mesh_support.h"
#include "tests/engine/mesh/progmesh_support.h"
#include "tests/engine/render/zCamera_fixture.h"

#include "engine/mesh/zFile3d.h"
#include "engine/mesh/zProgMesh.h"
#include "engine/mesh/zProgMeshBuilder.h"
#include "engine/mesh/render/zRenderManager.h"
#include "engine/render/zVertexBuffer.h"

namespace {

using namespace camtest;

// Keeps the index list of each draw so a test can count triangles, and still passes the call on to
// the recording base class.
class IndexRecorder : public RecordingRenderer {
public:
    std::vector<std::vector<std::uint16_t>> draws;
    int DrawVertexBuffer(zCVertexBuffer* vb, int first, int count, unsigned short* idx,
                         unsigned long n) override {
        // The indices are copied, because the pointer belongs to the caller and its contents may
        // change after the call.
        draws.emplace_back(idx, idx + n);
        return RecordingRenderer::DrawVertexBuffer(vb, first, count, idx, n);
    }
};

// Sets up the renderer, camera and managers that RenderProgMesh draws through, plus a scratch root
// for the mesh file. TearDown undoes this while the environment is still installed and restores
// that environment near the end.
struct BuiltMeshRenderTest : ::testing::Test, testsupport::ScratchTree {
    IndexRecorder renderer;
    TestLink link;
    CameraEnvironment environment;
    TestVob camVob, meshVob;
    TestView view{0, 0, 800, 600};
    zCCamera* cam = nullptr;
    zTRenderContext ctx;

    void SetUp() override {
        root = testsupport::ScratchDir("root");
        zFILE::SetRootDirectory(zSTRING(root));
        environment.Install(renderer, link);
        zerr.SetFilterLevel(-1);
        cam = new zCCamera;
        // The vob, render target and field of view are set before Activate, so the camera is
        // complete when it becomes the active one.
        cam->connectedVob = AsVob(camVob);
        cam->SetRenderTarget(AsView(view));
        cam->SetFOV(90, 60);
        cam->Activate();
        zrenderMan.InitRenderManager();
        zCProgMeshProto::InitProgMeshProto();
        meshVob.trafo.SetTranslation(zVEC3(0, 0, 100));
        ctx.cam = cam;
        ctx.vob = AsVob(meshVob);
    }
    void TearDown() override {
        zCProgMeshProto::CleanupProgMeshProto();
        // Buffers still open from drawing are unlocked before the render manager is cleaned up.
        zvertexBufferMan.UnlockOpenVertexBuffers();
        zrenderMan.CleanupRenderManager();
        delete cam;
        environment.Restore();
        zFILE::SetRootDirectory(zSTRING(std::filesystem::current_path().string()));
    }
};

TEST_F(BuiltMeshRenderTest, ABuiltMeshLoadedBackDrawsItsPrefixes) {
    EXPECT_NE(zCProgMeshProto::S_GetBuilder(), nullptr) << "start-up installs the builder";
    auto* mat = new zCMaterial;
    auto* mesh = new zCMesh;
    const auto p = pmtest::CubePositions();
    // The triangles pass their corners as plain positions. The cache is open while they are added
    // so that equal corners can share a vertex; the full-detail draw below counts on eight
    // positions.
    zCMesh::S_InitVertexMergeCache(mesh);
    for (const auto& t : pmtest::CubeTriangles())
        mesh->AddPoly(p[std::size_t(t[0])] * 10, p[std::size_t(t[1])] * 10, p[std::size_t(t[2])] * 10,
                      zVEC2(0, 0), zVEC2(1, 0), zVEC2(1, 1))
            ->SetMaterial(mat);
    zCMesh::S_DeleteVertexMergeCache();
    mesh->CalcBBox3D(1);
    tRef<zCProgMeshProto> built(new zCProgMeshProto);
    ASSERT_EQ(zCProgMeshProto::BuildProgMeshProto(mesh, built.get(), nullptr, 0), 1);
    // The source mesh goes away before saving, so the built prototype has to stand on its own
    // data.
    mesh->Release();
    {
        zCFileBIN f;
        ASSERT_TRUE(f.BinCreate("\\CUBE.MRM"));
        ASSERT_EQ(built->Save(f), 1);
        ASSERT_TRUE(f.BinClose());
    }
    // A fresh prototype is filled from the file, so the draws below test what was saved and not
    // what the builder left in memory.
    tRef<zCProgMeshProto> pm(new zCProgMeshProto);
    {
        zCFileBIN f("\\CUBE.MRM");
        ASSERT_TRUE(f.BinOpen());
        ASSERT_EQ(pm->Load(f), 1);
    }
    const auto& sub = pm->subMeshList[0];
    zCProgMeshProto::zTLODRenderArgs full{1.0f, 8, 8, 0};
    ASSERT_EQ(pm->RenderProgMesh(ctx, 0, &full, nullptr, 0, 1), 1);
    ASSERT_EQ(renderer.draws.size(), 1u);
    // Twelve cube triangles with three indices each make 36.
    EXPECT_EQ(renderer.draws[0].size(), 36u);
    // five positions: the triangles the vertex update names, each corner on one of them
    zCProgMeshProto::zTLODRenderArgs reduced{0.6f, 5, 5, 0};
    ASSERT_EQ(pm->RenderProgMesh(ctx, 0, &reduced, nullptr, 0, 1), 1);
    ASSERT_EQ(renderer.draws.size(), 2u);
    // The recorder keeps both draws, so the reduced one is entry 1. Entry 5 of vertexUpdates
    // belongs to the count of five passed above and gives the number of triangles left.
    EXPECT_EQ(renderer.draws[1].size(), std::size_t(3 * sub.vertexUpdates[5].numTri));
    EXPECT_LT(renderer.draws[1].size(), 36u);
    mat->Release();
}

} // namespace

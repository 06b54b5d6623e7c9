// The progressive-mesh builder: collapse order, wedges, level-of-detail prefixes, sub-meshes,
// planes and subdivision data, and the compiled file of a built mesh.
#include "tests/engine/mesh/mesh_support.h"
#include "tests/engine/mesh/progmesh_support.h"

#include "engine/mesh/zFile3d.h"
#include "engine/mesh/zProgMesh.h"
#include "engine/mesh/zProgMeshBuilder.h"

#include <set>

namespace {

// Builds small meshes by hand, turns each into a progressive mesh with S_Build and checks the
// lists that come out. The fixture owns the two materials the polygons point at, so a test
// releases its progressive mesh and its source mesh first and TearDown drops the materials last.
// Cube gives the source for four tests, and ExpectValidPrefixes follows the wedges of a result at
// each level of detail. The build flags decide which lists are filled, so each test checks those
// its flags ask for.
struct ProgMeshBuilderTest : MeshTest {
    zCMaterial* red = nullptr;
    zCMaterial* blue = nullptr;
    void SetUp() override {
        MeshTest::SetUp();
        red = new zCMaterial("PMB_RED");
        blue = new zCMaterial("PMB_BLUE");
    }
    void TearDown() override {
        red->Release();
        blue->Release();
        MeshTest::TearDown();
    }
    // A closed cube of half size 1: 8 shared vertices, 12 triangles; one face in blue when asked.
    zCMesh* Cube(bool twoMaterials) {
        auto* m = new zCMesh;
        const std::vector<zVEC3> p = pmtest::CubePositions();
        // The merge cache has to be in place before the first AddPoly: it lets corners at equal
        // positions end up as one vertex, so the 12 triangles with 36 corners give the 8 vertices
        // the tests count. It is deleted as soon as the last polygon is in.
        zCMesh::S_InitVertexMergeCache(m);
        const auto tris = pmtest::CubeTriangles();
        for (std::size_t t = 0; t < tris.size(); ++t) {
            const auto& c = tris[t];
            zCPolygon* poly = m->AddPoly(p[std::size_t(c[0])], p[std::size_t(c[1])], p[std::size_t(c[2])],
                                         zVEC2(0, 0), zVEC2(1, 0), zVEC2(1, 1));
            // The last two triangles, 10 and 11, form the blue face, which leaves ten red ones
            // ahead of them.
            poly->SetMaterial(twoMaterials && t >= 10 ? blue : red);
        }
        zCMesh::S_DeleteVertexMergeCache();
        m->CalcBBox3D(1);
        return m;
    }
    static void ExpectValidPrefixes(const zCProgMeshProto& pm) {
        zSTRING fault;
        // A failed ASSERT leaves this helper but not the calling test. CheckData comes first
        // because the loops below index the lists by numbers taken from the mesh itself.
        ASSERT_TRUE(pm.CheckData(fault)) << fault.ToChar();
        for (int s = 0; s < pm.numSubMeshes; ++s) {
            const auto& sub = pm.subMeshList[s];
            // Entry k describes the mesh cut down to k positions, from none to all, hence one
            // entry more than there are positions: 9 for the cube.
            ASSERT_EQ(sub.vertexUpdates.GetNum(), pm.posList.GetNum() + 1);
            for (int k = 0; k < sub.vertexUpdates.GetNum(); ++k) {
                const zTPMVertexUpdate u = sub.vertexUpdates[k];
                // k positions: each wedge of the first numTri triangles, followed through the
                // wedge map while it lies beyond numWedge, ends at a wedge of the first k positions
                for (int t = 0; t < u.numTri; ++t)
                    for (std::uint16_t w : sub.triList[t].wedge) {
                        int steps = 0;
                        // The step limit ends the walk when the map runs in a circle. The wedge is
                        // then still beyond numWedge, and the check after the loop reports it
                        // instead of the test hanging.
                        while (w >= u.numWedge && steps++ < sub.wedgeList.GetNum()) {
                            ASSERT_LT(w, sub.wedgeMap.GetNum());
                            w = sub.wedgeMap[w].value;
                        }
                        ASSERT_LT(w, u.numWedge) << "sub " << s << " positions " << k;
                        ASSERT_LT(sub.wedgeList[w].position, k) << "sub " << s << " positions " << k;
                    }
            }
        }
    }
};

TEST_F(ProgMeshBuilderTest, CubeCollapsesIntoValidPrefixesAndKeepsItsFullMesh) {
    zCMesh* mesh = Cube(false);
    auto* pm = new zCProgMeshProto;
    zCArray<int> remap;
    ASSERT_EQ(zCProgMeshBuilder::S_Build(mesh, pm, &remap, 0), 1);
    EXPECT_EQ(pm->posList.GetNum(), 8);
    ASSERT_EQ(pm->numSubMeshes, 1);
    EXPECT_EQ(pm->subMeshList[0].material, red);
    EXPECT_EQ(pm->GetNumTri(), 12);
    ExpectValidPrefixes(*pm);
    const auto& sub = pm->subMeshList[0];
    EXPECT_EQ(sub.vertexUpdates[8].numTri, 12);
    EXPECT_EQ(sub.vertexUpdates[8].numWedge, sub.wedgeList.GetNum());
    EXPECT_EQ(sub.vertexUpdates[0].numTri, 0);
    EXPECT_EQ(sub.wedgeMap.GetNum(), sub.wedgeList.GetNum());
    // the remap list is a permutation that places each source position
    ASSERT_EQ(remap.GetNum(), 8);
    std::set<int> seen;
    for (int i = 0; i < 8; ++i) {
        seen.insert(remap[i]);
        // remap[i] names the source vertex that became position i. Together with the eight
        // distinct values in the set this shows that no vertex is lost or used twice.
        EXPECT_TRUE(pm->posList[i].IsEqualEps(mesh->ShareVert(remap[i])->position)) << i;
    }
    EXPECT_EQ(seen.size(), 8u);
    EXPECT_EQ(sub.triPlaneIndexList.GetNum(), 12);
    EXPECT_EQ(sub.triPlaneList.GetNum(), 6) << "the two triangles of a face share one plane";
    EXPECT_EQ(pm->posNormalList.GetNum(), 8);
    pm->Release();
    mesh->Release();
}

TEST_F(ProgMeshBuilderTest, WithoutLevelOfDetailTheOrderIsTheSourceOrder) {
    zCMesh* mesh = Cube(false);
    auto* pm = new zCProgMeshProto;
    zCArray<int> remap;
    ASSERT_EQ(zCProgMeshBuilder::S_Build(mesh, pm, &remap, zPM_BUILD_FLAG_NO_LOD), 1);
    for (int i = 0; i < remap.GetNum(); ++i)
        EXPECT_EQ(remap[i], i);
    for (int i = 0; i < pm->posList.GetNum(); ++i)
        EXPECT_TRUE(pm->posList[i].IsEqualEps(mesh->ShareVert(i)->position));
    const auto& sub = pm->subMeshList[0];
    // With nothing to collapse there is no wedge map, and the single update at index 0 stands for
    // the whole mesh, whereas with level of detail index 0 stands for zero positions.
    EXPECT_EQ(sub.wedgeMap.GetNum(), 0);
    ASSERT_EQ(sub.vertexUpdates.GetNum(), 1);
    EXPECT_EQ(sub.vertexUpdates[0].numTri, 12);
    pm->Release();
    mesh->Release();
}

TEST_F(ProgMeshBuilderTest, OneTriangleCollapsesToNothing) {
    auto* mesh = new zCMesh;
    mesh->AddPoly(zVEC3(0, 0, 0), zVEC3(10, 0, 0), zVEC3(0, 10, 0), zVEC2(0, 0), zVEC2(1, 0), zVEC2(0, 1))
        ->SetMaterial(red);
    mesh->CalcBBox3D(1);
    auto* pm = new zCProgMeshProto;
    ASSERT_EQ(zCProgMeshBuilder::S_Build(mesh, pm, nullptr, 0), 1);
    const auto& sub = pm->subMeshList[0];
    // Three positions give the entries 0 to 3. The triangle needs all its corners, so it appears
    // in entry 3 and is gone as soon as one position is dropped.
    ASSERT_EQ(sub.vertexUpdates.GetNum(), 4);
    EXPECT_EQ(sub.vertexUpdates[3].numTri, 1);
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(sub.vertexUpdates[k].numTri, 0) << k;
    ExpectValidPrefixes(*pm);
    pm->Release();
    mesh->Release();
}

TEST_F(ProgMeshBuilderTest, TwoMaterialsGiveTwoSubMeshesWithTheirOwnPrefixes) {
    zCMesh* mesh = Cube(true);
    auto* pm = new zCProgMeshProto;
    ASSERT_EQ(zCProgMeshBuilder::S_Build(mesh, pm, nullptr, zPM_BUILD_FLAG_SUBDIV_DATA), 1);
    ASSERT_EQ(pm->numSubMeshes, 2);
    // The sub-meshes come in the order in which the polygons first use their materials, red before
    // blue.
    EXPECT_EQ(pm->subMeshList[0].material, red);
    EXPECT_EQ(pm->subMeshList[1].material, blue);
    EXPECT_EQ(pm->subMeshList[0].triList.GetNum(), 10);
    EXPECT_EQ(pm->subMeshList[1].triList.GetNum(), 2);
    EXPECT_EQ(pm->subMeshList[1].triEdgeList.GetNum(), 2);
    EXPECT_EQ(pm->subMeshList[1].edgeList.GetNum(), 5) << "two triangles of a quad share their diagonal";
    EXPECT_EQ(pm->subMeshList[1].edgeScoreList.GetNum(), 5);
    ExpectValidPrefixes(*pm);
    pm->Release();
    mesh->Release();
}

TEST_F(ProgMeshBuilderTest, ABuiltMeshSavesAndLoads) {
    zCMesh* mesh = Cube(true);
    auto* pm = new zCProgMeshProto;
    ASSERT_EQ(zCProgMeshBuilder::S_Build(mesh, pm, nullptr, 0), 1);
    {
        zCFileBIN f;
        ASSERT_TRUE(f.BinCreate("\\COMPILED\\BUILT.MRM"));
        ASSERT_EQ(pm->Save(f), 1);
        ASSERT_TRUE(f.BinClose());
    }
    auto* back = new zCProgMeshProto;
    {
        zCFileBIN f("\\COMPILED\\BUILT.MRM");
        ASSERT_TRUE(f.BinOpen());
        ASSERT_EQ(back->Load(f), 1);
    }
    // The sizes must agree before memcmp, which could otherwise read past the end of the shorter
    // block.
    ASSERT_EQ(back->dataSize, pm->dataSize);
    EXPECT_EQ(std::memcmp(back->dataPool, pm->dataPool, std::size_t(pm->dataSize)), 0);
    ASSERT_EQ(back->numSubMeshes, 2);
    EXPECT_EQ(back->subMeshList[1].material->GetName(), blue->GetName());
    back->Release();
    pm->Release();
    mesh->Release();
}

TEST_F(ProgMeshBuilderTest, AnIsolatedVertexGoesFirstAndEndsLast) {
    auto* mesh = new zCMesh;
    mesh->AddVertex(zVEC3(50, 50, 50)); // vertex 0 belongs to no triangle
    mesh->AddPoly(zVEC3(0, 0, 0), zVEC3(10, 0, 0), zVEC3(0, 10, 0), zVEC2(0, 0), zVEC2(1, 0), zVEC2(0, 1))
        ->SetMaterial(red);
    mesh->CalcBBox3D(1);
    auto* pm = new zCProgMeshProto;
    zCArray<int> remap;
    ASSERT_EQ(zCProgMeshBuilder::S_Build(mesh, pm, &remap, 0), 1);
    ASSERT_EQ(remap.GetNum(), 4);
    EXPECT_EQ(remap[3], 0) << "collapsed first (cost -0.01), so the last position";
    EXPECT_TRUE(pm->posList[3].IsEqualEps(zVEC3(50, 50, 50)));
    const auto& sub = pm->subMeshList[0];
    EXPECT_EQ(sub.vertexUpdates[4].numTri, 1);
    EXPECT_EQ(sub.vertexUpdates[3].numTri, 1) << "removing it takes no triangle";
    pm->Release();
    mesh->Release();
}

TEST_F(ProgMeshBuilderTest, TextureCoordinatesOneRepetitionApartShareAWedge) {
    tFakeRenderer textures;
    zCObject* tex = tFakeRenderer::Make("PMB_TEX.TGA", 64, 64, zCOLOR(1, 2, 3, 255));
    red->SetTexture("PMB_TEX.TGA");
    ASSERT_NE(red->GetTexture(), nullptr);
    struct Case {
        zVEC2 a, b;
        int wedges;
    };
    // two triangles share the corner at the origin and the edge to (0, 10); the corner at the
    // origin has the coordinates a in the first triangle and b in the second
    for (const Case c : {Case{zVEC2(0, 0), zVEC2(1, 1), 4}, Case{zVEC2(0, 0.5f), zVEC2(1, 0.5f), 5},
                         Case{zVEC2(0.2f, 0.2f), zVEC2(0.205f, 0.2f), 4}}) {
        // A count of 4 wedges means the corner at the origin is shared by both triangles, 5 that
        // it is split. In the last case the two u values differ by 0.005, which is 0.32 of a texel
        // on a texture 64 wide.
        auto* mesh = new zCMesh;
        zCMesh::S_InitVertexMergeCache(mesh);
        mesh->AddPoly(zVEC3(0, 0, 0), zVEC3(0, 10, 0), zVEC3(10, 0, 0), c.a, zVEC2(0, 1), zVEC2(1, 0))
            ->SetMaterial(red);
        // Both triangles lie in z = 0 and face the same way, and the corner at (0, 10) has equal
        // coordinates in both. So neither the normals nor that corner can add a wedge, and the
        // count depends on a and b alone.
        mesh->AddPoly(zVEC3(0, 0, 0), zVEC3(-10, 0, 0), zVEC3(0, 10, 0), c.b, zVEC2(1, 0), zVEC2(0, 1))
            ->SetMaterial(red);
        zCMesh::S_DeleteVertexMergeCache();
        mesh->CalcBBox3D(1);
        auto* pm = new zCProgMeshProto;
        ASSERT_EQ(zCProgMeshBuilder::S_Build(mesh, pm, nullptr,
                                             zPM_BUILD_FLAG_NO_LOD | zPM_BUILD_FLAG_SMOOTH_NORMALS),
                  1);
        EXPECT_EQ(pm->subMeshList[0].wedgeList.GetNum(), c.wedges) << c.b.x << " " << c.b.y;
        pm->Release();
        mesh->Release();
    }
    // The material outlives this test body, so it has to let go of the texture before the texture
    // is released and the fake renderer goes out of scope. The cast picks the overload for a
    // texture pointer, not the one for a name.
    red->SetTexture(static_cast<zCTexture*>(nullptr));
    tex->Release();
}

} // namespace

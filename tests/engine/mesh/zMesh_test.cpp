#include "tests/engine/mesh/mesh_support.h"

#include <chrono>
#include <cstdlib>

namespace {

// The stand-in importer: a source file holding "square" becomes two triangles of one
// material forming a square, "bad" fails, anything else gives a single triangle.
std::vector<std::string> g_imported;
int ImportFake(const zSTRING& fileName, zCMesh* mesh) {
    g_imported.push_back(fileName.ToStdString());
    std::unique_ptr<zFILE> f(zfactory->CreateZFile(fileName));
    if (f->Open(false) != 0) return 0;
    zSTRING line;
    f->Read(line);
    if (line == "bad") return 0;
    tRef<zCMaterial> mat(zCMaterial::SearchName("FAKE_MAT"));
    if (mat)
        mat->AddRef();
    else
        mat.reset(new zCMaterial("FAKE_MAT"));
    zCVertex* a = mesh->AddVertex(zVEC3(0, 0, 0));
    zCVertex* b = mesh->AddVertex(zVEC3(100, 0, 0));
    zCVertex* c = mesh->AddVertex(zVEC3(100, 0, 100));
    zCPolygon* p = mesh->AddPoly(a, b, c);
    p->SetMapping(zVEC2(0, 0), zVEC2(0.25f, 0), zVEC2(0.25f, 0.25f));
    p->SetMaterial(mat.get());
    if (line == "square") {
        zCVertex* d = mesh->AddVertex(zVEC3(0, 0, 100));
        zCPolygon* q = mesh->AddPoly(a, c, d);
        q->SetMapping(zVEC2(0, 0), zVEC2(0.25f, 0.25f), zVEC2(0, 0.25f));
        q->SetMaterial(mat.get());
    }
    mesh->CalcBBox3D(0);
    zSTRING key = f->GetFile();
    mesh->meshName = key;
    return 1;
}

struct MeshCoreTest : MeshTest {
    void SetUp() override {
        MeshTest::SetUp();
        g_imported.clear();
        zCMesh::S_RegisterImporter("FAKE", ImportFake);
    }
    void TearDown() override {
        zCMesh::S_RegisterImporter("FAKE", nullptr);
        MeshTest::TearDown();
    }
};

TEST_F(MeshCoreTest, NewMeshesAreNamedByTheirCountAndFoundByExactName) {
    const int before = zCMesh::s_numMeshes;
    tRef<zCMesh> a(new zCMesh);
    EXPECT_EQ(a->meshName, zSTRING("#") + zSTRING(before + 1));
    tRef<zCMesh> b(new zCMesh);
    b->meshName = "Chair.3ds";
    EXPECT_EQ(zCMesh::s_meshRoot, b.get()) << "the newest mesh heads the table";
    EXPECT_EQ(zCMesh::SearchName("Chair.3ds"), b.get());
    EXPECT_EQ(zCMesh::SearchName("CHAIR.3DS"), nullptr) << "case-sensitive";
    b.reset();
    EXPECT_EQ(zCMesh::s_meshRoot, a.get());
    EXPECT_EQ(zCMesh::SearchName("Chair.3ds"), nullptr) << "a dead mesh leaves the table";
    EXPECT_EQ(*a->GetFileExtension(0), ".BSP");
    EXPECT_EQ(a->GetFileExtension(1), nullptr);
}

TEST_F(MeshCoreTest, VerticesMergeWithinOneHundredthOnEveryAxis) {
    const struct {
        const char* what;
        zVEC3 offset;
        bool same;
    } cases[] = {
        {"0.009 on every axis", {0.009f, 0.009f, -0.009f}, true},
        {"0.02 on one axis", {0, 0.02f, 0}, false},
        {"exactly equal", {0, 0, 0}, true},
    };
    for (int cache = 0; cache < 2; ++cache)
        for (const auto& c : cases) {
            tRef<zCMesh> m(new zCMesh);
            zCVertex* v = m->AddVertex(zVEC3(10, 20, 30));
            m->AddVertex(zVEC3(500, 0, 0));
            if (cache) zCMesh::S_InitVertexMergeCache(m.get());
            zCVertex* w = m->AddVertexSmart(zVEC3(10, 20, 30) + c.offset);
            EXPECT_EQ(w == v, c.same) << c.what << " cache " << cache;
            EXPECT_EQ(m->numVert, c.same ? 2 : 3) << c.what;
            if (cache) zCMesh::S_DeleteVertexMergeCache();
        }

    // the cache orders by x first: 0.005 apart on x but 1.0 on y are two vertices
    tRef<zCMesh> m(new zCMesh);
    zCMesh::S_InitVertexMergeCache(m.get());
    EXPECT_TRUE(Logged("C: Meshmagic: Initializing cache for vertex merging"));
    zCVertex* hi = m->AddVertex(zVEC3(0.005f, 1, 0));
    zCVertex* lo = m->AddVertex(zVEC3(0, 0, 0));
    ASSERT_EQ(zCMesh::s_vertexCache.GetNum(), 2);
    EXPECT_EQ(zCMesh::s_vertexCache[0], lo);
    EXPECT_EQ(zCMesh::s_vertexCache[1], hi);
    EXPECT_EQ(m->AddVertexSmart(zVEC3(0.004f, 1.005f, 0)), hi);
    zCMesh::S_DeleteVertexMergeCache();
    EXPECT_EQ(zCMesh::s_vertexCache.GetNumAlloc(), 0);
}

// Vertices that are pairwise apart (many close on one or two axes, equal x values, signed
// zeros) give the cache filled by one sort the sequence of the one filled vertex by vertex,
// and the same merges after it, with near and far positions.
TEST_F(MeshCoreTest, TheCacheOfDistinctVerticesIsTheOneFilledOneByOne) {
    std::uint32_t seed = 99;
    auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return seed >> 8;
    };
    auto coord = [&] {
        // a coarse lattice with offsets below the tolerance, so that neighbours are near on
        // some axes only
        return 0.02f * static_cast<float>(static_cast<int>(next() % 9) - 4) +
               0.003f * static_cast<float>(next() % 3);
    };
    tRef<zCMesh> m(new zCMesh);
    m->AddVertex(zVEC3(0.0f, 5, 5));
    m->AddVertex(zVEC3(-0.0f, 6, 5));
    for (int i = 0; i < 3000; ++i)
        m->AddVertexSmart(zVEC3(coord(), coord(), coord()));
    std::vector<zVEC3> queries;
    for (int i = 0; i < 2000; ++i)
        queries.push_back(zVEC3(coord() + 0.004f, coord(), coord() - 0.004f));
    ASSERT_GT(m->numVert, 500);

    auto fill = [&](bool sorted, std::vector<zCVertex*>& order, std::vector<zVEC3>& merged) {
        tRef<zCMesh> copy(new zCMesh);
        for (int i = 0; i < m->numVert; ++i)
            copy->AddVertex(m->vertList[i]->position);
        if (sorted)
            zCMesh::S_InitVertexMergeCacheOfDistinct(copy.get());
        else
            zCMesh::S_InitVertexMergeCache(copy.get());
        for (int i = 0; i < zCMesh::s_vertexCache.GetNum(); ++i) {
            const zCVertex* v = zCMesh::s_vertexCache[i];
            for (int k = 0; k < copy->numVert; ++k)
                if (copy->vertList[k] == v) order.push_back(m->vertList[k]);
        }
        for (const zVEC3& q : queries)
            merged.push_back(copy->AddVertexSmart(q)->position);
        zCMesh::S_DeleteVertexMergeCache();
    };
    std::vector<zCVertex*> oneByOne, sorted;
    std::vector<zVEC3> mergedOneByOne, mergedSorted;
    fill(false, oneByOne, mergedOneByOne);
    fill(true, sorted, mergedSorted);
    ASSERT_EQ(sorted.size(), static_cast<std::size_t>(m->numVert));
    EXPECT_EQ(sorted, oneByOne);
    ASSERT_EQ(mergedSorted.size(), mergedOneByOne.size());
    for (std::size_t i = 0; i < mergedSorted.size(); ++i) {
        const zVEC3& a = mergedSorted[i];
        const zVEC3& b = mergedOneByOne[i];
        EXPECT_TRUE(a.x == b.x && a.y == b.y && a.z == b.z) << "query " << i;
    }
}

TEST_F(MeshCoreTest, ListsGrowByHalfTheirCount) {
    tRef<zCMesh> m(new zCMesh);
    std::vector<int> allocs;
    for (int i = 0; i < 10; ++i) {
        m->AddVertex(zVEC3(static_cast<float>(i), 0, 0));
        allocs.push_back(m->numVertAlloc);
    }
    EXPECT_EQ(allocs, (std::vector<int>{1, 2, 3, 4, 6, 6, 9, 9, 9, 13}));
    m->AllocPolys(0);
    EXPECT_EQ(m->numPolyAlloc, 1) << "room for at least one";
    m->AllocVerts(-3);
    EXPECT_EQ(m->numVertAlloc, 14);
}

TEST_F(MeshCoreTest, BoxesOfEmptyAndFilledMeshes) {
    for (int fromVertices = 0; fromVertices < 2; ++fromVertices) {
        tRef<zCMesh> m(new zCMesh);
        m->AddVertex(zVEC3(5, 5, 5));
        m->CalcBBox3D(fromVertices);
        EXPECT_EQ(m->bbox3D.mins, zVEC3(-0.1f, -0.1f, -0.1f)) << "no polygons";
        EXPECT_EQ(m->bbox3D.maxs, zVEC3(0.1f, 0.1f, 0.1f));
    }
    tRef<zCMesh> q(zCMesh::CreateQuadMesh(0));
    q->CalcBBox3D(1);
    EXPECT_EQ(q->bbox3D.mins, zVEC3(-50, -50, 0));
    EXPECT_EQ(q->bbox3D.maxs, zVEC3(50, 50, 0));
    q->Scale(2, 3, 4);
    EXPECT_EQ(q->bbox3D.maxs, zVEC3(100, 150, 0));
    EXPECT_EQ(q->vertList[0]->position, zVEC3(-100, 150, 0));
    q->ScaleXZ(0.5f, 7);
    EXPECT_EQ(q->bbox3D.mins, zVEC3(-50, -150, 0));
    q->TransformAllVerts(Alg_Translation3D(zVEC3(10, 0, 0)), 1);
    EXPECT_EQ(q->vertList[0]->position, zVEC3(-40, 150, 0));
    EXPECT_NEAR(q->bbox3D.mins.x, -40, 1e-3f) << "recomputed";
    q->Center();
    EXPECT_EQ(q->vertList[0]->position, zVEC3(-50, 150, 0));
}

TEST_F(MeshCoreTest, QuadAndTriangleMeshes) {
    tRef<zCMesh> q(zCMesh::CreateQuadMesh(1));
    ASSERT_EQ(q->numVert, 4);
    ASSERT_EQ(q->numPoly, 2);
    zCPolygon* front = q->polyList[0];
    zCPolygon* back = q->polyList[1];
    EXPECT_EQ(front->vertex[0]->position, zVEC3(-50, -50, 0));
    EXPECT_EQ(back->vertex[0]->position, zVEC3(50, -50, 0));
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(back->VertPartOfPoly(front->vertex[i])) << "the same four vertices";
    EXPECT_EQ(front->GetPlane().normal, -back->GetPlane().normal) << "opposite winding";
    EXPECT_EQ(front->feature[0]->texv, 0.99f) << "lower left (0, 0.99)";
    EXPECT_EQ(front->feature[2]->texu, 1.0f);
    EXPECT_EQ(front->feature[3]->normal, front->GetPlane().normal) << "flat normals";
    EXPECT_EQ(front->material, nullptr);

    tRef<zCMesh> t(zCMesh::CreateTriMesh());
    ASSERT_EQ(t->numPoly, 1);
    const zCPolygon* p = t->polyList[0];
    EXPECT_EQ(p->vertex[0]->position, zVEC3(-50, -50, 0));
    EXPECT_EQ(p->vertex[1]->position, zVEC3(50, 50, 0));
    EXPECT_EQ(p->feature[0]->texv, 1.0f);
    EXPECT_EQ(t->vertList[0]->position, zVEC3(-50, 50, 0));
}

TEST_F(MeshCoreTest, PolygonsOfAnotherMeshAreNotDeleted) {
    tRef<zCMesh> a(zCMesh::CreateQuadMesh(1));
    tRef<zCMesh> b(zCMesh::CreateTriMesh());
    a->DeletePoly(b->polyList[0]);
    EXPECT_EQ(a->numPoly, 2);
    EXPECT_EQ(b->numPoly, 1);
    zCPolygon* second = a->polyList[1];
    a->DeletePoly(a->polyList[0]);
    ASSERT_EQ(a->numPoly, 1);
    EXPECT_EQ(a->polyList[0], second);
    EXPECT_EQ(a->numVert, 4) << "vertices stay";
}

TEST_F(MeshCoreTest, MissingMaterialsAreFatalExceptOnPortals) {
    int fatal = 0;
    zerr.SetExitHandler([&] { ++fatal; });
    tRef<zCMesh> q(zCMesh::CreateQuadMesh(1));
    tRef<zCMaterial> mat(new zCMaterial);
    q->polyList[0]->SetMaterial(mat.get());
    q->polyList[1]->flags.portalType = 1;
    q->CheckForMaterials();
    EXPECT_EQ(fatal, 0);
    q->polyList[1]->flags.portalType = 0;
    q->CheckForMaterials();
    EXPECT_EQ(fatal, 1);
    EXPECT_TRUE(Logged("D: z3d(zCMesh::CheckForMaterials): poly without material ! (#"));
    zerr.SetExitHandler([] { std::exit(1); });

    q->SetMaterial(mat.get());
    EXPECT_EQ(mat->GetRefCtr(), 3) << "one reference per polygon";
    q->SetStaticLight(zCOLOR(1, 2, 3, 4));
    q->ResetLightDynToLightStat();
    EXPECT_EQ(q->polyList[1]->feature[2]->lightDyn, zCOLOR(1, 2, 3, 4));
}

// ---- the load road ------------------------------------------------------------------------

TEST_F(MeshCoreTest, LoadImportsOnceWritesTheCompiledTwinAndSharesByKey) {
    Write("MESHES/SUB/ROCK.FAKE", "square");
    tRef<zCMesh> a(zCMesh::Load("sub\\Rock.fake"));
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(g_imported, (std::vector<std::string>{"SUB\\ROCK.FAKE"}));
    EXPECT_EQ(a->meshName, "ROCK.FAKE");
    EXPECT_EQ(a->GetRefCtr(), 1);
    EXPECT_EQ(a->numPoly, 1) << "the two triangles became one quad";
    EXPECT_EQ(a->polyList[0]->GetNumPolyVert(), 4);
    EXPECT_TRUE(Logged("D: MSH: Saving Mesh: ROCK.MSH"));
    EXPECT_FALSE(Read("COMPILED/ROCK.MSH").empty());

    zCMesh* again = zCMesh::Load("other\\ROCK.FAKE");
    EXPECT_EQ(again, a.get()) << "the directory does not count for the key";
    EXPECT_EQ(a->GetRefCtr(), 2);
    again->Release();
    a.reset();

    tRef<zCMesh> fromTwin(zCMesh::Load("ROCK.FAKE"));
    ASSERT_NE(fromTwin, nullptr);
    EXPECT_EQ(g_imported.size(), 1u) << "the compiled twin is used";
    EXPECT_EQ(fromTwin->meshName, "ROCK.FAKE");
    EXPECT_EQ(fromTwin->numPoly, 1);
    EXPECT_EQ(fromTwin->IsPacked(), 0);
    ASSERT_NE(fromTwin->polyList[0]->material, nullptr);
    EXPECT_EQ(fromTwin->polyList[0]->material->GetName(), "FAKE_MAT");
}

TEST_F(MeshCoreTest, LoadFindsSourcesAnywhereBelowTheRoot) {
    Write("MESHES/SUB/DEEP/PEBBLE.FAKE", "one");
    Write("OTHER/STONE.FAKE", "one");
    zCMaterial::s_matUsageDefault = 0; // no compiled twins
    tRef<zCMesh> a(zCMesh::Load("PEBBLE.FAKE"));
    tRef<zCMesh> b(zCMesh::Load("Stone.Fake", 1));
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(g_imported, (std::vector<std::string>{"SUB\\DEEP\\PEBBLE.FAKE", "\\OTHER\\STONE.FAKE"}))
        << "below the meshes directory the name is made relative to it";
    EXPECT_TRUE(Read("COMPILED/PEBBLE.MSH").empty()) << "level components write no compiled twin";
}

TEST_F(MeshCoreTest, LoadOfNothingUsableGivesNull) {
    Write("MESHES/BROKEN.FAKE", "bad");
    Write("MESHES/ODD.XYZ", "square");
    Write("COMPILED/LOST.MSH", "garbage that is no mesh file");
    const struct {
        const char* name;
    } cases[] = {{"NOWHERE.FAKE"}, {"BROKEN.FAKE"}, {"ODD.XYZ"}, {"LOST.FAKE"}};
    for (const auto& c : cases) {
        log.clear();
        EXPECT_EQ(zCMesh::Load(c.name), nullptr) << c.name;
        EXPECT_TRUE(Logged(std::string("D: z3d(zCMesh::Load): Could not load Mesh: ") + c.name)) << c.name;
    }
    EXPECT_TRUE(Read("COMPILED/BROKEN.MSH").empty()) << "a failed import writes no compiled twin";
    EXPECT_TRUE(Read("COMPILED/ODD.MSH").empty());
}

TEST_F(MeshCoreTest, StaleOrDamagedTwinsAreImportedAgain) {
    Write("MESHES/ROCK.FAKE", "square");
    {
        tRef<zCMesh> a(zCMesh::Load("ROCK.FAKE", 1));
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->numPoly, 2) << "keepTriangles";
    }
    ASSERT_EQ(g_imported.size(), 1u);

    // a damaged twin: the source is imported again and the twin rewritten
    std::string twin = Read("COMPILED/ROCK.MSH");
    Write("COMPILED/ROCK.MSH", twin.substr(0, twin.size() / 2));
    {
        tRef<zCMesh> a(zCMesh::Load("ROCK.FAKE"));
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->numPoly, 1);
    }
    EXPECT_EQ(g_imported.size(), 2u);
    EXPECT_TRUE(Logged("damaged mesh file"));

    // with automatic conversion, a newer source makes the twin stale
    zCMesh::s_autoConvertMeshes = 1;
    {
        tRef<zCMesh> a(zCMesh::Load("ROCK.FAKE"));
        ASSERT_NE(a, nullptr);
    }
    EXPECT_EQ(g_imported.size(), 2u) << "source not newer: the twin is used";
    const auto src = std::filesystem::path(Host("MESHES/ROCK.FAKE"));
    std::error_code ec;
    std::filesystem::last_write_time(src, std::filesystem::last_write_time(src) + std::chrono::hours(1), ec);
    {
        tRef<zCMesh> a(zCMesh::Load("ROCK.FAKE"));
        ASSERT_NE(a, nullptr);
    }
    EXPECT_EQ(g_imported.size(), 3u) << "a newer source is imported again";
}

} // namespace

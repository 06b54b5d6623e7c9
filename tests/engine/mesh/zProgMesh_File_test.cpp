// The compiled progressive-mesh file, loading by name, the ray test and the conversion back to a
// polygon mesh.
#include "tests/engine/mesh/mesh_support.h"
#include "tests/engine/mesh/progmesh_support.h"

#include "engine/mesh/zFile3d.h"
#include "engine/mesh/zFile3ds.h"
#include "engine/render/zRenderer.h"
#include "engine/mesh/zProgMesh.h"
#include "engine/mesh/zProgMeshMorphLink.h"

#include <filesystem>
#include <functional>

namespace {

using namespace pmtest;

// A 3D Studio file of one object (vertices, faces, one material).
std::string Source3ds(const std::vector<zVEC3>& verts, const std::vector<std::array<int, 3>>& faces) {
    // Bytes are appended to b, and open is a stack of the start offsets of the chunks still open,
    // so begin and end calls must pair up like brackets.
    std::string b;
    std::vector<std::size_t> open;
    auto u8 = [&](int v) { b.push_back(static_cast<char>(v)); };
    auto u16 = [&](int v) { u8(v & 0xFF), u8((v >> 8) & 0xFF); };
    auto u32 = [&](std::uint32_t v) { u16(int(v & 0xFFFF)), u16(int(v >> 16)); };
    auto f32 = [&](float f) {
        std::uint32_t u;
        std::memcpy(&u, &f, 4);
        u32(u);
    };
    auto str = [&](const std::string& s) { b += s, u8(0); };
    auto begin = [&](int id) { open.push_back(b.size()), u16(id), u32(0); };
    auto end = [&]() {
        const std::size_t at = open.back();
        open.pop_back();
        // The length counts the 6 header bytes too: the vertex chunk of a single triangle gets 6 +
        // 2 + 3 * 12 = 44. It is patched in 2 bytes after the chunk start, behind the id.
        const std::uint32_t len = std::uint32_t(b.size() - at);
        std::memcpy(&b[at + 2], &len, 4);
    };
    begin(0x4D4D), begin(0x3D3D);
    begin(0xAFFF), begin(0xA000), str("PM_SRC_MAT"), end(), end();
    begin(0x4000), str("OBJ"), begin(0x4100), begin(0x4110), u16(int(verts.size()));
    for (const zVEC3& v : verts)
        f32(v.x), f32(v.y), f32(v.z);
    end();
    begin(0x4120), u16(int(faces.size()));
    for (const auto& f : faces)
        u16(f[0]), u16(f[1]), u16(f[2]), u16(7);
    // The material chunk sits inside the face chunk, so 0x4120 is still open here. It repeats the
    // name written above and lists each face index once.
    begin(0x4130), str("PM_SRC_MAT"), u16(int(faces.size()));
    for (std::size_t i = 0; i < faces.size(); ++i)
        u16(int(i));
    // Six chunks are open at this point, 0x4130, 0x4120, 0x4100, 0x4000, 0x3D3D and 0x4D4D, and
    // the innermost is closed first.
    end(), end(), end(), end(), end(), end();
    return b;
}

// Writes progressive meshes to compiled files and reads them back, with FakeBuilder set as the
// builder so that its calls and flags can be counted and compared. ProgMeshLoadTest adds a source
// file to it.
struct ProgMeshFileTest : MeshTest {
    tFakeRenderer textures;
    std::vector<zCMaterial*> mats;

    void SetUp() override {
        MeshTest::SetUp();
        zCMesh::S_RegisterStandardImporters();
        // The builder hook and the call counter are static and would carry over from one test to
        // the next, so the counter starts at 0 here and TearDown takes the hook out again.
        zCProgMeshProto::S_SetBuilder(&FakeBuilder::Build);
        FakeBuilder::calls = 0;
        for (const char* n : {"PM_RED", "PM_BLUE"}) {
            auto* m = new zCMaterial(n);
            m->color = zCOLOR(10, 20, 30, 255);
            mats.push_back(m);
        }
    }
    void TearDown() override {
        // DropMaterials leaves null entries behind, so they are skipped here; releasing those
        // materials again would be one release too many.
        for (zCMaterial* m : mats)
            if (m) m->Release();
        zCProgMeshProto::S_SetBuilder(nullptr);
        MeshTest::TearDown();
    }
    void DropMaterials() {
        for (zCMaterial*& m : mats) {
            m->Release();
            m = nullptr;
        }
    }
    // A two-material cube with level-of-detail parameters and alpha testing.
    tRef<zCProgMeshProto> Cube() {
        tRef<zCProgMeshProto> pm(new zCProgMeshProto);
        Fill(*pm, CubePositions(), CubePositions(), CubeSubMeshes(mats));
        pm->lodParams = {0.5f, 12.0f, 0.25f, 7};
        pm->SetAlphaTestingEnabled(1);
        return pm;
    }
    bool SaveTo(zCProgMeshProto& pm, const std::string& name) {
        zCFileBIN f;
        if (!f.BinCreate(("\\COMPILED\\" + name).c_str())) return false;
        const int ok = pm.Save(f);
        // The file is closed even when Save has failed, because BinClose stands first in the
        // condition.
        return f.BinClose() && ok;
    }
    int LoadFrom(zCProgMeshProto& pm, const std::string& name) {
        zCFileBIN f(("\\COMPILED\\" + name).c_str());
        // The -1 keeps a file that could not be opened apart from the 0 of a refused one, so a
        // test expecting 0 cannot pass on a file that is not there.
        if (!f.BinOpen()) return -1;
        return pm.Load(f);
    }
};

TEST_F(ProgMeshFileTest, CompiledFileRoundTripsByteForByte) {
    {
        auto pm = Cube();
        ASSERT_TRUE(SaveTo(*pm, "A.MRM"));
    }
    DropMaterials(); // the materials come out of the file's archive
    const std::string a = Read("COMPILED/A.MRM");
    ASSERT_GT(a.size(), 40u);
    // The file starts with the 16-bit chunk id 0xB100, low byte first, then a 4-byte length; the
    // version at bytes 6 and 7 therefore reads 05 09 for 0x0905.
    EXPECT_EQ(std::uint8_t(a[0]), 0x00);
    EXPECT_EQ(std::uint8_t(a[1]), 0xB1);
    EXPECT_EQ(std::uint8_t(a[6]), 0x05);
    EXPECT_EQ(std::uint8_t(a[7]), 0x09);
    EXPECT_EQ(zCProgMeshProto::GetFileVersion(), 0x0905);
    // the end chunk closes the file with length 0
    EXPECT_EQ(a.substr(a.size() - 6), std::string("\xFF\xB1\0\0\0\0", 6));

    tRef<zCProgMeshProto> back(new zCProgMeshProto);
    ASSERT_EQ(LoadFrom(*back, "A.MRM"), 1);
    ASSERT_EQ(back->numSubMeshes, 2);
    EXPECT_EQ(back->GetNumTri(), 12);
    EXPECT_EQ(back->posList.GetNum(), 8);
    EXPECT_EQ(back->posList[6], zVEC3(1, 1, 1));
    ASSERT_NE(back->subMeshList[1].material, nullptr);
    EXPECT_EQ(back->subMeshList[1].material->GetName(), zSTRING("PM_BLUE"));
    EXPECT_EQ(back->subMeshList[1].material->color.blue, 30);
    EXPECT_EQ(back->GetAlphaTestingEnabled(), 1);
    EXPECT_EQ(back->lodParams.minVerts, 7);
    EXPECT_FLOAT_EQ(back->lodParams.morphFraction, 0.25f);
    ASSERT_TRUE(SaveTo(*back, "B.MRM"));
    EXPECT_EQ(Read("COMPILED/B.MRM"), a);
}

// One byte-level fault each; none may load or crash.
TEST_F(ProgMeshFileTest, DamagedFilesAreRefused) {
    {
        auto pm = Cube();
        ASSERT_TRUE(SaveTo(*pm, "GOOD.MRM"));
    }
    const std::string good = Read("COMPILED/GOOD.MRM");
    const std::size_t pool = 12; // data block after id, length, version, size
    std::uint32_t dataSize = 0;
    std::memcpy(&dataSize, good.data() + 8, 4);
    const std::size_t numSubAt = pool + dataSize; // sub-mesh count byte
    // After the count byte come two pairs of 8 bytes for the positions and their normals, 16 in
    // all, and then the pairs of the first sub-mesh. A pair is an offset into the data block
    // followed by a count.
    const std::size_t sub0 = numSubAt + 1 + 16;   // first sub-mesh's pairs
    auto put32 = [](std::string& b, std::size_t at, std::uint32_t v) { std::memcpy(&b[at], &v, 4); };
    // The offsets follow from the cube's layout. Positions and normals take 2 * 8 * 12 = 192 bytes
    // at the start of the block, so pool + 192 is the first triangle and the byte after it the
    // high half of its first wedge index, which becomes at least 0x7F00. sub0 + 12 is the second
    // number of the second pair, the one for the wedge list.
    const struct {
        const char* what;
        std::function<void(std::string&)> damage;
        const char* logged;
    } cases[] = {
        {"version", [](std::string& b) { b[6] = 0x04; }, "wrong mesh-file version"},
        {"32 sub-meshes", [&](std::string& b) { b[numSubAt] = 32; }, "too many sub-meshes"},
        {"data size past the file", [&](std::string& b) { put32(b, 8, 0x7FFFFFF0u); }, "data size"},
        {"triangle wedge outside the wedges", [&](std::string& b) { b[pool + 192 + 1] = 0x7F; },
         "triangle wedge"},
        {"wedge list past the block", [&](std::string& b) { put32(b, sub0 + 12, 0x10000000u); },
         "lists of sub-mesh 0"},
        {"misaligned position list", [&](std::string& b) { put32(b, numSubAt + 1, 1); }, "position lists"},
        {"cut in the middle", [&](std::string& b) { b.resize(numSubAt + 40); }, "damaged"},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case damages a fresh copy, so the faults do not add up.
        std::string bad = good;
        c.damage(bad);
        const std::string name = "BAD" + std::to_string(n++) + ".MRM"; // one file each: no stale sizes
        Write("COMPILED/" + name, bad);
        // Emptied so that a message from an earlier case cannot satisfy the check below.
        log.clear();
        tRef<zCProgMeshProto> pm(new zCProgMeshProto);
        EXPECT_EQ(LoadFrom(*pm, name), 0);
        // A refused file leaves the mesh as empty as it was, with no block and no sub-mesh count
        // from a half-finished load.
        EXPECT_EQ(pm->numSubMeshes, 0);
        EXPECT_EQ(pm->dataPool, nullptr);
        EXPECT_TRUE(Logged(c.logged)) << (log.empty() ? "" : log.back());
    }
}

TEST_F(ProgMeshFileTest, AFileWithoutEndChunkLoads) {
    {
        auto pm = Cube();
        ASSERT_TRUE(SaveTo(*pm, "A.MRM"));
    }
    std::string b = Read("COMPILED/A.MRM");
    b.resize(b.size() - 6);
    Write("COMPILED/NOEND.MRM", b);
    tRef<zCProgMeshProto> pm(new zCProgMeshProto);
    EXPECT_EQ(LoadFrom(*pm, "NOEND.MRM"), 1);
    EXPECT_EQ(pm->GetNumTri(), 12);
}

// ---- loading by name ------------------------------------------------------------------------

struct ProgMeshLoadTest : ProgMeshFileTest {
    void SetUp() override {
        ProgMeshFileTest::SetUp();
        std::filesystem::create_directories(root + "/MESHES/TREES");
        Write("MESHES/TREES/OAK.3DS", Source3ds({{0, 0, 0}, {10, 0, 0}, {0, 10, 0}}, {{0, 1, 2}}));
    }
    void TearDown() override {
        // the importer's materials live on for later imports: the importer drops them
        zCFile3DS::S_ReleaseKeptMaterials();
        ProgMeshFileTest::TearDown();
    }
};

TEST_F(ProgMeshLoadTest, SharesCompilesAndReadsTheCompiledFileNextTime) {
    zCVisual* v = zCProgMeshProto::Load("TREES\\oak.3ds");
    ASSERT_NE(v, nullptr);
    auto* pm = dynamic_cast<zCProgMeshProto*>(v);
    ASSERT_NE(pm, nullptr);
    EXPECT_EQ(pm->GetObjectName(), zSTRING("OAK.3DS"));
    EXPECT_EQ(pm->GetVisualName(), zSTRING("OAK.3DS"));
    EXPECT_EQ(FakeBuilder::calls, 1);
    EXPECT_EQ(FakeBuilder::lastFlags, zPM_BUILD_FLAG_NO_POSNORMALS);
    EXPECT_TRUE(std::filesystem::exists(Host("COMPILED/OAK.MRM")));
    // Another spelling of the name finds the mesh already in memory. Each Load gives the caller a
    // reference of its own, so the count is 2 and two releases are due; after them the mesh is
    // gone and the next load has to go to the disk.
    EXPECT_EQ(zCProgMeshProto::Load("TREES\\OAK.3DS"), v);
    EXPECT_EQ(v->GetRefCtr(), 2);
    v->Release();
    v->Release();
    EXPECT_EQ(zCMesh::s_numMeshes, 0) << "the polygon mesh is released";

    // the next load reads the compiled file
    tRef<zCVisual> again(zCProgMeshProto::Load("TREES\\OAK.3DS"));
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(FakeBuilder::calls, 1);
    EXPECT_EQ(static_cast<zCProgMeshProto*>(again.get())->GetNumTri(), 1);
}

TEST_F(ProgMeshLoadTest, AStaleCompiledFileIsRebuiltFromTheSource) {
    { tRef<zCVisual> v(zCProgMeshProto::Load("OAK.3DS")); }
    std::string b = Read("COMPILED/OAK.MRM");
    // Low byte first this is 0x0805, or 2053, against the engine's 0x0905, or 2309: the two
    // numbers in the expected message.
    b[6] = 0x05, b[7] = 0x08; // written with an older material archive
    Write("COMPILED/OAK.MRM", b);
    log.clear();
    tRef<zCVisual> v(zCProgMeshProto::Load("OAK.3DS"));
    ASSERT_NE(v, nullptr);
    EXPECT_TRUE(Logged("wrong mesh-file version, engine: 2309, file: 2053"));
    EXPECT_EQ(FakeBuilder::calls, 2);
    EXPECT_EQ(std::uint8_t(Read("COMPILED/OAK.MRM")[7]), 0x09);
}

TEST_F(ProgMeshLoadTest, NoLodNamesAreBuiltWithoutLevelOfDetail) {
    Write("MESHES/BUSH_NOLOD.3DS", Read("MESHES/TREES/OAK.3DS"));
    tRef<zCVisual> v(zCProgMeshProto::Load("bush_nolod.3ds"));
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(FakeBuilder::lastFlags, zPM_BUILD_FLAG_NO_LOD | zPM_BUILD_FLAG_NO_POSNORMALS);
}

TEST_F(ProgMeshLoadTest, MissingSourceGivesNullWithWarning) {
    EXPECT_EQ(zCProgMeshProto::Load("ROCK.3DS"), nullptr);
    EXPECT_TRUE(Logged("D: zProgMeshProto(::Load): Could not load Mesh: ROCK.3DS"));
}

TEST_F(ProgMeshLoadTest, LevelComponentsGetThePlainPolygonMesh) {
    zCMaterial::s_matUsageDefault = 0;
    tRef<zCVisual> v(zCProgMeshProto::Load("OAK.3DS"));
    // The switch is static, so it goes back to 1 before the first ASSERT could leave the test.
    zCMaterial::s_matUsageDefault = 1;
    auto* mesh = dynamic_cast<zCMesh*>(v.get());
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->meshName, zSTRING("OAK.3DS"));
    EXPECT_EQ(FakeBuilder::calls, 0);
    EXPECT_FALSE(std::filesystem::exists(Host("COMPILED/OAK.MRM")));
}

// A compiled file that cannot be written is reported; an older file of the name stays whole.
TEST_F(ProgMeshLoadTest, AFailedWriteKeepsTheOldFileAndIsReported) {
    // The text is no compiled mesh, so Load falls back to the source and then tries to replace
    // this file.
    Write("COMPILED/OAK.MRM", "old contents");
    std::filesystem::create_directories(Host("COMPILED/OAK.MRM.tmp~")); // nothing can be created there
    tRef<zCVisual> v(zCProgMeshProto::Load("OAK.3DS"));
    ASSERT_NE(v, nullptr) << "the built mesh is used all the same";
    EXPECT_TRUE(Logged("compiled mesh could not be written: OAK.MRM"));
    EXPECT_EQ(Read("COMPILED/OAK.MRM"), "old contents");
}

// ---- ray test and conversion ----------------------------------------------------------------

TEST_F(ProgMeshFileTest, CubeBecomesTwelvePolygonsOnEightVertices) {
    auto pm = Cube();
    pm->SetObjectName("BOX.3DS");
    tRef<zCMesh> mesh(pm->GetMesh());
    EXPECT_EQ(mesh->numPoly, 12);
    EXPECT_EQ(mesh->numVert, 8);
    EXPECT_EQ(mesh->meshName, zSTRING("BOX.3DS"));
    // Polygons are numbered through the sub-meshes in order, and polygon 6 already carries the
    // second material.
    EXPECT_EQ(mesh->SharePoly(6)->GetMaterial(), mats[1]);
    EXPECT_EQ(mesh->SharePoly(0)->vertex[1]->position, zVEC3(1, -1, -1));
    EXPECT_FLOAT_EQ(mesh->SharePoly(0)->feature[2]->texu, 0.5f);
    EXPECT_EQ(mesh->SharePoly(0)->GetPlane().normal, zVEC3(0, 0, -1));
}

TEST_F(ProgMeshFileTest, RayTestAgainstTheTriangles) {
    // one triangle facing -z in the plane z = 0, and a second one behind it at z = 5; corners 0
    // and 1 (the edge u + v = 1) lie on y = 0
    std::vector<SubSpec> subs(2);
    for (int s = 0; s < 2; ++s) {
        subs[s].material = mats[s];
        // The wedges take the positions in the order 0, 2, 1 (3, 5, 4 for the second triangle),
        // which makes the planes face -z; the one-sided cases depend on it.
        subs[s].wedges = {Wedge(3 * s), Wedge(3 * s + 2), Wedge(3 * s + 1)};
        subs[s].tris = {{0, 1, 2}};
    }
    tRef<zCProgMeshProto> pm(new zCProgMeshProto);
    Fill(*pm, {{0, 0, 0}, {0, 10, 0}, {10, 0, 0}, {0, 0, 5}, {0, 10, 5}, {10, 0, 5}}, {}, subs);
    ASSERT_EQ(pm->subMeshList[0].triPlaneList[0].Get().normal, zVEC3(0, 0, -1));

    // The ray is a vector with a length, not just a direction: from z = -10 a z of 10 ends on the
    // plane and hits, 9 ends at z = -1 and misses. With zRAYFLAG_FIRST_HIT the expected z is 5,
    // not 0, since the sub-meshes are tried from the last to the first and the search stops at the
    // first hit.
    const struct {
        const char* what;
        zVEC3 start, ray;
        int flags;
        int hit;
        float z;
    } cases[] = {
        {"front", {2, 2, -10}, {0, 0, 20}, 0, 1, 0},
        {"ends exactly on the plane", {2, 2, -10}, {0, 0, 10}, 0, 1, 0},
        {"stops short", {2, 2, -10}, {0, 0, 9}, 0, 0, 0},
        {"from behind one-sided", {2, 2, 1}, {0, 0, -5}, 0, 0, 0},
        {"from behind two-sided", {2, 2, 1}, {0, 0, -5}, zRAYFLAG_TWO_SIDED, 1, 0},
        {"on the edge u + v = 1", {5, 0, -10}, {0, 0, 20}, 0, 0, 0},
        {"first hit takes the later sub-mesh", {2, 2, -10}, {0, 0, 20}, zRAYFLAG_FIRST_HIT, 1, 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        zTTraceRayReport report;
        // A pointer that is not null and never followed, put there to show that TraceRay clears
        // the field, on a miss as well.
        report.hitPoly = reinterpret_cast<zCPolygon*>(&report);
        EXPECT_EQ(pm->TraceRay(c.start, c.ray, c.flags | zRAYFLAG_POLY_NORMAL, report), c.hit);
        EXPECT_EQ(report.hitPoly, nullptr);
        if (c.hit) {
            EXPECT_FLOAT_EQ(report.hitPoint.z, c.z);
            EXPECT_EQ(report.hitNormal, zVEC3(0, 0, -1));
        }
    }

    // materials: water only on request, transparent ones not with IGNORE_TRANSP, noCollDet never
    zTTraceRayReport report;
    // The material settings build up from here. As water the front triangle is passed over and the
    // ray reaches z = 5, unless the flag asks for water.
    mats[0]->matGroup = zMAT_GROUP_WATER;
    EXPECT_EQ(pm->TraceRay({2, 2, -10}, {0, 0, 20}, 0, report), 1);
    EXPECT_FLOAT_EQ(report.hitPoint.z, 5);
    EXPECT_EQ(pm->TraceRay({2, 2, -10}, {0, 0, 20}, zRAYFLAG_TEST_WATER, report), 1);
    EXPECT_FLOAT_EQ(report.hitPoint.z, 0);
    // The group is reset so that the blend function alone hides the front triangle. With noCollDet
    // on the second material as well there is nothing left to hit.
    mats[0]->matGroup = zMAT_GROUP_UNDEF;
    mats[0]->alphaFunc = zRND_ALPHA_FUNC_BLEND;
    EXPECT_EQ(pm->TraceRay({2, 2, -10}, {0, 0, 20}, zRAYFLAG_IGNORE_TRANSP, report), 1);
    EXPECT_FLOAT_EQ(report.hitPoint.z, 5);
    mats[1]->noCollDet = 1;
    EXPECT_EQ(pm->TraceRay({2, 2, -10}, {0, 0, 20}, zRAYFLAG_IGNORE_TRANSP, report), 0);
}

} // namespace

namespace {

// The morph-mesh prototypes build, save and load their reference mesh through the link.
TEST_F(ProgMeshLoadTest, MorphMeshLinkReachesTheProgressiveMesh) {
    zCProgMeshMorphLink link;
    tRef<zCMesh> src(zCMesh::CreateTriMesh());
    src->SetMaterial(mats[0]);
    zCProgMeshProto* pm = link.CreateProgMesh();
    zCArray<int> posMap;
    ASSERT_EQ(link.BuildProgMesh(src.get(), pm, posMap, 0x3A), 1);
    EXPECT_EQ(FakeBuilder::lastFlags, 0x3A);
    EXPECT_EQ(posMap.GetNum(), link.GetNumPositions(pm));
    EXPECT_EQ(link.GetNumTri(pm), 1);
    // Parameter 2 sets the morph fraction; the value is checked again after the file has been read
    // back.
    link.SetLODParam(pm, 2, 0.03f);
    EXPECT_FLOAT_EQ(pm->lodParams.morphFraction, 0.03f);
    {
        zCFileBIN f;
        ASSERT_TRUE(f.BinCreate("\\COMPILED\\M.MMB"));
        ASSERT_EQ(link.SaveProgMesh(pm, f), 1);
        ASSERT_TRUE(f.BinClose());
    }
    zCProgMeshProto* back = link.CreateProgMesh();
    {
        zCFileBIN f("\\COMPILED\\M.MMB");
        ASSERT_TRUE(f.BinOpen());
        EXPECT_EQ(link.LoadProgMesh(back, f), 1);
    }
    EXPECT_EQ(link.GetPositions(back)[1], link.GetPositions(pm)[1]);
    EXPECT_FLOAT_EQ(back->lodParams.morphFraction, 0.03f);
    link.ReleaseProgMesh(pm);
    link.ReleaseProgMesh(back);
    // the prototypes use this link unless a test puts a stand-in there, and get it back
    EXPECT_NE(dynamic_cast<zCProgMeshMorphLink*>(zCMorphMeshLink::S_GetActive()), nullptr);
    zCMorphMeshLink::S_SetActive(&link);
    EXPECT_EQ(zCMorphMeshLink::S_GetActive(), &link);
    // link is a local object and must not stay active after the test; null brings back the default
    // one.
    zCMorphMeshLink::S_SetActive(nullptr);
    EXPECT_NE(dynamic_cast<zCProgMeshMorphLink*>(zCMorphMeshLink::S_GetActive()), nullptr);
}

} // namespace

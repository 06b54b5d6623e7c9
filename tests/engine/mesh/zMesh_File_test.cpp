/*
 * Saves a small mesh of three polygons with SaveMSH, compares the bytes with stored fixtures, and
 * loads fixtures back with LoadMSH. One builder makes the mesh and one checker compares a loaded
 * mesh with the same constant tables, so the tables are the single source of the expected values.
 * Loading is tried in two forms: listed, where each polygon owns its corner features, and packed,
 * where polygons share them from one array. The remaining tests change single bytes, cut the data
 * short or reorder its chunks, and expect a refusal with a matching log line. Lightmaps need a
 * live renderer object, so those tests create one before they load or save.
 */
#include "tests/engine/mesh/mesh_support.h"

#include <cstring>

namespace {

using Bytes = std::string;

// The mesh of data/make_msh.py: seven vertices in the y = 0 plane, quads A and B of one
// material, triangle C without material (an indoor-sector polygon of sector 7).
const zVEC3 kVerts[7] = {{0, 0, 0},   {100, 0, 0},   {100, 0, 100}, {0, 0, 100},
                         {200, 0, 0}, {200, 0, 100}, {150, 0, 200}};
// Corners as indices into kVerts, with -1 marking the unused fourth corner of C. A and B both use
// vertices 1 and 2, which is the common edge that the sharing checks rely on.
const int kCorners[3][4] = {{0, 1, 2, 3}, {1, 4, 5, 2}, {2, 5, 6, -1}};
// On the common edge A and B have equal mappings: A's corners 1 and 2 match B's corners 0 and 3. C
// touches vertices 2 and 5 too, but with other coordinates, so its features stay its own. That
// leaves 4 + 4 + 3 corners minus 2 shared ones, the 9 features expected after a packed load.
const zVEC2 kUV[3][4] = {{{-0.375f, -0.25f}, {0, -0.25f}, {0, 0.25f}, {-0.375f, 0.25f}},
                         {{0, -0.25f}, {0.375f, -0.25f}, {0.375f, 0.25f}, {0, 0.25f}},
                         {{0.5f, 0.5f}, {0.75f, 0.5f}, {0.625f, 0.75f}, {}}};
// One light per polygon. A and B differ here, yet their edge corners still share features, so the
// light a shared corner ends up with shows which polygon's value was kept.
const zCOLOR kLight[3] = {{10, 20, 30, 255}, {40, 50, 60, 255}, {70, 80, 90, 255}};

// The caller gets the only reference. The name matters beyond the comparison: a load takes over a
// living material of this name instead of reading the stored one.
zCMaterial* FixtureMaterial() {
    auto* m = new zCMaterial("MSH_FIXTURE_MAT");
    m->matGroup = zMAT_GROUP_STONE;
    m->color = zCOLOR(200, 100, 50, 255);
    m->smoothAngle = 45;
    return m;
}

// Returns a mesh whose one reference belongs to the caller. The mesh takes two references on the
// material, one for each quad, so the caller still has to drop its own.
zCMesh* BuildFixtureMesh(zCMaterial* mat) {
    auto* m = new zCMesh;
    zCVertex* v[7];
    for (int i = 0; i < 7; ++i)
        v[i] = m->AddVertex(kVerts[i]);
    for (int p = 0; p < 3; ++p) {
        zCPolygon* poly =
            p < 2 ? m->AddPoly(v[kCorners[p][0]], v[kCorners[p][1]], v[kCorners[p][2]], v[kCorners[p][3]])
                  : m->AddPoly(v[2], v[5], v[6]);
        for (int c = 0; c < poly->GetNumPolyVert(); ++c)
            poly->SetMapping(c, kUV[p][c]);
        if (p < 2) poly->SetMaterial(mat);
        poly->SetStaticLight(kLight[p]);
    }
    // C gets its sector data directly in the flags. In the combined flag value the index appears
    // from bit 8 upwards, so 7 contributes 0x000700 to the expected 0x000718.
    m->polyList[2]->flags.sectorPoly = 1;
    m->polyList[2]->flags.sectorIndex = 7;
    // Normals are computed once all polygons exist. As everything lies in the y = 0 plane, flat
    // normals give (0, 1, 0) at each corner, so normals cannot keep the edge corners of A and B
    // apart.
    m->CalcVertexNormals(zCMesh::zVERTNORMAL_FLAT, nullptr);
    // The box is wider than the vertices, which span 0 to 200 in x and z and are flat in y. A load
    // that recomputed the box instead of taking the stored one would therefore fail the
    // comparison.
    m->bbox3D.mins = zVEC3(-1, -2, -3);
    m->bbox3D.maxs = zVEC3(201, 2, 201);
    m->obbox3D.SetByBBox3D(m->bbox3D);
    return m;
}

// Compares addresses and not positions, so a polygon pointing at a copy of a vertex outside the
// mesh's own list yields -1 and fails the corner check.
int VertexIndex(const zCMesh* m, const zCVertex* v) {
    for (int i = 0; i < m->numVert; ++i)
        if (m->ShareVert(i) == v) return i;
    return -1;
}

// The mesh equals the built one; sharedLights: the corners of A on the edge to B carry B's
// light (they share B's features in the file).
void ExpectFixtureMesh(const zCMesh* m, bool sharedLights, const std::string& what) {
    // A failed ASSERT leaves only this helper and the calling test goes on, so the trace text is
    // what tells which load the failure belongs to.
    SCOPED_TRACE(what);
    ASSERT_EQ(m->numVert, 7);
    ASSERT_EQ(m->numPoly, 3);
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(m->ShareVert(i)->position, kVerts[i]) << i;
    const zCMaterial* mat = m->SharePoly(0)->material;
    ASSERT_NE(mat, nullptr);
    EXPECT_EQ(mat->GetName(), "MSH_FIXTURE_MAT");
    EXPECT_EQ(mat->matGroup, zMAT_GROUP_STONE);
    EXPECT_EQ(mat->color, zCOLOR(200, 100, 50, 255));
    EXPECT_EQ(mat->smoothAngle, 45);
    EXPECT_EQ(m->SharePoly(1)->material, mat) << "one material object";
    EXPECT_EQ(m->SharePoly(2)->material, nullptr);
    // A was given no sector, and its index bits read 0xFFFF; C shows 0x0007 in the same place.
    EXPECT_EQ(m->SharePoly(0)->GetFlagBlock(), 0xFFFF10u);
    EXPECT_EQ(m->SharePoly(2)->GetFlagBlock(), 0x000718u);
    for (int p = 0; p < 3; ++p) {
        const zCPolygon* poly = m->SharePoly(p);
        ASSERT_EQ(poly->GetNumPolyVert(), p < 2 ? 4 : 3);
        EXPECT_EQ(poly->GetPlane().normal, zVEC3(0, 1, 0));
        EXPECT_EQ(poly->GetPlane().distance, 0);
        for (int c = 0; c < poly->GetNumPolyVert(); ++c) {
            EXPECT_EQ(VertexIndex(m, poly->vertex[c]), kCorners[p][c]) << p << "/" << c;
            const zCVertFeature* f = poly->feature[c];
            EXPECT_EQ(f->texu, kUV[p][c].x) << p << "/" << c;
            EXPECT_EQ(f->texv, kUV[p][c].y) << p << "/" << c;
            EXPECT_EQ(f->normal, zVEC3(0, 1, 0));
            // Corners 1 and 2 of A are vertices 1 and 2, the edge to B. With shared features they
            // show B's light (40, 50, 60) instead of A's (10, 20, 30); the other corners keep
            // their polygon's light in either form.
            const bool onEdge = p == 0 && (c == 1 || c == 2);
            EXPECT_EQ(f->lightStat, sharedLights && onEdge ? kLight[1] : kLight[p]) << p << "/" << c;
            EXPECT_EQ(f->lightDyn, f->lightStat) << "the dynamic light starts as the static one";
        }
    }
    EXPECT_EQ(m->bbox3D.mins, zVEC3(-1, -2, -3));
    EXPECT_EQ(m->bbox3D.maxs, zVEC3(201, 2, 201));
    // Half the box size on each axis: (201 + 1) / 2 = 101, (2 + 2) / 2 = 2 and (201 + 3) / 2 =
    // 102.
    EXPECT_EQ(m->obbox3D.extent, zVEC3(101, 2, 102));
}

struct MshTest : MeshTest {
    Bytes Fixture(const char* name) {
        return testsupport::ReadFileBytes(testsupport::Source(std::string("tests/engine/mesh/data/") + name));
    }
    // Loads the bytes as COMPILED\T.MSH into a new mesh; null when the read fails.
    zCMesh* LoadBytes(const Bytes& bytes, int packed) {
        // Each call overwrites the same file, so a test can load many variants in a row. On
        // success the caller owns the returned reference and must release it or put it in a tRef.
        Write("COMPILED/T.MSH", bytes);
        auto* m = new zCMesh;
        if (m->LoadMSH("T.MSH", packed)) return m;
        EXPECT_EQ(m->numPoly, 0) << "a failed read leaves no half mesh";
        EXPECT_EQ(m->numVert, 0);
        m->Release();
        return nullptr;
    }
};

TEST_F(MshTest, WrittenFilesMatchTheFixturesByteForByte) {
    tRef<zCMaterial> mat(FixtureMaterial());
    {
        tRef<zCMesh> m(BuildFixtureMesh(mat.get()));
        // Marks each polygon's dynamic light with its own number. After the save, the first colour
        // component tells which polygon a corner's feature came from.
        for (int p = 0; p < 3; ++p)
            m->polyList[p]->SetLightDyn(zCOLOR(static_cast<std::uint8_t>(p), 7, 7, 7));
        ASSERT_EQ(m->SaveMSH(zSTRING("FIX.MSH")), 1);
        EXPECT_EQ(Read("COMPILED/FIX.MSH"), Fixture("shared.msh"));
        // Looks for the temporary name next to the target, which must be gone once the save has
        // succeeded.
        EXPECT_FALSE(std::filesystem::exists(Host("COMPILED/FIX.MSH.tmp~")));
        // the mesh holds what the file holds: its own features again, with the shared values
        // (A's corners on the edge to B took B's), and no scratch index in the dynamic light
        EXPECT_EQ(m->featArray, nullptr);
        EXPECT_NE(m->polyList[0]->GetOwnFeatureBlock(), nullptr);
        for (int p = 0; p < 3; ++p)
            for (int c = 0; c < m->polyList[p]->GetNumPolyVert(); ++c) {
                // The save merges A's edge corners with B's, so those two report owner 1 and the
                // others their own polygon. Both lights must come from the same owner.
                const int owner = p == 0 && (c == 1 || c == 2) ? 1 : p;
                EXPECT_EQ(m->polyList[p]->feature[c]->lightDyn,
                          zCOLOR(static_cast<std::uint8_t>(owner), 7, 7, 7));
                EXPECT_EQ(m->polyList[p]->feature[c]->lightStat, kLight[owner]);
            }
    }
    // Set only after the first save, because the switch changes the written form: the same mesh
    // now has to match the fixture with one feature per corner.
    CommandLine("-YRVSAVEOLDMETHOD");
    {
        tRef<zCMesh> m(BuildFixtureMesh(mat.get()));
        ASSERT_EQ(m->SaveMSH(zSTRING("OLD.MSH")), 1);
        EXPECT_EQ(Read("COMPILED/OLD.MSH"), Fixture("percorner.msh"));
    }
}

TEST_F(MshTest, FixturesLoadBackIdenticalInBothFormsAndWriteTheSameBytes) {
    tRef<zCMaterial> mat(FixtureMaterial());
    // Counted while the fixture material is alive. The same count after a load shows that no extra
    // material object was left behind by reading the archive.
    const int livingMaterials = zCMaterial::classDef.GetNumLivingObjects();
    const struct {
        const char* file;
        bool sharedLights;
    } files[] = {{"shared.msh", true}, {"percorner.msh", false}};
    for (const auto& f : files)
        for (int packed = 0; packed < 2; ++packed) {
            const std::string what = std::string(f.file) + (packed ? " packed" : " listed");
            tRef<zCMesh> m(LoadBytes(Fixture(f.file), packed));
            ASSERT_NE(m, nullptr) << what;
            // The listed load of percorner.msh is the one combination of the four in which A's
            // edge corners keep A's own light.
            ExpectFixtureMesh(m.get(), f.sharedLights || packed,
                              what); // a packed read shares one-per-corner files
            EXPECT_EQ(m->meshName, "") << "a mesh never named by a source has an empty name line";
            EXPECT_EQ(m->IsPacked(), packed) << what;
            if (packed) {
                EXPECT_NE(m->featArray, nullptr)
                    << what << ": shared features (one per corner: shared on reading)";
                EXPECT_EQ(m->numFeat, 9) << what;
                EXPECT_EQ(m->vertList, nullptr) << "no lists over the blocks";
            } else {
                EXPECT_EQ(m->numFeat, 0) << what;
                EXPECT_NE(m->SharePoly(0)->GetOwnFeatureBlock(), nullptr) << what;
            }
            // One reference is held by the local tRef and one each by A and B. C has no material
            // and adds none.
            EXPECT_EQ(mat->GetRefCtr(), 3) << what << ": the living material, used by two polygons";
            EXPECT_EQ(zCMaterial::classDef.GetNumLivingObjects(), livingMaterials) << "not read again";

            // All four loads must save to the shared form, even the listed one from percorner.msh.
            // There the edge corners carry different lights, and the save merges them to B's
            // values again.
            ASSERT_EQ(m->SaveMSH(zSTRING("AGAIN.MSH")), 1);
            EXPECT_EQ(Read("COMPILED/AGAIN.MSH"), Fixture("shared.msh")) << what;
        }

    // without a living material of its name, the stored one is read
    mat.reset();
    tRef<zCMesh> m(LoadBytes(Fixture("shared.msh"), 1));
    ASSERT_NE(m, nullptr);
    ExpectFixtureMesh(m.get(), true, "read material");
    EXPECT_EQ(m->SharePoly(0)->material->GetRefCtr(), 2) << "the polygons hold the only references";

    // editing a packed mesh brings it to listed form first
    zCPolygon* a = m->SharePoly(0);
    m->AddPoly(m->ShareVert(0), m->ShareVert(1), m->AddVertex(zVEC3(0, 0, -100)));
    EXPECT_EQ(m->IsPacked(), 0);
    EXPECT_EQ(m->polyList[0], a) << "the same polygon objects, now listed";
    EXPECT_EQ(m->numPoly, 4);
    EXPECT_EQ(m->numVert, 8);
    // Corner 1 of A lies on the edge to B. It keeps B's light after the change, because the shared
    // values are copied back to each owner and A's earlier light is not restored.
    EXPECT_EQ(a->feature[1]->lightStat, kLight[1]) << "each polygon owns its features again";
    EXPECT_NE(a->GetOwnFeatureBlock(), nullptr);
}

TEST_F(MshTest, SharedFeaturesAreMovedNearZeroPolygonByPolygon) {
    // A spans u 0..1 and B u 1..2; they share the features on their common edge (u = 1)
    tRef<zCMaterial> mat(new zCMaterial);
    // Six vertices form a grid of three columns and two rows. Mapping depends on position alone,
    // so both polygons agree on their common edge and 8 corners reduce to 6 features.
    tRef<zCMesh> m(new zCMesh);
    zCVertex* v[6];
    for (int i = 0; i < 6; ++i)
        v[i] = m->AddVertex(zVEC3(static_cast<float>(100 * (i % 3)), 0, static_cast<float>(100 * (i / 3))));
    zCPolygon* a = m->AddPoly(v[0], v[1], v[4], v[3]);
    zCPolygon* b = m->AddPoly(v[1], v[2], v[5], v[4]);
    for (zCPolygon* p : {a, b}) {
        p->SetMaterial(mat.get());
        for (int c = 0; c < 4; ++c)
            p->SetMapping(c, zVEC2(p->vertex[c]->position.x / 100, p->vertex[c]->position.z / 400));
    }
    m->CalcVertexNormals(zCMesh::zVERTNORMAL_FLAT, nullptr);
    // Sharing before the save sets up the critical case. The edge features belong to both
    // polygons, but u = 1 has to become 1 for A and -1 for B, so moving a shared feature in place
    // would spoil one of them.
    m->ShareFeatures();
    ASSERT_EQ(m->numFeat, 6);
    ASSERT_EQ(m->SaveMSH(zSTRING("UV.MSH")), 1);
    tRef<zCMesh> back(new zCMesh);
    ASSERT_EQ(back->LoadMSH("UV.MSH", 0), 1);
    for (int p = 0; p < 2; ++p) {
        const zCPolygon* poly = back->SharePoly(p);
        for (int c = 0; c < 4; ++c) {
            // The original u is derived again from the vertex position, as x / 100, and not from
            // the features of the saved mesh. The values are small whole numbers, so the exact
            // float comparison holds.
            const zCPolygon* src = p == 0 ? a : b;
            // each polygon keeps its mapping, shifted by its own whole number to centre near 0
            // (A's middle 0.5 is near 0 already; B's 1.5 moves to -0.5)
            const float shift = poly->feature[c]->texu - src->vertex[c]->position.x / 100;
            EXPECT_EQ(shift, p == 0 ? 0.0f : -2.0f) << p << "/" << c;
        }
    }
}

TEST_F(MshTest, NoSharedFeaturesSwitchReadsListed) {
    // The switch has to be given before the load. The packed form is requested below, yet the mesh
    // must come back listed.
    CommandLine("-ZNOSHAREDFEATURES");
    tRef<zCMaterial> mat(FixtureMaterial());
    tRef<zCMesh> m(LoadBytes(Fixture("shared.msh"), 1));
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->IsPacked(), 0);
    EXPECT_EQ(m->numFeat, 0);
}

// Offsets of the chunks of a fixture.
struct tChunks {
    std::vector<std::pair<int, std::size_t>> at; // id, offset of the header
    explicit tChunks(const Bytes& b) {
        // A chunk is a 16-bit id, a 32-bit length and the data, low byte first. The length leaves
        // out the 6 header bytes, so the step is 6 + len; a tail shorter than a header ends the
        // walk.
        for (std::size_t p = 0; p + 6 <= b.size();) {
            const int id = static_cast<unsigned char>(b[p]) | static_cast<unsigned char>(b[p + 1]) << 8;
            std::uint32_t len;
            std::memcpy(&len, b.data() + p + 2, 4);
            at.emplace_back(id, p);
            p += 6 + len;
        }
    }
    // Gives the header offset of the first chunk with this id, or npos when there is none. Callers
    // add 6 to reach the data, which makes sense only for ids known to be present.
    std::size_t Of(int id) const {
        for (const auto& c : at)
            if (c.first == id) return c.second;
        return std::string::npos;
    }
};

// Overwrites four bytes in place in the host's byte order. The size of the buffer and the chunk
// lengths stay as they were, so only the chosen field is wrong afterwards.
void PutU32(Bytes& b, std::size_t at, std::uint32_t v) {
    std::memcpy(&b[at], &v, 4);
}
void PutU16(Bytes& b, std::size_t at, std::uint16_t v) {
    std::memcpy(&b[at], &v, 2);
}

TEST_F(MshTest, DamagedFilesAreRefused) {
    tRef<zCMaterial> mat(FixtureMaterial());
    const Bytes good = Fixture("shared.msh");
    const tChunks chunks(good);
    // Every offset is taken from the intact bytes and captured by the cases below. They remain
    // valid because each case damages a fresh copy.
    const std::size_t polys = chunks.Of(0xB050) + 6; // u32 count, then the records
    // Past the 4-byte count, a record has 24 bytes before its corners. It starts with the 16-bit
    // material index and the 16-bit lightmap index, and each corner begins with a vertex index
    // followed by a feature index, 4 bytes each.
    const std::size_t firstCorner = polys + 4 + 24;  // of polygon A
    const std::size_t verts = chunks.Of(0xB030) + 6;
    const std::size_t feats = chunks.Of(0xB040) + 6;
    const struct {
        const char* what;
        std::function<void(Bytes&)> damage;
        const char* logged;
    } cases[] = {
        {"vertex index outside the list", [&](Bytes& b) { PutU32(b, firstCorner, 7); }, "corner index"},
        {"feature index outside the list, also in the upper half",
         [&](Bytes& b) { PutU32(b, firstCorner + 4, 0x90000); }, "corner index"},
        {"material index outside the list", [&](Bytes& b) { PutU16(b, polys + 4, 1); }, "polygon 0"},
        {"negative material index", [&](Bytes& b) { PutU16(b, polys + 4, 0xFFFE); }, "polygon 0"},
        {"lightmap index without lightmaps", [&](Bytes& b) { PutU16(b, polys + 6, 0); }, "polygon 0"},
        {"more polygons than the chunk holds", [&](Bytes& b) { PutU32(b, polys, 4); }, "cut polygon record"},
        {"more vertices than the chunk holds", [&](Bytes& b) { PutU32(b, verts, 8); }, "vertices"},
        {"more features than the chunk holds", [&](Bytes& b) { PutU32(b, feats, 0x40000000); }, "features"},
        {"a vertex that is not a number", [&](Bytes& b) { PutU32(b, verts + 4, 0x7FC00000); },
         "vertex position"},
        {"chunk longer than the file", [&](Bytes& b) { PutU32(b, chunks.Of(0xB040) + 2, 100000); },
         "runs past"},
        {"wrong version", [&](Bytes& b) { PutU16(b, 6, 0x0109); },
         "wrong mesh-file version, engine: 9, file: 265"},
        {"polygons before vertices",
         [&](Bytes& b) {
             // Puts the polygon chunk in front of the vertex and feature chunks. Each chunk stays
             // whole with a correct length, so the order alone is at fault.
             const std::size_t v = chunks.Of(0xB030), p = chunks.Of(0xB050), e = chunks.Of(0xB060);
             b = b.substr(0, v) + b.substr(p, e - p) + b.substr(v, p - v) + b.substr(e);
         },
         "polygons before"},
        {"no polygon chunk", [&](Bytes& b) { PutU16(b, chunks.Of(0xB050), 0xB0FF); }, "missing"},
        {"no header", [&](Bytes& b) { PutU16(b, 0, 0xB0FF); }, "no header"},
        {"a second vertex chunk",
         [&](Bytes& b) {
             // Inserts a full copy of the vertex chunk right behind the first, so both are well
             // formed and only the repetition is wrong.
             const std::size_t v = chunks.Of(0xB030), f = chunks.Of(0xB040);
             b.insert(f, b.substr(v, f - v));
         },
         "vertices"},
        {"broken material archive", [&](Bytes& b) { b[chunks.Of(0xB020) + 6] = 'X'; }, "material archive"},
        {"empty file", [&](Bytes& b) { b.clear(); }, "no header"},
    };
    for (const auto& c : cases) {
        // Emptied for each case, so a message from an earlier one cannot satisfy the check. The
        // two loads of a case share the log, and one matching line is enough.
        log.clear();
        Bytes b = good;
        c.damage(b);
        for (int packed = 0; packed < 2; ++packed)
            EXPECT_EQ(LoadBytes(b, packed), nullptr) << c.what;
        EXPECT_TRUE(Logged(c.logged)) << c.what;
    }

    // every cut of the file is refused, except the one that only loses the end chunk
    for (std::size_t cut = 0; cut < good.size(); ++cut) {
        zCMesh* m = LoadBytes(good.substr(0, cut), static_cast<int>(cut & 1));
        // The end chunk is a bare header of 6 bytes. Cutting exactly those leaves whole chunks
        // only, while a cut inside them leaves part of a header and is refused. Odd and even cuts
        // alternate between packed and listed loading.
        if (cut == good.size() - 6) {
            ASSERT_NE(m, nullptr) << "a file without its end chunk ends at its end";
            ExpectFixtureMesh(m, true, "without end chunk");
            m->Release();
        } else {
            EXPECT_EQ(m, nullptr) << "cut at " << cut;
            if (m) m->Release();
        }
    }
}

// The first texels of a texture (16-bit formats).
std::vector<std::uint16_t> Texels(zCTexture* t, int n) {
    // Starts out zeroed, so a texture without a buffer gives zeros. The copy ignores the pitch, so
    // n must not exceed the width of one row.
    std::vector<std::uint16_t> v(static_cast<std::size_t>(n));
    void* buf = nullptr;
    int pitch = 0;
    t->Lock(zTEX_LOCK_READ);
    if (t->GetTextureBuffer(0, buf, pitch)) std::memcpy(v.data(), buf, 2 * v.size());
    t->Unlock();
    return v;
}

TEST_F(MshTest, OlderFilesLightmapsAndFeatureIndicesInTheUpperHalf) {
    tRef<zCMaterial> mat(FixtureMaterial());
    {
        // Lives only in this block. The mesh is declared after it and so goes first, and the
        // second load further down runs without a renderer.
        tFakeRenderer renderer;
        tRef<zCMesh> m(LoadBytes(Fixture("oldstyle.msh"), 0));
        ASSERT_NE(m, nullptr);
        ExpectFixtureMesh(m.get(), true, "feature index 0x00050000 refers to feature 5");
        EXPECT_EQ(m->hasLightmaps, 1);
        auto* lm = static_cast<zCLightMap*>(m->SharePoly(0)->lightmap);
        ASSERT_NE(lm, nullptr);
        EXPECT_EQ(m->SharePoly(1)->lightmap, nullptr);
        EXPECT_EQ(lm->lightmapOrigin, zVEC3(1, 2, 3));
        EXPECT_EQ(lm->lightmapUVUp, zVEC3(0, 0, 0.5f));
        EXPECT_EQ(lm->lightmapUVRight, zVEC3(0.25f, 0, 0));
        zCTexture* tex = lm->Texture();
        ASSERT_NE(tex, nullptr);
        EXPECT_EQ(tex->GetTextureInfo().sizeX, 16);
        EXPECT_EQ(tex->GetTextureInfo().sizeY, 8);
        EXPECT_EQ(Texels(tex, 3), (std::vector<std::uint16_t>{0, 257, 514}));
        EXPECT_EQ(tex->GetCacheOutLock(), 1) << "made from file data";
        EXPECT_EQ(tex->GetRefCtr(), 1) << "held by the lightmap only";
        EXPECT_EQ(lm->GetRefCtr(), 1) << "held by the polygon only";
    }
    // without renderer the polygons go without lightmaps
    log.clear();
    // A missing renderer does not make the load fail: the geometry arrives and only the lightmaps
    // are left out, with hasLightmaps at 0 to match.
    tRef<zCMesh> m(LoadBytes(Fixture("oldstyle.msh"), 1));
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->SharePoly(0)->lightmap, nullptr);
    EXPECT_EQ(m->hasLightmaps, 0);
    EXPECT_TRUE(Logged("no renderer, lightmaps skipped"));
}

TEST_F(MshTest, SharedLightmapsRoundTrip) {
    tFakeRenderer renderer;
    tRef<zCMaterial> mat(FixtureMaterial());
    tRef<zCMesh> m(BuildFixtureMesh(mat.get()));
    zCLightMap* lm[2] = {new zCLightMap, new zCLightMap};
    // Texture widths of 8 and 16 and origins with x = 0 and x = 1 make the two lightmaps
    // distinguishable after loading. Each texture is released once its lightmap holds it.
    for (int i = 0; i < 2; ++i) {
        auto* tex = new tTestTex;
        tex->Fill(8 * (i + 1), 4);
        lm[i]->SetTexture(tex);
        tex->Release();
        lm[i]->lightmapOrigin = zVEC3(static_cast<float>(i), 5, 6);
        lm[i]->lightmapUVUp = zVEC3(0, 0.5f, 0);
    }
    // A and B use one lightmap and C the other. The local references are dropped afterwards, so
    // the polygons keep the lightmaps alive from here on.
    m->polyList[0]->SetLightmap(lm[0]);
    m->polyList[1]->SetLightmap(lm[0]);
    m->polyList[2]->SetLightmap(lm[1]);
    for (auto* l : lm)
        l->Release();
    ASSERT_EQ(m->SaveMSH(zSTRING("LM.MSH")), 1);
    EXPECT_NE(tChunks(Read("COMPILED/LM.MSH")).Of(0xB026), std::string::npos);

    for (int packed = 0; packed < 2; ++packed) {
        tRef<zCMesh> back(new zCMesh);
        ASSERT_EQ(back->LoadMSH("LM.MSH", packed), 1);
        EXPECT_EQ(back->hasLightmaps, 1);
        auto* a = static_cast<zCLightMap*>(back->SharePoly(0)->lightmap);
        auto* c = static_cast<zCLightMap*>(back->SharePoly(2)->lightmap);
        ASSERT_NE(a, nullptr);
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(back->SharePoly(1)->lightmap, a) << "one lightmap for two polygons";
        // One reference each from A and B. A loader that made a lightmap per polygon would show 1
        // here, and different pointers above.
        EXPECT_EQ(a->GetRefCtr(), 2);
        EXPECT_EQ(a->lightmapOrigin, zVEC3(0, 5, 6)) << "each keeps its mapping";
        EXPECT_EQ(c->lightmapOrigin, zVEC3(1, 5, 6));
        EXPECT_EQ(c->lightmapUVUp, zVEC3(0, 0.5f, 0));
        EXPECT_EQ(a->Texture()->GetTextureInfo().sizeX, 8);
        EXPECT_EQ(c->Texture()->GetTextureInfo().sizeX, 16);
        EXPECT_EQ(Texels(c->Texture(), 4), (std::vector<std::uint16_t>{0, 257, 514, 771}));
        EXPECT_EQ(a->Texture()->GetRefCtr(), 1);
    }

    // a lightmap without texture makes the file unusable: the old one stays
    const Bytes before = Read("COMPILED/LM.MSH");
    // Taking the texture away from C's lightmap makes the save fail. It must then return 0, leave
    // the earlier file byte for byte as it was and remove its temporary file.
    static_cast<zCLightMap*>(m->polyList[2]->lightmap)->SetTexture(nullptr);
    EXPECT_EQ(m->SaveMSH(zSTRING("LM.MSH")), 0);
    EXPECT_EQ(Read("COMPILED/LM.MSH"), before);
    EXPECT_TRUE(Logged("lightmap without texture (lmTex)"));
    EXPECT_FALSE(std::filesystem::exists(Host("COMPILED/LM.MSH.tmp~")));
}

TEST_F(MshTest, CompiledFilesThatCannotBeCreatedAreReported) {
    tRef<zCMesh> m(zCMesh::CreateTriMesh());
    // a plain file where the compiled-meshes directory should be
    {
        zFILE_FILE blocker("\\BLOCKER");
        ASSERT_EQ(blocker.Create(), 0);
        blocker.Close();
    }
    // The target path runs through a plain file as if it were a directory, so the file cannot be
    // created. The save reports this by returning 0 and logging the name.
    options.SetDirString(DIR_COMPILED_MESHES, "\\BLOCKER\\DIR\\");
    EXPECT_EQ(m->SaveMSH(zSTRING("X.MSH")), 0);
    EXPECT_TRUE(Logged("D: MSH: Saving Mesh: X.MSH"));
    EXPECT_TRUE(Logged("cannot create the file X.MSH"));
}

} // namespace

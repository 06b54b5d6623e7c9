/*
 * Checks the import and export of 3D Studio meshes against files built byte by byte in memory. The
 * tests write such a file to disk, load it into a mesh and inspect polygons, materials and log;
 * the export tests save a mesh, read the bytes back and walk the chunk tree. Larger generated
 * meshes are pinned by a hash, so a change in merging, welding or order shows up even where the
 * result still looks right. Materials are found by name in a list that outlives a test, so
 * reference counts have to balance before the fixture's TearDown ends.
 */
#include "tests/engine/mesh/mesh_support.h"

#include "engine/mesh/zFile3ds.h"
#include "engine/base/zRandom.h"

#include <cmath>
#include <algorithm>
#include <array>
#include <functional>
#include <map>

namespace {

// ---- 3D Studio bytes ----------------------------------------------------------------------------

// Nested chunks: Begin/End patch the length (header included).
struct t3ds {
    std::string b;
    // Offsets in b of the headers still waiting for their length, innermost last. A length is
    // known only once the data behind it has been written, so Begin leaves four zero bytes and End
    // fills them in.
    std::vector<std::size_t> open;
    // The builder's calls return the object itself, so chunks can be written as one chain that
    // reads like the nesting in the file.
    t3ds& U8(int v) {
        b.push_back(static_cast<char>(v));
        return *this;
    }
    t3ds& U16(int v) {
        U8(v & 0xFF);
        return U8((v >> 8) & 0xFF);
    }
    t3ds& U32(std::uint32_t v) {
        U16(static_cast<int>(v & 0xFFFF));
        return U16(static_cast<int>(v >> 16));
    }
    // The float's bits are copied into an integer and go out low byte first, like the other
    // numbers of the format.
    t3ds& F(float f) {
        std::uint32_t u;
        std::memcpy(&u, &f, 4);
        return U32(u);
    }
    t3ds& Str(const std::string& s) {
        b += s;
        return U8(0);
    }
    // The header is six bytes: two of id, four of length. An End has to follow for each Begin,
    // otherwise the length stays 0 and outer chunks are closed in the wrong place.
    t3ds& Begin(int id) {
        open.push_back(b.size());
        U16(id);
        return U32(0);
    }
    t3ds& End() {
        // The innermost open chunk is closed. A chunk begun at offset 10 with 4 bytes of data ends
        // at 20, so its length is 10 and goes to offsets 12 to 15, behind the two id bytes.
        const std::size_t at = open.back();
        open.pop_back();
        const std::uint32_t len = static_cast<std::uint32_t>(b.size() - at);
        for (int i = 0; i < 4; ++i)
            b[at + 2 + i] = static_cast<char>(len >> (8 * i));
        return *this;
    }
    t3ds& Material(const std::string& name, int r, int g, int bl, const std::string& texture = "") {
        Begin(0xAFFF).Begin(0xA000).Str(name).End();
        // The colours in 0xA010 and 0xA030 are fixed and differ from the one passed in for 0xA020,
        // so an import that took the wrong chunk would give a visibly different material colour.
        Begin(0xA010).Begin(0x0011).U8(1).U8(2).U8(3).End().End();
        Begin(0xA020).Begin(0x0011).U8(r).U8(g).U8(bl).End().End();
        Begin(0xA030).Begin(0x0011).U8(4).U8(5).U8(6).End().End();
        // Without a texture name the whole 0xA200 branch is left out, rather than written with an
        // empty name.
        if (!texture.empty()) Begin(0xA200).Begin(0xA300).Str(texture).End().End();
        return End();
    }
    // One object: vertices (file axes), optional texture coordinates (file convention), faces
    // and their material.
    t3ds& Object(const std::string& name, const std::vector<zVEC3>& verts, const std::vector<zVEC2>& uvs,
                 const std::vector<std::array<int, 3>>& faces, const std::string& material) {
        Begin(0x4000).Str(name).Begin(0x4100);
        Begin(0x4110).U16(static_cast<int>(verts.size()));
        for (const zVEC3& v : verts)
            F(v.x).F(v.y).F(v.z);
        End();
        if (!uvs.empty()) {
            Begin(0x4140).U16(static_cast<int>(uvs.size()));
            for (const zVEC2& uv : uvs)
                F(uv.x).F(uv.y);
            End();
        }
        Begin(0x4120).U16(static_cast<int>(faces.size()));
        // A face is four 16-bit numbers, three corner indices and the edge flags, 8 bytes in
        // total. ListChunks depends on this size to find the chunks behind the face list.
        for (const auto& f : faces)
            U16(f[0]).U16(f[1]).U16(f[2]).U16(7);
        // The material assignment sits inside the face chunk, after the faces, and lists the
        // numbers of the faces it covers. An empty name leaves the faces with no material, which
        // one of the refused files needs.
        if (!material.empty()) {
            Begin(0x4130).Str(material).U16(static_cast<int>(faces.size()));
            for (std::size_t i = 0; i < faces.size(); ++i)
                U16(static_cast<int>(i));
            End();
        }
        End();
        // The two remaining ends close 0x4100 and then 0x4000; the one before closed the face
        // chunk.
        return End().End();
    }
};

// The fixture: a textured quad of two triangles (object "QUAD") and an untextured triangle.
std::string FixtureBytes() {
    // Gives 7 vertices and 3 faces: 4 and 2 from the quad, 3 and 1 from the triangle. No two
    // positions coincide, so merging on import must leave 7. Other tests count on these numbers.
    t3ds f;
    f.Begin(0x4D4D).Begin(0x0002).U32(3).End().Begin(0x3D3D);
    f.Material("T3DS_WOOD", 120, 80, 40, "T3DS_WOOD.TGA");
    f.Material("T3DS_PAINT", 10, 200, 30);
    f.Object("QUAD", {{0, 0, 0}, {100, 0, 0}, {100, 0, 50}, {0, 0, 50}},
             {{0, 0}, {1, 0}, {1, 0.5f}, {0, 0.5f}}, {{0, 1, 2}, {0, 2, 3}}, "T3DS_WOOD");
    f.Object("TRI", {{1, 2, 3}, {11, 2, 3}, {1, 12, 3}}, {}, {{0, 1, 2}}, "T3DS_PAINT");
    f.End().End();
    return f.b;
}

// Chunks of a written file: id and the byte range of the data.
struct tChunk {
    int id;
    // Offsets into the whole file, with end one past the last byte. The header is the 6 bytes
    // before data.
    std::size_t data, end;
};
// Appends the chunks between from and to in file order, a parent before its children, going into
// those whose id is in containers. It returns void because the ASSERT macros leave the function
// with a plain return; such a return ends only the current level of the recursion.
void ListChunks(const std::string& b, std::size_t from, std::size_t to, std::vector<tChunk>& out,
                const std::vector<int>& containers) {
    std::size_t pos = from;
    while (pos + 6 <= to) {
        const int id = static_cast<std::uint8_t>(b[pos]) | static_cast<std::uint8_t>(b[pos + 1]) << 8;
        std::uint32_t len = 0;
        std::memcpy(&len, b.data() + pos + 2, 4);
        // A length below the header size is refused before pos moves on. A length of 0 would
        // otherwise keep the loop on the same chunk for good.
        ASSERT_GE(len, 6u);
        ASSERT_LE(pos + len, to);
        out.push_back({id, pos + 6, pos + len});
        // Children start right behind the header except in two kinds of chunk that carry data of
        // their own first. For a face chunk with 2 faces they start at pos + 6 + 2 + 16 = pos +
        // 24.
        std::size_t sub = pos + 6;
        if (id == 0x4000) sub = b.find('\0', sub) + 1; // object name first
        if (id == 0x4120) {
            const int n = static_cast<std::uint8_t>(b[sub]) | static_cast<std::uint8_t>(b[sub + 1]) << 8;
            sub += 2 + 8 * static_cast<std::size_t>(n);
        }
        for (int c : containers)
            if (c == id) ListChunks(b, sub, pos + len, out, containers);
        pos += len;
    }
}
// The ids ListChunks descends into. A chunk with another id is still listed, but its data is not
// read as chunks; adding an id whose data starts with something else needs a skip there as well.
const std::vector<int> kContainers = {0x4D4D, 0x3D3D, 0x4000, 0x4100, 0x4120,
                                      0xAFFF, 0xA010, 0xA020, 0xA030, 0xA200};

std::uint16_t U16At(const std::string& b, std::size_t at) {
    // The bytes go through an unsigned type first, because a plain char can be negative: 0xFF
    // would be widened to -1 and spoil the upper byte.
    return static_cast<std::uint16_t>(static_cast<std::uint8_t>(b[at]) | static_cast<std::uint8_t>(b[at + 1])
                                                                             << 8);
}
float FAt(const std::string& b, std::size_t at) {
    float f;
    // Copied rather than read through a pointer, since names of odd length leave the floats at
    // unaligned offsets.
    std::memcpy(&f, b.data() + at, 4);
    return f;
}

// Gives the tests a wood texture to find by name and puts the shared state back afterwards: kept
// materials, made objects and the author filter of zerr.
struct File3dsTest : MeshTest {
    tFakeRenderer renderer;
    std::vector<zCObject*> keep;
    zSTRING authors;
    void SetUp() override {
        MeshTest::SetUp();
        authors = zerr.GetFilterAuthors();
        zerr.SetFilterAuthors("ABCDEFGHIJKLMNOPQRSTUVWXYZ");
        keep.push_back(tFakeRenderer::Make("T3DS_WOOD.TGA", 64, 64, zCOLOR(90, 60, 30, 255)));
    }
    void TearDown() override {
        // the import's materials keep a reference of their own: drop them between tests
        zCFile3DS::S_ReleaseKeptMaterials();
        // and the ones a test made itself
        for (const char* name : {"T3DS_WOOD", "T3DS_PAINT", "T3DS_OTHER"})
            if (zCMaterial* m = zCMaterial::SearchName(name)) m->Release();
        for (zCObject* o : keep)
            o->Release();
        zerr.SetFilterAuthors(authors);
        MeshTest::TearDown();
    }
    // Loads a file and checks the return code, 1 unless the caller expects a refusal. The mesh is
    // handed back in either case, so that a caller can check that a refused file left it empty;
    // the caller takes over its reference.
    zCMesh* Import(const std::string& rel, int expect = 1) {
        auto* mesh = new zCMesh;
        zCFile3DS file;
        EXPECT_EQ(file.Load3DS(zSTRING(("\\" + rel).c_str()), mesh), expect) << rel;
        return mesh;
    }
};

zCPolygon* PolyWithMaterial(zCMesh* m, const char* name, int nth = 0) {
    // The conditions run left to right, so nth counts down only on polygons whose material
    // matches: 0 gives the first match, 1 the second. Too few matches give a null pointer.
    for (int i = 0; i < m->numPoly; ++i)
        if (m->SharePoly(i)->GetMaterial() && m->SharePoly(i)->GetMaterial()->GetName() == name && nth-- == 0)
            return m->SharePoly(i);
    return nullptr;
}

// ---- import -------------------------------------------------------------------------------------

TEST_F(File3dsTest, ImportSwapsAxesFlipsVAndBuildsMaterialsAndNames) {
    Write("MESHES/FIXTURE.3DS", FixtureBytes());
    tRef<zCMesh> mesh(Import("MESHES/FIXTURE.3DS"));
    EXPECT_EQ(mesh->meshName, "FIXTURE.3DS");
    ASSERT_EQ(mesh->numPoly, 3);
    // 4 + 3 vertices: the quad's two triangles share theirs, and nothing lies close enough to
    // merge.
    EXPECT_EQ(mesh->numVert, 7);

    zCPolygon* tri = PolyWithMaterial(mesh.get(), "T3DS_PAINT");
    ASSERT_NE(tri, nullptr);
    // (1, 2, 3) of the file is (1, 3, 2) of the mesh
    EXPECT_TRUE(tri->vertex[0]->position.IsEqualEps(zVEC3(1, 3, 2)));
    EXPECT_TRUE(tri->vertex[1]->position.IsEqualEps(zVEC3(11, 3, 2)));
    EXPECT_TRUE(tri->vertex[2]->position.IsEqualEps(zVEC3(1, 3, 12)));

    zCPolygon* quad = PolyWithMaterial(mesh.get(), "T3DS_WOOD");
    ASSERT_NE(quad, nullptr);
    // (u, v) of the file is (u, 1 - v)
    EXPECT_FLOAT_EQ(quad->feature[2]->texu, 1.0f);
    EXPECT_FLOAT_EQ(quad->feature[2]->texv, 0.5f);
    // This is the corner that proves the flip, 0 in the file and 1 in the mesh. Corner 2 has v =
    // 0.5, which reads the same either way round.
    EXPECT_FLOAT_EQ(quad->feature[0]->texv, 1.0f);

    // only the diffuse colour reaches the material; the texture is set
    zCMaterial* paint = zCMaterial::SearchName("T3DS_PAINT");
    ASSERT_NE(paint, nullptr);
    EXPECT_EQ(paint->color.red, 10);
    EXPECT_EQ(paint->color.green, 200);
    EXPECT_EQ(paint->color.blue, 30);
    ASSERT_NE(zCMaterial::SearchName("T3DS_WOOD")->GetTexture(), nullptr);
    EXPECT_EQ(zCMaterial::SearchName("T3DS_WOOD")->GetTexture()->GetObjectName(), "T3DS_WOOD.TGA");
    // the creation reference and one per polygon
    EXPECT_EQ(paint->refCtr, 2);

    // finished: box, flat normals, prelit (static equals dynamic light, not black)
    EXPECT_LE(mesh->bbox3D.mins.x, 0.0f);
    EXPECT_GE(mesh->bbox3D.maxs.x, 100.0f);
    EXPECT_TRUE(tri->feature[0]->normal.IsEqualEps(tri->polyPlane.normal));
    EXPECT_EQ(tri->feature[0]->lightStat, tri->feature[0]->lightDyn);
    // The merge cache is static, shared by the meshes of the program, so an import has to have
    // switched it off by the time it returns.
    EXPECT_EQ(zCMesh::s_usesVertexCache, 0);
}

TEST_F(File3dsTest, AnExistingMaterialIsUpdatedInPlace) {
    // Made under the name the fixture uses before the import runs. The import should find this
    // object and fill in its colour instead of creating a second material of the same name.
    tRef<zCMaterial> own(new zCMaterial("T3DS_PAINT"));
    Write("MESHES/FIXTURE.3DS", FixtureBytes());
    tRef<zCMesh> mesh(Import("MESHES/FIXTURE.3DS"));
    EXPECT_EQ(zCMaterial::SearchName("T3DS_PAINT"), own.get());
    EXPECT_EQ(own->color.green, 200);
    EXPECT_EQ(PolyWithMaterial(mesh.get(), "T3DS_PAINT")->GetMaterial(), own.get());
    own->AddRef(); // TearDown releases it once more, as if the import had made it
}

TEST_F(File3dsTest, DamagedFilesAreRefusedAndLeaveTheMeshAlone) {
    const std::string good = FixtureBytes();
    // Damages a copy of the good file without changing its size: ListChunks finds where the chunk
    // starts, and the 4 bytes in front of its data are its length. For 0x4110 that is the vertex
    // list of the quad, the first object.
    auto cutChunk = [&](int id, std::uint32_t newLen) {
        // the first chunk of that id gets another length
        std::string b = good;
        std::vector<tChunk> chunks;
        ListChunks(b, 0, b.size(), chunks, kContainers);
        for (const tChunk& c : chunks)
            if (c.id == id) {
                std::memcpy(&b[c.data - 4], &newLen, 4);
                break;
            }
        return b;
    };
    auto missingMaterial = [] {
        t3ds f;
        f.Begin(0x4D4D).Begin(0x3D3D);
        f.Object("A", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {}, {{0, 1, 2}}, "T3DS_NOWHERE");
        return f.End().End().b;
    };
    auto noMaterial = [] {
        t3ds f;
        f.Begin(0x4D4D).Begin(0x3D3D);
        f.Object("A", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {}, {{0, 1, 2}}, "");
        return f.End().End().b;
    };
    // The ids are valid and the lengths correct, so only the depth of 200 can be the reason for
    // the refusal.
    auto deep = [] {
        t3ds f;
        for (int i = 0; i < 200; ++i)
            f.Begin(0x4D4D);
        for (int i = 0; i < 200; ++i)
            f.End();
        return f.b;
    };
    auto shortVertexList = [&] {
        // the count says 4, the chunk holds 3
        t3ds f;
        f.Begin(0x4D4D).Begin(0x3D3D).Material("T3DS_OTHER", 1, 1, 1);
        f.Begin(0x4000).Str("A").Begin(0x4100).Begin(0x4110).U16(4);
        // Nine floats are 36 bytes, three vertices of 12 bytes, where a count of 4 asks for 48.
        // The lengths of the chunks themselves are consistent.
        for (int i = 0; i < 9; ++i)
            f.F(1);
        f.End().End().End().End().End();
        return f.b;
    };
    auto farApart = [] {
        // each position fits a float, their box does not
        t3ds f;
        f.Begin(0x4D4D).Begin(0x3D3D).Material("T3DS_OTHER", 1, 1, 1);
        // From -3e38 to 3e38 is 6e38, above the largest float of about 3.4e38, so the extent of
        // the box would overflow to infinity.
        f.Object("A", {{-3e38f, 0, 0}, {3e38f, 0, 0}, {0, 1, 0}}, {}, {{0, 1, 2}}, "T3DS_OTHER");
        return f.End().End().b;
    };
    // One row is a label for the failure trace, the bytes of the file and a piece of the message
    // expected in the log. The last row is the bare id 0x4D4D, the letters MM, with no room for a
    // length.
    const struct {
        const char* what;
        std::string bytes;
        const char* logged;
    } cases[] = {
        {"positions too far apart", farApart(), "too far apart for a bounding box"},
        {"cut off at the end", good.substr(0, good.size() - 7), "reaches past its container"},
        {"a chunk shorter than its header", cutChunk(0x4110, 3), "shorter than its header"},
        {"a chunk longer than its container", cutChunk(0x4110, 0x7FFFFFF0u), "reaches past its container"},
        {"a face material naming no material", missingMaterial(), "! noper !"},
        {"faces without material", noMaterial(), "Mesh has polys without material"},
        {"nested without end", deep(), "nested too deep"},
        {"a vertex list longer than its chunk", shortVertexList(), "vertex list of 4 cut off"},
        {"no 3D Studio file", std::string("just some text, not a mesh"), "no 3D Studio file"},
        {"shorter than a header", std::string("MM"), "no 3D Studio file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Cleared for each case, so that a message from an earlier file cannot satisfy the checks
        // of this one.
        log.clear();
        Write("MESHES/BAD.3DS", c.bytes);
        tRef<zCMesh> mesh(Import("MESHES/BAD.3DS", 0));
        EXPECT_EQ(mesh->numPoly, 0);
        EXPECT_EQ(mesh->numVert, 0);
        EXPECT_TRUE(Logged(c.logged));
        EXPECT_TRUE(Logged("the file was refused"));
        EXPECT_EQ(zCMesh::s_usesVertexCache, 0);
        // Two of the files define T3DS_OTHER ahead of their damaged object, so the material has
        // been read by the time the refusal comes and must be gone again.
        EXPECT_EQ(zCMaterial::SearchName("T3DS_OTHER"), nullptr) << "a refused file leaves no new material";
    }
    log.clear();
    tRef<zCMesh> none(Import("MESHES/NOWHERE.3DS", 0));
    EXPECT_TRUE(Logged("Can't open"));
}

TEST_F(File3dsTest, RepairableDamageIsLoggedAndTheImportGoesOn) {
    // face index 900 in an object of 3 vertices; 5 texture coordinates for 3 vertices; a
    // material assigned to face 7 of 1
    t3ds f;
    f.Begin(0x4D4D).Begin(0x3D3D).Material("T3DS_OTHER", 1, 2, 3);
    f.Begin(0x4000).Str("A").Begin(0x4100);
    f.Begin(0x4110).U16(3).F(0).F(0).F(0).F(10).F(0).F(0).F(0).F(10).F(0).End();
    f.Begin(0x4140).U16(5);
    for (int i = 0; i < 10; ++i)
        f.F(0.5f);
    f.End();
    // One face with corners 0, 1 and 900. Index 900 is out of range for 3 vertices, so the import
    // puts vertex 0 in its place and keeps the polygon.
    f.Begin(0x4120).U16(1).U16(0).U16(1).U16(900).U16(0);
    // The name is in lower case and must still match T3DS_OTHER. Of its two entries, face 0 exists
    // and gets the material, while 7 is logged and dropped.
    f.Begin(0x4130).Str("t3ds_other").U16(2).U16(0).U16(7).End();
    f.End().End().End().End().End();
    Write("MESHES/REPAIR.3DS", f.b);
    tRef<zCMesh> mesh(Import("MESHES/REPAIR.3DS"));
    EXPECT_TRUE(Logged("face has index to non-existant vertex index: 900, numVert: 3"));
    EXPECT_TRUE(Logged("texture-coords assign to non-existant vertex"));
    EXPECT_TRUE(Logged("material 'T3DS_OTHER' is assigned to non-existant poly, index: 7"));
    ASSERT_EQ(mesh->numPoly, 1);
    EXPECT_TRUE(mesh->SharePoly(0)->vertex[2]->position.IsEqualEps(zVEC3(0, 0, 0))) << "vertex 0 instead";
}

// ---- export -------------------------------------------------------------------------------------

TEST_F(File3dsTest, ExportWritesFileAxesFlippedVAndTheChunkTree) {
    Write("MESHES/FIXTURE.3DS", FixtureBytes());
    tRef<zCMesh> mesh(Import("MESHES/FIXTURE.3DS"));
    zCFile3DS file;
    ASSERT_EQ(file.Save3DS("\\OUT.3DS", mesh.get()), 1);
    const std::string b = Read("OUT.3DS");
    std::vector<tChunk> chunks;
    ListChunks(b, 0, b.size(), chunks, kContainers);
    ASSERT_FALSE(chunks.empty());
    EXPECT_EQ(chunks[0].id, 0x4D4D);
    // The outermost chunk has to span the whole file, which also shows that its length was patched
    // after the last byte was written.
    EXPECT_EQ(chunks[0].end, b.size());

    std::vector<int> ids;
    int textureMaps = 0, vertexLists = 0;
    bool found123 = false;
    for (const tChunk& c : chunks) {
        ids.push_back(c.id);
        if (c.id == 0xA200) ++textureMaps;
        if (c.id == 0x4110) {
            ++vertexLists;
            const int n = U16At(b, c.data);
            for (int i = 0; i < n; ++i) {
                // Behind the 2-byte count, a vertex takes 12 bytes. The comparison below can be
                // exact, because swapping axes does no arithmetic and small whole numbers have
                // exact floats.
                const std::size_t at = c.data + 2 + 12 * static_cast<std::size_t>(i);
                if (FAt(b, at) == 1 && FAt(b, at + 4) == 2 && FAt(b, at + 8) == 3) found123 = true;
            }
        }
        if (c.id == 0x4120) {
            const int n = U16At(b, c.data);
            for (int i = 0; i < n; ++i)
                EXPECT_EQ(U16At(b, c.data + 2 + 8 * static_cast<std::size_t>(i) + 6), 7)
                    << "a triangle's edge flags";
        }
        if (c.id == 0xA300) {
            // The terminating zero belongs to the chunk's data, so it is part of the expected
            // string.
            EXPECT_EQ(b.substr(c.data, c.end - c.data), std::string("T3DS_WOOD.TGA") + '\0');
        }
        if (c.id == 0x4140) {
            // u and 1 - v of the mesh, per vertex
            const int n = U16At(b, c.data);
            for (int i = 0; i < n; ++i) {
                const float v = FAt(b, c.data + 2 + 8 * static_cast<std::size_t>(i) + 4);
                // The quad's corners give 0 and 0.5, their values in the original file. A corner
                // with v = 0 in the mesh is written as 1.
                EXPECT_TRUE(v == 0.0f || v == 0.5f || v == 1.0f) << v;
            }
        }
    }
    EXPECT_TRUE(found123) << "the mesh vertex (1, 3, 2) is written back as 1, 2, 3";
    EXPECT_EQ(textureMaps, 1) << "only the textured material has a texture map";
    EXPECT_EQ(vertexLists, 1) << "a small mesh is one object";
    // The start of the tree in file order, down to the last colour of the first material. Order
    // matters here, as ListChunks reports a parent before its children.
    const std::vector<int> head = {0x4D4D, 0x0002, 0x3D3D, 0x3D3E, 0xAFFF, 0xA000,
                                   0xA010, 0x0011, 0xA020, 0x0011, 0xA030};
    EXPECT_EQ(std::vector<int>(ids.begin(), ids.begin() + static_cast<long>(head.size())), head);
    EXPECT_TRUE(Logged("3DS-EXP: num Objects: 1"));
}

TEST_F(File3dsTest, ExportOfUntexturedMaterialsHasNoTextureChunks) {
    tRef<zCMaterial> plain(new zCMaterial("T3DS_OTHER"));
    // TearDown finds the material by name and releases it once. This extra reference is the one it
    // drops, after the test's own tRef has let go.
    plain->AddRef(); // as an import would hold it
    tRef<zCMesh> mesh(new zCMesh);
    zCPolygon* p = mesh->AddPoly(zVEC3(0, 0, 0), zVEC3(0, 0, 10), zVEC3(10, 0, 0), zVEC2(0.3f, 0.3f),
                                 zVEC2(0.4f, 0.4f), zVEC2(0.5f, 0.5f));
    p->SetMaterial(plain.get());
    mesh->CalcBBox3D(1);
    zCFile3DS file;
    ASSERT_EQ(file.Save3DS("\\PLAIN.3DS", mesh.get()), 1);
    const std::string b = Read("PLAIN.3DS");
    std::vector<tChunk> chunks;
    ListChunks(b, 0, b.size(), chunks, kContainers);
    for (const tChunk& c : chunks) {
        EXPECT_NE(c.id, 0xA200);
        EXPECT_NE(c.id, 0x4140);
    }
    // The export changes the mesh it is given: this corner was made with u = 0.4 and is back at 0
    // after the save.
    EXPECT_EQ(p->feature[1]->texu, 0.0f) << "untextured corners lose their mapping in the mesh";
}

TEST_F(File3dsTest, RoundTripGivesTheSameMesh) {
    Write("MESHES/FIXTURE.3DS", FixtureBytes());
    tRef<zCMesh> first(Import("MESHES/FIXTURE.3DS"));
    zCFile3DS file;
    ASSERT_EQ(file.Save3DS("\\MESHES\\AGAIN.3DS", first.get()), 1);
    tRef<zCMesh> second(Import("MESHES/AGAIN.3DS"));
    // These have to stop the test on a difference, because the loop below indexes both meshes with
    // the first one's polygon count.
    ASSERT_EQ(second->numPoly, first->numPoly);
    ASSERT_EQ(second->numVert, first->numVert);
    // the same triangles (any order): corners, mapping, material
    auto key = [](const zCPolygon* p) {
        std::string k = p->GetMaterial()->GetName().ToStdString();
        for (int c = 0; c < 3; ++c) {
            char buf[96];
            std::snprintf(buf, sizeof buf, "|%g %g %g %g %g", p->vertex[c]->position.x,
                          p->vertex[c]->position.y, p->vertex[c]->position.z, p->feature[c]->texu,
                          p->feature[c]->texv);
            k += buf;
        }
        return k;
    };
    std::vector<std::string> a, b;
    for (int i = 0; i < first->numPoly; ++i) {
        a.push_back(key(first->SharePoly(i)));
        b.push_back(key(second->SharePoly(i)));
    }
    std::sort(a.begin(), a.end());
    std::sort(b.begin(), b.end());
    EXPECT_EQ(a, b);
    EXPECT_EQ(zCMaterial::SearchName("T3DS_WOOD")->GetTexture()->GetObjectName(), "T3DS_WOOD.TGA");
}

TEST_F(File3dsTest, ExportWeldsWithinOneTenthAndEqualMapping) {
    tRef<zCMaterial> mat(new zCMaterial("T3DS_OTHER"));
    mat->AddRef();
    mat->SetTexture("T3DS_WOOD.TGA");
    // Exports the two triangles and returns the number of vertices written, summed over the
    // objects. Only the u of b2 depends on uvGap; c2 has the mapping of c in both runs.
    auto exportedVerts = [&](float uvGap) {
        tRef<zCMesh> mesh(new zCMesh);
        // two triangles whose shared corners are 0.05 apart (along y: the same leaf)
        zCVertex* a = mesh->AddVertex(zVEC3(0, 0, 0));
        zCVertex* b = mesh->AddVertex(zVEC3(10, 0, 0));
        zCVertex* c = mesh->AddVertex(zVEC3(0, 0, 10));
        zCVertex* b2 = mesh->AddVertex(zVEC3(10, 0.05f, 0));
        zCVertex* c2 = mesh->AddVertex(zVEC3(0, 0.05f, 10));
        zCVertex* d = mesh->AddVertex(zVEC3(10, 0, 10));
        zCPolygon* p = mesh->AddPoly(a, c, b);
        p->SetMapping(zVEC2(0, 0), zVEC2(0, 1), zVEC2(1, 0));
        zCPolygon* q = mesh->AddPoly(b2, c2, d);
        q->SetMapping(zVEC2(1 + uvGap, 0), zVEC2(0, 1), zVEC2(1, 1));
        p->SetMaterial(mat.get());
        q->SetMaterial(mat.get());
        mesh->CalcBBox3D(1);
        zCFile3DS file;
        EXPECT_EQ(file.Save3DS("\\WELD.3DS", mesh.get()), 1);
        const std::string bytes = Read("WELD.3DS");
        std::vector<tChunk> chunks;
        ListChunks(bytes, 0, bytes.size(), chunks, kContainers);
        int n = 0;
        for (const tChunk& ch : chunks)
            if (ch.id == 0x4110) n += U16At(bytes, ch.data);
        return n;
    };
    // Six corners go in and b2 and c2 fall onto b and c, which leaves a, b, c and d. With the gap
    // b2 stays apart and c2 still welds, so 5 are left.
    EXPECT_EQ(exportedVerts(0), 4) << "0.05 apart with equal mapping: welded";
    EXPECT_EQ(exportedVerts(0.002f), 5) << "mapping 0.002 apart: not welded";
}

TEST_F(File3dsTest, BigMeshesAreCutIntoObjectsWithinSixteenBitCounts) {
    tRef<zCMaterial> mat(new zCMaterial("T3DS_OTHER"));
    mat->AddRef();
    // a grid of 266 x 266 = 70756 vertices, 140450 triangles
    constexpr int N = 266;
    tRef<zCMesh> mesh(new zCMesh);
    mesh->AllocVerts(N * N);
    std::vector<zCVertex*> v(N * N);
    // Neighbours are 10 apart, far beyond the welding distance of 0.1, so the export has no
    // vertices to join and the counts below can be worked out from N.
    for (int z = 0; z < N; ++z)
        for (int x = 0; x < N; ++x)
            v[z * N + x] = mesh->AddVertex(zVEC3(static_cast<float>(x) * 10, 0, static_cast<float>(z) * 10));
    mesh->AllocPolys(2 * (N - 1) * (N - 1));
    for (int z = 0; z + 1 < N; ++z)
        for (int x = 0; x + 1 < N; ++x) {
            zCVertex* a = v[z * N + x];
            zCVertex* b = v[z * N + x + 1];
            zCVertex* c = v[(z + 1) * N + x];
            zCVertex* d = v[(z + 1) * N + x + 1];
            mesh->AddPoly(a, c, b)->SetMaterial(mat.get());
            mesh->AddPoly(b, c, d)->SetMaterial(mat.get());
        }
    mesh->CalcBBox3D(1);
    zCFile3DS file;
    ASSERT_EQ(file.Save3DS("\\BIG.3DS", mesh.get()), 1);
    const std::string b = Read("BIG.3DS");
    std::vector<tChunk> chunks;
    ListChunks(b, 0, b.size(), chunks, kContainers);
    int objects = 0, verts = 0, faces = 0;
    for (const tChunk& c : chunks) {
        if (c.id == 0x4110) {
            ++objects;
            verts += U16At(b, c.data);
            EXPECT_LE(U16At(b, c.data), 65535);
        }
        if (c.id == 0x4120) faces += U16At(b, c.data);
    }
    EXPECT_GE(objects, 2);
    // Together the objects hold exactly the triangles of the mesh, so cutting neither drops nor
    // repeats one. Vertices may only grow in number, since an object cannot refer to those of
    // another.
    EXPECT_EQ(faces, 2 * (N - 1) * (N - 1));
    EXPECT_GE(verts, N * N) << "vertices on object borders are written once per object";
}

TEST_F(File3dsTest, AFailedExportKeepsTheOldFile) {
    Write("KEEP.3DS", "old contents");
    std::filesystem::create_directories(Host("KEEP.3DS.tmp~")); // the temporary file cannot be made
    tRef<zCMesh> mesh(zCMesh::CreateTriMesh());
    zCFile3DS file;
    // Failing to make the temporary file has to end the save with 0 before the target is touched.
    EXPECT_EQ(file.Save3DS("\\KEEP.3DS", mesh.get()), 0);
    EXPECT_EQ(Read("KEEP.3DS"), "old contents");
    EXPECT_TRUE(Logged("could not be written"));
}

// ---- the mesh loader ------------------------------------------------------------------------------

TEST_F(File3dsTest, TheLoaderImportsOnceAndThenUsesTheCompiledTwin) {
    zCMesh::S_RegisterStandardImporters();
    Write("MESHES/SUB/FIXTURE.3DS", FixtureBytes());
    // Starts at a value the first load must not report, so a load that left it unset would fail
    // the check.
    zCMesh::zTLoadSource from = zCMesh::zMESH_FROM_LIVING;
    {
        // The braces matter: the mesh has to be gone before the next load, which would otherwise
        // get the living one and not read a file. The source lies in a subfolder and is asked for
        // by its bare name in lower case.
        tRef<zCMesh> mesh(zCMesh::Load("fixture.3ds", 0, &from));
        ASSERT_NE(mesh, nullptr);
        EXPECT_EQ(mesh->meshName, "FIXTURE.3DS");
        // The fixture's three triangles become two polygons, the merged quad and the triangle.
        EXPECT_EQ(mesh->numPoly, 2) << "the quad's triangles merge before the twin is written";
        EXPECT_EQ(from, zCMesh::zMESH_FROM_SOURCE);
    }
    ASSERT_FALSE(Read("COMPILED/FIXTURE.MSH").empty());
    // a damaged twin is imported again, and said so
    const std::string twin = Read("COMPILED/FIXTURE.MSH");
    Write("COMPILED/FIXTURE.MSH", twin.substr(0, twin.size() / 2));
    {
        tRef<zCMesh> mesh(zCMesh::Load("fixture.3ds", 0, &from));
        ASSERT_NE(mesh, nullptr);
        EXPECT_EQ(from, zCMesh::zMESH_FROM_SOURCE);
        tRef<zCMesh> shared(zCMesh::Load("fixture.3ds", 0, &from));
        EXPECT_EQ(from, zCMesh::zMESH_FROM_LIVING);
    }
    log.clear();
    // The source is now useless, so success can only come from the twin. Since the twin had been
    // cut in half, this also shows that the second load wrote it anew.
    Write("MESHES/SUB/FIXTURE.3DS", "no longer a mesh");
    tRef<zCMesh> again(zCMesh::Load("FIXTURE.3DS", 0, &from));
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->numPoly, 2);
    EXPECT_FALSE(Logged("Loading 3DS-File")) << "the compiled twin is used";
    EXPECT_EQ(from, zCMesh::zMESH_FROM_TWIN);
    // The registered importers are static, so they are taken out again for later tests.
    zCMesh::S_RegisterImporter("3DS", nullptr);
    zCMesh::S_RegisterImporter("BSP", nullptr);
}

} // namespace

// Objects before the last merge their vertices with every earlier vertex of the mesh within
// 0.01 (the first one found in mesh order), the last through the merge cache: positions that
// straddle every spacing the merging could bucket by give what AddVertexSmart gives.
TEST_F(File3dsTest, ImportMergesVerticesAsTheMeshsOwnSearchDoes) {
    // three objects of triangles over jittered points: neighbours 0.004 .. 0.016 apart, so some
    // chains merge and some do not
    std::vector<std::vector<zVEC3>> objects(3);
    zSRand(17);
    for (int o = 0; o < 3; ++o)
        for (int i = 0; i < 90; ++i) {
            // Steps of 0.004, 0.008, 0.012 or 0.016, on both sides of the 0.01 tolerance. The
            // three points of a triangle share one base, as i / 3 is a whole-number division.
            const float step = 0.004f + 0.004f * static_cast<float>(zRand() % 4);
            const float base = 0.02f * static_cast<float>(i / 3);
            objects[static_cast<std::size_t>(o)].push_back(
                zVEC3(base + step * static_cast<float>(o), 0.095f + step * static_cast<float>(i % 3),
                      -0.005f - step * static_cast<float>(o + i % 2)));
        }
    t3ds f;
    f.Begin(0x4D4D).Begin(0x3D3D);
    f.Material("T3DS_PAINT", 10, 200, 30);
    std::vector<std::array<int, 3>> faces;
    for (int i = 0; i + 2 < 90; i += 3)
        faces.push_back({i, i + 1, i + 2});
    for (int o = 0; o < 3; ++o)
        f.Object("O" + std::to_string(o), objects[static_cast<std::size_t>(o)], {}, faces, "T3DS_PAINT");
    f.End().End();
    Write("MESHES/MERGE.3DS", f.b);
    tRef<zCMesh> mesh(Import("MESHES/MERGE.3DS"));

    // the reference: the same positions through AddVertexSmart (file axes (x, y, z) are (x, z, y))
    tRef<zCMesh> ref(new zCMesh);
    std::vector<zCVertex*> expected;
    for (int o = 0; o < 3; ++o) {
        // The cache is set up when the first two objects are already in the reference mesh and the
        // last is still to come, the same switch the import makes.
        if (o == 2) zCMesh::S_InitVertexMergeCache(ref.get());
        for (const zVEC3& p : objects[static_cast<std::size_t>(o)])
            expected.push_back(ref->AddVertexSmart(zVEC3(p.x, p.z, p.y)));
    }
    zCMesh::S_DeleteVertexMergeCache();
    ASSERT_EQ(mesh->numVert, ref->numVert);
    ASSERT_EQ(mesh->numPoly, 90);
    for (int p = 0; p < 90; ++p)
        for (int c = 0; c < 3; ++c) {
            const zVEC3 got = mesh->SharePoly(p)->vertex[c]->position;
            // The faces use the points in order, once each, so a corner's number leads straight to
            // its point: polygon 31, corner 2 is 95, point 5 of the second object.
            const zVEC3 want = expected[static_cast<std::size_t>(p * 3 + c)]->position;
            // Compared exactly, because an import that merged into a different vertex nearby would
            // pass any check with a tolerance.
            EXPECT_TRUE(got.x == want.x && got.y == want.y && got.z == want.z)
                << "polygon " << p << " corner " << c;
        }
}

// ---- a fixed import, bit for bit ------------------------------------------------------------------

// FNV-1a over the bytes of the values added.
struct tMeshHash {
    // The start value and the multiplier below are the 64-bit FNV constants. The product is meant
    // to wrap, which unsigned arithmetic defines.
    std::uint64_t h = 14695981039346656037ull;
    void Bytes(const void* p, std::size_t n) {
        for (std::size_t i = 0; i < n; ++i) {
            h ^= static_cast<const unsigned char*>(p)[i];
            h *= 1099511628211ull;
        }
    }
    // Hashes the bits, not the value, so even 0 and -0 count as different.
    void F(float f) { Bytes(&f, sizeof f); }
    void I(int i) { Bytes(&i, sizeof i); }
    void V(const zVEC3& v) {
        F(v.x);
        F(v.y);
        F(v.z);
    }
    void C(const zCOLOR& c) {
        // Copied into a fixed order first, so the hash does not depend on how zCOLOR lays out its
        // channels.
        const unsigned char b[4] = {c.red, c.green, c.blue, c.alpha};
        Bytes(b, 4);
    }
    void Box(const zCOBBox3D& b) {
        V(b.center);
        for (const zVEC3& a : b.axis)
            V(a);
        V(b.extent);
        // The number of children goes in before the children, so that trees of different shape do
        // not feed the same bytes.
        I(b.childs.GetNum());
        for (const zCOBBox3D* c : b.childs)
            Box(*c);
    }
    // Everything the import fills in: vertices in order, each polygon's corners (as vertex
    // numbers), features, plane and material, and both boxes.
    void Mesh(zCMesh* m) {
        I(m->numVert);
        I(m->numPoly);
        // Addresses differ from run to run, so a corner is hashed as its vertex's place in
        // vertList. at() throws if a polygon uses a vertex that is not in the list.
        std::map<const zCVertex*, int> number;
        for (int i = 0; i < m->numVert; ++i) {
            number[m->vertList[i]] = i;
            V(m->vertList[i]->position);
        }
        for (int i = 0; i < m->numPoly; ++i) {
            const zCPolygon* p = m->SharePoly(i);
            I(p->polyNumVert);
            for (int c = 0; c < p->polyNumVert; ++c) {
                I(number.at(p->vertex[c]));
                V(p->feature[c]->normal);
                C(p->feature[c]->lightStat);
                C(p->feature[c]->lightDyn);
                F(p->feature[c]->texu);
                F(p->feature[c]->texv);
            }
            V(p->polyPlane.normal);
            F(p->polyPlane.distance);
            const std::string name = p->GetMaterial() ? p->GetMaterial()->GetName().ToStdString() : "";
            Bytes(name.data(), name.size());
        }
        V(m->bbox3D.mins);
        V(m->bbox3D.maxs);
        Box(m->obbox3D);
    }
};

// Three objects of shuffled, jittered points on a lattice as fine as the merge tolerance, so
// that vertices merge within and across objects, through the grid and through the merge cache,
// and some near ones are missed as the cache's ordering misses them.
std::string JitteredObjectsBytes() {
    t3ds f;
    f.Begin(0x4D4D).Begin(0x3D3D);
    f.Material("T3DS_PAINT", 10, 200, 30);
    f.Material("T3DS_WOOD", 120, 80, 40, "T3DS_WOOD.TGA");
    zSRand(4242);
    // Up to 0.006 either way. Along one axis, neighbours 0.02 apart can come as close as 0.008,
    // within the tolerance of 0.01, while two copies of one lattice point can lie 0.012 apart.
    auto jitter = [] { return 0.0001f * static_cast<float>(static_cast<int>(zRand() % 121) - 60); };
    for (int o = 0; o < 3; ++o) {
        constexpr int kVerts = 1800;
        std::vector<int> order(kVerts);
        for (int i = 0; i < kVerts; ++i)
            order[static_cast<std::size_t>(i)] = i;
        // A shuffle that swaps from the end down, so vertices arrive in an order unrelated to
        // their position. This and the other draws from zRand form one sequence: adding, dropping
        // or moving one changes the file and with it the expected hash.
        for (int i = kVerts - 1; i > 0; --i)
            std::swap(order[static_cast<std::size_t>(i)], order[static_cast<std::size_t>(zRand() % (i + 1))]);
        std::vector<zVEC3> verts;
        std::vector<zVEC2> uvs;
        for (int i : order) {
            // The number i is split into lattice steps: 1799 gives 11, 5 and 12. With 144 points
            // to a layer, 1800 points fill 12 layers and half of a thirteenth.
            verts.push_back(zVEC3(0.02f * static_cast<float>(i % 12) + jitter(),
                                  0.02f * static_cast<float>(i / 12 % 12) + jitter(),
                                  0.02f * static_cast<float>(i / 144) + jitter()));
            uvs.push_back(
                zVEC2(static_cast<float>(zRand() % 100) / 100, static_cast<float>(zRand() % 100) / 100));
        }
        std::vector<std::array<int, 3>> faces;
        // These 600 faces use each vertex once; the 300 random ones after them share vertices and
        // may even name the same one twice.
        for (int i = 0; i + 2 < kVerts; i += 3)
            faces.push_back({i, i + 1, i + 2});
        for (int i = 0; i < 300; ++i)
            faces.push_back({zRand() % kVerts, zRand() % kVerts, zRand() % kVerts});
        f.Object("J" + std::to_string(o), verts, uvs, faces, o == 1 ? "T3DS_WOOD" : "T3DS_PAINT");
    }
    f.End().End();
    return f.b;
}

TEST_F(File3dsTest, AFixedImportGivesTheSameMeshBitForBit) {
    Write("MESHES/JITTER.3DS", JitteredObjectsBytes());
    tRef<zCMesh> mesh(Import("MESHES/JITTER.3DS"));
    tMeshHash h;
    h.Mesh(mesh.get());
    // the grid alone would merge to 2021 vertices: the cache's misses are part of the result
    EXPECT_EQ(mesh->numVert, 3645);
    EXPECT_EQ(h.h, 14267277043007023013ull);
}

// ---- a fixed export, byte for byte ----------------------------------------------------------------

// cells x cells squares 0.5 wide as quads, triangle pairs and pentagons, two materials (one
// textured). A third of the corners are copies of their lattice vertex moved by up to 0.06 on
// each axis, and some polygons' mapping is shifted by 0.0005 or 0.002, so that the welding joins
// some copies and keeps others apart, across grid cells and leaves; a big one is cut into objects.
zCMesh* MixedMesh(int cells, zCMaterial* wood, zCMaterial* paint) {
    std::uint32_t seed = 12345;
    // A generator of its own, so the mesh does not depend on the state of zRand. The low 8 bits
    // are dropped because in this kind of generator they repeat after few steps, and the callers
    // take small remainders.
    auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return seed >> 8;
    };
    auto* m = new zCMesh;
    const int n = cells + 1;
    std::vector<zCVertex*> lattice;
    for (int z = 0; z < n; ++z)
        for (int x = 0; x < n; ++x)
            lattice.push_back(m->AddVertex(zVEC3(0.5f * static_cast<float>(x),
                                                 0.03f * static_cast<float>((7 * x + 3 * z) % 5),
                                                 0.5f * static_cast<float>(z))));
    // Draws once to decide and, for a copy, three more times for the offsets. The result is either
    // the shared lattice vertex or a new one up to 0.06 away on each axis.
    auto corner = [&](int x, int z) {
        zCVertex* v = lattice[static_cast<std::size_t>(z * n + x)];
        if (next() % 3) return v;
        auto jitter = [&] { return 0.001f * static_cast<float>(static_cast<int>(next() % 121) - 60); };
        return m->AddVertex(v->position + zVEC3(jitter(), jitter(), jitter()));
    };
    auto map = [&](zCPolygon* p, float shift) {
        // The mapping follows the corner's actual position, so a copy moved by 0.06 along x also
        // gets a u that is 0.006 off.
        for (int c = 0; c < p->polyNumVert; ++c)
            p->SetMapping(c, zVEC2(0.1f * p->vertex[c]->position.x + shift, 0.1f * p->vertex[c]->position.z));
    };
    // The 0 stands twice, so about half of the squares keep their mapping unshifted.
    const float shifts[] = {0, 0, 0.0005f, 0.002f};
    for (int z = 0; z < cells; ++z)
        for (int x = 0; x < cells; ++x) {
            zCMaterial* mat = (x + z) % 3 ? wood : paint;
            const float shift = shifts[next() % 4];
            zCVertex* a = corner(x, z);
            zCVertex* b = corner(x + 1, z);
            zCVertex* c = corner(x + 1, z + 1);
            zCVertex* d = corner(x, z + 1);
            std::vector<zCPolygon*> made;
            switch (next() % 4) {
            case 0:
                made.push_back(m->AddPoly(a, d, c, b));
                break;
            case 1:
                made.push_back(m->AddPoly(a, c, b));
                made.push_back(m->AddPoly(a, d, c));
                break;
            case 2: {
                zCVertex* mid = m->AddVertex((b->position + c->position) * 0.5f);
                // An empty polygon gets its corners by hand: room first, then the vertices, and
                // the normal last, since it is computed from them. The fifth corner lies halfway
                // between b and c, and the neighbouring square has no vertex there to match.
                zCPolygon* p = m->AddPoly();
                p->AllocVerts(5);
                zCVertex* ring[5] = {a, d, c, mid, b};
                for (int k = 0; k < 5; ++k)
                    p->SetVertex(k, ring[k]);
                p->CalcNormal();
                made.push_back(p);
                break;
            }
            default:
                made.push_back(m->AddPoly(a, d, b));
                made.push_back(m->AddPoly(b, d, c));
            }
            for (zCPolygon* p : made) {
                p->SetMaterial(mat);
                map(p, shift);
            }
        }
    m->CalcBBox3D(1);
    return m;
}

TEST_F(File3dsTest, AFixedExportGivesTheSameBytes) {
    tRef<zCMaterial> wood(new zCMaterial("T3DS_WOOD"));
    wood->AddRef();
    wood->SetTexture("T3DS_WOOD.TGA");
    tRef<zCMaterial> paint(new zCMaterial("T3DS_PAINT"));
    paint->AddRef();
    struct tCase {
        int cells, objects;
        std::size_t size;
        std::uint64_t hash;
    };
    // The small mesh fits one object. The large one has 40000 squares of at least two triangles,
    // 80000 or more, beyond what a 16-bit face count can hold, so it has to be cut.
    const tCase cases[] = {
        {30, 1, 83794, 5750882603066924467ull},
        {200, 4, 3724699, 13938961447067786167ull},
    };
    for (const tCase& c : cases) {
        tRef<zCMesh> mesh(MixedMesh(c.cells, wood.get(), paint.get()));
        zCFile3DS file;
        ASSERT_EQ(file.Save3DS("\\MIXED.3DS", mesh.get()), 1);
        const std::string b = Read("MIXED.3DS");
        std::vector<tChunk> chunks;
        ListChunks(b, 0, b.size(), chunks, kContainers);
        // An object has one vertex list, so counting those counts the objects.
        EXPECT_EQ(std::count_if(chunks.begin(), chunks.end(), [](const tChunk& k) { return k.id == 0x4110; }),
                  c.objects)
            << c.cells;
        tMeshHash h;
        h.Bytes(b.data(), b.size());
        // Checked beside the hash because it narrows a failure down: another size means other
        // counts of vertices, faces or chunks, the same size points to values or order.
        EXPECT_EQ(b.size(), c.size) << c.cells;
        EXPECT_EQ(h.h, c.hash) << c.cells;
    }
}

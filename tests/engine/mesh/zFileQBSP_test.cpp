/*
 * Builds small Quake level files in memory and checks what zCFileQuakeBSP makes of them: vertices,
 * polygons, materials, lights and log messages. A test fills a tBsp lump by lump, the bytes go to
 * MESHES/LEVEL.BSP and are loaded into a fresh mesh, and the test then compares that mesh and the
 * log. Indices in a tBsp are positions in its lumps, so a valid face needs its vertices, edges and
 * plane added first. Lights take another way, through a callback into a static list that SetUp()
 * empties.
 */
#include "tests/engine/mesh/mesh_support.h"

#include "engine/mesh/zFileQBSP.h"

#include <cmath>
#include <cstring>

namespace {

// A Quake level file made of lumps; the header's lump table is filled by Bytes().
struct tBsp {
    // Raw records by lump number: 0 entity text, 1 planes, 3 vertices, 7 faces, 12 edges, 13
    // surface edges. Slot 14 is ignored, because Bytes() puts its own model record there.
    std::string lump[15];
    // Writes the low byte first whatever the host's byte order: 29 becomes 1D 00 00 00.
    static void Put32(std::string& s, std::uint32_t v) {
        for (int i = 0; i < 4; ++i)
            s.push_back(static_cast<char>(v >> (8 * i)));
    }
    static void Put16(std::string& s, int v) {
        s.push_back(static_cast<char>(v & 0xFF));
        s.push_back(static_cast<char>((v >> 8) & 0xFF));
    }
    // Stores the float's bit pattern. A cast to the integer type would convert the value instead
    // and turn 1.5 into 1.
    static void PutF(std::string& s, float f) {
        std::uint32_t u;
        std::memcpy(&u, &f, 4);
        Put32(s, u);
    }
    // A vertex takes 12 bytes, so after the append size / 12 - 1 is the index of the new one: 36
    // bytes give index 2. Plane() and Edge() count the same way with 20 and 4 bytes.
    int Vertex(float x, float y, float z) {
        PutF(lump[3], x);
        PutF(lump[3], y);
        PutF(lump[3], z);
        return static_cast<int>(lump[3].size() / 12) - 1;
    }
    int Plane(zVEC3 n, float d) {
        PutF(lump[1], n.x);
        PutF(lump[1], n.y);
        PutF(lump[1], n.z);
        PutF(lump[1], d);
        Put32(lump[1], 0);
        return static_cast<int>(lump[1].size() / 20) - 1;
    }
    int Edge(int a, int b) {
        Put16(lump[12], a);
        Put16(lump[12], b);
        return static_cast<int>(lump[12].size() / 4) - 1;
    }
    // A face over the surface edges given (signed edge indices).
    void Face(int plane, int side, const std::vector<int>& surfEdges) {
        // The face names a run in the surface edge list, so its start has to be taken before the
        // edges are appended. A second square in the same file starts at 4.
        const int first = static_cast<int>(lump[13].size() / 4);
        for (int s : surfEdges)
            Put32(lump[13], static_cast<std::uint32_t>(s));
        Put16(lump[7], plane);
        Put16(lump[7], side);
        Put32(lump[7], static_cast<std::uint32_t>(first));
        Put16(lump[7], static_cast<int>(surfEdges.size()));
        // The remaining fields stay zero but must be written: Bytes() and the importer count on
        // face records of 20 bytes.
        Put16(lump[7], 0);
        Put32(lump[7], 0);
        Put32(lump[7], 0);
    }
    // A face record with any field values.
    void RawFace(int plane, int first, int count) {
        // Appends no surface edges and checks nothing, so first and count may point outside lump
        // 13.
        Put16(lump[7], plane);
        Put16(lump[7], 0);
        Put32(lump[7], static_cast<std::uint32_t>(first));
        Put16(lump[7], count);
        Put16(lump[7], 0);
        Put32(lump[7], 0);
        Put32(lump[7], 0);
    }
    // A negative value lets Bytes() derive the model's face count from lump 7. Zero or more
    // replaces it, so the model can claim faces the lump doesn't hold.
    int faceCountOverride = -1;
    std::string Bytes() const {
        // 56 zero bytes, then first face 0 and the face count, make one 64-byte model record.
        std::string model(56, '\0');
        Put32(model, 0);
        Put32(model,
              static_cast<std::uint32_t>(faceCountOverride >= 0 ? faceCountOverride : lump[7].size() / 20));
        std::string out;
        Put32(out, 29);
        std::string body;
        for (int i = 0; i < 15; ++i) {
            const std::string& l = i == 14 ? model : lump[i];
            // Offsets count from the start of the file. The header takes 4 + 15 * 8 = 124 bytes,
            // so with one plane and no entity text the vertex lump starts at 124 + 20 = 144.
            Put32(out, static_cast<std::uint32_t>(124 + body.size()));
            Put32(out, static_cast<std::uint32_t>(l.size()));
            body += l;
        }
        return out + body;
    }
    // A square of four vertices in the file's plane z = h, normal up in the file's axes, its
    // edges clockwise seen from the front as the level compiler writes them.
    void Square(float h, int side = 0) {
        const int a = Vertex(0, 0, h), b = Vertex(10, 0, h), c = Vertex(10, 10, h), d = Vertex(0, 10, h);
        const int e0 = Edge(a, d), e1 = Edge(d, c), e2 = Edge(c, b), e3 = Edge(b, a);
        Face(Plane({0, 0, 1}, h), side, {e0, e1, e2, e3});
    }
};

struct QuakeBspTest : MeshTest {
    zSTRING authors;
    // Static because the importer takes a plain function pointer, which can't carry the fixture.
    // It outlives a single test, hence the clear in SetUp().
    static inline std::vector<zTQuakeLight> s_lights;
    static void AddLight(zCWorld*, const zTQuakeLight& l) { s_lights.push_back(l); }
    void SetUp() override {
        MeshTest::SetUp();
        authors = zerr.GetFilterAuthors();
        // Lets messages of each author letter through, so that Logged() can find them. The
        // previous filter is put back in TearDown().
        zerr.SetFilterAuthors("ABCDEFGHIJKLMNOPQRSTUVWXYZ");
        s_lights.clear();
        zCFileQuakeBSP::S_SetAddLightFunc(&AddLight);
    }
    void TearDown() override {
        zCFileQuakeBSP::S_SetAddLightFunc(nullptr);
        zerr.SetFilterAuthors(authors);
        MeshTest::TearDown();
    }
    // Returns the mesh even when loading fails, so a test can check what a refused file leaves in
    // it. The caller owns the mesh and wraps it in a tRef.
    zCMesh* Import(const tBsp& bsp, int expect = 1, zCWorld* world = nullptr) {
        Write("MESHES/LEVEL.BSP", bsp.Bytes());
        auto* mesh = new zCMesh;
        zCFileQuakeBSP file;
        EXPECT_EQ(file.LoadQuakeBSP("LEVEL.BSP", mesh, world), expect);
        return mesh;
    }
};

TEST_F(QuakeBspTest, VerticesSwapAndScaleFacesTurnAndTakeMaterialsByOrientation) {
    tBsp bsp;
    // Belongs to no face and shows the conversion alone: (x, y, z) becomes (x, z, y) * 3.4.
    bsp.Vertex(10, 20, 30);
    bsp.Square(5);    // floor: normal (0, 0, 1) in the file
    bsp.Square(8, 1); // the same plane seen from its back side
    const int a = bsp.Vertex(0, 0, 0), b = bsp.Vertex(0, 10, 0), c = bsp.Vertex(0, 10, 10);
    bsp.Face(bsp.Plane({1, 0, 0}, 0), 0, {bsp.Edge(a, b), bsp.Edge(b, c), bsp.Edge(c, a)}); // wall along x
    const int d = bsp.Vertex(0, 0, 0), e = bsp.Vertex(10, 0, 0), f = bsp.Vertex(10, 0, 10);
    bsp.Face(bsp.Plane({0, 1, 0}, 0), 0, {bsp.Edge(d, e), bsp.Edge(e, f), bsp.Edge(f, d)}); // wall along y
    tRef<zCMesh> mesh(Import(bsp));
    EXPECT_EQ(mesh->meshName, "LEVEL.BSP");
    ASSERT_EQ(mesh->numPoly, 4);
    EXPECT_TRUE(mesh->ShareVert(0)->position.IsEqualEps(zVEC3(34, 102, 68)));

    zCPolygon* floor = mesh->SharePoly(0);
    // The main axis of the file's normal picks the material: z gives .BSPMAT2, x .BSPMAT3 and y
    // .BSPMAT1.
    EXPECT_EQ(floor->GetMaterial()->GetName(), ".BSPMAT2");
    EXPECT_TRUE(floor->polyPlane.normal.IsEqualEps(zVEC3(0, 1, 0)));
    EXPECT_FLOAT_EQ(floor->polyPlane.distance, 17.0f);
    // corner k is collected corner n - 1 - k; a surface edge s >= 0 gives the edge's second vertex
    EXPECT_TRUE(floor->vertex[0]->position.IsEqualEps(zVEC3(0, 17, 0)));  // end of edge b-a
    EXPECT_TRUE(floor->vertex[3]->position.IsEqualEps(zVEC3(0, 17, 34))); // end of edge a-d
    // the turned corners face the plane's normal
    zCPolygon check;
    // The polygon's own plane comes from the file, so a second polygon derives one from the
    // corners to test their winding.
    check.SetVertices(floor->vertex[0], floor->vertex[1], floor->vertex[2], 1);
    EXPECT_GT(check.polyPlane.normal * floor->polyPlane.normal, 0.99f);

    zCPolygon* back = mesh->SharePoly(1);
    EXPECT_TRUE(back->polyPlane.normal.IsEqualEps(zVEC3(0, -1, 0)));
    // Side 1 negates both normal and distance of the shared plane.
    EXPECT_FLOAT_EQ(back->polyPlane.distance, -8 * 3.4f);
    EXPECT_EQ(mesh->SharePoly(2)->GetMaterial()->GetName(), ".BSPMAT3");
    EXPECT_EQ(mesh->SharePoly(3)->GetMaterial()->GetName(), ".BSPMAT1");
    const zCOLOR floorColor = floor->GetMaterial()->color;
    EXPECT_EQ(floorColor.red, 128);
    EXPECT_EQ(floorColor.green, 42);
    EXPECT_TRUE(Logged("QBSP: Verts per Poly. Max: 4, Avg: 3.5"));
    EXPECT_TRUE(Logged("QBSP: ... Finished. Verts: "));
}

TEST_F(QuakeBspTest, LongFacesAreCountedButDroppedAndBadEdgeIndicesSkipped) {
    tBsp bsp;
    std::vector<int> ring;
    std::vector<int> v;
    // 22 steps of 0.285 make 6.27, just short of a full turn, so the ring doesn't overlap itself.
    for (int i = 0; i < 22; ++i)
        v.push_back(bsp.Vertex(std::cos(i * 0.285f) * 100, std::sin(i * 0.285f) * 100, 0));
    for (int i = 0; i < 22; ++i)
        ring.push_back(bsp.Edge(v[static_cast<std::size_t>(i)], v[static_cast<std::size_t>((i + 1) % 22)]));
    const int plane = bsp.Plane({0, 0, 1}, 0);
    bsp.Face(plane, 0, ring); // 22 edges
    // a triangle with one surface edge far outside the edge list
    bsp.Face(plane, 0, {ring[0], ring[1], 5000, ring[2]});
    tRef<zCMesh> mesh(Import(bsp));
    ASSERT_EQ(mesh->numPoly, 1);
    EXPECT_EQ(mesh->SharePoly(0)->polyNumVert, 3);
    EXPECT_TRUE(Logged("QBSP: Error: Illegal edgeList index :5000"));
    // The average uses the edge counts stored in the faces: (22 + 4) / 2 = 13. Both the dropped
    // face and the skipped edge are included.
    EXPECT_TRUE(Logged("Max: 22, Avg: 13"));
}

TEST_F(QuakeBspTest, IndicesOutsideTheirListsSkipFacesOrRefuseTheFile) {
    const struct {
        const char* what;
        // Runs after a good square was added: 4 vertices, 4 edges, 4 surface edges and 1 plane.
        // The run 2 + 10, for example, passes the end at 4.
        std::function<void(tBsp&)> spoil;
        int result;
        const char* logged;
    } cases[] = {
        {"plane index", [](tBsp& b) { b.RawFace(900, 0, 3); }, 1, "illegal plane index 900"},
        {"surface edges past their list", [](tBsp& b) { b.RawFace(0, 2, 10); }, 1,
         "surface edges lie outside"},
        {"negative first surface edge", [](tBsp& b) { b.RawFace(0, -5, 3); }, 1, "surface edges lie outside"},
        {"edge vertex",
         [](tBsp& b) {
             const int e = b.Edge(0, 7000);
             b.Face(0, 0, {e, e, e});
         },
         1, "illegal vertex index 7000"},
        {"fewer than three corners", [](tBsp& b) { b.Face(0, 0, {b.Edge(0, 1)}); }, 1,
         "fewer than three corners"},
        {"model faces past the face lump", [](tBsp& b) { b.faceCountOverride = 40; }, 0,
         "outside the face lump"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Two cases expect the same message, so an old log could satisfy the later one.
        log.clear();
        tBsp bsp;
        bsp.Square(0);
        c.spoil(bsp);
        tRef<zCMesh> mesh(Import(bsp, c.result));
        EXPECT_TRUE(Logged(c.logged));
        // A bad face costs just itself, while a bad model face range refuses the whole file and
        // leaves no polygon.
        EXPECT_EQ(mesh->numPoly, c.result ? 1 : 0) << "the good face stays";
    }
}

TEST_F(QuakeBspTest, DamagedFilesAreRefused) {
    tBsp good;
    good.Square(0);
    const std::string bytes = good.Bytes();
    std::string lumpOut = bytes;
    const std::uint32_t huge = 0x7FFFFF00u;
    // Skips the version, three lump entries and the offset of lump 3. The new length is positive
    // even as a signed number, so it has to be compared with the file size.
    std::memcpy(&lumpOut[4 + 8 * 3 + 4], &huge, 4); // vertex lump length
    // finite in the file, past the float range once scaled or in the bounding box
    tBsp scaledVertex = good;
    scaledVertex.Vertex(3e38f, 0, 0);
    tBsp scaledPlane = good;
    scaledPlane.Plane({0, 0, 1}, 3e38f);
    tBsp farApart;
    {
        // Scaled, the ends are near -3.06e38 and 3.06e38 and still fit a float, but their distance
        // of about 6.1e38 doesn't.
        const int a = farApart.Vertex(-9e37f, 0, 0), b = farApart.Vertex(9e37f, 0, 0),
                  c = farApart.Vertex(9e37f, 10, 0);
        farApart.Face(farApart.Plane({0, 0, 1}, 0), 0,
                      {farApart.Edge(a, c), farApart.Edge(c, b), farApart.Edge(b, a)});
    }
    const struct {
        const char* what;
        std::string bytes;
        const char* logged;
    } cases[] = {
        {"a vertex past the range once scaled", scaledVertex.Bytes(), "vertex 4 is no number"},
        {"a plane past the range once scaled", scaledPlane.Bytes(), "plane 1 is no number"},
        {"positions too far apart", farApart.Bytes(), "too far apart for a bounding box"},
        {"cut header", bytes.substr(0, 100), "header cut off"},
        {"lump outside the file", lumpOut, "lump 3 lies outside the file"},
        {"cut file", bytes.substr(0, bytes.size() - 30), "lies outside the file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        log.clear();
        Write("MESHES/LEVEL.BSP", c.bytes);
        tRef<zCMesh> mesh(new zCMesh);
        zCFileQuakeBSP file;
        EXPECT_EQ(file.LoadQuakeBSP("LEVEL.BSP", mesh.get(), nullptr), 0);
        EXPECT_TRUE(Logged(c.logged));
        EXPECT_EQ(mesh->numVert, 0);
    }
    tRef<zCMesh> mesh(new zCMesh);
    zCFileQuakeBSP file;
    EXPECT_EQ(file.LoadQuakeBSP("NOWHERE.BSP", mesh.get(), nullptr), 0);
    EXPECT_TRUE(Logged("cannot be opened"));
}

TEST_F(QuakeBspTest, LightEntitiesBecomeLightsOfTheWorld) {
    const char* text = "{\n"
                       "\"classname\" \"worldspawn\"\n"
                       "\"light\" \"50\"\n"
                       "}\n{\n"
                       "\"classname\" \"light\"\n"
                       "\"origin\" \"10 20 30\"\n"
                       "}\n{\n"
                       "\"classname\" \"light_torch_small\"\n"
                       "\"origin\" \"1 2 3\"\n"
                       "\"light\" \"300\"\n"
                       "}\n{\n"
                       "\"classname\" \"light\"\n"
                       "\"origin\" \"5 5 5\"\n"
                       "}\n";
    zCArray<zTQuakeLight> lights;
    zCFileQuakeBSP::ParseLightEntities(text, lights);
    // The worldspawn's light key doesn't count, since its class is no light. The third light has
    // neither a light key nor a following light to complete it.
    ASSERT_EQ(lights.GetNum(), 2) << "a light whose light key never comes is dropped";
    EXPECT_TRUE(lights[0].position.IsEqualEps(zVEC3(34, 102, 68)));
    EXPECT_FLOAT_EQ(lights[0].range, 884.0f) << "without a light key: 3.4 x 260 when the next light starts";
    EXPECT_TRUE(lights[1].position.IsEqualEps(zVEC3(3.4f, 10.2f, 6.8f)));
    EXPECT_FLOAT_EQ(lights[1].range, 1020.0f);

    tBsp bsp;
    bsp.Square(0);
    bsp.lump[0].assign(text, std::strlen(text) + 1); // with its closing zero
    tRef<zCMesh> without(Import(bsp));
    EXPECT_TRUE(s_lights.empty()) << "no world, no lights";
    alignas(8) char worldStandIn[8] = {};
    // Lights are passed on when the world pointer isn't null. AddLight() ignores that pointer and
    // just collects the light.
    tRef<zCMesh> with(Import(bsp, 1, reinterpret_cast<zCWorld*>(worldStandIn)));
    EXPECT_EQ(s_lights.size(), 2u);
    EXPECT_TRUE(Logged("QBSP: numLights: 2"));
}

TEST_F(QuakeBspTest, ASecondImportWhileTheFirstLivesHasUnnamedMaterials) {
    tBsp bsp;
    bsp.Square(0);
    tRef<zCMesh> first(Import(bsp));
    tRef<zCMesh> second(Import(bsp));
    EXPECT_EQ(first->SharePoly(0)->GetMaterial()->GetName(), ".BSPMAT2");
    // Material names are unique among living objects, and the first mesh still holds .BSPMAT2.
    EXPECT_EQ(second->SharePoly(0)->GetMaterial()->GetName(), "");
    EXPECT_EQ(first->SharePoly(0)->GetMaterial()->refCtr, 1) << "the polygons hold the materials";
    first.reset();
    second.reset();
    EXPECT_EQ(zCMaterial::SearchName(".BSPMAT2"), nullptr) << "nothing is left behind";
}

} // namespace

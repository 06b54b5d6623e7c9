/*
 * Exercises zCPolygon with its vertices and features: building and copying, splitting, clipping to
 * a frustum, hit tests, lighting, texture coordinates and the morph lists. The polygon reaches
 * materials, light maps, the mesh and the camera through interfaces, so small fakes take their
 * place, and the PolyTest fixture installs and removes the material and light map links around
 * each test. Polygons hold raw pointers to vertices owned elsewhere, and they must be destroyed
 * while the links are set, because their destructor gives references back. Clipping takes its
 * planes from whichever FakeCamera is alive.
 */
#include "engine/math/zPolygon.h"

#include "mathtest.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

using mathtest::Near;

// Stand-ins for the classes of later subsystems that the polygon reaches through its links.
class zCMaterial {
public:
    // Counts AddRef less Release, so a missing release shows as a value above the expected one and
    // a double release as one below.
    int refs = 0;
    // 0.9 is the diffuse factor on which the expected camera-space light values further down rest.
    zTMaterialLightInfo info{0, 0.9f, 0};
};
class zCLightMap {
public:
    int refs = 0;
};
class zCMesh {
public:
    // Kept in the order of creation, which lets a test tell the first crossing edge from the
    // second.
    std::vector<std::unique_ptr<zCVertex>> added;
};

namespace {

// One object serves both interfaces; the overloads are told apart by the pointer type.
struct FakeLinks : zCPolyMaterialLink, zCPolyLightMapLink {
    void AddRef(zCMaterial* m) override { ++m->refs; }
    void Release(zCMaterial* m) override { --m->refs; }
    zTMaterialLightInfo GetLightInfo(const zCMaterial* m) override { return m->info; }
    zCVertex* AddVertex(zCMesh* mesh, const zVEC3& p) override {
        mesh->added.push_back(std::make_unique<zCVertex>(p));
        return mesh->added.back().get();
    }
    void AddRef(zCLightMap* l) override { ++l->refs; }
    void Release(zCLightMap* l) override { --l->refs; }
};

// A camera at the origin looking along +z; every plane keeps everything unless set.
struct FakeCamera : zCFrustumSource {
    FakeCamera() {
        // With a zero normal the signed distance of any point is 0 - (-1) = 1, so it lies in front
        // of the plane. A test then overwrites just the planes it needs.
        for (zTPlane& p : planes)
            p = zTPlane(-1, zVEC3(0, 0, 0));
        zCFrustumSource::S_SetActive(this);
    }
    // Without this a pointer to a destroyed camera would stay active into the next test.
    ~FakeCamera() override { zCFrustumSource::S_SetActive(nullptr); }
    const zTPlane& GetFrustumPlane(int i) const override { return planes[i]; }
    // Derived at each call, so a plane changed after construction cannot disagree with its sign
    // bits.
    int GetFrustumSignbits(int i) const override { return planes[i].CalcSignbits(); }
    float GetVertexCamSpaceZ(const zCVertex& v) const override { return v.position.z; }
    zTPlane planes[6];
};

class PolyTest : public ::testing::Test {
protected:
    void SetUp() override {
        zCPolygon::S_SetMaterialLink(&links);
        zCPolygon::S_SetLightMapLink(&links);
        // Begins a new frame for the clipping scratch before each test.
        zCPolygon::PrepareRendering();
    }
    void TearDown() override {
        polys.clear(); // release materials while the links are installed
        zCPolygon::S_SetMaterialLink(nullptr);
        zCPolygon::S_SetLightMapLink(nullptr);
    }
    // Makes a new object at each call, so equal positions still give different vertices. The
    // fixture keeps them until the test ends.
    zCVertex* V(float x, float y, float z) {
        verts.push_back(std::make_unique<zCVertex>(zVEC3(x, y, z)));
        return verts.back().get();
    }
    // Builds a polygon ready for the geometric tests. AllocVerts comes first because SetVertex
    // fills slots that must exist, and CalcNormal last because it reads the corners.
    zCPolygon* Poly(std::initializer_list<zVEC3> corners) {
        polys.push_back(std::make_unique<zCPolygon>());
        zCPolygon* p = polys.back().get();
        p->AllocVerts(static_cast<int>(corners.size()));
        int i = 0;
        for (const zVEC3& c : corners)
            p->SetVertex(i++, V(c.x, c.y, c.z));
        p->CalcNormal();
        return p;
    }
    // Has no corners yet; the caller fills it through SetVertices, AllocVerts, SplitPoly or
    // CopyValuesInto.
    zCPolygon* NewPoly() {
        polys.push_back(std::make_unique<zCPolygon>());
        return polys.back().get();
    }
    FakeLinks links;
    zCMaterial mat; // outlives the polygons, which release it in TearDown
    std::vector<std::unique_ptr<zCVertex>> verts;
    std::vector<std::unique_ptr<zCPolygon>> polys;
};

} // namespace

// ---- construction and corners ----------------------------------------------------------

TEST_F(PolyTest, ConstructionDefaultsAndPools) {
    // Other polygons may be alive in the shared pool, so the test compares with this count and not
    // with zero.
    const std::size_t before = zCPolygon::GetMemPool().GetNumAllocated();
    auto* p = new zCPolygon;
    EXPECT_EQ(zCPolygon::GetMemPool().GetNumAllocated(), before + 1);
    EXPECT_EQ(p->polyNumVert, 0);
    EXPECT_EQ(p->material, nullptr);
    EXPECT_EQ(p->lightmap, nullptr);
    EXPECT_EQ(p->GetFlagBlock(), 0xFFFF10u); // relight bit, no sector
    delete p;
    EXPECT_EQ(zCPolygon::GetMemPool().GetNumAllocated(), before);
    const zCVertFeature f;
    EXPECT_EQ(f.lightStat, zCOLOR(0, 0, 0, 255));
    EXPECT_EQ(f.lightDyn, zCOLOR(0, 0, 0, 255));
    const zCVertex v;
    EXPECT_EQ(v.transformIndex, 0u);
    {
        mathtest::LogCapture log;
        zCPolygon q;
        // A count of 256 is refused as a whole: the polygon stays without corners and the log
        // names the reason.
        q.AllocVerts(256);
        EXPECT_EQ(q.polyNumVert, 0);
        EXPECT_TRUE(log.Contains("corner count out of range"));
    }
}

TEST_F(PolyTest, EveryPolygonStartsACacheLine) {
    // the render pass reads each polygon's first line only: pool elements past one block, array
    // elements and a packed block as a mesh read makes one all keep that
    auto onLine = [](const void* p) { return reinterpret_cast<std::uintptr_t>(p) % 64 == 0; };
    std::vector<zCPolygon*> pooled;
    for (int i = 0; i < 1200; ++i)
        pooled.push_back(new zCPolygon);
    auto* array = new zCPolygon[5];
    // The size of a polygon must be a multiple of 64 for the second and third element to keep the
    // alignment that the block gives the first.
    void* packed = zCMemPoolBase::AllocBytes(3 * sizeof(zCPolygon), alignof(zCPolygon));
    auto* three = static_cast<zCPolygon*>(packed);
    // The global placement form constructs inside the block and takes no element from the pool.
    for (int i = 0; i < 3; ++i)
        ::new (static_cast<void*>(three + i)) zCPolygon();
    for (const zCPolygon* q : pooled)
        EXPECT_TRUE(onLine(q));
    for (int i = 0; i < 5; ++i)
        EXPECT_TRUE(onLine(array + i));
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(onLine(three + i));
    zCPolygon::GetMemPool().PoolAdd(packed, 3, 1); // the pool takes the block over
    // Each element is deleted on its own, although the three came from one allocation; that works
    // because the pool has taken the block over.
    for (int i = 0; i < 3; ++i)
        delete (three + i);
    delete[] array;
    for (zCPolygon* q : pooled)
        delete q;
}

TEST_F(PolyTest, FlagBlockBitLayout) {
    zCPolygon p;
    // The low byte 0xEF is 1110 1111 in binary: bits 0 and 1 give portal type 3, bits 2 and 3 are
    // set, bit 4 (relight) is clear and bits 5 to 7 are set. The sixteen bits above it are the
    // sector index 0xABCD.
    p.SetFlagBlock(0xABCDEF);
    EXPECT_EQ(p.flags.portalType, 3);
    EXPECT_EQ(p.flags.occluder, 1);
    EXPECT_EQ(p.flags.sectorPoly, 1);
    EXPECT_EQ(p.flags.mustRelight, 0);
    EXPECT_EQ(p.flags.portalFacesAway, 1);
    EXPECT_EQ(p.flags.ghostOccluder, 1);
    EXPECT_EQ(p.flags.unlit, 1);
    EXPECT_EQ(p.flags.sectorIndex, 0xABCD);
    EXPECT_EQ(p.GetFlagBlock(), 0xABCDEFu);
}

TEST_F(PolyTest, CalcNormalUsesCornersZeroOneTwo) {
    // (c0 - c1) x (c2 - c1) = (1, 0, 0) x (0, 1, 0) = (0, 0, 1)
    zCPolygon* p = Poly({{1, 0, 5}, {0, 0, 5}, {0, 1, 5}});
    EXPECT_TRUE(Near(p->polyPlane.normal, zVEC3(0, 0, 1)));
    EXPECT_FLOAT_EQ(p->polyPlane.distance, 5);
    // The corners lie on one line, so the cross product is zero and there is no normal to store.
    // The plane set by hand on the next line shows that a failed CalcNormal writes nothing.
    zCPolygon* line = Poly({{0, 0, 0}, {1, 1, 1}, {3, 3, 3}});
    line->polyPlane = zTPlane(7, zVEC3(0, 1, 0));
    EXPECT_EQ(line->CalcNormal(), 0);
    EXPECT_EQ(line->polyPlane.distance, 7); // unchanged
    zCPolygon two;
    EXPECT_EQ(two.CalcNormal(), 0);
}

TEST_F(PolyTest, FeaturesAreOwnCopies) {
    zCPolygon* p = Poly({{0, 0, 0}, {0, 1, 0}, {1, 1, 0}});
    zCVertFeature f;
    f.texu = 0.5f;
    f.lightStat = GFX_RED;
    p->SetFeature(1, f);
    // Changing f after the call must not reach the polygon, since SetFeature copies the values.
    f.texu = 9;
    EXPECT_EQ(p->feature[1]->texu, 0.5f);
    EXPECT_EQ(p->feature[1]->lightStat, GFX_RED);
    p->SetMapping(2, zVEC2(3, 4));
    EXPECT_EQ(p->feature[2]->texu, 3);
    EXPECT_EQ(p->feature[2]->texv, 4);
    p->SetMapping(zVEC2(1, 1), zVEC2(2, 2), zVEC2(3, 3));
    EXPECT_EQ(p->feature[0]->texv, 1);
    EXPECT_EQ(p->feature[1]->texu, 2);
    p->RemoveVerticesAndFeatures();
    EXPECT_EQ(p->polyNumVert, 0);
    EXPECT_EQ(p->vertex, nullptr);
    EXPECT_EQ(p->feature, nullptr);
}

TEST_F(PolyTest, OnlyTheOwnFeatureBlockIsFreed) {
    // Features shared from a block the mesh keeps: the polygon must leave them alone.
    zCVertFeature shared[3];
    {
        zCPolygon p;
        p.AllocVerts(3);
        // Declares that the polygon owns no feature block. Otherwise its destructor could not know
        // that the array above, which lives on the stack, is not its to free.
        p.SetOwnFeatureBlock(nullptr);
        for (int i = 0; i < 3; ++i) {
            p.feature[i] = &shared[i];
            // x = i and y = i * i put the corners at (0, 0), (1, 1) and (2, 4), off a common line,
            // so the flip still finds a normal.
            p.SetVertex(i, V(float(i), float(i * i), 0));
        }
        p.Flip();
    }
    shared[0].texu = 1; // still valid (the sanitizer build checks)
    // A block handed over becomes the polygon's own; after a flip feature[0] is its last entry.
    zCPolygon q;
    q.SetVertices(V(0, 0, 0), V(0, 1, 0), V(1, 0, 0));
    zCVertFeature* block = zCPolygon::S_AllocVertFeatures(3);
    for (int i = 0; i < 3; ++i)
        q.feature[i] = block + i;
    // The start of the block has to be recorded apart from the feature pointers: after the flip
    // feature[0] is block + 2, which is no address to free.
    q.SetOwnFeatureBlock(block);
    EXPECT_EQ(q.GetOwnFeatureBlock(), block);
    q.Flip();
    EXPECT_EQ(q.feature[0], block + 2);
}

TEST_F(PolyTest, SetVerticesFlipAndCopy) {
    zCVertex *a = V(1, 0, 0), *b = V(0, 0, 0), *c = V(0, 1, 0), *d = V(1, 1, 0);
    zCPolygon* quad = NewPoly();
    quad->SetVertices(a, b, c, d);
    EXPECT_EQ(quad->polyNumVert, 4);
    EXPECT_TRUE(Near(quad->polyPlane.normal, zVEC3(0, 0, 1)));
    // Reverses the corners a, b, c, d to d, c, b, a. The normal comes from the first three, so it
    // turns round as well.
    quad->Flip();
    EXPECT_EQ(quad->vertex[0], d);
    EXPECT_EQ(quad->vertex[3], a);
    EXPECT_TRUE(Near(quad->polyPlane.normal, zVEC3(0, 0, -1)));

    quad->SetMaterial(&mat);
    quad->feature[0]->texu = 0.25f;
    quad->flags.sectorPoly = 1;
    quad->flags.sectorIndex = 12;
    zCPolygon* copy = NewPoly();
    // Vertices are shared with the source, features are copied, and the material gains a
    // reference, from 1 to 2.
    quad->CopyValuesInto(copy);
    EXPECT_EQ(mat.refs, 2);
    EXPECT_EQ(copy->material, &mat);
    EXPECT_EQ(copy->polyNumVert, 4);
    EXPECT_EQ(copy->vertex[0], d);
    EXPECT_NE(copy->feature[0], quad->feature[0]); // a block of its own
    EXPECT_EQ(copy->feature[0]->texu, 0.25f);
    EXPECT_EQ(copy->GetFlagBlock(), quad->GetFlagBlock());
    EXPECT_EQ(copy->polyPlane.normal, quad->polyPlane.normal);
    polys.pop_back(); // the copy dies: its reference goes
    EXPECT_EQ(mat.refs, 1);
    quad->SetMaterial(nullptr);
    EXPECT_EQ(mat.refs, 0);
}

TEST_F(PolyTest, MaterialAndLightmapReferencesAreCounted) {
    // Declared outside the inner scope, so that they are still there when the polygon's destructor
    // releases them.
    zCMaterial m1, m2;
    zCLightMap lm;
    {
        zCPolygon p;
        p.SetMaterial(&m1);
        p.SetMaterial(&m1); // the same again: no extra reference
        EXPECT_EQ(m1.refs, 1);
        p.SetMaterial(&m2);
        EXPECT_EQ(m1.refs, 0);
        EXPECT_EQ(m2.refs, 1);
        p.SetLightmap(&lm);
        EXPECT_EQ(lm.refs, 1);
    }
    EXPECT_EQ(m2.refs, 0); // the destructor releases both
    EXPECT_EQ(lm.refs, 0);
}

// ---- measures and topology -------------------------------------------------------------

TEST_F(PolyTest, Measures) {
    zCPolygon* p = Poly({{0, 0, 0}, {0, 3, 0}, {2, 3, 0}, {2, 0, 0}});
    EXPECT_TRUE(Near(p->GetCenter(), zVEC3(1, 1.5f, 0)));
    const zTBBox3D b = p->GetBBox3D();
    EXPECT_EQ(b.mins, zVEC3(0, 0, 0));
    EXPECT_EQ(b.maxs, zVEC3(2, 3, 0));
    EXPECT_FLOAT_EQ(p->GetArea(), 6);
    EXPECT_FLOAT_EQ(p->GetLongestEdgeLen(), 3);
    EXPECT_FLOAT_EQ(Poly({{0, 0, 0}, {4, 0, 0}, {0, 3, 0}})->GetLongestEdgeLen(), 5); // the closing edge
}

TEST_F(PolyTest, TopologyByVertexObjects) {
    zCVertex *a = V(0, 0, 0), *b = V(0, 1, 0), *c = V(1, 1, 0), *d = V(1, 0, 0);
    zCPolygon* p = NewPoly();
    p->SetVertices(a, b, c);
    zCPolygon* q = NewPoly();
    // Listed as a, c, d, q runs the common edge from a to c while p closes from c to a, which is
    // how two neighbours with the same winding meet.
    q->SetVertices(a, c, d);
    zCVertex twin(a->position); // same place, other object
    EXPECT_TRUE(p->VertPartOfPoly(a));
    EXPECT_FALSE(p->VertPartOfPoly(&twin));
    EXPECT_TRUE(p->EdgePartOfPoly(a, b));
    EXPECT_TRUE(p->EdgePartOfPoly(c, a)); // wraps from the last corner to the first
    EXPECT_FALSE(p->EdgePartOfPoly(b, a));
    EXPECT_TRUE(p->IsNeighbourOf(q)); // a-c in p, c-a in q
    zCPolygon* r = NewPoly();
    // Shares the single corner b with p, and one common corner makes no neighbour.
    r->SetVertices(b, d, V(5, 5, 5));
    EXPECT_FALSE(p->IsNeighbourOf(r));
}

TEST_F(PolyTest, ClassifyPlaneTable) {
    const zTPlane plane(0, zVEC3(0, 1, 0));
    struct Case {
        // Heights of the corners; the plane is y = 0, so they are also the signed distances.
        float y0, y1, y2;
        // The build variant counts a corner within 0.5 as on the plane: heights 0.2 and -0.4 span
        // the plane for ClassifyPlane but lie on it for the build. A corner at 0.6 is enough for
        // "in front" in both.
        zTPlaneClass expect, build;
    } cases[] = {
        {0, 0.0005f, -0.0005f, zPLANE_ONPLANE, zPLANE_ONPLANE},
        {0, 1, 2, zPLANE_INFRONT, zPLANE_INFRONT},
        {0, -1, 0, zPLANE_BEHIND, zPLANE_BEHIND},
        {1, -1, 0, zPLANE_SPANNING, zPLANE_SPANNING},
        {0.2f, -0.4f, 0, zPLANE_SPANNING, zPLANE_ONPLANE}, // within 0.5 for the build variant
        {0.6f, 0.002f, 0, zPLANE_INFRONT, zPLANE_INFRONT},
    };
    for (const Case& c : cases) {
        // x and z alone already form a triangle, so no choice of heights can collapse it.
        zCPolygon* p = Poly({{0, c.y0, 0}, {1, c.y1, 0}, {0, c.y2, 1}});
        EXPECT_EQ(p->ClassifyPlane(plane), c.expect) << c.y0 << " " << c.y1 << " " << c.y2;
        EXPECT_EQ(p->ClassifyPlaneBSPBuild(plane), c.build) << c.y0 << " " << c.y1 << " " << c.y2;
    }
}

// ---- splitting -------------------------------------------------------------------------

TEST_F(PolyTest, SplitPolyCutsCrossingEdgesOnly) {
    zCPolygon* sq = Poly({{0, 0, 0}, {0, 10, 0}, {10, 10, 0}, {10, 0, 0}});
    sq->feature[1]->texv = 1;
    sq->feature[2]->texu = 1;
    sq->feature[2]->texv = 1;
    sq->feature[1]->normal = zVEC3(0, 0, 1);
    sq->feature[2]->normal = zVEC3(1, 0, 0);
    sq->feature[2]->lightStat = zCOLOR(200, 100, 50, 255);
    sq->SetMaterial(&mat);
    sq->flags.sectorIndex = 3;
    // Kept to show that the pieces reuse the old corner objects and that the source still has them
    // after the split.
    zCVertex* const original[4] = {sq->vertex[0], sq->vertex[1], sq->vertex[2], sq->vertex[3]};
    zCMesh mesh;
    zCPolygon *front = NewPoly(), *back = NewPoly();
    // x = 5 is crossed by the edges from corner 1 to 2 and from 3 to 0. Walking the corners in
    // order, the top cut is made first. Both cuts go to front and back, so each piece has two old
    // corners and two new ones.
    sq->SplitPoly(zTPlane(5, zVEC3(1, 0, 0)), front, back, &mesh);

    ASSERT_EQ(mesh.added.size(), 2u); // one new vertex per crossing edge, entered into the mesh
    zCVertex* top = mesh.added[0].get();
    zCVertex* bottom = mesh.added[1].get();
    EXPECT_TRUE(Near(top->position, zVEC3(5, 10, 0)));
    EXPECT_TRUE(Near(bottom->position, zVEC3(5, 0, 0)));
    ASSERT_EQ(front->polyNumVert, 4);
    ASSERT_EQ(back->polyNumVert, 4);
    zCVertex* const expectFront[4] = {top, original[2], original[3], bottom};
    zCVertex* const expectBack[4] = {original[0], original[1], top, bottom};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(front->vertex[i], expectFront[i]) << i;
        EXPECT_EQ(back->vertex[i], expectBack[i]) << i;
    }
    // Interpolated features of the new top vertex, in both pieces, owned by each.
    const zCVertFeature& ft = *front->feature[0];
    // The cut is halfway from corner 1 to 2: texu is (0 + 1) / 2 = 0.5 and red (0 + 200) / 2 =
    // 100. The normals average to (0.5, 0, 0.5), which is shorter than 1 and has to be brought
    // back to unit length.
    EXPECT_FLOAT_EQ(ft.texu, 0.5f);
    EXPECT_FLOAT_EQ(ft.texv, 1);
    EXPECT_EQ(ft.lightStat, zCOLOR(100, 50, 25, 255));
    EXPECT_TRUE(Near(ft.normal, zVEC3(0.70710677f, 0, 0.70710677f)));
    EXPECT_EQ(back->feature[2]->texu, 0.5f);
    EXPECT_NE(back->feature[2], front->feature[0]);
    // Plane, material, flags go to both; the source is untouched.
    EXPECT_EQ(mat.refs, 3);
    EXPECT_EQ(front->flags.sectorIndex, 3);
    EXPECT_EQ(back->polyPlane.normal, sq->polyPlane.normal);
    ASSERT_EQ(sq->polyNumVert, 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(sq->vertex[i], original[i]);
}

TEST_F(PolyTest, SplitPolyKeepsCornersOnThePlaneInBoth) {
    // A diamond whose top and bottom corners lie on the plane x = 5 (one within tolerance).
    zCPolygon* dia = Poly({{5, 0, 0}, {0, 5, 0}, {5.0005f, 10, 0}, {10, 5, 0}});
    zCMesh mesh;
    zCPolygon *front = NewPoly(), *back = NewPoly();
    // Corners within the tolerance of the plane go to both pieces as they are, the one at 5.0005
    // included, so no edge needs a cut and the mesh gains nothing.
    dia->SplitPoly(zTPlane(5, zVEC3(1, 0, 0)), front, back, &mesh);
    EXPECT_TRUE(mesh.added.empty());
    ASSERT_EQ(front->polyNumVert, 3);
    ASSERT_EQ(back->polyNumVert, 3);
    EXPECT_EQ(front->vertex[0], dia->vertex[0]);
    EXPECT_EQ(front->vertex[1], dia->vertex[2]);
    EXPECT_EQ(front->vertex[2], dia->vertex[3]);
    EXPECT_EQ(back->vertex[0], dia->vertex[0]);
    EXPECT_EQ(back->vertex[1], dia->vertex[1]);
    EXPECT_EQ(back->vertex[2], dia->vertex[2]);
    // Without a mesh the new vertices come from the pool and belong to the caller.
    zCPolygon* tri = Poly({{0, 0, 0}, {10, 0, 0}, {0, 10, 0}});
    zCPolygon* onlyFront = NewPoly();
    // A null back piece means that side is dropped. The cuts fall at (5, 0) and (5, 5), before and
    // after the old corner (10, 0).
    tri->SplitPoly(zTPlane(5, zVEC3(1, 0, 0)), onlyFront, nullptr, nullptr);
    ASSERT_EQ(onlyFront->polyNumVert, 3);
    // Just corners 0 and 2 are new. Corner 1 already belongs to verts, and adopting it again would
    // delete it twice.
    verts.emplace_back(onlyFront->vertex[0]); // adopted for cleanup
    verts.emplace_back(onlyFront->vertex[2]);
    EXPECT_TRUE(Near(onlyFront->vertex[0]->position, zVEC3(5, 0, 0)));
    EXPECT_EQ(onlyFront->vertex[1], tri->vertex[1]);
    EXPECT_TRUE(Near(onlyFront->vertex[2]->position, zVEC3(5, 5, 0)));
}

// ---- frustum clipping ------------------------------------------------------------------

TEST_F(PolyTest, ClipToFrustumAgainstOnePlane) {
    FakeCamera cam;
    cam.planes[0] = zTPlane(0, zVEC3(1, 0, 0)); // keeps x >= 0
    struct Case {
        std::vector<zVEC3> corners;
        int result;
        std::vector<zVEC3> clipped; // empty: the polygon's own corners
        const char* what;
    } cases[] = {
        {{{1, 0, 0}, {2, 0, 0}, {2, 2, 0}}, 1, {}, "inside"},
        {{{-1, 0, 0}, {-2, 0, 0}, {-2, 2, 0}}, 0, {}, "outside"},
        {{{-2, 0, 0}, {2, 0, 0}, {2, 4, 0}}, 1, {{0, 0, 0}, {2, 0, 0}, {2, 4, 0}, {0, 2, 0}}, "crossing"},
        {{{0, 0, 0}, {2, 0, 0}, {-2, 2, 0}}, 1, {{0, 0, 0}, {2, 0, 0}, {0, 1, 0}}, "a corner on the plane"},
        {{{0, 0, 0}, {0, 2, 0}, {-2, 1, 0}}, 0, {{0, 0, 0}, {0, 2, 0}}, "an edge on the plane"},
    };
    for (const Case& c : cases) {
        zCPolygon* p = NewPoly();
        p->AllocVerts(static_cast<int>(c.corners.size()));
        for (int i = 0; i < p->polyNumVert; ++i)
            p->SetVertex(i, V(c.corners[i].x, c.corners[i].y, c.corners[i].z));
        EXPECT_EQ(p->ClipToFrustum(1), c.result) << c.what;
        // An empty list with result 0 goes to the other branch, where it demands that no corner is
        // left. Two corners left on the plane also make result 0, as they enclose no area.
        if (c.clipped.empty() && c.result) {
            EXPECT_EQ(p->clipVert, p->vertex) << c.what;
            EXPECT_EQ(p->numClipVert, p->polyNumVert);
        } else {
            ASSERT_EQ(p->numClipVert, static_cast<int>(c.clipped.size())) << c.what;
            for (int i = 0; i < p->numClipVert; ++i)
                EXPECT_TRUE(Near(p->clipVert[i]->position, c.clipped[i])) << c.what << i;
        }
    }
    // A corner on the plane is the polygon's own vertex, not a copy.
    zCPolygon* on = Poly({{0, 0, 0}, {2, 0, 0}, {-2, 2, 0}});
    ASSERT_TRUE(on->ClipToFrustum(1));
    EXPECT_EQ(on->clipVert[0], on->vertex[0]);
    EXPECT_EQ(on->clipVert[1], on->vertex[1]);
    // The cut at (0, 1, 0) is a scratch vertex and has to start with the index of a newly
    // constructed one.
    EXPECT_EQ(on->clipVert[2]->transformIndex, 0u);
}

TEST_F(PolyTest, ClipToFrustumMaskFeaturesAndUnclip) {
    FakeCamera cam;
    cam.planes[0] = zTPlane(0, zVEC3(1, 0, 0));   // x >= 0
    cam.planes[3] = zTPlane(-1, zVEC3(0, -1, 0)); // y <= 1
    zCPolygon* p = Poly({{-2, 0, 0}, {2, 0, 0}, {2, 2, 0}, {-2, 2, 0}});
    p->feature[0]->texu = 0;
    p->feature[1]->texu = 1;
    p->feature[0]->lightDyn = zCOLOR(0, 0, 0, 255);
    p->feature[1]->lightDyn = zCOLOR(200, 100, 0, 255);
    // Only the planes in the mask count.
    EXPECT_EQ(p->ClipToFrustum(1 << 1), 1);
    EXPECT_EQ(p->clipVert, p->vertex);
    // The mask is 9, bits 0 and 3. Plane 0 cuts x from -2..2 to 0..2, and plane 3 cuts y from 0..2
    // to 0..1.
    EXPECT_EQ(p->ClipToFrustum(1 | 1 << 3), 1);
    ASSERT_EQ(p->numClipVert, 4);
    const zVEC3 expect[4] = {{0, 0, 0}, {2, 0, 0}, {2, 1, 0}, {0, 1, 0}};
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(Near(p->clipVert[i]->position, expect[i])) << i;
    // The cut at x = 0 lies halfway between corners 0 and 1, hence half of each feature
    // difference.
    EXPECT_FLOAT_EQ(p->clipFeat[0]->texu, 0.5f);
    EXPECT_EQ(p->clipFeat[0]->lightDyn, zCOLOR(100, 50, 0, 255));
    // An uncut corner keeps the polygon's own feature; no copy is made for it.
    EXPECT_EQ(p->clipFeat[1], p->feature[1]);
    // The occluder form clips positions only.
    EXPECT_EQ(p->ClipToFrustum_Occluder(1 | 1 << 3), 1);
    EXPECT_EQ(p->numClipVert, 4);
    EXPECT_EQ(p->clipFeat, nullptr);
    p->Unclip();
    EXPECT_EQ(p->clipVert, p->vertex);
    EXPECT_EQ(p->clipFeat, p->feature);
    EXPECT_EQ(p->numClipVert, 4);
}

TEST_F(PolyTest, ClipWithoutCameraLeavesThePolygonWhole) {
    zCPolygon* p = Poly({{-2, 0, 0}, {2, 0, 0}, {2, 2, 0}});
    // 63 asks for all six planes, but with no camera active there is nothing to clip against.
    EXPECT_EQ(p->ClipToFrustum(63), 1);
    EXPECT_EQ(p->clipVert, p->vertex);
}

TEST_F(PolyTest, ClipScratchSurvivesManyPolygonsInOneFrame) {
    FakeCamera cam;
    cam.planes[0] = zTPlane(0, zVEC3(1, 0, 0));
    std::vector<zCPolygon*> list;
    // Each triangle loses its corner at x = -2 and gets two cuts, so the list needs 6000 cut
    // vertices before any position is checked.
    for (int i = 0; i < 3000; ++i)
        list.push_back(Poly({{-2, float(i), 0}, {2, float(i), 0}, {2, i + 2.f, 0}}));
    for (zCPolygon* p : list)
        ASSERT_EQ(p->ClipToFrustum(1), 1);
    // Earlier results stay intact while later polygons take more scratch blocks.
    for (int i = 0; i < 3000; ++i) {
        ASSERT_EQ(list[i]->numClipVert, 4);
        EXPECT_TRUE(Near(list[i]->clipVert[0]->position, zVEC3(0, float(i), 0))) << i;
    }
    // After the many scratch blocks of one frame, a new frame has to clip as before.
    zCPolygon::PrepareRendering();
    EXPECT_EQ(list[0]->ClipToFrustum(1), 1);
}

// ---- hit tests -------------------------------------------------------------------------

TEST_F(PolyTest, RayHitsTheFrontSideWithinTheSegment) {
    // Triangle in z = 0 whose plane normal is (0, 0, 1).
    zCPolygon* p = Poly({{10, 0, 0}, {0, 0, 0}, {0, 10, 0}});
    ASSERT_TRUE(Near(p->polyPlane.normal, zVEC3(0, 0, 1)));
    struct Case {
        // ray is the whole segment and not a unit direction, so t is the fraction of its length:
        // from z = 5 with -10 the plane is met at 0.5. With -4 it would take t = 1.25, past the
        // end, and with -5 t is exactly 1, which still counts.
        zVEC3 start, ray;
        int front, twoSided;
        float t;
    } cases[] = {
        {{2, 2, 5}, {0, 0, -10}, 1, 1, 0.5f}, // from the front
        {{2, 2, -5}, {0, 0, 10}, 0, 1, 0.5f}, // from the back
        {{2, 2, 5}, {0, 0, -4}, 0, 0, 0},     // ends short of the plane
        {{2, 2, 5}, {0, 0, -5}, 1, 1, 1},     // ends on it
        {{8, 8, 5}, {0, 0, -10}, 0, 0, 0},    // beside the triangle
        {{5, 5, 5}, {0, 0, -10}, 1, 1, 0.5f}, // on the slanted edge
        {{0, 0, 5}, {0, 0, -10}, 1, 1, 0.5f}, // on a corner
        {{2, 2, 5}, {1, 0, 0}, 0, 0, 0},      // parallel
    };
    for (const Case& c : cases) {
        zVEC3 hit;
        float t = -1;
        EXPECT_EQ(p->CheckRayPolyIntersection(c.start, c.ray, hit, t), c.front)
            << c.start.GetString().ToChar();
        // hit and t are compared when there is a hit; for a miss the test leaves their values
        // open.
        if (c.front) {
            EXPECT_FLOAT_EQ(t, c.t);
            EXPECT_TRUE(Near(hit, c.start + c.ray * c.t));
        }
        EXPECT_EQ(p->CheckRayPolyIntersection2Sided(c.start, c.ray, hit, t), c.twoSided)
            << c.start.GetString().ToChar();
    }
}

// The edge test one edge at a time: the sign of ((b - a) x (p - a)) . n counts when its square
// passes 1e-12 of |e|^2 |w|^2; inside when no two counted edges disagree.
static bool PlainPointInPolygon(const zCPolygon& poly, const zVEC3& p) {
    bool pos = false, neg = false;
    for (int i = 0; i < poly.polyNumVert; ++i) {
        // Edge i runs from the previous corner to corner i; for i = 0 that is the last corner,
        // which closes the outline.
        const zVEC3 a = poly.vertex[(i + poly.polyNumVert - 1) % poly.polyNumVert]->position;
        const zVEC3 e = poly.vertex[i]->position - a, w = p - a;
        const float c = (e ^ w) * poly.polyPlane.normal;
        // Scaled by both lengths, so the bound is on the sine of the angle, about 1e-6, whatever
        // the size of the polygon. A point on a corner has w = 0 and does not count for that edge.
        const bool counts = c * c > 1e-12f * (e.Length2() * w.Length2());
        pos = pos || (c > 0 && counts);
        neg = neg || (c < 0 && counts);
    }
    // The signs have to agree, but neither sign is demanded, so either winding works.
    return !(pos && neg);
}

TEST_F(PolyTest, RaysThroughPolygonsOfThreeToNineCornersMeetThemWithinTheirEdges) {
    // Slanted, irregular polygons of 3 to 9 corners (the quads and triangles take one path, the
    // others another), hit by rays on a grid that passes through corners and along edges.
    for (int n = 3; n <= 9; ++n) {
        std::vector<zVEC3> corners;
        for (int i = 0; i < n; ++i) {
            const float a = 6.2831853f * float(i) / float(n) + 0.3f;
            const float r = 8.0f + float(i % 3);
            // Whole-number corners fall exactly on the half-unit ray grid, so that some rays do
            // pass through corners.
            const float x = std::round(r * std::cos(a)), z = std::round(r * std::sin(a));
            corners.push_back({x, 0.25f * x + 0.1f * z, z});
        }
        polys.push_back(std::make_unique<zCPolygon>());
        zCPolygon* p = polys.back().get();
        p->AllocVerts(n);
        for (int i = 0; i < n; ++i)
            p->SetVertex(i, V(corners[i].x, corners[i].y, corners[i].z));
        p->CalcNormal();
        if (p->polyPlane.normal.y < 0) { // face the rays
            // The one-sided test rejects rays from behind, so the winding is reversed to turn the
            // normal up, and the plane is computed again from the new order.
            for (int i = 0; i < n; ++i)
                p->SetVertex(i, V(corners[n - 1 - i].x, corners[n - 1 - i].y, corners[n - 1 - i].z));
            p->CalcNormal();
        }
        int hits = 0;
        // Steps of 0.5 are exact in float, so each loop takes 49 steps and together they shoot
        // 2401 rays.
        for (float x = -12; x <= 12; x += 0.5f)
            for (float z = -12; z <= 12; z += 0.5f) {
                // On this grid the polygon's plane stays within about 4.2 of y = 0, so a ray from
                // 50 to -50 crosses it and the expected value needs no check of the range of t.
                const zVEC3 start(x, 50, z), ray(0, -100, 0);
                zVEC3 hit;
                float t = 0;
                const int got = p->CheckRayPolyIntersection(start, ray, hit, t);
                const float tt =
                    (p->polyPlane.distance - p->polyPlane.normal * start) / (p->polyPlane.normal * ray);
                const int want = PlainPointInPolygon(*p, start + ray * tt) ? 1 : 0;
                ASSERT_EQ(got, want) << n << " corners, ray at " << x << " " << z;
                hits += got;
            }
        EXPECT_GT(hits, 100) << n; // the grid reaches well inside
        EXPECT_LT(hits, 49 * 49) << n;
    }
}

TEST_F(PolyTest, BoxAndSphereAgainstAPolygon) {
    zCPolygon* p = Poly({{10, 0, 0}, {0, 0, 0}, {0, 10, 0}});
    // h is half the side. Around (6, 6, 0) with 0.5 the nearest corner is (5.5, 5.5), sum 11, past
    // the edge x + y = 10, although x and y lie within the triangle's bounds. Around 4.5 the
    // nearest corner is (4, 4), sum 8, which is inside.
    auto box = [](zVEC3 c, float h) {
        zTBBox3D b;
        b.mins = c - zVEC3(h, h, h);
        b.maxs = c + zVEC3(h, h, h);
        return b;
    };
    struct BoxCase {
        zTBBox3D b;
        int expect;
        const char* what;
    } boxes[] = {
        {box({3, 3, 0}, 20), 1, "box around the polygon"},
        {box({2, 2, 1.5f}, 0.5f), 0, "above"},
        {box({2, 2, 1}, 1), 1, "touching the plane"},
        {box({6, 6, 0}, 0.5f), 0, "beyond the slanted edge (edge axis separates)"},
        {box({4.5f, 4.5f, 0}, 0.5f), 1, "at the slanted edge"},
        {box({-2, 5, 0}, 1), 0, "beside the left edge"},
    };
    for (const BoxCase& c : boxes)
        EXPECT_EQ(p->CheckBBoxPolyIntersection(c.b), c.expect) << c.what;

    // The centre (6, 6, 0) is 2 / sqrt(2) = 1.414 from the slanted edge, and (-1, -1, 0) is as far
    // from the corner at the origin, so radius 1.5 reaches and 1.4 does not.
    struct SphereCase {
        zVEC3 c;
        float r;
        int expect;
    } spheres[] = {
        {{2, 2, 0.9f}, 1, 1}, {{2, 2, 1.1f}, 1, 0},   {{6, 6, 0}, 1.5f, 1},
        {{6, 6, 0}, 1.4f, 0}, {{-1, -1, 0}, 1.5f, 1}, {{-1, -1, 0}, 1.4f, 0},
    };
    for (const SphereCase& c : spheres) {
        zTBSphere3D s;
        s.center = c.c;
        s.radius = c.r;
        EXPECT_EQ(p->CheckBSpherePolyIntersection(s), c.expect) << c.c.GetString().ToChar() << c.r;
    }
}

TEST_F(PolyTest, PolygonAgainstPolygon) {
    zCPolygon* flat = Poly({{0, 0, 0}, {0, 0, 10}, {10, 0, 10}, {10, 0, 0}});
    zCPolygon* crossing = Poly({{5, -5, 5}, {5, 5, 5}, {6, 5, 5}});
    zCPolygon* above = Poly({{2, 3, 2}, {2, 3, 8}, {8, 3, 8}, {8, 3, 2}});
    zCPolygon* neighbour = Poly({{10, 0, 0}, {10, 0, 10}, {20, 0, 10}, {20, 0, 0}});
    zCPolygon* far = Poly({{30, 5, 0}, {30, 5, 10}, {40, 5, 10}});
    EXPECT_TRUE(flat->IsIntersecting(crossing));
    EXPECT_TRUE(crossing->IsIntersecting(flat));
    EXPECT_FALSE(flat->IsIntersecting(above));
    const zVEC3 down(0, -1, 0);
    // Seen along y, above covers x 2..8 and z 2..8 within flat's 0..10, so the two overlap in
    // projection although they are 3 apart.
    EXPECT_TRUE(flat->IsIntersectingProjection(above, down));
    EXPECT_FALSE(flat->IsIntersectingProjection(neighbour, down)); // sharing an edge is no overlap
    EXPECT_FALSE(flat->IsIntersectingProjection(far, down));
    // A zero direction defines no projection, so the answer is no.
    EXPECT_FALSE(flat->IsIntersectingProjection(above, zVEC3(0, 0, 0)));
}

// ---- lighting --------------------------------------------------------------------------

TEST_F(PolyTest, LightDynCamSpaceFollowsTheFormula) {
    FakeCamera cam; // depth = z
    zCPolygon* p = Poly({{0, 0, 100}, {0, 100, 500}, {100, 0, 1200}, {50, 0, 100}});
    // Set by hand, since the corners at depths 100 to 1200 do not lie in one plane.
    p->polyPlane = zTPlane(-100, zVEC3(0, 0, -1)); // faces the camera
    for (int i = 0; i < 4; ++i)
        p->feature[i]->lightDyn = zCOLOR(10, 20, 30, 40);
    p->feature[3]->lightDyn = zCOLOR(250, 0, 0, 40);
    p->SetMaterial(&mat); // diffuse 0.9, offset 0
    // Points the clipped corners and features at the polygon's own before they are lit.
    p->Unclip();
    // The falloff goes by depth and not by distance: corner 1 is 509.9 away but gets 1 - 500 /
    // 1000 = 0.5. k is added to red, green and blue, and alpha stays.
    p->LightDynCamSpace(zVEC3(0, 0, 0), 1000);
    // z 100: s = 1 * 0.9 * 0.9 = 0.81, k = round(206.55) = 207
    EXPECT_EQ(p->feature[0]->lightDyn, zCOLOR(217, 227, 237, 40));
    // z 500: s = 1 * 0.9 * 0.5 = 0.45, k = round(114.75) = 115
    EXPECT_EQ(p->feature[1]->lightDyn, zCOLOR(125, 135, 145, 40));
    // z 1200 lies beyond the range
    EXPECT_EQ(p->feature[2]->lightDyn, zCOLOR(10, 20, 30, 40));
    // channels clamp at 255
    EXPECT_EQ(p->feature[3]->lightDyn, zCOLOR(255, 207, 207, 40));

    // Range below 50 and a missing material do nothing; a smoothing material uses the corner
    // normal (here facing away: no light), a light offset adds to s.
    p->SetLightDyn(zCOLOR(0, 0, 0, 255));
    p->LightDynCamSpace(zVEC3(0, 0, 0), 49);
    EXPECT_EQ(p->feature[0]->lightDyn, zCOLOR(0, 0, 0, 255));
    // The material data is read anew at each call, so changes to mat.info take effect without
    // another SetMaterial.
    mat.info.smooth = 1;
    p->feature[0]->normal = zVEC3(0, 0, 1);
    p->LightDynCamSpace(zVEC3(0, 0, 0), 1000);
    EXPECT_EQ(p->feature[0]->lightDyn, zCOLOR(0, 0, 0, 255));
    mat.info.lightOffset = 0.1f;
    p->LightDynCamSpace(zVEC3(0, 0, 0), 1000);
    EXPECT_EQ(p->feature[0]->lightDyn, zCOLOR(0, 0, 0, 255)); // -0.81 + 0.1 stays below 0
    mat.info.smooth = 0;
    // The calls since the reset added nothing, so the channels still start at 0 and end at k
    // itself.
    p->LightDynCamSpace(zVEC3(0, 0, 0), 1000); // 0.81 + 0.1 = 0.91: round(232.05)
    EXPECT_EQ(p->feature[0]->lightDyn, zCOLOR(232, 232, 232, 255));
    zCPolygon* bare = Poly({{0, 0, 100}, {0, 1, 100}, {1, 0, 100}});
    bare->Unclip();
    bare->LightDynCamSpace(zVEC3(0, 0, 0), 1000);
    EXPECT_EQ(bare->feature[0]->lightDyn, zCOLOR(0, 0, 0, 255));
}

TEST_F(PolyTest, LightPolyListShadesCornersByDistanceAndAngle) {
    zCPolygon* p = Poly({{0, 0, 0}, {0, 0, 300}, {300, 0, 0}});
    // The corner order would give a normal pointing down, away from the light, so the plane is set
    // by hand to face up.
    p->polyPlane = zTPlane(0, zVEC3(0, 1, 0));
    zCArray<zTPolyLight> lights;
    zTPolyLight l;
    l.position = zVEC3(0, 100, 0);
    l.color = zCOLOR(255, 128, 0, 255);
    l.range = 200;
    lights.InsertEnd(l);
    zCPolygon* list[] = {p};
    // A null matrix leaves the light positions as they are. Corner 0 is 100 from the light, half
    // its range; corner 1 is sqrt(300 * 300 + 100 * 100) = 316 away, past the 200.
    zCPolygon::LightPolyList(lights, list, 1, nullptr);
    // dist 100: a = 0.5, c = 1, no material: s = 0.8 * 0.5 = 0.4, k = 102
    EXPECT_EQ(p->feature[0]->lightDyn, zCOLOR(101, 51, 0, 255)); // 102 * 255 / 256, 102 * 128 / 256
    EXPECT_EQ(p->feature[1]->lightDyn, zCOLOR(0, 0, 0, 255));    // out of range
    // The light position goes through the matrix.
    p->SetLightDyn(zCOLOR(0, 0, 0, 255));
    // Moved up by the matrix, the light at the origin ends at (0, 100, 0) and has to give the same
    // colour as before.
    lights[0].position = zVEC3(0, 0, 0);
    const zMAT4 up = Alg_Translation3D(zVEC3(0, 100, 0));
    zCPolygon::LightPolyList(lights, list, 1, &up);
    EXPECT_EQ(p->feature[0]->lightDyn, zCOLOR(101, 51, 0, 255));
}

TEST_F(PolyTest, LightColourSetters) {
    zCPolygon* p = Poly({{0, 0, 0}, {0, 1, 0}, {1, 0, 0}});
    p->SetStaticLight(zCOLOR(10, 20, 30, 40));
    p->SetLightStatAlpha(99);
    EXPECT_EQ(p->feature[2]->lightStat, zCOLOR(10, 20, 30, 99));
    p->ResetLightDynToLightStat();
    EXPECT_EQ(p->feature[1]->lightDyn, zCOLOR(10, 20, 30, 99));
    // Red stops at 255 instead of wrapping at 260, and the alpha of the added colour is ignored.
    p->AddToLightDyn(zCOLOR(250, 1, 1, 7));
    EXPECT_EQ(p->feature[0]->lightDyn, zCOLOR(255, 21, 31, 99));
    p->SetLightDyn(GFX_BLUE);
    EXPECT_EQ(p->feature[0]->lightDyn, GFX_BLUE);
    p->ResetStaticLight();
    EXPECT_EQ(p->feature[0]->lightStat, zCOLOR(0, 0, 0, 255));
}

TEST_F(PolyTest, StaticLightAtAPoint) {
    zCPolygon* p = Poly({{0, 0, 0}, {0, 9, 0}, {9, 0, 0}});
    p->feature[0]->lightStat = zCOLOR(255, 0, 0, 255);
    p->feature[1]->lightStat = zCOLOR(0, 255, 0, 255);
    p->feature[2]->lightStat = zCOLOR(0, 0, 255, 255);
    EXPECT_TRUE(Near(p->GetLightStatAtPos(zVEC3(0, 0, 0)), zVEC3(255, 0, 0), 1e-3f));
    // (3, 3, 0) is the centroid, so each corner weighs one third and each channel is 255 / 3 = 85.
    EXPECT_TRUE(Near(p->GetLightStatAtPos(zVEC3(3, 3, 0)), zVEC3(85, 85, 85), 1e-3f));
    EXPECT_TRUE(Near(p->GetLightStatAtPos(zVEC3(0, 4.5f, 0)), zVEC3(127.5f, 127.5f, 0), 1e-3f));
    EXPECT_TRUE(Near(p->GetLightStatAtPos(zVEC3(-5, -5, 0)), zVEC3(255, 0, 0), 1e-3f)); // outside: border
    zCPolygon* quad = Poly({{0, 0, 0}, {0, 10, 0}, {10, 10, 0}, {10, 0, 0}});
    // Corner 3 lies outside the triangle of corners 0, 1 and 2, so this shows whether the fourth
    // corner takes part.
    quad->feature[3]->lightStat = zCOLOR(40, 40, 40, 255);
    EXPECT_TRUE(Near(quad->GetLightStatAtPos(zVEC3(10, 0, 0)), zVEC3(40, 40, 40), 1e-3f));
}

// ---- texture coordinates ---------------------------------------------------------------

TEST_F(PolyTest, PlanarMappingAndUvCorrection) {
    zCPolygon* floor = Poly({{0, 5, 0}, {0, 5, 20}, {30, 5, 20}});
    floor->TexApplyPlanarMapping(0.1f, 0.5f, 0);
    EXPECT_FLOAT_EQ(floor->feature[2]->texu, 3);  // x * 0.1
    EXPECT_FLOAT_EQ(floor->feature[2]->texv, 10); // z * 0.5
    // With the last argument set, whole numbers are subtracted to bring the middle of the range
    // near 0. That is the middle between smallest and largest, not the mean: v is 0, 10, 10 and
    // loses 5, where the mean would round to 7.
    floor->TexApplyPlanarMapping(0.1f, 0.5f, 1);
    // u 0..3 (middle 1.5 rounds to 2), v 0..10 (middle 5)
    EXPECT_FLOAT_EQ(floor->feature[0]->texu, -2);
    EXPECT_FLOAT_EQ(floor->feature[2]->texv, 5);
    zCPolygon* wall = Poly({{0, 0, 0}, {0, 10, 0}, {10, 10, 0}});
    wall->TexApplyPlanarMapping(1, 1, 0);
    EXPECT_FLOAT_EQ(wall->feature[2]->texu, 10); // facing z: x and y
    EXPECT_FLOAT_EQ(wall->feature[2]->texv, 10);

    zCPolygon* p = Poly({{0, 0, 0}, {0, 1, 0}, {1, 0, 0}});
    p->feature[0]->texu = 10.2f, p->feature[1]->texu = 11.8f, p->feature[2]->texu = 11;
    p->feature[0]->texv = -7.5f, p->feature[1]->texv = -6.9f, p->feature[2]->texv = -7;
    // u spans 10.2..11.8 with the middle 11, so 11 is taken off. v spans -7.5..-6.9 with the
    // middle -7.2, which rounds to -7, so 7 is added.
    p->TexCorrectUV();
    EXPECT_NEAR(p->feature[0]->texu, -0.8f, 1e-5f);
    EXPECT_NEAR(p->feature[1]->texu, 0.8f, 1e-5f);
    EXPECT_NEAR(p->feature[0]->texv, -0.5f, 1e-5f);
    EXPECT_NEAR(p->feature[1]->texv, 0.1f, 1e-5f);
    // a middle already near 0 stays, also a little past a half (where coordinates shared within
    // the sharing tolerance of corrected ones lie), so correcting again changes nothing
    p->feature[0]->texu = 0.03f, p->feature[1]->texu = 1.03f, p->feature[2]->texu = 0.5f;
    p->feature[0]->texv = -1.04f, p->feature[1]->texv = -0.02f, p->feature[2]->texv = -0.5f;
    // The middles are 0.53 and -0.53. Plain rounding would shift both by a whole unit, yet the
    // values have to stay as they are in both passes.
    for (int pass = 0; pass < 2; ++pass) {
        p->TexCorrectUV();
        EXPECT_FLOAT_EQ(p->feature[0]->texu, 0.03f) << pass;
        EXPECT_FLOAT_EQ(p->feature[0]->texv, -1.04f) << pass;
    }
}

// ---- morph lists and debug drawing -----------------------------------------------------

TEST_F(PolyTest, ResetMorphedVertsRestoresAndEmpties) {
    zCVertex* a = V(1, 5, 1);
    zCVertex* b = V(2, 2, 2);
    zCVertFeature feat;
    feat.lightStat = GFX_GREEN;
    // The height entry stores the old y itself, so it holds the value from before the move. The
    // wall entry below stores the shift, 3, which the reset takes off x and z again.
    zCPolygon::morphedVerticesList_Height.InsertSort({a, 5});
    a->position.y = 8;
    zCPolygon::morphedVerticesList_Wall.InsertSort({b, 3});
    b->position.x += 3;
    b->position.z += 3;
    zCPolygon::zSFeatureSavedValues fs;
    fs.feat = &feat;
    fs.savedFeat = feat;
    zCPolygon::morphedFeatureList.InsertSort(fs);
    feat.lightStat = GFX_RED;
    // The second field is 0 here and 5 in the list, so the search goes by the vertex alone.
    EXPECT_GE(zCPolygon::morphedVerticesList_Height.Search({a, 0}), 0); // found by vertex
    zCPolygon::S_ResetMorphedVerts();
    EXPECT_EQ(a->position, zVEC3(1, 5, 1));
    EXPECT_EQ(b->position, zVEC3(2, 2, 2));
    EXPECT_EQ(feat.lightStat, GFX_GREEN);
    EXPECT_TRUE(zCPolygon::morphedVerticesList_Height.IsEmpty());
    EXPECT_TRUE(zCPolygon::morphedVerticesList_Wall.IsEmpty());
    EXPECT_TRUE(zCPolygon::morphedFeatureList.IsEmpty());
    // 99 is not the current height, so a restore would show as y = 99.
    zCPolygon::morphedVerticesList_Height.InsertSort({a, 99});
    zCPolygon::S_DeleteMorphedVerts(); // forgets without restoring
    EXPECT_EQ(a->position.y, 5);
    EXPECT_TRUE(zCPolygon::morphedVerticesList_Height.IsEmpty());
}

TEST_F(PolyTest, VertexDrawsACross) {
    mathtest::RecordingLineSink sink;
    V(10, 20, 30)->Draw(GFX_ORANGE, 1);
    ASSERT_EQ(sink.lines3d.size(), 2u);
    // The cross reaches 5 to each side of the vertex: first y 15..25 at x = 10, then x 5..15 at y
    // = 20.
    EXPECT_EQ(sink.lines3d[0].from, zVEC3(10, 15, 30));
    EXPECT_EQ(sink.lines3d[0].to, zVEC3(10, 25, 30));
    EXPECT_EQ(sink.lines3d[1].from, zVEC3(5, 20, 30));
    EXPECT_EQ(sink.lines3d[1].to, zVEC3(15, 20, 30));
    EXPECT_EQ(sink.lines3d[1].useDepth, 1);
}

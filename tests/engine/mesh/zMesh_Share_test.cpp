#include "tests/engine/mesh/mesh_support.h"

#include <cmath>

namespace {

constexpr float kDeg = 3.14159265f / 180.0f;

struct ShareTest : MeshTest {};

// Two triangles meeting at vertex 0, corner features set directly.
zCMesh* TwoCornersAtOneVertex(const zCVertFeature& f0, const zCVertFeature& f1) {
    auto* m = new zCMesh;
    zCVertex* v = m->AddVertex(zVEC3(0, 0, 0));
    zCVertex* a = m->AddVertex(zVEC3(100, 0, 0));
    zCVertex* b = m->AddVertex(zVEC3(0, 0, 100));
    zCVertex* c = m->AddVertex(zVEC3(-100, 0, 0));
    zCPolygon* p0 = m->AddPoly(v, b, a);
    zCPolygon* p1 = m->AddPoly(v, c, b);
    p0->SetFeature(0, f0);
    p1->SetFeature(0, f1);
    return m;
}

zCVertFeature Feature(float angleDeg, float u, float v, zCOLOR light = zCOLOR(0, 0, 0, 255)) {
    zCVertFeature f;
    f.normal = zVEC3(std::sin(angleDeg * kDeg), std::cos(angleDeg * kDeg), 0);
    f.texu = u;
    f.texv = v;
    f.lightStat = light;
    return f;
}

TEST_F(ShareTest, CornersShareWithinTheThresholds) {
    const struct {
        const char* what;
        zCVertFeature a, b;
        bool shared;
    } cases[] = {
        {"normals 45 degrees apart", Feature(0, 0.5f, 0.5f), Feature(45, 0.5f, 0.5f), true},
        {"normals 46 degrees apart", Feature(0, 0.5f, 0.5f), Feature(46, 0.5f, 0.5f), false},
        {"u 0.03 apart", Feature(0, 0.5f, 0.5f), Feature(0, 0.53f, 0.5f), true},
        {"u 0.031 apart", Feature(0, 0.5f, 0.5f), Feature(0, 0.531f, 0.5f), false},
        {"v 0.031 apart", Feature(0, 0.5f, 0.5f), Feature(0, 0.5f, 0.469f), false},
        {"only the light differs", Feature(0, 0.5f, 0.5f, zCOLOR(1, 2, 3, 255)),
         Feature(0, 0.5f, 0.5f, zCOLOR(9, 8, 7, 255)), true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(zCMesh::S_FeaturesAreEqual(c.a, c.b), c.shared ? 1 : 0) << c.what;
        tRef<zCMesh> m(TwoCornersAtOneVertex(c.a, c.b));
        m->ShareFeatures();
        EXPECT_EQ(m->numFeat, c.shared ? 5 : 6) << c.what;
        EXPECT_EQ(m->polyList[0]->feature[0] == m->polyList[1]->feature[0], c.shared) << c.what;
        EXPECT_EQ(m->polyList[0]->GetOwnFeatureBlock(), nullptr) << "shared features are the mesh's";
        if (c.shared) {
            // polygons are visited from the last: the second polygon's corner introduced it
            EXPECT_EQ(m->polyList[0]->feature[0]->lightStat, c.b.lightStat) << c.what;
            EXPECT_EQ(m->polyList[0]->feature[0]->texu, c.b.texu) << c.what;
        }
    }
    EXPECT_TRUE(Logged("M: Shared 1 of a total of 6 vertex features. Memory conservation: 32 bytes."));
    EXPECT_TRUE(Logged("M: Conservation from avoiding pointer boards: "));
}

TEST_F(ShareTest, UnsharingGivesEveryPolygonItsOwnCopies) {
    tRef<zCMesh> m(zCMesh::CreateQuadMesh(1));
    for (int p = 0; p < 2; ++p)
        for (int c = 0; c < 4; ++c)
            m->polyList[p]->feature[c]->normal = zVEC3(0, 0, 1); // both faces alike
    m->ShareFeatures();
    EXPECT_EQ(m->numFeat, 4) << "the same four corners twice";
    ASSERT_NE(m->featArray, nullptr);
    EXPECT_EQ(m->featList, nullptr) << "no list over the block";
    m->polyList[0]->feature[1]->texu = 0.75f; // a shared value
    m->UnshareFeatures();
    EXPECT_EQ(m->featArray, nullptr);
    EXPECT_EQ(m->numFeat, 4) << "the count stays";
    for (int p = 0; p < 2; ++p) {
        const zCPolygon* poly = m->polyList[p];
        ASSERT_NE(poly->GetOwnFeatureBlock(), nullptr);
        for (int c = 0; c < 4; ++c)
            EXPECT_EQ(poly->feature[c], poly->GetOwnFeatureBlock() + c);
    }
    // the lower right corner is corner 1 of the first polygon and corner 0 of the second
    EXPECT_EQ(m->polyList[1]->feature[0]->texu, 0.75f);
    m->polyList[1]->feature[0]->texu = 0.25f;
    EXPECT_EQ(m->polyList[0]->feature[1]->texu, 0.75f) << "copies now";
    m->UnshareFeatures(); // nothing to do
    m->ShareFeatures();
    m->ShareFeatures(); // again from the current values
    EXPECT_EQ(m->numFeat, 5);
}

// The normal of the polygon's corner at the vertex.
zVEC3 NormalAt(const zCPolygon* p, const zCVertex* v) {
    for (int c = 0; c < p->GetNumPolyVert(); ++c)
        if (p->vertex[c] == v) return p->feature[c]->normal;
    ADD_FAILURE() << "no such corner";
    return zVEC3();
}

// Two quads meeting along the x axis whose plane normals are angle degrees apart, both facing up.
zCMesh* Roof(float angle, zCMaterial* mat) {
    auto* m = new zCMesh;
    const float b = angle * 0.5f * kDeg;
    const zVEC3 dA(0, -std::sin(b), std::cos(b)), dB(0, -std::sin(b), -std::cos(b));
    zCVertex* e0 = m->AddVertex(zVEC3(0, 0, 0));
    zCVertex* e1 = m->AddVertex(zVEC3(100, 0, 0));
    zCVertex* a1 = m->AddVertex(e1->position + dA * 100);
    zCVertex* a0 = m->AddVertex(e0->position + dA * 100);
    zCVertex* b1 = m->AddVertex(e1->position + dB * 100);
    zCVertex* b0 = m->AddVertex(e0->position + dB * 100);
    zCPolygon* pa = m->AddPoly(e0, e1, a1, a0);
    zCPolygon* pb = m->AddPoly(e1, e0, b0, b1);
    for (zCPolygon* p : {pa, pb}) {
        if (p->GetPlane().normal.y < 0) p->Flip();
        p->SetMaterial(mat);
    }
    return m;
}

TEST_F(ShareTest, MaterialModeSmoothsWithinTheSmoothingAngle) {
    const struct {
        const char* what;
        float angle;
        int sectorPolys;
        bool averaged;
    } cases[] = {
        {"20 degrees, material angle 30", 20, 0, true},
        {"40 degrees, material angle 30", 40, 0, false},
        {"40 degrees in indoor sectors (60)", 40, 1, true},
        {"70 degrees in indoor sectors", 70, 1, false},
    };
    tRef<zCMaterial> mat(new zCMaterial);
    mat->smoothAngle = 30;
    for (const auto& c : cases) {
        tRef<zCMesh> m(Roof(c.angle, mat.get()));
        for (int p = 0; p < 2; ++p)
            m->polyList[p]->flags.sectorPoly = c.sectorPolys;
        m->CalcVertexNormals(zCMesh::zVERTNORMAL_MATERIAL, nullptr);
        const zCPolygon* pa = m->polyList[0];
        const zVEC3 edge = NormalAt(pa, m->vertList[0]); // on the shared edge
        const zVEC3 outer = NormalAt(pa, m->vertList[2]);
        if (c.averaged) {
            EXPECT_NEAR(edge.y, 1, 1e-5f) << c.what;
            EXPECT_NEAR(edge.z, 0, 1e-5f) << c.what;
        } else {
            EXPECT_NEAR((edge - pa->GetPlane().normal).Length(), 0, 1e-5f) << c.what;
        }
        EXPECT_NEAR((outer - pa->GetPlane().normal).Length(), 0, 1e-5f) << c.what << ": an unshared corner";
    }

    // no smoothing without the material's flag, or without material
    tRef<zCMesh> m(Roof(20, mat.get()));
    mat->smooth = 0;
    m->CalcVertexNormals(zCMesh::zVERTNORMAL_MATERIAL, nullptr);
    EXPECT_NEAR((NormalAt(m->polyList[0], m->vertList[0]) - m->polyList[0]->GetPlane().normal).Length(), 0,
                1e-5f);
    mat->smooth = 1;
    m->polyList[0]->SetMaterial(nullptr);
    m->CalcVertexNormals(zCMesh::zVERTNORMAL_MATERIAL, nullptr);
    EXPECT_NEAR((NormalAt(m->polyList[0], m->vertList[0]) - m->polyList[0]->GetPlane().normal).Length(), 0,
                1e-5f);
    EXPECT_NEAR((NormalAt(m->polyList[1], m->vertList[0]) - m->polyList[1]->GetPlane().normal).Length(), 0,
                1e-5f)
        << "another material is no neighbour";
    mat->smooth = 0;
    m->polyList[0]->SetMaterial(mat.get());
    m->UnSmoothMesh();
    EXPECT_EQ(mat->smooth, 0);
}

zCMesh* Cube() {
    auto* m = new zCMesh;
    zCVertex* v[8];
    for (int i = 0; i < 8; ++i)
        v[i] = m->AddVertex(zVEC3(i & 1 ? 50.f : -50.f, i & 2 ? 50.f : -50.f, i & 4 ? 50.f : -50.f));
    const int faces[6][4] = {{0, 1, 3, 2}, {4, 6, 7, 5}, {0, 4, 5, 1},
                             {2, 3, 7, 6}, {0, 2, 6, 4}, {1, 5, 7, 3}};
    for (const auto& f : faces) {
        zCPolygon* p = m->AddPoly(v[f[0]], v[f[1]], v[f[2]], v[f[3]]);
        if (p->GetPlane().normal * p->GetCenter() < 0) p->Flip();
    }
    return m;
}

TEST_F(ShareTest, SmoothAndFlatModes) {
    tRef<zCMesh> cube(Cube());
    cube->CalcVertexNormals(zCMesh::zVERTNORMAL_SMOOTH, nullptr);
    const float k = 1.0f / std::sqrt(3.0f);
    for (int p = 0; p < cube->numPoly; ++p)
        for (int c = 0; c < 4; ++c) {
            const zVEC3& pos = cube->polyList[p]->vertex[c]->position;
            const zVEC3 want(pos.x > 0 ? k : -k, pos.y > 0 ? k : -k, pos.z > 0 ? k : -k);
            EXPECT_NEAR((cube->polyList[p]->feature[c]->normal - want).Length(), 0, 1e-5f) << p << "/" << c;
        }
    cube->CalcVertexNormals(zCMesh::zVERTNORMAL_FLAT, nullptr);
    for (int p = 0; p < cube->numPoly; ++p)
        for (int c = 0; c < 4; ++c)
            EXPECT_EQ(cube->polyList[p]->feature[c]->normal, cube->polyList[p]->GetPlane().normal);
}

// A spatial tree stand-in: a fixed polygon set, and the boxes it was asked for.
struct tQuery : zCMeshPolyQuery {
    std::vector<zCPolygon*> polys;
    std::vector<zTBBox3D> boxes;
    void CollectPolysInBBox3D(const zTBBox3D& box, zCPolygon**& out, int& n) override {
        boxes.push_back(box);
        out = polys.data();
        n = static_cast<int>(polys.size());
    }
};

TEST_F(ShareTest, TheTreeSuppliesNeighboursAcrossMeshes) {
    tRef<zCMaterial> mat(new zCMaterial);
    mat->smoothAngle = 30;
    tRef<zCMesh> roof(Roof(20, mat.get()));
    // the second face goes to a mesh of its own, over the same vertex objects
    tRef<zCMesh> half(new zCMesh);
    zCPolygon* old = roof->polyList[1];
    zCPolygon* pb = half->AddPoly(old->vertex[0], old->vertex[1], old->vertex[2], old->vertex[3]);
    pb->SetMaterial(mat.get());
    roof->DeletePoly(old);
    tQuery tree;
    tree.polys = {roof->polyList[0], pb};
    roof->CalcVertexNormals(zCMesh::zVERTNORMAL_MATERIAL, &tree);
    EXPECT_NEAR(NormalAt(roof->polyList[0], roof->vertList[0]).y, 1, 1e-5f)
        << "smoothed with the other mesh's face";
    ASSERT_EQ(tree.boxes.size(), 1u);
    const zTBBox3D& box = tree.boxes[0];
    EXPECT_NEAR(box.maxs.x - box.mins.x, 150, 1e-3f) << "the polygon's box scaled by 1.5";

    // a flat polygon's box is widened on the flat axes: x and z in material mode, all in smooth mode
    tRef<zCMesh> quad(zCMesh::CreateQuadMesh(0)); // flat in z
    quad->polyList[0]->SetMaterial(mat.get());
    tree.polys = {quad->polyList[0]};
    tree.boxes.clear();
    quad->CalcVertexNormals(zCMesh::zVERTNORMAL_MATERIAL, &tree);
    quad->CalcVertexNormals(zCMesh::zVERTNORMAL_SMOOTH, &tree);
    ASSERT_EQ(tree.boxes.size(), 2u);
    EXPECT_EQ(tree.boxes[0].mins.z, -1);
    EXPECT_EQ(tree.boxes[0].maxs.z, 1);
    EXPECT_EQ(tree.boxes[0].mins.y, -75);
    EXPECT_EQ(tree.boxes[1].maxs.z, 1);
}

} // namespace

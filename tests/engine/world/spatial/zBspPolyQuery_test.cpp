// The vertex normals' neighbour search through the tree's corner index gives what the search
// over the tree's box query gives, bit for bit.
#include "engine/world/spatial/zBspPolyQuery.h"

#include "engine/world/spatial/zLightmapGen.h"

#include "tests/engine/world/spatial/static_light_support.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <vector>

namespace {

using lighttest::tLevel;

// The same tree as the mesh's plain search sees it: polygons only, no corner index.
class tPolysOnly : public zCMeshPolyQuery {
public:
    // Keeps only a reference, so the wrapped query has to outlive this object. The sharer methods
    // are not overridden, so calls to them never reach the tree's corner index.
    explicit tPolysOnly(zCBspPolyQuery& q) : query(q) {}
    void CollectPolysInBBox3D(const zTBBox3D& box, zCPolygon**& polys, int& numPolys) override {
        query.CollectPolysInBBox3D(box, polys, numPolys);
    }
    // Answers for itself without asking the wrapped query, because the shared collection below
    // simply forwards to it.
    bool CanCollectShared() const override { return true; }
    void CollectPolysInBBox3DShared(const zTBBox3D& box, std::vector<zCPolygon*>& out) const override {
        query.CollectPolysInBBox3DShared(box, out);
    }
    // Forwarded so that both searches split their work into slices the same way and differ only in
    // how neighbours are found.
    void ForSlices(int count, const std::function<void(int, int)>& fn) const override {
        query.ForSlices(count, fn);
    }

private:
    zCBspPolyQuery& query;
};

// Hills of tiles in small leaves, so that polygons lie in several leaves, with blocks on them
// and tiles of a second material that smooths within a narrow angle.
void BuildHills(tLevel& level, zCMaterial* narrow) {
    constexpr int n = 12;
    constexpr float s = 50;
    for (int i = 0; i < n; ++i)
        for (int k = 0; k < n; ++k) {
            // The height depends only on the grid corner, so adjoining tiles agree exactly on the
            // corners they share. It is one of 0, 9, 18, 27 or 36: corner (1, 0) gives 7 % 5 = 2
            // and so 18, corner (1, 1) gives 20 % 5 = 0 and so 0.
            auto h = [](int x, int z) { return static_cast<float>(((x * 7 + z * 13) % 5) * 9); };
            const float x = s * static_cast<float>(i), z = s * static_cast<float>(k);
            level.Quad(zVEC3(x, h(i, k), z), zVEC3(x + s, h(i + 1, k), z),
                       zVEC3(x + s, h(i + 1, k + 1), z + s), zVEC3(x, h(i, k + 1), z + s),
                       (i + k) % 3 == 0 ? narrow : nullptr);
        }
    level.Block(zVEC3(100, 0, 100), zVEC3(180, 90, 160));
    level.Block(zVEC3(300, 0, 250), zVEC3(420, 60, 330));
    level.Quad(zVEC3(-20, 5, -20), zVEC3(620, 5, -20), zVEC3(620, 5, 10), zVEC3(-20, 5, 10)); // across leaves
    level.Compile(zBSP_MODE_INDOOR, 3);
}

// Copies the normals in polygon and then corner order, so two results from one mesh line up by
// index. A copy is needed because the next CalcVertexNormals writes over the features.
std::vector<zVEC3> CornerNormals(const zCMesh& mesh) {
    std::vector<zVEC3> out;
    for (int i = 0; i < mesh.numPoly; ++i) {
        const zCPolygon* p = mesh.polyList[i];
        for (int c = 0; c < p->GetNumPolyVert(); ++c)
            out.push_back(p->feature[c]->normal);
    }
    return out;
}

TEST(BspPolyQuery, CornerIndexGivesTheNormalsOfThePolygonSearchBitForBit) {
    for (const int threads : {1, 4}) {
        zStaticLightJobs::SetNumThreads(threads);
        tLevel level;
        auto* narrow = new zCMaterial;
        narrow->smooth = 1;
        narrow->smoothAngle = 10;
        level.material->smooth = 1;
        level.material->smoothAngle = 60;
        BuildHills(level, narrow);
        level.world->GetBspTree().GetRoot();
        zCBspPolyQuery query(level.world->GetBspTree());
        // Without the index, the second pass would have nothing of its own to prove and the
        // comparison would mean little.
        ASSERT_TRUE(query.CanCollectSharers());
        tPolysOnly plain(query);
        for (const auto mode : {zCMesh::zVERTNORMAL_SMOOTH, zCMesh::zVERTNORMAL_MATERIAL}) {
            level.mesh->CalcVertexNormals(mode, &plain);
            const std::vector<zVEC3> expected = CornerNormals(*level.mesh);
            level.mesh->CalcVertexNormals(mode, &query);
            const std::vector<zVEC3> got = CornerNormals(*level.mesh);
            ASSERT_EQ(got.size(), expected.size());
            // Comparing bytes is stricter than comparing floats: 0 and -0 count as different. The
            // size check above keeps the read within both vectors.
            EXPECT_EQ(std::memcmp(got.data(), expected.data(), got.size() * sizeof(zVEC3)), 0)
                << "mode " << mode << ", " << threads << " threads";
        }
        narrow->Release();
    }
    // Keeps the last thread count of the loop, 4, from carrying over into later tests.
    zStaticLightJobs::SetNumThreads(0);
}

TEST(BspPolyQuery, SharersComeInTheOrderOfTheBoxQueryAndTwiceWhenFoundInTwoLeaves) {
    tLevel level;
    BuildHills(level, level.material);
    level.world->GetBspTree().GetRoot();
    zCBspPolyQuery query(level.world->GetBspTree());
    bool twice = false;
    for (int i = 0; i < level.mesh->numPoly; ++i) {
        const zCPolygon* P = level.mesh->polyList[i];
        zTBBox3D box = P->GetBBox3D();
        box.Scale(1.5f);
        std::vector<zCPolygon*> found;
        // A polygon listed in two leaves may stand in this list twice. The repeats are kept, since
        // the corner index has to return them as well.
        query.CollectPolysInBBox3DShared(box, found);
        std::vector<zCMeshPolyQuery::zTSharer> expected;
        for (const zCPolygon* Q : found) {
            // P lies in its own box and would otherwise count as sharing all of its corners with
            // itself.
            if (Q == P) continue;
            // Bit c is set when corner c of P is also a vertex of Q, compared by pointer and not
            // by position. A neighbour on P's corners 1 and 2 gives 2 | 4 = 6.
            std::uint64_t corners = 0;
            for (int k = 0; k < Q->GetNumPolyVert(); ++k)
                for (int c = 0; c < P->GetNumPolyVert(); ++c)
                    if (P->vertex[c] == Q->vertex[k]) corners |= std::uint64_t(1) << c;
            if (corners) expected.push_back({Q, corners});
        }
        std::vector<zCMeshPolyQuery::zTSharer> got;
        query.CollectSharersInBBox3DShared(box, P, got);
        // Has to stop the test on a mismatch, as the loop below indexes both lists by the same k.
        ASSERT_EQ(got.size(), expected.size()) << "polygon " << i;
        std::map<const zCPolygon*, int> times;
        for (std::size_t k = 0; k < got.size(); ++k) {
            EXPECT_EQ(got[k].poly, expected[k].poly) << "polygon " << i << ", sharer " << k;
            EXPECT_EQ(got[k].corners, expected[k].corners) << "polygon " << i << ", sharer " << k;
            // A new map entry starts at 0, so the first sight of a polygon counts 1 and the second
            // 2, which sets the flag.
            twice |= ++times[got[k].poly] > 1;
        }
    }
    EXPECT_TRUE(twice) << "the fixture should hold a neighbour found in two leaves";
}

} // namespace

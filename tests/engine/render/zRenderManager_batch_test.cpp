// Polygon batching: batches by lightmap, vertex contents, the batch size limit and the ring,
// alpha world polygons in the sorted pass, the pool overflow, the paths without vertex buffers,
// lock failures and the water's vertex alpha.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <set>
#include <vector>

#include "tests/engine/render/zRenderManager_fixture.h"

namespace {

using rmtest::Quad;
using rmtest::RenderManagerTest;
using rmtest::TestPoly;
using rmtest::TestTexture;

class BatchTest : public RenderManagerTest {
protected:
    TestTexture tex;
    zCMaterial mat;
    std::vector<std::unique_ptr<TestPoly>> polys;

    void SetUp() override {
        RenderManagerTest::SetUp();
        mat.SetTexture(&tex);
    }
    void TearDown() override {
        polys.clear();
        mat.SetTexture(static_cast<zCTexture*>(nullptr));
        RenderManagerTest::TearDown();
    }
    zCPolygon* Add(const std::vector<zVEC3>& corners, zCMaterial* m = nullptr, zCLightMap* lm = nullptr) {
        polys.push_back(std::make_unique<TestPoly>(corners, m ? m : &mat, lm));
        return polys.back()->poly;
    }
    zCArray<zCPolygon*> List(size_t from = 0) {
        zCArray<zCPolygon*> list;
        for (size_t i = from; i < polys.size(); i++)
            list.InsertEnd(polys[i]->poly);
        return list;
    }
    int TotalDrawn() const {
        int n = 0;
        for (const auto& d : renderer.draws)
            n += d.count;
        return n;
    }
};

TEST_F(BatchTest, OpaquePolygonsBatchByLightmapAfterSorting) {
    TestTexture lmTexA, lmTexB;
    auto* lmA = new zCLightMap();
    auto* lmB = new zCLightMap();
    lmA->SetTexture(&lmTexA);
    lmB->SetTexture(&lmTexB);
    lmA->lightmapOrigin = zVEC3(0, 0, 100);
    lmA->lightmapUVRight = zVEC3(0.1f, 0, 0);
    lmA->lightmapUVUp = zVEC3(0, 0, 0.1f);
    lmB->lightmapOrigin = lmA->lightmapOrigin;
    lmB->lightmapUVRight = lmA->lightmapUVRight;
    lmB->lightmapUVUp = lmA->lightmapUVUp;
    for (int i = 0; i < 6; i++)
        Queue(Add(Quad(float(i) * 20, -10, 100), &mat, i % 2 ? lmB : lmA));
    EXPECT_EQ(zrenderMan.materialList.GetNum(), 1);
    EXPECT_EQ(mat.lightmapSortMark, 1);

    const int frame = zrenderMan.frameCtr;
    zrenderMan.Flush();
    ASSERT_EQ(renderer.draws.size(), 2u);
    const bool aFirst = lmA < lmB;
    zCTexture* first = aFirst ? &lmTexA : &lmTexB;
    zCTexture* second = aFirst ? &lmTexB : &lmTexA;
    EXPECT_EQ(renderer.draws[0].tex[0], first); // lightmap pass on unit 0
    EXPECT_EQ(renderer.draws[0].tex[1], &tex);
    EXPECT_EQ(renderer.draws[1].tex[0], second);
    EXPECT_EQ(renderer.draws[0].count, 18);
    EXPECT_EQ(renderer.draws[1].count, 18);
    EXPECT_EQ(renderer.draws[1].first, renderer.draws[0].first + 18);
    EXPECT_EQ(renderer.draws[0].vbMode, 1);
    EXPECT_EQ(renderer.draws[0].vb, zCRenderManager::s_vertBufferDynTex2->GetVertexBuffer());

    // The queue is empty afterwards.
    EXPECT_EQ(zrenderMan.frameCtr, frame + 1);
    EXPECT_EQ(zrenderMan.materialList.GetNum(), 0);
    EXPECT_EQ(mat.polyList.GetNum(), 0);
    EXPECT_EQ(mat.polyListTimeStamp, -1);
    EXPECT_EQ(mat.lightmapSortMark, 0);

    // A quad is two triangles of the fan: corners 0 1 2, 0 2 3.
    const camtest::MemVB* vb = Buffer(zCRenderManager::s_vertBufferDynTex2);
    zCPolygon* q = polys[aFirst ? 0 : 1]->poly;
    const int order[6] = {0, 1, 2, 0, 2, 3};
    for (int i = 0; i < 6; i++) {
        const auto v = vb->Read(uint32_t(renderer.draws[0].first + i));
        const int c = order[i];
        EXPECT_EQ(v.pos, q->vertex[c]->position) << i;
        EXPECT_EQ(v.color, q->feature[c]->lightDyn) << i; // texture loaded: the light as it is
        EXPECT_EQ(v.u0, q->feature[c]->texu) << i;
        EXPECT_EQ(v.v0, q->feature[c]->texv) << i;
        const zVEC3 r = q->vertex[c]->position - lmA->lightmapOrigin;
        EXPECT_FLOAT_EQ(v.u1, r.x * 0.1f) << i;
        EXPECT_FLOAT_EQ(v.v1, r.z * 0.1f) << i;
    }
    polys.clear();
    lmA->Release();
    lmB->Release();
}

TEST_F(BatchTest, VertexColourWithoutTextureIsLightTimesMaterial) {
    TestTexture later(0);
    mat.SetTexture(&later);
    mat.color = zCOLOR(128, 64, 255, 99);
    Add(Quad(0, 0, 100));
    zrenderMan.DrawVertexBufferSingleMaterial(List(), nullptr);
    ASSERT_EQ(renderer.draws.size(), 1u);
    const auto v = Buffer(zCRenderManager::s_vertBufferDynTex1)->Read(uint32_t(renderer.draws[0].first));
    const zCOLOR light = polys[0]->poly->feature[0]->lightDyn; // 100 128 255
    EXPECT_EQ(v.color, zCOLOR(uint8_t(light.red * 128 >> 8), uint8_t(light.green * 64 >> 8),
                              uint8_t(light.blue * 255 >> 8), 0));
    mat.SetTexture(&tex);
}

TEST_F(BatchTest, BatchesStayWithinTheLimitAndTheRing) {
    for (int i = 0; i < 340; i++)
        Add(Quad(float(i % 20) * 10, 0, 100 + float(i / 20) * 10));
    Add({{0, 0, 0}, {1, 0, 0}}); // two corners: nothing
    zrenderMan.DrawVertexBufferSingleMaterial(List(), nullptr);
    ASSERT_EQ(renderer.draws.size(), 3u);
    EXPECT_EQ(renderer.draws[0].first, 0);
    EXPECT_EQ(renderer.draws[0].count, 1980);
    EXPECT_EQ(renderer.draws[1].first, 1980); // 64 reserved still fit behind
    EXPECT_EQ(renderer.draws[1].count, 6);
    EXPECT_EQ(renderer.draws[2].first, 0); // the ring starts again
    EXPECT_EQ(renderer.draws[2].count, 54);
    EXPECT_EQ(TotalDrawn(), 340 * 6);
}

// Corners packed at queueing are copied as they were queued (runs of polygons at once), with the
// same batches as polygons read one by one: a polygon without a triangle in between, the limit
// and the ring.
TEST_F(BatchTest, QueuedCornersKeepTheirOrderAcrossBatches) {
    for (int i = 0; i < 341; i++) {
        if (i == 170)
            Add({{0, 0, 0}, {1, 0, 0}});
        else
            Add(Quad(float(i % 20) * 10, 0, 100 + float(i / 20) * 10));
    }
    mat.polyListTimeStamp = zrenderMan.frameCtr;
    zrenderMan.materialList.InsertEnd(&mat);
    mat.polyCorners.clear();
    mat.polyCornerCounts.clear();
    mat.polyCornersComplete = 1;
    float index = 0; // each packed corner's u is its place in the queue
    for (const auto& tp : polys) {
        zCPolygon* p = tp->poly;
        mat.polyList.InsertEnd(p);
        mat.polyCornerCounts.push_back(uint8_t(p->polyNumVert));
        for (int t = 1; t + 1 < p->polyNumVert; t++)
            for (int c : {0, t, t + 1})
                mat.polyCorners.push_back({p->vertex[c]->position, p->feature[c]->lightDyn, index++, 0.5f});
    }
    ASSERT_EQ(index, 340 * 6);
    const std::vector<zTQueuedCorner> queued = mat.polyCorners;
    zrenderMan.Flush();

    ASSERT_EQ(renderer.draws.size(), 3u);
    EXPECT_EQ(renderer.draws[0].first, 0);
    EXPECT_EQ(renderer.draws[0].count, 1980);
    EXPECT_EQ(renderer.draws[1].first, 1980);
    EXPECT_EQ(renderer.draws[1].count, 6);
    EXPECT_EQ(renderer.draws[2].first, 0);
    EXPECT_EQ(renderer.draws[2].count, 54);
    // the ring holds the last batch at its start and the first two behind it
    const camtest::MemVB* vb = Buffer(zCRenderManager::s_vertBufferDynTex1);
    for (uint32_t slot = 0; slot < 1986; slot++) {
        const uint32_t at = slot < 54 ? 1986 + slot : slot;
        const auto v = vb->Read(slot);
        ASSERT_EQ(v.u0, float(at)) << slot;
        EXPECT_EQ(v.pos, queued[at].position) << slot;
        EXPECT_EQ(v.color, queued[at].light) << slot;
    }
    const zCPolygon* last = polys.back()->poly;
    EXPECT_EQ(vb->Read(53).pos, last->vertex[3]->position); // its second triangle: 0 2 3
    EXPECT_EQ(vb->Read(48).pos, last->vertex[0]->position);
    EXPECT_EQ(mat.polyList.GetNum(), 0);
}

// Corners noted as runs (kept elsewhere, or the material's own) are copied run by run in the
// order queued: a copy never reaches past its run into memory that is not the next polygon's.
TEST_F(BatchTest, QueuedCornerRunsKeepTheirOrderAcrossRunsAndBatches) {
    for (int i = 0; i < 340; i++)
        Add(Quad(float(i % 20) * 10, 0, 100 + float(i / 20) * 10));
    mat.polyListTimeStamp = zrenderMan.frameCtr;
    zrenderMan.materialList.InsertEnd(&mat);
    mat.polyCorners.clear();
    mat.polyCornerRuns.clear();
    mat.polyCornerCounts.clear();
    mat.polyCornersComplete = 1;
    // polygons 0-99 kept elsewhere, 100-199 the material's own, 200-339 elsewhere again in two
    // runs with a gap between them
    std::vector<zTQueuedCorner> kept(size_t(240 + 10) * 6);
    float index = 0; // each corner's u is its place in the queue
    size_t keptAt = 0;
    for (size_t i = 0; i < polys.size(); i++) {
        zCPolygon* p = polys[i]->poly;
        mat.polyList.InsertEnd(p);
        mat.polyCornerCounts.push_back(uint8_t(p->polyNumVert));
        if (i == 270) keptAt += 60; // the gap
        const bool own = i >= 100 && i < 200;
        if (i == 0 || i == 100 || i == 200 || i == 270)
            mat.polyCornerRuns.push_back({own ? nullptr : kept.data() + keptAt, 0});
        for (int t = 1; t + 1 < p->polyNumVert; t++)
            for (int c : {0, t, t + 1}) {
                const zTQueuedCorner q{p->vertex[c]->position, p->feature[c]->lightDyn, index++, 0.5f};
                if (own)
                    mat.polyCorners.push_back(q);
                else
                    kept[keptAt++] = q;
                mat.polyCornerRuns.back().count++;
            }
    }
    std::fill(kept.begin() + 170 * 6, kept.begin() + 180 * 6, zTQueuedCorner{zVEC3(), zCOLOR(), -1, 0});
    zrenderMan.Flush();

    // the batches of the queue above (first, count): 0 1980, 1980 6, and the ring again at 0 54
    std::vector<std::pair<int, int>> batches;
    for (const auto& d : renderer.draws)
        batches.emplace_back(d.first, d.count);
    EXPECT_EQ(batches, (std::vector<std::pair<int, int>>{{0, 1980}, {1980, 6}, {0, 54}}));
    // the ring holds the last batch at its start and the first two behind it
    const camtest::MemVB* vb = Buffer(zCRenderManager::s_vertBufferDynTex1);
    for (uint32_t slot = 0; slot < 1986; slot++)
        ASSERT_EQ(vb->Read(slot).u0, float(slot < 54 ? 1986 + slot : slot)) << slot;
}

// Corners the tree's cache holds are drawn from buffers of the material's own. A frame that
// queues the same places in the same order, none of them made again, draws what was packed
// without reading the cache; a place made again, other places, or a frame between in which the
// material went another way packs them again.
TEST_F(BatchTest, CachedCornersAreKeptUntilTheyChange) {
    for (int i = 0; i < 40; i++)
        Add(Quad(float(i % 20) * 10, 0, 100 + float(i / 20) * 10));
    std::vector<zTQueuedCorner> cache(polys.size() * 6); // six corners a quad, at its place
    for (size_t c = 0; c < cache.size(); c++)
        cache[c] = {zVEC3(float(c), 0, 100), zCOLOR(1, 2, 3, 255), float(c), 0.5f};
    auto queue = [&](const std::vector<int>& order, bool complete, bool remade) {
        mat.polyListTimeStamp = zrenderMan.frameCtr;
        zrenderMan.materialList.InsertEnd(&mat);
        mat.polyCorners.clear();
        mat.polyCornerRuns.clear();
        mat.polyCornerCounts.clear();
        mat.polyCornersComplete = complete;
        mat.polyCornersRemade = remade;
        for (int i : order) {
            mat.polyList.InsertEnd(polys[size_t(i)]->poly);
            mat.polyCornerCounts.push_back(4);
            const zTQueuedCorner* at = cache.data() + i * 6;
            auto& runs = mat.polyCornerRuns;
            if (!runs.empty() && runs.back().at + runs.back().count == at)
                runs.back().count += 6;
            else
                runs.push_back({at, 6});
        }
    };
    auto drawn = [&] { // the u of every corner drawn this frame, in order
        std::vector<float> u;
        for (const auto& d : renderer.draws)
            for (int i = 0; i < d.count; i++)
                u.push_back(static_cast<const camtest::MemVB*>(d.vb)->Read(uint32_t(d.first + i)).u0);
        renderer.draws.clear();
        return u;
    };
    auto cached = [&](const std::vector<int>& order) {
        std::vector<float> u;
        for (int i : order)
            for (int c = 0; c < 6; c++)
                u.push_back(cache[size_t(i * 6 + c)].u);
        return u;
    };
    std::vector<int> order; // two runs: 0-4 and 10-39
    for (int i = 0; i < 40; i++)
        if (i < 5 || i >= 10) order.push_back(i);

    queue(order, true, true);
    zrenderMan.Flush();
    ASSERT_FALSE(renderer.draws.empty());
    // not the ring, which the next batch of any material overwrites
    const zCVertexBufferDyn2* ring = zCRenderManager::s_vertBufferDynTex1;
    EXPECT_NE(renderer.draws[0].vb, ring ? ring->GetVertexBuffer() : nullptr);
    EXPECT_EQ(drawn(), cached(order));

    // the same places, none made again: what was packed (the cache is not read)
    const std::vector<float> before = cached(order);
    cache[0].u = -1;
    queue(order, true, false);
    zrenderMan.Flush();
    EXPECT_EQ(drawn(), before);

    // a place made again
    queue(order, true, true);
    zrenderMan.Flush();
    EXPECT_EQ(drawn(), cached(order));

    // other places: one polygon fewer
    order.erase(order.begin() + 2);
    queue(order, true, false);
    zrenderMan.Flush();
    EXPECT_EQ(drawn(), cached(order));

    // a frame whose corners were not all packed at queueing, and one that blends, drop what was
    // kept: the cache may have changed meanwhile
    for (int between = 0; between < 2; between++) {
        if (between == 0) {
            queue(order, false, false);
        } else {
            mat.alphaFunc = zRND_ALPHA_FUNC_BLEND;
            queue(order, true, true);
        }
        zrenderMan.Flush();
        renderer.draws.clear();
        mat.alphaFunc = zRND_ALPHA_FUNC_NONE;
        cache[size_t(order[0] * 6)].u = float(-2 - between);
        queue(order, true, false);
        zrenderMan.Flush();
        EXPECT_EQ(drawn(), cached(order)) << between;
    }
    EXPECT_EQ(mat.polyList.GetNum(), 0);
}

TEST_F(BatchTest, LargePolygonsGetTheRoomTheyNeed) {
    // Fill the ring up to 1950 vertices, then draw a polygon of 100 corners (294 vertices).
    for (int i = 0; i < 325; i++)
        Add(Quad(float(i % 20) * 10, 0, 100 + float(i / 20) * 10));
    zrenderMan.DrawVertexBufferSingleMaterial(List(), nullptr);
    ASSERT_EQ(renderer.draws.back().first + renderer.draws.back().count, 1950);

    std::vector<zVEC3> ring;
    for (int i = 0; i < 100; i++)
        ring.push_back(zVEC3(std::cos(float(i) * 0.0628f) * 50, 0, 300 + std::sin(float(i) * 0.0628f) * 50));
    const size_t big = polys.size();
    Add(ring);
    renderer.draws.clear();
    zrenderMan.DrawVertexBufferSingleMaterial(List(big), nullptr);
    ASSERT_EQ(renderer.draws.size(), 1u);
    EXPECT_EQ(renderer.draws[0].first, 0);
    EXPECT_EQ(renderer.draws[0].count, 294);
    const camtest::MemVB* vb = Buffer(zCRenderManager::s_vertBufferDynTex1);
    EXPECT_EQ(vb->Read(293).pos, ring[99]); // the last triangle: corners 0, 98, 99
    EXPECT_EQ(vb->Read(291).pos, ring[0]);

    // Also behind a partly filled batch.
    renderer.draws.clear();
    zCArray<zCPolygon*> mixed;
    mixed.InsertEnd(polys[0]->poly);
    mixed.InsertEnd(polys[big]->poly);
    zrenderMan.DrawVertexBufferSingleMaterial(mixed, nullptr);
    EXPECT_EQ(TotalDrawn(), 300);
    for (const auto& d : renderer.draws)
        EXPECT_LE(d.first + d.count, 2048);
}

TEST_F(BatchTest, AlphaWorldPolygonsBatchWhileConsecutiveInTheSortOrder) {
    zCMaterial glass;
    glass.SetTexture(&tex);
    glass.alphaFunc = zRND_ALPHA_FUNC_BLEND;
    Queue(Add(Quad(0, 0, 300), &glass));
    Queue(Add(Quad(0, 0, 280), &glass));
    Queue(Add(Quad(0, 0, 100), &glass));
    polys[0]->poly->flags.sectorPoly = 1;
    zrenderMan.Flush();
    EXPECT_TRUE(renderer.draws.empty());
    ASSERT_EQ(renderer.alphaObjects.size(), 3u);
    auto* o = static_cast<zCRndAlphaSortObject_WorldPoly*>(renderer.alphaObjects[0]);
    EXPECT_EQ(o->poly, polys[0]->poly);
    EXPECT_FLOAT_EQ(o->zvalue, 305 + 4000); // mean depth of the corners along the view + 4000
    ASSERT_NE(o->shader, nullptr);
    EXPECT_EQ(o->shader->indoor, 1); // from the first polygon
    EXPECT_EQ(o->shader->stages[0]->alphaFunc, zRND_ALPHA_FUNC_BLEND);
    EXPECT_EQ(static_cast<zCRndAlphaSortObject_WorldPoly*>(renderer.alphaObjects[2])->shader, o->shader);
    EXPECT_EQ(glass.polyList.GetNum(), 0);

    // Something else between them in the sort order ends the batch.
    struct Vob : zCRndAlphaSortObject {
        int drawn = -1;
        void Draw(int index) override { drawn = index; }
    } vob;
    vob.zvalue = 4250;
    renderer.AddAlphaSortObject(&vob);
    renderer.RenderAlphaSortList();
    EXPECT_EQ(vob.drawn, 2);
    ASSERT_EQ(renderer.draws.size(), 2u);
    EXPECT_EQ(renderer.draws[0].count, 12);
    EXPECT_EQ(renderer.draws[1].count, 6);
    EXPECT_EQ(renderer.draws[0].blend, zRND_ALPHA_FUNC_BLEND);
    EXPECT_EQ(renderer.draws[0].fogColor, zCOLOR(0, 0, 0, 255)); // indoor shader
    const auto far = Buffer(zCRenderManager::s_vertBufferDynTex1)->Read(uint32_t(renderer.draws[0].first));
    EXPECT_EQ(far.pos, polys[0]->poly->vertex[0]->position);

    // SetZValueByPoly: mean signed distance to a plane.
    zCRndAlphaSortObject_WorldPoly p;
    p.SetZValueByPoly(polys[2]->poly, zTPlane(50, zVEC3(0, 0, 1)));
    EXPECT_FLOAT_EQ(p.zvalue, 55 + 4000);
}

TEST_F(BatchTest, AlphaPoolOverflowNeverReusesQueuedObjects) {
    zCMaterial glass;
    glass.SetTexture(&tex);
    glass.alphaFunc = zRND_ALPHA_FUNC_ADD;
    const int n = zCRndAlphaSortObject_WorldPoly::zMAX_ALPHA_WORLD_POLYS + 4;
    for (int i = 0; i < n; i++)
        Queue(Add(Quad(float(i % 64) * 3, 0, 100 + float(i / 64)), &glass));
    zrenderMan.Flush();
    EXPECT_EQ(CountLines("D: RNDMAN: too many alphaWorldPolys!"), 1);
    ASSERT_EQ(int(renderer.alphaObjects.size()), n);
    const std::set<zCRndAlphaSortObject*> distinct(renderer.alphaObjects.begin(),
                                                   renderer.alphaObjects.end());
    EXPECT_EQ(int(distinct.size()), n);
    std::set<zCPolygon*> queued;
    for (auto* a : renderer.alphaObjects)
        queued.insert(static_cast<zCRndAlphaSortObject_WorldPoly*>(a)->poly);
    EXPECT_EQ(int(queued.size()), n);
    // Every polygon is drawn, the last batch included.
    renderer.RenderAlphaSortList();
    EXPECT_EQ(TotalDrawn(), n * 6);
    for (const auto& d : renderer.draws)
        EXPECT_LE(d.count, zCRenderManager::zDYN_VB_BATCH_MAX);
}

TEST_F(BatchTest, WithoutVertexBufferPathEveryPolygonGoesToDrawPoly) {
    zCMaterial glass;
    glass.SetTexture(&tex);
    glass.alphaFunc = zRND_ALPHA_FUNC_BLEND;
    for (int pass = 0; pass < 2; pass++) {
        if (pass == 0) {
            zCRenderManager::ToggleTNL(); // "ZTOGGLE TNL"
        } else {
            zCRenderManager::s_useRendererTNL = 1;
            renderer.caps[zRND_CAP_VERTEX_BUFFERS] = 0;
        }
        renderer.polysDrawn.clear();
        zCPolygon* a = Add(Quad(0, 0, 100));
        zCPolygon* b = Add(Quad(0, 0, 200), &glass);
        Queue(a);
        Queue(b);
        zrenderMan.Flush();
        EXPECT_EQ(renderer.polysDrawn, (std::vector<zCPolygon*>{a, b})) << pass;
        EXPECT_TRUE(renderer.alphaObjects.empty());
        EXPECT_TRUE(renderer.draws.empty());
        EXPECT_EQ(mat.polyList.GetNum(), 0);
        EXPECT_EQ(glass.polyListTimeStamp, -1);
    }
    zCRenderManager::s_useRendererTNL = 1;
}

TEST_F(BatchTest, SimpleAlphaPolygonsDrawWithPlainBlending) {
    zCPolygon* a = Add(Quad(0, 0, 100));
    renderer.blendFunc = zRND_ALPHA_FUNC_MUL;
    zrenderMan.AddPolyAlphaSimple(a);
    zrenderMan.Flush();
    ASSERT_EQ(renderer.polyDrawStates.size(), 1u);
    EXPECT_EQ(renderer.polyDrawStates[0].func, zRND_ALPHA_FUNC_BLEND);
    EXPECT_EQ(renderer.polyDrawStates[0].source, zRND_ALPHA_SOURCE_CONSTANT);
    EXPECT_EQ(renderer.polyDrawStates[0].cacheAlpha, 0);
    EXPECT_EQ(renderer.blendFunc, zRND_ALPHA_FUNC_MUL);
    EXPECT_EQ(renderer.blendSource, zRND_ALPHA_SOURCE_MATERIAL);
    EXPECT_EQ(renderer.cacheAlpha, 1);
    EXPECT_EQ(zrenderMan.simpleAlphaPolyList.GetNum(), 0);
}

TEST_F(BatchTest, LockFailuresEndTheCall) {
    Add(Quad(0, 0, 100));
    Add(Quad(0, 0, 120));
    zCShader plain;
    zrenderMan.GetFreeDynVertexBuffer(&plain);
    camtest::MemVB* vb = Buffer(zCRenderManager::s_vertBufferDynTex1);
    vb->failLock = true;
    zrenderMan.DrawVertexBufferSingleMaterial(List(), nullptr);
    EXPECT_TRUE(renderer.draws.empty());
    EXPECT_EQ(CountLines("C: zCRenderManager::PackVB()- vertex buffer lock failed."), 1);
    vb->failLock = false;
    vb->noData = true;
    zrenderMan.DrawVertexBufferSingleMaterial(List(), nullptr);
    EXPECT_TRUE(renderer.draws.empty());
    EXPECT_EQ(CountLines("lock failed"), 1);
    EXPECT_FALSE(vb->locked);
}

TEST_F(BatchTest, WaterAlphaByViewAngleAndDistance) {
    zCMaterial water;
    water.SetTexture(&tex);
    water.matGroup = zMAT_GROUP_WATER;
    world.fadeOut = 1;
    // A triangle at depth d whose corner normals point at the camera (or across the view).
    auto tri = [&](float d, bool grazing) {
        zCPolygon* p = Add({{0, -5, d}, {5, -5, d}, {0, -10, d}}, &water);
        for (int i = 0; i < 3; i++) {
            zVEC3 toCam = zVEC3(0, 0, 0) - p->vertex[i]->position;
            toCam.Normalize();
            p->feature[i]->normal = grazing ? zVEC3(1, 0, 0) : toCam;
        }
    };
    const struct {
        float farZ, depth;
        bool grazing;
        int alpha;
    } cases[] = {
        {4000, 100, false, 90},  // seen along the normal, near: at least 90
        {4000, 1500, false, 90}, // full up to half the fade distance (3000)
        {4000, 2250, false, 45}, {4000, 3000, false, 0},
        {4000, 3500, false, 0},  {1500, 600, false, 72}, // fade distance at least 1000
        {4000, 100, true, 255},                          // 90 degrees: fully opaque
    };
    for (const auto& c : cases) {
        cam->SetFarClipZ(c.farZ);
        polys.clear();
        tri(c.depth, c.grazing);
        renderer.draws.clear();
        zrenderMan.DrawVertexBufferSingleMaterial(List(), nullptr);
        ASSERT_EQ(renderer.draws.size(), 1u);
        const auto* vb = Buffer(zCRenderManager::s_vertBufferDynTex1);
        for (int i = 0; i < 3; i++) {
            const auto v = vb->Read(uint32_t(renderer.draws[0].first + i));
            EXPECT_NEAR(v.color.alpha, c.alpha, 1) << c.farZ << " " << c.depth << " " << i;
            EXPECT_EQ(v.color.red, polys[0]->poly->feature[i]->lightDyn.red);
        }
    }
    // Without far fading the light's alpha stays.
    world.fadeOut = 0;
    renderer.draws.clear();
    zrenderMan.DrawVertexBufferSingleMaterial(List(), nullptr);
    EXPECT_EQ(
        Buffer(zCRenderManager::s_vertBufferDynTex1)->Read(uint32_t(renderer.draws[0].first)).color.alpha,
        200);
    polys.clear();
}

TEST_F(BatchTest, EnvironmentMappedPolygonsCarryNormals) {
    EnsureEnvTextures();
    mat.environmentalMapping = 1;
    Add(Quad(0, 0, 100)); // faces down: its plane normal has y < 0
    zrenderMan.DrawVertexBufferSingleMaterial(List(), nullptr);
    ASSERT_EQ(renderer.draws.size(), 2u); // base and environment passes
    const auto* vb = Buffer(zCRenderManager::s_vertBufferDynTex2Normal);
    EXPECT_EQ(renderer.draws[0].vb, vb);
    EXPECT_EQ(vb->Read(uint32_t(renderer.draws[0].first)).normal, zVEC3(0, 1, 0)); // the feature's

    zCMaterial water;
    water.SetTexture(&tex);
    water.matGroup = zMAT_GROUP_WATER;
    water.environmentalMapping = 1;
    polys.clear();
    Add(Quad(0, 0, 100), &water);
    renderer.draws.clear();
    zrenderMan.DrawVertexBufferSingleMaterial(List(), nullptr);
    ASSERT_FALSE(renderer.draws.empty());
    EXPECT_EQ(vb->Read(uint32_t(renderer.draws[0].first)).normal, zVEC3(0, -1, 0)); // by the plane
    mat.environmentalMapping = 0;
}

} // namespace

/*
 * Gives polygons lightmaps with known texels, runs CombineLightmaps and checks the textures,
 * called pages, that the lightmaps point to afterwards. Texel values encode their source position,
 * so copied blocks and repeated borders can be recognised on a page. The mapping is checked by
 * projecting world points through the changed origin and axes. Other tests look at when lightmaps
 * share a page, when a new one is opened, what is logged and which lightmaps are left untouched.
 */
#include "tests/engine/mesh/mesh_support.h"

#include <set>

namespace {

struct CombineTest : MeshTest {
    // Declared before the mesh and therefore destroyed after it, so a renderer exists for as long
    // as the mesh's textures do.
    tFakeRenderer renderer;
    zSTRING authors;
    tRef<zCMesh> mesh{new zCMesh};

    void SetUp() override {
        MeshTest::SetUp();
        // The author filter is state of the global zerr and would carry over into other tests. It
        // is saved here, widened to all letters so that the expected messages reach the log, and
        // put back in TearDown.
        authors = zerr.GetFilterAuthors();
        zerr.SetFilterAuthors("ABCDEFGHIJKLMNOPQRSTUVWXYZ");
    }
    void TearDown() override {
        mesh.reset();
        zerr.SetFilterAuthors(authors);
        MeshTest::TearDown();
    }
    // A polygon with a lightmap of w x h texels (texel i = i * 257) at the origin, mapping world
    // x and z onto the lightmap's 8 x 8 units.
    zCLightMap* AddLightmapped(const zVEC3& origin, int w, int h) {
        // The polygon ends up as the only holder of the lightmap, and the lightmap of the texture.
        // The returned pointer is therefore borrowed and valid only while the mesh lives.
        zCPolygon* p = mesh->AddPoly(mesh->AddVertex(origin), mesh->AddVertex(origin + zVEC3(0, 0, 8)),
                                     mesh->AddVertex(origin + zVEC3(8, 0, 0)));
        auto* lm = new zCLightMap;
        auto* t = new tTestTex;
        t->Fill(w, h);
        lm->SetTexture(t);
        t->Release();
        lm->lightmapOrigin = origin;
        // One world unit is 1/8 of the lightmap whatever its texel count, so 8 texels give one
        // texel per unit and 16 give two.
        lm->lightmapUVRight = zVEC3(1.0f / 8, 0, 0);
        lm->lightmapUVUp = zVEC3(0, 0, 1.0f / 8);
        p->SetLightmap(lm);
        lm->Release();
        return lm;
    }
    static std::uint16_t Texel(zCTexture* t, int x, int y) {
        void* buf = nullptr;
        int pitch = 0;
        t->Lock(zTEX_LOCK_READ);
        t->GetTextureBuffer(0, buf, pitch);
        std::uint16_t v;
        // Rows are pitch bytes apart, which may be more than 2 * width, so y has to step by the
        // pitch. The caller keeps x and y inside the page.
        std::memcpy(&v, static_cast<char*>(buf) + y * pitch + 2 * x, 2);
        t->Unlock();
        return v;
    }
    // The value that Fill gave texel (x, y) of a lightmap w wide, cut to 16 bits. As 257 is odd,
    // different indices below 65536 give different values, and only index 0 gives the 0 that also
    // stands for black.
    static std::uint16_t Source(int w, int x, int y) { return static_cast<std::uint16_t>((y * w + x) * 257); }
    // Counts distinct texture pointers over all polygons. Each polygon needs a lightmap, since the
    // result of GetLightmap is used unchecked.
    int Pages() const {
        std::set<zCTexture*> pages;
        for (int i = 0; i < mesh->numPoly; ++i)
            pages.insert(mesh->SharePoly(i)->GetLightmap()->Texture());
        return static_cast<int>(pages.size());
    }
    // The page texel that a world point lands on.
    static void PageTexelOf(zCLightMap* lm, const zVEC3& p, float& x, float& y) {
        int w, h;
        lm->Texture()->GetPixelSize(w, h);
        // The product of two vectors is the dot product, giving a fraction of the page that is
        // scaled to texels. Position on the page can come only from the origin and the two axes,
        // so these must absorb every shift and change of scale.
        x = (p - lm->lightmapOrigin) * lm->lightmapUVRight * static_cast<float>(w);
        y = (p - lm->lightmapOrigin) * lm->lightmapUVUp * static_cast<float>(h);
    }
    std::string LineWith(const std::string& part) const {
        for (const auto& l : log)
            if (l.find(part) != std::string::npos) return l;
        return "";
    }
};

TEST_F(CombineTest, ALightmapOfAPowerOfTwoFillsItsPageWithoutBorders) {
    zCLightMap* lm = AddLightmapped(zVEC3(0, 0, 0), 16, 16);
    zCTexture* old = lm->Texture();
    mesh->CombineLightmaps();
    ASSERT_NE(lm->Texture(), old);
    int w, h;
    lm->Texture()->GetPixelSize(w, h);
    EXPECT_EQ(w, 16);
    EXPECT_EQ(h, 16);
    EXPECT_EQ(lm->Texture()->GetTextureInfo().texFormat, zRND_TEX_FORMAT_RGB_565);
    EXPECT_TRUE(lm->lightmapOrigin.IsEqualEps(zVEC3(0, 0, 0)));
    EXPECT_TRUE(lm->lightmapUVRight.IsEqualEps(zVEC3(1.0f / 8, 0, 0)));
    EXPECT_TRUE(lm->lightmapUVUp.IsEqualEps(zVEC3(0, 0, 1.0f / 8)));
    EXPECT_EQ(Texel(lm->Texture(), 0, 0), Source(16, 0, 0));
    EXPECT_EQ(Texel(lm->Texture(), 15, 15), Source(16, 15, 15));
    EXPECT_EQ(Texel(lm->Texture(), 7, 3), Source(16, 7, 3));
    EXPECT_EQ(lm->Texture()->refCtr, 1) << "the lightmap holds the page";
    EXPECT_EQ(lm->Texture()->GetCacheOutLock(), 1);
    EXPECT_TRUE(Logged("M: Combining 1 lightmaps."));
}

TEST_F(CombineTest, SeventeenTexelsGiveAPageOfThirtyTwoWithRightAndBottomBorders) {
    zCLightMap* lm = AddLightmapped(zVEC3(0, 0, 0), 17, 17);
    mesh->CombineLightmaps();
    int w, h;
    lm->Texture()->GetPixelSize(w, h);
    EXPECT_EQ(w, 32);
    EXPECT_EQ(h, 32);
    // The 17 texels cover only 17/32 of the page, so the axes shrink by that factor: a point 8
    // units along x had u = 1 and now has 0.53125, which is texel 17 of 32.
    EXPECT_TRUE(lm->lightmapUVRight.IsEqualEps(zVEC3(1.0f / 8 * 17 / 32, 0, 0)));
    EXPECT_TRUE(lm->lightmapUVUp.IsEqualEps(zVEC3(0, 0, 1.0f / 8 * 17 / 32)));
    EXPECT_EQ(Texel(lm->Texture(), 17, 3), Source(17, 16, 3)) << "right border repeats the last column";
    EXPECT_EQ(Texel(lm->Texture(), 4, 17), Source(17, 4, 16)) << "bottom border repeats the last row";
    EXPECT_EQ(Texel(lm->Texture(), 17, 17), Source(17, 16, 16)) << "with its border texel";
    EXPECT_EQ(Texel(lm->Texture(), 18, 3), 0) << "the rest of the page is black";
    EXPECT_EQ(Texel(lm->Texture(), 3, 20), 0);
}

TEST_F(CombineTest, ASecondLightmapBelowTheFirstGetsATopBorderAndAShiftedMapping) {
    zCLightMap* a = AddLightmapped(zVEC3(0, 0, 0), 8, 8);
    zCLightMap* b = AddLightmapped(zVEC3(100, 0, 0), 8, 8);
    mesh->CombineLightmaps();
    ASSERT_EQ(a->Texture(), b->Texture());
    int w, h;
    a->Texture()->GetPixelSize(w, h);
    EXPECT_EQ(w, 8);
    // Rows 0 to 7 hold the first block, 8 and 9 are borders, 10 to 17 hold the second and 18 is
    // its lower border. These 19 rows round up to 32, while the width stays at 8.
    EXPECT_EQ(h, 32) << "the second block sits at grid row 10: texel rows 10 .. 17";
    EXPECT_EQ(Texel(a->Texture(), 3, 8), Source(8, 3, 7)) << "the first one's bottom border";
    EXPECT_EQ(Texel(a->Texture(), 3, 9), Source(8, 3, 0)) << "the second one's top border";
    EXPECT_EQ(Texel(a->Texture(), 3, 10 + 5), Source(8, 3, 5));
    EXPECT_EQ(Texel(a->Texture(), 3, 18), Source(8, 3, 7)) << "its bottom border";
    // world points land on the same texels as before, now on the page
    float x, y;
    // The point lies 4 units from b's origin on both axes, at one texel per unit. Its column stays
    // 4, and its row becomes 10 + 4 = 14 because the block starts at row 10.
    PageTexelOf(b, zVEC3(104, 0, 4), x, y);
    EXPECT_NEAR(x, 4, 1e-3);
    EXPECT_NEAR(y, 14, 1e-3);
    PageTexelOf(a, zVEC3(2, 0, 6), x, y);
    EXPECT_NEAR(x, 2, 1e-3);
    EXPECT_NEAR(y, 6, 1e-3);
}

TEST_F(CombineTest, NearLightmapsShareAPageFarOnesOpenTheirOwn) {
    const struct {
        float apart;
        int pages;
    } cases[] = {{1000, 1}, {3000, 1}, {6000, 2}};
    // Each distance gets a fresh mesh, so pages of an earlier case do not count. The limit for
    // sharing lies somewhere between 3000 and 6000 units.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.apart);
        mesh.reset(new zCMesh);
        AddLightmapped(zVEC3(0, 0, 0), 8, 8);
        AddLightmapped(zVEC3(c.apart, 0, 0), 8, 8);
        mesh->CombineLightmaps();
        EXPECT_EQ(Pages(), c.pages);
    }
}

TEST_F(CombineTest, AFullPageMakesTheNextLightmapOpenANewOneAtItsOwnOrigin) {
    // A lightmap of 256 x 256 leaves no room on its page. The small one is only 10 units away and
    // still has to open another; the third then joins that page, 1490 units from its reference
    // point.
    zCLightMap* big = AddLightmapped(zVEC3(0, 0, 0), 256, 256);
    zCLightMap* small = AddLightmapped(zVEC3(10, 0, 0), 8, 8);
    zCLightMap* third = AddLightmapped(zVEC3(1500, 0, 0), 8, 8);
    mesh->CombineLightmaps();
    EXPECT_EQ(Pages(), 2);
    int w, h;
    big->Texture()->GetPixelSize(w, h);
    EXPECT_EQ(w, 256);
    EXPECT_NE(small->Texture(), big->Texture());
    EXPECT_EQ(third->Texture(), small->Texture())
        << "the new page's reference point is the small one's origin";
}

TEST_F(CombineTest, EveryThirteenthPageIsLoggedAndTheAverageDistanceFollows) {
    // Neighbours are 6000 units apart, a distance at which each opens its own page. All 39 then
    // sit at their page's reference point, which makes the average distance 0.
    for (int i = 0; i < 39; ++i)
        AddLightmapped(zVEC3(static_cast<float>(i) * 6000, 0, 0), 4, 4);
    mesh->CombineLightmaps();
    EXPECT_EQ(Pages(), 39);
    // LineWith gives an empty string when no such line was logged. The search in it then finds
    // nothing, so a missing message fails here just as a wrong number before the author letter
    // does.
    EXPECT_NE(LineWith("Adding new lightmap nr. 13.").find(" 6 M:"), std::string::npos);
    EXPECT_NE(LineWith("Adding new lightmap nr. 26.").find(" 6 M:"), std::string::npos);
    EXPECT_NE(LineWith("Adding new lightmap nr. 39.").find(" 5 M:"), std::string::npos);
    EXPECT_EQ(CountLogged("Adding new lightmap nr."), 3);
    EXPECT_TRUE(Logged("Done combining 39 old to 39 new lightmaps, Average distance: 0 m."));
}

TEST_F(CombineTest, SharedOrOversizedLightmapsAreLeftAlone) {
    zCLightMap* a = AddLightmapped(zVEC3(0, 0, 0), 8, 8);
    zCLightMap* b = AddLightmapped(zVEC3(10, 0, 0), 8, 8);
    // Both lightmaps now hold one texture, as if they had been combined before. That must make
    // CombineLightmaps leave the mesh as it is.
    b->SetTexture(a->Texture());
    zCTexture* shared = a->Texture();
    mesh->CombineLightmaps();
    EXPECT_EQ(a->Texture(), shared) << "lightmaps already sharing pages stay";
    EXPECT_EQ(b->Texture(), shared);

    mesh.reset(new zCMesh);
    // A width of 300 exceeds the 256 that still fits in the test above. Only this lightmap is
    // skipped and keeps its texture and mapping; the one beside it is moved to a page as usual.
    zCLightMap* huge = AddLightmapped(zVEC3(0, 0, 0), 300, 8);
    zCLightMap* fine = AddLightmapped(zVEC3(10, 0, 0), 8, 8);
    zCTexture* own = huge->Texture();
    mesh->CombineLightmaps();
    EXPECT_EQ(huge->Texture(), own);
    EXPECT_TRUE(huge->lightmapUVRight.IsEqualEps(zVEC3(1.0f / 8, 0, 0)));
    EXPECT_NE(fine->Texture(), own);
    EXPECT_TRUE(Logged("does not fit a page"));
}

} // namespace

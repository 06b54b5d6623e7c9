/*
 * Checks how a lightmap maps world positions onto its texture, how it shares that texture by
 * reference count, and how one texture record is read from or written to a file. The fixture
 * stores a record followed by four marker bytes; the loading tests read those bytes afterwards to
 * prove that the reader stopped exactly at the record's end. Loading may convert the format or
 * drop mip levels. Saving chooses a format by size but leaves the texture in memory as it was.
 */
#include "engine/math/zPolygon.h"
#include "engine/render/zLightMap.h"
#include "tests/engine/render/zTexture_fixture.h"

#include <array>

namespace {

using RGBA = std::array<int, 4>;

struct LightMapTest : TexTest {
    // A lightmap texture as the mesh makes it: created by the renderer, named without extension.
    tTexMem* NewTexture(const char* name) {
        tTexMem* t = static_cast<tTexMem*>(renderer.CreateTexture());
        t->SetObjectName(name);
        return t;
    }
    // A record in the format followed by "tail" in \LM.BIN.
    void WriteRecord(zTRnd_TextureFormat fmt, int size, int levels) {
        zCTexConGeneric* c = MakeBGRA(size, size, [](int, int) { return RGBA{255, 128, 0, 255}; });
        zCTextureInfo info = c->GetTextureInfo();
        info.texFormat = fmt;
        info.numMipMap = levels;
        // Format and level count change in one conversion, so the saved record already carries its
        // mip levels in the requested format.
        ASSERT_TRUE(c->ConvertTextureFormat(info));
        zFILE_FILE file(zSTRING("\\LM.BIN"));
        ASSERT_EQ(file.Create(), zFILE_OK);
        ASSERT_TRUE(c->SaveInternal(file));
        file.Write("tail", 4);
        file.Close();
        delete c;
    }
    // Reads from the file's current position, so call it straight after the load. The buffer
    // starts zeroed, so a short read cannot compare equal to "tail".
    std::string Tail(zFILE& file) {
        char b[4] = {};
        file.Read(b, 4);
        return std::string(b, 4);
    }
};

TEST_F(LightMapTest, MappingAndTextureReference) {
    zCLightMap* lm = new zCLightMap;
    EXPECT_EQ(lm->Texture(), nullptr);
    // Each axis comes out divided by its squared length: (0, 0, 2) / 4 gives 0.5 and (4, 0, 0) /
    // 16 gives 0.25. The corner opposite the origin, offset (4, 0, 2), therefore maps to 1 on both
    // axes.
    const zVEC3 origin(1, 2, 3), up(0, 0, 2), right(4, 0, 0);
    lm->CalcLightmapOriginUpRight(origin, up, right);
    EXPECT_EQ(lm->lightmapUVUp, zVEC3(0, 0, 0.5f));
    EXPECT_EQ(lm->lightmapUVRight, zVEC3(0.25f, 0, 0));
    const zVEC3 d = origin + up + right - lm->lightmapOrigin;
    EXPECT_FLOAT_EQ(d * lm->lightmapUVRight, 1.0f);
    EXPECT_FLOAT_EQ(d * lm->lightmapUVUp, 1.0f);

    tTexMem* a = NewTexture("LM_A");
    tTexMem* b = NewTexture("LM_B");
    lm->SetTexture(a);
    // One reference from creation and one from the lightmap. Setting the same texture again must
    // not add another.
    EXPECT_EQ(a->GetRefCtr(), 2);
    lm->SetTexture(a);
    EXPECT_EQ(a->GetRefCtr(), 2);
    lm->SetTexture(b);
    EXPECT_EQ(a->GetRefCtr(), 1);
    EXPECT_EQ(b->GetRefCtr(), 2);
    lm->SetTexture(nullptr);
    EXPECT_EQ(b->GetRefCtr(), 1);
    // Set once more so that the final Release has a texture reference to give back.
    lm->SetTexture(b);

    // polygons hold their lightmap by reference
    {
        zCPolygon poly;
        poly.SetLightmap(lm);
        EXPECT_EQ(lm->GetRefCtr(), 2);
    }
    EXPECT_EQ(lm->GetRefCtr(), 1);
    lm->Release(); // releases the texture
    EXPECT_EQ(b->GetRefCtr(), 1);
    a->Release();
    b->Release();
}

TEST_F(LightMapTest, RecordInAnUnsupportedFormatIsConverted) {
    // The record's ARGB_4444 is not listed, so loading has to convert; of the two listed formats
    // only ARGB_1555 keeps alpha.
    renderer.supported = {zRND_TEX_FORMAT_ARGB_1555, zRND_TEX_FORMAT_RGB_565};
    WriteRecord(zRND_TEX_FORMAT_ARGB_4444, 16, 2);
    zFILE_VDFS file(zSTRING("\\LM.BIN"));
    ASSERT_EQ(file.Open(false), zFILE_OK);
    tTexMem* t = NewTexture("LM_1");
    ASSERT_TRUE(t->LoadAndConvertInternal(file));
    EXPECT_EQ(Tail(file), "tail");
    EXPECT_TRUE(Logged("D: converting texture..."));
    const zCTextureInfo info = t->GetTextureInfo();
    EXPECT_EQ(info.texFormat, zRND_TEX_FORMAT_ARGB_1555);
    EXPECT_EQ(info.numMipMap, 2);
    EXPECT_TRUE(t->HasAlpha());
    EXPECT_EQ(t->GetCacheState(), zRES_CACHED_IN);
    EXPECT_TRUE(t->GetCacheOutLock());
    const zVEC4 c = t->GetRGBAAtTexel(3, 3);
    // The colour has passed through four-bit and then five-bit channels, hence the tolerance of
    // about one four-bit step.
    EXPECT_NEAR(c.x, 255, 16);
    EXPECT_NEAR(c.y, 128, 16);
    // never loaded by name: its data stay
    EXPECT_EQ(t->LoadResourceData(), 1);
    t->Release();
}

TEST_F(LightMapTest, ScaleRowDropsLevelsAndTheFileEndsBehindTheRecord) {
    WriteRecord(zRND_TEX_FORMAT_RGB_565, 64, 2);
    // Must be set before the load: the 64 level is skipped, leaving 32 and one of the two levels.
    // The marker check shows that the file position still ends up behind the whole record.
    zCTexture::s_texScaleSize = zCTexture::zTEX_SCALE_SIZE_0;
    zFILE_VDFS file(zSTRING("\\LM.BIN"));
    ASSERT_EQ(file.Open(false), zFILE_OK);
    tTexMem* t = NewTexture("LM_2");
    ASSERT_TRUE(t->LoadAndConvertInternal(file));
    EXPECT_EQ(t->GetTextureInfo().sizeX, 32);
    EXPECT_EQ(t->GetTextureInfo().numMipMap, 1);
    EXPECT_EQ(Tail(file), "tail");
    t->Release();

    // a refused record
    zFILE_VDFS bad(zSTRING("\\BAD.BIN"));
    Write("BAD.BIN", "XTEX0000");
    ASSERT_EQ(bad.Open(false), zFILE_OK);
    t = NewTexture("LM_3");
    EXPECT_EQ(t->LoadAndConvertInternal(bad), 0);
    t->Release();
}

TEST_F(LightMapTest, SavingPicksTheRecordFormatBySize) {
    struct Case {
        zTRnd_TextureFormat held;
        int size;
        zTRnd_TextureFormat stored;
        std::size_t bytes;
    };
    // Each size is 36 bytes plus the pixel data. At 64, a held ARGB_8888 becomes a 768-byte
    // palette and one byte per pixel, 4900 bytes in all, while a held RGB_565 keeps its format at
    // 8228.
    const Case cases[] = {
        {zRND_TEX_FORMAT_ARGB_8888, 32, zRND_TEX_FORMAT_RGB_565, 36 + 32 * 32 * 2},
        {zRND_TEX_FORMAT_ARGB_8888, 64, zRND_TEX_FORMAT_PAL_8, 36 + 768 + 64 * 64},
        {zRND_TEX_FORMAT_RGB_565, 64, zRND_TEX_FORMAT_RGB_565, 36 + 64 * 64 * 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        tTexMem* t = NewTexture("LM_S");
        zCTexConGeneric* src = MakeBGRA(c.size, c.size, [](int x, int) { return RGBA{x, 40, 200, 255}; });
        ASSERT_TRUE(src->ConvertToNewFormat(c.held));
        ASSERT_TRUE(zCTextureExchange::CopyContents(src, t));
        // The source can go before saving because the texture holds its own contents after the
        // copy.
        delete src;
        zFILE_FILE file(zSTRING("\\OUT.BIN"));
        ASSERT_EQ(file.Create(), zFILE_OK);
        ASSERT_TRUE(t->SaveAndConvertInternal(file));
        file.Close();
        const std::string bytes = Read("OUT.BIN");
        EXPECT_EQ(bytes.size(), c.bytes);
        EXPECT_EQ(static_cast<int>(bytes[8]), c.stored);
        EXPECT_EQ(t->GetTextureInfo().texFormat, c.held); // the texture itself is unchanged
        t->Release();
    }
}

} // namespace

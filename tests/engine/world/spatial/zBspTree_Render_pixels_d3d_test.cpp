// The textured, lit demo level drawn through the tree render pass from fixed views, on the
// renderer's transform path and on the engine's own clip path: every frame is the picture it was
// when these hashes were taken, bit for bit (a faster pass must not move a single pixel).
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "engine/mesh/render/zRenderManager.h"
#include "tests/engine/world/spatial/demo_level_render_d3d_fixture.h"

// Shares its binary with the tree render test, which turns leak checking off for Mesa.

namespace rndtest {
namespace {

class TreePixelsD3D : public DemoLevelRenderD3D {
protected:
    std::vector<zCTexture*> textures;
    int savedTnl = 1;

    void SetUp() override {
        DemoLevelRenderD3D::SetUp();
        savedTnl = zCRenderManager::s_useRendererTNL;
    }
    void TearDown() override {
        zCRenderManager::s_useRendererTNL = savedTnl;
        for (zCTexture* t : textures)
            t->Release();
        DemoLevelRenderD3D::TearDown();
    }
    // Every material of the level gets a 32 x 32 checker of its own colour (texels in 565).
    void Texture(zCMesh& mesh) {
        std::set<zCMaterial*> seen;
        for (int i = 0; i < mesh.numPoly; ++i) {
            zCMaterial* m = mesh.SharePoly(i)->GetMaterial();
            if (!m || !seen.insert(m).second) continue;
            const int k = int(seen.size());
            auto* t = static_cast<zCTex_D3D*>(rnd->CreateTexture());
            zCTextureInfo info;
            info.texFormat = zRND_TEX_FORMAT_RGB_565;
            info.sizeX = info.sizeY = 32;
            info.numMipMap = 1;
            ASSERT_EQ(t->Lock(zTEX_LOCK_WRITE), 1);
            ASSERT_EQ(t->SetTextureInfo(info), 1);
            void* buf = nullptr;
            int pitch = 0;
            ASSERT_EQ(t->GetTextureBuffer(0, buf, pitch), 1);
            for (int y = 0; y < 32; y++)
                for (int x = 0; x < 32; x++) {
                    const int on = ((x >> 2) ^ (y >> 2) ^ k) & 1;
                    const int r = (m->color.red * (150 + 100 * on)) >> 8,
                              g = (m->color.green * (150 + 100 * on)) >> 8,
                              b = ((m->color.blue + 37 * k) & 255) * (150 + 100 * on) >> 8;
                    reinterpret_cast<uint16_t*>(static_cast<uint8_t*>(buf) + size_t(y) * size_t(pitch))[x] =
                        uint16_t((r >> 3) << 11 | (g >> 2) << 5 | (b >> 3));
                }
            ASSERT_EQ(t->Unlock(), 1);
            m->SetTexture(t);
            textures.push_back(t);
        }
    }
    // FNV-1a over the read-back frame's colour bytes; colours gets the number of distinct colours.
    uint64_t FrameHash(int& colours) {
        uint64_t h = 14695981039346656037ull;
        std::set<int> seen;
        for (const Rgb& c : Snapshot()) {
            seen.insert(c.r << 16 | c.g << 8 | c.b);
            for (int v : {c.r, c.g, c.b})
                h = (h ^ uint64_t(v & 255)) * 1099511628211ull;
        }
        colours = int(seen.size());
        return h;
    }
};

TEST_F(TreePixelsD3D, FramesOfTheLitTexturedLevelAreThePicturesTheyWere) {
    Open();
    CompileAndLight();
    if (HasFatalFailure()) return;
    zCBspTree& tree = world->GetBspTree();
    Texture(*tree.GetMesh());
    if (HasFatalFailure()) return;
    // a moving light on the field besides the lamps and the camera's own light
    auto* torch = new zCVobLight;
    torch->SetPositionWorld(zVEC3(200, 150, -300));
    torch->lightData.lightType = zVOBLIGHT_TYPE_POINT;
    torch->SetColor(zCOLOR(120, 200, 255, 255));
    world->AddVob(torch);
    torch->SetRange(700, 1);
    lamps.push_back(torch);
    playerLightInt = 1500;

    struct View {
        const char* name;
        zVEC3 eye, target;
        int tnl;
        bool lightmaps;
        uint64_t hash;
    };
    // Taken on the pass as it stood before its speed work; a change in the pass or the device that
    // moves a pixel shows here. The overview on the transform path was taken again once occluders
    // (the stair's side) were drawn there as on the clip path, and all again on the level with its
    // path and gate, and with the gate in the field's wall.
    const View views[] = {
        {"overview, transform path", zVEC3(-2600, 1400, -2600), zVEC3(0, 0, 0), 1, true,
         0x3ee94f5639e5ac7full},
        {"overview, clip path", zVEC3(-2600, 1400, -2600), zVEC3(0, 0, 0), 0, true, 0xd9f65ca1a56ae8f2ull},
        {"field, transform path", zVEC3(0, 300, -600), zVEC3(0, 0, 400), 1, true, 0xc5857c17be296693ull},
        {"field, clip path", zVEC3(0, 300, -600), zVEC3(0, 0, 400), 0, true, 0x0da0d2ca49faa9b6ull},
        {"hut, transform path", zVEC3(-1250, 250, -250), zVEC3(-1000, 1, 0), 1, true, 0x03014bc190394974ull},
        {"hut, clip path", zVEC3(-1250, 250, -250), zVEC3(-1000, 1, 0), 0, true, 0x729a0277b3ec2021ull},
        {"hut unmapped, transform path", zVEC3(-1250, 250, -250), zVEC3(-1000, 1, 0), 1, false,
         0x6d76189e15ba629cull},
        {"hut unmapped, clip path", zVEC3(-1250, 250, -250), zVEC3(-1000, 1, 0), 0, false,
         0x707a94a9c191966dull},
    };
    zCMesh* mesh = tree.GetMesh();
    bool mapped = true;
    for (const View& v : views) {
        SCOPED_TRACE(v.name);
        if (mapped && !v.lightmaps) {
            for (int i = 0; i < mesh->numPoly; ++i)
                mesh->SharePoly(i)->SetLightmap(nullptr);
            mapped = false;
        }
        LookFrom(v.eye, v.target);
        zCRenderManager::s_useRendererTNL = v.tnl;
        // the first frame relights every polygon, the second keeps what may be kept
        int colours = 0;
        Frame(tree);
        const uint64_t first = FrameHash(colours);
        Frame(tree);
        const uint64_t second = FrameHash(colours);
        EXPECT_EQ(first, second);
        EXPECT_GT(colours, 200); // a textured, shaded picture
        std::printf("%s: 0x%016llx, %d colours\n", v.name, static_cast<unsigned long long>(second), colours);
        EXPECT_EQ(second, v.hash);
    }
}

} // namespace
} // namespace rndtest

#pragma once
// Test support for meshes: a scratch installation as the file system's root (meshes in
// "\MESHES\", compiled meshes in "\COMPILED\"), the log captured, and a stand-in renderer that
// makes system-memory textures.

#include "engine/base/zDisk.h"
#include "engine/base/zError.h"
#include "engine/base/zObject.h"
#include "engine/base/zResource.h"
#include "engine/base/zoption.h"
#include "engine/math/zPolygon.h"
#include "engine/mesh/zFile3d.h"
#include "engine/mesh/zMaterial.h"
#include "engine/mesh/zMesh.h"
#include "engine/render/zLightMap.h"
#include "engine/render/zTexConvert.h"
#include "engine/render/zTexture.h"

#include "tests/engine/render/zTexture_mem.h"
#include "tests/support/testsupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

// ---- textures and a renderer for them --------------------------------------------------------

// A system-memory texture whose data never come from files: loading only marks it loaded.
class tTestTex : public tTexMem {
public:
    int loads = 0;
    int LoadResourceData() override {
        ++loads;
        return 1;
    }
    // Describes w x h texels of RGB 565 with that average colour (no pixels written).
    void Describe(int w, int h, zCOLOR average) {
        zCTextureInfo info = TexInfoOf(zRND_TEX_FORMAT_RGB_565, w, h, 1);
        info.averageColor = average;
        data.Lock(zTEX_LOCK_WRITE);
        data.SetTextureInfo(info);
        data.Unlock();
    }
    // w x h texels of RGB 565, texel i = i * 257.
    void Fill(int w, int h) {
        zCTextureInfo info = TexInfoOf(zRND_TEX_FORMAT_RGB_565, w, h, 1);
        Lock(zTEX_LOCK_WRITE);
        SetTextureInfo(info);
        void* buf = nullptr;
        int pitch = 0;
        GetTextureBuffer(0, buf, pitch);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const int i = y * w + x;
                const std::uint16_t v = static_cast<std::uint16_t>(i * 257);
                std::memcpy(static_cast<char*>(buf) + y * pitch + 2 * x, &v, 2);
            }
        Unlock();
    }
    void MarkOut() { SetCacheState(zRES_CACHED_OUT); }
};

// The renderer as textures see it, and the detail-texture presets.
class tFakeRenderer : public zCTextureRendererLink {
public:
    tFakeRenderer() {
        zCTextureRendererLink::S_SetActive(this);
        zCMaterial::S_SetDetailTexturePresets(&Presets);
        zCTexture::s_globalLoadTextures = true;
        s_presets.clear();
    }
    ~tFakeRenderer() override {
        zCTextureRendererLink::S_SetActive(nullptr);
        zCMaterial::S_SetDetailTexturePresets(nullptr);
    }
    static tTestTex* T(zCTexture* t) { return static_cast<tTestTex*>(t); }

    // A named texture that zCTexture::Load finds (one reference for the caller), not loaded.
    static tTestTex* Make(const std::string& name, int x = 64, int y = 32,
                          zCOLOR average = zCOLOR(10, 20, 30, 99)) {
        auto* t = new tTestTex;
        t->SetObjectName(name.c_str());
        t->Describe(x, y, average);
        t->MarkOut();
        return t;
    }

    zCTexture* CreateTexture() override {
        ++created;
        return new tTestTex;
    }
    zCTextureConvert* CreateTextureConvert() override { return new zCTexConGeneric; }
    int GetTotalTextureMem() override { return 32 << 20; }
    int SupportsTextureFormat(zTRnd_TextureFormat f) override {
        return f == zRND_TEX_FORMAT_RGB_565 || f == zRND_TEX_FORMAT_PAL_8 || f == zRND_TEX_FORMAT_ARGB_4444;
    }
    int SupportsTextureFormatHardware(zTRnd_TextureFormat f) override { return SupportsTextureFormat(f); }
    int GetMaxTextureSize() override { return 2048; }

    struct Preset {
        std::string texture, detail;
        float scale;
    };
    static inline std::vector<Preset> s_presets;
    static bool Presets(const zSTRING& name, zSTRING& detail, float& scale) {
        for (const auto& p : s_presets)
            if (name == p.texture.c_str()) {
                detail = p.detail.c_str();
                scale = p.scale;
                return true;
            }
        return false;
    }
    int created = 0;
};

// ---- the scratch installation ---------------------------------------------------------------

struct MeshTest : ::testing::Test, testsupport::ScratchTree {
    std::vector<std::string> log;
    zCOption options;
    zCOption* savedOptions = nullptr;

    void SetUp() override {
        root = testsupport::ScratchDir("root");
        std::filesystem::create_directories(root + "/MESHES/SUB");
        std::filesystem::create_directories(root + "/COMPILED");
        zFILE::SetRootDirectory(zSTRING(root));
        savedOptions = zoptions;
        options.Init("", false);
        options.SetDirString(DIR_MESHES, "\\MESHES\\");
        options.SetDirString(DIR_COMPILED_MESHES, "\\COMPILED\\");
        zoptions = &options;
        zerr.SetTarget(0);
        zerr.SetFilterLevel(10);
        zerr.SetLineListener([this](const zSTRING& l) { log.push_back(l.ToStdString()); });
        zCMesh::s_autoConvertMeshes = 0;
        zCMaterial::s_matUsageDefault = 1;
    }
    void TearDown() override {
        zerr.SetLineListener(nullptr);
        zerr.SetFilterLevel(-1);
        zoptions = savedOptions;
        zCPolygon::s_bAddVobsToMesh = 0;
        zFILE::SetRootDirectory(zSTRING(std::filesystem::current_path().string()));
        EXPECT_EQ(zCMesh::s_numMeshes, 0) << "every mesh of the test is released";
        EXPECT_EQ(zCMesh::s_usesVertexCache, 0);
    }
    void CommandLine(const char* cmd) { options.Init(cmd, false); }
    bool Logged(const std::string& part) const { return CountLogged(part) > 0; }
    int CountLogged(const std::string& part) const { return testsupport::CountContaining(log, part); }
};

// Releases an object at the end of a scope.
struct tRelease {
    void operator()(zCObject* o) const {
        if (o) o->Release();
    }
};
template <class T> using tRef = std::unique_ptr<T, tRelease>;

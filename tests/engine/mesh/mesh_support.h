#pragma once
// Test support for meshes: a scratch installation as the file system's root (meshes in
// "\MESHES\", compiled meshes in "\COMPILED\"), the log captured, and a stand-in renderer with
// textures and lightmaps of its own (its compiled texture record: "FTEX", u32 width, u32 height,
// u32 average colour).

#include "engine/base/zDisk.h"
#include "engine/base/zError.h"
#include "engine/base/zObject.h"
#include "engine/base/zResource.h"
#include "engine/base/zoption.h"
#include "engine/math/zPolygon.h"
#include "engine/mesh/zFile3d.h"
#include "engine/mesh/zMaterial.h"
#include "engine/mesh/zMesh.h"
#include "engine/mesh/zMeshRendererLink.h"

#include "tests/support/testsupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

// ---- stand-in textures and lightmaps -----------------------------------------------------------

class tFakeTex : public zCResource {
    zCLASS_DECLARATION(tFakeTex) public : tFakeTex() = default;
    int LoadResourceData() override {
        ++loads;
        return 1;
    }
    int ReleaseResourceData() override { return 1; }

    int sizeX = 64, sizeY = 32;
    zCOLOR average{10, 20, 30, 99};
    int alpha = 0;
    int frames = 0; // animation frames on channel 0 (0: not animated)
    int actFrame = -1;
    int precached = 0;
    int loads = 0;
};

class tFakeLightMap : public zCObject {
    zCLASS_DECLARATION(tFakeLightMap) public : ~tFakeLightMap() override {
        if (texture) texture->Release();
    }
    tFakeTex* texture = nullptr; // one reference
    zVEC3 origin, up, right;
};

class tFakeRenderer : public zCMeshRendererLink, public zCPolyLightMapLink {
public:
    tFakeRenderer() {
        zCMeshRendererLink::S_SetActive(this);
        zCPolygon::S_SetLightMapLink(this);
    }
    ~tFakeRenderer() override {
        zCMeshRendererLink::S_SetActive(nullptr);
        zCPolygon::S_SetLightMapLink(nullptr);
    }
    static tFakeTex* T(zCTexture* t) { return reinterpret_cast<tFakeTex*>(t); }
    static zCTexture* Z(tFakeTex* t) { return reinterpret_cast<zCTexture*>(t); }
    static tFakeLightMap* L(zCLightMap* l) { return reinterpret_cast<tFakeLightMap*>(l); }
    static zCLightMap* Z(tFakeLightMap* l) { return reinterpret_cast<zCLightMap*>(l); }

    // A texture that LoadTexture finds by this name (one reference for the caller).
    static tFakeTex* Make(const std::string& name, int x = 64, int y = 32) {
        auto* t = new tFakeTex;
        t->SetObjectName(name.c_str());
        t->sizeX = x;
        t->sizeY = y;
        return t;
    }

    zCTexture* LoadTexture(const zSTRING& name) override {
        ++loadCalls;
        if (name.IsEmpty()) return nullptr;
        if (zCObject* o = tFakeTex::classDef.SearchHashTable(name)) {
            o->AddRef();
            return Z(static_cast<tFakeTex*>(o));
        }
        return Z(Make(name.ToStdString()));
    }
    zCResource* GetResource(zCTexture* t) override { return T(t); }
    void GetPixelSize(zCTexture* t, int& x, int& y) override {
        x = T(t)->sizeX;
        y = T(t)->sizeY;
    }
    zCOLOR GetAverageColor(zCTexture* t) override {
        T(t)->CacheIn(-1); // reading the description loads the data
        return T(t)->average;
    }
    int HasAlpha(zCTexture* t) override { return T(t)->alpha; }
    int IsAnimated(zCTexture* t) override { return T(t)->frames > 0; }
    zCTexture* GetAniTexture(zCTexture* t) override { return t; }
    void PrecacheTexAniFrames(zCTexture* t, float) override { ++T(t)->precached; }
    int GetNumAniFrames(zCTexture* t, int channel) override { return channel == 0 ? T(t)->frames : 0; }
    void SetActAniFrame(zCTexture* t, int, int frame) override { T(t)->actFrame = frame; }
    bool GetDetailTextureInfo(const zSTRING& name, zSTRING& detail, float& scale) override {
        for (const auto& p : presets)
            if (name == p.texture.c_str()) {
                detail = p.detail.c_str();
                scale = p.scale;
                return true;
            }
        return false;
    }
    zCTexture* CreateTexture() override { return Z(new tFakeTex); }
    int LoadAndConvertInternal(zCTexture* t, zFILE& f) override {
        unsigned char b[16];
        if (f.Read(b, 16) != 16 || std::memcmp(b, "FTEX", 4) != 0) return 0;
        auto u32 = [&](int at) {
            return static_cast<std::uint32_t>(b[at] | b[at + 1] << 8 | b[at + 2] << 16 | b[at + 3] << 24);
        };
        T(t)->sizeX = static_cast<int>(u32(4));
        T(t)->sizeY = static_cast<int>(u32(8));
        T(t)->average = zCOLOR(u32(12));
        T(t)->CacheIn(-1);
        return 1;
    }
    int SaveAndConvertInternal(zCTexture* t, zFILE& f) override {
        unsigned char b[16] = {'F', 'T', 'E', 'X'};
        const std::uint32_t v[3] = {static_cast<std::uint32_t>(T(t)->sizeX),
                                    static_cast<std::uint32_t>(T(t)->sizeY), T(t)->average.GetDWord()};
        for (int i = 0; i < 3; ++i)
            for (int k = 0; k < 4; ++k)
                b[4 + 4 * i + k] = static_cast<unsigned char>(v[i] >> (8 * k));
        return f.Write(b, 16) == 16;
    }
    zCLightMap* CreateLightMap() override { return Z(new tFakeLightMap); }
    void AddRefLightMap(zCLightMap* l) override { L(l)->AddRef(); }
    void ReleaseLightMap(zCLightMap* l) override { L(l)->Release(); }
    zCTexture* GetLightMapTexture(zCLightMap* l) override {
        return L(l)->texture ? Z(L(l)->texture) : nullptr;
    }
    void SetLightMapTexture(zCLightMap* l, zCTexture* t) override {
        if (t) T(t)->AddRef();
        if (L(l)->texture) L(l)->texture->Release();
        L(l)->texture = T(t);
    }
    void GetLightMapMapping(zCLightMap* l, zVEC3& o, zVEC3& u, zVEC3& r) override {
        o = L(l)->origin;
        u = L(l)->up;
        r = L(l)->right;
    }
    void SetLightMapMapping(zCLightMap* l, const zVEC3& o, const zVEC3& u, const zVEC3& r) override {
        L(l)->origin = o;
        L(l)->up = u;
        L(l)->right = r;
    }
    void ResetVertexTransforms() override { ++transformResets; }

    // zCPolyLightMapLink
    void AddRef(zCLightMap* l) override { L(l)->AddRef(); }
    void Release(zCLightMap* l) override { L(l)->Release(); }

    struct Preset {
        std::string texture, detail;
        float scale;
    };
    std::vector<Preset> presets;
    int loadCalls = 0;
    int transformResets = 0;
};

// ---- the scratch installation ---------------------------------------------------------------

struct MeshTest : ::testing::Test {
    std::string root;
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
    std::string Host(const std::string& rel) const { return root + "/" + rel; }
    std::string Read(const std::string& rel) const { return testsupport::ReadFileBytes(Host(rel)); }
    void Write(const std::string& rel, const std::string& bytes) const {
        std::filesystem::create_directories(std::filesystem::path(Host(rel)).parent_path());
        testsupport::WriteFileBytes(Host(rel), bytes);
    }
    bool Logged(const std::string& part) const {
        for (const auto& l : log)
            if (l.find(part) != std::string::npos) return true;
        return false;
    }
    int CountLogged(const std::string& part) const {
        int n = 0;
        for (const auto& l : log)
            if (l.find(part) != std::string::npos) ++n;
        return n;
    }
};

// Releases an object at the end of a scope.
struct tRelease {
    void operator()(zCObject* o) const {
        if (o) o->Release();
    }
};
template <class T> using tRef = std::unique_ptr<T, tRelease>;

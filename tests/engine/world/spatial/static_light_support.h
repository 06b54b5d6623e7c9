#pragma once
// Compiled fixture levels for the static lighting: a world whose level mesh is built from quads
// and compiled by the tree's stand-in build, with static lights; and the demo courtyard (a
// walled yard with the well block and the gate posts of the demo world's vobs, lit by three
// static lights).

#include "engine/math/zPolygon.h"
#include "engine/mesh/zMaterial.h"
#include "engine/mesh/zMesh.h"
#include "engine/render/zLightMap.h"
#include "engine/render/zTexConvert.h"
#include "engine/render/zTexture.h"
#include "engine/world/spatial/zBspTree.h"
#include "engine/world/zVobLight.h"
#include "engine/world/zWorld.h"

#include "tests/engine/render/zTexture_mem.h"
#include "tests/support/testsupport.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace lighttest {

class tLevel {
public:
    tLevel() : world(std::make_unique<zCWorld>()), mesh(new zCMesh), material(new zCMaterial) {}
    ~tLevel() {
        for (zCVob* v : vobs)
            world->RemoveVob(v);
        for (zCVob* v : vobs)
            v->Release();
        world.reset();
        mesh->Release();
        material->Release();
    }
    tLevel(const tLevel&) = delete;
    tLevel& operator=(const tLevel&) = delete;

    // A level quad through the corners (front side by their order), vertices merged.
    zCPolygon* Quad(const zVEC3& a, const zVEC3& b, const zVEC3& c, const zVEC3& d, zCMaterial* m = nullptr) {
        zCPolygon* p = mesh->AddPoly(mesh->AddVertexSmart(a), mesh->AddVertexSmart(b),
                                     mesh->AddVertexSmart(c), mesh->AddVertexSmart(d));
        p->SetMaterial(m ? m : material);
        return p;
    }
    // n x n up-facing tiles of size s at height y, from corner (x0, z0).
    void Floor(float x0, float z0, int n, float s, float y = 0, zCMaterial* m = nullptr) {
        for (int i = 0; i < n; ++i)
            for (int k = 0; k < n; ++k) {
                const float x = x0 + s * static_cast<float>(i), z = z0 + s * static_cast<float>(k);
                Quad(zVEC3(x, y, z), zVEC3(x + s, y, z), zVEC3(x + s, y, z + s), zVEC3(x, y, z + s), m);
            }
    }
    // An axis-aligned box of outward-facing quads.
    void Block(const zVEC3& lo, const zVEC3& hi) {
        const float x0 = lo.x, y0 = lo.y, z0 = lo.z, x1 = hi.x, y1 = hi.y, z1 = hi.z;
        Quad(zVEC3(x0, y1, z0), zVEC3(x1, y1, z0), zVEC3(x1, y1, z1), zVEC3(x0, y1, z1)); // top
        Quad(zVEC3(x0, y0, z0), zVEC3(x1, y0, z0), zVEC3(x1, y1, z0), zVEC3(x0, y1, z0)); // -z
        Quad(zVEC3(x1, y0, z1), zVEC3(x0, y0, z1), zVEC3(x0, y1, z1), zVEC3(x1, y1, z1)); // +z
        Quad(zVEC3(x0, y0, z1), zVEC3(x0, y0, z0), zVEC3(x0, y1, z0), zVEC3(x0, y1, z1)); // -x
        Quad(zVEC3(x1, y0, z0), zVEC3(x1, y0, z1), zVEC3(x1, y1, z1), zVEC3(x1, y1, z0)); // +x
    }
    // Builds the tree over the mesh and marks the world compiled.
    void Compile(zTBspTreeMode mode = zBSP_MODE_INDOOR, int maxLeafPolys = 4) {
        mesh->CalcNormals();
        mesh->CalcVertexNormals(zCMesh::zVERTNORMAL_FLAT);
        mesh->CalcBBox3D(1);
        mesh->CreateListsFromArrays();
        world->GetBspTree().BuildFromPolys(mesh->polyList, mesh->numPoly, mode, maxLeafPolys);
        world->GetBspTree().SetMesh(mesh);
        world->compiled = 1;
    }
    // A static light in the world (the level keeps a reference).
    zCVobLight* Light(const zVEC3& at, float range, zCOLOR color = zCOLOR(255, 255, 255, 255),
                      int type = zVOBLIGHT_TYPE_POINT) {
        auto* l = new zCVobLight;
        l->SetPositionWorld(at);
        l->lightData.lightType = static_cast<std::uint8_t>(type);
        l->SetColor(color);
        l->SetIsStatic(1);
        world->AddVob(l);
        l->SetRange(range, 1);
        vobs.push_back(l);
        return l;
    }
    // The polygon's corner whose vertex lies at p (-1 when none).
    static int CornerAt(const zCPolygon* p, const zVEC3& at) {
        for (int i = 0; i < p->GetNumPolyVert(); ++i)
            if ((p->vertex[i]->position - at).Length2() < 1e-4f) return i;
        return -1;
    }

    std::unique_ptr<zCWorld> world;
    zCMesh* mesh;
    zCMaterial* material;
    std::vector<zCVob*> vobs;
};

// A closed box from lo to hi, every face on both sides so that a ray from anywhere meets it.
inline zCMesh* ClosedBoxMesh(const zVEC3& lo, const zVEC3& hi) {
    auto* box = new zCMesh;
    auto v = [&](float x, float y, float z) { return box->AddVertex(zVEC3(x, y, z)); };
    zCVertex* c[8] = {v(lo.x, lo.y, lo.z), v(hi.x, lo.y, lo.z), v(hi.x, lo.y, hi.z), v(lo.x, lo.y, hi.z),
                      v(lo.x, hi.y, lo.z), v(hi.x, hi.y, lo.z), v(hi.x, hi.y, hi.z), v(lo.x, hi.y, hi.z)};
    for (const auto& f : {std::array<int, 4>{0, 1, 2, 3},
                          {7, 6, 5, 4},
                          {0, 4, 5, 1},
                          {1, 5, 6, 2},
                          {2, 6, 7, 3},
                          {3, 7, 4, 0}}) {
        box->AddPoly(c[f[0]], c[f[1]], c[f[2]], c[f[3]]);
        box->AddPoly(c[f[3]], c[f[2]], c[f[1]], c[f[0]]);
    }
    box->CalcNormals();
    box->CalcBBox3D(1);
    return box;
}

// The demo courtyard: a floor of 1200 x 1200 in tiles of 100 around the origin, walls of 300
// around it (inner faces), the well block at (400, 200) and two gate posts at z = -600, lit by
// three static lights (warm, cool and white).
inline void BuildCourtyard(tLevel& level) {
    level.Floor(-600, -600, 12, 100);
    for (int i = 0; i < 12; ++i) {
        const float a = -600 + 100.0f * static_cast<float>(i), b = a + 100;
        level.Quad(zVEC3(a, 0, 600), zVEC3(b, 0, 600), zVEC3(b, 300, 600), zVEC3(a, 300, 600));     // north
        level.Quad(zVEC3(b, 0, -600), zVEC3(a, 0, -600), zVEC3(a, 300, -600), zVEC3(b, 300, -600)); // south
        level.Quad(zVEC3(600, 0, b), zVEC3(600, 0, a), zVEC3(600, 300, a), zVEC3(600, 300, b));     // east
        level.Quad(zVEC3(-600, 0, a), zVEC3(-600, 0, b), zVEC3(-600, 300, b), zVEC3(-600, 300, a)); // west
    }
    level.Block(zVEC3(350, 0, 150), zVEC3(450, 100, 250));
    level.Block(zVEC3(-150, 0, -590), zVEC3(-100, 250, -540));
    level.Block(zVEC3(100, 0, -590), zVEC3(150, 250, -540));
    level.Compile(zBSP_MODE_INDOOR, 6);
    level.Light(zVEC3(200, 220, 300), 700, zCOLOR(255, 200, 140, 255));
    level.Light(zVEC3(-300, 250, -200), 650, zCOLOR(140, 170, 255, 255));
    level.Light(zVEC3(0, 280, -450), 500, zCOLOR(255, 255, 255, 255));
}

// System-memory textures for the lightmaps, installed while it lives.
class tLightmapTextures : public zCTextureRendererLink {
public:
    tLightmapTextures() { zCTextureRendererLink::S_SetActive(this); }
    ~tLightmapTextures() override { zCTextureRendererLink::S_SetActive(nullptr); }
    tLightmapTextures(const tLightmapTextures&) = delete;
    tLightmapTextures& operator=(const tLightmapTextures&) = delete;
    zCTexture* CreateTexture() override { return new tTexMem; }
    zCTextureConvert* CreateTextureConvert() override { return new zCTexConGeneric; }
    int GetTotalTextureMem() override { return 64 << 20; }
    int SupportsTextureFormat(zTRnd_TextureFormat f) override {
        return f == zRND_TEX_FORMAT_RGB_565 || f == zRND_TEX_FORMAT_PAL_8;
    }
    int SupportsTextureFormatHardware(zTRnd_TextureFormat f) override { return SupportsTextureFormat(f); }
    int GetMaxTextureSize() override { return 2048; }
};

// The demo level's mesh and uncompiled world copied to root/MESHES and root/WORLDS.
inline void CopyDemoLevel(const std::string& root) {
    std::filesystem::create_directories(root + "/WORLDS");
    std::filesystem::create_directories(root + "/MESHES");
    std::filesystem::copy_file(testsupport::Source("demo/data/meshes/DEMO_LEVEL.3DS"),
                               root + "/MESHES/DEMO_LEVEL.3DS",
                               std::filesystem::copy_options::overwrite_existing);
    std::filesystem::copy_file(testsupport::Source("demo/data/worlds/source/DEMO_LEVEL.YRV"),
                               root + "/WORLDS/DEMO_LEVEL.YRV",
                               std::filesystem::copy_options::overwrite_existing);
}

// A warm static lamp standing in each of the demo level's buildings (range 500), added to the
// world; in a level of copies x copies of it side by side, cell units apart, one in each copy's.
// The caller removes and releases them.
inline std::vector<zCVobLight*> AddDemoLevelLamps(zCWorld& w, int copies = 1, float cell = 4000) {
    std::vector<zCVobLight*> lamps;
    const int n = std::max(1, copies);
    for (int i = 0; i < n; ++i)
        for (int k = 0; k < n; ++k) {
            const zVEC3 offset((float(i) - float(n - 1) * 0.5f) * cell, 0, (float(k) - float(n - 1) * 0.5f) * cell);
            for (const zVEC3& at : {zVEC3(-1000, 200, 0), zVEC3(1000, 200, 900)}) {
                auto* l = new zCVobLight;
                l->SetPositionWorld(at + offset);
                l->lightData.lightType = zVOBLIGHT_TYPE_POINT;
                l->SetColor(zCOLOR(255, 220, 170, 255));
                l->SetIsStatic(1);
                w.AddVob(l);
                l->SetRange(500, 1);
                lamps.push_back(l);
            }
        }
    return lamps;
}

inline std::uint64_t Fnv(std::uint64_t h, const void* data, std::size_t n) {
    const auto* b = static_cast<const unsigned char*>(data);
    for (std::size_t i = 0; i < n; ++i)
        h = (h ^ b[i]) * 1099511628211ull;
    return h;
}

// Every polygon in mesh order: its corners' light colours and normals and its lightmap's
// mapping and texels, bit for bit.
inline std::uint64_t LightDigest(zCMesh* mesh) {
    std::uint64_t h = 14695981039346656037ull;
    std::set<zCTexture*> seen;
    for (int i = 0; i < mesh->numPoly; ++i) {
        const zCPolygon* p = mesh->SharePoly(i);
        if (p->feature)
            for (int k = 0; k < p->GetNumPolyVert(); ++k) {
                const std::uint32_t c = p->feature[k]->lightStat.GetDWord();
                h = Fnv(h, &c, sizeof c);
                h = Fnv(h, &p->feature[k]->normal, sizeof(zVEC3));
            }
        zCLightMap* lm = p->GetLightmap();
        h = Fnv(h, "L", lm ? 1 : 0);
        if (!lm) continue;
        for (const zVEC3& v : {lm->lightmapOrigin, lm->lightmapUVRight, lm->lightmapUVUp})
            h = Fnv(h, &v, sizeof v);
        if (!seen.insert(lm->Texture()).second) continue;
        zCTexConGeneric conv;
        if (!zCTextureExchange::CopyContents(lm->Texture(), &conv)) return 0;
        zCTextureInfo info = conv.GetTextureInfo();
        info.texFormat = zRND_TEX_FORMAT_RGB_888;
        if (!conv.ConvertTextureFormat(info)) return 0;
        conv.Lock(zTEX_LOCK_READ);
        void* buf = nullptr;
        int pitch = 0;
        conv.GetTextureBuffer(0, buf, pitch);
        for (int y = 0; y < info.sizeY; ++y)
            h = Fnv(h, static_cast<char*>(buf) + y * pitch, static_cast<std::size_t>(info.sizeX) * 3);
        conv.Unlock();
    }
    return h;
}

} // namespace lighttest

#pragma once
// Polygons with their own vertices, a world link, and a fixture with an active 800 x 600 camera
// over the recording renderer.
#include <memory>
#include <vector>

#include "engine/math/zPolygon.h"
#include "engine/mesh/zMaterial.h"
#include "engine/render/zLightMap.h"
#include "engine/mesh/render/zRenderManager.h"
#include "engine/render/zTexture.h"
#include "tests/engine/render/zCamera_fixture.h"
#include "tests/engine/render/zRenderManager_queue.h"

namespace rmtest {

using camtest::TestTexture;

// A polygon of n corners on its own vertices, with one material and an optional lightmap.
struct TestPoly {
    std::vector<std::unique_ptr<zCVertex>> verts;
    zCPolygon* poly = new zCPolygon();
    TestPoly(const std::vector<zVEC3>& corners, zCMaterial* mat, zCLightMap* lm = nullptr) {
        poly->AllocVerts(int(corners.size()));
        for (size_t i = 0; i < corners.size(); i++) {
            verts.push_back(std::make_unique<zCVertex>(corners[i]));
            poly->SetVertex(int(i), verts.back().get());
            poly->feature[i]->texu = float(i);
            poly->feature[i]->texv = float(i) * 0.5f;
            poly->feature[i]->lightDyn = zCOLOR(uint8_t(100 + i), 128, 255, 200);
            poly->feature[i]->normal = zVEC3(0, 1, 0);
        }
        if (corners.size() >= 3) poly->CalcNormal();
        poly->material = mat;
        poly->lightmap = lm;
    }
    ~TestPoly() {
        // The test owns material and lightmap.
        poly->material = nullptr;
        poly->lightmap = nullptr;
        delete poly;
    }
    TestPoly(const TestPoly&) = delete;
    TestPoly& operator=(const TestPoly&) = delete;
};

// A horizontal quad of size s at (x, y, z) (corners counter-clockwise from above).
inline std::vector<zVEC3> Quad(float x, float y, float z, float s = 10) {
    return {{x, y, z}, {x, y, z + s}, {x + s, y, z + s}, {x + s, y, z}};
}

class TestWorldLink : public zCRenderWorldLink {
public:
    int envMapping = 1, fadeOut = 0;
    zCOLOR sky{200, 100, 50, 255};
    int GetEnvMappingEnabled() override { return envMapping; }
    int GetFadeOutFarVerts() override { return fadeOut; }
    zCOLOR GetSkyBackgroundColor() override { return sky; }
};

// The render manager over the recording renderer with an active camera at the origin looking
// along +z (800 x 600, 90 degrees).
class RenderManagerTest : public camtest::CameraTest {
protected:
    TestWorldLink world;
    camtest::TestVob vob;
    camtest::TestView view{0, 0, 800, 600};
    zCCamera* cam = nullptr;

    void SetUp() override {
        CameraTest::SetUp();
        zCRenderWorldLink::S_SetActive(&world);
        cam = new zCCamera();
        cam->connectedVob = camtest::AsVob(vob);
        cam->SetRenderTarget(camtest::AsView(view));
        cam->Activate();
        zrenderMan.InitRenderManager();
        zCRenderManager::s_useRendererTNL = 1;
        zrenderMan.colorOpAddSmooth = 0;
        ResetFrame();
        renderer.draws.clear();
        renderer.trafos.clear();
    }
    void TearDown() override {
        ResetFrame();
        for (zCTexture* t : envTextures)
            t->Release();
        envTextures.clear();
        zrenderMan.CleanupRenderManager();
        zrenderMan.materialList.EmptyList();
        zrenderMan.simpleAlphaPolyList.EmptyList();
        delete cam;
        zCRenderWorldLink::S_SetActive(nullptr);
        CameraTest::TearDown();
    }
    static void ResetFrame() {
        zCRenderManager::s_currentShader = 0;
        zCRenderManager::s_currentShaderStage = 0;
        zCRndAlphaSortObject_WorldPoly::ResetFreeList();
    }
    static void Queue(zCPolygon* p) { QueueWorldPoly(p); }
    zCShader* Build(zCMaterial& m, zCTexture* lightmap = nullptr, int indoor = 0) {
        zCShader* s = nullptr;
        zrenderMan.BuildShader(&m, lightmap, 0, 0, indoor, s);
        return s;
    }
    // The environment textures the options name by default, loaded; the test's references go at
    // TearDown, the render manager's with CleanupRenderManager.
    std::vector<zCTexture*> envTextures;
    void EnsureEnvTextures() {
        for (const char* name : {"ZFLARE1.TGA", "SKYDAY_LAYER0_A0.TGA"}) {
            zSTRING key(name);
            if (zCTexture::SearchName(key)) continue;
            auto* t = new TestTexture();
            t->SetObjectName(name);
            envTextures.push_back(t);
        }
    }
    static camtest::MemVB* Buffer(zCVertexBufferDyn2* dyn) {
        return static_cast<camtest::MemVB*>(dyn->GetVertexBuffer());
    }
};

} // namespace rmtest

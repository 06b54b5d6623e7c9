// The demo walker loaded through its model script and drawn headless on the Direct3D renderer:
// its soft-skinned body shows the pose of the animation it plays at sample pixels.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "engine/base/zTimer.h"
#include "engine/mesh/zMaterial.h"
#include "engine/mesh/zProgMesh.h"
#include "engine/model/zModelImportASC.h"
#include "engine/model/zModelInstance.h"
#include "engine/mesh/render/z3d.h"
#include "engine/mesh/render/zCamera.h"
#include "engine/mesh/render/zRenderManager.h"
#include "engine/render/zVertexBuffer.h"
#include "engine/world/zVob.h"
#include "engine/world/zWorld.h"
#include "tests/engine/render/d3d/zScene_d3d_fixture.h"
#include "tests/support/testsupport.h"

// Mesa keeps memory of its own past exit: no leak checking in this binary.
extern "C" int __lsan_is_turned_off() {
    return 1;
}

namespace rndtest {
namespace {

class ModelRenderTest : public SceneD3DTest {
protected:
    void SetUp() override {
        SceneD3DTest::SetUp();
        const std::string root = testsupport::ScratchDir("render_d3d");
        namespace fs = std::filesystem;
        fs::create_directories(root + "/ANIMS/_COMPILED");
        for (const char* f : {"WALKER.MDS", "WLK_BODY.ASC", "WLK_WALK.ASC", "WLK_IDLE.ASC"})
            fs::copy_file(testsupport::Source(std::string("demo/data/anims/") + f), root + "/ANIMS/" + f);
        zFILE::FlushDirectoryCache();
        zoptions->SetDirString(DIR_ANIMS, "\\ANIMS\\");
        zoptions->SetDirString(DIR_COMPILED_ANIMS, "\\ANIMS\\_COMPILED\\");
        zCModelImportASC::S_InstallLoaders();
    }
    void TearDown() override {
        if (zCMaterial* m = zCMaterial::SearchName("WLK_BODY-SKIN")) m->Release();
        zCCamera::activeCam = nullptr;
        SceneD3DTest::TearDown();
    }
    // Drawn over: the frame is cleared to pure blue, which the body's material never gives.
    static bool Lit(Rgb c) { return !(c.r < 8 && c.g < 8 && c.b > 247); }
};

TEST_F(ModelRenderTest, TheWalkersBodyShowsItsPose) {
    OpenScene();
    zCProgMeshProto::InitProgMeshProto();
    zCModelPrototype* proto = zCModelPrototype::Load("WALKER.MDS");
    ASSERT_NE(proto, nullptr);
    auto* model = new zCModel(proto);
    ASSERT_EQ(model->meshSoftSkinList.GetNum(), 1);

    zCCamera cam;
    PlaceCamera(cam);
    cam.SetFOV(90);
    const int w = rnd->screenWidth, h = rnd->screenHeight;
    // the walker stands 300 ahead, its pelvis at the height of the camera
    auto draw = [&] { EXPECT_EQ(DrawAhead(cam, model, 300, zCOLOR(0, 0, 255, 255), 1), 1); };
    // the screen position of a point of a node (node space) as the last draw placed it
    auto at = [&](const char* node, zVEC3 local) {
        zCModelNodeInst* n = model->SearchNode(node);
        EXPECT_NE(n, nullptr) << node;
        const zVEC3 p = n->trafoObjToCam * local;
        int x = 0, y = 0;
        cam.Project(p, x, y);
        return std::pair<int, int>(x, y);
    };

    draw();
    auto [hx, hy] = at("BIP01 HEAD", zVEC3(0, 0, 0));
    EXPECT_GT(hy, 0);
    EXPECT_LT(hy, h / 2) << "the head is drawn above the pelvis";
    EXPECT_TRUE(Lit(Pixel(hx, hy + 2))) << "the head box at its bone";
    const Rgb skin = Pixel(hx, hy + 2);
    EXPECT_GT(std::max({skin.r, skin.g, skin.b}), 0) << "the light reaches the soft skin";
    EXPECT_FALSE(Lit(Pixel(w / 2 + w / 4, hy))) << "beside the head";
    EXPECT_FALSE(Lit(Pixel(2, 2)));

    // walking bends the legs: the calves move forward and back, the drawn body follows its bones
    model->StartAni("S_WALKL");
    model->AdvanceAnis();
    ztimer.frameTimeFloat = 200, ztimer.frameTime = 200;
    model->AdvanceAnis();
    draw();
    for (const char* calf : {"BIP01 L CALF", "BIP01 R CALF"}) {
        auto [cx, cy] = at(calf, zVEC3(0, 0, 0));
        EXPECT_TRUE(Lit(Pixel(cx, cy))) << calf << " at " << cx << "," << cy;
    }
    model->Release();
    zCProgMeshProto::CleanupProgMeshProto();
    zvertexBufferMan.UnlockOpenVertexBuffers();
}

TEST_F(ModelRenderTest, TheVobsDrawTellsTheModelWhetherItWasSeen) {
    OpenScene();
    zCProgMeshProto::InitProgMeshProto();
    zCModel::S_InstallVobHooks();
    zCModelPrototype* proto = zCModelPrototype::Load("WALKER.MDS");
    ASSERT_NE(proto, nullptr);
    auto* model = new zCModel(proto);
    auto* world = new zCWorld;
    auto* vob = new zCVob;
    vob->SetVisual(model);
    world->AddVob(vob);
    zCCamera cam;
    PlaceCamera(cam);
    cam.SetFOV(90);
    // ahead of the camera, then behind it
    for (auto [z, seen] : {std::pair{300.0f, 1}, std::pair{-300.0f, 0}}) {
        vob->SetPositionWorld(zVEC3(0, 0, z));
        BeginDepthFrame();
        cam.Activate();
        zTRenderContext ctx;
        ctx.clipFlags = -1;
        ctx.cam = &cam;
        ctx.world = world;
        model->isVisible = 1 - seen;
        vob->Render(ctx);
        EXPECT_EQ(model->isVisible, seen) << z;
        zrenderMan.Flush();
        rnd->FlushPolys();
        rnd->EndFrame();
    }
    world->RemoveVob(vob);
    vob->Release();
    delete world;
    model->Release();
    zCProgMeshProto::CleanupProgMeshProto();
    zvertexBufferMan.UnlockOpenVertexBuffers();
}

} // namespace
} // namespace rndtest

// The demo hero drawn headless on the Direct3D renderer, with the look the model built-ins will
// give it: body mesh library and head mesh at their nodes, the chosen texture variants, and a
// face animation that moves the head.
#include "tests/game/npc/npc_fixture.h"

#include "engine/base/zTimer.h"
#include "engine/mesh/zMorphMesh_Instance.h"
#include "engine/mesh/render/z3d.h"
#include "engine/mesh/render/zCamera.h"
#include "engine/mesh/render/zRenderManager.h"
#include "engine/render/zTexture.h"
#include "engine/render/zVertexBuffer.h"
#include "game/services/oSessionService.h"
#include "tests/engine/render/d3d/zScene_d3d_fixture.h"

#include <algorithm>

// Mesa keeps memory of its own past exit: no leak checking in this binary.
extern "C" int __lsan_is_turned_off() {
    return 1;
}

namespace {

using namespace npctest;

class NpcRenderTest : public rndtest::SceneD3DTest {
protected:
    std::string root;
    bool savedConvert = false;
    oCNpc* hero = nullptr;

    void SetUp() override {
        SceneD3DTest::SetUp();
        root = testsupport::ScratchDir("render_d3d");
        SetDemoDirectories(*zoptions, root);
        FakeSession::Install();
        CompileDemoScripts(root);
        // the progressive meshes' vertex buffers need the device
        OpenScene();
        CopyDemoModels(root, true);
        // texture variants are frames found beside their first frame
        savedConvert = zCTexture::s_autoConvertData;
        zCTexture::s_autoConvertData = true;
        zCTexture::s_globalLoadTextures = true;
    }
    void TearDown() override {
        if (HasFailure())
            for (const std::string& l : lines)
                std::printf("log: %s\n", l.c_str());
        if (hero) hero->Release();
        oNpcCaches::ReleaseKeptPrototypes();
        parser.Reset();
        zCParser::enableParsing = 0;
        ReleaseDemoModels();
        oServices::SetSession(nullptr);
        zCTexture::s_autoConvertData = savedConvert;
        zCCamera::activeCam = nullptr;
        zvertexBufferMan.UnlockOpenVertexBuffers();
        SceneD3DTest::TearDown();
    }

    // Drawn over: the frame is cleared to pure blue, which no demo texture is.
    static bool Lit(rndtest::Rgb c) { return !(c.r < 8 && c.g < 8 && c.b > 247); }

    // The hero 300 ahead of the camera, the pelvis at the camera's height.
    void Draw(zCCamera& cam) {
        EXPECT_EQ(DrawAhead(cam, hero->GetModel(), 300, zCOLOR(0, 0, 255, 255), 1), 1);
    }
    // Where the last draw put the node's origin on the screen.
    std::pair<int, int> At(zCCamera& cam, const char* node) {
        zCModelNodeInst* n = hero->GetModel()->SearchNode(zSTRING(node));
        EXPECT_NE(n, nullptr) << node;
        int x = 0, y = 0;
        if (n) cam.Project(n->trafoObjToCam.GetTranslation(), x, y);
        return {x, y};
    }
    // The colour's channels in that order of strength, each clearly above the next (the light is
    // dim): "g>b>r" and the like; "?" when two are close.
    static std::string Order(rndtest::Rgb c) {
        std::vector<std::pair<int, char>> ch = {{c.r, 'r'}, {c.g, 'g'}, {c.b, 'b'}};
        std::sort(ch.begin(), ch.end(), [](auto& a, auto& b) { return a.first > b.first; });
        if (ch[0].first < 20 || ch[0].first < ch[1].first * 5 / 4) return "?";
        return std::string(1, ch[0].second);
    }
    // The highest lit row above (x, y).
    int TopOfLit(int x, int y) {
        while (y > 0 && Lit(Pixel(x, y - 1)))
            --y;
        return y;
    }
};

TEST_F(NpcRenderTest, TheDemoHeroShowsItsBodyHeadTextureVariantsAndAFaceAnimation) {
    hero = new oCNpc;
    hero->InitByScript(parser.GetIndex(zSTRING("PC_HERO")), 0);
    GiveDemoLook(hero, "PC_HERO");
    zCModel* model = hero->GetModel();
    ASSERT_NE(model, nullptr);
    ASSERT_EQ(model->meshLibList.GetNum(), 1);
    ASSERT_EQ(model->meshSoftSkinList.GetNum(), 1) << "the body mesh library's soft skin";

    zCCamera cam;
    PlaceCamera(cam);
    cam.SetFOV(90);
    model->StartAni(zSTRING("S_RUN"));
    model->AdvanceAnis();
    Draw(cam);

    // the hero's look: body texture 1 (green), head texture 1 (cyan)
    const auto [px, py] = At(cam, "BIP01 PELVIS");
    EXPECT_EQ(Order(Pixel(px, py)), "g") << "green body";
    // the head spans 20 units above its node, some 34 pixels; its upper half takes the light
    const auto [hx, hy] = At(cam, zMDL_NODE_NAME_HEAD);
    const rndtest::Rgb head = Pixel(hx, hy - 24);
    EXPECT_TRUE(head.b > head.r * 2 && head.g > head.r * 2 && head.g > 20)
        << head.r << " " << head.g << " " << head.b;
    EXPECT_FALSE(Lit(Pixel(rnd->screenWidth - 3, 3)));
    const int headTop = TopOfLit(hx, hy - 24);
    EXPECT_LT(headTop, hy - 28);

    // the plain variants: a red body and a peach head
    hero->SetAdditionalVisuals(hero->GetVisualBody(), 0, 0, hero->GetVisualHead(), 0, 0, -1);
    Draw(cam);
    EXPECT_EQ(Order(Pixel(px, py)), "r") << "red body";
    const rndtest::Rgb peach = Pixel(hx, hy - 24);
    EXPECT_TRUE(peach.r > peach.b * 3 / 2 && peach.g > peach.b && peach.r > 20)
        << peach.r << " " << peach.g << " " << peach.b;

    // friendly: the head grows a crown, so it reaches higher while the face animation runs
    EXPECT_EQ(hero->StartStdFaceAni(NPC_ATT_FRIENDLY), 1);
    auto* face = dynamic_cast<zCMorphMesh*>(model->SearchNode(zSTRING(zMDL_NODE_NAME_HEAD))->nodeVisual);
    ASSERT_NE(face, nullptr);
    ztimer.frameTimeFloat = 200, ztimer.frameTime = 200;
    for (int i = 0; i < 10; ++i)
        face->AdvanceAnis();
    ztimer.frameTimeFloat = 0, ztimer.frameTime = 0;
    EXPECT_TRUE(face->IsAniActive(face->SearchAni(zSTRING("S_FRIENDLY"))));
    Draw(cam);
    EXPECT_LT(TopOfLit(hx, hy - 24), headTop - 4) << "the crown rises above the head";
    EXPECT_EQ(fatals, 0);
}

} // namespace

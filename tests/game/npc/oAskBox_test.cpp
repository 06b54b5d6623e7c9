// The ask box: the symbols it shows, its fade in and out, and its leaving the box vob.
#include "game/npc/oAskBox.h"

#include "engine/effects/zDecal.h"
#include "engine/mesh/zMaterial.h"
#include "engine/mesh/render/zCamera.h"
#include "tests/game/npc/detect_fixture.h"

namespace {

using namespace detecttest;

// Drives an ask box by hand: the fixture supplies a fixed camera to place the symbol by, and the
// test calls DoAI itself to run the fade. SetUp makes the decal meshes and swaps in its own active
// camera before the test creates a box; TearDown undoes both before the base fixture goes.
struct AskBox : DetectTest {
    zCCamera* savedCam = nullptr;
    zCCamera cam;
    zCVob* camVob = nullptr;
    void SetUp() override {
        DetectTest::SetUp();
        zCDecal::CreateDecalMeshes();
        savedCam = zCCamera::activeCam;
        camVob = new zCVob;
        camVob->SetPositionWorld(zVEC3(0, 100, -300));
        cam.connectedVob = camVob;
        cam.vpWidth = 800, cam.vpHeight = 600;
        cam.vpXCenter = 400, cam.vpYCenter = 300;
        cam.viewDistXInv = 1.0f / 400, cam.viewDistYInv = 1.0f / 400;
        zCCamera::activeCam = &cam;
    }
    void TearDown() override {
        // The static pointer outlives this fixture, so it must not keep the address of the member
        // cam.
        zCCamera::activeCam = savedCam;
        camVob->Release();
        zCDecal::CleanupDecals();
        DetectTest::TearDown();
    }
    static int Alpha(oCAskBox* box) {
        auto* decal = dynamic_cast<zCDecal*>(box->boxVob->GetVisual());
        // -1 marks a missing decal or material, so that it can't pass for a fully faded 0.
        return decal && decal->GetMaterial() ? decal->GetMaterial()->color.alpha : -1;
    }
};

TEST_F(AskBox, ItShowsTheSymbolFadesAndLeaves) {
    oCNpc* a = Body(zVEC3());
    oCNpc* b = Body(zVEC3(0, 0, 200));
    auto* box = new oCAskBox;
    box->Init(a, b);
    zCVob* vob = box->boxVob;
    vob->AddRef();
    ASSERT_NE(vob, nullptr);
    EXPECT_EQ(vob->GetHomeWorld(), world);
    EXPECT_EQ(vob->GetAI(), box);
    EXPECT_EQ(box->shown, oCAskBox::STATE_NEUTRAL);
    auto* decal = dynamic_cast<zCDecal*>(vob->GetVisual());
    ASSERT_NE(decal, nullptr);
    EXPECT_EQ(decal->decalDimX, 3);
    EXPECT_EQ(decal->GetMaterial()->alphaFunc, zRND_ALPHA_FUNC_ADD);
    // 10 units ahead of the camera, below the centre by the lower fifth of the screen
    EXPECT_NEAR(vob->GetPositionWorld().z, -290, 1e-3f);
    // A fifth of 600 is 120, so the offset is -180 / 400 * 10 = -4.5 and y is 95.5.
    EXPECT_NEAR(vob->GetPositionWorld().y, 100 + (300 + 120 - 600) / 400.0f * 10, 1e-3f);

    box->SetYes();
    EXPECT_EQ(box->shown, oCAskBox::STATE_YES);
    box->SetNo();
    EXPECT_EQ(box->shown, oCAskBox::STATE_NO);

    int done = 0;
    for (int i = 0; i < 20; ++i)
        box->DoAI(vob, done);
    EXPECT_EQ(Alpha(box), 255) << "faded in, no further";
    EXPECT_EQ(done, 0);
    box->Delete();
    int calls = 0;
    // Twelve steps of 20 leave 15 and the thirteenth ends the fade. The limit of 20 calls keeps a
    // box that never finishes from hanging the test.
    while (!done && calls < 20) {
        box->DoAI(vob, done);
        ++calls;
    }
    EXPECT_EQ(calls, 13) << "255 down in steps of 20";
    EXPECT_EQ(vob->GetAI(), nullptr);
    // The test's own reference keeps vob valid past its removal from the world.
    world->RemoveVob(vob);
    vob->Release();
}

} // namespace

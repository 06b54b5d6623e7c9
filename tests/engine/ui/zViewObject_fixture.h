#pragma once
// View-object tests: the view fixture (recording renderer, grid font, frame timer) with a display
// of 640 x 480, a renderer that also counts presented frames, and helpers for the object trees.
#include "engine/ui/zViewDialog.h"
#include "engine/ui/zViewDraw.h"
#include "tests/engine/ui/zview_fixture.h"

#include <vector>

namespace votest {

// Counts the frames begun, ended and presented, on top of the recorded tiles.
class PresentingRenderer : public uitest::RecordingRenderer {
public:
    int begun = 0, ended = 0, presented = 0;
    int displayBpp = 32;
    void BeginFrame() override { ++begun; }
    void EndFrame() override { ++ended; }
    void Vid_Blit(int, RECT*, RECT*) override { ++presented; }
    int Vid_GetModeInfo(zTRnd_VidModeInfo& info, int mode) override {
        if (mode != 0) return 0;
        info = {width, height, displayBpp, 0};
        return 1;
    }
};

class ViewObjectTest : public uitest::ViewTest {
protected:
    PresentingRenderer prec;

    void SetUp() override {
        ViewTest::SetUp();
        prec.width = 640;
        prec.height = 480;
        zrenderer = &prec;
        livingViews = zCViewObject::classDef.GetNumLivingObjects();
    }
    void TearDown() override {
        zCViewDraw::CleanupScreen();
        EXPECT_EQ(zCViewObject::classDef.GetNumLivingObjects(), livingViews) << "view objects left alive";
        ViewTest::TearDown();
    }
    // One frame of ms real time, motion factor given.
    static void Tick(float ms, float motion = 1) {
        ztimer.factorMotion = motion;
        ztimer.frameTimeFloat = ms * motion;
    }
    static std::vector<zCViewObject*> Kids(const zCViewObject& v) {
        std::vector<zCViewObject*> out;
        v.ListChildren.ForEach([&](zCViewObject* c) { out.push_back(c); });
        return out;
    }
    int livingViews = 0;
};

} // namespace votest

#pragma once
// Effect-visual tests: the sky fixture's renderer extended to keep, per drawn polygon, its
// clipped corner positions and their dynamic-light alphas.

#include <vector>

#include "engine/math/zPolygon.h"
#include "engine/mesh/render/zCamera.h"
#include "engine/world/zVob.h"
#include "tests/engine/effects/sky_support.h"

namespace striptest {

struct DrawnPoly {
    std::vector<zVEC3> pos;
    std::vector<int> alpha;
    std::vector<zCOLOR> light;
    zCMaterial* material = nullptr;
};

class PolyRecorder : public skytest::RecRenderer {
public:
    void DrawPoly(zCPolygon* p) override {
        RecRenderer::DrawPoly(p);
        DrawnPoly d;
        d.material = p->GetMaterial();
        for (int c = 0; c < p->numClipVert; ++c) {
            d.pos.push_back(p->clipVert[c]->position);
            d.alpha.push_back(p->clipFeat[c]->lightDyn.alpha);
            d.light.push_back(p->clipFeat[c]->lightDyn);
        }
        drawn.push_back(d);
    }
    std::vector<DrawnPoly> drawn;
};

// The camera takes its pose from its real vob.
class VobPoseLink : public zCCameraLink {
public:
    zMAT4 GetVobTrafoObjToWorld(const zCVob* vob) override { return vob->GetTrafoObjToWorld(); }
};

// The sky fixture with the recording renderer above installed and the camera active at the
// origin looking along +z.
struct StripTest : skytest::SkyTest {
    PolyRecorder rec;
    VobPoseLink poseLink;
    void SetUp() override {
        SkyTest::SetUp();
        zrenderer = &rec;
        zCCameraLink::S_SetActive(&poseLink);
        cam->Activate();
    }
    void TearDown() override {
        zCCameraLink::S_SetActive(nullptr);
        SkyTest::TearDown();
    }
};

} // namespace striptest

#pragma once
// Test support for model instances: the three-node skeleton with animations built by hand, a
// model on it, a home vob in a small world, and the frame timer set per advance.

#include "engine/base/zTimer.h"
#include "engine/model/zModelInstance.h"
#include "engine/world/zVob.h"
#include "engine/world/zWorld.h"

#include "tests/engine/model/model_support.h"

#include <cfloat>
#include <memory>
#include <string>
#include <vector>

namespace mdltest {

struct InstanceTest : ModelTest {
    zCModelPrototype* proto = nullptr;
    zCModel* model = nullptr;
    std::unique_ptr<zCWorld> world;
    zCVob* vob = nullptr;
    float savedFrameF = 0;
    std::uint32_t savedFrame = 0;

    void SetUp() override {
        ModelTest::SetUp();
        savedFrameF = ztimer.frameTimeFloat, savedFrame = ztimer.frameTime;
        proto = Skeleton("HUMAN");
    }
    void TearDown() override {
        if (model) model->Release();
        model = nullptr;
        world.reset();
        if (vob) vob->Release();
        vob = nullptr;
        ztimer.frameTimeFloat = savedFrameF, ztimer.frameTime = savedFrame;
        ModelTest::TearDown();
    }
    // An animation of the skeleton (samples of FillSamples) added to p; blend times in seconds.
    zCModelAni* AddAni(const char* name, int frames, int layer = 1, const char* flags = "",
                       const char* next = "", float blendIn = 0, float blendOut = 0,
                       zCModelPrototype* p = nullptr) {
        if (!p) p = proto;
        zCModelAni* a = Ani(name);
        FillSamples(a, frames, p);
        a->layer = layer;
        a->SetFlags(flags);
        a->nextAniName = next;
        a->SetBlendingSec(blendIn, blendOut);
        a->aniBBox3DObjSpace.mins = zVEC3(-float(frames), 0, 0);
        a->aniBBox3DObjSpace.maxs = zVEC3(float(frames), 1, 1);
        p->AddAni(a);
        return a;
    }
    // Tag events at the frames, tag strings "E<frame>".
    static void AddTags(zCModelAni* a, std::vector<int> frames) {
        a->numAniEvents = int(frames.size());
        a->aniEvents = new zCModelAniEvent[frames.size()];
        for (std::size_t i = 0; i < frames.size(); ++i) {
            a->aniEvents[i].frameNr = frames[i];
            a->aniEvents[i].tagString = ("E" + std::to_string(frames[i])).c_str();
        }
    }
    // Resolves the prototype's links and builds the model on it.
    void Make() {
        proto->ResolveReferences();
        proto->AddRef();
        model = new zCModel(proto);
        model->smoothRootNode = 0;
    }
    // A home vob in a world, so that events fire.
    void Home() {
        world = std::make_unique<zCWorld>();
        vob = new zCVob;
        world->AddVob(vob);
        model->SetVisualUsedBy(vob);
    }
    void Frame(float ms) {
        ztimer.frameTimeFloat = ms;
        ztimer.frameTime = static_cast<std::uint32_t>(ms);
        model->AdvanceAnis();
    }
    zCModelAni* A(const char* name) const { return model->GetAniFromAniName(name); }
    zCModelAniActive* Active(const char* name) const { return model->GetActiveAni(A(name)); }
    // Tags collected by the last advance, joined by blanks.
    std::string Tags() const {
        std::string s;
        for (zCModelAniEvent* e : model->aniEventsThisFrame)
            s += (s.empty() ? "" : " ") + e->tagString.ToStdString();
        return s;
    }
    // The rotation about y that FillSamples gives frame f.
    static zCQuat SampleQuat(float f) { return zCQuat(0, std::sin(0.05f * f), 0, std::cos(0.05f * f)); }
    static zCQuat RotationOf(const zMAT4& m) {
        zCQuat q;
        q.Matrix4ToQuat(m);
        if (q.w < 0) q = zCQuat(-q.x, -q.y, -q.z, -q.w);
        return q;
    }
};

inline ::testing::AssertionResult QuatNear(const zCQuat& a, const zCQuat& b, float tol = 2e-3f) {
    const float d = std::fabs(a.Dot(b));
    if (d > 1.0f - tol) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << a.x << " " << a.y << " " << a.z << " " << a.w << ") vs ("
                                         << b.x << " " << b.y << " " << b.z << " " << b.w << ")";
}

} // namespace mdltest

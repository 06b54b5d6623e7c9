// The morph-mesh visual: starting, blending and ending morph animations by layer, the blended
// vertex positions, and random animations.
#include "tests/engine/mesh/mesh_support.h"
#include "tests/engine/mesh/progmesh_support.h"

#include "engine/base/zTimer.h"
#include "engine/mesh/zMorphMesh_Instance.h"
#include "engine/mesh/zProgMesh.h"

namespace {

using namespace pmtest;

// Builds a one-mesh prototype by hand, so these tests run without scripts or files. Instances made
// from it write their blended positions into this same mesh, which is where the tests read the
// results.
struct MorphInstanceTest : MeshTest {
    zCMorphMeshProto* proto = nullptr;
    zCProgMeshProto* mesh = nullptr;
    zCMaterial* mat = nullptr;
    float savedF = 0;
    std::uint32_t saved = 0;

    void SetUp() override {
        MeshTest::SetUp();
        // Frame overwrites these global timer values, so they are kept here and put back in
        // TearDown.
        savedF = ztimer.frameTimeFloat, saved = ztimer.frameTime;
        mat = new zCMaterial("MM_MAT");
        mesh = new zCProgMeshProto;
        Fill(*mesh, CubePositions(), CubePositions(), CubeSubMeshes({mat}));
        proto = new zCMorphMeshProto;
        proto->morphProtoName = "FACE";
        proto->morphRefMesh = mesh; // the prototype's reference
        proto->numRefPos = mesh->posList.GetNum();
        // A separate copy of the base positions is needed because CalcVertPositions changes
        // mesh->posList; the expectations compare the two lists.
        proto->morphRefPosList = new zVEC3[std::size_t(proto->numRefPos)];
        for (int i = 0; i < proto->numRefPos; ++i)
            proto->morphRefPosList[i] = mesh->posList[i];
    }
    void TearDown() override {
        // the prototype gives its mesh back through the link; the test holds it instead
        proto->morphRefMesh = nullptr;
        proto->Release();
        mesh->Release();
        mat->Release();
        ztimer.frameTimeFloat = savedF, ztimer.frameTime = saved;
        MeshTest::TearDown();
    }
    // An animation moving vertex 2 by offset (one frame), blend times in seconds.
    zCMorphMeshAni* Ani(const char* name, int layer, float in, float out, float holdMs,
                        zVEC3 offset = {1, 0, 0}) {
        auto* a = new zCMorphMeshAni;
        a->aniName = name;
        a->layer = layer;
        // Seconds become weight change per millisecond: 0.1 s gives 1 / (0.1 * 1000) = 0.01.
        a->SetBlending(in, out);
        a->holdTime = holdMs;
        a->numVert = 1;
        a->vertIndexList = new std::int32_t[1]{2};
        a->numFrames = 1;
        a->vertPosList = new zVEC3[1]{offset};
        // The prototype holds the animation from here on, and the fixture never deletes it itself.
        proto->aniList.InsertEnd(a);
        return a;
    }
    // Plays one frame of ms milliseconds. The float and the integer frame time are set together so
    // that they agree, whichever one is read.
    static void Frame(zCMorphMesh& mm, float ms) {
        ztimer.frameTimeFloat = ms;
        ztimer.frameTime = std::uint32_t(ms);
        mm.AdvanceAnis();
    }
};

TEST_F(MorphInstanceTest, AnimationsOfALayerReplaceEachOtherAndStaySortedByLayer) {
    zCMorphMeshAni* talk = Ani("TALK", 1, 0.1f, 0.1f, 100);
    zCMorphMeshAni* smile = Ani("SMILE", 1, 0.1f, 0.1f, 100);
    zCMorphMeshAni* blink = Ani("BLINK", 0, 0.1f, 0.1f, 100);
    tRef<zCMorphMesh> mm(new zCMorphMesh(proto));
    EXPECT_EQ(mm->GetVisualName(), zSTRING("FACE.MMS"));
    mm->StartAni("TALK", 1, zCMorphMesh::kDefaultHoldTime);
    // TALK and SMILE share layer 1, so TALK keeps its entry at index 0 while it fades and SMILE
    // takes index 1. No time passes in this test, so phases change through the start calls alone.
    mm->StartAni(smile, 1, zCMorphMesh::kDefaultHoldTime);
    ASSERT_EQ(mm->aniChannels.GetNum(), 2);
    EXPECT_EQ(mm->aniChannels[0]->phase, 2) << "the other animation of the layer blends out";
    mm->StartAni(talk, 1, 50);
    EXPECT_EQ(mm->aniChannels.GetNum(), 2) << "a running animation gets no second entry";
    EXPECT_EQ(mm->aniChannels[0]->phase, 0) << "and blends in again from where it stands";
    EXPECT_EQ(mm->aniChannels[1]->phase, 2) << "while the other one of its layer blends out";
    mm->StartAni(blink, 1, zCMorphMesh::kDefaultHoldTime);
    EXPECT_EQ(mm->aniChannels[0]->ani, blink) << "layer 0 before layer 1";
    // An unknown name is ignored: the count stays at TALK, SMILE and BLINK.
    mm->StartAni("UNKNOWN", 1, 0);
    EXPECT_EQ(mm->aniChannels.GetNum(), 3);
    EXPECT_EQ(mm->IsAnimationActive("BLINK"), 1);
    // The animation counts as inactive at once, with no frame played in between.
    mm->StopAnimation("BLINK");
    EXPECT_EQ(mm->IsAnimationActive("BLINK"), 0);
}

TEST_F(MorphInstanceTest, AnAnimationBlendsInHoldsBlendsOutAndEnds) {
    Ani("TALK", 1, 0.1f, 0.1f, 50);
    tRef<zCMorphMesh> mm(new zCMorphMesh(proto));
    mm->StartAni("TALK", 1, zCMorphMesh::kDefaultHoldTime);
    // 50 ms at 0.01 per ms gives a weight of 0.5.
    Frame(*mm, 50);
    EXPECT_NEAR(mm->aniChannels[0]->weight, 0.5f, 1e-4f);
    mm->CalcVertPositions();
    // the eased weight of 0.5 is 0.5: half the offset
    EXPECT_NEAR(mesh->posList[2].x, proto->morphRefPosList[2].x + 0.5f, 0.02f);
    EXPECT_NEAR(mesh->posList[0].x, proto->morphRefPosList[0].x, 1e-5f) << "other vertices keep the base";
    // 0.5 + 60 * 0.01 would be 1.1; the weight stops at 1 and the hold phase begins.
    Frame(*mm, 60);
    EXPECT_EQ(mm->aniChannels[0]->phase, 1);
    EXPECT_EQ(mm->aniChannels[0]->weight, 1.0f);
    mm->CalcVertPositions();
    EXPECT_NEAR(mesh->posList[2].x, proto->morphRefPosList[2].x + 1, 0.02f);
    Frame(*mm, 60); // holds 50 ms
    Frame(*mm, 10); // then blends out
    EXPECT_EQ(mm->aniChannels[0]->phase, 2);
    // 200 ms at 0.01 per ms is a change of 2, more than any weight left, so the entry must go in
    // this one frame.
    Frame(*mm, 200);
    EXPECT_TRUE(mm->aniChannels.IsEmpty()) << "an entry that has blended out is gone";
}

TEST_F(MorphInstanceTest, ARandomAnimationStartsWhenItsTimerRunsOut) {
    zCMorphMeshAni* blink = Ani("BLINK", 0, 0.05f, 0.05f, 0);
    tRef<zCMorphMesh> mm(new zCMorphMesh(proto));
    // A null animation adds no entry, hence the count of 1 after both calls.
    mm->AddRandAni(nullptr, 1, 0, 1, 0, 0.5f);
    mm->AddRandAni(blink, 3, 0, 1, 0, 1.0f);
    ASSERT_EQ(mm->randAniList.GetNum(), 1);
    // With a secondTime of 1 the timer starts at 2000 ms: 1900 leaves 100, and the next 200 pass
    // zero.
    Frame(*mm, 1900);
    EXPECT_FALSE(mm->IsAniActive(blink)) << "the first start comes after secondTime * 2000 ms";
    Frame(*mm, 200);
    ASSERT_TRUE(mm->IsAniActive(blink));
    EXPECT_GE(mm->aniChannels[0]->weightDest, 0.6f);
    EXPECT_LE(mm->aniChannels[0]->weightDest, 1.0f);
    // The new wait is the full 3 * 1000 ms; the 100 ms overshoot is not subtracted.
    EXPECT_NEAR(mm->randAniList[0].timer, 3000, 1e-3f) << "probFirst 1: the first time follows";
    mm->RemoveRandAni(blink);
    EXPECT_TRUE(mm->randAniList.IsEmpty());
}

} // namespace

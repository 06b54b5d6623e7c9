// The model instance: construction, overlays, nodes, scale and boxes, mesh libraries, and
// animation playback (start modes, the queue, the six-slot limit, random animations).

#include "tests/engine/model/model_instance_support.h"

#include "engine/base/zRandom.h"
#include "engine/mesh/render/zRenderLightContainer.h"
#include "engine/world/zVobMover.h"

#include <gtest/gtest.h>

using namespace mdltest;

namespace {

using ModelInstance = InstanceTest;

// Uses the three-node skeleton that most tests here share: nodes 1 and 2 both hang off node 0. No
// animation is started, so the boxes, matrices and masterAni values are those of a model at rest.
TEST_F(ModelInstance, BuildsNodeInstancesWithParentsAndTheVisualInterface) {
    AddAni("S_RUN", 10);
    Make();
    ASSERT_EQ(model->nodeList.GetNum(), 3);
    EXPECT_EQ(model->nodeList[0]->parentNode, nullptr);
    EXPECT_EQ(model->nodeList[1]->parentNode, model->nodeList[0]);
    EXPECT_EQ(model->nodeList[2]->parentNode, model->nodeList[0]);
    // -1 is the value for a node that no animation drives. Once animations play, masterAni is an
    // index into the node's nodeAniList.
    EXPECT_EQ(model->nodeList[2]->masterAni, -1);
    EXPECT_EQ(model->GetVisualName(), zSTRING("HUMAN.MDS"));
    // The key is the low 32 bits of the prototype's address with the top three bits set. Instances
    // that share a prototype therefore get equal keys and sort next to each other.
    EXPECT_EQ(model->GetRenderSortKey(),
              static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(proto)) | 0xE0000000u);
    EXPECT_EQ(*model->GetFileExtension(1), zSTRING(".ASC"));
    EXPECT_EQ(model->GetFileExtension(2), nullptr);
    // no animation plays: the prototype's box
    EXPECT_EQ(model->GetBBox3D().maxs, zVEC3(4, 5, 6));
    // node to model: the parent's translation (0, 10, 0) and the child's own (1, 0, 0)
    EXPECT_EQ(model->GetTrafoNodeToModel(model->nodeList[1]).GetTranslation(), zVEC3(1, 10, 0));
    // A null node is valid input and stands for the model's own space, so the result is the
    // identity and not an error.
    EXPECT_EQ(model->GetTrafoNodeToModel(nullptr), zMAT4::s_identity);
    // exact, case-sensitive names
    EXPECT_EQ(model->SearchNode("N2"), model->nodeList[1]);
    EXPECT_EQ(model->SearchNode("n2"), nullptr);
    // the vob's hooks see the model
    EXPECT_TRUE(zCVob::S_GetModelHooks().isModel(model));
}

// Each query has to cope with an empty prototype list. The sort key falls back to the instance's
// own address, and here without the three high bits that the prototype key carries.
TEST_F(ModelInstance, WithoutPrototypeHasNoNameAndSortsByItsOwnAddress) {
    zCModel* bare = new zCModel();
    EXPECT_EQ(bare->GetVisualName(), zSTRING());
    EXPECT_EQ(bare->GetRenderSortKey(), static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(bare)));
    EXPECT_EQ(bare->GetAnyAnimation(), nullptr);
    EXPECT_EQ(bare->ApplyMeshLib("BODY"), 0);
    bare->Release();
}

// Scale is exercised twice: first the flag that switches scaling on, then the boxes and node
// matrices derived from it.
TEST_F(ModelInstance, ScaleFlagAndScaledBoxes) {
    Make();
    struct Case {
        zVEC3 s;
        // Expected modelScaleOn. The row with 1.0001 shows that there is no tolerance of that size
        // around 1: even so small a difference on one axis turns scaling on.
        bool on;
    } cases[] = {{{1, 1, 1}, false}, {{1, 1, 1.0001f}, true}, {{2, 1, 1}, true}};
    for (const Case& c : cases) {
        model->SetModelScale(c.s);
        EXPECT_EQ(bool(model->modelScaleOn), c.on) << c.s.z;
    }
    // The loop already ended on this scale, so setting it again also shows that the factor does
    // not accumulate: the x maximum of the box is 4 * 2 = 8, not 16.
    model->SetModelScale(zVEC3(2, 1, 1));
    EXPECT_EQ(model->protoBBox3D.mins, zVEC3(-2, -2, -3));
    EXPECT_EQ(model->protoCollBBox3D.maxs, zVEC3(2, 2, 3));
    EXPECT_EQ(model->GetBBox3D().maxs, zVEC3(8, 5, 6));
    // the translation scales, the rotation part stays orthonormal
    const zMAT4 m = model->GetTrafoNodeToModel(model->nodeList[1]);
    // The unscaled translation is (1, 10, 0), so a scale of (2, 1, 1) moves only x, from 1 to 2.
    // Keeping the scale out of the 3x3 part lets callers go on treating it as a pure rotation.
    EXPECT_EQ(m.GetTranslation(), zVEC3(2, 10, 0));
    EXPECT_TRUE(m.IsUpper3x3Orthonormal());
}

// An empty name and a name with no library behind it both return 0 and leave meshLibList
// untouched. Removing a library that was never applied also returns 0.
TEST_F(ModelInstance, ApplyMeshLibWithNoLibraryIsRefused) {
    Make();
    EXPECT_EQ(model->ApplyMeshLib(""), 0);
    EXPECT_EQ(model->ApplyMeshLib("NO_SUCH_BODY.ASC"), 0);
    EXPECT_EQ(model->meshLibList.GetNum(), 0);
    EXPECT_TRUE(Logged("mesh library not applied"));
    EXPECT_EQ(model->RemoveMeshLib("NO_SUCH_BODY"), 0);
}

// The library is first built from a second skeleton and saved, because ApplyMeshLib takes a name
// and has to find the saved data under it. The inner block drops the test's reference to that
// library object before the model is made.
TEST_F(ModelInstance, MeshLibraryAppliedAndRemoved) {
    {
        zCModelPrototype* body = Skeleton("HUM_BODY");
        zCProgMeshProto* cube = Cube();
        // Only node 1 gets a mesh, so the checks on nodeList[1] below tell whether the library's
        // visual arrived and went away again.
        body->nodeList[1]->SetNodeVisualS(cube);
        // Gives up the test's own reference. From here the cube lives on through the node, which
        // BuildFromModel still has to read.
        cube->Release();
        tRef<zCModelMeshLib> lib(new zCModelMeshLib);
        lib->BuildFromModel(body);
        ASSERT_EQ(lib->SaveMDM(body), 1);
    }
    Make();
    // Directory and extension do not take part in the match. The same library is reached by this
    // path, by "hum_body.mdm" in lower case and by the bare "HUM_BODY".
    ASSERT_EQ(model->ApplyMeshLib("\\ANIMS\\HUM_BODY.ASC"), 1);
    ASSERT_EQ(model->meshLibList.GetNum(), 1);
    EXPECT_NE(model->nodeList[1]->nodeVisual, nullptr);
    EXPECT_EQ(model->RemoveMeshLib("HUM_OTHER"), 0);
    EXPECT_EQ(model->RemoveMeshLib("hum_body.mdm"), 1);
    EXPECT_EQ(model->meshLibList.GetNum(), 0);
    // Removal also takes the visual off the node, so a removed library leaves nothing behind to
    // draw.
    EXPECT_EQ(model->nodeList[1]->nodeVisual, nullptr);
    ASSERT_EQ(model->ApplyMeshLib("HUM_BODY"), 1);
    model->RemoveMeshLibAll();
    EXPECT_EQ(model->meshLibList.GetNum(), 0);
}

// World positions of nodes are worked out once per value of masterFrameCtr and then reused. Moving
// the vob within one frame does not show until the counter changes, so the test sets the counter
// by hand.
TEST_F(ModelInstance, NodeBoxesOncePerWorldFrame) {
    Make();
    Home();
    vob->SetPositionWorld(zVEC3(100, 0, 0));
    world->masterFrameCtr = 5;
    // Vob position (100, 0, 0) plus the node's model-space translation (1, 10, 0).
    EXPECT_EQ(model->GetNodePositionWorld(model->nodeList[1]), zVEC3(101, 10, 0));
    vob->SetPositionWorld(zVEC3(200, 0, 0));
    EXPECT_EQ(model->GetNodePositionWorld(model->nodeList[1]), zVEC3(101, 10, 0)) << "same world frame";
    world->masterFrameCtr = 6;
    EXPECT_EQ(model->GetNodePositionWorld(model->nodeList[1]), zVEC3(201, 10, 0));
    const zTBBox3D box = model->GetBBox3DNodeWorld(model->nodeList[1]);
    EXPECT_EQ(box.mins, box.maxs) << "a node without a visual has a box of zero size";
}

// An overlay replaces animations of the base that have the same name. Lookups take the most
// recently applied overlay that has the animation, then earlier ones, then the base.
TEST_F(ModelInstance, OverlaysReplaceAnimationsByIdentifier) {
    AddAni("S_RUN", 10);
    AddAni("S_WALK", 10);
    proto->ResolveReferences();
    zCModelPrototype* o1 = Skeleton("HUMAN_O1");
    zCModelPrototype* o2 = Skeleton("HUMAN_O2");
    // The last argument puts the animation into the overlay instead of the base. Both overlays
    // define S_RUN and neither defines S_WALK, which gives one contested name and one that must
    // fall through to the base.
    zCModelAni* run1 = AddAni("S_RUN", 5, 1, "", "", 0, 0, o1);
    zCModelAni* run2 = AddAni("S_RUN", 6, 1, "", "", 0, 0, o2);
    ASSERT_EQ(o1->PrepareAsModelProtoOverlay(proto), 1);
    ASSERT_EQ(o2->PrepareAsModelProtoOverlay(proto), 1);
    zCModelPrototype* other = Skeleton("DRAGON");
    Make();

    model->StartAni("S_WALK");
    ASSERT_NE(Active("S_WALK"), nullptr);
    EXPECT_EQ(model->ApplyModelProtoOverlay(o1), 1);
    // applying stops every animation of layers 0 .. 99999, even ones the overlay lacks
    EXPECT_EQ(model->numActiveAnis, 0);
    EXPECT_EQ(model->ApplyModelProtoOverlay(o1), 0) << "applied twice";
    // DRAGON was never prepared as an overlay of this base, so it is refused with a log line and
    // the list of prototypes stays as it was.
    EXPECT_EQ(model->ApplyModelProtoOverlay(other), 0);
    EXPECT_TRUE(Logged("overlay- and model base-.mds do not match"));
    EXPECT_EQ(model->ApplyModelProtoOverlay(o2), 1);
    EXPECT_EQ(A("S_RUN"), run2) << "the last overlay wins";
    EXPECT_EQ(A("S_WALK"), proto->SearchAni("S_WALK"));
    EXPECT_EQ(model->HasAppliedModelProtoOverlay("\\ANIMS\\HUMAN_O1.MDS"), 1);

    model->RemoveModelProtoOverlay("HUMAN");
    // The three entries are the base, o1 and o2. The repeated o1 and the refused DRAGON added
    // nothing, and naming the base in a removal has no effect.
    EXPECT_EQ(model->modelProtoList.GetNum(), 3) << "the base stays";
    model->RemoveModelProtoOverlay("HUMAN_O2.MDS");
    // With o2 gone the lookup falls back to o1's S_RUN, not straight to the base's.
    EXPECT_EQ(A("S_RUN"), run1);
    EXPECT_EQ(model->HasAppliedModelProtoOverlay(o2), 0);
}

// ---- start modes -----------------------------------------------------------------------------

struct StartCase {
    // Describes the row for the reader. The generated test names use the row index instead, since
    // names in GoogleTest may not contain spaces.
    const char* what;
    float secondBlendIn, firstBlendOut; // seconds
    // Flags of S_B. "E" makes it wait for the playing animation to end instead of replacing it.
    const char* secondFlags;
    int mode;
    bool sameAni;  // start S_A again instead of S_B
    // A fading animation still holds a record, so a cross-fade counts as 2 and an immediate switch
    // as 1.
    int numActive; // records afterwards
    bool firstPlays, firstFades, secondPlays;
    float firstFrame; // of S_A when it plays
};

class StartModes : public InstanceTest, public ::testing::WithParamInterface<StartCase> {};

// S_A and S_B share layer 1, so starting S_B has to deal with S_A in some way: drop it, fade it
// out or wait for it. Each row fixes the blend times, the flags and the mode, and states which of
// these happens.
TEST_P(StartModes, Table) {
    const StartCase& c = GetParam();
    AddAni("S_A", 10, 1, "", "S_A", 0, c.firstBlendOut);
    AddAni("S_B", 10, 1, c.secondFlags, "S_B", c.secondBlendIn, 0);
    Make();
    model->StartAni("S_A");
    // Animations here run at 40 ms per frame, so 120 ms brings S_A to frame 3. A restart is then
    // visible as frame 0, while an untouched or fading S_A still shows 3.
    Frame(120); // frame 3
    model->StartAni(c.sameAni ? "S_A" : "S_B", c.mode);
    EXPECT_EQ(model->numActiveAnis, c.numActive);
    zCModelAniActive* a = Active("S_A");
    EXPECT_EQ(a != nullptr, c.firstPlays);
    if (a) {
        EXPECT_EQ(bool(a->isFadingOut), c.firstFades);
        EXPECT_FLOAT_EQ(a->actFrame, c.firstFrame);
    }
    EXPECT_EQ(Active("S_B") != nullptr, c.secondPlays);
}

// The old animation fades if either its own blend-out or the new one's blend-in is above 0. With 0
// and 0.5 s, for example, both records exist and S_A is marked as fading. Mode 2 overrides this:
// it drops the old one even with 0.5 s on both sides, and it rewinds an animation that is started
// again.
INSTANTIATE_TEST_SUITE_P(
    ModelInstance, StartModes,
    ::testing::Values(
        StartCase{"mode 0 leaves a playing animation alone", 0, 0, "", 0, true, 1, true, false, false, 3},
        StartCase{"mode 2 restarts it from its first frame", 0, 0, "", 2, true, 1, true, false, false, 0},
        StartCase{"blend times 0 on both sides switch at once", 0, 0, "", 0, false, 1, false, false, true, 0},
        StartCase{"a blend-out time fades the old one", 0, 0.5f, "", 0, false, 2, true, true, true, 3},
        StartCase{"a blend-in time fades the old one", 0.5f, 0, "", 0, false, 2, true, true, true, 3},
        StartCase{"mode 2 stops the old one at once", 0.5f, 0.5f, "", 2, false, 1, false, false, true, 0},
        StartCase{"a queued animation waits", 0, 0, "E", 0, false, 1, true, false, false, 3}),
    [](const ::testing::TestParamInfo<StartCase>& i) { return "Case" + std::to_string(i.index); });

// A start with the "E" flag is only remembered in pendingNextAni of the playing animation. T_A
// names no follower of its own, so S_B can start only by way of that field.
TEST_F(ModelInstance, QueuedAnimationStartsWhenThePlayingOneEnds) {
    AddAni("T_A", 10, 1, "", "", 0, 0);
    AddAni("S_B", 10, 1, "E", "S_B", 0, 0);
    Make();
    model->StartAni("T_A");
    model->StartAni("S_B");
    ASSERT_EQ(Active("S_B"), nullptr);
    EXPECT_EQ(Active("T_A")->pendingNextAni, A("S_B"));
    // 360 ms / 40 ms = 9, the last of the frames 0 to 9, so T_A is still playing. The next 80 ms
    // carry it past the end.
    Frame(360); // frame 9
    EXPECT_EQ(Active("S_B"), nullptr);
    Frame(80); // runs off the end: the queued follower replaces it at once (both blend times 0)
    EXPECT_EQ(Active("T_A"), nullptr);
    ASSERT_NE(Active("S_B"), nullptr);
    EXPECT_EQ(model->numActiveAnis, 1);
}

// S_A comes back while it still fades out under S_B (a walk stopped and started again within the
// blend): it restarts, and S_B gives way in turn, so the layer plays one state (nothing for the
// freezer repair to mend).
TEST_F(ModelInstance, FadingAnimationRestartsAtOnceAndTheOneThatReplacedItGivesWay) {
    // Both blend-out times must be above 0: S_A's keeps it alive and fading when S_B starts, and
    // S_B's keeps its record in modes 0 and 1 when S_A returns.
    AddAni("S_A", 10, 1, "", "S_A", 0, 1);
    AddAni("S_B", 10, 1, "", "S_B", 0, 0.5f);
    Make();
    for (int mode : {0, 1, 2}) {
        SCOPED_TRACE(mode);
        // Clears layer 1 of what the previous mode left playing, so each pass starts from an empty
        // layer.
        model->StopAnisLayerRange(0, 1000);
        model->StartAni("S_A");
        Frame(120);
        model->StartAni("S_B");
        ASSERT_TRUE(Active("S_A")->isFadingOut);
        model->StartAni(A("S_A"), mode);
        zCModelAniActive* a = Active("S_A");
        ASSERT_NE(a, nullptr);
        EXPECT_FALSE(a->isFadingOut);
        // S_A was at frame 3 when it began to fade. Frame 0 shows a real restart and not just a
        // cancelled fade.
        EXPECT_EQ(a->actFrame, 0);
        // fading out, or in mode 2 stopped at once
        zCModelAniActive* b = Active("S_B");
        EXPECT_EQ(b != nullptr, mode != 2);
        if (b) {
            EXPECT_TRUE(b->isFadingOut);
        }
        EXPECT_EQ(model->CorrectAniFreezer(), 0);
        EXPECT_NE(Active("S_A"), nullptr);
    }
}

// Starting a third animation during a cross-fade does not cut the first one off. All three keep a
// record on the node, in the order they were started.
TEST_F(ModelInstance, ThreeStartsOnOneLayerLeaveTwoBlendingOut) {
    for (const char* n : {"S_A", "S_B", "S_C"})
        AddAni(n, 10, 1, "", n, 0.5f, 0.5f);
    Make();
    model->StartAni("S_A");
    model->StartAni("S_B");
    model->StartAni("S_C");
    ASSERT_EQ(model->numActiveAnis, 3);
    const zCModelNodeInst* root = model->nodeList[0];
    // Index 2 is S_C, the last one started. It is the only entry blending in, and it becomes the
    // node's master.
    EXPECT_EQ(root->masterAni, 2);
    EXPECT_EQ(root->nodeAniList[0].blendState, zCModelNodeInst::zMDL_BLEND_STATE_FADEOUT);
    EXPECT_EQ(root->nodeAniList[1].blendState, zCModelNodeInst::zMDL_BLEND_STATE_FADEOUT);
    EXPECT_EQ(root->nodeAniList[2].blendState, zCModelNodeInst::zMDL_BLEND_STATE_FADEIN);
}

// One row for the limit of six active animations: what the seventh start meets on its layer, and
// whether it gets a slot.
struct SlotCase {
    const char* what;
    int seventhLayer;
    float blendOut; // of the animation on that layer
    int mode;
    bool seventhPlays;
    int numActive;
};

class SixSlots : public InstanceTest, public ::testing::WithParamInterface<SlotCase> {};

// Layers 0 to 5 fill all six slots. S_NEW can then play only if its start frees a slot at that
// moment.
TEST_P(SixSlots, Table) {
    const SlotCase& c = GetParam();
    for (int i = 0; i < 6; ++i)
        AddAni(("S_L" + std::to_string(i)).c_str(), 10, i, "", "", 0, c.blendOut);
    AddAni("S_NEW", 10, c.seventhLayer, "", "", 0, 0);
    Make();
    for (int i = 0; i < 6; ++i)
        model->StartAni(("S_L" + std::to_string(i)).c_str());
    ASSERT_EQ(model->numActiveAnis, 6);
    model->StartAni("S_NEW", c.mode);
    EXPECT_EQ(Active("S_NEW") != nullptr, c.seventhPlays);
    EXPECT_EQ(model->numActiveAnis, c.numActive);
}

// Layer 7 has nothing to replace, so no slot comes free. On layer 3, S_L3 leaves at once with
// blend time 0 and S_NEW takes its slot; with 0.5 s it fades and still occupies the slot, so the
// new one is ignored. Mode 2 removes S_L3 without a fade and makes room again.
INSTANTIATE_TEST_SUITE_P(ModelInstance, SixSlots,
                         ::testing::Values(SlotCase{"a new layer is ignored", 7, 0, 0, false, 6},
                                           SlotCase{"replaces at once with blend times 0", 3, 0, 0, true, 6},
                                           SlotCase{"a fading one keeps its slot", 3, 0.5f, 0, false, 6},
                                           SlotCase{"mode 2 stops the old one", 3, 0.5f, 2, true, 6}),
                         [](const ::testing::TestParamInfo<SlotCase>& i) {
                             return "Case" + std::to_string(i.index);
                         });

TEST_F(ModelInstance, StateQueriesAndProgress) {
    AddAni("S_STAND", 10, 1, "", "S_STAND");
    AddAni("T_STAND_2_RUN", 10, 1, "", "", 0.5f, 0.5f);
    AddAni("S_BACK", 10, 2);
    Make();
    // Set before the start, because StartAni derives the first frame and advanceDir from the
    // direction.
    A("S_BACK")->aniDir = zMDL_ANIDIR_REVERSE;
    model->StartAni("S_STAND");
    EXPECT_EQ(model->IsStateActive(A("S_STAND")), 1);
    EXPECT_EQ(model->GetProgressPercent("S_STAND"), 0);
    model->StopAni(A("S_STAND"));
    model->StartAni("T_STAND_2_RUN");
    EXPECT_EQ(model->IsStateActive(A("S_STAND")), 0) << "a transition plays on the layer";
    EXPECT_EQ(model->IsStateActive(A("T_STAND_2_RUN")), 1);
    model->StartAni("S_BACK");
    zCModelAniActive* back = Active("S_BACK");
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->advanceDir, -1);
    // A reversed animation of 10 frames starts just short of 10, so that the start position still
    // lies inside the last frame.
    EXPECT_FLOAT_EQ(back->actFrame, 9.9999f);
    // Progress is counted in the direction of play, so the high frame number at the start of a
    // reversed animation reads as 0.
    EXPECT_NEAR(model->GetProgressPercent("S_BACK"), 0.0f, 1e-4f);
    EXPECT_EQ(model->GetProgressPercent("NO_SUCH"), 0);
    EXPECT_EQ(model->IsAnimationActive("S_BACK"), 1);
    EXPECT_EQ(model->IsAnimationActive("NO_SUCH"), 0);
    model->StartAni("NO_SUCH");
    EXPECT_TRUE(Logged("Ani not found: NO_SUCH"));
}

// The repair looks for two animations on one layer of which neither is fading out. It stops the
// one started first and returns 1; with nothing to mend it returns 0.
TEST_F(ModelInstance, CorrectAniFreezerStopsTheEarlierOfTwoOnALayer) {
    AddAni("S_A", 10, 1, "", "S_A", 0.5f, 0.5f);
    AddAni("S_B", 10, 1, "", "S_B", 0.5f, 0.5f);
    Make();
    model->StartAni("S_A");
    model->StartAni("S_B");
    EXPECT_EQ(model->CorrectAniFreezer(), 0) << "S_A fades out";
    // Clearing the flag by hand creates the broken state, because a normal start of S_B always
    // leaves S_A fading here.
    Active("S_A")->isFadingOut = 0;
    EXPECT_EQ(model->CorrectAniFreezer(), 1);
    EXPECT_EQ(Active("S_A"), nullptr);
    EXPECT_TRUE(Logged("fixed ani freezer for S_B , killing ani: S_A"));
}

// ---- random animations -----------------------------------------------------------------------

TEST_F(ModelInstance, RandomDrawFollowsTheWeights) {
    AddAni("S_IDLE", 10, 1, "", "S_IDLE");
    // The random animations use layer 2, so starting one does not displace S_IDLE, whose record
    // holds the timer.
    AddAni("R_ONE", 2, 2);
    AddAni("R_THREE", 2, 2);
    Make();
    const int idle = model->GetAniIDFromAniName("S_IDLE");
    model->InsertRandAni(idle, model->GetAniIDFromAniName("R_ONE"), 1);
    model->InsertRandAni(idle, model->GetAniIDFromAniName("R_THREE"), 3);
    model->StartAni("S_IDLE");
    // A fixed seed makes the sequence of draws the same on every run.
    zSRand(7);
    int one = 0, three = 0;
    for (int i = 0; i < 400; ++i) {
        // A timer at 0 makes a draw due in the next frame, so each pass costs 1 ms instead of a
        // full waiting time.
        Active("S_IDLE")->randAniTimer = 0;
        Frame(1);
        one += Active("R_ONE") ? 1 : 0;
        three += Active("R_THREE") ? 1 : 0;
        // Both are stopped so that the next pass counts only its own draw.
        model->StopAni(A("R_ONE"));
        model->StopAni(A("R_THREE"));
    }
    EXPECT_EQ(one + three, 400);
    // Weights 1 and 3 add up to 4, so R_ONE should get a quarter of the 400 draws, which is 100.
    // The margin of 30 is about three and a half standard deviations.
    EXPECT_NEAR(one, 100, 30);
    // the next draw lies between half and one and a half times the frequency
    const float t = Active("S_IDLE")->randAniTimer;
    EXPECT_GE(t, 500.0f);
    EXPECT_LE(t, 1500.0f);
}

// With a total weight of 0 there is nothing to choose from, and the draw must end without a start.
// The timer is still set again; left at 0 it would make a draw due in every frame.
TEST_F(ModelInstance, RandomDrawOverZeroWeightsStartsNothing) {
    AddAni("S_IDLE", 10, 1, "", "S_IDLE");
    AddAni("R_NONE", 2, 2);
    Make();
    const int idle = model->GetAniIDFromAniName("S_IDLE");
    model->InsertRandAni(idle, model->GetAniIDFromAniName("R_NONE"), 0);
    model->SetRandAniFreq(idle, 2.0f);
    EXPECT_EQ(model->GetRandAniFreq(idle), 2.0f);
    model->StartAni("S_IDLE");
    Active("S_IDLE")->randAniTimer = 0;
    Frame(1);
    EXPECT_EQ(Active("R_NONE"), nullptr);
    EXPECT_GT(Active("S_IDLE")->randAniTimer, 0) << "the timer restarts";
}

// While random animations are disabled the timer is still set when S_IDLE starts, but frames do
// not count it down. Once they are enabled it goes on from the same value: 1000 - 40 = 960.
TEST_F(ModelInstance, RandomTimersStandStillWhileDisabled) {
    AddAni("S_IDLE", 10, 1, "", "S_IDLE");
    AddAni("R_ONE", 2, 2);
    Make();
    const int idle = model->GetAniIDFromAniName("S_IDLE");
    model->InsertRandAni(idle, model->GetAniIDFromAniName("R_ONE"), 1);
    model->SetRandAnisEnabled(0);
    model->StartAni("S_IDLE");
    EXPECT_FLOAT_EQ(Active("S_IDLE")->randAniTimer, 1000.0f);
    Frame(40);
    EXPECT_FLOAT_EQ(Active("S_IDLE")->randAniTimer, 1000.0f);
    model->SetRandAnisEnabled(1);
    Frame(40);
    EXPECT_FLOAT_EQ(Active("S_IDLE")->randAniTimer, 960.0f);
    model->RemoveAniAttachment(idle);
    // Removing the attachment also clears the pointer in the record that is playing, which would
    // otherwise still refer to the removed attachment.
    EXPECT_EQ(Active("S_IDLE")->randAniAttach, nullptr);
    EXPECT_EQ(model->GetRandAniFreq(idle), 0.0f);
}

// Two kinds of animation never get a record of their own. A blend animation starts its follower
// with other blend times, and a batch animation starts the ones named in its events.
TEST_F(ModelInstance, BlendAndBatchAnimationsStartOthers) {
    AddAni("S_RUN", 10, 1, "", "S_RUN", 0.5f, 0.5f);
    AddAni("S_WALK", 10, 1, "", "S_WALK", 0.5f, 0.5f);
    zCModelAni* blend = AddAni("B_RUN", 1, 1, "", "S_WALK", 0.25f, 0.125f);
    blend->aniType = zMDL_ANI_TYPE_BLEND;
    zCModelAni* batch = AddAni("X_BATCH", 1, 5);
    batch->aniType = zMDL_ANI_TYPE_BATCH;
    // Separate layers let both batch members play together, without touching the walk on layer 1.
    AddAni("S_HEAD", 10, 3);
    AddAni("S_ARM", 10, 4);
    batch->numAniEvents = 1;
    batch->aniEvents = new zCModelAniEvent[1];
    batch->aniEvents[0].frameNr = 2;
    batch->aniEvents[0].string[0] = "S_HEAD";
    batch->aniEvents[0].string[1] = "S_ARM";
    Make();
    model->StartAni("S_RUN");
    model->StartAni("B_RUN");
    EXPECT_EQ(Active("B_RUN"), nullptr);
    zCModelAniActive* walk = Active("S_WALK");
    ASSERT_NE(walk, nullptr);
    // Speeds are the reciprocal of the time in seconds, negative for fading out: 1 / 0.25 = 4, -1
    // / 0.5 = -2 and -1 / 0.125 = -8.
    EXPECT_FLOAT_EQ(walk->blendInSpeed, 4.0f) << "the blend animation's blend-in";
    EXPECT_FLOAT_EQ(walk->blendOutSpeed, -2.0f) << "the follower's own blend-out";
    EXPECT_FLOAT_EQ(Active("S_RUN")->blendOutSpeed, -8.0f) << "the replaced one takes the blend's blend-out";
    // The blend animation enters the history although it never plays. It sits one place before the
    // end, ahead of the follower started through it.
    EXPECT_EQ(model->aniHistory[zCModel::kAniHistorySize - 2], A("B_RUN"));
    // No frame passes between this start and the checks, so the batch starts its members at once,
    // even though its event carries frame number 2.
    model->StartAni("X_BATCH");
    EXPECT_EQ(Active("X_BATCH"), nullptr);
    EXPECT_NE(Active("S_HEAD"), nullptr);
    EXPECT_NE(Active("S_ARM"), nullptr);
}

} // namespace

namespace {

// A character standing in for the game's.
struct CharacterVob : zCVob {
    // The class is what PrepareLighting tells characters by. The plain zCVob used as a crate in
    // the next test does not report this one.
    zTVobCharClass GetCharacterClass() override { return zVOB_CHAR_CLASS_NPC; }
};

// A character beyond a distance that grows with its box volume gets mode 0 and the prelight flag.
// At 4000 it is past 3942.85, at 3900 it is not, and the crate keeps full lighting even at 9000
// because the limit applies to characters only.
TEST_F(ModelInstance, FarCharactersAreLitByTheirSampleAlone) {
    Make();
    model->protoBBox3D.mins = zVEC3(0, 0, 0);
    model->protoBBox3D.maxs = zVEC3(100, 200, 50); // threshold 1000000 * 0.00394285 = 3942.85
    auto* character = new CharacterVob;
    auto* crate = new zCVob;
    struct Case {
        zCVob* vob;
        float dist;
        int mode;
    } cases[] = {{character, 4000, 0}, {character, 3900, zPM_LIGHTING_FULL}, {crate, 9000, zPM_LIGHTING_FULL}};
    for (const Case& c : cases) {
        zTRenderContext ctx;
        ctx.vob = c.vob;
        ctx.distVobToCam = c.dist;
        zCRenderLightContainer lights;
        EXPECT_EQ(model->PrepareLighting(ctx, lights), c.mode) << c.dist;
        EXPECT_EQ(lights.doPrelight, c.mode == 0 ? 1 : 0) << c.dist;
        if (c.mode == 0) { EXPECT_NEAR(lights.prelightDist, 3942.85f, 0.01f); }
    }
    character->Release();
    crate->Release();
}

// The mover reaches its model only through the hook table, so the hooks are installed before the
// mover gets its visual. The animation names have to match exactly what the mover asks for: S_ for
// states and T_x_2_y for the way between them.
TEST_F(ModelInstance, AMoverPlaysTheStateAnimationsOfItsModel) {
    for (const char* name : {"S_LOCKED", "S_UNLOCKED", "S_CLOSED", "S_OPEN", "T_CLOSED_2_OPEN", "T_OPEN_2_CLOSED"})
        AddAni(name, 10);
    Make();
    zCModel::S_InstallMoverHooks();
    const zTMoverModelHooks& hooks = zCMover::S_GetModelHooks();
    EXPECT_TRUE(hooks.isModel(model));
    EXPECT_FALSE(hooks.isModel(nullptr));
    EXPECT_EQ(hooks.numAnis(model), 6);

    auto* mover = new zCMover;
    mover->SetVisual(model);
    EXPECT_TRUE(hooks.isAniActive(model, "S_UNLOCKED")) << "an unlocked mover shows its state";
    mover->SetToKeyframe(0, 1);
    EXPECT_TRUE(hooks.isAniActive(model, "T_CLOSED_2_OPEN"));
    // The record is looked up once and checked after both reversals. Turning round flips
    // advanceDir in place and does not start T_OPEN_2_CLOSED.
    zCModelAniActive* opening = model->GetActiveAni(model->GetAniFromAniName("T_CLOSED_2_OPEN"));
    ASSERT_NE(opening, nullptr);
    EXPECT_EQ(opening->advanceDir, 1);
    hooks.reverseActiveAnis(model);
    EXPECT_EQ(opening->advanceDir, -1) << "turning round plays it backwards";
    hooks.reverseActiveAnis(model);
    EXPECT_EQ(opening->advanceDir, 1);
    // With 0 as the second argument the mover rests at keyframe 1, so the state S_OPEN plays and
    // not a transition.
    mover->SetToKeyframe(1, 0);
    EXPECT_TRUE(hooks.isAniActive(model, "S_OPEN"));
    mover->Release();
}

} // namespace

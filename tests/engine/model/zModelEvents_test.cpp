// Animation events carried out by the model: sounds with their handles, mesh swaps, particle
// effects with attachment and handles, their stop, morph-mesh starts; tags collected only.

#include "tests/engine/model/model_instance_support.h"

#include "engine/mesh/zMorphMesh_Instance.h"

#include <gtest/gtest.h>

using namespace mdltest;

namespace {

// Runs a model through animations that carry events and checks what each event sets off. The
// fixture swaps the global sound system and the model's static event link for recording doubles,
// so a test reads its results from the calls, stopped and updated lists and from the model's own
// lists. WithEvents builds the animation, makes the model, starts it and advances it once, so the
// events have been handled when it returns. Tests that must give prototype nodes a visual first
// take the same steps by hand. TearDown puts both globals back.
struct tSoundSystem : zCSoundSystemDummy {
    std::vector<int> active, updated;
    void StopSound(const zTSoundHandle&) override {}
    int UpdateSound3D(const zTSoundHandle& h, zTSound3DParams*) override {
        updated.push_back(h);
        return 1;
    }
    int IsSoundActive(const zTSoundHandle& h) override {
        for (int a : active)
            if (a == h) return 1;
        return 0;
    }
};

struct ModelEvents : InstanceTest {
    // The link's lambdas capture nothing, so they reach the running fixture through this pointer,
    // which SetUp aims at the current test.
    static ModelEvents* self;
    std::vector<std::string> calls;
    int nextHandle = 7;
    // Read by getEmitter while the events are carried out, so a test has to set them before it
    // calls WithEvents.
    int looping = 0, oneShot = 0;
    std::vector<zCVisual*> stopped;
    tSoundSystem sound;
    zCSoundSystem* savedSound = nullptr;
    zTModelEventLink savedLink;

    void SetUp() override {
        InstanceTest::SetUp();
        self = this;
        savedSound = zsound;
        zsound = &sound;
        // The link is static and outlives the test, so it is saved before S_SetEventLink replaces
        // it.
        savedLink = zCModel::S_GetEventLink();
        zTModelEventLink link;
        link.playSound = [](const zCModelAniEvent& ev, int index, zCVob*, int slot, float radius) {
            // One line per sound: tag, index, slot and radius cut to a whole number.
            // Ev(zMDL_EVENT_SOUND, 2500, 1) as the first event gives "sound T0 0 1 2500", so
            // value1 arrives as the radius and value2 as the slot.
            self->calls.push_back("sound " + ev.tagString.ToStdString() + " " + std::to_string(index) + " " +
                                  std::to_string(slot) + " " + std::to_string(int(radius)));
            return zTSoundHandle(self->nextHandle);
        };
        link.getEmitter = [](const zCModelAniEvent&, zSTRING& name, int& loop, int& shot) {
            name = "FIRE";
            loop = self->looping, shot = self->oneShot;
            return 1;
        };
        link.createEffect = [](const zCModelAniEvent&) -> zCVisual* { return self->Cube(); };
        link.startEffect = [](zCVisual*, const zCModelAniEvent& ev) {
            self->calls.push_back("start " + ev.tagString.ToStdString());
        };
        link.stopEffect = [](zCVisual* v) { self->stopped.push_back(v); };
        zCModel::S_SetEventLink(link);
    }
    void TearDown() override {
        // Runs while the world and the recording link are still in place, so effects a test left
        // started are removed first. The check covers a test that ended before it had a model.
        if (model && world) model->HostVobRemovedFromWorld(vob, world.get());
        zCModel::S_SetEventLink(savedLink);
        // The double is a member of the fixture and dies with it, so the global must not keep
        // pointing at it.
        zsound = savedSound;
        InstanceTest::TearDown();
    }
    // One animation S_EV of 10 frames with the given events at frame 0 (tag strings "T0", ...).
    void WithEvents(std::vector<zCModelAniEvent> events) {
        zCModelAni* a = AddAni("S_EV", 10, 1);
        a->numAniEvents = int(events.size());
        a->aniEvents = new zCModelAniEvent[events.size()];
        // Copied field by field because the tag is replaced by the event's index, which lets the
        // recorded calls tell events of one type apart.
        for (std::size_t i = 0; i < events.size(); ++i) {
            zCModelAniEvent& e = a->aniEvents[i];
            e.aniEventType = events[i].aniEventType;
            e.frameNr = events[i].frameNr;
            e.tagString = ("T" + std::to_string(i)).c_str();
            for (int k = 0; k < 4; ++k)
                e.string[k] = events[i].string[k];
            e.value1 = events[i].value1, e.value2 = events[i].value2;
        }
        Make();
        Home();
        model->StartAni("S_EV");
        Frame(10);
    }
    // The meaning of the two values depends on the type: radius and slot for a sound, handle and
    // attach switch for an effect, weight and hold time for a morph start. The frame number is
    // left as constructed.
    static zCModelAniEvent Ev(int type, float v1 = 0, float v2 = 0, const char* s0 = "",
                              const char* s1 = "") {
        zCModelAniEvent e;
        e.aniEventType = type;
        e.value1 = v1, e.value2 = v2;
        e.string[0] = s0, e.string[1] = s1;
        return e;
    }
};
ModelEvents* ModelEvents::self = nullptr;

TEST_F(ModelEvents, SoundHandlesAreKeptWhilePlaying) {
    WithEvents({Ev(zMDL_EVENT_SOUND, 2500, 1), Ev(zMDL_EVENT_SOUND_GRND, 1000, 0)});
    // the ground sound needs a polygon under the vob
    ASSERT_EQ(calls, std::vector<std::string>{"sound T0 0 1 2500"});
    ASSERT_EQ(model->aniSoundHandles.GetNum(), 1);
    EXPECT_EQ(model->aniSoundHandles[0], 7);
    // Has to be set before the next frame, since a frame drops the handles that are no longer
    // active.
    sound.active = {7};
    world->masterFrameCtr = 2;
    Frame(10);
    EXPECT_TRUE(sound.updated.empty()) << "sounds follow on odd world frames";
    world->masterFrameCtr = 3;
    Frame(10);
    EXPECT_EQ(sound.updated, std::vector<int>{7});
    sound.active.clear();
    Frame(10);
    EXPECT_EQ(model->aniSoundHandles.GetNum(), 0) << "an ended sound's handle is dropped";
}

TEST_F(ModelEvents, TagsAndTheGamesTypesAreOnlyCollected) {
    WithEvents({Ev(zMDL_EVENT_TAG), Ev(zMDL_EVENT_SETMESH), Ev(zMDL_EVENT_PFX_GRND), Ev(3)});
    EXPECT_TRUE(calls.empty());
    ASSERT_EQ(model->aniEventsThisFrame.GetNum(), 4);
    // No time passes here, so the list of the last step stays. The following Frame(10) begins a
    // new step that meets no event, which empties it.
    Frame(0);
    EXPECT_EQ(model->aniEventsThisFrame.GetNum(), 4) << "kept until time passes";
    Frame(10);
    EXPECT_EQ(model->aniEventsThisFrame.GetNum(), 0);
}

TEST_F(ModelEvents, MeshSwapExchangesTheNodeVisuals) {
    AddAni("S_EV", 10, 1);
    zCProgMeshProto* cube = Cube();
    proto->nodeList[1]->SetNodeVisualS(cube);
    cube->Release();
    zCModelAni* a = proto->SearchAni("S_EV");
    a->numAniEvents = 2;
    a->aniEvents = new zCModelAniEvent[2];
    // The first event moves the cube from N2 to N3. The second names a node that does not exist
    // and must leave that result alone.
    a->aniEvents[0] = Ev(zMDL_EVENT_SWAPMESH, 0, 0, "N2", "N3");
    a->aniEvents[1] = Ev(zMDL_EVENT_SWAPMESH, 0, 0, "N2", "NOPE");
    Make();
    Home();
    // Shows that the cube starts on N2, so the change below can only come from the event.
    ASSERT_EQ(model->nodeList[1]->nodeVisual, cube);
    model->StartAni("S_EV");
    Frame(10);
    EXPECT_EQ(model->nodeList[1]->nodeVisual, nullptr);
    EXPECT_EQ(model->nodeList[2]->nodeVisual, cube);
}

TEST_F(ModelEvents, ParticleEffectsAttachRecordOneHandleAndStop) {
    WithEvents(
        {Ev(zMDL_EVENT_PFX, 1, 1, "N2"), Ev(zMDL_EVENT_PFX, 1, 0, "NOPE"), Ev(zMDL_EVENT_PFX_STOP, 1)});
    EXPECT_EQ(calls, (std::vector<std::string>{"start T0", "start T1"}));
    // the attached effect is a child of the host; the second one plays unrecorded at the host
    ASSERT_EQ(stopped.size(), 1u);
    EXPECT_EQ(model->startedVobFXList.GetNum(), 0);
    EXPECT_EQ(model->attachedVobList.GetNum(), 0);
    // The host and two effect vobs: stopping handle 1 empties the lists but does not take its vob
    // out of the world at once.
    EXPECT_EQ(world->GetNumVobs(), 3);
    int children = 0;
    for (zCTree<zCVob>* c = vob->vobTreeNode->GetFirstChild(); c; c = c->GetNextChild())
        ++children;
    EXPECT_EQ(children, 1);
}

TEST_F(ModelEvents, ParticleHandleRules) {
    looping = 1;
    WithEvents({Ev(zMDL_EVENT_PFX, 0, 0, "N2")});
    EXPECT_TRUE(Logged("no handle specified for looping pfx, pfx: FIRE"));
    EXPECT_TRUE(calls.empty());
    // Only the host is left: a looping effect with handle 0 is refused altogether, whereas a
    // one-shot effect with a handle merely loses the handle.
    EXPECT_EQ(world->GetNumVobs(), 1);
}

TEST_F(ModelEvents, OneShotEffectGetsNoHandle) {
    oneShot = 1;
    WithEvents({Ev(zMDL_EVENT_PFX, 2, 0, "N2")});
    EXPECT_TRUE(Logged("tried to give a handle to a oneShot PFX, pfx: FIRE"));
    EXPECT_EQ(model->startedVobFXList.GetNum(), 0);
    EXPECT_EQ(world->GetNumVobs(), 2) << "the effect still plays";
}

TEST_F(ModelEvents, LeavingTheWorldRemovesStartedEffects) {
    WithEvents({Ev(zMDL_EVENT_PFX, 3, 0, "N2")});
    ASSERT_EQ(model->startedVobFXList.GetNum(), 1);
    ASSERT_EQ(world->GetNumVobs(), 2);
    // TearDown makes this call again, so it must also work with no effects left. It only informs
    // the model, so the host itself stays in the world and the count is 1.
    model->HostVobRemovedFromWorld(vob, world.get());
    EXPECT_EQ(model->startedVobFXList.GetNum(), 0);
    EXPECT_EQ(world->GetNumVobs(), 1);
}

TEST_F(ModelEvents, MorphAnimationOnTheNamedNode) {
    AddAni("S_EV", 10, 1);
    // a face with two animations on the second node, a plain mesh on the first
    auto* face = new zCMorphMeshProto;
    // Two animations, so the event has to pick the right one by name.
    for (const char* name : {"R_BLINK", "R_TALK"}) {
        auto* ani = new zCMorphMeshAni;
        ani->aniName = name;
        face->aniList.InsertEnd(ani);
    }
    auto* morph = new zCMorphMesh(face);
    face->Release();
    proto->nodeList[1]->SetNodeVisualS(morph);
    morph->Release();
    zCProgMeshProto* cube = Cube();
    proto->nodeList[0]->SetNodeVisualS(cube);
    cube->Release();
    zCModelAni* a = proto->SearchAni("S_EV");
    a->numAniEvents = 3;
    a->aniEvents = new zCModelAniEvent[3];
    a->aniEvents[0] = Ev(zMDL_EVENT_MM_STARTANI, 0.5f, 3000, "R_BLINK", "N2");
    a->aniEvents[1] = Ev(zMDL_EVENT_MM_STARTANI, 1, 0, "R_TALK", "");   // the head node: none here
    a->aniEvents[2] = Ev(zMDL_EVENT_MM_STARTANI, 1, 0, "R_TALK", "N1"); // no morph mesh there
    Make();
    Home();
    model->StartAni("S_EV");
    Frame(10);
    // One channel from three events: the two that find no morph mesh start nothing. It shows on
    // the very instance that was given to the prototype's node.
    ASSERT_EQ(morph->aniChannels.GetNum(), 1);
    const zCMorphMesh::zTMorphAniEntry* started = morph->aniChannels[0];
    EXPECT_EQ(started->ani, face->SearchAni("R_BLINK"));
    EXPECT_FLOAT_EQ(started->weightDest, 0.5f) << "the event's first value is the weight";
    EXPECT_FLOAT_EQ(started->holdTime, 3000) << "its second the hold time";
}

} // namespace

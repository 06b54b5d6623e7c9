/*
 * Checks how a session starts up, owns its camera and shuts down. Hooks, message pump and sound
 * system are replaced by recorders: hooks and pump write into one shared list of calls, so the
 * order of the steps in Init can be compared as a whole. The camera tests follow reference counts
 * and pointers through CamInit, SetCamera and Done to show what the session gives up and what
 * stays with the caller. Hooks, pump, console world and sound system are global, so the fixture
 * sets them up before each test and takes them back afterwards.
 */
#include "engine/mesh/render/zCamera.h"
#include "engine/ui/zConsole.h"
#include "engine/world/zSession.h"
#include "tests/engine/world/logic_support.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace worldtest;

namespace {

class tstCameraAI : public zCAIBase {
public:
    void DoAI(zCVob*, int&) override {}
};

// Points to the list of the running test and is null between tests, when Note drops what it is
// given. A plain global is needed because the hooks and the pump are lambdas without captures.
std::vector<std::string>* g_calls = nullptr;
void Note(const std::string& s) {
    if (g_calls) g_calls->push_back(s);
}

zTSessionHooks RecordingHooks() {
    zTSessionHooks h;
    h.createCSManager = []() -> zCObject* {
        Note("csman");
        return new zCEventManager;
    };
    h.csLibForceToLoad = [](zCObject*) { Note("cslib"); };
    // Records nothing, so making a camera AI does not show in the expected call lists.
    h.createCameraAI = []() -> zCAIBase* { return new tstCameraAI; };
    h.cameraAISetVob = [](zCAIBase*, zCVob* v) { Note("aivob:" + v->GetVobName().ToStdString()); };
    return h;
}

class SessionTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_calls = &calls;
        zCSession::S_SetHooks(RecordingHooks());
        // the console learns the world before the first pump
        zCSession::S_SetMessagePump([] { Note(zcon.GetWorld() ? "pump (console has the world)" : "pump"); });
        savedSound = zsound;
        zsound = &sound;
    }
    // Clears the console's world and g_calls as well: both would otherwise outlive the session and
    // the list they point to.
    void TearDown() override {
        zCSession::S_SetHooks(zTSessionHooks());
        zCSession::S_SetMessagePump(nullptr);
        zcon.SetWorld(nullptr);
        g_calls = nullptr;
        zsound = savedSound;
    }
    std::vector<std::string> calls;
    RecSound sound;
    zCSoundSystem* savedSound = nullptr;
};

TEST_F(SessionTest, InitRunsDesktopConsoleAndCutsceneSystemInOrder) {
    zCSession session;
    session.SetWorld(new zCWorld);
    EXPECT_EQ(session.GetWorld()->GetOwnerSession(), &session);
    session.Init();
    // The pump runs once before the cutscene manager is created and once after its library is
    // loaded.
    EXPECT_EQ(calls, (std::vector<std::string>{"pump (console has the world)", "csman", "cslib",
                                               "pump (console has the world)"}));
    EXPECT_EQ(zcon.GetWorld(), session.GetWorld());
    EXPECT_NE(session.GetViewport(), nullptr) << "the full-screen viewport";
    EXPECT_NE(session.GetCutsceneManager(), nullptr);
    int d = 1, h = 2, m = 3;
    session.GetTime(d, h, m);
    // Folds three checks into one number: 1 * 100 + 2 * 10 + 3 = 123 means GetTime left all three
    // values as they were.
    EXPECT_EQ(d * 100 + h * 10 + m, 123);
    EXPECT_EQ(session.LoadWorld("ANY.ZEN", 0), 0);
}

TEST_F(SessionTest, CamInitTwiceLeavesOneAwakeCameraVobWithTheCameraAndItsAI) {
    zCSession session;
    zCWorld* world = new zCWorld;
    session.SetWorld(world);
    session.CamInit();
    zCVob* first = session.GetCameraVob();
    ASSERT_NE(first, nullptr);
    // The second CamInit drops the first camera vob. This reference keeps it alive so that its
    // missing world and AI can be checked afterwards.
    first->AddRef();
    session.CamInit();
    zCVob* second = session.GetCameraVob();
    ASSERT_NE(second, nullptr);
    EXPECT_NE(first, second);

    zCArray<zCVob*> named;
    world->SearchVobListByName("ZCAICAMERA", named);
    ASSERT_EQ(named.GetNum(), 1);
    EXPECT_EQ(named[0], second);
    EXPECT_EQ(first->GetHomeWorld(), nullptr);
    EXPECT_EQ(first->GetAI(), nullptr);
    first->Release();

    EXPECT_EQ(second->GetAI(), session.GetCameraAI());
    EXPECT_NE(session.GetCameraAI(), nullptr);
    EXPECT_TRUE(world->GetActiveVobList().IsInList(second));
    EXPECT_EQ(second->GetCollDetStat(), 0);
    EXPECT_EQ(second->GetCollDetDyn(), 0);
    EXPECT_EQ(session.GetCamera()->connectedVob, second);
    EXPECT_EQ(sound.calls.back(), "listener:ZCAICAMERA");
}

TEST_F(SessionTest, CamInitWithAGivenVobAddsNoReferenceAndDoneTwiceIsHarmless) {
    auto* session = new zCSession;
    zCWorld* world = new zCWorld;
    session->SetWorld(world);
    zCCamera cam;
    auto* vob = new zCVob;
    vob->SetVobName("PLAYERCAM");
    // Switched on beforehand, so that the 0 checked below must come from CamInit.
    vob->SetCollDet(1);
    session->CamInit(vob, &cam);
    EXPECT_EQ(vob->GetRefCtr(), 2) << "the caller's and the world's";
    EXPECT_EQ(vob->GetHomeWorld(), world);
    EXPECT_EQ(vob->GetCollDetDyn(), 0);
    EXPECT_EQ(cam.connectedVob, vob);
    EXPECT_EQ(session->GetCamera(), &cam);
    session->Render(); // no renderer: nothing drawn, nothing fails
    session->Done();
    EXPECT_EQ(session->GetWorld(), nullptr);
    EXPECT_EQ(session->GetCamera(), nullptr);
    // Done took the vob out of the world and its reference with it; the caller's is left.
    EXPECT_EQ(vob->GetRefCtr(), 1);
    session->Done();
    // Deleted by hand so that the destructor runs after two calls of Done while vob and cam still
    // exist.
    delete session;
    vob->Release();
}

// The camera CamInit made goes when another is set; the one set stays the caller's through the
// next CamInit and Done (the checking build sees a lost or wrongly deleted camera).
TEST_F(SessionTest, ASetCameraReplacesTheOneMadeAndStaysTheCallers) {
    zCSession session;
    session.SetWorld(new zCWorld);
    session.CamInit();
    zCCamera cam;
    session.SetCamera(&cam);
    EXPECT_EQ(session.GetCamera(), &cam);
    // Called without arguments, CamInit makes a camera of its own again. cam is on the stack and
    // must only be forgotten here, not deleted.
    session.CamInit();
    EXPECT_NE(session.GetCamera(), &cam);
    session.SetCamera(&cam);
    // Setting null in between lets go of the caller's camera without destroying it, so the same
    // one can be set again.
    session.SetCamera(nullptr);
    session.SetCamera(&cam);
    // cam is declared after session and dies before it, so the session has to give up the pointer
    // here.
    session.Done();
    EXPECT_EQ(session.GetCamera(), nullptr);
}

// Neither SetWorld nor CamInit has been called, so both render calls have to return without a
// world and a camera.
TEST_F(SessionTest, RenderWithoutACameraDoesNothing) {
    zCSession session;
    session.Render();
    session.RenderBlit();
    EXPECT_EQ(session.GetCamera(), nullptr);
}

} // namespace

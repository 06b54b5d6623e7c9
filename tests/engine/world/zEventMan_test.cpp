// The event manager: which messages go at once and which queue, what one walk delivers
// (overlays, jobs, priorities, cutscene mode, Clear inside a handler), activation, ownership,
// the queue display and the archive entries.
#include "tests/engine/world/world_support.h"

#include "engine/base/zArchiver.h"
#include "engine/cutscene/zCSCutscene.h"
#include "engine/mesh/render/zCamera.h"
#include "engine/ui/zview.h"
#include "tests/engine/render/zRenderer_stub.h"

#include <algorithm>
#include <string>
#include <vector>

using namespace worldtest;

namespace {

// A message whose traits come from a code "name:flags": J job, O overlay, H high priority,
// I ignores cutscene mode, N not deletable, M keeps a deleted mark (set by its Delete),
// D the host marks it deleted on delivery, X the host clears its manager on delivery,
// S the host sends a plain message "late" to the vob `forward` on delivery.
class TMsg : public zCEventMessage {
public:
    // Cuts the code at the first colon: "o:JO" gives the name "o" and the flags "JO". Without a
    // colon the whole text is the name and the flags stay empty, which makes a plain, deletable,
    // normal-priority message.
    explicit TMsg(const std::string& code) {
        const auto colon = code.find(':');
        name = code.substr(0, colon);
        flags = colon == std::string::npos ? "" : code.substr(colon + 1);
    }
    bool Has(char f) const { return flags.find(f) != std::string::npos; }
    int IsJob() override { return Has('J'); }
    int IsOverlay() override { return Has('O'); }
    int IsHighPriority() override { return Has('H'); }
    int GetIgnoreCutsceneMode() override { return Has('I'); }
    int IsDeleteable() override { return Has('N') ? 0 : 1; }
    // Without M this call changes nothing, so IsDeleted goes on answering 0 and the manager has to
    // remember by itself that the message was delivered. The walk table checks both kinds.
    void Delete() override {
        if (Has('M')) mark = 1;
    }
    int IsDeleted() override { return mark; }
    zSTRING MD_GetSubTypeString(int) override { return zSTRING(name.c_str()); }
    std::string name, flags;
    int mark = 0;
};

class Host : public RecVob {
public:
    using RecVob::RecVob;
    // Records "name<source", or the bare name when no source came along; that is how the tables
    // tell a message delivered at once from one that waited in the queue. A zCEventCore fails the
    // cast and is not recorded here.
    void OnMessage(zCEventMessage* msg, zCVob* source) override {
        auto* m = dynamic_cast<TMsg*>(msg);
        if (!m) return;
        Rec(m->name + (source ? "<" + source->GetVobName().ToStdString() : ""));
        // Sets the mark directly instead of through Delete, so D works without M. A job needs it
        // to leave the queue after its delivery.
        if (m->Has('D')) m->mark = 1;
        if (m->Has('X')) GetEM()->Clear();
        // The message sent on is a job, so it queues at the receiver even when nothing else waits
        // there. It carries no D and therefore runs again on each later walk of that manager.
        if (m->Has('S') && forward) forward->GetEM()->OnMessage(new TMsg("late:J"), nullptr);
    }
    zCVob* forward = nullptr;
};

class EventManagerTest : public WorldFixture {
protected:
    // The reference from new is noted in vobs, apart from the one the world takes. A test that
    // releases a host itself takes it out of vobs first.
    Host* AddHost(const char* name, bool inWorld = true) {
        auto* h = new Host(&events, name);
        if (inWorld) world->AddVob(h);
        vobs.push_back(h);
        return h;
    }
    // Gives the new message straight to the manager, whose queue takes over the creation
    // reference. A test that wants to look at a message afterwards must build it itself and call
    // AddRef before sending.
    void Send(zCVob* to, const std::string& code, zCVob* source = nullptr) {
        if (code == "trigger")
            to->GetEM()->OnMessage(new zCEventCore(zEVENT_TRIGGER), source);
        else
            to->GetEM()->OnMessage(new TMsg(code), source);
    }
    // Swapping empties the shared list, so each check sees only what was recorded since the
    // previous Take.
    std::vector<std::string> Take() {
        std::vector<std::string> out;
        out.swap(events);
        return out;
    }
};

using V = std::vector<std::string>;

// Each row sends its messages, compares what arrived before any walk, then runs one
// DoFrameActivity per entry of walks. An empty entry demands that the walk deliver nothing, which
// is how a second delivery of the same message would show up.
TEST_F(EventManagerTest, DeliveryAndWalkTable) {
    struct Case {
        const char* what;
        V sends;
        V atOnce;
        std::vector<V> walks;
        int left; // messages queued at the end
    };
    // Example for the overlay row: j waits as a job, and o1 and then o2 are put in front of it.
    // The first walk delivers o2, o1 and j and stops after j, the first message that is no
    // overlay. n1 and n2 then take one walk each, and the fourth walk finds nothing.
    const Case cases[] = {
        {"a plain message on an empty queue goes at once with its source", {"a"}, {"H:a<S"}, {{}}, 0},
        {"a core message goes at once even behind a job",
         {"j:JD", "trigger"},
         {"H:trigger:S"},
         {{"H:j"}, {}},
         0},
        {"a plain message queues behind a job and reaches the host without source",
         {"j:JD", "b"},
         {},
         {{"H:j"}, {"H:b"}, {}},
         0},
        {"a job is always queued, also with high priority", {"h:JHD"}, {}, {{"H:h"}, {}}, 0},
        {"high-priority jobs go in front, the newest first",
         {"a:JD", "h1:JHD", "h2:JHD"},
         {},
         {{"H:h2"}, {"H:h1"}, {"H:a"}, {}},
         0},
        {"a high-priority plain message passes the queue at once",
         {"j:JD", "h:H"},
         {"H:h<S"},
         {{"H:j"}, {}},
         0},
        {"two overlays run with the first non-overlay, the second waits",
         {"j:JD", "o1:O", "o2:O", "n1", "n2"},
         {},
         {{"H:o2", "H:o1", "H:j"}, {"H:n1"}, {"H:n2"}, {}},
         0},
        {"a job without a deleted mark runs on every walk", {"j:J", "b"}, {}, {{"H:j"}, {"H:j"}, {"H:j"}}, 2},
        {"a message that keeps its own mark is delivered once",
         {"j:JD", "m:M"},
         {},
         {{"H:j"}, {"H:m"}, {}},
         0},
        {"a message without a mark is delivered once, not on every walk",
         {"j:JD", "b", "c"},
         {},
         {{"H:j"}, {"H:b"}, {"H:c"}, {}, {}},
         0},
        {"a delivered message that cannot be deleted stays queued but runs once",
         {"j:JD", "n:N"},
         {},
         {{"H:j"}, {"H:n"}, {}, {}},
         1},
        {"a handler that clears ends the walk at once", {"j:JD", "o:OX", "b"}, {}, {{"H:o"}, {}}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Host* host = AddHost("H");
        RecVob* source = AddBox("S", zVEC3(100, 0, 0));
        // Throws away whatever adding the two vobs may have recorded, so that atOnce is compared
        // with the sends alone.
        Take();
        for (const std::string& s : c.sends)
            Send(host, s, source);
        // No walk has run yet, so these events were delivered inside OnMessage itself.
        EXPECT_EQ(Take(), c.atOnce);
        for (std::size_t w = 0; w < c.walks.size(); ++w) {
            SCOPED_TRACE("walk " + std::to_string(w + 1));
            zCEventManager::DoFrameActivity();
            EXPECT_EQ(Take(), c.walks[w]);
        }
        // Two rows end with messages left: the unmarked job stays and blocks b behind it, which
        // makes 2, and the message that cannot be deleted makes 1.
        EXPECT_EQ(host->GetEM()->GetNumMessages(), c.left);
        // Some rows leave a job queued that would run on every walk. Once its host is out of the
        // world nothing more is delivered to it, so its events cannot leak into the next row,
        // whose host has the same name.
        world->RemoveVob(host);
        world->RemoveVob(source);
    }
}

// The queue holds j and n1 from before the cutscene and c1, i and c2 from during it. Each message
// remembers the mode it was sent in, and the walk, Clear and the end of the cutscene all go by
// that tag.
TEST_F(EventManagerTest, CutsceneModeSkipsNormalMessagesUntilItEnds) {
    Host* host = AddHost("H");
    zCEventManager* em = host->GetEM();
    Send(host, "j:JD");
    Send(host, "n1");
    auto* cs = new zCCutscene;
    em->SetCutscene(cs);
    // One reference belongs to the test and one to the manager; the second goes when the cutscene
    // is taken away.
    EXPECT_EQ(cs->GetRefCtr(), 2);
    EXPECT_TRUE(em->GetCutsceneMode());
    Send(host, "c1");
    Send(host, "i:I");
    Send(host, "c2");
    EXPECT_TRUE(Take().empty());
    ASSERT_EQ(em->GetNumMessages(), 5);
    // Index 2 is c1, the first message sent after j and n1, so it is the first to carry the
    // cutscene tag.
    EXPECT_EQ(em->GetEventMessage(2)->GetCutsceneMode(), 1);

    // The normal messages wait; the walk goes on with the cutscene's.
    zCEventManager::DoFrameActivity();
    EXPECT_EQ(Take(), (V{"H:c1"}));
    zCEventManager::DoFrameActivity();
    EXPECT_EQ(Take(), (V{"H:i"})) << "a message ignoring the mode runs in any mode";
    // Clear in cutscene mode deletes only the cutscene's messages.
    em->Clear();
    // j and n1 are left. c1 and i have already run, and c2 was the one message of the cutscene
    // still waiting.
    EXPECT_EQ(em->GetNumMessages(), 2);
    Send(host, "c3");
    // c3 now stands at index 2, behind j and n1. Ending the mode resets its tag to 0, so it is
    // delivered in its turn as a normal message instead of being stranded.
    em->SetCutscene(nullptr);
    EXPECT_EQ(cs->GetRefCtr(), 1);
    EXPECT_EQ(em->GetEventMessage(2)->GetCutsceneMode(), 0) << "what the cutscene sent continues after it";
    // One message per walk: j, n1 and c3 in the order they were queued, collected by a single
    // Take.
    zCEventManager::DoFrameActivity();
    zCEventManager::DoFrameActivity();
    zCEventManager::DoFrameActivity();
    EXPECT_EQ(Take(), (V{"H:j", "H:n1", "H:c3"}));
    // Only a cutscene is taken for one: anything else is refused and ends the mode.
    em->SetCutscene(cs);
    auto* other = new TMsg("x");
    // The refused object gains no reference, and the cutscene set before is let go all the same:
    // both counts are back at 1, the test's own.
    em->SetCutsceneObject(other);
    EXPECT_FALSE(em->GetCutsceneMode());
    EXPECT_EQ(em->GetCutsceneObject(), nullptr);
    EXPECT_EQ(other->GetRefCtr(), 1);
    EXPECT_EQ(cs->GetRefCtr(), 1);
    other->Release();
    cs->Release();
}

TEST_F(EventManagerTest, HostOutsideTheWorld) {
    Host* lonely = AddHost("L", false);
    auto* msg = new TMsg("a");
    // The second reference keeps the message readable after the manager has dropped its own; the
    // count falls from 2 to 1.
    msg->AddRef();
    lonely->GetEM()->OnMessage(msg, nullptr);
    EXPECT_TRUE(Take().empty());
    EXPECT_EQ(msg->GetRefCtr(), 1) << "deleted without delivery";
    // With a cutscene the manager accepts messages for a host in no world.
    auto* cs = new zCCutscene;
    lonely->GetEM()->SetCutscene(cs);
    // The queue is empty and b is a plain message, so it arrives without a walk.
    Send(lonely, "b");
    EXPECT_EQ(Take(), (V{"L:b"}));
    lonely->GetEM()->SetCutscene(nullptr);
    cs->Release();
    msg->Release();

    // A host that leaves keeps its queue and its place among the active managers.
    Host* host = AddHost("H");
    zCEventManager* em = host->GetEM();
    Send(host, "j:JD");
    Send(host, "b");
    world->RemoveVob(host);
    // Refused because the host has left the world: the count stays at the two messages queued
    // before.
    Send(host, "dropped");
    EXPECT_EQ(em->GetNumMessages(), 2);
    // The walk neither delivers to the absent host nor empties its queue, so the manager does not
    // go inactive either.
    zCEventManager::DoFrameActivity();
    EXPECT_TRUE(Take().empty());
    EXPECT_TRUE(em->IsActive());
    EXPECT_TRUE(zCEventManager::activeEM.IsInList(em));
}

TEST_F(EventManagerTest, ActivationFollowsTheQueue) {
    Host* a = AddHost("A");
    Host* b = AddHost("B");
    zCEventManager* emA = a->GetEM();
    zCEventManager* emB = b->GetEM();
    EXPECT_FALSE(emA->IsActive());
    // The job is queued, not delivered, and this alone makes the manager active. That is also why
    // setting forward after the send is early enough.
    Send(a, "s:JSD");
    EXPECT_TRUE(emA->IsActive());
    a->forward = b;
    // B is activated during the pass and walked in it.
    zCEventManager::DoFrameActivity();
    // A's handler sends to B in the middle of the pass. B enters the active list behind A and is
    // reached before the same DoFrameActivity ends.
    EXPECT_EQ(Take(), (V{"A:s", "B:late"}));
    EXPECT_TRUE(emB->IsActive());

    // The switch is static and holds for all managers, so it has to be set back before the test
    // ends. Sending still works meanwhile: t is queued and runs on the first walk afterwards.
    zCEventManager::disableEventManagers = 1;
    Send(a, "t:JD");
    zCEventManager::DoFrameActivity();
    EXPECT_TRUE(Take().empty()) << "no queue advances while disabled";
    zCEventManager::disableEventManagers = 0;
    zCEventManager::DoFrameActivity();
    // B:late comes a second time because that job has no D and was never marked deleted.
    EXPECT_EQ(Take(), (V{"A:t", "B:late"}));

    // The walk after the last sweep empties the queue; the next finds it empty and leaves.
    for (int i = 0; i < 3; ++i)
        zCEventManager::DoFrameActivity();
    EXPECT_FALSE(emA->IsActive());
    EXPECT_FALSE(zCEventManager::activeEM.IsInList(emA));

    // A dying manager leaves the list.
    Send(b, "q:J");
    EXPECT_TRUE(zCEventManager::activeEM.IsInList(emB));
    world->RemoveVob(b);
    // Releasing b by hand uses up the reference noted in vobs, so the entry must go first.
    // RemoveVob has already dropped the world's reference, and Release then destroys the host
    // together with its manager.
    vobs.erase(std::find(vobs.begin(), vobs.end(), b));
    b->Release();
    EXPECT_FALSE(zCEventManager::activeEM.IsInList(emB));
}

// Each message starts with two references, one for the manager and one for the test. A count of 1
// therefore means the manager has let go, and 2 that it still holds the message.
TEST_F(EventManagerTest, OwnershipAndQueueQueries) {
    Host* host = AddHost("H");
    zCEventManager* em = host->GetEM();
    auto* at = new TMsg("a");
    auto* job = new TMsg("j:J");
    auto* ov = new TMsg("o:JO");
    auto* keep = new TMsg("k:N");
    for (TMsg* m : {at, job, ov, keep})
        m->AddRef();
    em->OnMessage(at, nullptr);
    EXPECT_EQ(at->GetRefCtr(), 1) << "delivered at once and released";
    em->OnMessage(job, nullptr);
    em->OnMessage(ov, nullptr);
    em->OnMessage(keep, nullptr);
    // The job was queued and not delivered, so the manager keeps its reference, unlike the plain
    // message before it.
    EXPECT_EQ(job->GetRefCtr(), 2);
    EXPECT_TRUE(em->IsRunning(job));
    EXPECT_FALSE(em->IsRunning(at));
    EXPECT_EQ(em->GetActiveMessage(), job) << "the overlay in front does not count";
    EXPECT_FALSE(em->IsEmpty(0));
    EXPECT_FALSE(em->IsEmpty(1));

    em->Clear();
    EXPECT_TRUE(em->WasCleared());
    EXPECT_EQ(em->GetNumMessages(), 1) << "a message that cannot be deleted stays";
    EXPECT_EQ(job->GetRefCtr(), 1);
    EXPECT_EQ(keep->GetRefCtr(), 2);
    // KillMessages also takes the message with N, which Clear had to leave in the queue.
    em->KillMessages();
    EXPECT_EQ(em->GetNumMessages(), 0);
    EXPECT_EQ(keep->GetRefCtr(), 1);
    EXPECT_TRUE(em->IsEmpty(0));

    em->OnMessage(job, nullptr); // the queue takes this reference over
    job->AddRef();
    EXPECT_EQ(job->GetRefCtr(), 2);
    world->RemoveVob(host);
    // The host is the one entry in vobs and is released by hand next, so the list must not keep a
    // pointer to it.
    vobs.clear();
    host->Release(); // the manager dies with its host and releases its queue
    EXPECT_EQ(job->GetRefCtr(), 1);
    for (TMsg* m : {at, job, ov, keep})
        m->Release();
}

// The caller owns the one reference and ends the manager with Release. A new manager knows its
// host but is neither active nor in cutscene mode.
TEST_F(EventManagerTest, FactoryMakesAManagerWithOneReference) {
    RecVob* v = AddBox("V", zVEC3());
    zCEventManager* em = zfactory->CreateEventManager(v);
    ASSERT_NE(em, nullptr);
    EXPECT_EQ(em->GetRefCtr(), 1);
    EXPECT_EQ(em->GetHostVob(), v);
    EXPECT_EQ(em->_GetClassDef(), &zCEventManager::classDef);
    EXPECT_FALSE(em->IsActive());
    EXPECT_FALSE(em->GetCutsceneMode());
    em->Release();
}

TEST_F(EventManagerTest, LogsTheRoadOfAMessageAtLevelEight) {
    Host* host = AddHost("H");
    Host* lonely = AddHost("L", false);
    LogCapture log;
    zerr.SetFilterLevel(8);
    Send(host, "a:J");
    Send(lonely, "b");
    // Send passed no source, hence NULL as the sender. The name in brackets comes from
    // MD_GetSubTypeString and "(Job)" from the J flag.
    EXPECT_EQ(log.Count("U: EM: NULL ---[zCEventMessage:a(Job)]---> zCVob:"), 1);
    // The second line stands inside the block the first opened.
    EXPECT_EQ(log.Count("EM: ... ignored: zCVob:L is not in world"), 1);
}

std::vector<std::pair<int, std::string>> g_printed;

// The screen view with lines 2000 units high, noting each printed line by its height.
class PrintScreen : public zCView {
public:
    // Replaces the drawing, so no font or renderer is needed; the x position is ignored.
    void Print(int, int y, const zSTRING& t) override { g_printed.push_back({y, t.ToStdString()}); }
    int FontY() override { return 2000; }
};

// The walk before the second ShowList delivers o and j. o is a job without D and stays in front; j
// is marked but not yet swept out, so it is still listed, with (D). Rows are FontY apart, 2100,
// 4100 and 6100, and q gets no row.
TEST_F(EventManagerTest, ShowListPrintsOneLinePerMessageDownToTheBottom) {
    Host* host = AddHost("H");
    zCEventManager* em = host->GetEM();
    PrintScreen printScreen;
    zCView* saved = screen;
    // The global points to a local object from here on. It must be put back before the test
    // returns, so nothing that can leave early, such as an ASSERT, may stand in between.
    screen = &printScreen;
    g_printed.clear();
    em->ShowList(0, 2100);
    EXPECT_TRUE(g_printed.empty());

    Send(host, "j:JD");
    Send(host, "o:JO");
    Send(host, "p");
    Send(host, "q");
    zCEventManager::DoFrameActivity(); // the overlay job runs and stays, then j is marked
    em->ShowList(0, 2100);
    screen = saved;
    // 2100, 4100 and 6100 fit; the line at 8100 would reach the bottom.
    EXPECT_EQ(g_printed,
              (std::vector<std::pair<int, std::string>>{{2100, "o(O)"}, {4100, "j(D)"}, {6100, "p"}}));
}

class LineRenderer : public rndstub::StubRenderer {
public:
    // Keeps the end points in screen space as they were passed. The colour is overwritten by each
    // line, so only the last one can be checked.
    void DrawLineZ(float x1, float y1, float z1, float x2, float y2, float z2, const zCOLOR c) override {
        lines.push_back({x1, y1, z1, x2, y2, z2});
        color = c;
    }
    std::vector<std::vector<float>> lines;
    zCOLOR color;
};

TEST_F(EventManagerTest, CommunicationLinesAreDrawnInTheCameraView) {
    Host* host = AddHost("H");
    RecVob* source = AddBox("S", zVEC3());
    LineRenderer rnd;
    zCRenderer* savedRenderer = zrenderer;
    // zrenderer and activeCam point to locals until the end of the test. The checks in between are
    // all EXPECT, which do not return early, so the restoring lines are reached.
    zrenderer = &rnd;
    zCCamera cam;
    cam.vpXCenter = 400;
    cam.vpYCenter = 300;
    cam.viewDistX = cam.viewDistY = 100;
    zCCamera::activeCam = &cam;
    struct Case {
        zVEC3 from, to;
        std::vector<std::vector<float>> lines;
    };
    // A point lands at 400 + x * 100 / z with depth 1 / z: (100, 0, 200) gives 450 and 0.005. In
    // the second row the line crosses z = 0 at x = 50; the expected 900 and 0.1 are what a depth
    // of 10 gives there, 400 + 50 * 100 / 10.
    const Case cases[] = {
        {{0, 0, 100}, {100, 0, 200}, {{400, 300, 0.01f, 450, 300, 0.005f}}},
        {{0, 0, -100}, {100, 0, 100}, {{900, 300, 0.1f, 500, 300, 0.01f}}}, // clipped at the camera plane
        {{0, 0, -100}, {0, 0, -50}, {}},                                    // behind the camera
    };
    zCEventManager::SetShowMessageCommunication(1);
    for (const Case& c : cases) {
        source->SetPositionWorld(c.from);
        host->SetPositionWorld(c.to);
        rnd.lines.clear();
        // The first end of the line is the source of the trigger, the second the host of the
        // manager.
        host->GetEM()->OnTrigger(source, nullptr);
        EXPECT_EQ(rnd.lines, c.lines) << c.from.GetString().ToChar();
    }
    // The last row draws nothing, so this is the colour of the second row's line.
    EXPECT_EQ(rnd.color.GetDWord(), GFX_GREEN.GetDWord());
    zCEventManager::SetShowMessageCommunication(0);
    // Brings the source back in front of the camera. The host still stands at z = -50, so part of
    // the line would be visible, and only the switch can explain that none is drawn.
    source->SetPositionWorld(zVEC3(0, 0, 100));
    rnd.lines.clear();
    host->GetEM()->OnTrigger(source, nullptr);
    EXPECT_TRUE(rnd.lines.empty()) << "only while switched on";
    zCCamera::activeCam = nullptr;
    zrenderer = savedRenderer;
}

// The text is fetched after Close, when the object is completely written, and before Release gives
// up the archiver.
std::string Write(zCObject* o) {
    zCArchiver* w = zarcFactory.CreateArchiverWrite(zARC_MODE_ASCII, 0, zARC_FLAG_WRITE_BRIEF_HEADER);
    w->WriteObject(o);
    w->Close();
    zSTRING s;
    w->GetBufferString(s);
    w->Release();
    return s.ToStdString();
}

// Clear sets the cleared flag, and k then makes the manager active again with one message waiting.
// The manager read back has both flags but an empty queue, which shows that k was not archived.
TEST_F(EventManagerTest, ArchiveKeepsTheFlagsNotTheQueue) {
    Host* host = AddHost("H");
    zCEventManager* em = host->GetEM();
    Send(host, "j:J");
    em->Clear();
    Send(host, "k:J");
    const std::string text = Write(em);
    EXPECT_NE(text.find("cleared=bool:1"), std::string::npos) << text;
    EXPECT_NE(text.find("active=bool:1"), std::string::npos) << text;

    zCArchiveStreamMemory mem(text.data(), text.size());
    zCArchiver* r = zarcFactory.CreateArchiverRead(&mem, 0);
    ASSERT_NE(r, nullptr);
    auto* back = dynamic_cast<zCEventManager*>(r->ReadObject());
    r->Close();
    r->Release();
    ASSERT_NE(back, nullptr);
    EXPECT_TRUE(back->WasCleared());
    EXPECT_TRUE(back->IsActive());
    EXPECT_TRUE(zCEventManager::activeEM.IsInList(back));
    EXPECT_EQ(back->GetNumMessages(), 0);
    EXPECT_EQ(back->GetCutscene(), nullptr);
    // Without a host it stays until it dies.
    zCEventManager::DoFrameActivity();
    // An empty manager with a host goes inactive on a walk, as A does in the activation test; this
    // one has no host and stays in the list until its last reference goes.
    EXPECT_TRUE(back->IsActive());
    back->Release();
    EXPECT_FALSE(zCEventManager::activeEM.IsInList(back));
}

} // namespace

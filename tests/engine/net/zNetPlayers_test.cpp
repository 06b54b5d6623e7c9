// Two players of one networked world on loopback: one core whose players are both reached at
// its own datagram socket, the active player switched to play the other side's process. The
// network manager's time, pings and message ids; the vob control's hand-over; each send and
// receive case of the network event manager and the received messages it drops; the event
// manager's vob control in save games.
#include "tests/engine/net/net_world.h"
#include "tests/engine/net/netcore_fixture.h"

#include "engine/base/zArchiver.h"
#include "engine/net/zNetManager.h"
#include "engine/net/zNetMessage.h"
#include "engine/net/zWorldInfo.h"
#include "tests/support/logcapture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using namespace nettest;
using testsupport::LogCapture;

class FakeClock : public zCTimerClock {
public:
    double NowMs() override { return now; }
    void SleepMs(double ms) override { now += ms; }
    double now = 1000;
};

// What one received message was: class and type, sender, and what handling it returned.
struct Arrival {
    const zCClassDef* cls;
    std::uint16_t type;
    std::uint8_t sender;
};

struct TwoPlayers : ::testing::Test {
    void SetUp() override {
        const zTNetAddress any = Loopback();
        ASSERT_EQ(netStartUp(&any), 1);
        core = new OpenCore(LoopbackSession());
        core->EnableNetwork(true);
        znet = core;
        manager = new zCNetManager;
        manager->GetTimer().SetClock(&clock);
        znetman = manager;
        world = new GroupWorld;
        info = new zCWorldInfo("TEST");
        world->group = info->GetPlayerGroup();
        // Bea first: the lowest id, the level master
        bea = Player("Bea");
        ann = Player("Ann");
        ann->SetActive();
        chest = Vob("CHEST");
        door = Vob("DOOR");
    }
    void TearDown() override {
        Drain();
        door->Release();
        chest->Release();
        delete info; // deletes the players in the world
        zCPlayerGroup::allPlayerGroup.ResetPlayerList();
        world->Release();
        znetman = nullptr;
        manager->Release();
        znet = nullptr;
        delete core;
        netExit();
    }
    zCPlayerInfo* Player(const char* name) {
        auto* p = new HostedPlayer(name, new AddressedHost(core->DgramAddr(), core->DgramAddr()));
        p->CreateDistinctPlayer();
        zCPlayerGroup::allPlayerGroup.AddPlayer(p);
        info->EnterWorld(p);
        return p;
    }
    RecVob* Vob(const char* name) {
        auto* v = new RecVob(&ran, name);
        world->AddVob(v);
        GiveNetEM(v);
        return v;
    }
    zCNetEventManager* EM(zCVob* v) { return static_cast<zCNetEventManager*>(v->GetEM()); }
    // Waits until n messages arrived, then takes them in order (owned by the caller).
    std::vector<std::unique_ptr<zCNetMessage>> Take(int n) {
        std::vector<std::unique_ptr<zCNetMessage>> out;
        EXPECT_TRUE(PumpUntil([&] {
            core->Handle();
            return core->GetRecvCount() >= n;
        }, 3000));
        for (zCNetMessage* m = nullptr; core->MsgGet(m, 0), m;) out.emplace_back(m);
        EXPECT_EQ(out.size(), std::size_t(n));
        return out;
    }
    void Drain() {
        core->Handle();
        for (zCNetMessage* m = nullptr; core->MsgGet(m, 0), m;) delete m;
    }
    static Arrival What(const zCNetMessage& m) {
        Arrival a{nullptr, 0, m.GetSenderID()};
        zCClassDef* cls = nullptr;
        zCNetManager::DecodeMessageID(m.GetID(), cls, a.type);
        a.cls = cls;
        return a;
    }
    // The other process takes the message: it becomes the active player and handles it.
    int Receive(zCPlayerInfo* at, std::unique_ptr<zCNetMessage>& m) {
        at->SetActive();
        zCNetMessage* raw = m.release();
        return manager->Temp_HandleNetMessage(raw, world);
    }
    // A network-relevant message.
    static zCEventMessage* Enable() { return new zCEventCommon(zCEventCommon::zEVENT_ENABLE); }
    // The log's description of a vob.
    static std::string Text(zCVob* v) {
        return "zCVob(" + v->GetObjectName().ToStdString() + "&" + std::to_string(v->GetVobRefID()) + ")";
    }

    FakeClock clock;
    OpenCore* core = nullptr;
    zCNetManager* manager = nullptr;
    GroupWorld* world = nullptr;
    zCWorldInfo* info = nullptr;
    zCPlayerInfo* ann = nullptr;
    zCPlayerInfo* bea = nullptr;
    RecVob* chest = nullptr;
    RecVob* door = nullptr;
    std::vector<std::string> ran;
};

TEST(NetManagerIDs, ClassAndTypeEachPlusOne) {
    const std::uint16_t cls = zCNetManager::classDef.GetClassID();
    EXPECT_EQ(zCNetManager::MakeMessageID(zCNetManager::classDef, 1), (std::uint32_t(cls) + 1) << 16 | 2);
    struct Case {
        std::uint32_t id;
        bool known;
        std::uint16_t classID, type;
    } cases[] = {
        {0x00010001, true, 0, 0},
        {0x00010000, true, 0, 0xFFFF},
        {0x00000001, false, 0, 0},
        {0xFFFF0001, false, 0, 0},
        {(std::uint32_t(zCClassDef::GetNum()) + 1) << 16 | 3, false, 0, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        zCClassDef* def = nullptr;
        std::uint16_t type = 0;
        EXPECT_EQ(zCNetManager::DecodeMessageID(c.id, def, type), c.known);
        EXPECT_EQ(type, c.known || c.type ? c.type : type);
        if (c.known) { EXPECT_EQ(def->GetClassID(), c.classID); }
    }
    EXPECT_EQ(zCClassDef::GetClassDef("zCNetManager"), &zCNetManager::classDef);
    EXPECT_EQ(zCNetManager::classDef.GetBaseClassName(), "zCObject");
    EXPECT_EQ(zCClassDef::GetClassDef("zCNetEventManager")->GetBaseClassName(), "zCEventManager");
}

TEST_F(TwoPlayers, PingsGoOutPast5000MsAndTheirRepliesTimeTheRoundTrip) {
    // the timer counts at most 100 ms a call: 50 calls of 100 reach 5000, which is not past it
    for (int i = 0; i < 50; ++i) {
        clock.now += 250;
        manager->Process();
    }
    EXPECT_EQ(manager->GetTimeSincePing(), 5000u);
    core->Handle();
    EXPECT_EQ(core->GetRecvCount(), 0);
    clock.now += 1;
    manager->Process();
    EXPECT_EQ(manager->GetTimeSincePing(), 0u);
    // one ping to each member of "all"; the active player's own is never sent
    auto pings = Take(1);
    EXPECT_EQ(What(*pings[0]).cls, &zCNetManager::classDef);
    EXPECT_EQ(What(*pings[0]).type, zCNetManager::NETID_PING);
    EXPECT_EQ(What(*pings[0]).sender, ann->GetID());
    // Bea answers; Ann takes the answer, which times Bea's ping and clears her lost pings
    Receive(bea, pings[0]);
    auto replies = Take(1);
    EXPECT_EQ(What(*replies[0]).type, zCNetManager::NETID_PING_REPLY);
    EXPECT_EQ(What(*replies[0]).sender, bea->GetID());
    // a second round before the answer counts Bea's first ping lost
    ann->SetActive();
    bea->SetPingStart();
    EXPECT_EQ(bea->GetLostPings(), 1);
    Receive(ann, replies[0]);
    EXPECT_EQ(bea->GetLostPings(), 0);
    EXPECT_LT(bea->GetPingTime(), 3000u);
    // a ping from a player "all" does not know gets no answer
    zCPlayerInfo stranger;
    stranger.SetActive();
    std::uint16_t ping = zCNetManager::NETID_PING;
    auto unknown = std::unique_ptr<zCNetMessage>(manager->CreateNetMessage(ping, manager));
    Receive(ann, unknown);
    core->Handle();
    EXPECT_EQ(core->GetRecvCount(), 0);
}

TEST_F(TwoPlayers, WithoutActivePlayerTheRoundSendsNothingAndTheWorldTimeTickSendsNothing) {
    delete ann;
    ann = nullptr;
    ASSERT_EQ(zCPlayerInfo::GetActivePlayer(), nullptr);
    for (int i = 0; i < 61; ++i) {
        clock.now += 100;
        manager->Process();
    }
    EXPECT_EQ(manager->GetTimeSincePing(), 1000u) << "reset once past 5000";
    EXPECT_EQ(manager->GetTimeSinceWorldTime(), 0u) << "reset past 6000";
    core->Handle();
    EXPECT_EQ(core->GetRecvCount(), 0);
}

TEST_F(TwoPlayers, ProcessHandlesOneMessageACall) {
    bea->SetActive();
    for (int i = 0; i < 2; ++i) {
        std::uint16_t ping = zCNetManager::NETID_PING;
        zCNetMessage* m = manager->CreateNetMessage(ping, manager);
        m->SetTarget(ann);
        m->Send();
    }
    ASSERT_TRUE(PumpUntil([&] {
        core->Handle();
        return core->GetRecvCount() >= 2;
    }));
    ann->SetActive();
    manager->Process();
    EXPECT_EQ(core->GetRecvCount(), 1) << "one ping still waits";
    manager->Process();
    // each was answered to Bea, the second in the second call
    auto replies = Take(2);
    for (auto& r : replies) EXPECT_EQ(What(*r).type, zCNetManager::NETID_PING_REPLY);
    // an id beyond the registry is dropped with a line
    LogCapture log;
    zerr.SetFilterLevel(9);
    auto odd = std::make_unique<zCNetMessage>(0xFFFF0001u, 8);
    Receive(ann, odd);
    EXPECT_EQ(log.Count("its class id is outside the class registry"), 1);
}

TEST_F(TwoPlayers, AHandOverReachesTheOtherPlayer) {
    zCNetVobControl* control = EM(chest)->GetNetVobControl(0);
    ASSERT_NE(control, nullptr);
    control->SetCtrlPlayer(ann);
    // Ann's vob walks away, Bea's stands at the chest
    auto* annVob = new zCVob;
    auto* beaVob = new zCVob;
    world->AddVob(annVob);
    world->AddVob(beaVob);
    annVob->SetPositionWorld(zVEC3(500, 0, 0));
    beaVob->SetPositionWorld(zVEC3(10, 0, 0));
    ann->SetPlayerVob(annVob);
    bea->SetPlayerVob(beaVob);
    EXPECT_EQ(control->Process(), 1);
    EXPECT_EQ(control->GetCtrlPlayer(), bea);
    auto handOver = Take(1);
    const Arrival a = What(*handOver[0]);
    EXPECT_EQ(a.cls, &zCNetVobControl::classDef);
    EXPECT_EQ(a.type, zCNetVobControl::NETID_HANDOVER);
    EXPECT_EQ(handOver[0]->GetDataSize(), 5u) << "vob number and controller id";
    // Bea's copy of the chest has no controller until the message arrives
    control->SetCtrlPlayer(nullptr);
    EXPECT_EQ(Receive(bea, handOver[0]), 0);
    EXPECT_EQ(control->GetCtrlPlayer(), bea);
    EXPECT_EQ(control->IsLocalControlled(), 1);
    annVob->Release();
    beaVob->Release();
}

// The network event manager's sending side by who controls the vobs, and the other side.
TEST_F(TwoPlayers, BothVobsLocalRunHereAndGoToTheWorld) {
    EM(door)->GetNetVobControl(0)->SetCtrlPlayer(ann);
    EM(chest)->GetNetVobControl(0)->SetCtrlPlayer(ann);
    LogCapture log;
    zerr.SetFilterLevel(9);
    EM(chest)->OnMessage(Enable(), door);
    EXPECT_EQ(ran, (std::vector<std::string>{"CHEST:ENABLE<DOOR"}));
    EXPECT_EQ(log.Count("B: EM: ... Send EM to everybody in the same level."), 1);
    auto sent = Take(1);
    EXPECT_EQ(What(*sent[0]).cls, &zCNetEventManager::classDef);
    EXPECT_EQ(What(*sent[0]).type, zCNetEventManager::NETID_EM);
    // Bea runs it and sends nothing
    EXPECT_EQ(Receive(bea, sent[0]), 1);
    EXPECT_EQ(ran, (std::vector<std::string>{"CHEST:ENABLE<DOOR", "CHEST:ENABLE<DOOR"}));
    EXPECT_EQ(log.Count("B: EM: recved EM: ENABLE(1): " + Text(door) + " -> " + Text(chest)), 1);
    core->Handle();
    EXPECT_EQ(core->GetRecvCount(), 0);
}

TEST_F(TwoPlayers, AHostControlledElsewhereIsAskedForAndRunsWhenItsCopyComesBack) {
    EM(door)->GetNetVobControl(0)->SetCtrlPlayer(ann);
    EM(chest)->GetNetVobControl(0)->SetCtrlPlayer(bea);
    LogCapture log;
    zerr.SetFilterLevel(9);
    EM(chest)->OnMessage(Enable(), door);
    EXPECT_TRUE(ran.empty()) << "nothing runs here yet";
    EXPECT_EQ(log.Count("B: EM: ... Send EM (EM_REQ) to Bea"), 1);
    auto request = Take(1);
    EXPECT_EQ(What(*request[0]).type, zCNetEventManager::NETID_EM_REQ);
    // Bea runs it and passes it on to her world
    EXPECT_EQ(Receive(bea, request[0]), 1);
    EXPECT_EQ(log.Count("B: EM: ... Send EM"), 2);
    EXPECT_EQ(ran.size(), 1u);
    auto copy = Take(1);
    EXPECT_EQ(What(*copy[0]).type, zCNetEventManager::NETID_EM);
    EXPECT_EQ(What(*copy[0]).sender, bea->GetID());
    EXPECT_EQ(Receive(ann, copy[0]), 1);
    EXPECT_EQ(ran.size(), 2u) << "and now here";
    // with no controller for the host, the request goes to the level master
    EM(chest)->GetNetVobControl(0)->SetCtrlPlayer(nullptr);
    ann->SetActive();
    EM(chest)->OnMessage(Enable(), door);
    EXPECT_EQ(log.Count("B: EM: VobCtrl of hostVob " + Text(chest) + " exists but no CtrlPlayer is defined"), 1);
    EXPECT_EQ(log.Count("B: EM: ... Send EM (EM_REQ) to levelmaster Bea"), 1);
    Take(1);
    // the other vob controlled elsewhere: dropped here, its controller originates it
    EM(door)->GetNetVobControl(0)->SetCtrlPlayer(bea);
    EM(chest)->OnMessage(Enable(), door);
    core->Handle();
    EXPECT_EQ(core->GetRecvCount(), 0);
    EXPECT_EQ(ran.size(), 2u);
}

TEST_F(TwoPlayers, AnUncontrolledOtherVobIsTakenUnderTheSendersControlByTheLevelMaster) {
    LogCapture log;
    zerr.SetFilterLevel(9);
    EM(chest)->OnMessage(Enable(), door);
    EXPECT_TRUE(ran.empty());
    EXPECT_EQ(log.Count("B: EM: ... Send EM (CTRL_REQ) to levelmaster Bea"), 1);
    auto request = Take(1);
    EXPECT_EQ(What(*request[0]).type, zCNetEventManager::NETID_EMCTRL_REQ);
    ASSERT_EQ(EM(door)->GetNetVobControl(1), nullptr);
    EXPECT_EQ(Receive(bea, request[0]), 0);
    ASSERT_NE(EM(door)->GetNetVobControl(1), nullptr);
    EXPECT_EQ(EM(door)->GetNetVobControl(1)->GetCtrlPlayer(), ann);
    EXPECT_EQ(log.Count("B: EM: VobController created for " + Text(door)), 1);
    EXPECT_EQ(ran.size(), 1u);
    // Ann hears of the hand-over and gets the message to run
    auto passed = Take(2);
    EXPECT_EQ(What(*passed[0]).cls, &zCNetVobControl::classDef);
    EXPECT_EQ(What(*passed[1]).type, zCNetEventManager::NETID_EM);
    EXPECT_EQ(Receive(ann, passed[0]), 0);
    EXPECT_EQ(Receive(ann, passed[1]), 1);
    EXPECT_EQ(ran.size(), 2u);
    // a second request for a vob that has a control now is ignored
    EM(door)->GetNetVobControl(1)->SetCtrlPlayer(nullptr);
    EM(chest)->OnMessage(Enable(), door);
    auto again = Take(1);
    EXPECT_EQ(Receive(bea, again[0]), 0);
    core->Handle();
    EXPECT_EQ(core->GetRecvCount(), 0);
    EXPECT_EQ(ran.size(), 2u);
}

TEST_F(TwoPlayers, MessagesThatNeedNoNetworkRunHereAlone) {
    LogCapture log;
    zerr.SetFilterLevel(9);
    // not relevant to the network: as on a plain event manager
    EM(chest)->OnMessage(new zCEventCore(zEVENT_TOUCHLEVEL), door);
    // relevant, without another vob
    EM(chest)->OnMessage(Enable(), nullptr);
    EXPECT_EQ(ran, (std::vector<std::string>{"CHEST:ENABLE"}));
    EXPECT_EQ(log.Count("B: EM: otherVob is NULL: ENABLE"), 1);
    EXPECT_EQ(log.Count("B: EM: TOUCHLEVEL(0): "), 1);
    core->Handle();
    EXPECT_EQ(core->GetRecvCount(), 0);
    // asking for the control without making it logs nothing and makes nothing
    zCNetEventManager* em = EM(door);
    EXPECT_EQ(em->GetNetVobControl(1), nullptr);
    EXPECT_EQ(em->GetNetVobControl(1), nullptr);
    EXPECT_EQ(log.Count("VobController created"), 0);
}

TEST_F(TwoPlayers, ReceivedMessagesWithoutTheirVobsManagerOrSenderAreDropped) {
    EM(door)->GetNetVobControl(0)->SetCtrlPlayer(ann);
    EM(chest)->GetNetVobControl(0)->SetCtrlPlayer(ann);
    auto* plain = new RecVob(&ran, "PLAIN");
    world->AddVob(plain);
    plain->GetEM();
    // a message Ann's process sent, its bytes changed before Bea takes it
    struct Case {
        const char* what;
        void (*change)(std::unique_ptr<zCNetMessage>& m, std::uint32_t plainID);
        const char* line;
    } cases[] = {
        {"no such host vob", [](std::unique_ptr<zCNetMessage>& m, std::uint32_t) { m->GetDataPtr()[3] = 0xF0; },
         "no vob"},
        {"a plain host manager",
         [](std::unique_ptr<zCNetMessage>& m, std::uint32_t plainID) {
             for (int i = 0; i < 4; ++i) m->GetDataPtr()[i] = std::uint8_t(plainID >> (8 * i));
         },
         "is no network event manager"},
        {"an unknown sender", [](std::unique_ptr<zCNetMessage>& m, std::uint32_t) { m->GetPtr()[4] = 0xEE; },
         "unknown player 238"},
        {"cut before its vobs",
         [](std::unique_ptr<zCNetMessage>& m, std::uint32_t) {
             auto cut = std::make_unique<zCNetMessage>(m->GetID(), 8);
             cut->Add(m->GetDataPtr(), 6);
             cut->ResetCursorPtr();
             m = std::move(cut);
         },
         "ends before its vobs"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ann->SetActive();
        EM(chest)->OnMessage(Enable(), door);
        auto sent = Take(1);
        ran.clear();
        c.change(sent[0], plain->GetVobRefID());
        LogCapture log;
    zerr.SetFilterLevel(9);
        zerr.SetFilterLevel(9);
        EXPECT_EQ(Receive(bea, sent[0]), 0);
        EXPECT_EQ(log.Count(c.line), 1);
        EXPECT_TRUE(ran.empty());
    }
    plain->Release();
}

// What arrives through the manager's per-frame step reaches its handler with the world it is
// about: the sender's vob's, else the active player's when the sender is in no other world.
TEST_F(TwoPlayers, MessagesTakenByProcessAreHandledInTheirWorld) {
    zCWorldInfo elsewhere("ELSEWHERE");
    struct Case {
        const char* what;
        bool senderVob, activeVob, senderElsewhere;
        bool handled;
    } cases[] = {
        {"the sender's vob is in the world", true, false, false, true},
        {"the active player's vob is in the world, the sender in the same", false, true, false, true},
        {"no vob known in any world", false, false, false, false},
        {"the sender is in another world", false, true, true, false},
    };
    auto* annVob = new zCVob;
    auto* beaVob = new zCVob;
    world->AddVob(annVob);
    world->AddVob(beaVob);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ran.clear();
        ann->SetPlayerVob(c.senderVob ? annVob : nullptr);
        bea->SetPlayerVob(c.activeVob ? beaVob : nullptr);
        // Ann controls both vobs: the message runs at her side and goes to Bea
        ann->SetActive();
        EM(door)->GetNetVobControl(0)->SetCtrlPlayer(ann);
        EM(chest)->GetNetVobControl(0)->SetCtrlPlayer(ann);
        EM(chest)->OnMessage(Enable(), door);
        ASSERT_EQ(ran.size(), 1u);
        if (c.senderElsewhere) {
            // she changed level before her message arrived
            info->LeaveWorld(ann);
            elsewhere.EnterWorld(ann);
        }
        bea->SetActive();
        LogCapture log;
        zerr.SetFilterLevel(9);
        // Bea's process steps until the message was taken from the queue and handled or dropped
        EXPECT_TRUE(PumpUntil([&] {
            manager->Process();
            return ran.size() == 2 || log.Count("B: EM: Dropped network-message NETID_EM") == 1;
        }));
        EXPECT_EQ(ran.size(), c.handled ? 2u : 1u);
        if (c.handled) {
            // and a hand-over from Ann sets Bea's copy of the chest
            EM(chest)->GetNetVobControl(0)->SetCtrlPlayer(nullptr);
            ann->SetActive();
            std::uint16_t type = zCNetVobControl::NETID_HANDOVER;
            zCNetMessage* m = EM(chest)->GetNetVobControl(0)->CreateNetMessage(type);
            ASSERT_NE(m, nullptr);
            const std::uint8_t to = bea->GetID();
            m->Add(&to, 1);
            m->Send();
            bea->SetActive();
            EXPECT_TRUE(PumpUntil([&] {
                manager->Process();
                return EM(chest)->GetNetVobControl(0)->GetCtrlPlayer() == bea;
            }));
        }
        if (c.senderElsewhere) {
            elsewhere.LeaveWorld(ann);
            info->EnterWorld(ann);
        }
    }
    ann->SetPlayerVob(nullptr);
    bea->SetPlayerVob(nullptr);
    annVob->Release();
    beaVob->Release();
}

TEST_F(TwoPlayers, SaveGamesKeepTheControlWithItsManager) {
    for (int saveGame : {1, 0}) {
        SCOPED_TRACE(saveGame);
        auto* em = new zCNetEventManager(chest);
        em->GetNetVobControl(0);
        zCArchiver* out = zarcFactory.CreateArchiverWrite(zARC_MODE_BINARY, saveGame, 0);
        ASSERT_NE(out, nullptr);
        out->WriteObject("em", em);
        out->Close();
        zCBuffer copy(out->GetBuffer()->GetSize() + 1);
        copy.Write(out->GetBuffer()->GetBuffer(), out->GetBuffer()->GetSize());
        copy.SetPosBegin();
        out->Release();
        em->Release();
        zCArchiver* in = zarcFactory.CreateArchiverRead(&copy, 0);
        ASSERT_NE(in, nullptr);
        zCObject* read = in->ReadObject("em", nullptr);
        in->Close();
        in->Release();
        auto* back = dynamic_cast<zCNetEventManager*>(read);
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(back->GetNetVobControl(1) != nullptr, saveGame == 1);
        back->Release();
    }
}

} // namespace

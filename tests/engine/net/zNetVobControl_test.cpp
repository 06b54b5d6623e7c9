// The vob control: who controls a vob, the automatic hand-over by distance, the receiving side
// of "NETID_HANDOVER" and its refusals, the log lines, and the object factory's maker.
#include "tests/engine/net/net_world.h"

#include "engine/base/zArchiver.h"
#include "engine/net/zNetManager.h"
#include "engine/net/zNetMessage.h"
#include "tests/support/logcapture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace nettest;
using testsupport::LogCapture;

// Each test gets a world, a player group that the world points to, and a named chest at the
// origin. The tests add players with At() and then drive a zCNetVobControl of their own or the one
// in the chest's event manager. Players also enter the global "all" group, which outlives a test,
// so TearDown has to empty it.
struct VobControlTest : ::testing::Test {
    GroupWorld* world = nullptr;
    zCPlayerGroup group{"World_TEST"};
    zCVob* chest = nullptr;
    void SetUp() override {
        world = new GroupWorld;
        world->group = &group;
        chest = new zCVob;
        chest->SetVobName("CHEST");
        world->AddVob(chest);
        chest->SetPositionWorld(zVEC3(0, 0, 0));
    }
    void TearDown() override {
        // The players go first, while the world that their vobs were placed in still exists. The
        // two releases after it give back the references that SetUp got from new.
        zCPlayerGroup::allPlayerGroup.ResetPlayerList();
        chest->Release();
        world->Release();
    }
    // A player of "all" and of the world's group at a squared distance from the chest.
    zCPlayerInfo* At(const char* name, float distance2) {
        // With the chest at the origin, a player placed at the root of distance2 has exactly that
        // squared distance: 40000 stands for 200 units.
        zCPlayerInfo* p = PlacedPlayer(name, world, std::sqrt(distance2));
        group.AddPlayer(p);
        return p;
    }
};

// A hand-over needs another player whose squared distance is strictly below the controller's minus
// 40000. For a controller at 90000 the limit is 50000, so 60000 loses and 40000 wins. For one at
// 40000 the limit is 0, which even a player standing on the chest does not undercut.
TEST_F(VobControlTest, ControlMovesToAPlayerNearerByTheMargin) {
    // squared distances: the controller, then the others in id order; who controls afterwards
    struct Case {
        const char* what;
        float ctrl;
        std::vector<float> others;
        int winner; // -1 the controller, else the index of the other; -2 the lower id of the others
    } cases[] = {
        {"at exactly 200 units the controller keeps it", 40000, {0}, -1},
        {"60000 is not below 90000 - 40000", 90000, {60000}, -1},
        {"40000 is", 90000, {40000}, 0},
        {"the nearest of several", 250000, {150000, 100000, 120000}, 1},
        {"a tie goes to the lower id", 250000, {100000, 100000}, -2},
        {"nobody else", 250000, {}, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        zCPlayerInfo* ctrl = At("ctrl", c.ctrl);
        std::vector<zCPlayerInfo*> others;
        for (float d : c.others) others.push_back(At("other", d));
        zCNetVobControl control;
        control.Init(chest);
        control.SetCtrlPlayer(ctrl);
        zCPlayerInfo* winner = ctrl;
        if (c.winner >= 0) winner = others[std::size_t(c.winner)];
        // The ids are compared here instead of assuming that players made later get higher ones.
        if (c.winner == -2) winner = others[0]->GetID() < others[1]->GetID() ? others[0] : others[1];
        // Process returns 1 only when control changed hands, so a row where the controller stays
        // expects 0.
        EXPECT_EQ(control.Process(), winner != ctrl ? 1 : 0);
        EXPECT_EQ(control.GetCtrlPlayer(), winner);
        zCPlayerGroup::allPlayerGroup.ResetPlayerList();
    }
}

TEST_F(VobControlTest, NoHandOverWhileChainedOrWithoutWorldGroupOrControllerVob) {
    zCPlayerInfo* ctrl = At("ctrl", 250000);
    // This player stands on the chest and would win against 250000 by far. Each 0 below is
    // therefore due to the one obstacle set up there, not to the distances.
    At("near", 0);
    zCNetVobControl control;
    control.Init(chest);
    EXPECT_EQ(control.Process(), 0) << "nobody controls it";
    control.SetCtrlPlayer(ctrl);
    control.SetLocalChained(1);
    EXPECT_EQ(control.IsLocalChained(), 1);
    EXPECT_EQ(control.Process(), 0);
    EXPECT_EQ(control.GetCtrlPlayer(), ctrl);
    // Each obstacle is removed before the next is set up, so that it is tested alone.
    control.SetLocalChained(0);
    world->group = nullptr;
    EXPECT_EQ(control.Process(), 0) << "a world without a player group has no candidate";
    world->group = &group;
    auto* loose = new zCVob;
    zCNetVobControl outside;
    outside.Init(loose);
    outside.SetCtrlPlayer(ctrl);
    EXPECT_EQ(outside.Process(), 0) << "a vob in no world";
    loose->Release();
    // This comes last because the controller gets no vob back afterwards.
    ctrl->SetPlayerVob(nullptr);
    EXPECT_EQ(control.Process(), 0) << "a controller without vob";
}

TEST_F(VobControlTest, LocalControlAndTheLogLines) {
    zCPlayerInfo* a = At("Ann", 0);
    zCPlayerInfo* b = At("Bo", 0);
    zCNetVobControl control;
    EXPECT_EQ(control.IsPlayerVob(), 0);
    LogCapture log;
    // The level is raised so that the VOBCTRL lines counted below reach the capture.
    zerr.SetFilterLevel(9);
    zCArchiver* arc = zarcFactory.CreateArchiverWrite(zARC_MODE_BINARY, 0, 0);
    ASSERT_NE(arc, nullptr);
    control.Archive(*arc);
    EXPECT_EQ(log.Count("B: VOBCTRL: You must call zCNetVobControl::Init(zCVob* vob) first."), 1);
    control.Init(chest);
    control.Archive(*arc);
    // The count runs over the whole capture. Still 1 means that the second Archive, after Init,
    // added no complaint.
    EXPECT_EQ(log.Count("You must call"), 1);
    arc->Close();
    arc->Release();

    // Local control means that the controller is the active player. Ann is active from here on, so
    // Bo as controller gives 0 and the hand-over to Ann gives 1.
    a->SetActive();
    EXPECT_EQ(control.IsLocalControlled(), 0) << "nobody controls it, though there is an active player";
    control.SetCtrlPlayer(b);
    EXPECT_EQ(control.IsLocalControlled(), 0);
    // The reference id is given at run time, so the expected text is built from the chest itself.
    const std::string chestText = "zCVob(CHEST&" + std::to_string(chest->GetVobRefID()) + ")";
    EXPECT_EQ(log.Count("B: VOBCTRL: Setting controlling player of vob " + chestText + " to player Bo"), 1);
    EXPECT_EQ(control.HandOverToPlayer(a), 1);
    EXPECT_EQ(control.IsLocalControlled(), 1);
    EXPECT_EQ(log.Count("B: VOBCTRL: Send HANDOVER for " + chestText + " to Ann"), 1);
    EXPECT_EQ(log.Count("B: VOBCTRL: " + chestText + " creates network-message NETID_HANDOVER"), 1);
    EXPECT_EQ(zNetVobDescription(nullptr), "NULL");

    // copying the state of another vob's control, made on demand
    auto* plain = new zCVob;
    world->AddVob(plain);
    control.CopyCtrlState(plain);
    EXPECT_EQ(control.GetCtrlPlayer(), a) << "a plain event manager has no control to copy";
    // The argument 1 keeps the query from making a manager itself, otherwise the check would prove
    // nothing about CopyCtrlState.
    ASSERT_NE(plain->GetEM(1), nullptr) << "made on the way";
    plain->Release();
    auto* door = new zCVob;
    world->AddVob(door);
    zCNetEventManager* em = GiveNetEM(door);
    ASSERT_NE(em, nullptr);
    control.CopyCtrlState(door);
    // An empty state is copied too: Ann was the controller until here and is replaced by nobody.
    // Only a source without a control, or a null source as below, leaves the old controller in
    // place.
    EXPECT_EQ(control.GetCtrlPlayer(), nullptr) << "the door's new control has no controller";
    ASSERT_NE(em->GetNetVobControl(1), nullptr);
    em->GetNetVobControl(1)->SetCtrlPlayer(b);
    control.CopyCtrlState(door);
    EXPECT_EQ(control.GetCtrlPlayer(), b);
    control.CopyCtrlState(nullptr);
    EXPECT_EQ(control.GetCtrlPlayer(), b);
    door->Release();

    // a player that ends is no controller any more
    control.SetCtrlPlayer(b);
    // The player is deleted directly while the control still names him. The control must drop its
    // pointer by itself, or the next query would return a dead player.
    delete b;
    EXPECT_EQ(control.GetCtrlPlayer(), nullptr);
}

TEST_F(VobControlTest, TheObjectFactoryMakesControlsForAVob) {
    zCObjectFactory factory;
    zCNetVobControl* control = factory.CreateNetVobControl(chest);
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(control->GetHostVob(), chest);
    EXPECT_EQ(control->GetCtrlPlayer(), nullptr);
    // The caller owns the single reference and gives it back with Release.
    EXPECT_EQ(control->GetRefCtr(), 1);
    control->Release();
    EXPECT_EQ(zCNetVobControl::classDef.GetBaseClassName(), "zCObject");
    EXPECT_EQ(zCNetVobControl::classDef.GetArchiveVersion(), 0);
    EXPECT_EQ(zCClassDef::GetClassDef("zCNetVobControl"), &zCNetVobControl::classDef);
}

// A received hand-over, written as the sender's process writes it.
TEST_F(VobControlTest, ReceivedHandOversSetTheControllerOrAreDropped) {
    zCPlayerInfo* sender = At("Sam", 0);
    zCPlayerInfo* taker = At("Tia", 0);
    zCNetEventManager* em = GiveNetEM(chest);
    ASSERT_NE(em, nullptr);
    const std::uint32_t id = zCNetManager::MakeMessageID(zCNetVobControl::classDef, zCNetVobControl::NETID_HANDOVER);
    // Writes the vob's reference id as 32 bits and then the controller's id as one byte, and
    // passes the message straight to the handler. A negative ctrlID leaves the byte out, which
    // makes the message too short.
    auto received = [&](std::uint32_t vob, int ctrlID, zCPlayerInfo* from) {
        // The sender is not an argument of the message: the active player counts as the sender.
        // With a null from, whoever the caller made active stays so.
        if (from) from->SetActive();
        zCNetMessage msg(id, 16);
        zNetAddU32(msg, vob);
        if (ctrlID >= 0) {
            const auto b = static_cast<std::uint8_t>(ctrlID);
            msg.Add(&b, 1);
        }
        // The same object is written and then read, so the cursor has to go back before the
        // handler starts.
        msg.ResetCursorPtr();
        const std::uint16_t type = zCNetVobControl::NETID_HANDOVER;
        return zCNetVobControl::HandleNetMessage(&msg, type, world);
    };
    const std::uint32_t chestID = chest->GetVobRefID();
    LogCapture log;
    zerr.SetFilterLevel(9);
    // The handler returns 0 for an accepted hand-over and for the refused ones below alike. Only
    // the controller and the log tell them apart.
    EXPECT_EQ(received(chestID, taker->GetID(), sender), 0);
    ASSERT_NE(em->GetNetVobControl(1), nullptr) << "made on arrival";
    EXPECT_EQ(em->GetNetVobControl(1)->GetCtrlPlayer(), taker);
    EXPECT_EQ(log.Count("B: VOBCTRL: Recv HANDOVER for zCVob(CHEST&" + std::to_string(chestID) + ") from Sam"), 1);
    received(chestID, 0, sender);
    EXPECT_EQ(em->GetNetVobControl(1)->GetCtrlPlayer(), nullptr) << "controller 0: nobody";

    struct Bad {
        const char* what;
        std::uint32_t vob;
        int ctrlID;
        bool knownSender;
        const char* line;
    } bad[] = {
        {"no such vob", chestID + 1000, 1, true, "B: VOBCTRL: Could not find vob for network-message NETID_HANDOVER"},
        {"cut before its controller", chestID, -1, true, "ends before its controller"},
        {"an unknown sender", chestID, 1, false, "from unknown player 0"},
    };
    for (const Bad& c : bad) {
        SCOPED_TRACE(c.what);
        // The controller is set anew for each row, so that "unchanged" compares with a known
        // player and not with what an earlier row left.
        em->GetNetVobControl(1)->SetCtrlPlayer(taker);
        // A capture of its own for each row keeps the lines of earlier rows out of the count.
        LogCapture lines;
        zCPlayerInfo nobody; // id 0, in no group
        if (!c.knownSender) nobody.SetActive();
        EXPECT_EQ(received(c.vob, c.ctrlID, c.knownSender ? sender : nullptr), 0);
        EXPECT_EQ(lines.Count(c.line), 1);
        EXPECT_EQ(em->GetNetVobControl(1)->GetCtrlPlayer(), taker) << "unchanged";
    }
    // the vob's manager is no network event manager
    auto* door = new zCVob;
    world->AddVob(door);
    // Makes the plain event manager before the message comes, so the handler finds one that cannot
    // hold a vob control.
    door->GetEM();
    LogCapture lines;
    received(door->GetVobRefID(), 1, sender);
    EXPECT_EQ(lines.Count("is no network event manager"), 1);
    door->Release();
}

} // namespace

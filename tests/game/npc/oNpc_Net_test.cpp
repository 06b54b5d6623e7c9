// A character message and a character's state between two network cores in two processes over
// loopback: the message goes as a datagram, the state on the stream; the peer program unpacks
// both for a character of its own and sends them back packed from what it unpacked.
#include "engine/net/zNetMessage.h"
#include "engine/world/zEventMan.h"
#include "engine/world/zWorld.h"
#include "game/npc/oNpc.h"
#include "game/npc/oNpcMessage.h"
#include "platform/win32/childprocess.h"
#include "tests/engine/net/netcore_fixture.h"
#include "tests/game/npc/npc_net_ids.h"
#include "tests/support/logcapture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#ifndef NPC_NET_PEER_PROGRAM
#error "NPC_NET_PEER_PROGRAM names the peer program"
#endif

namespace {

using namespace nettest;

// Set by the accept callback and read by the pump condition. Both lambdas capture nothing, so the
// handle can't be a local of the test.
zNET_HANDLE g_peer = nullptr;

TEST(NpcOverNetwork, AMessageAndAStateArriveUnpackedInAnotherProcess) {
    testsupport::LogCapture log;
    const zTNetAddress any = Loopback();
    ASSERT_EQ(netStartUp(&any), 1);
    auto* core = new OpenCore(LoopbackSession());
    core->EnableNetwork(true);
    znet = core;
    g_peer = nullptr;
    core->StreamListen([](zNET_HANDLE h) {
        g_peer = h;
        return 0;
    });
    ASSERT_NE(zCNet::GetStreamListenHandle(), nullptr);
    win32::ChildProgram child;
    // The peer learns the ports from its arguments, datagram port first, then stream port, so both
    // have to be open before it starts.
    ASSERT_TRUE(child.Start(NPC_NET_PEER_PROGRAM,
                            {std::to_string(core->DgramAddr().GetPort()), std::to_string(core->StreamAddr().GetPort())},
                            "."));
    ASSERT_TRUE(PumpUntil(
        [] {
            netAcceptPendingConnections();
            return g_peer != nullptr;
        },
        20000))
        << child.Output();
    // The peer's datagram port is still unknown here, so this first host serves just to read the
    // hello from the stream.
    auto* host = new AddressedHost(Loopback(), Loopback());
    host->SetStreamHandle(g_peer);
    HostedPlayer peer("peer", host);
    core->SetStreamTimeout(20000);
    zCNetMessage* hello = nullptr;
    ASSERT_EQ(core->WaitForStreamMessage(&peer, hello), 1) << child.Output();
    std::uint16_t port = 0;
    // The hello carries the peer's datagram port as two bytes.
    hello->Get(&port, 2);
    EXPECT_EQ(hello->GetID(), npcnet::kHello);
    delete hello;
    // Now datagrams can be addressed. The new host knows nothing of the accepted connection, so
    // the stream handle is set again.
    peer.SetHost(new AddressedHost(Loopback(port), Loopback()));
    peer.GetNetHost()->SetStreamHandle(g_peer);

    auto* world = new zCWorld;
    auto* npc = new oCNpc;
    world->AddVob(npc);
    // The constructor's 5 and 1 come back as what and removeSymbol. The values differ from field
    // to field, so two fields swapped in packing would show.
    oCMsgMagic invest(oCMsgMagic::EV_INVEST, 5, 1);
    invest.level = 2;
    invest.manaInvested = 10;
    invest.investParam = 4;
    invest.activeSpell = 6;
    invest.targetPos = zVEC3(7, 8, 9);
    for (int i = 0; i < NPC_ATR_MAX; ++i) npc->attribute[i] = 100 + i;
    npc->reserveValue = 33;

    zCBuffer packed(128);
    invest.PackToBuffer(packed, npc->GetEM());
    // The position after packing is the number of bytes written; the buffer's 128 is just room.
    auto* asDatagram = new zCNetMessage(npcnet::kCharacterMessage, packed.GetPos());
    asDatagram->Add(packed.GetBuffer(), packed.GetPos());
    asDatagram->SetTarget(&peer);
    asDatagram->Send();
    zCBuffer state(128);
    npc->Pack(state);
    EXPECT_EQ(state.GetPos(), 48u);
    auto* onStream = new zCNetMessage(npcnet::kCharacterState, state.GetPos());
    onStream->Add(state.GetBuffer(), state.GetPos());
    // This call puts the state on the stream; the character message above goes without it, as a
    // datagram.
    onStream->SetStream(1);
    onStream->SetTarget(&peer);
    onStream->Send();

    zCNetMessage* reply = nullptr;
    ASSERT_EQ(core->WaitForStreamMessage(&peer, reply), 1) << child.Output();
    std::unique_ptr<zCNetMessage> own(reply);
    EXPECT_EQ(reply->GetID(), npcnet::kReply);
    // Writing leaves the position at the end, so it goes back to the start before anything is
    // read.
    zCBuffer back(reply->GetDataSize());
    back.Write(reply->GetDataPtr(), reply->GetDataSize());
    back.SetPosBegin();
    auto* other = new oCNpc;
    world->AddVob(other);
    // The reply holds the message first and the state behind it. Reading the message moves the
    // position to where Unpack below has to start, so the two reads can't change places.
    zCEventMessage* m = zCEventMessage::CreateFromBuffer(back, other->GetEM());
    ASSERT_NE(m, nullptr);
    // The cast below is valid only for this class, so a mismatch ends the test here.
    ASSERT_EQ(m->_GetClassDef(), &oCMsgMagic::classDef);
    auto* magic = static_cast<oCMsgMagic*>(m);
    EXPECT_EQ(magic->GetSubType(), oCMsgMagic::EV_INVEST);
    EXPECT_EQ(magic->what, 5);
    EXPECT_EQ(magic->removeSymbol, 1);
    EXPECT_EQ(magic->level, 2);
    EXPECT_EQ(magic->manaInvested, 10);
    EXPECT_EQ(magic->investParam, 4);
    EXPECT_EQ(magic->activeSpell, 6);
    EXPECT_EQ(magic->targetPos, zVEC3(7, 8, 9));
    m->Release();
    other->Unpack(back);
    for (int i = 0; i < NPC_ATR_MAX; ++i) EXPECT_EQ(other->attribute[i], 100 + i) << i;
    EXPECT_EQ(other->reserveValue, 33);

    int code = -1;
    // Wait gives -1 while the peer still runs. If the time runs out, code stays -1 and the check
    // below fails with the peer's output.
    PumpUntil([&] { return (code = child.Wait(1)) != -1; }, 20000);
    EXPECT_EQ(code, 0) << child.Output();
    EXPECT_EQ(log.Count("Fault"), 0);
    world->RemoveVob(npc);
    world->RemoveVob(other);
    npc->Release();
    other->Release();
    world->Release();
    peer.SetHost(nullptr);
    netClose(g_peer);
    delete core;
    znet = nullptr;
    netExit();
}

} // namespace

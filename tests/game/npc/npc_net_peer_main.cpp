// The other end of the character-over-network test: a network core of its own that connects to
// the test's stream listener, announces its datagram port, takes a character message (datagram)
// and a character state (stream), unpacks both for a character of its own and sends both back,
// packed again from what it unpacked, on the stream. Exit code 0 when that went out, 1 otherwise
// (with the reason on standard output).
#include "engine/net/zNetMessage.h"
#include "engine/world/zEventMan.h"
#include "engine/world/zWorld.h"
#include "game/npc/oNpc.h"
#include "game/npc/oNpcMessage.h"
#include "tests/engine/net/netcore_fixture.h"
#include "tests/game/npc/npc_net_ids.h"

#include <cstdio>
#include <cstdlib>
#include <memory>

using namespace nettest;

int main(int argc, char** argv) {
    if (argc < 3) return 1;
    const zTNetAddress any = Loopback();
    if (!netStartUp(&any)) {
        std::printf("no network window\n");
        return 1;
    }
    auto* core = new OpenCore(LoopbackSession());
    core->EnableNetwork(true);
    znet = core;
    HostedPlayer home("test", new AddressedHost(Loopback(static_cast<std::uint16_t>(std::atoi(argv[1]))),
                                                Loopback(static_cast<std::uint16_t>(std::atoi(argv[2])))));
    if (core->StreamConnect(*home.GetNetHost()) != zNET_RESULT_OK) {
        std::printf("no stream connection\n");
        return 1;
    }
    auto* hello = new zCNetMessage(npcnet::kHello, 2);
    const std::uint16_t port = core->DgramAddr().GetPort();
    hello->Add(&port, 2);
    hello->SetStream(1);
    hello->SetTarget(&home);
    hello->Send();

    auto* world = new zCWorld;
    auto* npc = new oCNpc;
    world->AddVob(npc);
    zCEventMessage* message = nullptr;
    bool state = false;
    PumpUntil(
        [&] {
            zCNetMessage* m = nullptr;
            core->Handle();
            core->MsgGet(m, 0);
            if (m && m->GetID() == npcnet::kCharacterMessage) {
                zCBuffer b(m->GetDataSize());
                b.Write(m->GetDataPtr(), m->GetDataSize());
                b.SetPosBegin();
                message = zCEventMessage::CreateFromBuffer(b, npc->GetEM());
            }
            delete m;
            m = nullptr;
            core->MsgGetFromStream(&home, m);
            if (m && m->GetID() == npcnet::kCharacterState) {
                zCBuffer b(m->GetDataSize());
                b.Write(m->GetDataPtr(), m->GetDataSize());
                b.SetPosBegin();
                npc->Unpack(b);
                state = true;
            }
            delete m;
            return message && state;
        },
        20000);
    if (!message || !state) {
        std::printf("got %s and %s\n", message ? "the message" : "no message", state ? "the state" : "no state");
        return 1;
    }
    // both back, packed from what arrived
    zCBuffer packed(256);
    message->PackToBuffer(packed, npc->GetEM());
    npc->Pack(packed);
    auto* reply = new zCNetMessage(npcnet::kReply, packed.GetPos());
    reply->Add(packed.GetBuffer(), packed.GetPos());
    reply->SetStream(1);
    reply->SetTarget(&home);
    reply->Send();
    message->Release();
    std::printf("unpacked and sent back\n");
    world->RemoveVob(npc);
    npc->Release();
    world->Release();
    // what was written goes out before the connection closes
    core->StreamDisconnect(*home.GetNetHost());
    delete core;
    netExit();
    return 0;
}

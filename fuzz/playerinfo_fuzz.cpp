// The network records a peer's message carries: player records with their host records, and a
// host record on its own. A record read back must pack and read again.
#include "fuzz/fuzz_support.h"

#include "game/shell/oObjectFactory.h"
#include "game/shell/oPlayerInfo.h"
#include "engine/base/zBuffer.h"
#include "engine/net/zNetHost.h"
#include "engine/net/zNetSession.h"

#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzsupport::Init();
    static zCNetSession session(zNET_ADDR_IP);
    znetSession = &session;
    zCBuffer in;
    if (size > 0) in.Write(data, static_cast<std::uint32_t>(size));
    in.SetPosBegin();
    oCPlayerInfo player;
    if (player.Unpack(in)) {
        zCBuffer out;
        player.Pack(out);
        out.SetPosBegin();
        oCPlayerInfo again;
        if (!again.Unpack(out)) __builtin_trap();
    }
    // the engine's record through the factory
    static oCObjectFactory factory;
    zCObjectFactory* saved = zfactory;
    zfactory = &factory;
    in.SetPosBegin();
    std::unique_ptr<zCPlayerInfo> made(zCPlayerInfo::CreateFromBuffer(in));
    zfactory = saved;
    in.SetPosBegin();
    if (std::unique_ptr<zCNetHost> host{zCNetHost::CreateFromBuffer(in)}) {
        zCBuffer out;
        host->PackToBuffer(out);
        out.SetPosBegin();
        std::unique_ptr<zCNetHost> again{zCNetHost::CreateFromBuffer(out)};
        if (!again || again->GetHostname() != host->GetHostname() || again->GetPlayerID() != host->GetPlayerID())
            __builtin_trap();
    }
    return 0;
}

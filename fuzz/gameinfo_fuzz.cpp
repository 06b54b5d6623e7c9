// The game record a peer sends: flags, name, and the players with their hosts. A record read back
// must pack and read again to the same players.
#include "fuzz/fuzz_support.h"

#include "game/shell/oObjectFactory.h"
#include "game/shell/oPlayerInfo.h"
#include "engine/base/zBuffer.h"
#include "engine/net/zNetSession.h"
#include "engine/net/zPlayerGroup.h"

#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzsupport::Init();
    static zCNetSession session(zNET_ADDR_IP);
    znetSession = &session;
    static oCObjectFactory factory;
    zCObjectFactory* saved = zfactory;
    zfactory = &factory;
    zCBuffer in;
    if (size > 0) in.Write(data, static_cast<std::uint32_t>(size));
    in.SetPosBegin();
    if (std::unique_ptr<zCGameInfo> game{zCGameInfo::CreateFromBuffer(in)}) {
        const int players = game->GetNumPlayers();
        zCBuffer out;
        game->PackToBuffer(out, zGAMEINFO_NAME | zGAMEINFO_PLAYERS);
        out.SetPosBegin();
        std::unique_ptr<zCGameInfo> again{zCGameInfo::CreateFromBuffer(out)};
        if (!again || again->GetNumPlayers() != players || again->GetName() != game->GetName()) __builtin_trap();
    }
    zCPlayerGroup::allPlayerGroup.ResetPlayerList();
    zfactory = saved;
    return 0;
}

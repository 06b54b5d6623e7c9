// The player and game records of the network session, as a peer's message carries them.
#include "fuzz/fuzz_support.h"

#include "app/oPlayerInfo.h"
#include "engine/base/zBuffer.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzsupport::Init();
    zCBuffer in;
    if (size > 0) in.Write(data, static_cast<std::uint32_t>(size));
    in.SetPosBegin();
    oCGameInfo game;
    game.Init();
    if (game.Unpack(in)) {
        oCPlayerInfo player;
        // a record read back must pack and read again
        if (player.Unpack(in)) {
            zCBuffer out;
            player.Pack(out);
            out.SetPosBegin();
            oCPlayerInfo again;
            if (!again.Unpack(out)) __builtin_trap();
        }
    }
    return 0;
}

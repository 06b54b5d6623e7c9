// A character's AI state from outside: the bytes as a packed state (docs/formats/ai-state.md)
// for a character's state machine, then as the fields of a save game's state records.
#include "fuzz/fuzz_support.h"

#include "engine/base/zArchiver.h"
#include "engine/base/zBuffer.h"
#include "game/npc/oNpc.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzsupport::Init();
    static oCNpc* npc = new oCNpc;
    zCBuffer buffer(static_cast<std::uint32_t>(size));
    buffer.Write(data, static_cast<std::uint32_t>(size));
    buffer.SetPosBegin();
    npc->state.UnpackState(buffer);
    npc->state.ClearAIState();

    zCArchiveStreamMemory stream(reinterpret_cast<const char*>(data), size);
    if (zCArchiver* arc = zarcFactory.CreateArchiverRead(&stream, 0)) {
        npc->state.Unarchive(*arc);
        arc->Close();
        arc->Release();
    }
    npc->state.ClearAIState();
    return 0;
}

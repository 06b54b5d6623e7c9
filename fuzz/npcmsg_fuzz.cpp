// Character messages from outside: the bytes as an archive of messages in any encoding (a
// save game's queue, a cutscene's blocks), then as a packed message for a character in a world,
// then as a character's packed network state.
#include "fuzz/fuzz_support.h"

#include "engine/world/zEventMan.h"
#include "engine/world/zWorld.h"
#include "game/npc/oNpcMessage.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzsupport::Init();
    for (zCObject* o : fuzzsupport::ReadArchiveObjects(data, size))
        o->Release();

    // the host a packed message names its vobs through, in a world that lives for the run
    static oCNpc* host = [] {
        auto* world = new zCWorld;
        auto* npc = new oCNpc;
        world->AddVob(npc);
        return npc;
    }();
    zCBuffer buffer(static_cast<std::uint32_t>(size));
    buffer.Write(data, static_cast<std::uint32_t>(size));
    buffer.SetPosBegin();
    if (zCEventMessage* msg = zCEventMessage::CreateFromBuffer(buffer, host->GetEM())) msg->Release();
    buffer.SetPosBegin();
    host->Unpack(buffer);
    return 0;
}

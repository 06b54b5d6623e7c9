// Character messages from outside: the bytes as an archive of messages in any encoding (a
// save game's queue, a cutscene's blocks), then as a packed message for a character in a world.
#include "fuzz/fuzz_support.h"

#include "engine/base/zArchiver.h"
#include "engine/world/zEventMan.h"
#include "engine/world/zWorld.h"
#include "game/npc/oNpcMessage.h"

#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzsupport::Init();
    zCArchiveStreamMemory stream(data, size);
    if (zCArchiver* arc = zarcFactory.CreateArchiverRead(&stream, 0)) {
        std::vector<zCObject*> objects;
        for (int n = 0; n < 64 && !arc->EndOfArchive(); ++n) {
            zCObject* o = arc->ReadObject();
            if (!o) break;
            objects.push_back(o);
        }
        arc->Close();
        arc->Release();
        for (zCObject* o : objects)
            o->Release();
    }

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
    return 0;
}

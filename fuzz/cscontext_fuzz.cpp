// Running cutscenes from outside: the bytes as a cutscene file in the cutscene directory, read by
// a context as a cutscene by name, and as an archive whose objects (a save game's contexts) are
// read as they come. Each context is given a player, stepped, printed, stopped and written again
// into a save game.
#include "fuzz/fuzz_support.h"

#include "engine/camera/zCSCamera.h"
#include "engine/cutscene/zCCSContext.h"
#include "engine/cutscene/zCCSPlayer.h"
#include "engine/cutscene/zCCSPool.h"
#include "engine/cutscene/zCSEvMsgCutscene.h"
#include "game/npc/oNpcMessage.h"
#include "game/story/oCSProps.h"

namespace {

// The classes a cutscene file or a save game's contexts name (kept in the program by use).
const zCClassDef* const kFileClasses[] = {&oCCSProps::classDef,           &zCCSPoolItem::classDef,
                                          &zCCSCamera_EventMsg::classDef, &oCMsgConversation::classDef,
                                          &oCMsgMovement::classDef,       &zCEvMsgCutscene::classDef};

void Exercise(zCCSCutsceneContext* ctx) {
    auto* player = new zCCSPlayer;
    ctx->SetOwnerPlayer(player);
    player->Release();
    auto* item = new zCCSPoolItem(ctx);
    ctx->SetPoolItem(item);
    item->Release();
    for (int step = 0; step < 3; ++step) {
        ctx->Play(zVEC3(0, 0, 0));
        ctx->CheckRoleReactions();
    }
    zSTRING text;
    ctx->GetLastPlayResult(text);
    ctx->PrintDebugInfo(zSTRING("PROPS"));
    ctx->IsPlaying();
    ctx->Stop();
    fuzzsupport::WriteAgain(ctx, zARC_MODE_BINARY_SAFE, 1);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzsupport::Init();
    for (const zCClassDef* cls : kFileClasses)
        if (!cls->GetClassName().Length()) return 0;
    zoptions->SetDirString(DIR_CUTSCENES, "\\CUTSCENE\\");
    fuzzsupport::WriteHost("CUTSCENE/FUZZ.CS", data, size);
    auto* byName = new zCCSCutsceneContext(zSTRING("FUZZ.CS"));
    Exercise(byName);
    byName->Release();
    for (zCObject* o : fuzzsupport::ReadArchiveObjects(data, size)) {
        if (auto* ctx = dynamic_cast<zCCSCutsceneContext*>(o)) Exercise(ctx);
        o->Release();
    }
    return 0;
}

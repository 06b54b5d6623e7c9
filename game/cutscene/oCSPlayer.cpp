/*
 * Adds the game's reactions to a pass of the engine's cutscene player: a log line for each of four
 * results, and cleared perceptions when a global cutscene starts.
 */
#include "game/cutscene/oCSPlayer.h"

#include "engine/base/zError.h"
#include "engine/cutscene/zCCSContext.h"
#include "engine/cutscene/zCCSProps.h"
#include "game/session/oWorld.h"

zCLASS_DEFINITION(oCCSPlayer, zCCSPlayer, 0, 0);

void oCCSPlayer::ProcessCutscene(zCCSCutsceneContext* ctx, const zVEC3& position) {
    // The base pass must run first, because the switch judges lastPlayResult as that pass leaves
    // it.
    zCCSPlayer::ProcessCutscene(ctx, position);
    switch (ctx->lastPlayResult) {
    case zCCSCutsceneContext::CS_PLAY_STARTPLAY:
        zERR_MESSAGE(7, 0, "B: CS: Cutscene started playing");
        // the characters' perceptions stop while a global cutscene holds the stage
        if (ctx->properties && ctx->properties->globalCutscene)
            if (auto* world = dynamic_cast<oCWorld*>(GetOwnerWorld())) world->ClearNpcPerceptionVobLists();
        break;
    case zCCSCutsceneContext::CS_PLAY_STOP:
        zERR_MESSAGE(7, 0, "B: CS: Cutscene stopped");
        break;
    case zCCSCutsceneContext::CS_PLAY_INTERRUPT:
        zERR_MESSAGE(7, 0, "B: CS: Cutscene interrupted");
        break;
    case zCCSCutsceneContext::CS_PLAY_RESUMED:
        zERR_MESSAGE(7, 0, "B: CS: Cutscene resumed");
        break;
    default:
        break;
    }
}

/*
 * Redirects a trigger's firing to the cutscene player of the vob's home world, with the target
 * name as the cutscene's name. Firing and unfiring take the same path through PlayerOf and differ
 * in the player method they call.
 */
#include "game/cutscene/oCSTrigger.h"

#include "engine/base/zError.h"
#include "engine/cutscene/zCCSPlayer.h"
#include "engine/world/zWorld.h"

zCLASS_DEFINITION(oCCSTrigger, zCTrigger, 0, 0);

namespace {

zCCSPlayer* PlayerOf(zCVob* vob) {
    zCWorld* world = vob->GetHomeWorld();
    // Null while the vob is in no world or the world has no player of this class; the callers then
    // only log.
    return world ? dynamic_cast<zCCSPlayer*>(world->GetCutscenePlayer()) : nullptr;
}

} // namespace

void oCCSTrigger::Archive(zCArchiver& arc) {
    zCTrigger::Archive(arc);
}

void oCCSTrigger::Unarchive(zCArchiver& arc) {
    zCTrigger::Unarchive(arc);
}

void oCCSTrigger::TriggerTarget(zCVob* instigator) {
    zERR_MESSAGE(8, 0,
                 "B: CS: CSTrigger/Trigger " + GetObjectName() + " by " +
                     (instigator ? instigator->GetObjectName() : zSTRING()));
    zSTRING target = GetTriggerTargetName();
    if (zCCSPlayer* player = PlayerOf(this)) player->OnCSTrigger(target, instigator);
}

void oCCSTrigger::UntriggerTarget(zCVob* instigator) {
    zERR_MESSAGE(8, 0,
                 "B: CS: CSTrigger/Untrigger " + GetObjectName() + " by " +
                     (instigator ? instigator->GetObjectName() : zSTRING()));
    zSTRING target = GetTriggerTargetName();
    if (zCCSPlayer* player = PlayerOf(this)) player->OnCSUntrigger(target, instigator);
}

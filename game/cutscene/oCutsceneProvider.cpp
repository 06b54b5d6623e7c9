/*
 * Answers the game's cutscene questions by passing them to one of three objects: the player of a
 * given world, a cutscene the caller holds, or the manager of the running session. Three small
 * helpers find and cast that object anew on each call, so nothing is kept between calls and a
 * change of world or session needs no notice here. A helper's null becomes a neutral answer such
 * as false, null, 0 or -1.
 */
#include "game/cutscene/oCutsceneProvider.h"

#include "engine/cutscene/zCCSContext.h"
#include "engine/cutscene/zCCSManager.h"
#include "engine/cutscene/zCCSPlayer.h"
#include "engine/cutscene/zCSCutscene.h"
#include "engine/world/zWorld.h"
#include "game/npc/oNpcMessage.h"
#include "game/session/oGame.h"

namespace {

zCCSPlayer* PlayerOf(zCWorld* world) {
    return world ? dynamic_cast<zCCSPlayer*>(world->GetCutscenePlayer()) : nullptr;
}

zCCSManager* SessionManager() {
    // Tested on each call because ogame may be null, as it is without a session.
    return ogame ? dynamic_cast<zCCSManager*>(ogame->GetCutsceneManager()) : nullptr;
}

zCCSCutsceneContext* AsContext(zCCutscene* cs) {
    // Null both for a null cutscene and for one that is no context, which lets the callers skip a
    // test of their own.
    return dynamic_cast<zCCSCutsceneContext*>(cs);
}

} // namespace

// ---- the world's cutscene player ----

bool oCCutsceneProvider::PlayingGlobalCutscene(zCWorld* world) {
    zCCSPlayer* player = PlayerOf(world);
    return player && player->GetPlayingGlobalCutscene();
}

zCCutscene* oCCutsceneProvider::StartOutputUnit(zCWorld* world, int unit, zCVob* who) {
    zCCSPlayer* player = PlayerOf(world);
    return player ? player->StartOutputUnit(unit, who) : nullptr;
}

zCCutscene* oCCutsceneProvider::StartCutscene(zCWorld* world, const zSTRING& name, zCVob* who) {
    zCCSPlayer* player = PlayerOf(world);
    // The player works on a local copy, so the caller's constant name cannot be changed.
    zSTRING csName = name;
    return player ? player->StartCutscene(csName, who) : nullptr;
}

zCCutscene* oCCutsceneProvider::GetStartedCutscene(zCWorld* world, zCVob* who) {
    zCCSPlayer* player = PlayerOf(world);
    return player ? player->GetStartedCutscene(who) : nullptr;
}

// True means that the unit could be made, not that it holds a line: name and text are written only
// when a spoken line is found, so the caller should set them beforehand.
bool oCCutsceneProvider::OutputUnitLine(zCWorld* world, int unit, zCVob* who, zSTRING& name, zSTRING& text) {
    zCCSPlayer* player = PlayerOf(world);
    zCCSCutsceneContext* ctx = player ? player->CreateNewOutputUnit(unit, who) : nullptr;
    if (!ctx) return false;
    // the last spoken line of the unit wins
    zTCSBlockPosition pos = ctx->GetFirstBlockPosition();
    // GetNextMessage moves pos on and ends the loop with null. Each match overwrites the one
    // before: with spoken lines A and then B, the caller receives B.
    while (zCEventMessage* msg = ctx->GetNextMessage(pos)) {
        auto* line = dynamic_cast<oCMsgConversation*>(msg);
        if (!line || line->GetSubType() != oCMsgConversation::EV_PLAYANISOUND) continue;
        name = line->name;
        text = line->text;
    }
    // The context was made only to be read, and its reference is given up here; the loop has no
    // return that could skip this.
    ctx->Release();
    return true;
}

int oCCutsceneProvider::StopAllOutputUnits(zCWorld* world, zCVob* who) {
    zCCSPlayer* player = PlayerOf(world);
    return player ? player->StopAllOutputUnits(who) : 0;
}

// ---- a running cutscene ----

bool oCCutsceneProvider::IsContext(zCCutscene* cs) {
    return AsContext(cs) != nullptr;
}

bool oCCutsceneProvider::IsOutputUnit(zCCutscene* cs) {
    zCCSCutsceneContext* ctx = AsContext(cs);
    return ctx && ctx->IsOutputUnit();
}

bool oCCutsceneProvider::IsGlobal(zCCutscene* cs) {
    return zCCutscene::IsGlobalCutscene(cs) != 0;
}

void oCCutsceneProvider::Stop(zCCutscene* cs) {
    if (cs) cs->Stop();
}

bool oCCutsceneProvider::IsNamed(zCCutscene* cs, const zSTRING& name) {
    zCCSCutsceneContext* ctx = AsContext(cs);
    return ctx && ctx->AreU(name);
}

int oCCutsceneProvider::Replay(zCCutscene* cs) {
    zCCSCutsceneContext* ctx = AsContext(cs);
    return ctx ? ctx->ReplayCutscene() : 0;
}

// ---- the session's cutscene manager ----

int oCCutsceneProvider::LibValidateOU(const zSTRING& name) {
    zCCSManager* man = SessionManager();
    // The overload that takes a name answers with a number, and -1 stands for a missing manager.
    // LibHasOU uses the overload that takes a number and tests its answer against 0.
    return man ? man->LibValidateOU(name) : -1;
}

bool oCCutsceneProvider::LibHasOU(int unit) {
    zCCSManager* man = SessionManager();
    return man && man->LibValidateOU(unit) != 0;
}

bool oCCutsceneProvider::LibIsSvmModuleRunning(int unit) {
    zCCSManager* man = SessionManager();
    return man && man->LibIsSvmModuleRunning(unit) != 0;
}

void oCCutsceneProvider::LibSvmModuleStart(int unit) {
    if (zCCSManager* man = SessionManager()) man->LibSvmModuleStart(unit);
}

void oCCutsceneProvider::LibSvmModuleStop(int unit) {
    if (zCCSManager* man = SessionManager()) man->LibSvmModuleStop(unit);
}

bool oCCutsceneProvider::PoolHasFlags(const zSTRING& cutscene, int flag) {
    zCCSManager* man = SessionManager();
    // A local copy again, for the same reason as in StartCutscene.
    zSTRING name = cutscene;
    return man && man->PoolHasFlags(name, flag) != 0;
}

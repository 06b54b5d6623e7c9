/*
 * Passes calls made through the session and hero interfaces on to ogame and oCNpc::player and
 * keeps no state of its own. Both pointers are looked up anew and tested for null in the calls
 * that need them, so a caller may ask before a game exists. DisableVob and EnableVob choose
 * between the oCWorld methods and the plain zCWorld ones by the type of the world at hand. The
 * screen calls go straight to the menu functions and do not use the character.
 */
#include "game/session/oGameServices.h"

#include "engine/world/zWorld.h"
#include "game/npc/magic/oMagic.h"
#include "game/npc/magic/oSpell.h"
#include "game/npc/oNpc.h"
#include "game/session/oGame.h"
#include "game/session/oMenu_Status.h"
#include "game/session/oWorld.h"
#include "game/session/oWorldTimer.h"

// ---- the session ----

bool oCGameSessionService::GameExists() {
    return ogame != nullptr;
}

bool oCGameSessionService::InScriptStartup() {
    return ogame && ogame->inScriptStartup;
}

bool oCGameSessionService::InLoadSaveGame() {
    return ogame && ogame->inLoadSaveGame;
}

bool oCGameSessionService::IsBusy() {
    return ogame && (ogame->IsPaused() || ogame->inScriptStartup || ogame->inLoadSaveGame);
}

zCWorld* oCGameSessionService::GetWorld() {
    return ogame ? ogame->GetWorld() : nullptr;
}

bool oCGameSessionService::InsertVobInWorld(zCVob* vob) {
    // A world implies that ogame exists, so it is used untested below. True tells the caller that
    // a session world is there, not that the vob was put into it: reading on trial returns before
    // that.
    if (!GetWorld()) return false;
    if (ogame->readingOnTrial) return true;
    if (oCWorld* world = ogame->GetGameWorld()) world->InsertVobInWorld(vob);
    return true;
}

oCItem* oCGameSessionService::CreateItem(int instance) {
    oCWorld* world = ogame ? ogame->GetGameWorld() : nullptr;
    return world ? dynamic_cast<oCItem*>(world->CreateVob(zVOB_TYPE_ITEM, instance)) : nullptr;
}

bool oCGameSessionService::DisableVob(zCVob* vob) {
    // Works on the vob's own home world, which need not be the session's; a vob in no world is
    // left as it is and the answer is still true.
    zCWorld* world = vob->GetHomeWorld();
    if (auto* game = dynamic_cast<oCWorld*>(world))
        game->DisableVob(vob);
    else if (world)
        world->RemoveVobSubtree(vob);
    return true;
}

bool oCGameSessionService::EnableVob(zCVob* vob, zCVob* parent, zCWorld* world) {
    if (!world) world = GetWorld();
    // A parent that belongs to another world is ignored, and the vob goes in without one.
    if (auto* game = dynamic_cast<oCWorld*>(world))
        game->EnableVob(vob, parent && parent->GetHomeWorld() == world ? parent : nullptr);
    else if (world)
        parent && parent->GetHomeWorld() == world ? world->AddVobAsChild(vob, parent) : world->AddVob(vob);
    return true;
}

bool oCGameSessionService::InCharacterList(oCNpc* npc, bool inWorld) {
    oCWorld* world = ogame ? ogame->GetGameWorld() : nullptr;
    // Without a game world there is no list to search, so the caller's own inWorld decides.
    return world ? world->GetNpcList().IsInList(npc) : inWorld;
}

bool oCGameSessionService::GetStartPos(zVEC3& pos) {
    if (!ogame) return false;
    pos = ogame->GetStartPos();
    return true;
}

bool oCGameSessionService::GetTime(int& day, int& hour, int& minute) {
    if (!ogame) return false;
    ogame->GetTime(day, hour, minute);
    return true;
}

void oCGameSessionService::SetTime(int day, int hour, int minute) {
    if (ogame) ogame->SetTime(day, hour, minute);
}

float oCGameSessionService::GetFullTime() {
    return ogame && ogame->GetWorldTimer() ? ogame->GetWorldTimer()->GetFullTime() : 0.0f;
}

int oCGameSessionService::GetPassedTime(float since) {
    return ogame && ogame->GetWorldTimer() ? ogame->GetWorldTimer()->GetPassedTime(since) : 0;
}

void oCGameSessionService::TriggerChangeLevel(const zSTRING& level, const zSTRING& startVob) {
    if (ogame) ogame->TriggerChangeLevel(level, startVob);
}

void oCGameSessionService::ShowStatus(oCNpc*, const oTNpcStatusInfo& info) {
    oShowStatusScreen(info);
}

void oCGameSessionService::ShowLog(oCNpc*, const zSTRING& day, const zSTRING& time) {
    oShowLogScreen(day, time);
}

void oCGameSessionService::ShowMap(oCNpc*) {
    oShowMapScreen();
}

// ---- the hero ----

bool oCGameHeroService::IsHero(zCVob* vob) {
    // Without the first test a null vob would match a missing hero.
    return vob && vob == oCNpc::player;
}

bool oCGameHeroService::EndTransformation() {
    oCNpc* hero = oCNpc::player;
    // Ids 47 to 58 are tried in rising order and the first active spell found ends the search, so
    // one call ends at most one. Without a hero the loop does not start.
    for (int id = 47; hero && id <= 58; ++id) {
        if (oCSpell* spell = hero->IsSpellActive(id)) {
            spell->EndTimedEffect();
            hero->RemoveActiveSpell(spell);
            return true;
        }
    }
    return false;
}

void oCGameHeroService::PrepareForLevelChange() {
    oCNpc* hero = oCNpc::player;
    if (!hero) return;
    // the spell goes away before the change, its rune back in the inventory
    if (hero->GetWeaponMode() == NPC_WEAPON_MAG) {
        if (oCMag_Book* book = hero->GetSpellBook()) book->KillSelectedSpell();
        hero->EV_ForceRemoveWeapon(nullptr);
    }
    hero->KillActiveSpells();
}

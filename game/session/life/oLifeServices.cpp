/*
 * Answers the lower libraries' calls by passing them to the managers of the running session, or to
 * the global misMan and rtnMan. The session's managers are looked up through ogame at each call,
 * so no pointer is kept that a session change could make stale, and a missing session or manager
 * gives the "absent" answer. The mission calls, and the routine calls other than ResetPlayState,
 * go on without asking for a session. MissionSucceeds has to come before MissionSuccess, since the
 * first notes the mission that the second completes.
 */
#include "game/session/life/oLifeServices.h"

#include "engine/cutscene/zCCSManager.h"
#include "engine/effects/zSky.h"
#include "game/items/oTradeManager.h"
#include "game/npc/oNpc.h"
#include "game/session/oGame.h"
#include "game/session/life/oGuilds.h"
#include "game/session/life/oMission.h"
#include "game/session/life/oNewsManager.h"
#include "game/session/life/oPortalRoom.h"
#include "game/session/life/oRtnManager.h"
#include "game/session/life/oSpawnManager.h"

// ---- the world's life ----

bool oCGameLifeService::GuildAttitude(int guild, int other, int& attitude) {
    // attitude is written on success only; on false the caller's value stands.
    if (!ogame || !ogame->GetGuilds()) return false;
    attitude = ogame->GetGuilds()->GetAttitude(guild, other);
    return true;
}

bool oCGameLifeService::SpawnInsertRange(float& range) {
    // The range comes from a static function, yet it counts only while the session has a spawn
    // manager, so that is asked first.
    if (!ogame || !ogame->GetSpawnManager()) return false;
    range = oCSpawnManager::GetInsertRange();
    return true;
}

oCNpc* oCGameLifeService::SpawnNpc(int instance, const zSTRING& spawnPoint, float delayMs) {
    oCSpawnManager* spawn = ogame ? ogame->GetSpawnManager() : nullptr;
    return spawn ? spawn->SpawnNpc(instance, spawnPoint, delayMs) : nullptr;
}

void oCGameLifeService::DeleteNpc(oCNpc* npc) {
    if (ogame && ogame->GetSpawnManager()) ogame->GetSpawnManager()->DeleteNpc(npc);
}

void oCGameLifeService::SpawnImmediately() {
    if (ogame && ogame->GetSpawnManager()) ogame->GetSpawnManager()->SpawnImmediately(0);
}

bool oCGameLifeService::CheckRemoveNpc(oCNpc* npc) {
    // False without a spawn manager too, so it does not prove that the character was checked.
    return ogame && ogame->GetSpawnManager() && ogame->GetSpawnManager()->CheckRemoveNpc(npc);
}

oCItemReactModule* oCGameLifeService::GetTradeModule(oCNpc* npc, oCNpc* other, oCItem* item) {
    oCTradeManager* trade = ogame ? ogame->GetTradeManager() : nullptr;
    return trade ? trade->GetModule(npc, other, item) : nullptr;
}

bool oCGameLifeService::MissionSucceeds(oCNpc* npc, oCNpc* giver) {
    // The mission found is remembered in oMission.cpp, not returned, and the next check overwrites
    // it.
    return oCMissionManager::S_GivenItemSucceeds(npc, giver);
}

void oCGameLifeService::MissionSuccess(oCNpc* npc, oCNpc* giver) {
    oCMissionManager::S_GivenItemSuccess(npc, giver);
}

void oCGameLifeService::PlayerChangedPortalRoom() {
    if (oCPortalRoomManager* rooms = ogame ? ogame->GetPortalRoomManager() : nullptr)
        rooms->HasPlayerChangedPortalRoom();
}

bool oCGameLifeService::HintTargetInPortalRoom() {
    // The manager's existence is enough; whether the hero stands in a room is not asked here.
    if (ogame && ogame->GetPortalRoomManager()) return true;
    // No active controller and one that is not an outdoor sky both come out of the cast as null,
    // and the answer is then false.
    auto* sky = dynamic_cast<zCSkyControler_Outdoor*>(zCSkyControler::s_activeSkyControler);
    return sky && sky->GetCameraLocationHint() != zCSkyControler::zCAM_OUTSIDE_SECTOR;
}

void oCGameLifeService::SpreadNews(oCNews* news) {
    if (ogame && ogame->GetNewsManager()) ogame->GetNewsManager()->SpreadNews(news);
}

// ---- the routines ----

void oCGameRoutineService::Insert(oCNpc* npc, oCRtnEntry* entry) {
    rtnMan.Insert(npc, entry);
}

void oCGameRoutineService::RemoveRoutine(oCNpc* npc) {
    rtnMan.RemoveRoutine(npc);
}

void oCGameRoutineService::RemoveOverlay(oCNpc* npc) {
    rtnMan.RemoveOverlay(npc);
}

void oCGameRoutineService::RemoveEntry(oCRtnEntry* entry) {
    rtnMan.RemoveEntry(entry);
}

void oCGameRoutineService::Forget(oCNpc* npc) {
    rtnMan.RemoveWayBoxes(npc);
    rtnMan.RemoveRoutine(npc);
}

void oCGameRoutineService::UpdateSingleRoutine(oCNpc* npc) {
    rtnMan.UpdateSingleRoutine(npc);
}

void oCGameRoutineService::CreateWayBoxes(oCNpc* npc) {
    rtnMan.CreateWayBoxes(npc);
}

void oCGameRoutineService::CheckConsistency(oCNpc* npc) {
    rtnMan.CheckConsistency(npc);
}

void oCGameRoutineService::FindRoutine(oCNpc* npc, oCRtnEntry*& now, oCRtnEntry*& before) {
    rtnMan.FindRoutine(npc, now, before);
}

bool oCGameRoutineService::RoutinePos(oCNpc* npc, zVEC3& pos) {
    // The character's own flag decides, before rtnMan is asked, and pos stays untouched on false.
    // npc is read unchecked, so it must not be null.
    if (!npc->state.hasRoutine) return false;
    pos = rtnMan.GetRoutinePos(npc);
    return true;
}

void oCGameRoutineService::WriteRoutine(zCArchiver& arc, oCNpc* npc, int overlays) {
    rtnMan.WriteRoutine(arc, npc, overlays);
}

void oCGameRoutineService::ReadRoutine(zCArchiver& arc, oCNpc* npc) {
    rtnMan.ReadRoutine(arc, npc);
}

void oCGameRoutineService::ResetPlayState(oCRtnCutscene* cs) {
    // Null without a session, without a cutscene manager, or when that manager is no zCCSManager;
    // the call then does nothing and cs is not read.
    auto* manager = ogame ? dynamic_cast<zCCSManager*>(ogame->GetCutsceneManager()) : nullptr;
    if (manager) manager->PoolClrFlags(cs->csName, 2);
}

// Spawning: removal of far characters, the insertion check every spawn interval, spawning at
// points and positions, summoning, deletion, the save-game form and the debug display.

#include "game/session/life/oSpawnManager.h"

#include "engine/base/zArchiver.h"
#include "engine/base/zError.h"
#include "engine/base/zTimer.h"
#include "engine/base/zoption.h"
#include "engine/camera/zAICamera.h"
#include "engine/script/zParser.h"
#include "engine/ui/zview.h"
#include "engine/world/zEventMan.h"
#include "engine/world/zWaynet.h"
#include "engine/world/zWorld.h"
#include "game/npc/oNpc.h"
#include "game/session/oGame.h"
#include "game/session/oWorld.h"
#include "game/session/life/oRtnManager.h"

#include <vector>

// Takes characters out of the world when they are far from the camera and brings them back when it
// comes near. The insertion pass draws on two sources: the list of nodes, each with a place, a
// wait and a reference to its character, and the routine characters whose way boxes lie near the
// camera. Both end in InsertNpc, which wants nearness and the spawnReinsert mark. Removal sets
// that mark and leaves a node for a dead or state-driven character. Distances are measured from
// camPos, so InitCameraPos has to run before either check.
float oCSpawnManager::s_insertRange = 4500.0f;
// Kept above s_insertRange: the 500 units between them stop a character at the border from being
// removed and inserted in turn.
float oCSpawnManager::s_removeRange = 5000.0f;
float oCSpawnManager::s_insertTime = 1000.0f;

namespace {

oCWorld* GameWorld() {
    return ogame ? ogame->GetGameWorld() : nullptr;
}

float Dist(const zVEC3& a, const zVEC3& b) {
    return (a - b).LengthApprox();
}

// The guild whose bodies are never given up.
constexpr int kKeepBodiesGuild = 47;

} // namespace

oCSpawnManager::oCSpawnManager() : spawnTimer(s_insertTime) {}

oCSpawnManager::~oCSpawnManager() {
    ClearList();
}

// With neither a camera vob nor a player, camPos keeps its last value.
void oCSpawnManager::InitCameraPos() {
    zCVob* vob = nullptr;
    if (zCAICamera* cam = zCAICamera::GetCurrent())
        vob = cam->camVob;
    else
        vob = oCNpc::player;
    if (vob) camPos = vob->GetPositionWorld();
}

// The node leaves the list before its reference is released, since that release may be the last
// one and destroy the character.
void oCSpawnManager::DeleteNode(int index) {
    oSSpawnNode* node = spawnList[index];
    spawnList.RemoveIndex(index);
    if (node->npc) node->npc->Release();
    delete node;
}

void oCSpawnManager::DeleteNodesOf(oCNpc* npc) {
    // Backwards, so that removing a node does not shift the ones still to be visited.
    for (int i = spawnList.GetNumInList() - 1; i >= 0; --i)
        if (spawnList[i]->npc == npc) DeleteNode(i);
}

void oCSpawnManager::ClearList() {
    while (spawnList.GetNumInList() > 0) DeleteNode(spawnList.GetNumInList() - 1);
}

// ---- the checks ----

void oCSpawnManager::CheckInsertNpcs() {
    if (!spawningEnabled) return;
    spawnTimer += ztimer.GetFrameTimeF();
    if (spawnTimer < s_insertTime) return;
    // Subtracting instead of zeroing keeps the remainder: at 1030 ms the next interval starts with
    // 30 already counted.
    spawnTimer -= s_insertTime;
    InitCameraPos();
    CheckInsertNpc();
}

// Out of range, the character is only marked. In range, it comes in only if marked before, so one
// that was never out of range since its mark was cleared does not appear in front of the camera.
// Returns 1 when it was enabled, which tells the caller to drop its node.
int oCSpawnManager::InsertNpc(oCNpc* npc, const zVEC3& position) {
    if (Dist(position, camPos) >= s_insertRange) {
        npc->spawnReinsert = 1;
        return 0;
    }
    if (!npc->spawnReinsert) return 0;
    zVEC3 pos = position;
    npc->Enable(pos);
    return 1;
}

void oCSpawnManager::CheckInsertNpc() {
    for (int i = spawnList.GetNumInList() - 1; i >= 0; --i) {
        // The list may have shrunk by more than one node during the previous step, leaving i past
        // the end.
        if (i >= spawnList.GetNumInList()) continue;
        oSSpawnNode* node = spawnList[i];
        oCNpc* npc = node->npc;
        if (!npc) {
            zERR_WARNING("N: SPAWN: Invalid NPC in List!");
            DeleteNode(i);
            continue;
        }
        if (node->timer > 0) {
            // The wait is counted in passes, not in measured time. A delay of 2500 goes to 1500,
            // 500 and -500 in three passes, and the fourth is the first that may insert.
            node->timer -= s_insertTime;
            // the wait stands for its time out of sight: once over, it may come in near the camera
            if (node->timer <= 0) npc->spawnReinsert = 1;
            continue;
        }
        // Such a body is not put back into the world from here: its node stays while the body is
        // within s_removeRange and is then dropped. Other dead characters go on to InsertNpc like
        // the living.
        if (npc->IsDead() && !npc->HasMissionItem() && npc->GetGuild() != kKeepBodiesGuild) {
            if (Dist(npc->GetPositionWorld(), camPos) >= s_removeRange) DeleteNode(i);
            continue;
        }
        if (InsertNpc(npc, node->spawnPos)) DeleteNode(i);
    }

    // The cube is only a coarse filter; InsertNpc decides on the place the routine gives for now.
    // With waypoints at x 0 and 10000 and the camera at 5000, the way box meets the cube (500 to
    // 9500), yet both places are 5000 away and the character stays out.
    zTBBox3D box;
    const zVEC3 reach(s_insertRange, s_insertRange, s_insertRange);
    box.mins = camPos - reach;
    box.maxs = camPos + reach;
    zCList<oCNpc> found;
    rtnMan.CollidesWithWayBox(box, found);
    std::vector<oCNpc*> near;
    for (zCList<oCNpc>* c = found.GetNextInList(); c; c = c->GetNextInList()) near.push_back(c->GetData());
    found.DeleteList();
    // A character with a node is left to the node, whose wait and position would otherwise be
    // bypassed.
    for (oCNpc* npc : near)
        if (!npc->GetHomeWorld() && !npc->IsAPlayer() && !HasNode(npc))
            InsertNpc(npc, rtnMan.GetRoutinePos(npc));
}

// Returns 1 when the character was taken out. Players, characters in a cutscene and living ones
// whose condition is not valid stay whatever the distance.
int oCSpawnManager::CheckRemoveNpc(oCNpc* npc) {
    if (!npc || !npc->GetHomeWorld()) return 0;
    zCEventManager* em = npc->GetEM(1);
    if (em && em->GetCutsceneMode()) return 0;
    if (npc->IsAPlayer()) return 0;
    if (!npc->IsConditionValid() && !npc->IsDead()) return 0;
    InitCameraPos();
    const float distance = Dist(npc->GetPositionWorld(), camPos);
    if (distance <= s_removeRange) return 0;
    // The place it would come back to must be far as well. With the body 6000 away but the routine
    // place 4000 away, the next pass would insert it again at once.
    const zVEC3 place = npc->state.hasRoutine ? rtnMan.GetRoutinePos(npc) : npc->state.GetAIStatePosition();
    if (Dist(place, camPos) < s_removeRange) return 0;
    CheckForInvalidDialogCamPos(distance, npc);
    // A summoned character is not kept for a return: its nodes go too, so nothing here brings it
    // back.
    if (npc->isSummoned) {
        DeleteNodesOf(npc);
        if (oCWorld* w = GameWorld()) w->RemoveVob(npc);
        return 1;
    }
    npc->Disable();
    // Marked so that it may return as soon as the camera is in range. A living routine character
    // needs no node, because the way box query finds it.
    npc->spawnReinsert = 1;
    if (npc->IsDead())
        SpawnNpc(npc, npc->GetPositionWorld(), 0);
    else if (npc->state.IsAIStateDriven())
        SpawnNpc(npc, npc->state.GetAIStatePosition(), 0);
    return 1;
}

void oCSpawnManager::SpawnImmediately(int resetDelays) {
    // Together with the subtraction below, this leaves just the current frame's time on the timer,
    // so the next regular pass is about a full interval away.
    spawnTimer = s_insertTime;
    if (resetDelays)
        for (int i = 0; i < spawnList.GetNumInList(); ++i) {
            oSSpawnNode* node = spawnList[i];
            // Zeroing the timer skips the countdown step that would have set this mark, so it is
            // set here.
            if (node->timer > 0 && node->npc) node->npc->spawnReinsert = 1;
            node->timer = 0;
        }
    if (oCWorld* w = GameWorld()) {
        // Walks a copy, because CheckRemoveNpc takes characters out of the world during the loop.
        std::vector<oCNpc*> npcs;
        w->GetNpcList().ForEach([&](oCNpc* n) { npcs.push_back(n); });
        if (zoptions && zoptions->Parm("NOLAZYLOAD"))
            for (oCNpc* n : npcs) n->AvoidShrink(1000);
        for (oCNpc* n : npcs) CheckRemoveNpc(n);
    }
    if (spawningEnabled) {
        spawnTimer += ztimer.GetFrameTimeF();
        spawnTimer -= s_insertTime;
        InitCameraPos();
        CheckInsertNpc();
    }
}

bool oCSpawnManager::HasNode(const oCNpc* npc) const {
    for (int i = 0; i < spawnList.GetNumInList(); ++i)
        if (spawnList[i]->npc == npc) return true;
    return false;
}

// Only reports; the removal goes on regardless. The 3000 units are the 30 m of the message.
void oCSpawnManager::CheckForInvalidDialogCamPos(float distance, oCNpc* npc) {
    zCAICamera* cam = zCAICamera::GetCurrent();
    if (!cam || !cam->IsModeActive(CamModDialog) || distance <= 3000.0f) return;
    const int talk = parser.GetIndex(zSTRING("ZS_TALK"));
    if (talk >= 0 && npc->state.IsInState(talk))
        zERR_FAULT("U:SPAWN:Shitty DialogCam is not in valid range... >30m. Your dialog-npc may disappear...");
}

// ---- spawning ----

void oCSpawnManager::SpawnNpc(oCNpc* npc, const zVEC3& position, float delay) {
    if (!npc) return;
    // the routine pass brings a living routine character back, but knows no delay: one that must
    // wait first (a respawned copy) waits in the list
    if (npc->state.hasRoutine && !npc->IsDead() && delay <= 0) return;
    if (npc->state.IsAIStateDriven()) npc->state.InitAIStateDriven(position);
    auto* node = new oSSpawnNode;
    node->npc = npc;
    node->spawnPos = position;
    node->timer = delay;
    // The node's own reference, given back in DeleteNode.
    npc->AddRef();
    spawnList.InsertEnd(node);
}

void oCSpawnManager::SpawnNpc(oCNpc* npc, const zSTRING& spawnPoint, float delay) {
    if (!npc) return;
    oCWorld* w = GameWorld();
    zVEC3 pos;
    bool found = false;
    // A waypoint wins over a vob of the same name; the vob search runs only when no waypoint was
    // found.
    if (w && w->GetWayNet())
        if (zCWaypoint* wp = w->GetWayNet()->GetWaypoint(spawnPoint)) {
            pos = wp->GetPositionWorld();
            found = true;
        }
    if (!found && w)
        if (zCVob* vob = w->SearchVobByName(spawnPoint)) {
            pos = vob->GetPositionWorld();
            found = true;
        }
    if (!found) {
        zERR_WARNING("U: SPAWN: Spawnpoint " + spawnPoint + " not found. Npc " + npc->GetInstanceName() +
                     " cannot be spawned.");
        return;
    }
    npc->spawnPoint = spawnPoint;
    SpawnNpc(npc, pos, delay);
}

oCNpc* oCSpawnManager::SpawnNpc(int instance, const zSTRING& spawnPoint, float delay) {
    oCWorld* w = GameWorld();
    oCVob* made = w ? w->CreateVob(zVOB_TYPE_NSC, instance) : nullptr;
    if (!made) return nullptr;
    auto* npc = dynamic_cast<oCNpc*>(made);
    if (!npc) {
        made->Release();
        return nullptr;
    }
    SpawnNpc(npc, spawnPoint, delay);
    // a character nothing took (its spawn point unknown) goes with the creating reference: the
    // caller gets no pointer to freed memory
    if (npc->Release() <= 0) return nullptr;
    return npc;
}

oCNpc* oCSpawnManager::SummonNpc(int instance, const zVEC3& position, float delay) {
    oCWorld* w = GameWorld();
    oCVob* made = w ? w->CreateVob(zVOB_TYPE_NSC, instance) : nullptr;
    auto* npc = dynamic_cast<oCNpc*>(made);
    if (!npc) {
        if (made) made->Release();
        return nullptr;
    }
    npc->SetPositionWorld(position);
    w->AddVob(npc);
    zVEC3 free = position;
    // The character is enabled at the position found by this search, while its node keeps the
    // position asked for.
    if (!npc->SearchNpcPosition(free)) {
        w->RemoveVob(npc);
        npc->Release();
        return nullptr;
    }
    npc->spawnReinsert = 1;
    npc->isSummoned = 1;
    npc->Enable(free);
    SpawnNpc(npc, position, delay);
    npc->Release();
    return npc;
}

void oCSpawnManager::DeleteNpc(oCNpc* npc) {
    if (!npc) return;
    // Holds the character through the call: dropping its nodes may release the last other
    // reference before RemoveVob uses the pointer.
    npc->AddRef();
    DeleteNodesOf(npc);
    if (oCWorld* w = GameWorld()) w->RemoveVob(npc);
    npc->Release();
}

void oCSpawnManager::DeleteAllSummoned() {
    // Searches from the start after each deletion, since DeleteNpc may remove several nodes and
    // shift the indices. Only summoned characters with a node are found.
    for (;;) {
        oCNpc* summoned = nullptr;
        for (int i = 0; i < spawnList.GetNumInList() && !summoned; ++i)
            if (spawnList[i]->npc && spawnList[i]->npc->isSummoned) summoned = spawnList[i]->npc;
        if (!summoned) return;
        DeleteNpc(summoned);
    }
}

// ---- save games ----

void oCSpawnManager::Archive(zCArchiver& arc) {
    if (!arc.InSaveGame()) return;
    // Unarchive reads these fields in the same order; both have to change together.
    arc.WriteInt("NoOfEntries", spawnList.GetNumInList());
    for (int i = 0; i < spawnList.GetNumInList(); ++i) {
        arc.WriteObject("npc", spawnList[i]->npc);
        arc.WriteVec3("spawnPos", spawnList[i]->spawnPos);
        arc.WriteFloat("timer", spawnList[i]->timer);
    }
    arc.WriteBool("spawningEnabled", spawningEnabled);
    arc.WriteInt("spawnFlags", spawnFlags);
}

void oCSpawnManager::Unarchive(zCArchiver& arc) {
    if (!arc.InSaveGame()) return;
    // the session cleared the list before the world was read; what remains is not ours
    spawnList.EmptyList();
    const int count = arc.ReadInt("NoOfEntries");
    if (count < 0) {
        spawningEnabled = 1;
        spawnFlags = 0;
        return;
    }
    const std::int64_t size = arc.GetStreamSize();
    // An entry takes at least one byte, so a count above the bytes left cannot be true: 1000
    // entries with 200 bytes left are refused before the loop. An unknown size gives -1 and skips
    // the test.
    const std::int64_t left = size >= 0 ? size - arc.GetReadPos() : -1;
    if (left >= 0 && static_cast<std::int64_t>(count) > left) {
        arc.RefuseRead("N: SPAWN: spawn list of " + zSTRING(count) + " entries exceeds the archive");
        spawningEnabled = 1;
        spawnFlags = 0;
        return;
    }
    for (int i = 0; i < count; ++i) {
        auto* npc = arc.ReadObjectAs<oCNpc>("npc");
        zVEC3 pos;
        arc.ReadVec3("spawnPos", pos);
        const float timer = arc.ReadFloat("timer");
        if (!npc) {
            // an entry whose character cannot be read is left out; its fields were read, so the
            // entries after it stay in step
            continue;
        }
        auto* node = new oSSpawnNode;
        // No AddRef here, unlike in SpawnNpc: the node takes over the reference that came with the
        // read.
        node->npc = npc;
        node->spawnPos = pos;
        node->timer = timer;
        spawnList.InsertEnd(node);
    }
    spawningEnabled = arc.ReadBool("spawningEnabled") ? 1 : 0;
    spawnFlags = arc.ReadInt("spawnFlags");
}

void oCSpawnManager::ShowDebugInfo() {
    if (!screen) return;
    screen->Print(0, 500, "Instance:");
    screen->Print(3000, 500, "Distance:");
    screen->Print(5000, 500, "Allowed:");
    screen->Print(7000, 500, "Delay:");
    int y = 500;
    for (int i = 0; i < spawnList.GetNumInList(); ++i) {
        const oSSpawnNode* node = spawnList[i];
        if (!node->npc) continue;
        y += screen->FontY();
        screen->Print(0, y, node->npc->GetInstanceName());
        // Measured from the node's spawn position, not from where the character is, and to camPos
        // as last updated.
        screen->Print(3000, y, zSTRING(static_cast<int>(Dist(node->spawnPos, camPos))));
        screen->Print(5000, y, node->npc->spawnReinsert ? "-1" : "0");
        screen->Print(7000, y, zSTRING(static_cast<double>(node->timer), 20));
    }
}

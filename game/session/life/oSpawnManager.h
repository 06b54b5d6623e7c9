#pragma once
// oCSpawnManager: only the characters near the camera stay in the world. A far character is
// taken out (asked every frame by its AI); every spawn interval the waiting characters of the
// spawn list and the routine characters whose way boxes lie near the camera are put back at the
// place where they should be. It also spawns characters at named points after a delay,
// summons creatures, deletes characters for good and keeps its list in save games. Distances
// are zVEC3::LengthApprox. One per game session; main thread only.

#include "engine/base/zContainer.h"
#include "engine/base/zstring.h"
#include "engine/math/zAlgebra.h"

class oCNpc;
class zCArchiver;

class oCSpawnManager {
public:
    struct oSSpawnNode {
        oCNpc* npc = nullptr; // one reference
        zVEC3 spawnPos;
        float timer = 0; // ms left before the node is considered
    };

    oCSpawnManager();
    // Releases every node's character.
    virtual ~oCSpawnManager();
    oCSpawnManager(const oCSpawnManager&) = delete;
    oCSpawnManager& operator=(const oCSpawnManager&) = delete;

    // ---- the shared settings (the AI console edits them) ----
    static void SetInsertRange(float range) { s_insertRange = range; }
    static float GetInsertRange() { return s_insertRange; }
    static void SetRemoveRange(float range) { s_removeRange = range; }
    static float GetRemoveRange() { return s_removeRange; }
    static void SetSpawnTime(float ms) { s_insertTime = ms; }
    static float GetSpawnTime() { return s_insertTime; }

    void SetSpawningEnabled(int on) { spawningEnabled = on; }
    int IsSpawningEnabled() const { return spawningEnabled; }

    // ---- the checks ----
    // Per frame: one insertion check every spawn interval.
    void CheckInsertNpcs();
    // The character was taken out of the world: 1.
    int CheckRemoveNpc(oCNpc* npc);
    // Removal for every character, then one insertion check (resetDelays: the delays end).
    void SpawnImmediately(int resetDelays);

    // ---- spawning ----
    // A new character of the instance at the spawn point (no reference for the caller), or null.
    oCNpc* SpawnNpc(int instance, const zSTRING& spawnPoint, float delay);
    void SpawnNpc(oCNpc* npc, const zSTRING& spawnPoint, float delay);
    void SpawnNpc(oCNpc* npc, const zVEC3& position, float delay);
    // A creature at a free place near the position, or null when there is none.
    oCNpc* SummonNpc(int instance, const zVEC3& position, float delay);
    // Every node of the character, and the character out of the session's world.
    void DeleteNpc(oCNpc* npc);
    void DeleteAllSummoned();
    void ClearList();

    // ---- save games (after the characters of the level's world) ----
    void Archive(zCArchiver& arc);
    void Unarchive(zCArchiver& arc);
    void ShowDebugInfo();

    int GetNumNodes() const { return spawnList.GetNumInList(); }
    const oSSpawnNode* GetNode(int i) const { return spawnList[i]; }
    const zVEC3& GetCamPos() const { return camPos; }
    float GetSpawnTimer() const { return spawnTimer; }

private:
    void InitCameraPos();
    // The insertion check: the spawn list, then the routine characters near the camera.
    void CheckInsertNpc();
    // 1 when the character went into the world at the position.
    int InsertNpc(oCNpc* npc, const zVEC3& position);
    void DeleteNode(int index);
    // The character waits in the list: its node, not its way box, brings it back.
    bool HasNode(const oCNpc* npc) const;
    void DeleteNodesOf(oCNpc* npc);
    void CheckForInvalidDialogCamPos(float distance, oCNpc* npc);

    zCArray<oSSpawnNode*> spawnList;
    int spawningEnabled = 1;
    zVEC3 camPos{0, 0, 0};
    float spawnTimer;
    int spawnFlags = 0;

    static float s_insertRange;
    static float s_removeRange;
    static float s_insertTime;
};

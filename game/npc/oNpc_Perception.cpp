// The character's perception table and vob lists: what the cutscene start and the state messages
// need of them.

#include "game/npc/oNpc.h"

#include "engine/world/zWorld.h"

void oCNpc::ClearPerception() {
    for (oTPercEntry& e : percList)
        e = oTPercEntry{0, 0};
    percActive = 0;
}

void oCNpc::ClearVobList() {
    for (zCVob* vob : vobList)
        vob->Release();
    vobList.DeleteList();
}

void oCNpc::CreateVobList(zCArray<zCVob*>& list, float range) {
    zCWorld* world = GetHomeWorld();
    if (!world) return;
    const zVEC3 at = GetPositionWorld();
    zTBBox3D box;
    box.mins = zVEC3(at.x - range, at.y - range, at.z - range);
    box.maxs = zVEC3(at.x + range, at.y + range, at.z + range);
    world->GetBspTree().CollectVobsInBBox3D(list, box);
}

// Game world files and save-game states: the engine's chunks, the switched-off characters and
// every kind of interactive object (chests with their items) read into a game world in every
// load mode.
#include "fuzz/fuzz_support.h"

#include "engine/world/zVob.h"
#include "engine/world/zVobLevelCompo.h"
#include "engine/world/zWaynet.h"
#include "game/npc/oMobInter.h"
#include "game/npc/oMobKinds.h"
#include "game/npc/oMobLockable.h"
#include "game/npc/oNpc.h"
#include "game/session/oWorld.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzsupport::Init();
    static const zCClassDef* classes[] = {
        &zCVob::classDef, &zCVobLevelCompo::classDef, &zCWaypoint::classDef, &zCWayNet::classDef,
        &oCNpc::classDef, &oCItem::classDef,          &oCWorld::classDef,
        &oCMOB::classDef, &oCMobInter::classDef,      &oCMobContainer::classDef, &oCMobDoor::classDef,
        &oCMobBed::classDef, &oCMobSwitch::classDef,  &oCMobWheel::classDef,     &oCMobLadder::classDef,
        &oCMobFire::classDef, &oCMobItemSlot::classDef};
    (void)classes;
    zoptions->SetDirString(DIR_WORLD, "\\WORLDS\\");
    fuzzsupport::WriteHost("WORLDS/IN.YRV", data, size);
    // The first byte picks the load mode (a bare-mesh name is never read here).
    const int mode = size > 0 ? data[0] % 5 : 0;
    auto* world = new oCWorld;
    world->LoadWorld("IN.YRV", static_cast<zCWorld::zTWorldLoadMode>(mode));
    world->Release();
    return 0;
}

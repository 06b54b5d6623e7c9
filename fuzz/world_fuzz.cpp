// World files (".yrv") in every encoding and load mode, with the compiled level inside.
#include "fuzz/fuzz_support.h"

#include "engine/world/zVob.h"
#include "engine/world/zVobLevelCompo.h"
#include "engine/world/zVobLight.h"
#include "engine/world/zWaynet.h"
#include "engine/world/zWorld.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzsupport::Init();
    static const zCClassDef* classes[] = {&zCVob::classDef,           &zCVobLight::classDef,
                                          &zCVobLevelCompo::classDef, &zCWaypoint::classDef,
                                          &zCWayNet::classDef,        &zCVobWaypoint::classDef};
    (void)classes;
    zoptions->SetDirString(DIR_WORLD, "\\WORLDS\\");
    fuzzsupport::WriteHost("WORLDS/IN.YRV", data, size);
    // The first byte picks the load mode; the file is read whole either way.
    const int mode = size > 0 ? data[0] % 6 : 0;
    zCWorld world;
    if (mode == zCWorld::zWLD_LOAD_SUBTREE_MERGE)
        world.MergeVobSubtree("IN.YRV", nullptr, zCWorld::zWLD_MERGE_AS_CHILD);
    else
        world.LoadWorld("IN.YRV", static_cast<zCWorld::zTWorldLoadMode>(mode));
    zCRoute* route = world.GetWayNet()->FindRoute(zVEC3(0, 0, 0), zVEC3(1000, 0, 1000), nullptr);
    delete route;
    return 0;
}

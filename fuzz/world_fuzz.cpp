// World files (".yrv") in every encoding and load mode, with the compiled level inside, into an
// empty world or one that holds something: a load that fails leaves the world as it was.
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
    // the second byte: a world that holds a vob and a waypoint already, which a load that
    // fails must leave as they were
    const bool held = size > 1 && (data[1] & 1);
    if (held) {
        auto* vob = new zCVob;
        vob->SetVobName("HELD");
        world.AddVob(vob);
        vob->Release();
        world.GetWayNet()->InsertWaypoint(0.f, 0.f, 0.f)->SetName("WP_HELD");
    }
    if (mode == zCWorld::zWLD_LOAD_SUBTREE_MERGE) {
        world.MergeVobSubtree("IN.YRV", nullptr, zCWorld::zWLD_MERGE_AS_CHILD);
    } else if (!world.LoadWorld("IN.YRV", static_cast<zCWorld::zTWorldLoadMode>(mode))) {
        // a file not read whole leaves the world as it was
        zCTree<zCVob>* first = world.GetGlobalVobTree().GetFirstChild();
        const bool asItWas =
            held ? first && !first->GetNextChild() && !first->GetFirstChild() && first->GetData() &&
                       first->GetData()->GetVobName() == "HELD" && world.GetWayNet()->GetNumWaypoints() == 1 &&
                       world.GetWayNet()->GetWaypoint("WP_HELD")
                 : !first && world.GetWayNet()->GetNumWaypoints() == 0 && !world.compiled;
        if (!asItWas) __builtin_trap();
    }
    zCRoute* route = world.GetWayNet()->FindRoute(zVEC3(0, 0, 0), zVEC3(1000, 0, 1000), nullptr);
    delete route;
    return 0;
}

// The waypoint network's archive (current and old format) read into a network of a world.
#include "fuzz/fuzz_support.h"

#include "engine/base/zArchiver.h"
#include "engine/world/zWaynet.h"
#include "engine/world/zWorld.h"

// Reads the input as an archive into the network a fresh world already owns, then, if that holds
// waypoints, routes from the first to the last, walks the route and merges the waypoints.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzsupport::Init();
    static const zCClassDef* classes[] = {&zCWaypoint::classDef, &zCWayNet::classDef,
                                          &zCVobWaypoint::classDef};
    (void)classes;
    zCWorld world;
    zCArchiveStreamMemory stream(data, size);
    if (zCArchiver* arc = zarcFactory.CreateArchiverRead(&stream, 0)) {
        arc->ReadObject("", world.GetWayNet());
        arc->Close();
        arc->Release();
    }
    zCWayNet* net = world.GetWayNet();
    // Keeps the last index valid: an empty network would give 0 - 1 = -1, while a single waypoint
    // serves as both start and goal.
    if (net->GetNumWaypoints() > 0) {
        zCRoute* route =
            net->FindRoute(net->GetWaypointAt(0), net->GetWaypointAt(net->GetNumWaypoints() - 1), nullptr);
        if (route) {
            zVEC3 at;
            route->GetInterpolatedPosition(0.5f, 3, at);
            while (route->GetNextWP()) {
            }
            delete route;
        }
        net->MergeWaypoints();
    }
    return 0;
}

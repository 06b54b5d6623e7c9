#pragma once
// Test support for rooms: the floor polygon of a named sector of the spatial tree, which a vob
// stands in when its ground polygon is that floor.

#include "engine/math/zPolygon.h"
#include "engine/mesh/zMaterial.h"
#include "engine/world/spatial/zBspTree.h"
#include "engine/world/zVob.h"

namespace roomtest {

struct SectorFloor {
    zCBspSector sector;
    zCMaterial* material = new zCMaterial;
    zCPolygon floor;
    explicit SectorFloor(const char* name) {
        sector.sectorName = name;
        material->bspSectorFront = &sector;
        floor.flags.sectorPoly = 1;
        floor.SetMaterial(material);
    }
    ~SectorFloor() {
        floor.SetMaterial(nullptr);
        material->Release();
    }
    SectorFloor(const SectorFloor&) = delete;
    SectorFloor& operator=(const SectorFloor&) = delete;
    // The vob stands on the floor; null puts it outdoors.
    static void Stand(zCVob* vob, SectorFloor* where) { vob->groundPoly = where ? &where->floor : nullptr; }
};

} // namespace roomtest

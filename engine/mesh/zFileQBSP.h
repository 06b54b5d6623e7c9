#pragma once
// Quake level files (BSP version 29 layout): the polygons of the level's first model become a
// zCMesh, coloured by three fixed materials chosen by orientation; the light entities become
// static lights of a world when one is given. Textures, lightmaps, visibility and the Quake tree
// are not read.
//
// Positions and plane normals (x, y, z) of the file become (x, z, y); positions and plane
// distances are scaled by 3.4. Main thread only (material name table, the given world).

#include "engine/base/zContainer.h"
#include "engine/base/zDisk.h"
#include "engine/base/zstring.h"
#include "engine/math/zAlgebra.h"

class zCMesh;
class zCWorld;

// One light entity of the level as the world receives it (mesh space, already mapped).
struct zTQuakeLight {
    zVEC3 position; // the origin key, or (0, 0, 0) when none came before the light key
    float range = 0;
};

class zCFileQuakeBSP {
public:
    // What the world does with each light entity: a static light vob of that range at that
    // position added to the world. Installed by the world; without it a given world gets none.
    using zTAddLightFunc = void (*)(zCWorld* world, const zTQuakeLight& light);

    zCFileQuakeBSP() = default;
    ~zCFileQuakeBSP();
    zCFileQuakeBSP(const zCFileQuakeBSP&) = delete;
    zCFileQuakeBSP& operator=(const zCFileQuakeBSP&) = delete;

    // Fills the mesh (name in DIR_MESHES) and names it "NAME.EXT"; with a world, also its light
    // entities. 1 on success. A missing file, a cut header, lumps outside the file or a model
    // record naming faces outside the face lump are refused with a logged fault (0; the mesh
    // stays as it was). Faces whose plane, surface-edge range or edge vertices lie outside their
    // lumps, or with fewer than three usable corners, are skipped with a warning.
    int LoadQuakeBSP(const zSTRING& fileName, zCMesh* mesh, zCWorld* world);

    // The light entities of entity text as the import reads them (lines with quoted keys).
    static void ParseLightEntities(const zSTRING& text, zCArray<zTQuakeLight>& lights);

    static void S_SetAddLightFunc(zTAddLightFunc func);
    static zTAddLightFunc S_GetAddLightFunc();
    // The mesh loader's importer (zCMesh::S_RegisterImporter "BSP"; no world).
    static int S_ImportMesh(const zSTRING& fileName, zCMesh* mesh);

private:
    zFILE* file = nullptr; // owned while an import runs
};

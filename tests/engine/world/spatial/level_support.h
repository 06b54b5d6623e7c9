#pragma once
// A small compiled level for file tests: a level mesh of floor tiles (and optional walls) with
// its spatial tree built over the mesh's polygons and holding the mesh.

#include "engine/mesh/zMaterial.h"
#include "engine/mesh/zMesh.h"
#include "engine/world/spatial/zBspTree.h"

namespace leveltest {

// n x n floor tiles of 100 x 100 at height y, centred on the origin, in one material named
// material; the mesh carries one reference for the caller.
inline zCMesh* MakeFloorMesh(int n, float y = 0, const char* material = "FLOOR") {
    auto* mesh = new zCMesh;
    auto* mat = new zCMaterial(zSTRING(material));
    const float o = -50.0f * static_cast<float>(n);
    for (int i = 0; i < n; ++i)
        for (int k = 0; k < n; ++k) {
            const float x = o + 100.0f * static_cast<float>(i), z = o + 100.0f * static_cast<float>(k);
            zCVertex* a = mesh->AddVertexSmart(zVEC3(x, y, z));
            zCVertex* b = mesh->AddVertexSmart(zVEC3(x, y, z + 100));
            zCVertex* c = mesh->AddVertexSmart(zVEC3(x + 100, y, z + 100));
            zCVertex* d = mesh->AddVertexSmart(zVEC3(x + 100, y, z));
            zCPolygon* p = mesh->AddPoly(a, d, c, b); // facing up
            p->SetMaterial(mat);
        }
    mat->Release();
    mesh->CalcBBox3D(1);
    return mesh;
}

// Builds the tree over every polygon of the mesh and hands it the mesh.
inline void BuildLevel(zCBspTree& tree, zCMesh* mesh, int maxLeafPolys = 2) {
    mesh->CreateListsFromArrays();
    tree.BuildFromPolys(mesh->polyList, mesh->numPoly, zBSP_MODE_INDOOR, maxLeafPolys);
    tree.SetMesh(mesh);
}

} // namespace leveltest

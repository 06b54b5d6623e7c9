// The compiled tree block with its level mesh, as a world file's "MeshAndBsp" chunk holds it.
#include "fuzz/fuzz_support.h"

#include "engine/mesh/zFile3d.h"
#include "engine/mesh/zMesh.h"
#include "engine/world/spatial/zBspTree.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzsupport::Init();
    fuzzsupport::WriteHost("IN.BSP", data, size);
    zCFileBIN file(zSTRING("\\IN.BSP"));
    if (file.BinOpen()) {
        zCBspTree tree;
        if (tree.LoadBIN(file, 0)) {
            // What was accepted must be walkable.
            zCArray<zCVob*> found;
            zTBBox3D box;
            box.SetMaximumBox();
            tree.CollectVobsInBBox3D(found, box);
            zCPolygon** polys = nullptr;
            int count = 0;
            tree.CollectPolysInBBox3D(box, polys, count);
            tree.FindLeaf(zVEC3(1, 2, 3));
        }
    }
    file.BinClose();
    return 0;
}

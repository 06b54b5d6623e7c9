// The mesh loader's standard importers.
#include "engine/mesh/zFile3ds.h"
#include "engine/mesh/zFileQBSP.h"
#include "engine/mesh/zMesh.h"

// Hands S_RegisterImporter a static import function for each format name, "3DS" first and then
// "BSP".
void zCMesh::S_RegisterStandardImporters() {
    S_RegisterImporter("3DS", &zCFile3DS::S_ImportMesh);
    S_RegisterImporter("BSP", &zCFileQuakeBSP::S_ImportMesh);
}

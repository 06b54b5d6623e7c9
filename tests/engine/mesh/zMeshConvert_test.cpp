// The batch conversion's mesh handlers: file types, the world-mesh folders skipped, a morph
// script that does not load.
#include "tests/engine/mesh/mesh_support.h"

#include "engine/mesh/zMeshConvert.h"

namespace {

struct MeshConvertTest : MeshTest {};

TEST_F(MeshConvertTest, ProgMeshHandlerSkipsWorldMeshesAndOtherTypes) {
    zCProgMeshConvertFileHandler handler;
    zTFileFindData find{};
    EXPECT_TRUE(handler.CanHandleFile("OAK.3DS"));
    EXPECT_EQ(handler.HandleFile("OAK.3DS", "\\MESHES\\LEVEL", find), 0);
    EXPECT_EQ(handler.HandleFile("OAK.3DS", "\\MESHES\\_QUELLIN", find), 0);
    EXPECT_TRUE(log.empty()) << "world meshes are skipped without a message";
    EXPECT_EQ(handler.HandleFile("OAK.ASC", "\\MESHES", find), 0);
    EXPECT_TRUE(Logged("D: PMESH: Convert: Unknown filetype: OAK.ASC"));
    // a source that is not there does not load
    EXPECT_EQ(handler.HandleFile("MISSING.3DS", "\\MESHES", find), 0);
}

TEST_F(MeshConvertTest, MorphHandlerTakesOnlyMorphScripts) {
    zCMorphMeshConvertFileHandler handler;
    zTFileFindData find{};
    EXPECT_TRUE(handler.CanHandleFile("FACE.MMS"));
    EXPECT_EQ(handler.HandleFile("FACE.MMB", "\\ANIMS", find), 0);
    EXPECT_TRUE(Logged("D: MORPH: Convert: Unknown filetype: FACE.MMB"));
    EXPECT_EQ(handler.HandleFile("FACE.MMS", "\\ANIMS", find), 0);
}

} // namespace

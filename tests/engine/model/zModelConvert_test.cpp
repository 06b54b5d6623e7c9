// The batch conversion's model handler: model scripts load with the mesh conversion switched on
// for their load only, mesh sources of interactive objects load as visuals, other files stay.
#include "tests/engine/model/model_support.h"

#include "engine/model/zModelConvert.h"

namespace {

using namespace mdltest;

struct ModelConvertTest : ModelTest {
    static int s_seenAutoConvert;
    static int s_scriptResult;
    static int LoadScript(zCModelPrototype* p, const zSTRING& name) {
        s_seenAutoConvert = zCModelPrototype::s_autoConvertMeshes;
        p->SetModelProtoName(name);
        return s_scriptResult;
    }
    void SetUp() override {
        ModelTest::SetUp();
        zCModelPrototype::S_SetScriptLoader(&LoadScript);
        s_seenAutoConvert = -1;
    }
};
int ModelConvertTest::s_seenAutoConvert = -1;
int ModelConvertTest::s_scriptResult = 1;

TEST_F(ModelConvertTest, ModelScriptsLoadWithTheMeshConversionOnForTheirLoadOnly) {
    zCModelConvertFileHandler handler;
    zTFileFindData find{};
    for (int result : {1, 0}) {
        s_scriptResult = result;
        EXPECT_EQ(handler.HandleFile("HUMAN.MDS", "\\ANIMS\\", find), result);
        EXPECT_EQ(s_seenAutoConvert, 1);
        EXPECT_EQ(zCModelPrototype::s_autoConvertMeshes, 0) << "result " << result;
        EXPECT_EQ(zCModelPrototype::NumInList(), 0) << "the prototype is released at once";
    }
}

TEST_F(ModelConvertTest, OnlyInteractiveObjectMeshesAreLoadedFromASCIIFiles) {
    zCModelConvertFileHandler handler;
    zTFileFindData find{};
    EXPECT_TRUE(handler.CanHandleFile("HUMAN.MDS"));
    EXPECT_TRUE(handler.CanHandleFile("DOOR.ASC"));
    // outside the interactive objects' folder nothing is loaded (nor searched)
    EXPECT_EQ(handler.HandleFile("HUM_BODY.ASC", "\\ANIMS\\ASC_HUMAN", find), 0);
    EXPECT_FALSE(Logged("not found"));
    // inside it the visual is loaded: without a source that fails
    EXPECT_EQ(handler.HandleFile("DOOR.ASC", "\\DATA\\ANIMS\\ASC_MOBSI\\MESHES", find), 0);
    EXPECT_EQ(handler.HandleFile("README.TXT", "\\ANIMS\\", find), 0);
    EXPECT_TRUE(Logged("D: MDL: Convert: Unknown filetype: README.TXT"));
}

} // namespace

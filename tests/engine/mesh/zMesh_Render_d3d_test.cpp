// The demo's crate, a textured 3D Studio source, loaded by name into a scratch installation,
// compiled to its ".MSH" twin and drawn headless on the Direct3D renderer through the camera;
// the second load takes the compiled twin.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/mesh/zFile3ds.h"
#include "engine/mesh/zMaterial.h"
#include "engine/mesh/zMesh.h"
#include "engine/mesh/render/z3d.h"
#include "engine/mesh/render/zCamera.h"
#include "engine/mesh/render/zRenderManager.h"
#include "engine/render/zTexture.h"
#include "tests/engine/render/d3d/zScene_d3d_fixture.h"
#include "tests/support/testsupport.h"

// Mesa keeps memory of its own past exit: no leak checking in this binary.
extern "C" int __lsan_is_turned_off() {
    return 1;
}

namespace rndtest {
namespace {

class DemoMeshTest : public SceneD3DTest {
protected:
    std::string root;

    void SetUp() override {
        SceneD3DTest::SetUp();
        root = testsupport::ScratchDir("render_d3d");
        namespace fs = std::filesystem;
        // the demo's directory layout (demo/paths.d), its sources copied in
        for (const char* d : {"data/meshes/_compiled", "data/textures/_compiled"})
            fs::create_directories(root + "/" + d);
        fs::copy_file(testsupport::Source("demo/data/meshes/DEMO_CRATE.3DS"),
                      root + "/data/meshes/DEMO_CRATE.3DS");
        fs::copy_file(testsupport::Source("demo/data/textures/DEMO_CRATE.TGA"),
                      root + "/data/textures/DEMO_CRATE.TGA");
        fs::copy_file(testsupport::Source("demo/data/textures/DEFAULT.TGA"),
                      root + "/data/textures/DEFAULT.TGA");
        zFILE::FlushDirectoryCache();
        zoptions->SetDirString(DIR_MESHES, "\\data\\meshes\\");
        zoptions->SetDirString(DIR_COMPILED_MESHES, "\\data\\meshes\\_compiled\\");
        zoptions->SetDirString(DIR_TEX, "\\data\\textures\\");
        zoptions->SetDirString(DIR_COMPILED_TEXTURES, "\\data\\textures\\_compiled\\");
        zCTexture::s_globalLoadTextures = true;
        zCMaterial::s_matUsageDefault = 1;
        zCMesh::S_RegisterStandardImporters();
    }
    void TearDown() override {
        zCFile3DS::S_ReleaseKeptMaterials(); // the import's own reference on the crate material
        zCMesh::S_RegisterImporter("3DS", nullptr);
        zCMesh::S_RegisterImporter("BSP", nullptr);
        zCCamera::activeCam = nullptr;
        SceneD3DTest::TearDown();
    }

    // One frame with the crate 300 units ahead of the camera; the four quadrants of its front face.
    void DrawAndCheck(zCMesh* mesh, const char* run) {
        SCOPED_TRACE(run);
        const int w = rnd->screenWidth, h = rnd->screenHeight;
        zCCamera cam;
        PlaceCamera(cam);
        cam.SetFOV(90);

        EXPECT_EQ(DrawAhead(cam, mesh, 300, zCOLOR(0, 0, 0, 255)), 1);

        // the front face spans a fifth of the width around the centre; its texture's quadrants
        const int dx = w / 20, dy = w / 20;
        const Rgb tl = Pixel(w / 2 - dx, h / 2 - dy), tr = Pixel(w / 2 + dx, h / 2 - dy);
        const Rgb bl = Pixel(w / 2 - dx, h / 2 + dy), br = Pixel(w / 2 + dx, h / 2 + dy);
        ExpectRgb(tl, 255, 0, 0, "top left red");
        ExpectRgb(tr, 0, 255, 0, "top right green");
        ExpectRgb(bl, 0, 0, 255, "bottom left blue");
        ExpectRgb(br, 255, 255, 0, "bottom right yellow");
        ExpectRgb(Pixel(w / 2 - w / 5, h / 2), 0, 0, 0, "beside the crate");
        ExpectRgb(Pixel(w / 2, h / 2 - w / 5), 0, 0, 0, "above the crate");
        zCRnd_D3D::projectionSet = 0;
    }
};

TEST_F(DemoMeshTest, TheDemoCrateIsImportedCompiledDrawnAndLoadedFromItsTwin) {
    OpenScene();

    zCMesh* first = zCMesh::Load("demo_crate.3ds");
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(Logged("D: Loading 3DS-File"));
    EXPECT_EQ(first->meshName, "DEMO_CRATE.3DS");
    EXPECT_EQ(first->numPoly, 6) << "each face's two triangles merge into one quad";
    ASSERT_TRUE(std::filesystem::exists(root + "/data/meshes/_compiled/DEMO_CRATE.MSH"));
    DrawAndCheck(first, "imported");
    EXPECT_TRUE(std::filesystem::exists(root + "/data/textures/_compiled/DEMO_CRATE-C.TEX"))
        << "the texture was compiled on first use";
    first->Release();

    // the twin is taken: the source is no longer a 3D Studio file
    testsupport::WriteFileBytes(root + "/data/meshes/DEMO_CRATE.3DS", "not a mesh");
    lines.clear();
    zCMesh* second = zCMesh::Load("DEMO_CRATE.3DS");
    ASSERT_NE(second, nullptr);
    EXPECT_FALSE(Logged("D: Loading 3DS-File"));
    EXPECT_EQ(second->numPoly, 6);
    DrawAndCheck(second, "compiled twin");
    second->Release();
    EXPECT_EQ(zCMesh::s_numMeshes, 0);
}

} // namespace
} // namespace rndtest

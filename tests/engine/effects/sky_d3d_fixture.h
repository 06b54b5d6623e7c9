#pragma once
// The sky drawn on the Direct3D renderer (no dome) by a camera on its own vob, with the demo's
// textures in a scratch directory, fixed random numbers and a 20 ms frame.
#include <filesystem>
#include <initializer_list>
#include <string>

#include "engine/base/zRandom.h"
#include "engine/base/zTimer.h"
#include "engine/effects/zSky.h"
#include "engine/render/zTexture.h"
#include "tests/engine/world/vob_camera_d3d_fixture.h"
#include "tests/support/testsupport.h"

namespace rndtest {

class SkySceneD3DTest : public VobCameraSceneD3DTest {
protected:
    void SetOptions() override { zoptions->WriteBool("SKY_OUTDOOR", "zSkyDome", 0); }
    // The scratch directory (the file layer's root) with the named demo textures, the texture
    // directories set, the sky's process state, the random numbers and the timer reset.
    std::string PrepareSky(const char* scratch, std::initializer_list<const char*> textures) {
        const std::string root = testsupport::ScratchDir(scratch);
        namespace fs = std::filesystem;
        fs::create_directories(root + "/data/textures/_compiled");
        for (const char* t : textures)
            fs::copy_file(testsupport::Source(std::string("demo/data/textures/") + t),
                          root + "/data/textures/" + t, fs::copy_options::overwrite_existing);
        zFILE::SetRootDirectory(zSTRING(root));
        zFILE::FlushDirectoryCache();
        zoptions->SetDirString(DIR_TEX, "\\data\\textures\\");
        zoptions->SetDirString(DIR_COMPILED_TEXTURES, "\\data\\textures\\_compiled\\");
        zCTexture::s_globalLoadTextures = true;
        zCSkyControler_Outdoor::S_ResetProcessState();
        zSRand(5);
        ztimer.frameTimeFloat = 20;
        ztimer.totalTimeFloat = 0;
        return root;
    }
    void TearDown() override {
        zCSkyControler::s_activeSkyControler = nullptr;
        VobCameraSceneD3DTest::TearDown();
    }
    void Open() { OpenWithCamera(); }
    int W() const { return rnd->screenWidth; }
    int H() const { return rnd->screenHeight; }
    // One frame of the sky alone; the timer advances by a frame.
    void Frame(zCSkyControler& sky) {
        zCSkyControler::s_activeSkyControler = &sky;
        rnd->BeginFrame();
        cam->Activate();
        sky.RenderSkyPre();
        zrenderMan.Flush();
        sky.RenderSkyPost(1);
        rnd->FlushPolys();
        rnd->EndFrame();
        ztimer.totalTimeFloat += ztimer.frameTimeFloat;
    }
};

} // namespace rndtest

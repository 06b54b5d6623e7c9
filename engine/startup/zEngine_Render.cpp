// The renderer, screen mode and view system start-up, the (silent) sound and music systems,
// the engine console commands and the visual systems; their shut-down.
#include "engine/startup/zEngine.h"

#include "engine/startup/zEngine_Console.h"
#include "engine/startup/zEngine_Sound.h"
#include "engine/base/zError.h"
#include "engine/base/zMemPool.h"
#include "engine/base/zResource.h"
#include "engine/base/zTimer.h"
#include "engine/base/zoption.h"
#include "engine/effects/zDecal.h"
#include "engine/effects/zLensflare.h"
#include "engine/effects/zParticle.h"
#include "engine/math/zAlgebra.h"
#include "engine/mesh/zMesh.h"
#include "engine/mesh/zMorphMesh.h"
#include "engine/mesh/zProgMesh.h"
#include "engine/mesh/zVisual.h"
#include "engine/model/zModel.h"
#include "engine/model/zModelInstance.h"
#include "engine/model/zModelImportASC.h"
#include "engine/render/d3d/zRndD3D.h"
#include "engine/mesh/render/zRenderLightContainer.h"
#include "engine/mesh/render/zRenderManager.h"
#include "engine/render/zTexture.h"
#include "engine/ui/zConsole.h"
#include "engine/ui/zview.h"
#include "engine/world/zVob.h"
#include "engine/world/zVobLight.h"

namespace {

void InitVisualSystem() {
    // meshes from 3D Studio and Quake files, before any preset or visual asks for one
    zCMesh::S_RegisterStandardImporters();
    zCModelImportASC::S_InstallLoaders();
    // compiled model files are checked against their sources only when asked
    zCModelPrototype::s_autoConvertAnis = zoptions && zoptions->Parm("ZAUTOCONVERTDATA") ? 1 : 0;
    zCVisual::InitVisualSystem();
}

void InitVobSystem() {
    zCVob::InitVobSystem();
    // vobs reach their models, movers their model animations, characters their model sizes
    zCModel::S_InstallVobHooks();
    zCModel::S_InstallMoverHooks();
}

// Device, screen mode, mode and gamma on the renderer. A mode the display refuses is
// reported and tried once more in a window.
void SetVideoMode(int device, int windowed, int& x, int& y, int& bpp, HWND* window, float gamma,
                  float contrast, float brightness) {
    zrenderer->Vid_SetDevice(device);
    zrenderer->Vid_SetScreenMode(windowed ? zRND_SCRMODE_WINDOWED : zRND_SCRMODE_FULLSCREEN);
    if (!zrenderer->Vid_SetMode(x, y, bpp, window)) {
        zerr.Warning("D: RENDERER: video mode " + zSTRING(x) + "x" + zSTRING(y) + "x" + zSTRING(bpp) +
                     " failed, trying a window");
        zrenderer->Vid_SetScreenMode(zRND_SCRMODE_WINDOWED);
        if (!zrenderer->Vid_SetMode(x, y, bpp, window)) {
            x = 800;
            y = 600;
            bpp = 32;
            zrenderer->Vid_SetMode(x, y, bpp, window);
        }
    }
    zCOLOR black(0, 0, 0, 0);
    zrenderer->Vid_Clear(black, 3);
    zrenderer->Vid_SetGammaCorrection(gamma, contrast, brightness);
}

// Piece i (from 0) of a comma-separated list as a whole number; 0 when missing or no number.
int Piece(const zSTRING& list, int i) {
    const std::string_view s = list.View();
    std::size_t at = 0;
    for (int k = 0; k < i; ++k) {
        at = s.find(',', at);
        if (at == std::string_view::npos) return 0;
        ++at;
    }
    const std::size_t end = s.find(',', at);
    return static_cast<int>(
        zSTRING(std::string(s.substr(at, end == std::string_view::npos ? end : end - at)).c_str()).ToInt());
}

} // namespace

void zQuellin_StartUp(HWND* window) {
    Trg_Init();
    if (zoptions->Parm("ZMAXFRAMERATE"))
        ztimer.LimitFPS(static_cast<int>(zoptions->ParmValueInt("ZMAXFRAMERATE")));
    zCMemPoolBase::DisablePools(zoptions->Parm("ZNOMEMPOOL") != 0);

    int deviceOverride = -1;
    if (zoptions->Parm("ZRND")) {
        const zSTRING value = zoptions->ParmValue("ZRND");
        if (value.Search("D3D") >= 0) {
            delete zrenderer;
            zrenderer = new zCRnd_D3D();
            if (value.Search("1") >= 0) deviceOverride = 1;
        } else {
            zerr.Warning("D: RENDERER: no renderer named \"" + value + "\", using D3D in a window");
        }
    }
    int fallbackWindow = 0;
    if (!zrenderer) {
        if (!zoptions->Parm("ZRND"))
            zerr.Message("D: RENDERER: no renderer specified, trying D3D (dev0)");
        else
            fallbackWindow = 1;
        zrenderer = new zCRnd_D3D();
    }

    int x = zoptions->ReadInt(zOPT_SEC_VIDEO, "zVidResFullscreenX", 800);
    int y = zoptions->ReadInt(zOPT_SEC_VIDEO, "zVidResFullscreenY", 600);
    int bpp = zoptions->ReadInt(zOPT_SEC_VIDEO, "zVidResFullscreenBPP", 32);
    int device = zoptions->ReadInt(zOPT_SEC_VIDEO, "zVidDevice", 0);
    const float gamma = zoptions->ReadReal(zOPT_SEC_VIDEO, "zVidGamma", 0.5f);
    const float contrast = zoptions->ReadReal(zOPT_SEC_VIDEO, "zVidContrast", 0.5f);
    const float brightness = zoptions->ReadReal(zOPT_SEC_VIDEO, "zVidBrightness", 0.5f);
    if (zoptions->Parm("ZRES")) {
        const zSTRING value = zoptions->ParmValue("ZRES");
        x = Piece(value, 0);
        y = Piece(value, 1);
        bpp = Piece(value, 2);
    }
    if (deviceOverride >= 0) device = deviceOverride;
    int windowed = zoptions->ReadBool(zOPT_SEC_VIDEO, "zStartupWindowed", 0);
    if (zoptions->Parm("ZWINDOW") || fallbackWindow) windowed = 1;
    SetVideoMode(device, windowed, x, y, bpp, window, gamma, contrast, brightness);

    zCTexture::AutoDetectRendererTexScale();
    zCTexture::s_globalLoadTextures = zoptions->Parm("ZNOTEX") ? false : true;
    zCView::SetMode(x, y, bpp, window);

    // music and sound; read first: the entries are made with their defaults before a switch overrides them
    zoptions->ReadBool(zOPT_SEC_SOUND, "musicEnabled", 1);
    zoptions->ReadBool(zOPT_SEC_SOUND, "soundEnabled", 1);
    if (zoptions->Parm("ZNOMUSIC")) zoptions->WriteBool(zOPT_SEC_SOUND, "musicEnabled", 0, 1);
    const int musicOn = zoptions->ReadBool(zOPT_SEC_SOUND, "musicEnabled", 1);
    if (zoptions->Parm("ZNOSOUND")) zoptions->WriteBool(zOPT_SEC_SOUND, "soundEnabled", 0, 1);
    const int soundOn = zoptions->ReadBool(zOPT_SEC_SOUND, "soundEnabled", 1);
    zSound_StartUp(musicOn, soundOn);

    const int convert = zoptions->Parm("ZAUTOCONVERTDATA") ? 1 : 0;
    zCMesh::s_autoConvertMeshes = convert;
    zCMorphMeshProto::autoConvertBinaryFile = convert;
    if (convert) zCTexture::s_autoConvertData = true;

    zEngine_RegisterConsoleCommands();

    zrenderMan.InitRenderManager();
    zCMapDetailTexture::S_Init();
    InitVisualSystem();
    InitVobSystem();
    // lens flare definitions from "lensflare.yrv", and the lens-flare vobs through them
    zCLensFlareFX::LoadLensFlareScript();
    zCVobLight::LoadLightPresets();
    zCDecal::CreateDecalMeshes();
    // particle presets from the particle script, and the world's effect vobs through them
    zCParticleFX::InitParticleFX();
    zCProgMeshProto::InitProgMeshProto();
}

void zQuellin_ShutDown() {
    zCRenderLightContainer::S_ReleaseVobLightRefs();
    zCProgMeshProto::CleanupProgMeshProto();
    zCParticleFX::CleanupParticleFX();
    zCDecal::CleanupDecals();
    zCVobLight::CleanupVobLight();
    zCLensFlareFX::ReleaseLensFlareScript();
    zCVob::CleanupVobSystem();
    zCVisual::CleanupVisualSystem();
    zCMapDetailTexture::S_Cleanup();
    zrenderMan.CleanupRenderManager();
    if (zresMan) zresMan->PurgeCaches();
    zSound_ShutDown();
    // the screen and its views draw through the renderer
    zcon.DeleteView();
    delete screen;
    screen = nullptr;
    delete zrenderer;
    zrenderer = nullptr;
}

void zQuellin_ShutDown_Fast() {
    zrenderMan.CleanupRenderManager();
}

// The program's hooks and links, installed before the game manager starts.
#include "app/oProgramHooks.h"

#include "app/oGameLink_Program.h"
#include "app/zEngine.h"
#include "app/zEngine_Sound.h"
#include "app/zWin32.h"
#include "engine/base/zoption.h"
#include "engine/base/zstring.h"
#include "engine/camera/zAICamera.h"
#include "engine/effects/zDecal.h"
#include "engine/effects/zLensflare.h"
#include "engine/effects/zParticle.h"
#include "engine/model/zModel.h"
#include "engine/model/zModelImportASC.h"
#include "engine/model/zModelScript.h"
#include "engine/render/zCamera.h"
#include "engine/ui/zMenu.h"
#include "engine/ui/zViewBase.h"
#include "engine/world/zSession.h"
#include "engine/world/zVob.h"
#include "engine/world/zVobLight.h"

namespace {

// The cameras stand where their vobs stand and draw into their views' rectangles.
class tProgramCameraLink : public zCCameraLink {
public:
    zMAT4 GetVobTrafoObjToWorld(const zCVob* vob) override { return vob->GetTrafoObjToWorld(); }
    void MoveVob(zCVob* vob, const zVEC3& delta) override { vob->Move(delta.x, delta.y, delta.z); }
    void SetVobPositionWorld(zCVob* vob, const zVEC3& pos) override { vob->SetPositionWorld(pos); }
    void GetViewport(zCViewBase* view, int& x, int& y, int& width, int& height) override {
        if (view) view->GetViewport(x, y, width, height);
    }
};
tProgramCameraLink s_cameraLink;
oCGameLinkProgram s_gameLink;

// What the engine start-up reaches of the systems built so far: ASCII models and the
// progressive-mesh builder with the visual system, light presets with the vobs, the menus'
// end with the input's shut-down. The demo asks for a window unless told otherwise.
} // namespace

void oProgram_InstallHooks() {
    zCCameraLink::S_SetActive(&s_cameraLink);
    if (!zSTRING(sysCommandLine).Upper().Contains("ZWINDOW")) sysCommandLine += " -zwindow";
    zengineHooks.initVisualSystem = [] {
        zCModelImportASC::S_InstallLoaders();
        zCModelScript::S_InstallLoader();
        // compiled model files are checked against their sources only when asked
        zCModelPrototype::s_autoConvertAnis = zoptions && zoptions->Parm("ZAUTOCONVERTDATA") ? 1 : 0;
    };
    zengineHooks.loadLightPresets = &zCVobLight::LoadLightPresets;
    zengineHooks.menuShutdown = &zCMenu::Shutdown;
    // particle presets from the particle script, and the world's effect vobs through them
    zengineHooks.initParticleFX = &zCParticleFX::InitParticleFX;
    zengineHooks.cleanupParticleFX = &zCParticleFX::CleanupParticleFX;
    zengineHooks.createDecalMeshes = &zCDecal::CreateDecalMeshes;
    zengineHooks.cleanupDecals = &zCDecal::CleanupDecals;
    // lens flare definitions from "lensflare.yrv", and the lens-flare vobs through them
    zengineHooks.loadLensFlareScript = &zCLensFlareFX::LoadLensFlareScript;
    zengineHooks.releaseLensFlareScript = &zCLensFlareFX::ReleaseLensFlareScript;
    // the session's camera AI
    zTSessionHooks session;
    zCAICamera::InstallHooks(session);
    zCSession::S_SetHooks(session);
    zengineHooks.cameraAIGlobalCleanUp = &zCAICamera::GlobalCleanUp;
    // the sound system with the sky's and the models' sounds, and what the game asks of it
    zSound_InstallHooks();
    oCGameLink::S_SetActive(&s_gameLink);
}

// The input start-up: volumes and the option change handlers, the input device and the modal
// loops' access to it, the render toggles ("ZTOGGLE", "ZSET") and the [ENGINE] render switches.
#include "engine/startup/zEngine.h"

#include "engine/startup/zEngine_Sound.h"
#include "engine/window/zWin32.h"
#include "engine/base/zError.h"
#include "engine/base/zTimer.h"
#include "engine/base/zoption.h"
#include "engine/camera/zAICamera.h"
#include "engine/camera/zCSCamera.h"
#include "engine/effects/zParticle.h"
#include "engine/math/zAlgebra.h"
#include "engine/math/zPolygon.h"
#include "engine/mesh/render/zCamera.h"
#include "engine/render/zRenderer.h"
#include "engine/sound/zMusic_DM.h"
#include "engine/world/spatial/zBspTree.h"
#include "engine/ui/zConsole.h"
#include "engine/ui/zinput.h"
#include "engine/ui/zinput_win32.h"
#include "engine/ui/zMenu.h"
#include "engine/ui/zview.h"
#include "engine/world/zWorld.h"

#include <algorithm>
#ifdef KORVAD_FORCECRASH
#include <csignal>
#endif

namespace {

// Limits an option value to 0..1 before it reaches a device: 1.7 becomes 1.0 and -0.2 becomes 0.0.
float Clamp01(float v) {
    return std::clamp(v, 0.0f, 1.0f);
}

// Flips a switch and answers "<what> on" or "<what> off".
void Flip(int& value, const char* what, zSTRING& reply) {
    // Any non-zero value counts as on, so a switch holding 2 goes to 0 first. The reply is built
    // after the change and names the new state.
    value = value ? 0 : 1;
    reply = zSTRING(what) + (value ? " on" : " off");
}

// The time demo through the cutscene cameras of the active camera's world: flips their frame-rate
// averaging and, when it is now on, triggers the camera of that name (else the last one named
// "TIMEDEMO"); returns the reply.
zSTRING TimeDemo(const zSTRING& cameraName) {
    zCCSCamera::evaluateAvgFPS = zCCSCamera::evaluateAvgFPS ? 0 : 1;
    // Every second call ends here with an empty reply: it only switches the averaging off and
    // triggers no camera.
    if (!zCCSCamera::evaluateAvgFPS) return zSTRING();
    zCArray<zCVob*> cameras;
    // The world is reached through the active camera's vob. If a link of that chain is null, the
    // list stays empty and the search below ends in the "not found" reply.
    zCVob* camVob = zCCamera::activeCam ? zCCamera::activeCam->connectedVob : nullptr;
    if (zCWorld* world = camVob ? camVob->GetHomeWorld() : nullptr)
        world->SearchVobListByClass(&zCCSCamera::classDef, cameras);
    zCVob* found = nullptr;
    for (zCVob* c : cameras)
        if (c->GetVobName() == cameraName) {
            found = c;
            break;
        }
    // There is no break here, so among several cameras named "TIMEDEMO" the last one wins, while
    // the search above stops at its first hit.
    if (!found)
        for (zCVob* c : cameras)
            if (c->GetVobName() == "TIMEDEMO") found = c;
    if (!found) return "no timedemo camera found";
    found->OnTrigger(found, found);
    return "timedemo camera triggered";
}

// The modal loops of the views reach the window pump and the input device through these.
void PumpAndPoll() {
    sysEvent();
    // The device is looked up on each call, because it is null after the shutdown and may be
    // replaced by a new start-up.
    if (zinput) zinput->ProcessInputEvents();
}
void Present() {
    if (!zrenderer) return;
    // The frame has to be ended before it is blitted to the screen.
    zrenderer->EndFrame();
    zrenderer->Vid_Blit();
}
std::uint16_t NextKey() {
    // Without a device the answer is 0, the same as in NextChar.
    return zinput ? zinput->GetKey(1, 1) : 0;
}
unsigned char NextChar() {
    return zinput ? zinput->GetChar() : 0;
}

} // namespace

// Runs on a change of "soundVolume". Only the value handed to the sound system is clamped; the
// entry keeps its text.
int zOpt_Sound_ChangeFXVol(zCOptionEntry& entry) {
    const float v = Clamp01(entry.GetValue().ToFloat());
    zSound_SetVolume(v);
    return 1;
}

int zOpt_Sound_ChangeMusicVol(zCOptionEntry& entry) {
    const float v = Clamp01(entry.GetValue().ToFloat());
    zMusic_SetVolume(v);
    return 1;
}

// Shared by the brightness, contrast and gamma entries. It ignores which one changed and reads all
// three again, since the renderer takes them in a single call; an absent entry counts as 0.5.
int zOpt_Video_ChangeVidOptions(zCOptionEntry&) {
    if (!zoptions) return 1;
    const float brightness = Clamp01(zoptions->ReadReal(zOPT_SEC_VIDEO, "zVidBrightness", 0.5f));
    const float contrast = Clamp01(zoptions->ReadReal(zOPT_SEC_VIDEO, "zVidContrast", 0.5f));
    const float gamma = Clamp01(zoptions->ReadReal(zOPT_SEC_VIDEO, "zVidGamma", 0.5f));
    // The parameters run gamma, contrast, brightness, the reverse of the order in which they are
    // read above.
    if (zrenderer) zrenderer->Vid_SetGammaCorrection(gamma, contrast, brightness);
    return 1;
}

int zOpt_ToggleJoy(zCOptionEntry&) {
    return 1;
}

// Returns 1 when the line was handled, and 0 when it was not, which includes a ZTOGGLE with an
// unknown second word.
int zVardel_EvalFunc(const zSTRING& command, zSTRING& reply) {
    zSTRING line = command;
    // The words below are compared with upper-case literals, so the copy is raised first and
    // "ztoggle envmap" matches too.
    line.Upper();
    const zSTRING sep(" "), skip(zSTR_SKIP);
    const zSTRING w1 = line.PickWord(1, sep, skip);
    const zSTRING w2 = line.PickWord(2, sep, skip);
    const zSTRING w3 = line.PickWord(3, sep, skip);
    if (w1 == "ZTOGGLE") {
        // Flip returns nothing; the comma runs it first and then makes 1 the result of the return.
        if (w2 == "RENDERORDER") return Flip(zCWorld::s_bAlternateRenderOrder, "alternate", reply), 1;
        if (w2 == "ENVMAP") return Flip(zCWorld::s_bEnvMappingEnabled, "env", reply), 1;
        if (w2 == "AMBIENTVOBS") return Flip(zCWorld::s_bAmbientVobsEnabled, "ambient vobs", reply), 1;
        if (w2 == "AMBIENTPFX") return Flip(zCParticleFX::s_bAmbientPFXEnabled, "ambient pfx", reply), 1;
        if (w2 == "RENDERPORTALS") return Flip(zCBspTree::s_renderAllPortals, "render all portals", reply), 1;
        if (w2 == "FLUSHONAMBIENTCOL") {
            if (zrenderer) {
                zrenderer->SetSyncOnAmbientCol(zrenderer->GetSyncOnAmbientCol() ? 0 : 1);
                // The state is read back from the renderer, so the reply shows what it really
                // holds after the call.
                reply = zrenderer->GetSyncOnAmbientCol() ? "sync on" : "sync off";
            }
            return 1;
        }
        if (w2 == "SHOWSPLINES") {
            zCCSCamera::draw = zCCSCamera::draw ? 0 : 1;
            return 1;
        }
        if (w2 == "TIMEDEMO") {
            // "ZTOGGLE TIMEDEMO 3" looks for TIMEDEMO_3. A missing number, 0 or a negative one
            // gives TIMEDEMO_1.
            const int n = w3.IsEmpty() ? 1 : std::max(1, static_cast<int>(w3.ToInt()));
            reply = TimeDemo("TIMEDEMO_" + zSTRING(n));
            return 1;
        }
        return 0;
    }
    if (w1 == "ZSET" && w2 == "NEARCLIPZ") {
        // A negative distance is raised to 0.
        const float z = std::max(0.0f, w3.ToFloat());
        if (zCCamera* cam = zCCamera::activeCam) {
            cam->nearClipZ = z;
            // The projection depends on the near plane, so it is rebuilt after the new distance is
            // stored.
            cam->UpdateProjectionMatrix();
        }
        reply = "set new znear value";
        return 1;
    }
#ifdef KORVAD_FORCECRASH
    if (w1 == "FORCECRASH") std::raise(SIGSEGV); // ends through the crash report
#endif
    return 0;
}

// Needs zoptions to exist already, as it is used here without a check; zInitOptions creates it.
void zVardel_StartUp(HWND* window) {
    zoptions->InsertChangeHandler(zOPT_SEC_SOUND, "soundVolume", &zOpt_Sound_ChangeFXVol);
    zoptions->InsertChangeHandler(zOPT_SEC_SOUND, "musicVolume", &zOpt_Sound_ChangeMusicVol);
    zoptions->InsertChangeHandler(zOPT_SEC_VIDEO, "zVidBrightness", &zOpt_Video_ChangeVidOptions);
    zoptions->InsertChangeHandler(zOPT_SEC_VIDEO, "zVidContrast", &zOpt_Video_ChangeVidOptions);
    zoptions->InsertChangeHandler(zOPT_SEC_VIDEO, "zVidGamma", &zOpt_Video_ChangeVidOptions);
    // Reading with a default and writing the result back leaves both volumes present in the
    // options: a missing "soundVolume" becomes 1.0 and a missing "musicVolume" 0.9, while existing
    // values stay.
    zoptions->WriteReal(zOPT_SEC_SOUND, "soundVolume",
                        zoptions->ReadReal(zOPT_SEC_SOUND, "soundVolume", 1.0f));
    zoptions->WriteReal(zOPT_SEC_SOUND, "musicVolume",
                        zoptions->ReadReal(zOPT_SEC_SOUND, "musicVolume", 0.9f));

    // Deleting a null pointer does nothing, so this serves the first start as well as a repeated
    // one.
    delete zinput;
    zinput = new zCInput_Win32(window);
    zTViewInputHooks& io = zCView::s_inputHooks;
    io.pump = &PumpAndPoll;
    io.idle = &sysIdle;
    io.present = &Present;
    io.getKey = &NextKey;
    io.getChar = &NextChar;

    // These entries carry the name and help text; the matching is done in zVardel_EvalFunc, so a
    // new command needs a branch there as well.
    zcon.Register("ZTOGGLE SHOWSPLINES", "Toggles camera splines ");
    zcon.Register("ZTOGGLE TIMEDEMO", "Toggles a time demo with avg FPS Rate");
    zcon.Register("ZTOGGLE RENDERORDER", "Renders Sky last (possible better z buffer performance)");
    zcon.Register("ZTOGGLE ENVMAP", "Toggled rendering of environmental fx");
    zcon.Register("ZTOGGLE AMBIENTVOBS", "Toggles rendering of ambient vobs");
    zcon.Register("ZTOGGLE AMBIENTPFX", "Toggles rendering of ambient pfx");
    zcon.Register("ZTOGGLE RENDERPORTALS", "Toggles rendering of all portals (edrin only)");
    zcon.Register("ZSET NEARCLIPZ", "sets the value for the near clipping plane");
    zcon.Register("ZTOGGLE FLUSHONAMBIENTCOL", "toggles flushing the renderer on a ambientcol change");
    zcon.AddEvalFunc(&zVardel_EvalFunc);

    zCFFT::S_Init();
    zCPolygon::S_InitMorph();

    // The present limit serves as the default, so an absent "zMaxFPS" changes nothing.
    zCTimer::S_SetMaxFPS(static_cast<int>(
        zoptions->ReadDWord(zOPT_SEC_ENGINE, "zMaxFPS", static_cast<std::uint32_t>(zCTimer::S_GetMaxFPS()))));
    zCParticleFX::s_bAmbientPFXEnabled = zoptions->ReadBool(zOPT_SEC_ENGINE, "zAmbientPFXEnabled", 1);
    zCWorld::s_bAmbientVobsEnabled = zoptions->ReadBool(zOPT_SEC_ENGINE, "zAmbientVobsEnabled", 1);
    zCWorld::s_bEnvMappingEnabled = zoptions->ReadBool(zOPT_SEC_ENGINE, "zEnvMappingEnabled", 1);
    // The option is stored inverted: "zSkyRenderFirst" 1, also the default, gives alternate order
    // 0.
    zCWorld::s_bAlternateRenderOrder = zoptions->ReadBool(zOPT_SEC_ENGINE, "zSkyRenderFirst", 1) ? 0 : 1;
    // Takes the limit set above over into the global timer, so it must follow S_SetMaxFPS.
    ztimer.SetMaxFPS(zCTimer::S_GetMaxFPS());
}

// Music and menus are shut down while the input device and the view hooks still exist; the fast
// path then removes those.
void zVardel_ShutDown() {
    zMusic_Clear();
    zCMenu::Shutdown();
    zVardel_ShutDown_Fast();
    zCAICamera::GlobalCleanUp();
}

void zVardel_ShutDown_Fast() {
    // The hooks are reset before the device goes, so the views no longer call into it.
    zCView::s_inputHooks = zTViewInputHooks();
    delete zinput;
    // With the pointer cleared, a second shutdown deletes nothing and PumpAndPoll skips the
    // device.
    zinput = nullptr;
}

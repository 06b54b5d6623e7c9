// The input start-up: volumes and the option change handlers, the input device and the modal
// loops' access to it, the render toggles ("ZTOGGLE", "ZSET") and the [ENGINE] render switches.
#include "app/zEngine.h"

#include "app/zWin32.h"
#include "engine/base/zError.h"
#include "engine/base/zTimer.h"
#include "engine/base/zoption.h"
#include "engine/math/zAlgebra.h"
#include "engine/math/zPolygon.h"
#include "engine/render/zCamera.h"
#include "engine/render/zRenderer.h"
#include "engine/ui/zConsole.h"
#include "engine/ui/zinput.h"
#include "engine/ui/zinput_win32.h"
#include "engine/ui/zview.h"

#include <algorithm>
#ifdef KORVAD_FORCECRASH
#include <csignal>
#endif

namespace {

// Sets an installed switch; nothing for one that is not.
void SetSwitch(int* hooked, int value) {
    if (hooked) *hooked = value;
}

// Keeps a setting within 0..1: 1.7 becomes 1, -0.2 becomes 0, and 0.4 passes unchanged.
float Clamp01(float v) {
    return std::clamp(v, 0.0f, 1.0f);
}

// Flips a switch and answers "<what> on" or "<what> off"; false for one not installed.
bool Flip(int* value, const char* what, zSTRING& reply) {
    // A null pointer means that nobody installed the switch. The reply then stays as it was, and
    // the console function passes the false on as 0.
    if (!value) return false;
    *value = *value ? 0 : 1;
    reply = zSTRING(what) + (*value ? " on" : " off");
    return true;
}

// The modal loops of the views reach the window pump and the input device through these.
void PumpAndPoll() {
    sysEvent();
    // The device is missing before zVardel_StartUp makes it and again after zVardel_ShutDown_Fast;
    // the window messages are still pumped then.
    if (zinput) zinput->ProcessInputEvents();
}
void Present() {
    if (!zrenderer) return;
    zrenderer->EndFrame();
    zrenderer->Vid_Blit();
}
std::uint16_t NextKey() {
    // With no device the answer is 0, the same as for no key, so a waiting view loop needs no test
    // of its own.
    return zinput ? zinput->GetKey(1, 1) : 0;
}
unsigned char NextChar() {
    return zinput ? zinput->GetChar() : 0;
}

} // namespace

// Takes the new value from the entry itself, limits it and hands it to the sound hook. Without a
// hook the change is still accepted with 1.
int zOpt_Sound_ChangeFXVol(zCOptionEntry& entry) {
    const float v = Clamp01(entry.GetValue().ToFloat());
    if (zengineHooks.setSoundVolume) zengineHooks.setSoundVolume(v);
    return 1;
}

int zOpt_Sound_ChangeMusicVol(zCOptionEntry& entry) {
    const float v = Clamp01(entry.GetValue().ToFloat());
    if (zengineHooks.setMusicVolume) zengineHooks.setMusicVolume(v);
    return 1;
}

// One handler serves brightness, contrast and gamma. It ignores the entry it is given and reads
// all three again, because the renderer takes them in a single call.
int zOpt_Video_ChangeVidOptions(zCOptionEntry&) {
    if (!zoptions) return 1;
    const float brightness = Clamp01(zoptions->ReadReal(zOPT_SEC_VIDEO, "zVidBrightness", 0.5f));
    const float contrast = Clamp01(zoptions->ReadReal(zOPT_SEC_VIDEO, "zVidContrast", 0.5f));
    const float gamma = Clamp01(zoptions->ReadReal(zOPT_SEC_VIDEO, "zVidGamma", 0.5f));
    if (zrenderer) zrenderer->Vid_SetGammaCorrection(gamma, contrast, brightness);
    return 1;
}

int zOpt_ToggleJoy(zCOptionEntry&) {
    return 1;
}

// Answers 1 for a command it handled and 0 for one it did not. "ztoggle envmap" is upper-cased,
// splits into ZTOGGLE and ENVMAP, flips the switch from 1 to 0, replies "env off" and returns 1.
int zVardel_EvalFunc(const zSTRING& command, zSTRING& reply) {
    zSTRING line = command;
    line.Upper();
    const zSTRING sep(" "), skip(zSTR_SKIP);
    const zSTRING w1 = line.PickWord(1, sep, skip);
    const zSTRING w2 = line.PickWord(2, sep, skip);
    const zSTRING w3 = line.PickWord(3, sep, skip);
    if (w1 == "ZTOGGLE") {
        const zTEngineHooks& h = zengineHooks;
        if (w2 == "RENDERORDER") return Flip(h.alternateRenderOrder, "alternate", reply) ? 1 : 0;
        if (w2 == "ENVMAP") return Flip(h.envMappingEnabled, "env", reply) ? 1 : 0;
        if (w2 == "AMBIENTVOBS") return Flip(h.ambientVobsEnabled, "ambient vobs", reply) ? 1 : 0;
        if (w2 == "AMBIENTPFX") return Flip(h.ambientPFXEnabled, "ambient pfx", reply) ? 1 : 0;
        if (w2 == "RENDERPORTALS") return Flip(h.renderAllPortals, "render all portals", reply) ? 1 : 0;
        if (w2 == "FLUSHONAMBIENTCOL") {
            if (zrenderer) {
                zrenderer->SetSyncOnAmbientCol(zrenderer->GetSyncOnAmbientCol() ? 0 : 1);
                // Asks the renderer again after the change, so the reply tells the state it really
                // holds.
                reply = zrenderer->GetSyncOnAmbientCol() ? "sync on" : "sync off";
            }
            return 1;
        }
        if (w2 == "SHOWSPLINES") {
            if (!h.cameraSplinesDrawn) return 0;
            *h.cameraSplinesDrawn = *h.cameraSplinesDrawn ? 0 : 1;
            return 1;
        }
        if (w2 == "TIMEDEMO") {
            if (!h.timeDemo) return 0;
            // The third word is the number of the demo and is at least 1: no word gives
            // "TIMEDEMO_1", "3" gives "TIMEDEMO_3", and "0" gives "TIMEDEMO_1" again.
            const int n = w3.IsEmpty() ? 1 : std::max(1, static_cast<int>(w3.ToInt()));
            reply = h.timeDemo("TIMEDEMO_" + zSTRING(n));
            return 1;
        }
        return 0;
    }
    if (w1 == "ZSET" && w2 == "NEARCLIPZ") {
        const float z = std::max(0.0f, w3.ToFloat());
        if (zCCamera* cam = zCCamera::activeCam) {
            cam->nearClipZ = z;
            // The projection depends on the near plane, so the matrix is rebuilt after the new
            // distance is stored.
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

// Needs zoptions to exist, and the engine hooks to be installed already if the [ENGINE] switches
// are to reach their targets.
void zVardel_StartUp(HWND* window) {
    zoptions->InsertChangeHandler(zOPT_SEC_SOUND, "soundVolume", &zOpt_Sound_ChangeFXVol);
    zoptions->InsertChangeHandler(zOPT_SEC_SOUND, "musicVolume", &zOpt_Sound_ChangeMusicVol);
    zoptions->InsertChangeHandler(zOPT_SEC_VIDEO, "zVidBrightness", &zOpt_Video_ChangeVidOptions);
    zoptions->InsertChangeHandler(zOPT_SEC_VIDEO, "zVidContrast", &zOpt_Video_ChangeVidOptions);
    zoptions->InsertChangeHandler(zOPT_SEC_VIDEO, "zVidGamma", &zOpt_Video_ChangeVidOptions);
    // Reading with a default and writing the result back gives the entry a value even when the
    // user set none.
    zoptions->WriteReal(zOPT_SEC_SOUND, "soundVolume",
                        zoptions->ReadReal(zOPT_SEC_SOUND, "soundVolume", 1.0f));
    zoptions->WriteReal(zOPT_SEC_SOUND, "musicVolume",
                        zoptions->ReadReal(zOPT_SEC_SOUND, "musicVolume", 0.9f));

    // A repeated start-up replaces the device instead of leaking the earlier one; deleting null
    // does nothing.
    delete zinput;
    zinput = new zCInput_Win32(window);
    // A reference, so the assignments below change the views' shared table itself. The functions
    // look up zinput and zrenderer at each call and so follow a replaced device.
    zTViewInputHooks& io = zCView::s_inputHooks;
    io.pump = &PumpAndPoll;
    io.idle = &sysIdle;
    io.present = &Present;
    io.getKey = &NextKey;
    io.getChar = &NextChar;

    // The names registered here must match the words zVardel_EvalFunc compares; a new command
    // needs both.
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

    // The present limit is the default, so a missing zMaxFPS leaves it unchanged.
    zCTimer::S_SetMaxFPS(static_cast<int>(
        zoptions->ReadDWord(zOPT_SEC_ENGINE, "zMaxFPS", static_cast<std::uint32_t>(zCTimer::S_GetMaxFPS()))));
    SetSwitch(zengineHooks.ambientPFXEnabled, zoptions->ReadBool(zOPT_SEC_ENGINE, "zAmbientPFXEnabled", 1));
    SetSwitch(zengineHooks.ambientVobsEnabled, zoptions->ReadBool(zOPT_SEC_ENGINE, "zAmbientVobsEnabled", 1));
    SetSwitch(zengineHooks.envMappingEnabled, zoptions->ReadBool(zOPT_SEC_ENGINE, "zEnvMappingEnabled", 1));
    // The option has the opposite sense of the switch: zSkyRenderFirst 1 stores 0, and 0 stores 1.
    SetSwitch(zengineHooks.alternateRenderOrder,
              zoptions->ReadBool(zOPT_SEC_ENGINE, "zSkyRenderFirst", 1) ? 0 : 1);
    // Runs after the static limit is set, since it copies that limit into the global timer.
    ztimer.SetMaxFPS(zCTimer::S_GetMaxFPS());
}

void zVardel_ShutDown() {
    if (zengineHooks.clearMusic) zengineHooks.clearMusic();
    if (zengineHooks.menuShutdown) zengineHooks.menuShutdown();
    zVardel_ShutDown_Fast();
    if (zengineHooks.cameraAIGlobalCleanUp) zengineHooks.cameraAIGlobalCleanUp();
}

void zVardel_ShutDown_Fast() {
    // The views lose their way to the device before it is deleted.
    zCView::s_inputHooks = zTViewInputHooks();
    delete zinput;
    // The null matters: the input functions above test for it, and a later start-up deletes
    // whatever zinput points to.
    zinput = nullptr;
}

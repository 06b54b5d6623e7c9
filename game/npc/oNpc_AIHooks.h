#pragma once
// What the character AI (state machine, perception, the state and conversation handlers, the
// human AI's frame) reaches of subsystems that are not built yet. A null entry answers as a
// program without that subsystem: nothing is sensed, played, shown or stopped. Each table is
// filled by the work that builds its entries; tests fill them with fixtures. Main thread only.

#include "engine/base/zstring.h"

class zCAICamera;
class zCCutscene;
class zCView;
class zCVob;
class zCWorld;
class oCNpc;
class oCVisualFX;

// Character operations of the later character work.
struct oTNpcAIHooks {
    // Empties the message queue and calms the animation controller.
    void (*clearEM)(oCNpc* npc) = nullptr;
};

// The game session, the cutscene player and manager, the dialogue's information and voice-line
// managers, the visual effects and the spawn manager.
struct oTNpcSceneHooks {
    // ---- the game session ----
    // One of the session's six text views (0 the screen, 1 conversation, 2 ambient, 3 cinema,
    // 5 noise), or null.
    zCView* (*getTextView)(int index) = nullptr;
    // The session's camera AI, or null.
    zCAICamera* (*getCameraAI)() = nullptr;
    // oCGame::s_fUseSpeechReverb and oCGame::s_bUseOldControls.
    float (*speechReverb)() = nullptr;
    int (*useOldControls)() = nullptr;
    // The spawn manager removes a far character from the world now; true when it did.
    bool (*checkRemoveNpc)(oCNpc* npc) = nullptr;

    // ---- the world's cutscene player ----
    // It plays a global cutscene.
    bool (*playingGlobalCutscene)(zCWorld* world) = nullptr;
    // Starts an output unit / a cutscene with the vob: the running context or null.
    zCCutscene* (*startOutputUnit)(zCWorld* world, int unit, zCVob* who) = nullptr;
    zCCutscene* (*startCutscene)(zCWorld* world, const zSTRING& name, zCVob* who) = nullptr;
    // The context it started for the vob, or null.
    zCCutscene* (*getStartedCutscene)(zCWorld* world, zCVob* who) = nullptr;
    // The context is that cutscene (AreU); its loop setting (ReplayCutscene).
    bool (*isCutsceneNamed)(zCCutscene* cs, const zSTRING& name) = nullptr;
    int (*replayCutscene)(zCCutscene* cs) = nullptr;
    // Makes the output unit's context for the vob and gives the name and text of its last
    // spoken-line message (EV_PLAYANISOUND), then lets the context go; false when none is made.
    bool (*outputUnitLine)(zCWorld* world, int unit, zCVob* who, zSTRING& name, zSTRING& text) = nullptr;
    // Stops the vob's output units; how many.
    int (*stopAllOutputUnits)(zCWorld* world, zCVob* who) = nullptr;

    // ---- the cutscene manager ----
    // The output unit's number, -1 when unknown / whether the number exists.
    int (*libValidateOU)(const zSTRING& name) = nullptr;
    bool (*libValidateOUNumber)(int unit) = nullptr;
    // A standard voice line played as an overlay: running mark, start and stop.
    bool (*libIsSvmModuleRunning)(int unit) = nullptr;
    void (*libSvmModuleStart)(int unit) = nullptr;
    void (*libSvmModuleStop)(int unit) = nullptr;
    // The cutscene's history entry has the flag (1 playing, 2 played).
    bool (*poolHasFlags)(const zSTRING& cutscene, int flag) = nullptr;

    // ---- dialogue ----
    // The output unit of a standard voice line for a voice, -1 when none.
    int (*svmGetOU)(const zSTRING& name, int voice) = nullptr;
    // The information manager: a dialogue with the character, one step, its end.
    void (*infoSetNpc)(oCNpc* npc) = nullptr;
    void (*infoUpdate)() = nullptr;
    void (*infoExit)() = nullptr;

    // ---- visual effects ----
    // A new effect started at origin towards target (level 1, no damage, no projectile) with
    // one reference for the caller, or null.
    oCVisualFX* (*createAndPlayFX)(const zSTRING& name, zCVob* origin, zCVob* target) = nullptr;
};

extern oTNpcAIHooks oNpcAIHooks;
extern oTNpcSceneHooks oNpcSceneHooks;

// 1 while a quiet-sound perception is being sent: StopRunningOU leaves spoken lines alone then.
extern int g_bDontKillOUSound;

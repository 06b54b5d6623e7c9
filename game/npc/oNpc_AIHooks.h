#pragma once
// What the character AI (state machine, perception, the state and conversation handlers, the
// human AI's frame) reaches of subsystems that are not built yet. A null entry answers as a
// program without that subsystem: nothing is sensed, played, shown or stopped. Each table is
// filled by the work that builds its entries; tests fill them with fixtures. Main thread only.

#include "engine/base/zstring.h"

class zCVob;
class oCNpc;
class oCVisualFX;

// Character operations of the later character work (detection, interruption, the talking glue,
// the message queue and voices, unconsciousness, following, the state display).
struct oTNpcAIHooks {
    // Whether the character senses the vob (sight, smell).
    int (*canSense)(oCNpc* npc, zCVob* vob) = nullptr;
    // Breaks off everything the character does.
    void (*interrupt)(oCNpc* npc, int keepMobInModifierStates, int stopSpell) = nullptr;
    // Empties the message queue and calms the animation controller.
    void (*clearEM)(oCNpc* npc) = nullptr;
    // Each becomes the other's partner / the partner is forgotten.
    void (*startTalkingWith)(oCNpc* npc, oCNpc* other) = nullptr;
    void (*stopTalkingWith)(oCNpc* npc) = nullptr;
    // Stops every sound of the character's voice list.
    void (*stopAllVoices)(oCNpc* npc) = nullptr;
    // The per-step check of an unconscious character (ZS_UNCONSCIOUS).
    void (*checkUnconscious)(oCNpc* npc) = nullptr;
    // Follows the character's target (ZS_FOLLOW).
    void (*follow)(oCNpc* npc) = nullptr;
    // The AI state as debug text at a virtual screen position.
    void (*showState)(oCNpc* npc, int x, int y) = nullptr;
};

// What the characters reach of the spawn manager.
struct oTNpcSceneHooks {
    // The spawn manager removes a far character from the world now; true when it did.
    bool (*checkRemoveNpc)(oCNpc* npc) = nullptr;
};

extern oTNpcAIHooks oNpcAIHooks;
extern oTNpcSceneHooks oNpcSceneHooks;

// 1 while a quiet-sound perception is being sent: StopRunningOU leaves spoken lines alone then.
extern int g_bDontKillOUSound;

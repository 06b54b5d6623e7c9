#pragma once
// What the character AI (state machine, perception, the state and conversation handlers, the
// human AI's frame) reaches of subsystems that are not built yet. A null entry answers as a
// program without that subsystem: nothing is sensed, played, shown or stopped. Each table is
// filled by the work that builds its entries; tests fill them with fixtures. Main thread only.

#include "engine/base/zstring.h"

class zCVob;
class oCNpc;
class oCVisualFX;

// Character operations of the later character work.
struct oTNpcAIHooks {
    // Empties the message queue and calms the animation controller.
    void (*clearEM)(oCNpc* npc) = nullptr;
};

extern oTNpcAIHooks oNpcAIHooks;

// 1 while a quiet-sound perception is being sent: StopRunningOU leaves spoken lines alone then.
extern int g_bDontKillOUSound;

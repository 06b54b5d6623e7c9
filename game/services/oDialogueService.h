#pragma once
// The dialogue as the lower game libraries call it: the session's dialogue views, the voice
// lines and the information manager that runs a conversation with the hero. The base answers
// "absent": no view, no voice line, no dialogue (it has always finished).

#include "engine/base/zstring.h"
#include "game/services/oServices.h"

class zCView;
class oCNpc;

class oCDialogueService {
public:
    virtual ~oCDialogueService() = default;

    // One of the session's text views (0 the screen, 1 conversation, 2 ambient, 3 cinema,
    // 5 noise), or null.
    virtual zCView* GetTextView(int /*index*/) { return nullptr; }
    // The output unit of a standard voice line for a voice, -1 when none.
    virtual int SvmGetOU(const zSTRING& /*name*/, int /*voice*/) { return -1; }

    // ---- the information manager ----
    // A dialogue with the character, one step, its end.
    virtual void InfoSetNpc(oCNpc* /*npc*/) {}
    virtual void InfoUpdate() {}
    virtual void InfoExit() {}
    // No dialogue runs.
    virtual bool InfoManagerHasFinished() { return true; }
};

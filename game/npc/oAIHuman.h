#pragma once
// The human AI oCAIHuman in its narrow form: what the character code calls of it, over the
// human animation controller. The player's control and the per-frame driver come with the
// human AI's own work, which replaces this class. Main thread only.

#include "game/control/oAniCtrl_Human.h"

class oCAIHuman : public oCAniCtrl_Human {
    zCLASS_DECLARATION(oCAIHuman)
public:
    oCAIHuman() = default;

    // The character's collision ignores the vob, or stops ignoring it.
    virtual void AddIgnoreCD(zCVob* vob) { (void)vob; }
    virtual void SubIgnoreCD(zCVob* vob) { (void)vob; }
};

// The AI of a character that is only to stand on the ground (no controller, no script AI).
class oCAIHuman_Stand : public zCAIBase {
    zCLASS_DECLARATION(oCAIHuman_Stand)
public:
    oCAIHuman_Stand() = default;
    explicit oCAIHuman_Stand(zCVob*) {}
    void DoAI(zCVob*, int& vobDeleted) override { vobDeleted = 0; }
};

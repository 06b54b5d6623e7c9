#pragma once
// The program's game link: what of oCGameLink the built subsystems answer. The rest keeps the
// base answers until the game session and its subsystems are built. Main thread only.
#include "app/oGameLink.h"

class oCGameLinkProgram : public oCGameLink {
public:
    // zsound's StopAllSounds.
    void StopAllSounds() override;
    // The effect of that name (a wave file or a script instance) played once in 2D.
    void PlaySound2D(const zSTRING& name) override;
};

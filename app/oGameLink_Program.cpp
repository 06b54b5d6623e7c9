/*
 * Passes the shell's sound requests to the global zsound, and does nothing while no sound system
 * exists.
 */
#include "app/oGameLink_Program.h"

#include "engine/sound/zSound.h"

void oCGameLinkProgram::StopAllSounds() {
    if (zsound) zsound->StopAllSounds();
}

void oCGameLinkProgram::PlaySound2D(const zSTRING& name) {
    if (!zsound || name.IsEmpty()) return;
    zCSoundFX* sfx = zsound->LoadSoundFX(name);
    if (!sfx) return;
    zsound->PlaySound(sfx, 0);
    sfx->Release();
}

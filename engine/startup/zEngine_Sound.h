#pragma once
// The engine start-up's sound module: the sound system `zsound` (the sound-library system, or
// the silent one with "ZNOSOUND" or [SOUND] soundEnabled 0), the silent music system with
// "ZNOMUSIC", the master volume, and the link through which the models' sound events play.
// The engine's start-up and shut-down run it; the program links the models to it
// (zProgram_InstallHooks). Main thread only.
#include "engine/sound/base/zSound.h"

class zCVob;
class zCModelAniEvent;

// Creates zsound, zmusic (the silent one with "ZNOMUSIC"; disabled while musicOn is 0) and
// zsndMan when there are none.
void zSound_StartUp(int musicOn, int soundOn);
// Releases the effects the models' link holds, deletes zsndMan, zmusic and zsound.
void zSound_ShutDown();
// The master volume 0..1.
void zSound_SetVolume(float volume);
// zTModelEventLink.playSound: a model event's effect in 3D at the vob (ground sounds by the
// material index); -1 when nothing plays.
zTSoundHandle zSound_PlayModelEvent(const zCModelAniEvent& event, int index, zCVob* vob, int slot,
                                    float radius);

#pragma once
// The engine start-up's sound module: the sound system `zsound` (the sound-library system, or
// the silent one with "ZNOSOUND" or [SOUND] soundEnabled 0), the silent music system with
// "ZNOMUSIC", the master volume, and the links through which the sky and the models' sound
// events play. The program installs them (zProgram_InstallHooks). Main thread only.
#include "engine/sound/zSound.h"

class zCSkySoundLink;
class zCVob;
struct zCModelAniEvent;

// zengineHooks.startSound: creates zsound, zmusic (the silent one with "ZNOMUSIC"; disabled
// while musicOn is 0) and zsndMan when there are none.
void zSound_StartUp(int musicOn, int soundOn);
// zengineHooks.shutDownSound: releases the effects the links hold, deletes zsndMan, zmusic and
// zsound.
void zSound_ShutDown();
// zengineHooks.setSoundVolume: the master volume 0..1.
void zSound_SetVolume(float volume);
// The sky's link into zsound (weather, thunder, global occlusion); static, never null.
zCSkySoundLink* zSound_GetSkyLink();
// zTModelEventLink.playSound: a model event's effect in 3D at the vob (ground sounds by the
// material index); -1 when nothing plays.
zTSoundHandle zSound_PlayModelEvent(const zCModelAniEvent& event, int index, zCVob* vob, int slot,
                                    float radius);

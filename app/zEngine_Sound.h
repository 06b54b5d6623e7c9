#pragma once
// The engine start-up's sound module: the sound system `zsound` (the sound-library system, or
// the silent one with "ZNOSOUND" or [SOUND] soundEnabled 0), the silent music system with
// "ZNOMUSIC", the master volume, and the links through which the sky and the models' sound
// events play. Main thread only.

// Fills zengineHooks.startSound, shutDownSound and setSoundVolume, the sky's sound link and the
// models' sound-event link.
void zSound_InstallHooks();
// zengineHooks.startSound: creates zsound (and zmusic with "ZNOMUSIC") when there is none.
void zSound_StartUp(int musicOn, int soundOn);
// zengineHooks.shutDownSound: releases the effects the links hold, deletes zsound and zmusic.
void zSound_ShutDown();
// zengineHooks.setSoundVolume: the master volume 0..1.
void zSound_SetVolume(float volume);

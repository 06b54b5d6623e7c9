/*
 * Holds the global music system pointer and the switch that disables music.
 */
#include "engine/sound/base/zMusic.h"

zCMusicSystem* zmusic = nullptr;
int zCMusicSystem::s_musicSystemDisabled = 0;

void zCMusicSystem::DisableMusicSystem(int disable) {
    s_musicSystemDisabled = disable;
    if (disable && zmusic) zmusic->Stop();
}

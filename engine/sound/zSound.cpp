/*
 * Holds the two global sound pointers, initially null, and registers the effect class.
 */
#include "engine/sound/zSound.h"

zCLASS_DEFINITION(zCSoundFX, zCResource, 0, 0);

zCSoundSystem* zsound = nullptr;
zCSoundManager* zsndMan = nullptr;

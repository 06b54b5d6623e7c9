#include "engine/sound/zSound.h"

zCLASS_DEFINITION_ABSTRACT(zCSoundFX, zCObject, 0, 0);

zCSoundSystem* zsound = nullptr;
zCSoundManager* zsndMan = nullptr;

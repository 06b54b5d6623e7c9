#include "engine/sound/zSound.h"

zCSoundSystem* zsound = nullptr;
zCSoundManager* zsndMan = nullptr;

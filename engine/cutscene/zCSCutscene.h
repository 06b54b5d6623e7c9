#pragma once
// zCCutscene as the world sees it: a reference-counted object that owns the vobs it takes
// over. The cutscene library derives the real class; the event manager only holds a counted
// reference to the one that owns its host. Main thread only.

#include "engine/base/zObject.h"

class zCCutscene : public zCObject {
public:
    zCCutscene() = default;
    ~zCCutscene() override = default;
};

#pragma once
// The visual effects as the lower game libraries call it: the characters start effects by name
// (the focus highlight among them), the damage road puts its effect on the victim. The base
// answers "absent": no effect.

#include "engine/base/zstring.h"
#include "game/services/oServices.h"

class oCVisualFX;
class zCVob;

class oCEffectService {
public:
    virtual ~oCEffectService() = default;

    // A new effect started from origin at target and cast: one reference for the caller, or null.
    virtual oCVisualFX* CreateAndPlay(const zSTRING& /*name*/, zCVob* /*origin*/, zCVob* /*target*/, int /*level*/,
                                      float /*damage*/, int /*damageType*/, int /*isProjectile*/) {
        return nullptr;
    }
    // A new effect placed at the victim, in its world, and initialised there with the inflictor,
    // not cast: one reference for the caller, or null.
    virtual oCVisualFX* CreateOnVictim(const zSTRING& /*name*/, zCVob* /*victim*/, zCVob* /*inflictor*/,
                                       int /*level*/, float /*damage*/, int /*damageTypes*/, int /*spellType*/) {
        return nullptr;
    }
};

#pragma once
// The visual effects as the lower game libraries call it: the characters start effects by name,
// the damage road puts its effect on the victim, the game objects draw the hero's focus highlight
// and their debug lines. The base answers "absent": no effect, no focus, nothing highlighted, no
// line.

#include "engine/base/zstring.h"
#include "game/services/oServices.h"

class oCVisualFX;
class zCVob;

class oCEffectService {
public:
    virtual ~oCEffectService() = default;

    // ---- effects by name ----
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

    // ---- the focus highlight and the debug text of the game objects ----
    // The hero's focus object; null without a hero or while he is dead or unconscious.
    virtual zCVob* HeroFocus() { return nullptr; }
    // Whether the focused object is highlighted this frame (the character, mob and option rules).
    virtual bool IsFocusHighlighted(zCVob* /*focus*/) { return false; }
    // The state line of an interactive object's debug text; empty for other objects.
    virtual zSTRING MobDebugLine(zCVob* /*vob*/) { return zSTRING(); }
};

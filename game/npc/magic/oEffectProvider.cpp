/*
 * Forwards both calls of the effects service unchanged to the static creators of oCVisualFX, so
 * users of oCEffectService need not include that class; it keeps no state, and the returned effect
 * is whatever the creator hands back.
 */
#include "game/npc/magic/oEffectProvider.h"

#include "game/npc/magic/oVisFX.h"

oCVisualFX* oCEffectProvider::CreateAndPlay(const zSTRING& name, zCVob* origin, zCVob* target, int level,
                                            float damage, int damageType, int isProjectile) {
    return oCVisualFX::CreateAndPlay(name, origin, target, level, damage, damageType, isProjectile);
}

oCVisualFX* oCEffectProvider::CreateOnVictim(const zSTRING& name, zCVob* victim, zCVob* inflictor, int level,
                                             float damage, int damageTypes, int spellType) {
    return oCVisualFX::CreateOnVictim(name, victim, inflictor, level, damage, damageTypes, spellType);
}

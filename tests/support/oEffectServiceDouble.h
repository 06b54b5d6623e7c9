/*
 * Stands in for the effects provider from construction to destruction and lets a test decide which
 * oCVisualFX a request yields. Both creation calls return the function's pointer unchanged, null
 * included, and go to the base only when no function is set. The double keeps no record of the
 * effects, so counting or ownership belongs to the lambda.
 */
#pragma once
// An effects service for tests: each member a test sets answers in place of the base, which
// answers "absent". It is the active provider while it lives.

#include "game/services/oEffectService.h"

#include <functional>

namespace testsupport {

struct oCEffectServiceDouble : oCEffectService {
    // Takes four of the seven arguments of CreateAndPlay. Damage, damage type and the projectile
    // flag do not reach the function, whereas the base call still gets them.
    std::function<oCVisualFX*(const zSTRING& name, zCVob* origin, zCVob* target, int level)> createAndPlay;
    std::function<oCVisualFX*(const zSTRING& name, zCVob* victim, zCVob* inflictor, int level, float damage,
                              int damageTypes, int spellType)>
        createOnVictim;

    oCEffectServiceDouble() { oServices::SetEffects(this); }
    // Leaves the slot with null and not with an earlier provider.
    ~oCEffectServiceDouble() override { oServices::SetEffects(nullptr); }
    oCEffectServiceDouble(const oCEffectServiceDouble&) = delete;
    oCEffectServiceDouble& operator=(const oCEffectServiceDouble&) = delete;

    oCVisualFX* CreateAndPlay(const zSTRING& name, zCVob* origin, zCVob* target, int level, float damage,
                              int damageType, int isProjectile) override {
        return createAndPlay ? createAndPlay(name, origin, target, level)
                             : oCEffectService::CreateAndPlay(name, origin, target, level, damage, damageType,
                                                              isProjectile);
    }
    // Unlike CreateAndPlay, this passes on all seven arguments, so a test can check damage and
    // spell type here.
    oCVisualFX* CreateOnVictim(const zSTRING& name, zCVob* victim, zCVob* inflictor, int level, float damage,
                               int damageTypes, int spellType) override {
        return createOnVictim ? createOnVictim(name, victim, inflictor, level, damage, damageTypes, spellType)
                              : oCEffectService::CreateOnVictim(name, victim, inflictor, level, damage,
                                                                damageTypes, spellType);
    }
};

} // namespace testsupport

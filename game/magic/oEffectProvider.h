#pragma once
// The program's effects service: the visual effects by name and on a damage's victim, and the
// hero's focus highlight and the interactive objects' debug line that the game objects ask of the
// characters.

#include "game/services/oEffectService.h"

class oCEffectProvider : public oCEffectService {
public:
    oCVisualFX* CreateAndPlay(const zSTRING& name, zCVob* origin, zCVob* target, int level, float damage,
                              int damageType, int isProjectile) override;
    oCVisualFX* CreateOnVictim(const zSTRING& name, zCVob* victim, zCVob* inflictor, int level, float damage,
                               int damageTypes, int spellType) override;
    zCVob* HeroFocus() override;
    bool IsFocusHighlighted(zCVob* focus) override;
    zSTRING MobDebugLine(zCVob* vob) override;
};

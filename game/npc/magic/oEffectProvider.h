#pragma once
// The program's effects service: the visual effects by name and on a damage's victim.

#include "game/services/oEffectService.h"

class oCEffectProvider : public oCEffectService {
public:
    oCVisualFX* CreateAndPlay(const zSTRING& name, zCVob* origin, zCVob* target, int level, float damage,
                              int damageType, int isProjectile) override;
    oCVisualFX* CreateOnVictim(const zSTRING& name, zCVob* victim, zCVob* inflictor, int level, float damage,
                               int damageTypes, int spellType) override;
};

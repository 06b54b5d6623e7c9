#pragma once
// The program's characters service: what the game objects below the characters ask of them (the
// hero's focus and its highlight, a mob's debug line, and the character side of the thrown,
// dropped and shot objects' AIs).

#include "game/services/oCharacterService.h"

class oCCharacterProvider : public oCCharacterService {
public:
    zCVob* HeroFocus() override;
    bool IsFocusHighlighted(zCVob* focus) override;
    zSTRING MobDebugLine(zCVob* vob) override;

    oCItem* EquippedArmor(zCVob* npc) override;
    void AssessQuietSound(zCVob* source, const zVEC3& pos) override;
    void AssessFightSound(zCVob* source, const zVEC3& pos, zCVob* victim) override;
    bool IsPlayer(zCVob* npc) override;
    bool IsMonster(zCVob* npc) override;
    int RangedHitChance(zCVob* shooter) override;
    void SendArrowDamage(zCVob* victim, zCVob* shooter, oCItem* arrow, const zVEC3& hit) override;
    zCVob* ExcludedFromSave() override;
    void RemoveFromSlot(zCVob* npc, zCVob* vob) override;
};

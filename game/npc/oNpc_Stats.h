#pragma once
// A character as the player statistics read it (level, experience, guild, attributes, talents).
// Main thread only.

#include "game/services/oStatsSource.h"

class oCNpc;

class oCNpcStats : public oCStatsCharacter {
public:
    // Not owned; the character must outlive the view.
    explicit oCNpcStats(oCNpc* npc) : m_npc(npc) {}
    int GetLevel() const override;
    unsigned int GetExperience() const override;
    unsigned int GetLearnPoints() const override;
    zSTRING GetGuildName() const override;
    int GetAttribute(int index) const override;
    int GetTalentSkill(int talent) const override;

private:
    oCNpc* m_npc;
};

// A character behind the player statistics' character interface.

#include "game/npc/oNpc_Stats.h"
#include "game/npc/oNpc.h"

// The getters read the wrapped character at the moment of the call and keep no copy, so the
// statistics show current values; m_npc is used without a null test and must point to a live
// character.
int oCNpcStats::GetLevel() const {
    return m_npc->level;
}

unsigned int oCNpcStats::GetExperience() const {
    return static_cast<unsigned int>(m_npc->xp);
}

unsigned int oCNpcStats::GetLearnPoints() const {
    return static_cast<unsigned int>(m_npc->lp);
}

zSTRING oCNpcStats::GetGuildName() const {
    return m_npc->GetGuildName();
}

int oCNpcStats::GetAttribute(int index) const {
    return m_npc->GetAttribute(index);
}

int oCNpcStats::GetTalentSkill(int talent) const {
    return m_npc->GetTalentSkill(talent);
}

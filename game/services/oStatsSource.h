#pragma once
// What the player statistics (game/shell/oPlayerStats.h) read of the game above the shell: a
// character and the running session's clock. The character class and the session fill them.
// Main thread only.
#include "engine/base/zstring.h"

// What a row reads of a character (the character class fills it).
class oCStatsCharacter {
public:
    virtual ~oCStatsCharacter() = default;
    virtual int GetLevel() const = 0;
    virtual unsigned int GetExperience() const = 0;
    virtual unsigned int GetLearnPoints() const = 0;
    virtual zSTRING GetGuildName() const = 0;
    // Attribute by the character class's number (1 max. hit points, 3 max. mana, 4 strength,
    // 5 dexterity).
    virtual int GetAttribute(int index) const = 0;
    // Talent skill by number (1 one-handed ... 11 acrobatics).
    virtual int GetTalentSkill(int talent) const = 0;
};

// The game clock of the running session.
class oCStatsGameClock {
public:
    virtual ~oCStatsGameClock() = default;
    virtual void GetTime(int& day, int& hour, int& minute) const = 0;
};

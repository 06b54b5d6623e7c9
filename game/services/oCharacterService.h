#pragma once
// The characters as the game objects below them call them: the hero's focus and its highlight,
// an interactive object's debug line, and what the thrown, dropped and shot objects ask of the
// characters they touch. The base answers as a world without characters: no focus, nothing
// highlighted, no line, no armour, no perception, hit chance 0, nobody is the player or a
// monster, no damage sent.

#include "engine/base/zstring.h"
#include "game/services/oServices.h"

class oCItem;
class zCVob;
class zVEC3;

class oCCharacterService {
public:
    virtual ~oCCharacterService() = default;

    // ---- the focus highlight and the debug text ----
    // The hero's focus object; null without a hero or while he is dead or unconscious.
    virtual zCVob* HeroFocus() { return nullptr; }
    // Whether the focused object is highlighted this frame (the character, mob and option rules).
    virtual bool IsFocusHighlighted(zCVob* /*focus*/) { return false; }
    // The state line of an interactive object's debug text; empty for other objects.
    virtual zSTRING MobDebugLine(zCVob* /*vob*/) { return zSTRING(); }

    // ---- the vob AIs ----
    // The armour the character wears, or null.
    virtual oCItem* EquippedArmor(zCVob* /*npc*/) { return nullptr; }
    // The perceptions of a thrown object landing and of an arrow's hit.
    virtual void AssessQuietSound(zCVob* /*source*/, const zVEC3& /*pos*/) {}
    virtual void AssessFightSound(zCVob* /*source*/, const zVEC3& /*pos*/, zCVob* /*victim*/) {}
    virtual bool IsPlayer(zCVob* /*npc*/) { return false; }
    virtual bool IsMonster(zCVob* /*npc*/) { return false; }
    // The shooter's hit chance in percent for the ranged weapon in hand.
    virtual int RangedHitChance(zCVob* /*shooter*/) { return 0; }
    // Queues the arrow's one-time damage on the character (shooter may be null).
    virtual void SendArrowDamage(zCVob* /*victim*/, zCVob* /*shooter*/, oCItem* /*arrow*/, const zVEC3& /*hit*/) {}
    // The character left out of the save game being written, or null.
    virtual zCVob* ExcludedFromSave() { return nullptr; }
    // Takes the vob out of the character's inventory slot that holds it.
    virtual void RemoveFromSlot(zCVob* /*npc*/, zCVob* /*vob*/) {}
};

/*
 * Each override tests its own std::function member on each call: a filled one answers, an empty
 * one leaves the answer to the default. Tests can therefore set, swap or clear members while the
 * double is already active. Construction registers the object through oServices::SetCharacters, so
 * the code under test reaches the functions without being handed the double. Queries that return a
 * value fall back to oCCharacterService, while the void notifications simply end here when unset.
 */
#pragma once
// A characters service for tests: each member a test sets answers in place of the base, which
// answers as a world without characters. It is the active provider while it lives.

#include "game/services/oCharacterService.h"

#include <functional>

namespace testsupport {

struct oCCharacterServiceDouble : oCCharacterService {
    std::function<zCVob*()> heroFocus;
    std::function<bool(zCVob*)> isFocusHighlighted;
    std::function<zSTRING(zCVob*)> mobDebugLine;
    std::function<oCItem*(zCVob*)> equippedArmor;
    std::function<void(zCVob*, const zVEC3&)> assessQuietSound;
    std::function<void(zCVob*, const zVEC3&, zCVob*)> assessFightSound;
    // The two predicates are independent: setting isPlayer to return true leaves IsMonster on the
    // base's answer.
    std::function<bool(zCVob*)> isPlayer, isMonster;
    std::function<int(zCVob*)> rangedHitChance;
    std::function<void(zCVob*, zCVob*, oCItem*, const zVEC3&)> sendArrowDamage;
    std::function<zCVob*()> excludedFromSave;
    std::function<void(zCVob*, zCVob*)> removeFromSlot;

    oCCharacterServiceDouble() { oServices::SetCharacters(this); }
    // Passes null, not an earlier provider, so a test that needs another one afterwards has to
    // register it itself.
    ~oCCharacterServiceDouble() override { oServices::SetCharacters(nullptr); }
    // The slot holds the address of this very object, and a destroyed copy would clear the slot
    // while the original was still alive.
    oCCharacterServiceDouble(const oCCharacterServiceDouble&) = delete;
    oCCharacterServiceDouble& operator=(const oCCharacterServiceDouble&) = delete;

    zCVob* HeroFocus() override { return heroFocus ? heroFocus() : oCCharacterService::HeroFocus(); }
    bool IsFocusHighlighted(zCVob* focus) override {
        return isFocusHighlighted ? isFocusHighlighted(focus) : oCCharacterService::IsFocusHighlighted(focus);
    }
    zSTRING MobDebugLine(zCVob* vob) override {
        return mobDebugLine ? mobDebugLine(vob) : oCCharacterService::MobDebugLine(vob);
    }
    oCItem* EquippedArmor(zCVob* npc) override {
        return equippedArmor ? equippedArmor(npc) : oCCharacterService::EquippedArmor(npc);
    }
    void AssessQuietSound(zCVob* source, const zVEC3& pos) override {
        // The base is not called when the member is empty, so an unset notification leaves no
        // trace.
        if (assessQuietSound) assessQuietSound(source, pos);
    }
    void AssessFightSound(zCVob* source, const zVEC3& pos, zCVob* victim) override {
        if (assessFightSound) assessFightSound(source, pos, victim);
    }
    bool IsPlayer(zCVob* npc) override { return isPlayer ? isPlayer(npc) : oCCharacterService::IsPlayer(npc); }
    bool IsMonster(zCVob* npc) override { return isMonster ? isMonster(npc) : oCCharacterService::IsMonster(npc); }
    int RangedHitChance(zCVob* shooter) override {
        return rangedHitChance ? rangedHitChance(shooter) : oCCharacterService::RangedHitChance(shooter);
    }
    void SendArrowDamage(zCVob* victim, zCVob* shooter, oCItem* arrow, const zVEC3& hit) override {
        if (sendArrowDamage) sendArrowDamage(victim, shooter, arrow, hit);
    }
    zCVob* ExcludedFromSave() override {
        return excludedFromSave ? excludedFromSave() : oCCharacterService::ExcludedFromSave();
    }
    void RemoveFromSlot(zCVob* npc, zCVob* vob) override {
        if (removeFromSlot) removeFromSlot(npc, vob);
    }
};

} // namespace testsupport

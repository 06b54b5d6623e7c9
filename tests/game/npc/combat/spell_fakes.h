#pragma once
// Test support for magic: a spell that counts what is asked of it and a spell book with one
// spell that casts after a number of invest steps; both note each call in a shared journal.

#include "game/items/oItem.h"
#include "game/npc/oNpc.h"

#include <string>
#include <vector>

namespace spelltest {

// A spell that counts what is asked of it.
class tstSpell : public oCSpell {
public:
    int IsInvestSpell() override { return investSpell; }
    void Setup(zCVob*, zCVob*, int) override { ++setups; }
    // never set up for real, so any vob will do
    int IsValidTarget(zCVob*) override { return 1; }
    void Open() override { ++opens; }
    // a released spell with mana in it goes off
    void SetReleaseStatus() override {
        ++releases;
        Note("release");
        if (manaInvested > 0) spellStatus = SPL_STATUS_CAST;
    }
    void EndTimedEffect() override {
        ++ended;
        Note("end");
    }
    void Note(const char* what) {
        if (journal) journal->push_back(what);
    }
    int investSpell = 1, setups = 0, opens = 0, releases = 0, ended = 0;
    std::vector<std::string>* journal = nullptr;
};

// A book with one spell: each invest step adds a point of mana, and the spell is ready to cast
// at castAt points (never at 0).
class tstBook : public oCMag_Book {
public:
    oCSpell* GetSelectedSpell() override { return spell; }
    oCSpell* GetSpell(oCItem* item, int& key) override {
        if (!spell || item != rune) return nullptr;
        key = 4;
        return spell;
    }
    oCItem* GetSpellItem(oCSpell*) override { return rune; }
    void SetFrontSpell(int key) override { front = key; }
    // no circle and no hand symbol: the spell's effect stays out of the world
    void Open(int) override {}
    void Close(int) override {}
    void SetShowHandSymbol(int) override {}
    int Register(oCItem* item, int f) override {
        ++registers;
        return oCMag_Book::Register(item, f);
    }
    void Spell_Setup(oCNpc*, zCVob* target, int) override {
        ++setups;
        setupTarget = target;
        spell->Note("setup");
    }
    int Spell_Invest() override {
        ++spell->manaInvested;
        spell->Note("invest");
        if (castAt > 0 && spell->manaInvested >= castAt) spell->spellStatus = oCSpell::SPL_STATUS_CAST;
        return 1;
    }
    void Spell_Cast() override {
        ++casts;
        castMana = spell->manaInvested;
        spell->manaInvested = 0;
        spell->spellStatus = oCSpell::SPL_STATUS_CANINVEST;
        spell->Note("cast");
    }
    tstSpell* spell = nullptr;
    oCItem* rune = nullptr;
    zCVob* setupTarget = nullptr;
    int front = -1, registers = 0, setups = 0, casts = 0, castMana = -1, castAt = 0;
};

} // namespace spelltest

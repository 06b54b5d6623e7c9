#pragma once
// A character's spell book: the spells its rune and scroll items grant, each paired with its item
// and a number key, the selected spell, and the circle of spell symbols that the player turns to
// choose one (the circle's steps in oMagic_Circle.cpp). The character owns the book.
//
// The operations the characters' magic control calls are virtual so that character tests can
// stand a scripted book in for the real one.

#include "engine/base/zContainer.h"
#include "engine/math/zAlgebra.h"

class oCItem;
class oCNpc;
class oCSpell;
class zCVob;
class zCWorld;

class oCMag_Book {
public:
    static constexpr int kMaxSpells = 7;
    static constexpr int kNoKey = 32565;

    oCMag_Book();
    virtual ~oCMag_Book();
    oCMag_Book(const oCMag_Book&) = delete;
    oCMag_Book& operator=(const oCMag_Book&) = delete;

    void SetOwner(zCVob* vob);
    zCVob* GetOwner() const { return owner; }
    void SetWorld(zCWorld* w) { world = w; }

    // ---- registration ----
    oCSpell* CreateNewSpell(int id);
    // The item's spell with the next key; 0 when the book is full. An item already in the book
    // changes nothing (1).
    virtual int Register(oCItem* item, int unused);
    int Register(oCSpell* spell, int unused);
    int Register(int id, int unused);
    virtual int DeRegister(oCItem* item);
    int DeRegister(int index);
    // The key the next registered item gets (0 to 31999; else ignored).
    void NextRegisterAt(int key);
    void CheckConsistency();

    // ---- queries ----
    virtual int GetNoOfSpells() { return spells.GetNum(); }
    int IsIn(int id);
    // The item's spell and its index; null and 32565 when it is not in the book.
    virtual oCSpell* GetSpell(oCItem* item, int& index);
    oCSpell* GetSpell(int index);
    oCItem* GetSpellItem(int index);
    virtual oCItem* GetSpellItem(oCSpell* spell);
    oCSpell* GetSpellByKey(int key);
    oCItem* GetSpellItemByKey(int key);
    // 0 when the key is free, else the position plus one of the first spell bound to it.
    virtual int GetNoOfSpellByKey(int key);
    int GetKeyByItem(oCItem* item);
    virtual oCSpell* GetSelectedSpell();
    virtual int GetSelectedSpellNr() { return selected; }
    virtual int IsInMovement() { return inMovement; }
    int IsActive() { return 0; }
    int Spell_InCast() { return 0; }

    // ---- casting ----
    void Spell_Setup(int index, oCNpc* caster, zCVob* target);
    virtual void Spell_Setup(oCNpc* caster, zCVob* target, int force);
    virtual int Spell_Invest();
    void Spell_Open(int index);
    virtual void Spell_Cast();
    void Spell_Stop(int index);
    virtual void StopSelectedSpell();
    void KillSelectedSpell();
    // Only log: the effects are the spell's own.
    virtual void StartInvestEffect(zCVob* target, int level, int mana, int param);
    virtual void StartCastEffect(zCVob* target, const zVEC3& pos);

    // ---- the circle ----
    virtual void Open(int showCircle);
    virtual void Close(int removeSpell);
    virtual void Left();
    virtual void Right();
    virtual void SetFrontSpell(int index);
    virtual void SetShowHandSymbol(int show);
    void ShowHandSymbol();
    void DoPerFrame();
    int DoOpen();
    int DoClose();
    int DoTurn();
    zVEC3 CalcPos(zCVob* symbol, float angle);
    static float Ease(float t, float a, float b);
    static zVEC3 EasePos(float t, const zVEC3& a, const zVEC3& b);
    float GetAngle(zCVob* vob);

    zCArray<oCSpell*> spells;     // one reference each
    zCArray<oCItem*> spellitems;  // same index; no reference
    zCWorld* world = nullptr;
    zCVob* owner = nullptr;
    int selected = 0;
    float circleHeight = 90.0f;
    int removeOnClose = 0;
    int inMovement = 0;
    int showHandSymbol = 0;
    float stepAngle = 0;
    int action = 0;
    int isOpen = 0;
    float openDelay = 0;
    int frontSpellOpened = 0;
    float turnAngle = 0;
    float progress = 0;
    zVEC3 moveEnd;
    zVEC3 moveStart;
    int nextKey = 0;
    int keys = 0;

private:
    // The symbol's ring angle for index i from the front.
    float RingAngle(int i) const { return static_cast<float>(i - selected) * stepAngle; }
    void Advance();
    void RemoveEntry(int index);
    void ReplaceSpell(int index, int id, int key, bool hadVob, const zVEC3& pos);
    void SetupSelected(int force);
    void PlaceAtHand(zCVob* vob);
    void Labels();
};

// The spell book: registration by item with number keys, the queries, and the set-up, investing,
// casting and stopping of the selected spell.
#include "game/npc/magic/oMagic.h"

#include "engine/base/zError.h"
#include "engine/base/zExceptionHandler.h"
#include "engine/script/zParser.h"
#include "engine/script/zParser_Symbol.h"
#include "engine/world/zEventMan.h"
#include "engine/world/zWorld.h"
#include "game/items/oItem.h"
#include "game/npc/magic/oSpell.h"
#include "game/npc/magic/oVisFX.h"
#include "game/npc/oNpc.h"
#include "game/npc/oNpcMessage.h"

namespace {

// The filter level is tested first, so at a level below 8 no message is issued at all.
void Log(const char* text) {
    if (zerr.GetFilterLevel() >= 8) zERR_MESSAGE(8, 0, text);
}

// Hands a failed condition to the exception handler's assertion filter. The file and line stored
// are those of this helper, so the condition text is what tells one check from another.
void Check(bool holds, const char* condition) {
    if (holds) return;
    ASSERT_FAIL_INFO a;
    a.headline = "Assertion Failed";
    a.condition = condition;
    a.file = __FILE__;
    a.line = __LINE__;
    EXCEPTION_INFO info{};
    zCExceptionHandler::AssertExceptionFilter(a, info);
}

} // namespace

oCMag_Book::oCMag_Book() {
    Log("C: MAG: constructed magbook");
}

oCMag_Book::~oCMag_Book() {
    Log("C: MAG: destructed magbook");
    // The book holds one reference per slot and gives it back here, stopping each spell first.
    // Slots can be null because Spell_Cast empties one while it works. The items carry no
    // reference and are only dropped from the list.
    for (int i = 0; i < spells.GetNum(); ++i) {
        if (oCSpell* s = spells[i]) {
            s->Stop();
            s->Release();
        }
    }
    spells.DeleteList();
    spellitems.DeleteList();
    world = nullptr;
    owner = nullptr;
}

// A null vob clears only the owner; the world and the circle height keep their last values.
void oCMag_Book::SetOwner(zCVob* vob) {
    owner = vob;
    if (!vob) return;
    world = vob->GetHomeWorld();
    // Measures from the owner's origin to the top of its bounding box, plus 10: origin at y 100
    // and box top at 190 give 100.
    circleHeight = vob->GetBBox3DWorld().maxs.y - vob->GetPositionWorld().y + 10.0f;
}

// ---- registration ---------------------------------------------------------------------------

oCSpell* oCMag_Book::CreateNewSpell(int id) {
    Log("C: MAG: CreateNewSpell");
    return new oCSpell(id);
}

// Pairs item and spell at the same index, which the item lookups rely on. A duplicate returns
// before nextKey is touched, so a key reserved with NextRegisterAt stays reserved for the next new
// item.
int oCMag_Book::Register(oCItem* item, int) {
    if (!item) return 0;
    // Once only: a second registration would leave a pair behind that outlives the item.
    if (spellitems.Search(item) >= 0) return 1;
    if (spells.GetNum() >= kMaxSpells) return 0;
    // Zero means no key was reserved, so the lowest clear bit in keys is taken. Key n owns bit n -
    // 1: with keys at binary 1011 the loop stops at k = 2, the item gets key 3 and keys becomes
    // 1111.
    if (nextKey == 0) {
        int k = 0;
        while (k < 31 && (keys & (1 << k))) ++k;
        nextKey = k + 1;
        keys |= 1 << k;
    }
    oCSpell* spell = CreateNewSpell(item->spell);
    spells.InsertEnd(spell);
    spellitems.InsertEnd(item);
    spell->keyNumber = nextKey;
    // Covers a reserved key, whose bit was not set above. Keys beyond 32 have no bit in the mask.
    if (nextKey >= 1 && nextKey <= 32) keys |= 1 << (nextKey - 1);
    // A reservation serves one registration only.
    nextKey = 0;
    return 1;
}

int oCMag_Book::Register(oCSpell* spell, int) {
    if (!spell) return 0;
    // The caller keeps its own reference, so the book takes another to match the one it releases
    // later.
    spell->AddRef();
    spells.InsertEnd(spell);
    return 1;
}

int oCMag_Book::Register(int id, int) {
    Log("C: MAG: Register");
    oCSpell* spell = CreateNewSpell(id);
    if (!spell) return 0;
    // The reference from creation passes to the list, so no AddRef is needed here.
    spells.InsertEnd(spell);
    return 1;
}

// The key bit is freed while the spell can still be read, and Release comes last. Both lists lose
// the same index, so the pairs behind it move up together.
void oCMag_Book::RemoveEntry(int index) {
    oCSpell* spell = spells[index];
    if (spell && spell->keyNumber >= 1 && spell->keyNumber <= 32) keys &= ~(1 << (spell->keyNumber - 1));
    spells.RemoveIndex(index);
    if (index < spellitems.GetNum()) spellitems.RemoveIndex(index);
    if (spell) spell->Release();
}

int oCMag_Book::DeRegister(oCItem* item) {
    const int index = item ? spellitems.Search(item) : -1;
    if (index < 0) return 0;
    RemoveEntry(index);
    return 1;
}

int oCMag_Book::DeRegister(int index) {
    if (index < 0 || index >= spells.GetNum()) return 0;
    RemoveEntry(index);
    return 1;
}

// Zero brings back the automatic choice of the lowest free key.
void oCMag_Book::NextRegisterAt(int key) {
    if (key >= 0 && key < 32000) nextKey = key;
}

// Rebuilds the key mask from the spells and compares it with the stored one: spells on keys 1 and
// 3 must give binary 101, which is 5.
void oCMag_Book::CheckConsistency() {
    Check(spells.GetNumInList() == spellitems.GetNumInList(), "spells.GetNumInList() == spellitems.GetNumInList()");
    int realKey = 0;
    for (int i = 0; i < spells.GetNum(); ++i) {
        if (i < spellitems.GetNum() && spells[i] && spellitems[i])
            Check(spells[i]->GetSpellID() == spellitems[i]->spell, "spells[i]->GetSpellID() == spellitems[i]->spell");
        const int k = spells[i] ? spells[i]->keyNumber : kNoKey;
        if (k >= 1 && k <= 32) realKey |= 1 << (k - 1);
    }
    Check(keys == realKey, "keys == realKey");
}

// ---- queries --------------------------------------------------------------------------------

int oCMag_Book::IsIn(int id) {
    for (int i = 0; i < spells.GetNum(); ++i)
        if (spells[i] && spells[i]->GetSpellID() == id) return 1;
    return 0;
}

oCSpell* oCMag_Book::GetSpell(oCItem* item, int& index) {
    const int i = item ? spellitems.Search(item) : -1;
    if (i < 0 || i >= spells.GetNum()) {
        // The index is written on failure too, so a caller's old value does not survive.
        index = kNoKey;
        return nullptr;
    }
    index = i;
    return spells[i];
}

oCSpell* oCMag_Book::GetSpell(int index) {
    return index >= 0 && index < spells.GetNum() ? spells[index] : nullptr;
}

oCItem* oCMag_Book::GetSpellItem(int index) {
    return index >= 0 && index < spellitems.GetNum() ? spellitems[index] : nullptr;
}

oCItem* oCMag_Book::GetSpellItem(oCSpell* spell) {
    const int i = spell ? spells.Search(spell) : -1;
    return GetSpellItem(i);
}

oCSpell* oCMag_Book::GetSpellByKey(int key) {
    for (int i = 0; i < spells.GetNum(); ++i)
        if (spells[i] && spells[i]->keyNumber == key) return spells[i];
    return nullptr;
}

oCItem* oCMag_Book::GetSpellItemByKey(int key) {
    for (int i = 0; i < spells.GetNum(); ++i)
        if (spells[i] && spells[i]->keyNumber == key) return GetSpellItem(i);
    return nullptr;
}

// The mask answers for a free key without a search. The position counts from 1 so that 0 can mean
// free: a spell at index 1 gives 2.
int oCMag_Book::GetNoOfSpellByKey(int key) {
    if (key < 1 || key > 32 || !(keys & (1 << (key - 1)))) return 0;
    int i = 0;
    while (i < spells.GetNum() && !(spells[i] && spells[i]->keyNumber == key)) ++i;
    return i + 1;
}

int oCMag_Book::GetKeyByItem(oCItem* item) {
    int index = 0;
    oCSpell* spell = GetSpell(item, index);
    return spell ? spell->keyNumber : kNoKey;
}

// Null in an empty book, where selected may still be 0, and also while Spell_Cast has the slot
// emptied.
oCSpell* oCMag_Book::GetSelectedSpell() {
    return selected >= 0 && selected < spells.GetNum() ? spells[selected] : nullptr;
}

// ---- casting --------------------------------------------------------------------------------

void oCMag_Book::Spell_Setup(int index, oCNpc* caster, zCVob* target) {
    Log("C: MAG: Spell_Setup");
    if (oCSpell* s = GetSpell(index)) s->Setup(caster, target, 0);
}

void oCMag_Book::Spell_Setup(oCNpc* caster, zCVob* target, int force) {
    Log("C: MAG: Spell_Setup");
    if (oCSpell* s = GetSelectedSpell()) s->Setup(caster, target, force);
}

// The owner acts as caster, without a target. If the owner is not an oCNpc, the cast yields null
// and Setup gets a null caster.
void oCMag_Book::SetupSelected(int force) {
    Log("C: MAG: Spell_Setup");
    if (oCSpell* s = GetSelectedSpell()) s->Setup(dynamic_cast<oCNpc*>(owner), nullptr, force);
}

int oCMag_Book::Spell_Invest() {
    Log("C: MAG: Spell_Invest");
    oCSpell* s = GetSelectedSpell();
    return s ? s->Invest() : 0;
}

void oCMag_Book::Spell_Open(int index) {
    Log("C: MAG: Spell_Open");
    if (oCSpell* s = GetSpell(index)) s->Open();
}

void oCMag_Book::Spell_Cast() {
    Log("C: MAG: Spell_Cast");
    oCSpell* spell = GetSelectedSpell();
    if (!spell) return;
    const int index = selected;
    // The script function reads SELF and OTHER, so both are set before it is called.
    parser.SetInstance(zSTRING("SELF"), spell->casterNpc);
    parser.SetInstance(zSTRING("OTHER"), spell->targetNpc);
    const int func = parser.GetIndex("SPELL_CAST_" + spell->GetObjectName());
    // A spell without such a script function is cast all the same; the symbol's type is checked so
    // that a variable of that name is not called. The script counts levels from 1: level 0 is
    // passed as 1.
    if (zCPar_Symbol* sym = func >= 0 ? parser.GetSymbol(func) : nullptr; sym && sym->GetType() == zPAR_TYPE_FUNC)
        parser.CallFunc(func, spell->GetLevel() + 1);

    // Read now, because the spell may be gone once it has been cast and released.
    const int id = spell->GetSpellID();
    const int key = spell->keyNumber;
    const int mana = spell->manaInvested;
    spells[index] = nullptr;
    oCItem* item = GetSpellItem(index);
    // False when this cast uses up the last piece of a multi-slot item: amount 1 with mana
    // invested gives false, amount 2 gives true. It stops a fresh spell being set up just before
    // its entry is removed.
    const bool keepItem = !(item && item->MultiSlot() && mana != 0 && item->amount <= 1);
    if (spell->Cast()) {
        spell->Release();
        // A cast spell is spent, so a new one of the same id takes the slot. It inherits the key,
        // which keeps the key mask valid without a change.
        oCSpell* fresh = CreateNewSpell(id);
        fresh->keyNumber = key;
        spells[index] = fresh;
        if (showHandSymbol && keepItem) {
            Log("C: MAG: Spell_Setup");
            fresh->Setup(dynamic_cast<oCNpc*>(owner), nullptr, 0);
        }
    } else {
        // The cast did not happen, so the same object returns to its slot with the reference the
        // book still holds.
        spells[index] = spell;
    }

    item = GetSpellItem(selected);
    if (!item || !item->MultiSlot() || mana == 0) return;
    // An amount of 3 drops to 2 and the method ends on the next line; 1 drops to 0 and goes on to
    // the removal.
    if (item->amount > 0) --item->amount;
    if (item->amount != 0) return;
    auto* npc = dynamic_cast<oCNpc*>(owner);
    if (npc) {
        item->AddRef(); // kept while it leaves inventory, book and world
        if (oCItem* out = npc->RemoveFromInv(item, 1)) out->Release();
        if (zCWorld* w = item->GetHomeWorld()) w->RemoveVob(item);
        // Searched first, since the item may have left the book by now.
        if (spellitems.Search(item) >= 0) DeRegister(item);
        item->Release();
    }
    if (spells.GetNum() == 0) {
        // With no spell left the owner is told to put the magic weapon mode away through its event
        // manager.
        if (owner) owner->GetEM()->OnMessage(new oCMsgWeapon(oCMsgWeapon::EV_REMOVEWEAPON, 0, 0), owner);
    } else {
        // The removal shifted the entries, so the first one becomes the selected spell.
        selected = 0;
        Log("C: MAG: Spell_Setup");
        if (oCSpell* s = GetSpell(0)) s->Setup(npc, nullptr, 0);
    }
}

// Puts a fresh spell with the old key into the slot. The slot is overwritten without a Release, so
// the caller must have dealt with the old spell before.
void oCMag_Book::ReplaceSpell(int index, int id, int key, bool hadVob, const zVEC3& pos) {
    Log("C: MAG: CreateNewSpell");
    oCSpell* fresh = new oCSpell(id);
    fresh->keyNumber = key;
    spells[index] = fresh;
    oCItem* item = GetSpellItem(index);
    zCVob* vob = fresh->GetVob();
    if (item && vob) {
        // The symbol borrows the item's visual, which is created here if the item has none yet.
        if (!item->GetVisual()) item->CreateVisual();
        vob->SetVisual(item->GetVisual());
    }
    // a shown symbol stays where the old one stood, and the front spell waits to open again
    if ((showHandSymbol || isOpen) && world) {
        if (vob) {
            if (hadVob) vob->SetPositionWorld(pos);
            if (!vob->GetHomeWorld()) world->AddVob(vob);
        }
        frontSpellOpened = 0;
        openDelay = 2000.0f;
    }
}

// Stops the spell and replaces it with an unused one of the same id, so pointers to the old spell
// or its symbol must be fetched again afterwards. Without a world nothing is stopped.
void oCMag_Book::Spell_Stop(int index) {
    Log("C: MAG: Spell_Stop");
    if (!world || index < 0 || index >= spells.GetNum() || !spells[index]) return;
    oCSpell* spell = spells[index];
    const int id = spell->GetSpellID();
    zCVob* oldVob = spell->GetVob();
    const bool hadVob = oldVob != nullptr;
    // The position is saved before Stop and Release, after which the old symbol can no longer be
    // relied on.
    const zVEC3 pos = hadVob ? oldVob->GetPositionWorld() : zVEC3();
    // The value returned by Stop becomes the key of the replacement.
    const int key = spell->Stop();
    spell->Release();
    ReplaceSpell(index, id, key, hadVob, pos);
}

void oCMag_Book::StopSelectedSpell() {
    Log("C: MAG: StopSelectedSpell");
    if (GetSelectedSpell()) Spell_Stop(selected);
}

void oCMag_Book::KillSelectedSpell() {
    Log("C: MAG: KillSelectedSpell");
    oCSpell* spell = GetSelectedSpell();
    if (!spell) return;
    const int index = selected;
    const int id = spell->GetSpellID();
    zCVob* oldVob = spell->GetVob();
    const bool hadVob = oldVob != nullptr;
    const zVEC3 pos = hadVob ? oldVob->GetPositionWorld() : zVEC3();
    // The slot is emptied first, so that nothing finds the dying spell through the book while Kill
    // runs.
    spells[index] = nullptr;
    const int key = spell->Kill();
    ReplaceSpell(index, id, key, hadVob, pos);
}

void oCMag_Book::StartInvestEffect(zCVob*, int, int, int) {
    Log("C: MAG: StartInvestEffect");
}

void oCMag_Book::StartCastEffect(zCVob*, const zVEC3&) {
    Log("C: MAG: StartCastEffect");
}

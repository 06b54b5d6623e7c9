// Readying a spell (draws magic with the rune in front), putting magic away, and the cast-spell
// message that invests into the selected spell and casts it.

#include "engine/base/zError.h"
#include "engine/model/zModelInstance.h"
#include "engine/world/zEventMan.h"
#include "game/npc/control/oAIHuman.h"
#include "game/items/oItem.h"
#include "game/npc/oNpc.h"
#include "game/npc/oNpcMessage.h"

namespace {

constexpr int kMagicCategory = 3;
constexpr int kSummonedGolemGuild = 33;

} // namespace

// The item comes back with an extra reference that the caller must release. Null means that no
// item of the magic category carries this spell, and then there is nothing to release.
oCItem* oCNpc::GetSpellItem(int spell) {
    inventory.UnpackCategory();
    for (int i = 0; i < inventory.GetNumItemsInCategory(); ++i) {
        oCItem* item = inventory.GetItem(i);
        if (item && oCNpcInventory::GetCategory(item) == kMagicCategory && item->spell == spell) {
            item->AddRef();
            return item;
        }
    }
    return nullptr;
}

// A result of 1 means only that the draw message has been sent, not that magic is already in hand.
// The mana given here becomes the limit that EV_CastSpell checks while investing.
int oCNpc::ReadySpell(int spell, int mana) {
    if (!spellBook) {
        readySpellMana = 0;
        return 0;
    }
    oCItem* item = GetSpellItem(spell);
    if (!item) return 0;
    // An item not yet in use is equipped and registered first, so that the lookup in the book
    // below can find it.
    if (!item->HasFlag(ITM_FLAG_ACTIVE)) {
        EquipItem(item);
        spellBook->Register(item, 1);
    }
    int key = 0;
    oCSpell* found = spellBook->GetSpell(item, key);
    // Gives back the reference from GetSpellItem. It stands before the test so that both ways out
    // are covered.
    item->Release();
    if (!found) return 0;
    const bool inMovement = IsInMovement();
    // The front spell is exchanged only while the book's movement is halted; a running movement is
    // taken up again afterwards.
    if (inMovement) EndMovement();
    spellBook->SetFrontSpell(key);
    if (inMovement) BeginMovement();
    readySpellMana = mana;
    GetEM()->OnMessage(new oCMsgWeapon(oCMsgWeapon::EV_DRAWWEAPON, NPC_WEAPON_MAG, 0), this);
    return 1;
}

int oCNpc::UnreadySpell() {
    StandUp(0, 1);
    GetEM()->OnMessage(new oCMsgWeapon(oCMsgWeapon::EV_REMOVEWEAPON, 0, 0), this);
    return 1;
}

// Called repeatedly until it returns 1. The in-use flag marks that investing is over, and from
// then on only the spell states are followed up.
int oCNpc::EV_CastSpell(oCMsgMagic* msg) {
    oCAIHuman* ai = humanAI;
    oCSpell* spell = spellBook ? spellBook->GetSelectedSpell() : nullptr;
    if (!ai || !spell) return 1;
    if (!msg->IsInUse()) {
        SetFocusVob(msg->target ? msg->target : static_cast<zCVob*>(enemy));
        int invested = ai->MagicInvestSpell();
        // With a limit of 10 the investment is still passed on at 10 and dropped at 11.
        if (spell->manaInvested > readySpellMana) invested = 0;
        const int status = spell->GetSpellStatus();
        if (status == oCSpell::SPL_STATUS_DONTINVEST || status == oCSpell::SPL_STATUS_CAST ||
            status == oCSpell::SPL_STATUS_STOP) {
            msg->SetInUse(1);
            invested = 0;
        }
        ai->MagicCheckSpellStates(invested);
    } else {
        ai->MagicCheckSpellStates(0);
    }
    // For this guild the running animation is asked from the model by name, for others the AI is
    // asked. In both cases running ends the message early.
    if (GetTrueGuild() == kSummonedGolemGuild) {
        zCModel* model = GetModel();
        if (model && model->IsAniActive(model->GetAniFromAniName(zSTRING("S_MAGRUN")))) return 1;
    } else if (ai->IsRunning() || ai->IsWalking()) {
        if (zerr.GetFilterLevel() >= 5) zERR_MESSAGE(5, 0, "N: EV_CastSpell - NPC is running or walking");
        return 1;
    }
    // Two things must hold at the end: the spell has finished taking mana and the caster stands
    // again. Until then the message stays.
    return msg->IsInUse() && ai->IsStanding() ? 1 : 0;
}

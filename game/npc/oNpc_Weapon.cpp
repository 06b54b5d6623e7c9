// Characters: the hands, the carried object, the weapon mode with the instant change between a
// readied and an unreadied weapon (the weapon moves between its holster and the hand), the
// choice of the next weapon mode, and the torch in the left hand with its model overlay.

#include "game/npc/oNpc.h"

#include "engine/base/zError.h"
#include "engine/mesh/zMorphMesh_Instance.h"
#include "engine/model/zModelInstance.h"
#include "engine/script/zParser.h"
#include "engine/world/zEventMan.h"
#include "engine/world/zWorld.h"
#include "game/npc/oFocus.h"
#include "game/npc/oNpcMessage.h"
#include "game/services/oSessionService.h"
#include "game/services/oServices.h"

namespace {

// Weapons, carried objects and torches move between named slots, and the fight mode, the
// animations and the player's focus follow them. SetWeaponMode2 is the full instant change: it
// deals with the spell book, swaps holster and hand, calls SetWeaponMode and then restarts the
// animations. SetWeaponMode alone sets the mode and the focus and moves nothing. Changes of the
// torch overlay are noted as flags in the active info and carried out by CheckSetTorchAni once the
// character stands.
const zSTRING kRight(NPC_NODE_RIGHTHAND);
const zSTRING kLeft(NPC_NODE_LEFTHAND);

// Holster slot and hand of a weapon mode (null when the mode has none).
void SlotsOfMode(int mode, const char*& holster, const char*& hand) {
    // Fists and magic keep both null, which tells SetWeaponMode2 that there is nothing to swap.
    holster = hand = nullptr;
    switch (mode) {
    case NPC_WEAPON_DAG:
    case NPC_WEAPON_1HS:
        holster = NPC_NODE_SWORD, hand = NPC_NODE_RIGHTHAND;
        break;
    case NPC_WEAPON_2HS:
        holster = NPC_NODE_LONGSWORD, hand = NPC_NODE_RIGHTHAND;
        break;
    case NPC_WEAPON_BOW:
        holster = NPC_NODE_BOW, hand = NPC_NODE_LEFTHAND;
        break;
    case NPC_WEAPON_CBOW:
        holster = NPC_NODE_CROSSBOW, hand = NPC_NODE_RIGHTHAND;
        break;
    default:
        break;
    }
}

// Puts the vob into the slot, in the inventory when it is an item the inventory holds.
void PutInHand(oCNpc* npc, TNpcSlot* slot, oCVob* vob) {
    auto* item = dynamic_cast<oCItem*>(vob);
    // The last argument is 1 for an item the inventory holds; a vob that is no item fails the cast
    // and gives 0.
    npc->PutInSlot(slot, vob, item && npc->inventory.IsIn(item, 1) ? 1 : 0);
}

} // namespace

oCVob* oCNpc::GetRightHand() {
    return GetSlotVob(kRight);
}

oCVob* oCNpc::GetLeftHand() {
    return GetSlotVob(kLeft);
}

void oCNpc::SetRightHand(oCVob* vob) {
    // Null is ignored and does not empty the hand; RemoveFromHand does that.
    if (vob) PutInHand(this, GetInvSlot(kRight), vob);
}

void oCNpc::SetLeftHand(oCVob* vob) {
    if (vob) PutInHand(this, GetInvSlot(kLeft), vob);
}

int oCNpc::HasInHand(int instance) {
    oCVob* r = GetRightHand();
    oCVob* l = GetLeftHand();
    return (r && r->GetInstance() == instance) || (l && l->GetInstance() == instance) ? 1 : 0;
}

int oCNpc::HasInHand(zCVob* vob) {
    // A null vob equals an empty hand, so asking for null gives 1 as soon as one hand is free.
    return vob == GetRightHand() || vob == GetLeftHand() ? 1 : 0;
}

void oCNpc::RemoveFromHand() {
    // The readied weapon is looked up once and stays in its hand; everything else in the two hands
    // goes.
    oCItem* readied = GetWeapon();
    for (const zSTRING* hand : {&kRight, &kLeft}) {
        TNpcSlot* slot = GetInvSlot(*hand);
        if (slot && slot->vob && slot->vob != readied) {
            oCVob* vob = slot->vob;
            // The slot may hold the last reference, so the vob is kept alive until it is back in
            // the inventory.
            vob->AddRef();
            RemoveFromSlot(slot, 1);
            // what is not the inventory's goes back into it
            if (auto* item = dynamic_cast<oCItem*>(vob); item && !inventory.IsIn(item, 1)) PutInInv(item);
            vob->Release();
        }
    }
}

void oCNpc::DropAllInHand() {
    DropFromSlot(kRight);
    DropFromSlot(kLeft);
    // The hands are emptied in any case, but a dead character gets no new stance.
    if (attribute[NPC_ATR_HITPOINTS] < 1 || !anictrl) return;
    AvoidShrink();
    const int level = anictrl->GetWaterLevel();
    // Levels 0 and 1 serve directly as the walk mode, so level 1 sets walk mode 1; deeper water
    // means swimming.
    if (level <= 1) {
        anictrl->SetWalkMode(level);
        anictrl->StartAni(anictrl->_s_walk);
    } else {
        anictrl->SetWalkMode(oCAniCtrl_Human::ANI_WALKMODE_SWIM);
        anictrl->StartAni(anictrl->s_swim);
    }
}

void oCNpc::DropVob(oCVob* vob, zVEC3& position) {
    if (!vob) return;
    // into the game world (without one, the character's)
    auto enable = [&] {
        // Run before and after the placing: a vob that is already in a world is left there, so the
        // second call acts only if the first had no lasting effect.
        if (vob->GetHomeWorld()) return;
        if (oServices::Session().EnableVob(vob, nullptr, nullptr)) return;
        if (zCWorld* world = GetHomeWorld()) world->AddVob(vob);
    };
    enable();
    // A failed search is reported, and the vob is still put at the position.
    if (!vob->SearchFreePosition(position, this)) zERR_MESSAGE(3, 0, "U: NPC: DropItem:Not enough space.");
    vob->SetPositionWorld(position);
    enable();
}

void oCNpc::SetCarryVob(zCVob* vob) {
    // The old object goes first. Its overlay name is built from the mob's scheme just as when it
    // was applied: a scheme BARREL gives HUMANS_CARRYBARREL.MDS.
    if (carryVob) {
        if (auto* mob = dynamic_cast<oCMOB*>(carryVob))
            RemoveOverlay(zSTRING("HUMANS_CARRY") + mob->GetScemeName() + ".MDS");
        RemoveFromSlot(kRight, 0);
    }
    if (auto* item = dynamic_cast<oCVob*>(vob)) {
        // the vob's AI holds the new one; the creation reference goes
        auto* move = new oCAIVobMove;
        move->Init(item, this, item->GetPositionWorld(), 0, 0, nullptr);
        PutInSlot(kRight, item, 0);
        if (auto* mob = dynamic_cast<oCMOB*>(item))
            ApplyOverlay(zSTRING("HUMANS_CARRY") + mob->GetScemeName() + ".MDS");
        move->Release();
    }
    // Null ends the carrying: the old object has left the hand and nothing takes its place.
    carryVob = vob;
}

int oCNpc::GetWeaponModeByName(const zSTRING& name) {
    zSTRING n = name;
    // Upper case on a copy lets "2h" and "2H" both match. Names not listed give NPC_WEAPON_NONE,
    // with which SetWeaponMode2 puts the weapon away.
    n.Upper();
    if (n == "FIST") return NPC_WEAPON_FIST;
    if (n == "1H" || n == "1HS") return NPC_WEAPON_1HS;
    if (n == "2H" || n == "2HS") return NPC_WEAPON_2HS;
    if (n == "BOW") return NPC_WEAPON_BOW;
    if (n == "CBOW") return NPC_WEAPON_CBOW;
    if (n == "MAG") return NPC_WEAPON_MAG;
    return NPC_WEAPON_NONE;
}

void oCNpc::SetWeaponMode2(const zSTRING& name) {
    SetWeaponMode2(GetWeaponModeByName(name));
}

void oCNpc::SetWeaponMode(int mode) {
    // A mode outside the range counts as no weapon.
    fightMode = mode >= NPC_WEAPON_NONE && mode < NPC_WEAPON_MAX ? mode : NPC_WEAPON_NONE;
    // The focus mode is set without naming a character, so other characters must not change it.
    // The tests below rely on the order of the modes, with fists up to two-handed weapons before
    // the bows.
    if (!IsAPlayer()) return;
    // the player's focus follows the weapon (the camera mode comes with the human AI); with the
    // weapon put away it is the normal focus again, or the hero could take and use nothing
    if (fightMode == NPC_WEAPON_NONE)
        oCNpcFocus::SetFocusMode(0);
    else if (fightMode <= NPC_WEAPON_2HS)
        oCNpcFocus::SetFocusMode(1);
    else if (fightMode == NPC_WEAPON_MAG)
        oCNpcFocus::SetFocusMode(5);
    else
        oCNpcFocus::SetFocusMode(2);
}

void oCNpc::SetWeaponMode2(int mode) {
    const int old = GetWeaponMode();
    if (mode < NPC_WEAPON_NONE || mode >= NPC_WEAPON_MAX) mode = NPC_WEAPON_NONE;
    // One of the two modes must be none. Going from sword to bow takes two calls, first to none
    // and then to the bow; a direct call does nothing.
    if (mode == old || (old != NPC_WEAPON_NONE && mode != NPC_WEAPON_NONE)) return;
    zCModel* model = GetModel();
    oCAniCtrl_Human* c = anictrl;
    int stopAni = -1;
    bool moving = false, standing = false;
    if (c && model) {
        // A turn from strafing back to walking that is under way counts as moving, and is kept so
        // that it can lead into the new walk animation below.
        if (c->IsActive(c->_t_walkl_2_walk)) stopAni = c->_t_walkl_2_walk;
        if (c->IsActive(c->_t_walkr_2_walk)) stopAni = c->_t_walkr_2_walk;
        moving = c->IsWalking() || stopAni >= 0;
        // Read before the mode changes and used after it, when the old state could no longer be
        // told.
        standing = old == NPC_WEAPON_NONE ? c->IsActive(c->_s_walk) != 0 : c->IsStanding() != 0;
    }
    const char *holster = nullptr, *hand = nullptr;
    if (old == NPC_WEAPON_NONE) {
        SlotsOfMode(mode, holster, hand);
        if (mode == NPC_WEAPON_MAG && spellBook) {
            if (moving) {
                spellBook->Open(0);
                spellBook->SetShowHandSymbol(1);
            } else if (spellBook->isOpen) {
                auto* msg = new oCMsgMagic(oCMsgMagic::EV_CLOSE, mode, 0);
                GetEM()->OnMessage(msg, this);
            }
        }
    } else {
        // When a weapon is put away the old mode names the slots, since the new one is none and
        // has no slots.
        SlotsOfMode(old, holster, hand);
        if (old == NPC_WEAPON_MAG && spellBook) {
            if (moving || !spellBook->isOpen) {
                spellBook->Close(1);
            } else {
                auto* msg = new oCMsgMagic(oCMsgMagic::EV_OPEN, old, 1);
                GetEM()->OnMessage(msg, this);
            }
        }
        // The bow relaxes while it is still in the left hand; after the swap below it would not be
        // found there.
        if (old == NPC_WEAPON_BOW)
            if (oCVob* bow = GetSlotVob(kLeft))
                if (auto* morph = dynamic_cast<zCMorphMesh*>(bow->GetVisual()))
                    morph->StartAni("S_RELAX", 1, -2);
    }
    // One swap serves both directions: it fills the hand when drawing and the holster when putting
    // away.
    if (holster && hand) SwapSlotContents(GetInvSlot(zSTRING(holster)), GetInvSlot(zSTRING(hand)));
    SetWeaponMode(mode);
    // Slots and mode have changed by now, so a character without animation control still ends up
    // with the right weapon state.
    if (!c) return;
    // Fight animations and walk mode are set before the starts below, which read the walk
    // animations from the same control.
    c->SetFightAnis(mode);
    c->SetWalkMode(c->walkMode);
    if (!model) return;
    if (moving) c->StartAni(c->_s_walkl);
    if (stopAni >= 0) c->SetNextAni(stopAni, c->_s_walk);
    if (standing) c->StartAni(c->_s_walk);
}

int oCNpc::GetNextWeaponMode(int from, int step, int allowFist) {
    oCItem* melee = GetEquippedMeleeWeapon();
    oCItem* ranged = GetEquippedRangedWeapon();
    // A step of 0 would test the same mode eight times.
    if (step == 0) step = 1;
    int mode = from;
    // eight steps reach every mode; fists end the search where nothing else qualifies
    for (int n = 0; n < 8; ++n) {
        // Wraps at both ends and leaves out the unarmed mode: +1 from magic gives fists, -1 from
        // fists gives magic.
        mode += step;
        if (mode > NPC_WEAPON_MAG) mode = NPC_WEAPON_FIST;
        if (mode < NPC_WEAPON_FIST) mode = NPC_WEAPON_MAG;
        switch (mode) {
        case NPC_WEAPON_FIST:
            // With a melee weapon equipped, fists are passed over unless the caller allows them.
            if (allowFist || !melee) return mode;
            break;
        case NPC_WEAPON_DAG:
            if (melee && (melee->flags & 0x2000)) return mode;
            break;
        case NPC_WEAPON_1HS:
            // Either of the two bits is enough, here and for the two-handed mode.
            if (melee && (melee->flags & (0x8000 | 0x4000))) return mode;
            break;
        case NPC_WEAPON_2HS:
            if (melee && (melee->flags & (0x10000 | 0x20000))) return mode;
            break;
        case NPC_WEAPON_BOW:
            // A bow without munition is passed over and the search goes on.
            if (ranged && (ranged->flags & 0x80000) && IsMunitionAvailable(ranged)) return mode;
            break;
        case NPC_WEAPON_CBOW:
            if (ranged && (ranged->flags & 0x100000) && IsMunitionAvailable(ranged)) return mode;
            break;
        case NPC_WEAPON_MAG:
            if (spellBook && spellBook->GetNoOfSpells() > 0) return mode;
            break;
        default:
            break;
        }
    }
    return NPC_WEAPON_FIST;
}

void oCNpc::SetToFightMode(oCItem* weapon, int startAni) {
    // Both the category and the flag must fit; otherwise the character stays as it is.
    if (!weapon || oCNpcInventory::GetCategory(weapon) != 1 || !weapon->HasFlag(ITM_CAT_NF)) return;
    // A weapon already drawn is equipped again first, so that the hand is free for the new one.
    if (GetWeaponMode() > NPC_WEAPON_FIST)
        if (oCItem* inHand = GetWeapon()) Equip(inHand);
    EquipWeapon(weapon);
    weapon->SetFlag(ITM_FLAG_ACTIVE);
    // The search starts at fists and steps up without allowing them, so it lands on the mode of
    // the melee weapon just equipped: with flag 0x10000 it passes dagger and one-handed and stops
    // at two-handed. EquipWeapon must therefore run before it.
    SetWeaponMode(NPC_WEAPON_FIST);
    const int mode = GetNextWeaponMode(NPC_WEAPON_FIST, 1, 0);
    SetWeaponMode(mode);
    if (!anictrl) return;
    anictrl->SetFightAnis(mode);
    anictrl->SetWalkMode(oCAniCtrl_Human::ANI_WALKMODE_RUN);
    anictrl->wmodeLast = mode;
    if (startAni) anictrl->StartAni(anictrl->_s_walk);
}

void oCNpc::SetToFistMode() {
    SetWeaponMode(NPC_WEAPON_FIST);
    // Takes away the picture at the hand node; what the slot holds is not changed.
    if (zCModel* model = GetModel())
        if (zCModelNodeInst* node = model->SearchNode(kRight)) model->SetNodeVisual(node, nullptr, 0);
    if (!anictrl) return;
    anictrl->StartAni(anictrl->_s_walk);
    anictrl->SetFightAnis(fightMode);
    anictrl->SetWalkMode(oCAniCtrl_Human::ANI_WALKMODE_RUN);
    anictrl->wmodeLast = NPC_WEAPON_FIST;
}

void oCNpc::SetTorchAni(int on, int now) {
    TActiveInfo* info = GetActiveInfoWritable();
    // The wanted state is noted first, so a delayed change knows later whether to add or remove
    // the overlay.
    if (on)
        info->flags |= TActiveInfo::TORCH_ANI_STATE;
    else
        info->flags &= ~TActiveInfo::TORCH_ANI_STATE;
    // Notes the change as pending and tries it at once. CheckSetTorchAni calls back with now set
    // to 1 when the character stands, and that path clears the pending flag, so the two do not
    // call each other endlessly.
    if (!now) {
        info->flags |= TActiveInfo::CHANGE_TORCH_ANI;
        CheckSetTorchAni();
        return;
    }
    info->flags &= ~TActiveInfo::CHANGE_TORCH_ANI;
    // Numbers from 17 to 53 have no torch overlay: for 20 the flags are updated and nothing is
    // applied.
    const char* overlay = trueGuild >= 54 ? "ORC_TORCH.MDS" : trueGuild <= 16 ? "HUMANS_TORCH.MDS" : nullptr;
    if (!overlay) return;
    if (on)
        ApplyOverlay(zSTRING(overlay));
    else
        RemoveOverlay(zSTRING(overlay));
}

void oCNpc::CheckSetTorchAni() {
    if (!GetVisual() || !anictrl) return;
    zCModel* model = GetModel();
    if (!model) return;
    const TActiveInfo* info = GetActiveInfo();
    // Without a pending change there is nothing to do, which makes repeated calls harmless.
    if (!info || !(info->flags & TActiveInfo::CHANGE_TORCH_ANI)) return;
    zCModelAni* stand = anictrl->GetAni(anictrl->_s_walk);
    // Without a walk animation, the stance of the present weapon mode is taken as the standing
    // one.
    if (!stand) stand = anictrl->GetAni(anictrl->s_weapon[GetWeaponMode()]);
    // A moving character returns here with the change still pending, for a later call to carry
    // out.
    if (!stand || !model->IsStateActive(stand)) return;
    if (model->IsAniActive(model->GetAniFromAniName(zSTRING("T_FOODHUGE_STAND_2_S0")))) return;
    // The noted state gives the direction; passing 1 for now applies it and clears the pending
    // flag.
    SetTorchAni((info->flags & TActiveInfo::TORCH_ANI_STATE) ? 1 : 0, 1);
}

void oCNpc::CheckPutbackTorch() {
    // Should using the torch below lead back here, the inner call returns at once. The guard is
    // cleared on the last line, so a return added in between would block all later calls.
    if (s_putbackTorchGuard) return;
    s_putbackTorchGuard = true;
    // The torch goes back just when the left hand is free; otherwise the request stays noted.
    if (!GetLeftHand()) {
        const TActiveInfo* info = GetActiveInfo();
        if (info && (info->flags & TActiveInfo::PUTBACK_TORCH)) {
            // Cleared before UseItem, so one request lights or takes one torch.
            GetActiveInfoWritable()->flags &= ~TActiveInfo::PUTBACK_TORCH;
            oCItem* right = GetSlotItem(kRight);
            // A burning torch in the right hand comes first; failing that, an unlit one from the
            // inventory is used.
            if (right && right->GetObjectName() == NPC_BURNTORCH_INSTANCE)
                UseItem(right);
            else if (oCItem* torch = IsInInv(zSTRING("ITLSTORCH"), 1))
                UseItem(torch);
        }
    }
    // Read after UseItem, which may have filled the hand, so the overlay follows what is held now.
    // The change is passed as delayed and waits for the character to stand.
    oCItem* left = GetSlotItem(kLeft);
    SetTorchAni(left && left->GetObjectName() == NPC_BURNTORCH_INSTANCE ? 1 : 0, 0);
    s_putbackTorchGuard = false;
}

// The character's weapon messages: drawing and removing a weapon in one message or in two
// phases (with a variant while the character runs), choosing the next weapon while drawing,
// removing it at once without animation, and equipping or taking off weapons and armour. The
// animated phases are the animation controller's; these handlers add what belongs to the
// character: the hands, its weapon mode, the spell book, the focus mode and the perceptions.

#include "engine/base/zError.h"
#include "engine/model/zModelInstance.h"
#include "engine/script/zParser.h"
#include "engine/ui/zinput.h"
#include "engine/world/zEventMan.h"
#include "engine/world/zWorld.h"
#include "game/npc/control/oAIHuman.h"
#include "game/npc/control/oAniCtrl_Human.h"
#include "game/items/oItem.h"
#include "game/npc/oFocus.h"
#include "game/npc/oNpc.h"
#include "game/npc/oNpc_Torch.h"
#include "game/npc/oNpcMessage.h"
#include "game/npc/oNpc_Messages.h"

namespace {

using C = oCAniCtrl_Human;

constexpr int kPercDrawWeapon = 24;
constexpr int kPercAssessRemoveWeapon = 11;
// the logical key "forward" and the control value of the key that keeps the spell book open
constexpr unsigned short kKeyForward = 3;
constexpr int kKeyKeepSpellBook = 57;

// The player's focus follows the weapon mode.
void PlayerFocusStep(oCNpc* npc) {
    // The comparisons rely on the order of the weapon modes: those below the bow share one focus
    // mode, magic has its own, and what remains takes the ranged one.
    if (!npc->IsAPlayer()) return;
    const int mode = npc->GetWeaponMode();
    if (mode < NPC_WEAPON_BOW)
        oCNpcFocus::SetFocusMode(1);
    else if (mode == NPC_WEAPON_MAG)
        oCNpcFocus::SetFocusMode(5);
    else
        oCNpcFocus::SetFocusMode(2);
}

// Whatever the hands hold is dropped (a torch's animation stops with it).
void EmptyHands(oCNpc* npc, bool torchStep) {
    // The torch flag is read before anything is dropped, since the item may not be touched
    // afterwards. Only the left hand is asked for a torch.
    zCVob* left = npc->GetLeftHand();
    bool torch = false;
    if (auto* item = dynamic_cast<oCItem*>(left)) torch = item->HasFlag(ITM_FLAG_TORCH);
    if (dynamic_cast<oCVob*>(left)) npc->DoDropVob(left);
    if (zCVob* right = npc->GetRightHand(); dynamic_cast<oCVob*>(right)) npc->DoDropVob(right);
    if (torchStep && torch) npc->SetTorchAni(0, 1);
}

// One of the stand loops of the run, walk or sneak family of a weapon mode plays.
bool FamilyStandActive(C* c, int mode) {
    // The mode is the index into the controller's animation arrays, so it must be a valid weapon
    // mode.
    return c->IsActive(c->s_run[mode]) || c->IsActive(c->s_walk[mode]) || c->IsActive(c->s_sneak[mode]);
}

void SendMagic(oCNpc* npc, oCMsgMagic::TConversationSubType sub, int what, int removeSymbol) {
    auto* msg = new oCMsgMagic(sub, what, removeSymbol);
    npc->GetEM()->OnMessage(msg, npc);
}

// The variant while moving ends with its animation; the player stops when he lets go of forward.
int RunningVariant(oCNpc* npc, oCMsgWeapon* msg) {
    // Returns 1 once the animation kept in msg->ani has ended, and also when model or animation is
    // missing, so that the message can't hang. The caller must have set msg->ani before.
    C* c = npc->GetAnictrl();
    if (npc->IsSelfPlayer() && zinput && zinput->GetState(kKeyForward) == 0) c->_Stand();
    zCModel* model = npc->GetModel();
    zCModelAni* ani = model ? model->GetAniFromAniID(msg->ani) : nullptr;
    return !ani || !model->IsAniActive(ani) ? 1 : 0;
}

void PlayerTurnings(oCNpc* npc) {
    if (!npc->IsSelfPlayer()) return;
    if (oCAIHuman* ai = npc->humanAI) ai->PC_Turnings(0);
}

} // namespace

// ---- drawing -------------------------------------------------------------------------------------

int oCNpc::EV_DrawWeapon1(oCMsgWeapon* msg) {
    // The hands are emptied only at the first call, which the in-use flag marks. Afterwards each
    // call just drives the controller's own phase and passes on its result.
    C* c = GetAnictrl();
    if (!c) return 1;
    if (!msg->IsInUse()) {
        EmptyHands(this, true);
        msg->SetInUse(1);
        c->StopTurnAnis();
    }
    DoDoAniEvents();
    return c->DrawWeapon1(msg->targetMode, msg->useFist, msg->showMagicCircle);
}

// The first call starts the transition and returns 0; later calls wait until the walk or aim stand
// plays. For that the message must come in with its in-use flag cleared, which EV_DrawWeapon sees
// to between the phases.
int oCNpc::EV_DrawWeapon2(oCMsgWeapon* msg) {
    C* c = GetAnictrl();
    zCModel* model = GetModel();
    if (!c || !model) return 1;
    PlayerFocusStep(this);
    DoDoAniEvents();
    if (msg->IsInUse()) {
        if (!c->IsActive(c->_s_walk) && !c->IsActive(c->_s_aim)) return 0;
        // Reached only when the new stand is playing. From here the weapon counts as drawn: the
        // mode is remembered as the last one used, and others may perceive the player drawing it.
        c->SetActionMode(C::ANI_ACTION_NORMAL);
        c->wmodeLast = c->wmodeSelect;
        if (IsAPlayer()) CreatePassivePerception(kPercDrawWeapon, this, nullptr);
        return 1;
    }
    // With a weapon string X this plays T_X_2_XRUN and then the loop S_X plus the walk mode. In
    // shallow water the walking loop is taken.
    const zSTRING w = C::GetWeaponString(c->wmodeSelect);
    const zSTRING name = "T_" + w + "_2_" + w + "RUN";
    const int ani = model->GetAniIDFromAniName(name);
    if (ani < 0) {
        zERR_WARNING("U: NPC: Ani " + name + " not found. Cannot draw weapon !");
        return 1;
    }
    msg->ani = ani;
    const zSTRING walk = c->walkMode == C::ANI_WALKMODE_WATER ? zSTRING("WALK") : c->GetWalkModeString();
    c->StartAni(ani, model->GetAniIDFromAniName("S_" + w + walk));
    msg->SetInUse(1);
    return 0;
}

// A small state machine kept in the message: firstTime guards the entry checks, initDone tells
// that phase one or the moving start is behind, and duringRun chooses who finishes the work,
// EV_DrawWeapon2 or RunningVariant.
int oCNpc::EV_DrawWeapon(oCMsgWeapon* msg) {
    C* c = GetAnictrl();
    zCModel* model = GetModel();
    if (!c || !model) return 1;
    // nobody draws while swimming
    if (c->GetWaterLevel() == 2) return 1;
    if (msg->firstTime) {
        // Tested only on the first call, because the weapon mode changes as a result of the
        // drawing itself.
        if (GetWeaponMode() != NPC_WEAPON_NONE) return 1;
        StandUp(1, 1);
        msg->firstTime = 0;
        msg->showMagicCircle = 0;
    }
    DoDoAniEvents();
    if (msg->initDone) {
        // No weapon mode is set, yet an armed stand is playing: animation and mode disagree. The
        // current walk stand is started and the message ends instead of waiting on.
        if (GetWeaponMode() == NPC_WEAPON_NONE)
            for (int m = NPC_WEAPON_FIST; m <= NPC_WEAPON_MAG; ++m)
                if (FamilyStandActive(c, m)) {
                    model->StartAni(c->_s_walk, 0);
                    return 1;
                }
        PlayerTurnings(this);
        if (!msg->duringRun) return EV_DrawWeapon2(msg);
        return RunningVariant(this, msg);
    }
    // Anyone not in the forward walking loop draws in two phases. Phase one may take several
    // calls, and initDone stays 0 until it reports that it has finished.
    if (!c->IsActive(c->_s_walkl)) {
        c->StopTurnAnis();
        msg->duringRun = 0;
        msg->initDone = EV_DrawWeapon1(msg) ? 1 : 0;
        // the second phase starts afresh
        if (msg->initDone) msg->SetInUse(0);
        return 0;
    }
    const int mode = GetNextWeaponMode(msg->targetMode - 1, 1, msg->useFist);
    // The moving variant is one single animation, T_MOVE_2_XMOVE for the weapon string X. Without
    // it on the model the message ends with the hands already empty.
    msg->ani = model->GetAniIDFromAniName("T_MOVE_2_" + C::GetWeaponString(mode) + "MOVE");
    EmptyHands(this, false);
    if (msg->ani == -1) return 1;
    msg->duringRun = 1;
    c->StartAni(msg->ani, -1);
    msg->initDone = 1;
    if (IsAPlayer()) oCNpcFocus::SetFocusMode(GetWeaponMode() < NPC_WEAPON_BOW ? 1 : 2);
    return 0;
}

// ---- removing ------------------------------------------------------------------------------------

int oCNpc::EV_RemoveWeapon1(oCMsgWeapon*) {
    C* c = GetAnictrl();
    if (IsMonster() || !c) return 1;
    DoDoAniEvents();
    c->StopTurnAnis();
    // While the controller is still busy, the wait goes on as long as a weapon mode is set. If the
    // mode is already cleared, standing is enough to finish.
    if (!c->RemoveWeapon1()) return GetWeaponMode() != NPC_WEAPON_NONE ? 0 : c->IsStanding();
    // What follows concerns the player's spell book only; other characters are finished here.
    if (!IsAPlayer()) return 1;
    if (zinput && zinput->KeyPressed(kKeyKeepSpellBook) && c->wmodeSelect > 6)
        SendMagic(this, oCMsgMagic::EV_OPEN, c->wmodeSelect, 1);
    return 1;
}

// The second phase of putting away. The target mode is set and the spell book closed once, at the
// first call, and later calls wait for the controller.
int oCNpc::EV_RemoveWeapon2(oCMsgWeapon* msg) {
    C* c = GetAnictrl();
    if (IsMonster() || !c) return 1;
    if (!msg->IsInUse()) {
        c->wmodeSelect = msg->targetMode;
        msg->SetInUse(1);
        SendMagic(this, oCMsgMagic::EV_CLOSE, NPC_WEAPON_MAG, 1);
        c->StopTurnAnis();
    }
    DoDoAniEvents();
    // The unarmed stand already plays although a weapon mode is still set. The walk stand is
    // started again and the message ends, so that it does not wait for an animation that is over.
    if (GetWeaponMode() != NPC_WEAPON_NONE && FamilyStandActive(c, NPC_WEAPON_NONE)) {
        if (zCModel* model = GetModel()) model->StartAni(c->_s_walk, 0);
        return 1;
    }
    // Two ways to finish: the controller reports the end, or the character stands and no longer
    // has a weapon mode.
    if (!c->RemoveWeapon2() && (!c->IsStanding() || GetWeaponMode() != NPC_WEAPON_NONE)) return 0;
    if (IsSelfPlayer()) CreatePassivePerception(kPercAssessRemoveWeapon, this, nullptr);
    return 1;
}

// The counterpart of EV_DrawWeapon, with the same three message flags. Moving characters use one
// animation, the others go through EV_RemoveWeapon1 and EV_RemoveWeapon2.
int oCNpc::EV_RemoveWeapon(oCMsgWeapon* msg) {
    C* c = GetAnictrl();
    if (!c) return 1;
    if (msg->firstTime) {
        // Nothing to put away, so the message ends before the character is made to stand up or its
        // look target is cleared.
        if (IsMonster() || GetWeaponMode() == NPC_WEAPON_NONE) return 1;
        StandUp(1, 1);
        msg->firstTime = 0;
        c->SetLookAtTarget(static_cast<zCVob*>(nullptr));
        c->StopTurnAnis();
    }
    if (IsAPlayer()) oCNpcFocus::SetFocusMode(0);
    AvoidShrink();
    zCModel* model = GetModel();
    if (!model) return 1;
    DoDoAniEvents();
    if (msg->initDone) {
        PlayerTurnings(this);
        if (!msg->duringRun) return EV_RemoveWeapon2(msg);
        return RunningVariant(this, msg);
    }
    // Runs only until initDone is set, so the turn layer is not stopped again while the removal
    // itself is playing.
    model->StopAnisLayerRange(C::kLayerTurn, C::kLayerTurn);
    const int mode = GetWeaponMode();
    bool moving = false;
    {
        // the first ten of each family: stand, the step loops and transitions, the turns
        int(C::*const families[3][10])[C::kModes] = {
            {&C::s_run, &C::t_run_2_runl, &C::t_runl_2_run, &C::s_runl, &C::t_runl_2_runr, &C::t_runr_2_runl,
             &C::s_runr, &C::t_runr_2_run, &C::t_runturnl, &C::t_runturnr},
            {&C::s_walk, &C::t_walk_2_walkl, &C::t_walkl_2_walk, &C::s_walkl, &C::t_walkl_2_walkr,
             &C::t_walkr_2_walkl, &C::s_walkr, &C::t_walkr_2_walk, &C::t_walkturnl, &C::t_walkturnr},
            {&C::s_sneak, &C::t_sneak_2_sneakl, &C::t_sneakl_2_sneak, &C::s_sneakl, &C::t_sneakl_2_sneakr,
             &C::t_sneakr_2_sneakl, &C::s_sneakr, &C::t_sneakr_2_sneak, &C::t_sneakturnl, &C::t_sneakturnr}};
        // Looks at 3 * 10 = 30 animations of the current weapon mode. As the stands are among
        // them, a character resting in one of these loops also takes the single animation below.
        for (auto& family : families)
            for (auto member : family)
                if (c->IsActive((c->*member)[mode])) moving = true;
    }
    if (!moving) {
        c->StopTurnAnis();
        msg->duringRun = 0;
        // No in-use flag needs clearing here as in drawing, because EV_RemoveWeapon1 never sets it
        // and EV_RemoveWeapon2 starts afresh.
        msg->initDone = EV_RemoveWeapon1(msg) ? 1 : 0;
        return 0;
    }
    // With a weapon string X the animation is T_XMOVE_2_MOVE. If the model lacks it, the message
    // ends with a warning and the weapon stays drawn.
    const zSTRING name = "T_" + C::GetWeaponString(mode) + "MOVE_2_MOVE";
    msg->ani = model->GetAniIDFromAniName(name);
    if (msg->ani < 0) {
        zERR_WARNING("U: NPC: Ani " + name + " not found. Cannot remove weapon !");
        return 1;
    }
    model->StartAni(msg->ani, 0);
    msg->duringRun = 1;
    msg->initDone = 1;
    return 0;
}

// ---- choosing and forced removal -----------------------------------------------------------------

int oCNpc::EV_ChooseWeapon(oCMsgWeapon* msg) {
    // The first call lets the controller choose the next mode. Later calls start the change from
    // the current weapon to the chosen one, but only while the current weapon's own state
    // animation is active.
    C* c = GetAnictrl();
    zCModel* model = GetModel();
    if (!c || !model) return 1;
    DoDoAniEvents();
    const int mode = GetWeaponMode();
    if (!msg->IsInUse()) {
        c->ChooseNextWeapon2(msg->targetMode);
        msg->SetInUse(1);
    } else if (c->IsStateAniActive(c->s_weapon[mode])) {
        model->StartAni("T_" + C::GetWeaponString(mode) + "_2_" + C::GetWeaponString(c->wmodeSelect), 0);
    }
    if (c->IsStanding()) return 1;
    const int select = c->wmodeSelect;
    // A chosen weapon is reached when its state animation plays; a number outside the valid modes
    // is replaced by index 0 to stay inside the array. With nothing chosen, a stand is searched
    // and the message ends at once.
    if (select != 0)
        return c->IsStateAniActive(c->s_weapon[select > 0 && select < NPC_WEAPON_MAX ? select : 0]);
    c->SearchStandAni(0);
    return 1;
}

// Does its work in one call and waits for no animation, so the order matters: torch, weapon mode,
// spell book, and last whatever is still in the hands.
int oCNpc::EV_ForceRemoveWeapon(oCMsgWeapon*) {
    if (IsMonster()) return 1;
    const zSTRING left(NPC_NODE_LEFTHAND), right(NPC_NODE_RIGHTHAND);
    oCItem* inHand = GetSlotItem(left);
    if (!inHand) inHand = GetSlotItem(right);
    oCItem* leftItem = GetSlotItem(left);
    // The left hand must hold a torch itself; one in the right hand alone does not pass.
    if (inHand && inHand->HasFlag(ITM_FLAG_TORCH) && leftItem && leftItem->HasFlag(ITM_FLAG_TORCH)) {
        SetTorchAni(0, 1);
        oPutBurningTorchAway(this);
    }
    C* c = GetAnictrl();
    const int walk = c ? c->walkMode : 0;
    const bool inWater = walk == C::ANI_WALKMODE_SWIM || walk == C::ANI_WALKMODE_DIVE;
    // While swimming or diving, the walk mode is set to running just for the change of weapon mode
    // and put back right after, so the character goes on swimming or diving.
    if (c && inWater) c->walkMode = C::ANI_WALKMODE_RUN;
    SetWeaponMode2(NPC_WEAPON_NONE);
    if (c && inWater) c->walkMode = walk;
    if (oCMag_Book* book = GetSpellBook()) {
        book->Close(1);
        book->SetShowHandSymbol(0);
    }
    for (const zSTRING* slot : {&right, &left})
        if (auto* item = dynamic_cast<oCItem*>(GetSlotVob(*slot))) {
            // The extra reference keeps the item alive between leaving the slot and reaching the
            // inventory, and is given back once it is stored.
            item->AddRef();
            if (auto* back = dynamic_cast<oCItem*>(RemoveFromSlot(*slot, 1))) PutInInv(back);
            item->Release();
        }
    if (IsAPlayer()) oCNpcFocus::SetFocusMode(0);
    return 1;
}

// ---- equipment -----------------------------------------------------------------------------------

void oCNpc::EquipBestWeapon(int kind) {
    // The kind is used directly as an item flag below, so only the melee and the ranged category
    // are let through.
    if (kind != ITM_CAT_NF && kind != ITM_CAT_FF) return;
    inventory.UnpackCategory();
    // "best" is the first that fits, in inventory order
    for (int i = 0; i < inventory.GetNumItemsInCategory(); ++i) {
        oCItem* item = inventory.GetItem(i);
        if (!item || !item->HasFlag(kind) || !CanUse(item)) continue;
        // A ranged weapon without ammunition is passed over, and the search goes on with the next
        // one.
        if (kind == ITM_CAT_FF && !IsMunitionAvailable(item)) continue;
        // EquipWeapon on a weapon already worn would take it off, so one in use is left alone. The
        // search ends there too, and no second weapon is equipped.
        if (!item->HasFlag(ITM_FLAG_ACTIVE)) EquipWeapon(item);
        return;
    }
}

// Same search as for weapons: the first usable armour in the list wins, and if it is already worn
// nothing changes.
void oCNpc::EquipBestArmor() {
    inventory.UnpackCategory();
    for (int i = 0; i < inventory.GetNumItemsInCategory(); ++i) {
        oCItem* item = inventory.GetItem(i);
        if (!item || !item->HasFlag(ITM_CAT_ARMOR) || !CanUse(item)) continue;
        if (!item->HasFlag(ITM_FLAG_ACTIVE)) EquipArmor(item);
        return;
    }
}

int oCNpc::EV_EquipBestWeapon(oCMsgWeapon* msg) {
    EquipBestWeapon(msg->targetMode);
    return 1;
}

int oCNpc::EV_EquipBestArmor(oCMsgWeapon*) {
    EquipBestArmor();
    return 1;
}

int oCNpc::EV_UnequipWeapons(oCMsgWeapon*) {
    // EquipWeapon takes an equipped weapon off
    oCItem* melee = GetSlotItem(zSTRING(NPC_NODE_SWORD));
    if (!melee) melee = GetSlotItem(zSTRING(NPC_NODE_LONGSWORD));
    if (melee) EquipWeapon(melee);
    oCItem* ranged = GetSlotItem(zSTRING(NPC_NODE_BOW));
    if (!ranged) ranged = GetSlotItem(zSTRING(NPC_NODE_CROSSBOW));
    if (ranged) EquipWeapon(ranged);
    return 1;
}

int oCNpc::EV_UnequipArmor(oCMsgWeapon*) {
    // EquipArmor works as a switch here: called with the armour from the torso slot, it takes it
    // off.
    if (oCItem* armour = GetSlotItem(zSTRING(NPC_NODE_TORSO))) EquipArmor(armour);
    return 1;
}

int oCNpc::EV_EquipArmor(oCMsgWeapon* msg) {
    // The message names the armour by its script instance. An unknown name, an item not carried,
    // one the character can't use or one that is no armour changes nothing, and the message still
    // counts as done.
    const int instance = parser.GetIndex(msg->GetObjectName());
    oCItem* item = instance >= 0 ? inventory.IsIn(instance, 1) : nullptr;
    if (item && CanUse(item) && item->HasFlag(ITM_CAT_ARMOR)) EquipArmor(item);
    return 1;
}

// Fills the weapon part of the shared handler table, indexed by message subtype. It has to run
// before weapon messages are handled through the table, and a new subtype needs its own entry
// here.
void oCNpc::InstallWeaponHandlers() {
    using M = oCMsgWeapon;
    auto& t = oNpcMessageHandlers.weapon;
    t[M::EV_DRAWWEAPON] = [](oCNpc* npc, M* m) { return npc->EV_DrawWeapon(m); };
    t[M::EV_DRAWWEAPON1] = [](oCNpc* npc, M* m) { return npc->EV_DrawWeapon1(m); };
    t[M::EV_DRAWWEAPON2] = [](oCNpc* npc, M* m) { return npc->EV_DrawWeapon2(m); };
    t[M::EV_REMOVEWEAPON] = [](oCNpc* npc, M* m) { return npc->EV_RemoveWeapon(m); };
    t[M::EV_REMOVEWEAPON1] = [](oCNpc* npc, M* m) { return npc->EV_RemoveWeapon1(m); };
    t[M::EV_REMOVEWEAPON2] = [](oCNpc* npc, M* m) { return npc->EV_RemoveWeapon2(m); };
    t[M::EV_CHOOSEWEAPON] = [](oCNpc* npc, M* m) { return npc->EV_ChooseWeapon(m); };
    t[M::EV_FORCEREMOVEWEAPON] = [](oCNpc* npc, M* m) { return npc->EV_ForceRemoveWeapon(m); };
    t[M::EV_EQUIPBESTWEAPON] = [](oCNpc* npc, M* m) { return npc->EV_EquipBestWeapon(m); };
    t[M::EV_EQUIPBESTARMOR] = [](oCNpc* npc, M* m) { return npc->EV_EquipBestArmor(m); };
    t[M::EV_UNEQUIPWEAPONS] = [](oCNpc* npc, M* m) { return npc->EV_UnequipWeapons(m); };
    t[M::EV_UNEQUIPARMOR] = [](oCNpc* npc, M* m) { return npc->EV_UnequipArmor(m); };
    t[M::EV_EQUIPARMOR] = [](oCNpc* npc, M* m) { return npc->EV_EquipArmor(m); };
}

// The handlers of the item and manipulation messages: drinking, taking, dropping and throwing
// vobs, the torch exchange, using interactive objects, the interact item a character holds while
// it walks an item's animation states, equipping and calling script functions. Most are small
// state machines over frames that step on the animation the controller plays.

#include "engine/base/zError.h"
#include "engine/model/zModelInstance.h"
#include "engine/script/zParser.h"
#include "engine/world/zEventMan.h"
#include "engine/world/zWorld.h"
#include "game/npc/oFocus.h"
#include "game/npc/oNpc.h"
#include "game/npc/oNpcMessage.h"
#include "game/npc/oNpc_Messages.h"
#include "game/services/oSessionService.h"

#include <algorithm>
#include <cmath>

namespace {

bool Plays(zCModel* model, const char* name) {
    return model && model->IsAniActive(model->GetAniFromAniName(zSTRING(name)));
}

// The -1 given without a model is the "no animation" value that callers here test against before
// they use an id.
int IdOf(zCModel* model, const char* name) {
    return model ? model->GetAniIDFromAniName(zSTRING(name)) : -1;
}

// The priority is set before the message is handed over, so the event manager already sees it on
// arrival. The mob handlers use this to have another message run ahead of what is queued.
void QueueFirst(oCNpc* npc, oCNpcMessage* msg) {
    msg->SetHighPriority(1);
    npc->GetEM()->OnMessage(msg, npc);
}

// A vob in no world fails here even when the character has no world either; comparing the two
// pointers alone would take two nulls for a match.
bool InWorldOf(zCVob* vob, oCNpc* npc) {
    return vob && vob->GetHomeWorld() && vob->GetHomeWorld() == npc->GetHomeWorld();
}

// An equipped item is taken off before it moves anywhere.
void Unequip(oCNpc* npc, oCItem* item) {
    // Equip works as a toggle: called on an item that carries the active flag it takes the item
    // off. The flag test is therefore essential, as without it an unequipped item would be put on.
    if (item && item->HasFlag(ITM_FLAG_ACTIVE)) npc->Equip(item);
}

// One item of the script instance (by name) from the inventory, or null.
oCItem* InventoryItemByName(oCNpc* npc, const zSTRING& name) {
    const int index = parser.GetIndex(name);
    return index >= 0 ? npc->inventory.IsIn(index, 1) : nullptr;
}

// One of the item taken out of the inventory (unequipped), one reference for the caller (the
// game world holds another).
oCItem* TakeOneOut(oCNpc* npc, oCItem* item) {
    // The item must be in the inventory, otherwise null comes back and nothing has changed.
    // Callers must go on with the returned item and not the one they passed, since taking one from
    // a stack can yield a different object.
    if (!item || !npc->inventory.IsIn(item, 1)) return nullptr;
    Unequip(npc, item);
    oCItem* one = npc->inventory.Remove(item, 1);
    if (one) one->AddRef();
    return one;
}

// Out of the world and released.
void Discard(oCItem* item) {
    // The caller's own reference is given up here, so the pointer must not be used afterwards.
    // Null is accepted, which lets the result of TakeOneOut be passed straight in.
    if (!item) return;
    oCItemContainer::TakeFromGameWorld(item);
    item->Release();
}

// Builds the state part of a transition name: -1 gives "STAND", 2 gives "S2".
zSTRING StateName(int state) {
    return state < 0 ? zSTRING("STAND") : zSTRING("S") + zSTRING(state);
}

} // namespace

// ---- drinking ----------------------------------------------------------------------------------

int oCNpc::EV_Drink(oCMsgUseItem* msg) {
    // Returns 0 to be called again and 1 when the message is finished, like the other handlers.
    // msg->state counts the steps: 0 animation started, 1 potion in the hand, 2 effect applied, 3
    // hand emptied. Each step waits for a share of the animation: 15, 65 and 85 percent.
    zCModel* model = GetModel();
    oCAniCtrl_Human* ai = anictrl;
    if (!model || !ai) return 1;
    auto* item = dynamic_cast<oCItem*>(msg->item);
    // the hand lets the potion go: out of the slot, out of the world, released; the message
    // forgets it (it is gone when the hand held the last reference)
    auto dropFromHand = [&] {
        oCVob* held = GetSlotVob(zSTRING(NPC_NODE_LEFTHAND));
        if (!held) return;
        // Compared before the release below, because held may no longer exist after it.
        if (held == msg->item) msg->item = nullptr;
        // The extra reference keeps the vob alive while the slot and the world let go of it.
        held->AddRef();
        RemoveFromSlot(zSTRING(NPC_NODE_LEFTHAND), 0);
        oCItemContainer::TakeFromGameWorld(held);
        held->Release();
    };
    // The walk state is active both before the drink animation and after it; the in-use flag tells
    // the two apart. Unused means start, in use means the animation is over.
    if (ai->IsStateAniActive(ai->_s_walk)) {
        if (!msg->IsInUse()) {
            msg->ani = IdOf(model, "T_DRINKPOTION");
            ai->SetNextAni(msg->ani, ai->_s_walk);
            ai->StartAni(msg->ani);
            msg->SetInUse(1);
            msg->state = 0;
            return 0;
        }
        // The animation can end before a frame at 85 percent or later was seen. The potion is then
        // still in the hand and is removed here.
        if (msg->state == 2 && item) dropFromHand();
        return 1;
    }
    if (msg->ani >= 0 && model->IsAniActive(model->GetAniFromAniID(msg->ani))) {
        const float p = model->GetProgressPercent(msg->ani);
        // The steps form an else-if chain, so one call makes at most one of them. If a slow frame
        // jumps from 10 to 90 percent, the hand, the use and the removal still follow in order
        // over three calls.
        if (msg->state == 0 && p >= 0.15f) {
            if (!item) return 1;
            oCItem* one = TakeOneOut(this, item);
            if (!one) return 1;
            PutInSlot(zSTRING(NPC_NODE_LEFTHAND), one, 0);
            // The reference from TakeOneOut is given up only after the slot has received the item.
            one->Release();
            // From here on the message points to the single potion in the hand and no longer to
            // the stack it came from, so the next step uses up exactly that one.
            msg->item = one;
            msg->state = 1;
        } else if (msg->state == 1 && p >= 0.65f) {
            // UseItem itself takes the last piece out of the hand. The check after it compares
            // pointers only and does not touch the item, which may already be gone.
            UseItem(item);
            // a potion used up has left the hand and may be gone: the message forgets it
            if (GetSlotVob(zSTRING(NPC_NODE_LEFTHAND)) != item) msg->item = nullptr;
            msg->state = 2;
        } else if (msg->state == 2 && p >= 0.85f) {
            dropFromHand();
            msg->state = 3;
        }
    }
    return 0;
}

// ---- taking, dropping, throwing ----------------------------------------------------------------

int oCNpc::EV_TakeVob(oCMsgManipulate* msg) {
    // Runs from standing through a transition into the hold state, where the vob is taken, and
    // back to standing. The in-use flag is set only after the taking, so a character that is
    // standing again without it starts the animation anew. targetState serves as the id of the
    // animation last started.
    zCModel* model = GetModel();
    oCAniCtrl_Human* ai = anictrl;
    if (!model || !ai) return 1;
    // At water level 2 the vob is taken at once, without any animation.
    if (ai->GetWaterLevel() == 2) {
        if (InWorldOf(msg->targetVob, this)) DoTakeVob(msg->targetVob);
        msg->targetVob = nullptr;
        return 1;
    }
    if (ai->IsStateAniActive(ai->_s_walk)) {
        SetBodyState(BS_TAKEITEM);
        if (msg->IsInUse()) return 1;
        const bool isItem = dynamic_cast<oCItem*>(msg->targetVob) != nullptr;
        msg->targetState = IdOf(model, isItem ? "T_STAND_2_IGET" : "T_STAND_2_OGET");
        ai->StartAni(msg->targetState);
        if (msg->targetVob) {
            // Maps the height difference to the blend range 0 to 1: a vob 100 units below the
            // character gives 0, one at the same height 0.5, one 100 units above 1. Anything
            // further away is clamped.
            const float dy = msg->targetVob->GetPositionWorld().y - GetPositionWorld().y;
            msg->aniCombY = std::clamp((dy + 100) * 0.005f, 0.0f, 1.0f);
        }
    } else if (Plays(model, "S_IGET") || Plays(model, "S_OGET")) {
        // The world test is repeated at the moment of taking, as the vob may have left the world
        // while the animation ran.
        if (InWorldOf(msg->targetVob, this)) DoTakeVob(msg->targetVob);
        // The hold state can still be playing on the next call; with the target cleared, the vob
        // is not taken a second time.
        msg->targetVob = nullptr;
        const int back = IdOf(model, "T_IGET_2_STAND");
        ai->StartAni(back, ai->_s_walk);
        msg->SetInUse(1);
        msg->targetState = back;
    }
    // Done on each call that gets this far, for the reach as well as for the way back, but only
    // for combine animations. The horizontal blend stays in the middle at 0.5.
    if (zCModelAni* ani = model->GetAniFromAniID(msg->targetState))
        if (ani->GetAniType() == zMDL_ANI_TYPE_COMB)
            model->SetCombineAniXY(msg->targetState, 0.5f, msg->aniCombY);
    return 0;
}

int oCNpc::EV_DropVob(oCMsgManipulate* msg) {
    zCModel* model = GetModel();
    oCAniCtrl_Human* ai = anictrl;
    if (!model || !ai) return 1;
    // without a target nothing is dropped: the message ends at once
    if (!msg->targetVob) {
        zERR_WARNING("U: NPC: EV_DROPVOB : No targetVob found.");
        return 1;
    }
    SetBodyState(BS_INVENTORY);
    // Standing with the in-use flag set means the vob was dropped and the character is back up.
    // Without the flag the bend-down animation is started.
    if (ai->IsStateAniActive(ai->_s_walk)) {
        if (msg->IsInUse()) return 1;
        ai->StartAni(IdOf(model, "T_STAND_2_IDROP"));
        return 0;
    }
    // The flag set below lets the drop happen once, however many frames the hold state lasts.
    if (Plays(model, "S_IDROP") && !msg->IsInUse()) {
        DoDropVob(msg->targetVob);
        const int back = IdOf(model, "T_IDROP_2_STAND");
        // A model without the way-back animation goes straight to the walk state.
        if (back > 0)
            ai->StartAni(back, ai->_s_walk);
        else
            ai->StartAni(ai->_s_walk);
        msg->SetInUse(1);
    }
    return 0;
}

// Unlike taking and dropping, this sets the in-use flag as soon as the animation starts. Standing
// again therefore ends the message, even if the throw state was not reached. The aim state leads
// on to the throw without waiting for anything.
int oCNpc::EV_ThrowVob(oCMsgManipulate* msg) {
    zCModel* model = GetModel();
    oCAniCtrl_Human* ai = anictrl;
    if (!model || !ai) return 1;
    if (ai->IsStateAniActive(ai->_s_walk)) {
        if (msg->IsInUse()) return 1;
        ai->StartAni(IdOf(model, "T_STAND_2_IAIM"));
        msg->SetInUse(1);
        return 0;
    }
    if (Plays(model, "S_IAIM")) {
        ai->StartAni(IdOf(model, "T_IAIM_2_ITHROW"));
    } else if (Plays(model, "S_ITHROW")) {
        if (oCVob* vob = GetSlotVob(zSTRING(NPC_NODE_RIGHTHAND))) {
            const bool mob = dynamic_cast<oCMOB*>(vob) != nullptr;
            // The throw range is read from the current focus, so the mode for mobs or items must
            // be set first. It is set to 0 again once the vob has been thrown.
            oCNpcFocus::SetFocusMode(mob ? 4 : 3);
            const float range = oCNpcFocus::focus ? (mob ? oCNpcFocus::focus->GetMobThrowRange()
                                                         : oCNpcFocus::focus->GetItemThrowRange())
                                                  : 0.0f;
            const float sin2a = mob ? 0.64278761f : 0.93969262f; // sin 40, sin 70 degrees
            // Throw speed from distance, v = sqrt(g * d / sin 2a), scaled by 0.9. The root of the
            // range is taken first, so the range is handled as a squared distance: an item with
            // range 1000000 has d = 1000 and gets sqrt(981 * 1000 / 0.9397) * 0.9, about 920.
            // Without a focus the range and the speed are 0.
            const float speed = 0.9f * std::sqrt(981.0f * std::sqrt(range) / sin2a);
            DoThrowVob(vob, speed);
            oCNpcFocus::SetFocusMode(0);
        }
        ai->StartAni(IdOf(model, "T_ITHROW_2_STAND"), ai->_s_walk);
        msg->SetInUse(1);
    }
    return 0;
}

// One animation serves both directions of the torch exchange. The in-use flag records that the
// exchange has happened: before it, standing starts the animation; after it, standing ends the
// message.
int oCNpc::EV_Exchange(oCMsgManipulate* msg) {
    zCModel* model = GetModel();
    oCAniCtrl_Human* ai = anictrl;
    if (!model || !ai) return 1;
    const int torch = IdOf(model, "T_STAND_2_TORCH");
    if (zCModelAniActive* active = model->GetActiveAni(torch)) {
        // The exchange waits for frame 4 of the animation. The test is for at least 4, since the
        // frame counter may skip the exact value.
        if (!msg->IsInUse() && active->actFrame >= 4.0f) {
            DoExchangeTorch();
            msg->SetInUse(1);
        }
        return 0;
    }
    if (ai->IsStateAniActive(ai->_s_walk)) {
        if (!msg->IsInUse()) {
            ai->StartAni(torch);
            return 0;
        }
        // Whether something is in the left hand now decides which torch animation stays on, so
        // this is asked only after the exchange.
        SetTorchAni(GetSlotVob(zSTRING(NPC_NODE_LEFTHAND)) ? 1 : 0, 1);
        return 1;
    }
    if (Plays(model, "S_IAIM")) ai->StartAni(msg->IsInUse() ? ai->_s_walk : torch);
    return 0;
}

// ---- interactive objects -----------------------------------------------------------------------

int oCNpc::EV_DropMob(oCMsgManipulate*) {
    // Only hands the work on: EV_DropVob does the dropping as a message of its own, and this one
    // ends at once. Carrying nothing, or no interactive object, drops nothing.
    if (auto* mob = dynamic_cast<oCMobInter*>(carryVob))
        QueueFirst(this, new oCMsgManipulate(oCMsgManipulate::EV_DROPVOB, static_cast<zCVob*>(mob)));
    return 1;
}

int oCNpc::EV_TakeMob(oCMsgManipulate* msg) {
    if (oCMobInter* mob = FindMobInter(msg->schemeName))
        QueueFirst(this, new oCMsgManipulate(oCMsgManipulate::EV_TAKEVOB, static_cast<zCVob*>(mob)));
    return 1;
}

// The first call settles the target and later calls step the use. An object the character already
// interacts with takes precedence over the scheme name in the message.
int oCNpc::EV_UseMob(oCMsgManipulate* msg) {
    if (!msg->IsInUse()) {
        msg->SetInUse(1);
        msg->targetVob = GetInteractMob();
        if (!msg->targetVob) {
            msg->schemeName.Upper();
            oCMobInter* mob = FindMobInter(msg->schemeName);
            if (!mob) {
                zERR_WARNING(zSTRING("U: NPC: EV_USEMOB : No Mobsi with specified schemeName (") +
                             msg->schemeName + ") found.");
                return 1;
            }
            msg->targetVob = mob;
            zVEC3 at;
            // The walk to a free position is queued ahead and this message stays pending with 0,
            // so the use goes on after the walk. Without a free position the character starts from
            // where it stands.
            if (mob->GetFreePosition(this, at))
                QueueFirst(this, new oCMsgMovement(oCMsgMovement::EV_GOTOPOS, at));
            // Marked at once, before the walk, so that the object already counts as used while the
            // character is on its way.
            mob->MarkAsUsed(20000, this);
            return 0;
        }
    }
    auto* mob = dynamic_cast<oCMobInter*>(msg->targetVob);
    if (!mob) {
        // a target that is no interactive object would block the queue for good
        zERR_WARNING("U: NPC: EV_USEMOB : targetVob is no interactive object.");
        return 1;
    }
    // The first test lets a running interaction continue even if the object would no longer accept
    // a new one. When both fail the message ends without any use.
    if (!mob->IsInteractingWith(this) && !mob->CanInteractWith(this)) return 1;
    return mob->AI_UseMobToState(this, msg->targetState);
}

int oCNpc::EV_UseMobWithItem(oCMsgManipulate* msg) {
    // A target that is no item gives null here and so clears the interact item.
    SetInteractItem(dynamic_cast<oCItem*>(msg->targetVob));
    return 1;
}

// ---- the interact item -------------------------------------------------------------------------

zCModelAni* oCNpc::InteractItemGetAni(const zSTRING& scheme, int from, int to) {
    zCModel* model = GetModel();
    if (!model) return nullptr;
    return model->GetAniFromAniName(zSTRING("T_") + scheme + "_" + StateName(from) + "_2_" + StateName(to));
}

// Counts up from state 0 until a state animation is missing. With S_X_S0 and S_X_S1 present and
// S_X_S2 absent the result is 1; a scheme without S0 gives -1. A gap in the numbers ends the
// search.
int oCNpc::GetInteractItemMaxState(const zSTRING& scheme) {
    zCModel* model = GetModel();
    if (!model) return -1;
    int n = -1;
    while (model->GetAniIDFromAniName(zSTRING("S_") + scheme + "_S" + zSTRING(n + 1)) >= 0)
        ++n;
    return n;
}

int oCNpc::InteractItemIsInState(const zSTRING& scheme, int state) {
    if (!anictrl) return 0;
    // State -1 means standing and has no animation of the scheme, so the walk state is asked
    // instead.
    if (state == -1) return anictrl->IsStateAniActive(anictrl->_s_walk);
    zCModel* model = GetModel();
    return model && model->IsAniActive(
                        model->GetAniFromAniName(zSTRING("S_") + scheme + "_S" + zSTRING(state)))
               ? 1
               : 0;
}

// Moves the interact item from its current state to msg->targetState, one transition at a time,
// and returns nonzero on arrival. EV_UseItem drives it twice, up and back down.
int oCNpc::EV_UseItemToState(oCMsgManipulate* msg) {
    if (!GetModel() || !anictrl) return 1;
    if (!msg->IsInUse()) {
        // The item comes from the target vob, else from the inventory by name, else it is the
        // interact item already held if its instance name matches.
        auto* item = dynamic_cast<oCItem*>(msg->targetVob);
        if (!item) item = InventoryItemByName(this, msg->schemeName);
        if (!item && interactItem && interactItem->GetInstanceName() == msg->schemeName) item = interactItem;
        if (!item) {
            zERR_WARNING(zSTRING("U: NPC: EV_USEITEMTOSTATE : No targetVob ") + msg->schemeName + " found.");
            return 1;
        }
        msg->targetVob = item;
        // Until now schemeName held the instance name of the item; from here on it holds the
        // scheme the animation names are built from. The lookups above must therefore be finished
        // first.
        msg->schemeName = item->GetSchemeName();
        if (msg->schemeName.IsEmpty()) {
            zERR_WARNING(zSTRING("U: NPC: EV_USEITEMTOSTATE : Item ") + item->GetName(0) +
                         " has no schemename.");
            return 1;
        }
        msg->SetInUse(1);
        msg->stateEffectCalled = 0;
        SetInteractItem(item);
    }
    const zSTRING& scheme = msg->schemeName;
    // Copied again on each call, so a caller can turn the movement round by changing the message
    // alone.
    interactItemTargetState = msg->targetState;
    SetBodyState(BS_ITEMINTERACT);
    DoDoAniEvents();

    // The animation events above may have changed the interact item, so it is checked only now. A
    // state from 0 up needs an item; it is fetched again from the target, or the use breaks off
    // and the character stands. The way back to -1 works without one.
    if (!interactItem && msg->targetState >= 0) {
        SetInteractItem(dynamic_cast<oCItem*>(msg->targetVob));
        if (!interactItem) {
            interactItemCurrentState = -1;
            anictrl->SearchStandAni(1);
            return 1;
        }
    }
    // Both are references to members of the character, so the assignments below change its state
    // directly.
    int& current = interactItemCurrentState;
    int& target = interactItemTargetState;
    // current is advanced when a transition starts, not when it ends. Waiting until the animation
    // of that state plays keeps the next step from cutting the transition short.
    if (current != target && InteractItemIsInState(scheme, current)) {
        // The script function of a state runs as the state is left, once for each stay. The flag
        // is set even if the state has no function, and is cleared when the next transition
        // starts.
        if (!msg->stateEffectCalled && interactItem) {
            if (current >= 0) {
                const int func = interactItem->GetStateEffectFunc(current);
                if (func >= 0) {
                    parser.SetInstance(zSTRING("SELF"), this);
                    parser.SetInstance(zSTRING("ITEM"), interactItem);
                    parser.CallFunc(func);
                }
            }
            msg->stateEffectCalled = 1;
        }
        // A direct transition is preferred, otherwise one step towards the target. From 0 to 2
        // this tries S0_2_S2, then S0_2_S1, and a later call goes on with S1_2_S2.
        if (zCModelAni* direct = InteractItemGetAni(scheme, current, target)) {
            anictrl->StartAni(direct->GetAniID());
            current = target;
            msg->stateEffectCalled = 0;
        } else {
            const int next = current + (target > current ? 1 : -1);
            if (zCModelAni* step = InteractItemGetAni(scheme, current, next)) {
                anictrl->StartAni(step->GetAniID());
                current = next;
                msg->stateEffectCalled = 0;
            } else {
                zERR_WARNING(zSTRING("U: ITEMI: No Transition found : ") + scheme + "/" + zSTRING(current) +
                             "/" + zSTRING(target));
                target = current;
                // The message must change too, as the next call copies its target state again and
                // would run into the same missing transition.
                msg->targetState = current;
            }
        }
    }
    // The target state is reached on paper, yet the character stands: its state animation is no
    // longer playing, and waiting for it would hold the message up.
    if (current >= 0 && current == target && anictrl->IsStateAniActive(anictrl->_s_walk)) return 1;
    return InteractItemIsInState(scheme, target);
}

// Uses an item completely: up to its highest state, then back to standing. With a highest state of
// 1 the states run -1, 0, 1, 0, -1 if only single steps exist.
int oCNpc::EV_UseItem(oCMsgManipulate* msg) {
    zCModel* model = GetModel();
    if (!model) return 1;
    if (!msg->targetVob) {
        oCItem* item = InventoryItemByName(this, msg->schemeName);
        if (!item) {
            zERR_WARNING(zSTRING("U: NPC: EV_USEITEM : No targetVob ") + msg->schemeName + "found.");
            return 1;
        }
        msg->targetVob = item;
        interactItemCurrentState = -1;
        // Worked out only when the item was looked up by name. A message that brings its target
        // vob keeps the target state it came with.
        msg->targetState = GetInteractItemMaxState(item->GetSchemeName());
    }
    if (!EV_UseItemToState(msg)) return 0;
    // Arriving at a state from 0 up is only the halfway point; the message ends on arriving at -1.
    if (msg->targetState >= 0) {
        // up at the top: back to standing
        msg->targetState = -1;
        return 0;
    }
    return 1;
}

int oCNpc::EV_InsertInteractItem(oCMsgManipulate* msg) {
    oCItem* item = interactItem;
    if (!item) return 1;
    if (msg->slot.IsEmpty()) {
        zERR_WARNING(zSTRING("U: ITEMI: No slot found :") + msg->slot);
        return 1;
    }
    TNpcSlot* slot = GetInvSlot(msg->slot);
    if (slot && slot->vob == item) return 1;
    // SetInteractItem below may drop the reference the character held, so the old item is kept
    // alive until the swap is done.
    item->AddRef();
    // Of a stack only one piece goes into the slot, and that piece becomes the interact item. It
    // brings the reference from TakeOneOut, so the single release at the end fits both paths.
    if (inventory.IsIn(item, 1)) {
        if (oCItem* one = TakeOneOut(this, item)) {
            SetInteractItem(one);
            item->Release();
            item = one;
        }
    }
    PutInSlot(msg->slot, item, 0);
    item->Release();
    return 1;
}

// The old item goes first, out of its slot and out of the world. If the new instance is unknown or
// cannot be created, the character is left without an interact item.
int oCNpc::EV_ExchangeInteractItem(oCMsgManipulate* msg) {
    if (oCItem* old = interactItem) {
        // Keeps the item alive until Discard, which gives this reference back.
        old->AddRef();
        if (TNpcSlot* slot = GetInvSlot(old)) RemoveFromSlot(slot, 0);
        SetInteractItem(nullptr);
        Discard(old);
    }
    const int instance = parser.GetIndex(msg->schemeName);
    oCItem* created = instance >= 0 ? oServices::Session().CreateItem(instance) : nullptr;
    if (!created) return 1;
    // The new item passes through the inventory, which may answer with another object than the one
    // put in. Only the piece taken out again becomes the interact item, and the insert handler
    // then puts it into the slot named by the message.
    if (oCItem* kept = PutInInv(created)) {
        if (oCItem* one = RemoveFromInv(kept, 1)) {
            SetInteractItem(one);
            EV_InsertInteractItem(msg);
        }
    }
    created->Release();
    return 1;
}

int oCNpc::EV_RemoveInteractItem(oCMsgManipulate*) {
    SetInteractItem(nullptr);
    return 1;
}

int oCNpc::EV_CreateInteractItem(oCMsgManipulate* msg) {
    const bool hadItem = interactItem != nullptr;
    if (!hadItem)
        zERR_WARNING(
            "C: oCNpc :: EV_CreateInteractItem: DEF_CREATE_ITEM w/o previously called DEF_INSERT_ITEM, "
            "did you forget to set a valid mobsi useOnItem string ?");
    if (msg->slot.IsEmpty()) return 1;
    const int instance = parser.GetIndex(msg->schemeName);
    oCItem* created = instance >= 0 ? oServices::Session().CreateItem(instance) : nullptr;
    if (!created) return 1;
    TNpcSlot* slot = GetInvSlot(msg->slot);
    const bool made = slot == nullptr;
    if (made) slot = CreateInvSlot(msg->slot);
    // Records the origin of the slot: 2 if it was created here, 1 if it already existed.
    slot->tempState = made ? 2 : 1;
    const bool moving = IsInMovement();
    // A running movement is closed while the slot is filled and opened again afterwards.
    if (moving) EndMovement();
    PutInSlot(slot, created, 0);
    if (moving) BeginMovement();
    // An interact item already in use stays the current one; the created item then only fills the
    // slot.
    if (!hadItem) SetInteractItem(created);
    created->Release();
    return 1;
}

int oCNpc::EV_DestroyInteractItem(oCMsgManipulate*) {
    oCItem* item = interactItem;
    if (!item) return 1;
    // Read before the interact item is cleared, since the item may be gone after that.
    const int instance = item->GetInstance();
    if (zCEventManager* em = GetEM(1); em && em->GetCutsceneMode())
        zERR_FAULT(
            zSTRING("U: ITEMI: Item (") + item->GetInstanceName() +
            ") used in cutscene cannot be destroyed. This is evil, please correct the cutscene using the "
            "AI_USEITEM-command !");
    SetInteractItem(nullptr);
    // The piece is looked up by instance, so any one of the same kind is destroyed.
    if (oCItem* held = inventory.IsIn(instance, 1)) Discard(TakeOneOut(this, held));
    return 1;
}

// At an object with an item slot this places the interact item or, with none held, takes the
// placed item back into the inventory. Anywhere else one item of the same instance is used up.
int oCNpc::EV_PlaceInteractItem(oCMsgManipulate*) {
    if (auto* slotMob = dynamic_cast<oCMobItemSlot*>(GetInteractMob())) {
        if (oCItem* item = interactItem) {
            item->AddRef();
            SetInteractItem(nullptr);
            oCItem* one = inventory.IsIn(item, 1) ? TakeOneOut(this, item) : nullptr;
            // A piece from the inventory is placed if there is one, otherwise the interact item
            // itself. The references are released only after the slot object has received it.
            slotMob->PlaceItem(one ? one : item);
            if (one) one->Release();
            item->Release();
        } else if (oCItem* removed = slotMob->RemoveItem()) {
            PutInInv(removed);
            removed->Release();
        }
        return 1;
    }
    if (oCItem* item = interactItem) {
        const int instance = item->GetInstance();
        SetInteractItem(nullptr);
        if (oCItem* held = inventory.IsIn(instance, 1)) Discard(TakeOneOut(this, held));
    }
    return 1;
}

int oCNpc::EV_EquipItem(oCMsgManipulate* msg) {
    auto* item = dynamic_cast<oCItem*>(msg->targetVob);
    if (!item) item = InventoryItemByName(this, msg->schemeName);
    if (!item) return 1;
    // An equipped item may always be passed on, as that takes it off. Characters other than the
    // player are not held to the requirements, and only the player is shown the refusal.
    if (item->HasFlag(ITM_FLAG_ACTIVE) || CanUse(item) || !IsSelfPlayer())
        Equip(item);
    else
        DisplayCannotUse();
    return 1;
}

// ---- script calls ------------------------------------------------------------------------------

int oCNpc::EV_CallScript(oCMsgManipulate* msg) {
    parser.SetInstance(zSTRING("SELF"), this);
    parser.SetInstance(zSTRING("OTHER"), player);
    // A function index from 0 up takes precedence; the name is used only when the index is
    // negative.
    if (msg->targetState >= 0)
        parser.CallFunc(msg->targetState);
    else if (!msg->schemeName.IsEmpty())
        parser.CallFunc(msg->schemeName);
    return 1;
}

void oCNpc::CallScript(const zSTRING& function) {
    const int index = parser.GetIndex(function);
    if (index >= 0) parser.CallFunc(index);
}

void oCNpc::CallScript(int function) {
    if (function >= 0) parser.CallFunc(function);
}

// ---- the handler table -------------------------------------------------------------------------

void oCNpc::InstallItemHandlers() {
    using M = oCMsgManipulate;
    // Maps message subtypes to member functions. The table is shared, so each entry receives the
    // character it is to act on.
    auto& t = oNpcMessageHandlers.manipulate;
    t[M::EV_TAKEVOB] = [](oCNpc* npc, M* m) { return npc->EV_TakeVob(m); };
    t[M::EV_DROPVOB] = [](oCNpc* npc, M* m) { return npc->EV_DropVob(m); };
    t[M::EV_THROWVOB] = [](oCNpc* npc, M* m) { return npc->EV_ThrowVob(m); };
    t[M::EV_EXCHANGE] = [](oCNpc* npc, M* m) { return npc->EV_Exchange(m); };
    t[M::EV_USEMOB] = [](oCNpc* npc, M* m) { return npc->EV_UseMob(m); };
    t[M::EV_USEITEM] = [](oCNpc* npc, M* m) { return npc->EV_UseItem(m); };
    t[M::EV_INSERTINTERACTITEM] = [](oCNpc* npc, M* m) { return npc->EV_InsertInteractItem(m); };
    t[M::EV_REMOVEINTERACTITEM] = [](oCNpc* npc, M* m) { return npc->EV_RemoveInteractItem(m); };
    t[M::EV_CREATEINTERACTITEM] = [](oCNpc* npc, M* m) { return npc->EV_CreateInteractItem(m); };
    t[M::EV_DESTROYINTERACTITEM] = [](oCNpc* npc, M* m) { return npc->EV_DestroyInteractItem(m); };
    t[M::EV_PLACEINTERACTITEM] = [](oCNpc* npc, M* m) { return npc->EV_PlaceInteractItem(m); };
    t[M::EV_EXCHANGEINTERACTITEM] = [](oCNpc* npc, M* m) { return npc->EV_ExchangeInteractItem(m); };
    t[M::EV_USEMOBWITHITEM] = [](oCNpc* npc, M* m) { return npc->EV_UseMobWithItem(m); };
    t[M::EV_CALLSCRIPT] = [](oCNpc* npc, M* m) { return npc->EV_CallScript(m); };
    t[M::EV_EQUIPITEM] = [](oCNpc* npc, M* m) { return npc->EV_EquipItem(m); };
    t[M::EV_USEITEMTOSTATE] = [](oCNpc* npc, M* m) { return npc->EV_UseItemToState(m); };
    t[M::EV_TAKEMOB] = [](oCNpc* npc, M* m) { return npc->EV_TakeMob(m); };
    t[M::EV_DROPMOB] = [](oCNpc* npc, M* m) { return npc->EV_DropMob(m); };
    // Drinking has a message class of its own and therefore a table of its own.
    oNpcMessageHandlers.useItem[oCMsgUseItem::EV_DRINK] = [](oCNpc* npc, oCMsgUseItem* m) {
        return npc->EV_Drink(m);
    };
}

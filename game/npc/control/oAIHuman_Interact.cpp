// What the hero does with the thing in front of him: keeping and switching the focus, the action
// key while standing empty-handed (plunder, talk, call, use an interactive object, take), the
// keys while he uses an interactive object or an item in his hands.

#include "engine/camera/zAICamera.h"
#include "engine/model/zModelInstance.h"
#include "engine/world/spatial/zBspTree.h"
#include "engine/ui/zinput.h"
#include "engine/world/zEventMan.h"
#include "engine/world/zWorld.h"
#include "game/npc/control/oAIHuman.h"
#include "game/npc/oNpc.h"
#include "game/npc/oNpcMessage.h"

namespace {

// Without an input object each key reads as released, so the callers need no test of their own.
bool Held(unsigned short key) {
    return zinput && zinput->GetState(key) != 0;
}
// Passes on the key's state as a number, where Held would reduce it to yes or no.
int KeyInt(unsigned short key) {
    return zinput ? static_cast<int>(zinput->GetState(key)) : 0;
}
bool UseOldControls() {
    return oCNpc::s_bUseOldControls != 0;
}

// Null counts as not down. CheckFocusVob relies on this: a focused item has no character behind it
// and must still be kept.
bool IsDown(oCNpc* npc) {
    return npc && (npc->IsDead() || npc->IsUnconscious());
}

// The message is made with new by the caller and handed over here; nothing in these functions
// deletes it.
void QueueOn(zCVob* vob, zCEventMessage* msg, zCVob* sender) {
    vob->GetEM()->OnMessage(msg, sender);
}

void StartInteraction(oCNpc* npc, oCMobInter* mob) {
    // The timer is filled before the start, so that the first frame of use already makes its
    // perception.
    oCAIHuman::ResetAssessUseMobCounter();
    QueueOn(mob, new oCMobMsg(oCMobMsg::EV_STARTINTERACTION, npc), npc);
}

} // namespace

void oCAIHuman::CheckFocusVob(int collect) {
    oCNpc* npc = aiNpc;
    if (!npc) return;
    if (oCNpc::game_mode == 1 || oCNpc::game_mode == 2) return;
    // While the look key is held, the look-at target belongs to ChangeCamModeBySituation and must
    // not be cleared here.
    if (!Held(GAME_LOOK)) StopLookAtTarget();
    bool left = Held(GAME_LEFT) || Held(GAME_STRAFELEFT);
    bool right = Held(GAME_RIGHT) || Held(GAME_STRAFERIGHT);
    if (!UseOldControls()) {
        left = left || Held(GAME_ACTIONLEFT);
        right = right || Held(GAME_ACTIONRIGHT);
    }
    zCVob* focus = npc->GetFocusVob();
    oCNpc* focusNpc = npc->GetFocusNpc();
    if (Held(GAME_ACTION)) {
        const int wm = npc->GetWeaponMode();
        // Side keys switch the focus only when unarmed or from BOW upwards. The weapon modes
        // between fall through and hold on to their target. With both sides pressed, left wins.
        if ((wm == NPC_WEAPON_NONE || wm >= NPC_WEAPON_BOW) && (left || right)) {
            npc->ToggleFocusVob(left ? 1 : 0);
            if (oCNpc* now = npc->GetFocusNpc()) SetLookAtTarget(now);
            return;
        }
        // the focus stays while it is there and standing
        if (focus && !IsDown(focusNpc)) return;
    }
    // Reached without the action key, or when the focus is gone or lies on the ground. The
    // argument goes straight on to the collection.
    npc->CollectFocusVob(collect);
    // Only death clears the enemy; an unconscious one stays set.
    if (npc->enemy && npc->enemy->IsDead()) npc->SetEnemy(nullptr);
}

int oCAIHuman::StandActions() {
    oCNpc* npc = aiNpc;
    if (!npc) return 0;
    zCVob* focus = npc->GetFocusVob();
    // A focused character is dealt with completely in this block; each path returns, so the kinds
    // of object below are never tried for one.
    if (oCNpc* other = npc->GetFocusNpc()) {
        if (IsDown(other)) {
            npc->OpenDeadNpc();
            return 1;
        }
        if (walkMode == ANI_WALKMODE_SNEAK) {
            // a sneaking hero neither talks nor calls: he reaches into the pockets
            return npc->OpenSteal();
        }
        if (other->HasPerception(19) && oCNpc::IsInPerceptionRange(19, other, npc)) {
            // Someone who cannot be talked to ends the attempt here, and the second perception is
            // not tried.
            if (!other->CanBeTalkedTo()) return 0;
            other->AssessTalk_S(npc);
            return 1;
        }
        if (other->HasPerception(18) && oCNpc::IsInPerceptionRange(18, other, npc))
            return other->AssessCall_S(npc);
        return 0;
    }
    if (auto* mob = dynamic_cast<oCMobInter*>(focus)) {
        // The hero must stand, have the weapon key released and not be using the object already;
        // otherwise the key press is left unused.
        if (!IsStanding() || Held(GAME_WEAPON) || mob->IsInteractingWith(npc) || !mob->CanInteractWith(npc))
            return 0;
        StartInteraction(npc, mob);
        return 1;
    }
    if (auto* object = dynamic_cast<oCMOB*>(focus)) {
        if (!object->takeable) return 0;
        QueueOn(npc, new oCMsgManipulate(oCMsgManipulate::EV_TAKEVOB, object), object);
        wasMoving = 1;
        return 1;
    }
    if (auto* item = dynamic_cast<oCItem*>(focus)) {
        if (!npc->CanCarry(item)) return 0;
        if (zCWorld* world = item->GetHomeWorld()) {
            const zVEC3 at = item->GetPositionWorld();
            const zTBBox3D box = zTBBox3D::Around(at, zVEC3(50, 100, 50));
            zCArray<zCVob*> found;
            // The box only narrows the search. What decides is whether a slot found in it names
            // this very item as the inserted one.
            world->GetBspTree().CollectVobsInBBox3D(found, box);
            for (zCVob* vob : found) {
                auto* slot = dynamic_cast<oCMobItemSlot*>(vob);
                if (!slot || slot->GetInsertedItem() != item) continue;
                // an item lying in a slot is used through the slot, never picked up
                if (IsStanding() && !Held(GAME_WEAPON) && !slot->IsInteractingWith(npc) &&
                    slot->CanInteractWith(npc))
                    StartInteraction(npc, slot);
                // Reported as handled even when the slot could not be used just now, since going
                // on would queue an order to take the item out of it.
                return 1;
            }
        }
        QueueOn(npc, new oCMsgManipulate(oCMsgManipulate::EV_TAKEVOB, item), npc);
        wasMoving = 1;
        if (zCAICamera* camera = zCAICamera::GetCurrent()) camera->SubTarget(item);
        return 1;
    }
    if (npc->GetRightHand()) {
        if (zCModel* model = GetModel()) model->StartAni(t_stand_2_iaim);
        wasMoving = 1;
    }
    return 0;
}

int oCAIHuman::CheckMobInteraction() {
    oCNpc* npc = aiNpc;
    oCMobInter* mob = npc ? npc->GetInteractMob() : nullptr;
    if (!mob) return 0;
    // The weapon key breaks off the use and starts the _s_walk animation; the object itself gets
    // no further step in this frame.
    if (Held(GAME_WEAPON)) {
        npc->Interrupt(0, 1);
        if (zCModel* model = GetModel()) model->StartAni(_s_walk);
        return 1;
    }
    const bool moving = npc->IsInMovement();
    // The phase is closed while the object works on the character. CreateAssessUseMob therefore
    // finds it closed and does not open it in between.
    if (moving) npc->EndMovement();
    CreateAssessUseMob();

    // Taking the object needs state 0, the action key held and a fresh press of down. The use is
    // stopped before the order to take it is queued.
    if (mob->takeable && mob->IsInState(npc, 0) && Held(GAME_ACTION) && Toggled(GAME_DOWN)) {
        mob->StopInteraction(npc);
        QueueOn(npc, new oCMsgManipulate(oCMsgManipulate::EV_TAKEVOB, mob), mob);
        npc->SetInteractMob(nullptr);
        return 1;
    }
    const int left = Held(GAME_LEFT) || Held(GAME_STRAFELEFT) ? 1 : 0;
    const int right = Held(GAME_RIGHT) || Held(GAME_STRAFERIGHT) ? 1 : 0;
    mob->Interact(npc, KeyInt(GAME_ACTION), KeyInt(GAME_UP), KeyInt(GAME_DOWN), left, right);
    // Interact can end the use by itself, so this is asked afterwards. On that last frame the link
    // is cleared, but the frame still counts as taken.
    if (mob->IsInteractingWith(npc)) {
        if (moving) npc->BeginMovement();
        return 1;
    }
    npc->SetInteractMob(nullptr);
    if (moving) npc->BeginMovement();
    return 1;
}

int oCAIHuman::CheckItemInteraction() {
    oCNpc* npc = aiNpc;
    if (!npc) return 0;
    const int s = npc->interactItemCurrentState;
    // The value -1 means that no item is being used.
    if (s == -1) return 0;
    oCItem* item = npc->interactItem;
    const zSTRING scheme = item ? item->GetSchemeName() : zSTRING();
    // Asks whether an animation leads from one state to the other; a step without one is never
    // queued.
    auto has = [&](int from, int to) { return npc->InteractItemGetAni(scheme, from, to) != nullptr; };
    auto toState = [&](int target) {
        // Only queues the change, so the state read above stays the same for the rest of this
        // call.
        QueueOn(npc, new oCMsgManipulate(oCMsgManipulate::EV_USEITEMTOSTATE, item, target), npc);
        return 1;
    };
    if (Held(GAME_ACTION)) {
        if (Held(GAME_UP)) {
            if (item && has(s, s + 1)) return toState(s + 1);
        } else if (Held(GAME_DOWN)) {
            if (item && has(s, s - 1)) return toState(s - 1);
        } else if (Held(GAME_LEFT) || Held(GAME_RIGHT)) {
            // With scheme POTION in state 1 and the left key held, the name becomes
            // T_POTION_S1_LOOPL. It is played only if the base model knows it.
            const zSTRING loop =
                zSTRING("T_") + scheme + "_S" + zSTRING(s) + (Held(GAME_LEFT) ? "_LOOPL" : "_LOOPR");
            zCModel* model = GetModel();
            zCModelPrototype* base = model ? model->GetBaseModelProto() : nullptr;
            if (base && base->SearchAni(loop)) {
                QueueOn(npc, new oCMsgConversation(oCMsgConversation::EV_PLAYANI, loop), npc);
                return 1;
            }
        }
    }
    // An item that has no state 1 but has a way out is finished at once, even while the action key
    // is held.
    if (s == 0 && !has(0, 1) && has(0, -1)) return toState(-1);
    if (Held(GAME_ACTION) || !item) return 1;
    // With the key released the item is put away: directly if an animation leads to -1, otherwise
    // one state back at a time, such as from 2 to 1.
    if (has(s, -1)) return toState(-1);
    if (has(s, s - 1)) return toState(s - 1);
    return 1;
}

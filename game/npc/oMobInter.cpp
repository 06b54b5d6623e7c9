/*
 * Runs an interactive object as a machine of numbered states, 0 to stateNum, that characters step
 * through with matching animations. AI_UseMobToState and Interact decide on a step and send it as
 * an oCMobMsg to the object itself; OnMessage hands it to StartInteraction, StartStateChange or
 * StopInteraction. A change first sets stateTarget and starts the transitions, and
 * CheckStateChange, called again later, moves state once the following loops run. A character
 * counts as a user while he holds a place in optimalPosList, and userCount must agree with those
 * places. StartInteraction tests no admission, so CanInteractWith has to come first.
 */
#include "game/npc/oMobInter.h"

#include <cstdio>
#include <string>

#include "engine/base/zArchiver.h"
#include "engine/base/zError.h"
#include "engine/base/zTimer.h"
#include "engine/model/zModel.h"
#include "engine/model/zModelInstance.h"
#include "engine/script/zParser.h"
#include "engine/script/zParser_Symbol.h"
#include "engine/world/spatial/zCollisionObject.h"
#include "engine/ui/zinput.h"
#include "engine/world/zEventMan.h"
#include "engine/world/zWorld.h"
#include "game/npc/control/oAniCtrl_Human.h"
#include "game/npc/oNpc.h"
#include "game/npc/oNpcMessage.h"
#include "game/services/oSessionService.h"

zCLASS_DEFINITION(oCMobInter, oCMOB, 0, 3);

// Names of script functions; SendPlayerMessage has the character call them through his own event
// manager.
const zSTRING PLAYER_MOB_MISSING_KEY("PLAYER_MOB_MISSING_KEY");
const zSTRING PLAYER_MOB_MISSING_LOCKPICK("PLAYER_MOB_MISSING_LOCKPICK");
const zSTRING PLAYER_MOB_MISSING_KEY_OR_LOCKPICK("PLAYER_MOB_MISSING_KEY_OR_LOCKPICK");
const zSTRING PLAYER_MOB_NEVER_OPEN("PLAYER_MOB_NEVER_OPEN");
const zSTRING PLAYER_MOB_MISSING_ITEM("PLAYER_MOB_MISSING_ITEM");
const zSTRING PLAYER_MOB_ANOTHER_IS_USING("PLAYER_MOB_ANOTHER_IS_USING");
const zSTRING PLAYER_MOB_TOO_FAR_AWAY("PLAYER_MOB_TOO_FAR_AWAY");
const zSTRING PLAYER_MOB_WRONG_SIDE("PLAYER_MOB_WRONG_SIDE");

namespace {

zSTRING Num(int n) {
    return zSTRING(n);
}

bool IsPlayer(oCNpc* npc) {
    return npc && npc == oCNpc::player;
}

// The interact item is of the instance, or the character holds one in a hand.
bool HoldsItem(oCNpc* npc, int instance) {
    if (npc->HasInHand(instance)) return true;
    oCItem* item = npc->interactItem;
    return item && item->GetInstance() == instance;
}

// The player's carried piece becomes the interact item (the game world's lists hold the piece
// taken out: no reference of ours to let go).
bool TakeOutForUse(oCNpc* npc, int instance) {
    if (!npc->IsInInv(instance, 1)) return false;
    oCItem* one = npc->RemoveFromInv(instance, 1);
    if (!one) return false;
    npc->SetInteractItem(one);
    return true;
}

// The message goes through the receiver's event manager rather than straight to its handler.
// Callers pass a new message and do not release it afterwards.
void QueueOn(zCVob* vob, zCEventMessage* msg, zCVob* sender) {
    vob->GetEM()->OnMessage(msg, sender);
}

} // namespace

oCMobInter::oCMobInter() = default;

oCMobInter::~oCMobInter() {
    DeletePositions();
}

zCModel* oCMobInter::NpcModel(oCNpc* npc) {
    return npc ? npc->GetModel() : nullptr;
}

// -1 stands for no animation throughout this code, and a null model or an empty name gives it too,
// so callers can chain lookups without tests of their own.
int oCMobInter::AniID(zCModel* model, const zSTRING& name) {
    if (!model || name.IsEmpty()) return -1;
    return model->GetAniIDFromAniName(name);
}

// An id of -1 counts as not active. Code that waits for a loop must test for -1 first, or it would
// wait for an animation that does not exist.
int oCMobInter::AniActive(zCModel* model, int id) {
    return model && id >= 0 && model->GetActiveAni(id) ? 1 : 0;
}

void oCMobInter::SendPlayerMessage(oCNpc* npc, const zSTRING& function, zCVob* sender) {
    if (!npc) return;
    QueueOn(npc, new oCMsgManipulate(oCMsgManipulate::EV_CALLSCRIPT, function, -1), sender);
}

// ---- queries ---------------------------------------------------------------------------------

int oCMobInter::GetUseWithItem() {
    if (useWithItem.IsEmpty()) return -1;
    return parser.GetIndex(useWithItem);
}

// An object that names no item accepts everyone, even a null character. For the player this is
// more than a question: a fitting piece in his inventory is taken out and becomes his interact
// item.
int oCMobInter::HasUseWithItem(oCNpc* npc) {
    const int instance = GetUseWithItem();
    if (instance < 1) return 1;
    if (!npc) return 0;
    if (HoldsItem(npc, instance)) return 1;
    if (IsPlayer(npc) && TakeOutForUse(npc, instance)) return 1;
    return 0;
}

// The player passes reservations and leaves them standing. For others a foreign reservation until
// 5000 refuses at 4000, while at 5000 it has run out and is cleared; one's own is cleared at any
// time.
int oCMobInter::IsAvailable(oCNpc* npc) {
    if (IsPlayer(npc)) return 1;
    if (reservedBy && reservedBy != npc && ztimer.GetTotalTimeF() < reservedUntil) return 0;
    ClearReservation();
    return 1;
}

void oCMobInter::MarkAsUsed(float ms, zCVob* user) {
    reservedBy = user;
    reservedUntil = ztimer.GetTotalTimeF() + ms;
}

// A null visual leaves the old sceme in place. The animation names are built from GetScemeName and
// not from this stored copy.
void oCMobInter::SetVisual(zCVisual* visual) {
    zCVob::SetVisual(visual);
    SetCollisionClass(&zCCollObjectComplex::s_oCollObjClass);
    if (!visual) return;
    const zSTRING& name = visual->GetVisualName();
    const int cut = name.Search("_");
    sceme = cut < 0 ? zSTRING() : name.Copied(0, cut);
    SetCollisionClass(&zCCollObjectComplex::s_oCollObjClass);
    traceRayIgnored = 0;
}

// Holding a place is what makes a character a user. The first list element carries no data, so the
// walk starts at next.
int oCMobInter::IsInteractingWith(oCNpc* npc) {
    if (!npc || !optimalPosList) return 0;
    for (zCList<TMobOptPos>* c = optimalPosList->next; c; c = c->next)
        if (c->data->npc == npc) return 1;
    return 0;
}

// ---- admission -------------------------------------------------------------------------------

int oCMobInter::CanInteractWith(oCNpc* npc) {
    // The tests run from the plain refusals to those with effects: a place must be free before an
    // item is taken out or made, and the script condition is asked last.
    if (!npc) return 0;
    const bool player = IsPlayer(npc);
    if (isDestroyed) return 0;
    // One user is enough to refuse the next; the player is told why, other characters are turned
    // away silently.
    if (userCount > 0) {
        if (player) SendPlayerMessage(npc, PLAYER_MOB_ANOTHER_IS_USING, npc);
        return 0;
    }
    if (GetPhysicsEnabled()) return 0;
    if (!player) {
        if (reservedBy && reservedBy != npc && ztimer.GetTotalTimeF() < reservedUntil) return 0;
        ClearReservation();
    }
    // The places are scanned before the search reads them.
    ScanIdealPositions();
    if (!SearchFreePosition(npc, 150.0f)) return 0;
    const int instance = GetUseWithItem();
    if (instance > 0) {
        // A character other than the player is given the item if he lacks it: a carried piece is
        // used first, otherwise one is created. The player has to own it.
        if (!player && !HoldsItem(npc, instance)) {
            // Movement is closed while the interact item changes and reopened afterwards, but just
            // for a character that was moving.
            const bool moving = npc->IsInMovement();
            if (moving) npc->EndMovement();
            // a carried piece is held by the game world's lists; only a made one is ours to let go
            if (oCItem* taken = npc->IsInInv(instance, 1) ? npc->RemoveFromInv(instance, 1) : nullptr) {
                npc->SetInteractItem(taken);
            } else if (oCItem* made = oServices::Session().CreateItem(instance)) {
                npc->SetInteractItem(made);
                made->Release();
            }
            if (moving) npc->BeginMovement();
        }
        if (!HoldsItem(npc, instance) && !(player && TakeOutForUse(npc, instance))) {
            if (player) {
                // While T_DONTKNOW still plays the message is not sent again, so repeated attempts
                // do not pile up the same reaction.
                zCModel* model = NpcModel(npc);
                if (!AniActive(model, AniID(model, "T_DONTKNOW")))
                    SendPlayerMessage(npc, PLAYER_MOB_MISSING_ITEM, npc);
            }
            return 0;
        }
    }
    if (!conditionFunc.IsEmpty()) {
        // SELF is shared by the scripts, so its present instance is remembered and put back after
        // the call.
        zCPar_Symbol* selfSym = parser.GetSymbol(zSTRING("SELF"));
        void* before = selfSym ? selfSym->GetInstanceAdr() : nullptr;
        parser.SetInstance(zSTRING("SELF"), npc);
        // Starts at 0, so a condition that returns no result refuses the character.
        int result = 0;
        if (void* r = parser.CallFunc(conditionFunc)) result = *static_cast<int*>(r);
        // The remembered address is put back if it is still that of a character; otherwise SELF is
        // cleared rather than left on something else.
        parser.SetInstance(zSTRING("SELF"), oCVob::IsNpc(static_cast<zCVob*>(before)) ? before : nullptr);
        if (!result) return 0;
    }
    return 1;
}

// ---- start and use ---------------------------------------------------------------------------

void oCMobInter::StartInteraction(oCNpc* npc) {
    // A character who already holds a place is ignored, so a repeated start message cannot count
    // him twice in userCount.
    if (!npc || IsInteractingWith(npc)) return;
    mobStateAni = -1;
    npcStateAni = -1;
    npc->SetInteractMob(this);
    traceRayIgnored = 1;
    if (oCAniCtrl_Human* ctrl = npc->GetAnictrl()) ctrl->StopTurnAnis();
    ScanIdealPositions();
    SetIdealPosition(npc);
    const zSTRING scheme = GetScemeName();
    if (zCModel* model = NpcModel(npc)) {
        // Entry goes straight to the object's present state: a BENCH in state 1 uses
        // T_BENCH_STAND_2_S1. The loop S_BENCH_S1 is then what IsInState waits for before the next
        // step is allowed.
        const int entry = AniID(model, "T_" + scheme + "_STAND_2_S" + Num(state));
        if (entry >= 0) model->StartAni(entry);
        npcStateAni = AniID(model, "S_" + scheme + "_S" + Num(state));
    }
    SetPhysicsEnabled(0);
    SetSleeping(0);
    SetMobBodyState(npc);
    ++userCount;
    // At the last state the way leads down, from any lower one up. Interact follows this direction
    // when no key is given.
    if (state == stateNum)
        direction = MOBINTER_DIRECTION_DOWN;
    else if (state >= 0)
        direction = MOBINTER_DIRECTION_UP;
}

void oCMobInter::Interact(oCNpc* npc, int action, int up, int down, int, int) {
    // May end the use when the character is found standing, which is why the place is tested after
    // it and not before.
    CheckStateChange(npc);
    if (!npc || !IsInteractingWith(npc)) return;
    if (!IsPlayer(npc) && npc->IsMovLock()) return;
    npc->DoDoAniEvents();
    const int s = state;
    const int n = stateNum;
    // An object for several characters stays still until enough of them have taken their places.
    if (s < 0 || userCount < npcsNeeded) return;
    // Sets direction after sending, because StartStateChange writes it as well if the message is
    // handled at once. MOBINTER_DIRECTION_NONE keeps the direction as it stands.
    auto change = [&](int t, TMobInterDirection dir) {
        if (!CanChangeState(npc, s, t)) return false;
        SendStateChange(s, t);
        if (dir != MOBINTER_DIRECTION_NONE) direction = dir;
        return true;
    };
    auto leave = [&]() {
        if (!CanChangeState(npc, s, -1)) return false;
        EndInteraction(npc, 1);
        return true;
    };
    if (action && !up && !down) {
        // In a middle state without a direction the action key moves on upwards.
        if (direction == MOBINTER_DIRECTION_NONE && s > 0 && s < n && CanChangeState(npc, s, s + 1)) {
            SendStateChange(s, s + 1);
            direction = MOBINTER_DIRECTION_UP;
            return;
        }
        // At the top, where no animation leads to standing but one leads down, a fresh press of
        // the action key steps back. Without the toggle test a held key would go down again right
        // after arriving.
        if (s == n && direction == MOBINTER_DIRECTION_UP && !CanChangeState(npc, s, -1) &&
            CanChangeState(npc, s, s - 1) && zinput && zinput->GetToggled(GAME_ACTION)) {
            SendStateChange(s, s - 1);
            direction = MOBINTER_DIRECTION_DOWN;
            return;
        }
    }
    // An open inventory takes the direction keys, so steps by key and by direction both stop here.
    if (npc->inventory.IsOpen()) return;
    if (up) {
        // At the last state, up means leave; where no leaving animation exists, it steps back
        // down.
        if (s == n) {
            if (!leave()) change(s - 1, MOBINTER_DIRECTION_DOWN);
        } else if (!IsPlayer(npc) || (zinput && zinput->GetState(GAME_UP) != 0 && zinput->GetToggled(GAME_UP))) {
            // only the player's step up waits for a fresh press of the key; a character driven
            // by its AI has no keys
            change(s + 1, MOBINTER_DIRECTION_UP);
        }
        return;
    }
    if (down) {
        if (s == 0)
            leave();
        else
            change(s - 1, MOBINTER_DIRECTION_DOWN);
        return;
    }
    // Without a key the object carries on in its direction: going up with a stateNum of 3, it
    // passes from 1 to 2 to 3 and then lets the character leave. Each step waits until the one
    // before has settled, since CanChangeState asks IsInState.
    if (direction == MOBINTER_DIRECTION_UP) {
        if (s == n)
            leave();
        else
            change(s + 1, MOBINTER_DIRECTION_NONE);
    } else if (direction == MOBINTER_DIRECTION_DOWN) {
        if (s == 0)
            leave();
        else
            change(s - 1, MOBINTER_DIRECTION_NONE);
    }
}

int oCMobInter::AI_UseMobToState(oCNpc* npc, int target) {
    if (!npc) return 0;
    const bool using_ = IsInteractingWith(npc) != 0;
    // Result 1 means the goal is reached, 0 means ask again. A use is started if there is
    // something to do: target 0 on an object already in state 0 starts nothing.
    if (!using_ && (target > 0 || (target == 0 && state > 0)) && CanInteractWith(npc)) {
        QueueOn(this, new oCMobMsg(oCMobMsg::EV_STARTINTERACTION, npc), npc);
        return 0;
    }
    // A target past the end means the last state: 5 with a stateNum of 1 becomes 1.
    if (target > stateNum) target = stateNum;
    if (target == -1) {
        oCAniCtrl_Human* ctrl = npc->GetAnictrl();
        // A character already standing at an end state needs no leaving animation, so this reports
        // success at once. StopInteraction ignores the message if he holds no place.
        if (ctrl && ctrl->IsStanding() && (state == 0 || state == stateNum)) {
            auto* msg = new oCMobMsg(oCMobMsg::EV_ENDINTERACTION, npc, 0);
            msg->from = state;
            msg->to = -1;
            QueueOn(this, msg, npc);
            return 1;
        }
        // From a higher state he can leave directly if such an animation exists. The result stays
        // 0 because that animation still has to play.
        if (state > 0 && IsInState(npc, state) && CanChangeState(npc, state, -1)) {
            auto* msg = new oCMobMsg(oCMobMsg::EV_ENDINTERACTION, npc, 1);
            msg->from = state;
            msg->to = -1;
            QueueOn(this, msg, npc);
            return 0;
        }
    }
    if (IsInteractingWith(npc)) {
        CheckStateChange(npc);
        if (IsInState(npc, target)) return 1;
        // Asks for one step towards the target: from state 2 to target 0, down is set, this call
        // leads to 1 and a later one to 0.
        Interact(npc, !(state == 0 && target == -1), state < target, state > target, 0, 0);
        return 0;
    }
    return target == -1 && state == -1 ? 1 : 0;
}

// ---- state changes ---------------------------------------------------------------------------

void oCMobInter::GetTransitionNames(int from, int to, zSTRING& mobAni, zSTRING& npcAni) {
    // For a BENCH, 0 to 1 gives T_S0_2_S1 for the object and T_BENCH_S0_2_S1 for the character.
    // Leaving from 0 gives T_BENCH_S0_2_STAND and no name for the object, which stays as it is.
    const zSTRING scheme = GetScemeName();
    if (to == -1) {
        mobAni.Clear();
        npcAni = "T_" + scheme + "_S" + Num(from) + "_2_STAND";
        return;
    }
    mobAni = "T_S" + Num(from) + "_2_S" + Num(to);
    npcAni = "T_" + scheme + "_S" + Num(from) + "_2_S" + Num(to);
}

int oCMobInter::IsInState(oCNpc* npc, int s) {
    // Without a character there is no loop to wait for. This clears the member, so the call
    // changes the object although it reads like a query.
    if (!npc) npcStateAni = -1;
    // Settled means that no change is under way and that the expected loops are running on both
    // sides; -1 drops a side from the test.
    if (state != s || stateTarget != s) return 0;
    if (mobStateAni != -1 && !AniActive(GetModel(), mobStateAni)) return 0;
    if (npcStateAni != -1) {
        zCModel* model = NpcModel(npc);
        if (!model || !AniActive(model, npcStateAni)) return 0;
    }
    return 1;
}

int oCMobInter::CanChangeState(oCNpc* npc, int from, int to) {
    if (!IsInState(npc, from)) return 0;
    // The item is asked for again when the player leaves state 0 upwards, and a piece from his
    // inventory is taken out for it.
    if (IsPlayer(npc) && from == 0 && to > 0) {
        const int instance = GetUseWithItem();
        if (instance > 0 && !HoldsItem(npc, instance) && !TakeOutForUse(npc, instance)) return 0;
    }
    zSTRING mobAni, npcAni;
    GetTransitionNames(from, to, mobAni, npcAni);
    auto usable = [](zCModel* model, const zSTRING& name) {
        if (!model || name.IsEmpty()) return false;
        zCModelAni* ani = model->GetAniFromAniName(name);
        return ani && ani->aniType != zMDL_ANI_TYPE_DISABLED;
    };
    // One usable transition on either side is enough. The states themselves are not checked
    // against stateNum, so the animations present decide which steps exist.
    if (usable(GetModel(), mobAni)) return 1;
    if (usable(NpcModel(npc), npcAni)) return 1;
    return 0;
}

void oCMobInter::StartStateChange(oCNpc* npc, int from, int to) {
    zSTRING mobAni, npcAni;
    GetTransitionNames(from, to, mobAni, npcAni);
    mobStateAni = -1;
    if (zCModel* model = GetModel()) {
        // Makes up for the game's motion factor on the object's model while the player uses it: at
        // 0.5 the time scale becomes 2. The test for more than 0 keeps the division valid.
        if (IsPlayer(npc) && ztimer.GetMotionFactor() > 0) model->timeScale = 1.0f / ztimer.GetMotionFactor();
        if (zCModelAni* ani = model->GetAniFromAniName(mobAni); ani && !model->IsAniActive(ani)) {
            // What CheckStateChange waits for is the loop after the transition, taken from the
            // link or, where that is not set, looked up by name.
            mobStateAni = ani->nextAni ? ani->nextAni->aniID : AniID(model, ani->nextAniName);
            model->StartAni(ani);
        }
    }
    npcStateAni = 0;
    if (NpcModel(npc)) StartTransitionAniNpc(npc, npcAni);
    // Just the target moves here; state keeps its old value until CheckStateChange sees the loops
    // running.
    stateTarget = to;
    direction = MOBINTER_DIRECTION_NONE;
    if (from >= 0 && from <= stateNum && to >= 0 && to <= stateNum && from != to)
        direction = from < to ? MOBINTER_DIRECTION_UP : MOBINTER_DIRECTION_DOWN;
    OnBeginStateChange(npc, from, to);
}

void oCMobInter::StartTransitionAniNpc(oCNpc* npc, const zSTRING& name) {
    zCModel* model = NpcModel(npc);
    if (!model) return;
    zCModelAni* ani = model->GetAniFromAniName(name);
    if (!ani || ani->aniID < 0) return;
    npcStateAni = ani->nextAni ? ani->nextAni->aniID : AniID(model, ani->nextAniName);
    if (ani->aniType == zMDL_ANI_TYPE_COMB) {
        float v = 0.5f;
        if (GetModel()) {
            const zVEC3 node = GetTrafoModelNodeToWorld(zSTRING("BIP01 FIRE")).GetTranslation();
            // Maps the height of the fire node above the character's position to a blend value:
            // -100 gives 0, level gives 0.5 and 100 gives 1, with anything beyond cut off. Without
            // a model on the object it stays at 0.5.
            v = (node.y - npc->GetPositionWorld().y + 100.0f) * 0.005f;
            v = v < 0 ? 0 : (v > 1 ? 1 : v);
        }
        // Kept so that CheckStateChange can give the following loop the same height as the
        // transition.
        npcStateAniCombineHeight = v;
        model->StartAni(ani);
        model->SetCombineAniXY(ani->aniID, 0.5f, v);
    } else if (!model->IsAniActive(ani)) {
        model->StartAni(ani);
    }
    // A transition to standing hands the character back to his walk animation once it has played.
    const int at = name.Search("2_STAND");
    if (at > 0)
        if (oCAniCtrl_Human* ctrl = npc->GetAnictrl()) ctrl->SetNextAni(ani->aniID, ctrl->_s_walk);
}

void oCMobInter::CheckStateChange(oCNpc* npc) {
    if (npc) {
        // a user found standing has left: the departure is finished
        oCAniCtrl_Human* ctrl = npc->GetAnictrl();
        if (ctrl && IsInteractingWith(npc) && ctrl->IsStanding()) {
            // No loop will confirm the target any more once he stands, so it is taken over here.
            if (state != stateTarget) state = stateTarget;
            EndInteraction(npc, 0);
            return;
        }
    } else {
        npcStateAni = -1;
    }
    if (state == stateTarget) return;
    // The change is complete when the loops after the transitions are running. Until then this
    // returns and the next call looks again.
    if (mobStateAni != -1 && !AniActive(GetModel(), mobStateAni)) return;
    zCModel* npcModel = NpcModel(npc);
    if (npcStateAni != -1 && !AniActive(npcModel, npcStateAni)) return;
    if (npcModel && npcStateAni >= 0) {
        zCModelAni* ani = npcModel->GetAniFromAniID(npcStateAni);
        if (ani && ani->aniType == zMDL_ANI_TYPE_COMB) {
            npcModel->SetCombineAniXY(npcStateAni, 0.5f, npcStateAniCombineHeight);
            char buf[32];
            std::snprintf(buf, sizeof buf, "%.9g", npcStateAniCombineHeight);
            zERR_MESSAGE(5, 0, "U:MI:Start NpcAniComb " + ani->GetAniName() + " YK :" + zSTRING(buf));
        }
    }
    zERR_MESSAGE(5, 0, "U:MI:Set State to " + Num(stateTarget));
    if (npc)
        OnEndStateChange(npc, state, stateTarget);
    else
        zERR_MESSAGE(5, 0, "MK:MI: mob->npc = NULL from " + focusName);
    // Moved last, so OnEndStateChange and the triggers it sends run while state still holds the
    // old value.
    state = stateTarget;
}

void oCMobInter::OnEndStateChange(oCNpc* npc, int from, int to) {
    // Arriving at 1 triggers from either side, so 2 to 1 does it as well as 0 to 1.
    if (to == 1)
        OnTrigger(this, npc);
    else if (to == 0)
        OnUntrigger(this, npc);
    // The script hears of each step up, but on the way down just of 1 to 0; 2 to 1 calls nothing.
    if (from < to)
        SendCallOnStateFunc(npc, to);
    else if (from == 1 && to == 0)
        SendCallOnStateFunc(npc, 0);
}

void oCMobInter::SendCallOnStateFunc(oCNpc* npc, int s) {
    // The call goes through a message to the object itself, with the new state carried in the
    // field to.
    if (onStateFunc.IsEmpty()) return;
    auto* msg = new oCMobMsg(oCMobMsg::EV_CALLSCRIPT, npc);
    msg->to = s;
    QueueOn(this, msg, this);
}

void oCMobInter::CallOnStateFunc(oCNpc* npc, int s) {
    // With onStateFunc USEBED and state 1 the function is USEBED_S1. A state without such a
    // function is skipped.
    zSTRING name = onStateFunc + "_S" + Num(s);
    name.Upper();
    const int index = parser.GetIndex(name);
    if (index < 0) return;
    parser.SetInstance(zSTRING("SELF"), npc);
    parser.SetInstance(zSTRING("ITEM"), npc ? npc->interactItem : nullptr);
    parser.CallFunc(index);
}

void oCMobInter::SendStateChange(int from, int to) {
    bool sent = false;
    if (optimalPosList) {
        // collect first: a message may free a place while the list is walked
        zCArray<oCNpc*> users;
        for (zCList<TMobOptPos>* c = optimalPosList->next; c; c = c->next)
            if (c->data->npc) users.InsertEnd(c->data->npc);
        for (int i = 0; i < users.GetNum(); ++i) {
            QueueOn(this, new oCMobMsg(oCMobMsg::EV_STARTSTATECHANGE, users[i], from, to), nullptr);
            sent = true;
        }
    }
    // An object without users still gets one message, with a null character; a rewinding object
    // depends on it to step back.
    if (!sent) QueueOn(this, new oCMobMsg(oCMobMsg::EV_STARTSTATECHANGE, nullptr, from, to), nullptr);
}

void oCMobInter::SendEndInteraction(oCNpc* npc, int from, int to) {
    auto* msg = new oCMobMsg(oCMobMsg::EV_ENDINTERACTION, npc, 1);
    msg->from = from;
    msg->to = to;
    QueueOn(this, msg, npc);
}

// ---- leaving ---------------------------------------------------------------------------------

void oCMobInter::EndInteraction(oCNpc* npc, int playAni) {
    // Leaving takes two calls. With playAni the leaving animation starts and the place stays
    // taken; when CheckStateChange then finds the character standing, it calls again without
    // playAni, which sends the message that ends the use.
    if (playAni) {
        zCModel* model = NpcModel(npc);
        oCAniCtrl_Human* ctrl = npc ? npc->GetAnictrl() : nullptr;
        if (model && !(ctrl && AniActive(model, ctrl->_s_walk)))
            StartTransitionAniNpc(npc, "T_" + GetScemeName() + "_S" + Num(state) + "_2_STAND");
        ClearReservation();
    } else {
        SendEndInteraction(npc, state, -1);
    }
    direction = MOBINTER_DIRECTION_NONE;
}

void oCMobInter::StopInteraction(oCNpc* npc) {
    // The place test also makes a second end message harmless: without it userCount would drop
    // twice for one character.
    if (!npc || !IsInteractingWith(npc)) return;
    if (oCAniCtrl_Human* ctrl = npc->GetAnictrl(); ctrl && !ctrl->IsStanding())
        StartTransitionAniNpc(npc, "T_" + GetScemeName() + "_S" + Num(state) + "_2_STAND");
    FreePositions(npc);
    npc->ResetXZRotationsWorld();
    if (zCModel* model = NpcModel(npc)) model->RemoveAllVobFX();
    if (!rewind) SetSleeping(1);
    if (oCItem* item = npc->interactItem) {
        // Our own reference keeps the item alive between letting go of it as interact item and
        // putting it into the inventory.
        item->AddRef();
        npc->SetInteractItem(nullptr);
        npc->PutInInv(item);
        item->Release();
    }
    // He may have turned to another object in the meantime, whose entry must stay.
    if (npc->GetInteractMob() == this) npc->SetInteractMob(nullptr);
    // the body state the object gave him (lying, sitting, ...) ends with its use: standing he
    // stands again at once, not from his next movement frame; one still getting up has it from
    // his stand loop
    if (oCAniCtrl_Human* ctrl = npc->GetAnictrl(); ctrl && ctrl->IsStanding()) npc->SetBodyState(BS_STAND);
    npc->SetFocusVob(nullptr);
    npc->CheckPutbackTorch();
    // The object blocks trace rays again when the last user has gone, not before.
    if (--userCount <= 0) {
        userCount = 0;
        traceRayIgnored = 0;
    }
    RemoveFromIgnoreList(npc);
    ClearReservation();
}

void oCMobInter::InterruptInteraction(oCNpc* npc) {
    // Ends the use at once, without a leaving animation and without a message. The place is freed
    // here by hand, and its position is kept for the repositioning below.
    if (!npc) return;
    zVEC3 p(1, 0, 0);
    bool held = false;
    if (optimalPosList)
        for (zCList<TMobOptPos>* c = optimalPosList->next; c; c = c->next)
            if (c->data->npc == npc) {
                p = c->data->trafo.GetTranslation();
                c->data->npc = nullptr;
                held = true;
            }
    zCModel* model = NpcModel(npc);
    if (model && model->numActiveAnis > 1) model->StopAnisLayerRange(2, 256);
    if (oCItem* item = npc->interactItem) {
        item->AddRef();
        npc->SetInteractItem(nullptr);
        npc->PutInInv(item);
        item->Release();
    }
    if (npc->GetInteractMob() == this) npc->SetInteractMob(nullptr);
    // Reset reads reservedBy to decide which state to keep, so the reservation may be cleared only
    // after it.
    Reset();
    ClearReservation();
    npc->ResetXZRotationsWorld();
    if (model) model->RemoveAllVobFX();
    // He is moved to the place he held if nothing blocks the line to it and a free spot is found
    // there.
    if (repositionOnLeave && npc->FreeLineOfSight(p, this)) {
        zVEC3 spot = p;
        if (npc->SearchNpcPosition(spot)) npc->SetPositionWorld(spot);
        npc->SetCollDetStat(1);
        npc->SetCollDetDyn(1);
    }
    // a character that held no place was never counted
    if (held && --userCount <= 0) {
        userCount = 0;
        traceRayIgnored = 0;
        if (!rewind) SetSleeping(1);
    }
    RemoveFromIgnoreList(npc);
}

// ---- triggers and time -----------------------------------------------------------------------

void oCMobInter::OnTrigger(zCVob* other, zCVob* instigator) {
    if (other) {
        zERR_MESSAGE(7, 0, "B: MobInter Trigger from " + other->GetObjectName());
    } else {
        zERR_MESSAGE(7, 0, zSTRING("B: MobInter Trigger"));
        // A call with neither sender nor instigator sets an unused object to state 1 directly,
        // without transition or script call. OnEndStateChange passes the object itself, so a
        // normal step just goes on to the trigger target.
        if (!instigator && state == 0 && userCount <= 0) {
            state = stateTarget = 1;
            if (zCModel* model = GetModel()) model->StartAni(AniID(model, "S_S1"));
        }
    }
    if (triggerTarget.IsEmpty()) return;
    zERR_MESSAGE(7, 0, "B: MobInter Trigger Target " + triggerTarget);
    zCWorld* world = GetHomeWorld();
    if (!world) return;
    zCArray<zCVob*> found;
    world->SearchVobListByName(triggerTarget, found);
    // The object skips itself, since a target of its own name would otherwise trigger it again
    // without end. Without an instigator the object stands in as one.
    for (int i = 0; i < found.GetNum(); ++i)
        if (found[i] != this)
            QueueOn(found[i], new zCEventCore(zEVENT_TRIGGER, this, instigator ? instigator : this), this);
}

void oCMobInter::OnUntrigger(zCVob* other, zCVob* instigator) {
    // The counterpart for state 0; it acts from state 1, so an object in a higher state is left
    // alone.
    if (!other && !instigator && state == 1 && userCount <= 0) {
        state = stateTarget = 0;
        if (zCModel* model = GetModel()) model->StartAni(AniID(model, "S_S0"));
    }
    if (triggerTarget.IsEmpty()) return;
    zCWorld* world = GetHomeWorld();
    if (!world) return;
    zCArray<zCVob*> found;
    world->SearchVobListByName(triggerTarget, found);
    for (int i = 0; i < found.GetNum(); ++i)
        if (found[i] != this) QueueOn(found[i], new zCEventCore(zEVENT_UNTRIGGER, this, instigator), this);
}

void oCMobInter::OnTick() {
    if (userCount > 0) return;
    if (!rewind) {
        // woken only to show a state it was given while asleep: the frame that advanced its model
        // has shown it
        if (state == stateTarget && ztimer.GetFrameTime() > 0) SetSleeping(1);
        return;
    }
    // Nobody is using the object now, so the loop of the last user must not hold up the change.
    npcStateAni = -1;
    CheckStateChange(nullptr);
    // A rewinding object goes back one settled step at a time, 3 to 2 to 1 to 0, and falls asleep
    // when 0 is reached.
    if (state > 0 && CanChangeState(nullptr, state, state - 1)) SendStateChange(state, state - 1);
    if (IsInState(nullptr, 0)) SetSleeping(1);
}

void oCMobInter::Reset() {
    if (!rewind) {
        // An object that does not rewind returns to 0 at once. It keeps its state if the character
        // with the reservation can enter it from standing: for state 2 he needs T_STAND_2_S2.
        int s = 0;
        if (auto* npc = dynamic_cast<oCNpc*>(reservedBy); npc && state > 0)
            if (AniID(NpcModel(npc), "T_STAND_2_S" + Num(state)) >= 0) s = state;
        if (zCModel* model = GetModel()) {
            const int id = AniID(model, "S_S" + Num(s));
            if (id >= 0) model->StartAni(id);
        }
        state = stateTarget = s;
    }
    direction = state > 0 ? MOBINTER_DIRECTION_DOWN : MOBINTER_DIRECTION_NONE;
}

void oCMobInter::OnMessage(zCEventMessage* msg, zCVob*) {
    // Other kinds of message are ignored here, and so are EV_UNLOCK and EV_LOCK, which fall to the
    // default case.
    auto* m = dynamic_cast<oCMobMsg*>(msg);
    if (!m) return;
    switch (m->GetSubType()) {
    case oCMobMsg::EV_STARTINTERACTION: StartInteraction(m->npc); break;
    case oCMobMsg::EV_STARTSTATECHANGE: StartStateChange(m->npc, m->from, m->to); break;
    case oCMobMsg::EV_ENDINTERACTION: StopInteraction(m->npc); break;
    case oCMobMsg::EV_CALLSCRIPT: CallOnStateFunc(m->npc, m->to); break;
    default: break;
    }
}

// ---- body state ------------------------------------------------------------------------------

void oCMobInter::SetMobBodyState(oCNpc* npc) {
    if (!npc) return;
    struct List {
        const char* name;
        int bodyState;
        zCPar_Symbol* sym;
    };
    // The symbols are cached across calls. The lists are tried in this order and the first hit
    // decides, so a scheme named in both MOB_SIT and MOB_LIE sits.
    static List lists[] = {{"MOB_NOTINTERRUPTABLE", BS_MOBINTERACT, nullptr},
                           {"MOB_SIT", BS_SIT, nullptr},
                           {"MOB_LIE", BS_LIE, nullptr},
                           {"MOB_CLIMB", BS_CLIMB, nullptr}};
    const std::string scheme = GetScemeName().ToStdString();
    for (List& l : lists) {
        // symbols of a parser that was replaced since are looked up again
        if (!l.sym || parser.GetSymbol(zSTRING(l.name)) != l.sym) l.sym = parser.GetSymbol(zSTRING(l.name));
        if (!l.sym || l.sym->GetType() != zPAR_TYPE_STRING) continue;
        zSTRING value;
        l.sym->GetValue(value, 0);
        std::string words = value.ToStdString();
        std::size_t at = 0;
        while (at <= words.size()) {
            // Cuts out one word up to the next comma and trims blanks, so "BENCH, CHAIR" gives
            // BENCH and CHAIR. Empty words are skipped, since an empty text would match every
            // scheme.
            std::size_t end = words.find(',', at);
            if (end == std::string::npos) end = words.size();
            std::string w = words.substr(at, end - at);
            const auto a = w.find_first_not_of(' ');
            const auto b = w.find_last_not_of(' ');
            w = a == std::string::npos ? std::string() : w.substr(a, b - a + 1);
            // Matches part of the scheme: the word BENCH also fits a scheme BENCHLONG.
            if (!w.empty() && scheme.find(w) != std::string::npos) {
                npc->SetBodyState(l.bodyState);
                return;
            }
            at = end + 1;
        }
    }
    npc->SetBodyState(BS_MOBINTERACT_INTERRUPT);
}

// ---- object routines -------------------------------------------------------------------------

void oCMobInter::SetTempState(int t) {
    // Unchanged means that both the temporary and the real state already equal t. With tempState 1
    // and state 0, asking for 1 again still counts as a change.
    tempStateChanged = (t == tempState && t == state) ? 0 : 1;
    tempState = static_cast<std::int8_t>(t);
}

void oCMobInter::SetStateToTempState() {
    // Sends a trigger for 0 to 1 and an untrigger for any higher state to 0. Other combinations
    // send nothing, but the mark is cleared all the same.
    if (!tempStateChanged) return;
    if (tempState == 1 && state == 0)
        QueueOn(this, new zCEventCore(zEVENT_TRIGGER, this, this), this);
    else if (tempState == 0 && state > 0)
        QueueOn(this, new zCEventCore(zEVENT_UNTRIGGER, this, this), this);
    tempStateChanged = 0;
}

void oCMobInter::TraverseMobs(zCTree<zCVob>* node, const zSTRING& scheme, int t, int& count) {
    // The loop walks the siblings and recursion descends into the children, so the call depth
    // grows with the depth of the tree and not with its width.
    for (; node; node = node->GetNextChild()) {
        if (auto* mob = dynamic_cast<oCMobInter*>(node->GetData()); mob && mob->GetScemeName() == scheme) {
            mob->SetTempState(t);
            if (mob->IsTempStateChanged()) {
                mob->SetStateToTempState();
                ++count;
            }
        }
        TraverseMobs(node->GetFirstChild(), scheme, t, count);
    }
}

int oCMobInter::SetAllMobsToState(zCWorld* world, const zSTRING& scheme, int t) {
    if (!world) return 0;
    // Counts the objects marked as changed, not those of the scheme that were already in the
    // wanted state.
    int count = 0;
    TraverseMobs(world->GetGlobalVobTree().GetFirstChild(), scheme, t, count);
    return count;
}

void oCMobInter::TraverseTriggerMobs(zCTree<zCVob>* node) {
    for (; node; node = node->GetNextChild()) {
        if (auto* mob = dynamic_cast<oCMobInter*>(node->GetData())) mob->SetStateToTempState();
        TraverseTriggerMobs(node->GetFirstChild());
    }
}

void oCMobInter::TriggerAllMobsToTmpState(zCWorld* world) {
    if (world) TraverseTriggerMobs(world->GetGlobalVobTree().GetFirstChild());
}

// ---- archive ---------------------------------------------------------------------------------

void oCMobInter::Archive(zCArchiver& arc) {
    oCMOB::Archive(arc);
    // Left out in property mode, as in Unarchive; both sides must keep the same conditions and
    // order.
    if (!arc.InProperties()) arc.WriteInt("stateNum", stateNum);
    arc.WriteString("triggerTarget", triggerTarget);
    arc.WriteString("useWithItem", useWithItem);
    arc.WriteString("conditionFunc", conditionFunc);
    arc.WriteString("onStateFunc", onStateFunc);
    arc.WriteBool("rewind", rewind ? 1 : 0);
    // a save game keeps the state, so that a lever, a door or a fire comes back as it was left
    if (arc.InSaveGame()) arc.WriteInt("state", state);
}

void oCMobInter::Unarchive(zCArchiver& arc) {
    oCMOB::Unarchive(arc);
    if (!arc.InProperties()) {
        int n = stateNum;
        arc.ReadInt("stateNum", n);
        // a state count the object cannot step through is a damaged entry
        if (n < -1 || n > 10000) {
            zERR_WARNING("B: MobInter: state count " + Num(n) + " out of range in " + GetObjectName());
            n = 1;
        }
        stateNum = n;
    }
    arc.ReadString("triggerTarget", triggerTarget);
    arc.ReadString("useWithItem", useWithItem);
    arc.ReadString("conditionFunc", conditionFunc);
    arc.ReadString("onStateFunc", onStateFunc);
    int r = rewind;
    arc.ReadBool("rewind", r);
    rewind = r & 1;
    // -1 means that no state was stored.
    int saved = -1;
    if (arc.InSaveGame()) arc.ReadInt("state", saved);
    Reset();
    // Comes after Reset, which would overwrite the restored state, and after stateNum was read,
    // which bounds it. A saved 0 needs no work, because Reset has already set it for an object
    // that does not rewind.
    if (saved > 0 && saved <= stateNum) {
        state = stateTarget = saved;
        direction = MOBINTER_DIRECTION_DOWN;
        if (zCModel* model = GetModel()) {
            const int id = AniID(model, "S_S" + Num(saved));
            if (id >= 0) model->StartAni(id);
            // a sleeping object's model is never advanced: awake for a frame, it takes the saved
            // state's pose (a pulled lever, an open door) rather than its rest pose
            SetSleeping(0);
        }
    }
}

zSTRING oCMobInter::GetDebugLine() {
    return "ST:" + Num(state) + " SC:" + GetScemeName();
}

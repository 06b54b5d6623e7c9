// The melee attack and parade messages: each attack message plays one hit animation as a combo
// step of the animation controller; while it runs the fight AI's combo count, or the player's
// keys, decide whether it goes on, hands over to a next attack, a parade or a side step. The
// finishing move kills a downed character; the defend overlay makes the next attacker send a
// parade.

#include "engine/base/zRandom.h"
#include "engine/base/zTimer.h"
#include "engine/model/zModelInstance.h"
#include "engine/script/zParser.h"
#include "engine/ui/zinput.h"
#include "engine/world/zEventMan.h"
#include "game/npc/combat/oFightAI.h"
#include "game/npc/control/oAIHuman.h"
#include "game/npc/control/oAniCtrl_Human.h"
#include "game/npc/oDamageDescriptor.h"
#include "game/npc/oNpc.h"
#include "game/npc/oNpcMessage.h"
#include "game/npc/oNpc_Messages.h"

#include <cmath>
#include <cstdlib>

namespace {

zCModel* ModelOf(oCNpc* npc) {
    return oFightModelOf(npc);
}

bool Held(unsigned short key) {
    return zinput && zinput->GetState(key) != 0;
}
bool Toggled(unsigned short key) {
    return zinput && zinput->GetToggled(key) != 0;
}
// The scheme is read afresh at each call, so nothing about it is stored with a running attack.
bool NewControls() {
    return oCNpc::s_bUseOldControls == 0;
}

// A script int constant, or the default when the scripts lack it.
int ScriptInt(const char* name, int fallback) {
    // The value starts as the fallback and changes only if the symbol exists: without
    // NPC_ATTACK_FINISH_DISTANCE in the scripts, EV_AttackFinish works with 180.
    int value = fallback;
    if (zCPar_Symbol* sym = parser.GetSymbol(zSTRING(name))) sym->GetValue(value, 0);
    return value;
}

// Whether the model plays the animation of that id (searched from the last overlay down).
bool Plays(zCModel* model, int id) {
    // An id of -1 or one the model does not know counts as not playing, so a handler waiting on it
    // ends instead of waiting forever.
    if (!model || id == -1) return false;
    zCModelAni* ani = model->GetAniFromAniID(id);
    return ani && model->IsAniActive(ani);
}

// One running attack message of a character: the shared steps of the handlers.
struct Attack {
    // Built anew on the stack in each handler call. It holds borrowed pointers only; whatever must
    // last until the next call lives in the message or the animation controller. The handlers
    // check controller and model first, since the methods use ai unchecked.
    oCNpc* npc;
    oCMsgAttack* msg;
    oCAniCtrl_Human* ai;

    // The player's follow-up attacks need this narrow window. Parades, side steps and stopping
    // also go through in the post-hit phase, so they ask Late, which is true whenever Window is.
    bool Window() const { return ai->IsInCombo() != 0; }
    bool Late() const { return ai->IsInCombo() || ai->IsInPostHit(); }
    // An attack key that comes before the window clears this flag, and this struct only reads or
    // clears it. A key pressed too early therefore blocks the follow-up until the flag is set
    // again elsewhere.
    bool Allowed() const { return ai->canEnableNextCombo != 0; }
    void ClearAllowed() const { ai->canEnableNextCombo = 0; }
    void Stand() const { ai->StartAni(ai->_s_walk); }
    // The cast gives null when the focus is empty or not a character; parade and side step
    // messages then carry a null target.
    oCNpc* FocusNpc() const { return dynamic_cast<oCNpc*>(npc->GetFocusVob()); }

    int Send(oCMsgAttack::TAttackSubType sub) const {
        // Only the two side attacks replace the default animation. The result 1 is passed on by
        // the calling handler, which ends the current message so that the queued one can take
        // over.
        int ani = ai->_s_attack;
        if (sub == oCMsgAttack::EV_ATTACKLEFT) ani = ai->_t_attackl;
        if (sub == oCMsgAttack::EV_ATTACKRIGHT) ani = ai->_t_attackr;
        npc->GetEM()->OnMessage(new oCMsgAttack(sub, ani, 1), npc);
        return 1;
    }
    int SendParade() const {
        npc->GetEM()->OnMessage(new oCMsgAttack(oCMsgAttack::EV_PARADE, FocusNpc(), 0.0f), npc);
        return 1;
    }
    int SendSideStep(bool left) const {
        // The step is queued on the global player, while animation and target come from this
        // attack's character. Callers must therefore have checked IsSelfPlayer first, as they all
        // do here.
        oCNpc* hero = oCNpc::player;
        if (!hero) return 1;
        auto* step = new oCMsgMovement(oCMsgMovement::EV_STRAFE, static_cast<zCVob*>(FocusNpc()));
        step->ani = left ? ai->_t_strafel : ai->_t_strafer;
        hero->GetEM()->OnMessage(step, hero);
        return 1;
    }
    // The running (first non-overlay) message is an attack of that sub-type.
    bool ActiveIs(oCMsgAttack::TAttackSubType sub) const {
        auto* active = dynamic_cast<oCMsgAttack*>(npc->GetEM()->GetActiveMessage());
        return active && active->GetSubType() == sub;
    }

    // First call with a usable animation: the combo starts; an enemy that defends is told to
    // parade.
    bool Start(bool usable) const {
        // True only once per message, because the in-use mark is set here. Without a usable
        // animation the mark stays off and the caller goes on with its normal steps.
        if (msg->IsInUse() || !usable) return false;
        msg->SetInUse(1);
        ai->StopTurnAnis();
        // The player strikes at whatever is in focus, any other character at its enemy.
        ai->StartHitCombo(msg->hitAni, npc->IsSelfPlayer() ? npc->GetFocusVob() : static_cast<zCVob*>(npc->enemy));
        // Other half of EV_Defend: defendPending says the enemy is waiting for an attack. It gets
        // a parade on its own queue, and defendRequested tells its defend message to end on the
        // next pass.
        if (oCNpc* e = npc->enemy; e && e->defendPending) {
            e->GetEM()->OnMessage(new oCMsgAttack(oCMsgAttack::EV_PARADE, ai->_t_attackr, 1), e);
            e->defendRequested = 1;
        }
        return true;
    }
    int Tail(bool forward) const {
        oCItem* weapon = nullptr;
        // Weapon modes above NPC_WEAPON_2HS leave the weapon null for the hit test. The test runs
        // on each pass that reaches this point; a pass that hands over to a next message returns
        // earlier and skips it.
        if (npc->GetWeaponMode() <= NPC_WEAPON_2HS) weapon = npc->GetSlotItem(zSTRING(NPC_NODE_RIGHTHAND));
        ai->CheckMeleeWeaponHitsLevel(weapon);
        // In a forward attack this call follows any HitCombo(1) made earlier in the same pass.
        // Side and run attacks pass false because their later passes call HitCombo themselves.
        if (forward) ai->HitCombo(0);
        npc->SetBodyState(BS_HIT);
        // 0 keeps the message running while its animation plays; 1 ends it.
        return Plays(ModelOf(npc), msg->hitAni) ? 0 : 1;
    }

    // The player's left or right attack in the new scheme; own is the message's side.
    int PlayerSideNew(bool ownLeft) const {
        // Both side keys are read once up front and then given their roles: for a left attack R is
        // the other side and L its own, for a right attack the reverse.
        const bool R = Toggled(GAME_ACTIONRIGHT);
        const bool L = Toggled(GAME_ACTIONLEFT);
        const bool other = ownLeft ? R : L;
        const bool own = ownLeft ? L : R;
        // The order of the branches is the priority of the keys: forward attack, then the opposite
        // side. After that a right attack asks for the parade before its own key, a left attack
        // for its own key first.
        if (Held(GAME_ACTION)) {
            if (Window() && Allowed()) return Send(oCMsgAttack::EV_ATTACKFORWARD);
            ClearAllowed();
        } else if (other) {
            if (Window() && Allowed()) return Send(ownLeft ? oCMsgAttack::EV_ATTACKRIGHT : oCMsgAttack::EV_ATTACKLEFT);
            ClearAllowed();
        } else if (!ownLeft && Held(GAME_PARADE)) {
            if (Late()) return SendParade();
            ClearAllowed();
        } else if (own) {
            // While an attack of this side is the active message, its own key calls neither
            // HitCombo(1) nor HitCombo(0), so repeating the same side does not drive the combo.
            if (!ActiveIs(ownLeft ? oCMsgAttack::EV_ATTACKLEFT : oCMsgAttack::EV_ATTACKRIGHT)) ai->HitCombo(1);
        } else if (ownLeft && Held(GAME_PARADE)) {
            if (Late()) return SendParade();
            ClearAllowed();
        } else {
            ai->HitCombo(0);
        }
        // Reached only if no attack or parade was sent above, so those win over a side step
        // pressed in the same pass.
        if (Held(GAME_SMOVE)) {
            bool left = false, right = false;
            if (ownLeft) {
                left = Toggled(GAME_LEFT) || Toggled(GAME_STRAFELEFT);
                if (!left) right = Toggled(GAME_RIGHT) || Toggled(GAME_STRAFERIGHT);
            } else {
                left = L;
                right = R;
            }
            if (left) {
                if (Late()) return SendSideStep(true);
            } else if (right && Late()) {
                return SendSideStep(false);
            }
        }
        return Tail(false);
    }

    // The player's left or right attack in the old scheme.
    int PlayerSideOld(bool ownLeft) const {
        const bool right = Toggled(GAME_RIGHT) || Toggled(GAME_STRAFERIGHT);
        const bool left = Toggled(GAME_LEFT) || Toggled(GAME_STRAFELEFT);
        const bool other = ownLeft ? right : left;
        const bool own = ownLeft ? left : right;
        // In this scheme the action key is a modifier: while it is held, up, the opposite side,
        // down and the own side mean forward attack, other attack, parade and combo, in that
        // priority. Without it only a side step or stopping is possible.
        if (Held(GAME_ACTION)) {
            if (Held(GAME_UP)) {
                if (Window() && Allowed()) {
                    // The result is dropped; the call is made only for its effect on the key's
                    // toggled state before the forward attack takes over.
                    Toggled(GAME_UP);
                    return Send(oCMsgAttack::EV_ATTACKFORWARD);
                }
                ClearAllowed();
            } else if (other) {
                if (Window() && Allowed())
                    return Send(ownLeft ? oCMsgAttack::EV_ATTACKRIGHT : oCMsgAttack::EV_ATTACKLEFT);
                ClearAllowed();
            } else if (Held(GAME_DOWN)) {
                if (Late()) return SendParade();
                ClearAllowed();
            } else if (own) {
                if (!ActiveIs(ownLeft ? oCMsgAttack::EV_ATTACKLEFT : oCMsgAttack::EV_ATTACKRIGHT)) ai->HitCombo(1);
            } else {
                ai->HitCombo(0);
            }
        } else if (Held(GAME_SMOVE)) {
            const bool stepLeft = Toggled(GAME_LEFT) || Toggled(GAME_STRAFELEFT);
            const bool stepRight = Toggled(GAME_RIGHT) || Toggled(GAME_STRAFERIGHT);
            if (stepLeft) {
                if (Late()) return SendSideStep(true);
            } else if (stepRight && Late()) {
                return SendSideStep(false);
            }
        } else if (Late()) {
            // Letting go of both modifier keys ends the attack, but only once Late holds; before
            // that the blow simply runs on through Tail.
            Stand();
            return 1;
        }
        return Tail(false);
    }

    // A side attack of a character that is not the player.
    int OtherSide() const {
        // A combo count of -1 ends the message as soon as the window opens. With any other count
        // the animation plays until Tail sees it stop.
        if (msg->combo == -1 && Window()) return 1;
        ai->HitCombo(0);
        return Tail(false);
    }
};

// The finishing blow's blood under the victim and its death cry.
void FinishingBlow(oCNpc* attacker, oCNpc* victim) {
    // a pool of blood is a decal: none below the options' blood detail for decals
    if (oCAniCtrl_Human* vai = victim->GetAnictrl(); vai && oCNpc::modeBlood >= 2) {
        // AddBlood takes a pointer, so it gets a local copy of the name that lives only for the
        // length of this block. The vector points straight down, to the ground below the victim.
        zSTRING texture = attacker->bloodTexture;
        vai->AddBlood(victim->GetPositionWorld(), zVEC3(0, -1000, 0), 100, 1, &texture);
    }
    // This descriptor only tells OnDamage_Sound that the victim is dead. It never passes through
    // the damage stages, as EV_AttackFinish has already set the hit points to 0.
    oCNpc::oSDamageDescriptor desc;
    desc.stateFlags = 0x4; // dead
    victim->OnDamage_Sound(desc);
}

void TurnPlayer(oCNpc* npc) {
    if (npc->humanAI) npc->humanAI->PC_Turnings(0);
}

} // namespace

// Called again on each pass until it returns 1. The first pass starts the combo; later ones take
// one of three ways: the fight AI's count, the new key scheme or the old one.
int oCNpc::EV_AttackForward(oCMsgAttack* msg) {
    oCAniCtrl_Human* ai = anictrl;
    if (!ai || !ModelOf(this)) return 1;
    const Attack a{this, msg, ai};
    if (a.Start(msg->hitAni != -1)) return a.Tail(true);

    if (!IsSelfPlayer()) {
        if (msg->combo == -1) {
            if (a.Window()) {
                a.Stand();
                return 1;
            }
            ai->HitCombo(0);
        } else {
            // Asks for further steps until the wanted count is reached. With combo 3, comboNr 0
            // and 1 give HitCombo(1) and comboNr 2 gives HitCombo(0); a count of 0 or 1 never asks
            // for a second step.
            ai->HitCombo(ai->comboNr < msg->combo - 1 ? 1 : 0);
        }
        // Repeated on each pass, so the attacker keeps following a moving enemy during the swing.
        if (enemy) Turn(enemy->GetPositionWorld());
        return a.Tail(true);
    }

    if (NewControls()) {
        // All three keys are read before any early return, so each pass reads them whatever it
        // then decides.
        const bool R = Toggled(GAME_ACTIONRIGHT);
        const bool L = Toggled(GAME_ACTIONLEFT);
        const bool A = Toggled(GAME_ACTION);
        TurnPlayer(this);
        if (Held(GAME_UP) && Toggled(GAME_UP) && a.Late()) {
            a.Stand();
            return 1;
        }
        if (Held(GAME_DOWN) && Toggled(GAME_DOWN) && a.Late()) {
            a.Stand();
            return 1;
        }
        if (A) ai->HitCombo(1);
        if (Held(GAME_STRAFERIGHT) && Toggled(GAME_STRAFERIGHT) && a.Late()) return a.SendSideStep(false);
        if (Held(GAME_STRAFELEFT) && Toggled(GAME_STRAFELEFT) && a.Late()) return a.SendSideStep(true);
        // The combo step limits the side attacks: at comboNr 0 right or left may follow, at 1 and
        // 2 only left, from 3 on neither.
        if (R && ai->comboNr == 0) {
            if (a.Window()) return a.Send(oCMsgAttack::EV_ATTACKRIGHT);
        } else if (L && ai->comboNr <= 2 && a.Window()) {
            return a.Send(oCMsgAttack::EV_ATTACKLEFT);
        }
        // Asked last, so a side step or side attack accepted in the same pass wins over the
        // parade.
        if (Held(GAME_PARADE) && a.Late()) return a.SendParade();
        return a.Tail(true);
    }

    const bool right = Toggled(GAME_RIGHT) || Toggled(GAME_STRAFERIGHT);
    const bool left = Toggled(GAME_LEFT) || Toggled(GAME_STRAFELEFT);
    // Up alone, without action or side keys, means the player wants to leave the attack running
    // forward. Such a pass skips turning and combo keys and stands up once Late holds.
    const bool runOn = Held(GAME_UP) && !Held(GAME_ACTION) && !right && !left;
    if (!runOn) {
        TurnPlayer(this);
        if (Toggled(GAME_UP)) ai->HitCombo(1);
        if (a.Late() && Held(GAME_STRAFERIGHT)) {
            a.Stand();
            return a.SendSideStep(false);
        }
        if (a.Late() && Held(GAME_STRAFELEFT)) {
            a.Stand();
            return a.SendSideStep(true);
        }
        // Stricter than the new scheme: left needs comboNr 1 or 2, so after the first blow only
        // right can follow.
        if (right && ai->comboNr == 0) {
            if (a.Window()) return a.Send(oCMsgAttack::EV_ATTACKRIGHT);
        } else if (left && (ai->comboNr == 1 || ai->comboNr == 2) && a.Window()) {
            return a.Send(oCMsgAttack::EV_ATTACKLEFT);
        }
    }
    // Down comes before running on: with up and down both held the parade is sent, and until Late
    // holds the attack just continues.
    if (Held(GAME_DOWN)) {
        if (a.Late()) return a.SendParade();
    } else if (runOn && a.Late()) {
        a.Stand();
        return 1;
    }
    return a.Tail(true);
}

int oCNpc::EV_AttackLeft(oCMsgAttack* msg) {
    oCAniCtrl_Human* ai = anictrl;
    if (!ai || !ModelOf(this)) return 1;
    const Attack a{this, msg, ai};
    if (a.Start(msg->hitAni != 0)) return a.Tail(false);
    if (!IsSelfPlayer()) return a.OtherSide();
    return NewControls() ? a.PlayerSideNew(true) : a.PlayerSideOld(true);
}

// Mirror of EV_AttackLeft: the same steps, with ownLeft false swapping the keys and the messages
// they send.
int oCNpc::EV_AttackRight(oCMsgAttack* msg) {
    oCAniCtrl_Human* ai = anictrl;
    if (!ai || !ModelOf(this)) return 1;
    const Attack a{this, msg, ai};
    if (a.Start(msg->hitAni != 0)) return a.Tail(false);
    if (!IsSelfPlayer()) return a.OtherSide();
    return NewControls() ? a.PlayerSideNew(false) : a.PlayerSideOld(false);
}

int oCNpc::EV_AttackRun(oCMsgAttack* msg) {
    oCAniCtrl_Human* ai = anictrl;
    if (!ai || !ModelOf(this)) return 1;
    const Attack a{this, msg, ai};
    if (a.Start(msg->hitAni != 0)) return a.Tail(false);
    // only the player's run attack follows the turn keys
    if (IsSelfPlayer()) TurnPlayer(this);
    // A run attack offers no follow-up, so the combo is only updated, never asked to go on.
    ai->HitCombo(0);
    // Releasing forward stops the player at once, without waiting for the window; Tail then
    // decides by whether the hit animation still plays.
    if (IsSelfPlayer() && !Held(GAME_UP)) a.Stand();
    return a.Tail(false);
}

// Works in phases over several calls: queue the walk to the victim, start the blow, then kill at
// the middle of the animation. IsInUse and finishStarted record the phase reached.
int oCNpc::EV_AttackFinish(oCMsgAttack* msg) {
    oCAniCtrl_Human* ai = anictrl;
    zCModel* model = ModelOf(this);
    auto* victim = dynamic_cast<oCNpc*>(msg->target);
    if (!ai || !model) return 1;
    zVEC3 stand;
    if (victim) {
        zVEC3 dir = victim->GetPositionWorld() - GetPositionWorld();
        dir.NormalizeApprox();
        // The point lies on the line between the two, the given distance before the victim. With
        // the attacker at x 0, the victim at x 1000 and distance 180, it is at about x 820. It is
        // worked out anew on each call.
        stand = victim->GetPositionWorld() - dir * static_cast<float>(ScriptInt("NPC_ATTACK_FINISH_DISTANCE", 180));
    }
    if (!msg->IsInUse()) {
        if (!victim) return 1;
        // With the default of 20, a victim whose state has lasted 19 is still taken and one at 20
        // is left alone. Setting the time back to 0 afterwards gives the walk and the blow the
        // full span.
        if (victim->state.GetStateTime() >= ScriptInt("HAI_TIME_UNCONSCIOUS", 20)) return 1;
        victim->state.SetStateTime(0);
        if (IsAPlayer()) SetFocusVob(victim);
        auto* go = new oCMsgMovement(oCMsgMovement::EV_GOTOPOS, stand);
        go->SetHighPriority(1);
        GetEM()->OnMessage(go, nullptr);
        msg->SetInUse(1);
        msg->finishStarted = 0;
        // 0 keeps this message open while the high-priority walk is dealt with; finishStarted 0
        // marks the blow as still to come.
        return 0;
    }
    if (!victim) return 1;
    if (!msg->finishStarted) {
        // Puts the attacker exactly at the striking distance, however close the walk brought him.
        SetPositionWorld(stand);
        if (msg->hitAni != 0) {
            ai->StopTurnAnis();
            ai->StartAni(msg->hitAni);
            if (victim->IsAIState(-4)) {
                // The dying transition must fit the wounded pose that is playing, so each of the
                // two poses has its own; in any other pose none is started.
                if (zCModel* vm = victim->GetModel()) {
                    if (vm->IsAniActive(vm->GetAniFromAniName("S_WOUNDED")))
                        vm->StartAni(zSTRING("T_WOUNDED_2_DEAD"), 0);
                    else if (vm->IsAniActive(vm->GetAniFromAniName("S_WOUNDEDB")))
                        vm->StartAni(zSTRING("T_WOUNDEDB_2_DEADB"), 0);
                }
            }
        }
        if (IsAPlayer()) SetFocusVob(victim);
        msg->finishStarted = 1;
        SetBodyState(BS_HIT);
    }
    // If the blow is broken off before its middle, the message ends here and the victim is not
    // killed.
    if (!Plays(model, msg->hitAni)) return 1;
    SetHeadingYWorld(victim->GetPositionWorld());
    if (IsAPlayer()) SetFocusVob(victim);
    // The state is asked again at the moment of the blow: a victim that has left state -4 by then
    // is spared.
    if (model->GetProgressPercent(msg->hitAni) >= 0.5f && victim->IsAIState(-4)) {
        // Hit points are set directly instead of through the damage stages, so protections and
        // minimum damage play no part. They must be 0 before the overlays are checked and DoDie
        // runs.
        victim->attribute[NPC_ATR_HITPOINTS] = 0;
        victim->CheckModelOverlays();
        victim->DoDie(this);
        FinishingBlow(this, victim);
    }
    return Plays(model, msg->hitAni) ? 0 : 1;
}

int oCNpc::EV_Parade(oCMsgAttack* msg) {
    oCAniCtrl_Human* ai = anictrl;
    zCModel* model = ModelOf(this);
    if (!ai || !model) return 1;
    if (!msg->IsInUse()) {
        zSTRING dir;
        float d = 0;
        // The parade follows the direction of the enemy's blow only if he is in fight range and
        // faces this character. The angles are cut to whole degrees, so 29.9 still passes and 30
        // does not; 9000000 is the square of 3000.
        if (enemy && enemy->IsInFightRange(this, d)) {
            float azi = 0, elev = 0;
            enemy->GetAngles(this, azi, elev);
            if (std::abs(static_cast<int>(azi)) < 30 && std::abs(static_cast<int>(elev)) < 50 &&
                enemy->GetDistanceToVob2(*this) < 9000000 && enemy->anictrl)
                dir = enemy->anictrl->GetHitDirection();
        }
        if (dir.IsEmpty()) dir = "0";
        const zSTRING w = oCAniCtrl_Human::GetWeaponString(GetWeaponMode());
        int id = -1;
        // In a parade message this field has a second use: it selects the backward jump instead of
        // a direction parade.
        if (msg->finishStarted) {
            id = model->GetAniIDFromAniName("T_" + w + "PARADEJUMPB");
        } else {
            // n is 1, 2 or 3: 1 takes the plain animation, 2 and 3 the variants ending in _A2 and
            // _A3. A variant the model lacks falls back to the plain one.
            const int n = zRand() % 3 + 1;
            const zSTRING plain = "T_" + w + "PARADE_" + dir;
            id = n == 1 ? -1 : model->GetAniIDFromAniName(plain + "_A" + zSTRING(n));
            if (id < 0) id = model->GetAniIDFromAniName(plain);
        }
        // Kept in the message because later passes test this id. Without any animation the message
        // ends before it is marked as in use.
        msg->hitAni = id;
        if (id < 0) return 1;
        msg->SetInUse(1);
        ai->StartHitCombo(id, nullptr);
        ai->StopTurnAnis();
        // Tells the character's AI about the attack with a damage of 0; OnDamage_Script makes the
        // same call with the real value.
        if (enemy) AssessDamage_S(enemy, 0);
    } else if (IsSelfPlayer()) {
        TurnPlayer(this);
        if (!NewControls() && Held(GAME_ACTION)) TurnToEnemy();
    }
    SetBodyState(BS_PARADE);
    if (!Plays(model, msg->hitAni)) return 1;
    // The parade ends with the combo state, even if its animation is still playing.
    return ai->IsInCombo() ? 0 : 1;
}

// Waits as an overlay: each pass sets defendPending, until an attacker's Start sends the parade
// and sets defendRequested. The next pass clears both and ends, so one defend message answers one
// attack.
int oCNpc::EV_Defend(oCMsgAttack*) {
    defendPending = 1;
    if (defendRequested) {
        defendPending = 0;
        defendRequested = 0;
        return 1;
    }
    return 0;
}

void oCNpc::InstallAttackHandlers() {
    using M = oCMsgAttack;
    // The entries are stored by sub-type, so this must run before attack messages are handled;
    // running it twice just stores the same handlers again.
    auto& t = oNpcMessageHandlers.attack;
    t[M::EV_ATTACKFORWARD] = [](oCNpc* npc, M* m) { return npc->EV_AttackForward(m); };
    t[M::EV_ATTACKLEFT] = [](oCNpc* npc, M* m) { return npc->EV_AttackLeft(m); };
    t[M::EV_ATTACKRIGHT] = [](oCNpc* npc, M* m) { return npc->EV_AttackRight(m); };
    t[M::EV_ATTACKRUN] = [](oCNpc* npc, M* m) { return npc->EV_AttackRun(m); };
    t[M::EV_ATTACKFINISH] = [](oCNpc* npc, M* m) { return npc->EV_AttackFinish(m); };
    t[M::EV_PARADE] = [](oCNpc* npc, M* m) { return npc->EV_Parade(m); };
    t[M::EV_DEFEND] = [](oCNpc* npc, M* m) { return npc->EV_Defend(m); };
    t[M::EV_ATTACKBOW] = [](oCNpc* npc, M* m) { return npc->EV_AttackBow(m); };
    t[M::EV_ATTACKMAGIC] = [](oCNpc* npc, M* m) { return npc->EV_AttackMagic(m); };
    // The weapon message is finished after a single Fighting call, whatever that call sets going.
    oNpcMessageHandlers.weapon[oCMsgWeapon::EV_ATTACK] = [](oCNpc* npc, oCMsgWeapon*) {
        npc->Fighting();
        return 1;
    };
}

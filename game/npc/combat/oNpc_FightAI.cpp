// The fight AI's decisions: each frame a fighting character classes its situation against the
// enemy, draws a move from its tactic's table and carries it out (approach, back off, turn,
// side-step, jump back, wait, parade, attack messages, a bow attack or a spell), and the
// handler of the bow attack message.

#include "engine/base/zError.h"
#include "engine/base/zRandom.h"
#include "engine/base/zTimer.h"
#include "engine/base/zoption.h"
#include "engine/model/zModelInstance.h"
#include "engine/world/zEventMan.h"
#include "game/npc/combat/oFightAI.h"
#include "game/npc/control/oAniCtrl_Human.h"
#include "game/npc/oNpc.h"
#include "game/npc/oNpcMessage.h"

#include <cmath>
#include <cstdlib>

// -1 means the command line has not been asked yet; TraceFightAI replaces it with 0 or 1 on first
// use.
int oCNpc::s_debugFightAI = -1;

namespace {

zCModel* ModelOf(oCNpc* npc) {
    return oFightModelOf(npc);
}

// Animation ids are negative when a model lacks the animation, so they are filtered here before
// the controller is asked.
bool Active(oCAniCtrl_Human* ai, int id) {
    return ai && id >= 0 && ai->IsActive(id);
}

// Own messages: the character is their sender unless another is named.
void Queue(oCNpc* npc, oCNpcMessage* msg, zCVob* source = nullptr, bool first = false) {
    if (first) msg->SetHighPriority(1);
    npc->GetEM()->OnMessage(msg, source ? source : npc);
}

float FrameMs() {
    return ztimer.frameTimeFloat;
}

bool TraceFightAI() {
    // The parameter is looked up once and cached, whereas the filter level is tested on each call,
    // so raising it later still turns the trace on.
    if (oCNpc::s_debugFightAI < 0) oCNpc::s_debugFightAI = zoptions && zoptions->Parm("DEBUGFIGHTAI") ? 1 : 0;
    return oCNpc::s_debugFightAI > 0 && zerr.GetFilterLevel() >= 5;
}

} // namespace

// ---- small helpers ----------------------------------------------------------------------------

int oCNpc::GetQuarterFightReach() {
    // This is the distance below which a fighter counts as too close. A base of 100 and a dynamic
    // part of 60 give 40; the callers back off when the enemy is nearer than that.
    return (fightRangeBase + GetFightRangeDynamic()) / 4;
}

// Returns 1 only when the backward step was really started, which the turn move uses to decide
// whether to go on running.
int oCNpc::FightBackOff() {
    oCAniCtrl_Human* ai = anictrl;
    if (!ai) return 0;
    zVEC3 normal;
    // The probe looks 100 units behind the character and allows 100 more than its fall height; a
    // chasm found there cancels the step and leaves the character where it is.
    float depth = GetFallDownHeight() + 100;
    const zVEC3 back = GetAtVectorWorld() * -100.0f;
    if (ai->DetectChasm(GetPositionWorld(), back, depth, normal)) return 0;
    ai->_Backward();
    return 1;
}

// ---- the frame's entry ------------------------------------------------------------------------

int oCNpc::Fighting() {
    // A paused game has a frame time of 0, so no decision is made and no message is queued.
    if (FrameMs() <= 0) return 0;
    oCAniCtrl_Human* ai = GetAnictrl();
    if (!ai) return 0;
    if (ai->GetWaterLevel() < 2) {
        const int wm = GetWeaponMode();
        if (wm == NPC_WEAPON_NONE) {
            // Returning here puts off any fight decision until a weapon mode is set, because the
            // move tables and attacks depend on it.
            Queue(this, new oCMsgWeapon(oCMsgWeapon::EV_DRAWWEAPON, ai->wmodeLast, 0));
            return 0;
        }
        if ((wm == NPC_WEAPON_BOW || wm == NPC_WEAPON_CBOW) && !IsMunitionAvailable(GetWeapon())) {
            // The empty weapon has to be put away before another is equipped, so the two messages
            // are queued in this order.
            Queue(this, new oCMsgWeapon(oCMsgWeapon::EV_REMOVEWEAPON, 0, 0));
            Queue(this, new oCMsgWeapon(oCMsgWeapon::EV_EQUIPBESTWEAPON, 0, 0));
            return 0;
        }
    }
    rbt.stopAtChasm = 1;
    return ThinkNextFightAction();
}

// One decision step, and its order matters: the wait time and the running animation are brought up
// to date first, because FindNextFightAction reads both. The result is 0 on every path.
int oCNpc::ThinkNextFightAction() {
    oCAniCtrl_Human* ai = GetAnictrl();
    if (!ai) return 0;
    if (ai->GetWaterLevel() >= 2) {
        if (enemy) {
            rbt.targetReached = 0;
            rbt.finished = 0;
            rbt.standAtEnd = 1;
            // The limit is a squared distance: 40000 stands for 200 units.
            rbt.maxTargetDist2 = 40000;
            zVEC3 pos = enemy->GetPositionWorld();
            RbtUpdate(pos, enemy);
            RobustTrace();
        } else {
            ai->_Stand();
        }
        return 0;
    }
    // The wait time is held at 0 once it has run out: 30 left and a frame of 50 give 0, not -20.
    if (fightWaitTime > 0) {
        fightWaitTime -= FrameMs();
        if (fightWaitTime <= 0) fightWaitTime = 0;
    }
    CheckRunningFightAnis();
    const int move = FindNextFightAction();
    lastFightAction = move;
    // The move is recorded above even when it is not carried out. A running strafe or jump holds
    // back everything below unless FindNextFightAction has cleared fightAni.
    if (fightAni != -1) return 0;

    const int wm = GetWeaponMode();
    // Waiting still keeps a distance: an enemy nearer than a quarter of the reach makes the
    // character step back instead of standing.
    auto waitStep = [&] {
        float d = 0;
        if (IsInFightRange(enemy, d) && static_cast<float>(GetQuarterFightReach()) > d)
            FightBackOff();
        else
            ai->_Stand();
    };
    switch (move) {
    case oFA_MOVE_RUN:
        GotoFightPosition();
        break;
    case oFA_MOVE_RUNBACK:
        FightBackOff();
        break;
    case oFA_MOVE_JUMPBACK: {
        zCModel* model = ModelOf(this);
        // The animation name depends on the weapon mode. Without a model the id stays -1 and the
        // move does nothing this frame.
        const int id = model ? model->GetAniIDFromAniName("T_" + oCAniCtrl_Human::GetWeaponString(wm) + "PARADEJUMPB")
                             : -1;
        if (id >= 0 && CanJumpBack(id)) {
            fightAni = id;
            ai->StartAni(id);
        }
        break;
    }
    case oFA_MOVE_TURN: {
        // Whether the character was running is noted before _Stand or a backward step can end the
        // run. Only a run that was not given up here is resumed at the end of the case.
        bool running = Active(ai, ai->_s_walkl);
        if (!enemy) {
            ai->_Stand();
            break;
        }
        float d = 0;
        if (wm < NPC_WEAPON_BOW && IsInFightRange(enemy, d)) {
            if (static_cast<float>(GetQuarterFightReach()) > d) {
                if (FightBackOff()) running = false;
            } else {
                running = false;
                ai->_Stand();
            }
        }
        float azi = 0, elev = 0;
        GetAngles(enemy, azi, elev);
        // The cast drops the fraction, so 3.9 degrees off counts as 3 and needs no turn, while 4
        // degrees queues one.
        if (std::abs(static_cast<int>(azi)) > 3) {
            SetBodyState(BS_STAND);
            Queue(this, new oCMsgMovement(oCMsgMovement::EV_TURNTOVOB, enemy));
        }
        if (running) GotoFightPosition();
        break;
    }
    case oFA_MOVE_STRAFE: {
        // Both sides are tested first: a random bit picks one when both are free, a single free
        // side is taken, and with neither the character stays as it is.
        const int left = CanStrafe(1, ai->_t_strafel);
        const int right = CanStrafe(0, ai->_t_strafer);
        int id = -1;
        if (left && right)
            id = (zRand() & 1) ? ai->_t_strafel : ai->_t_strafer;
        else if (left)
            id = ai->_t_strafel;
        else if (right)
            id = ai->_t_strafer;
        // The id is stored only when the animation really started; otherwise the next frames would
        // hold back for nothing. The progress starts at 0 for the comparison in
        // CheckRunningFightAnis.
        if (id >= 0 && ai->StartAni(id)) {
            fightAni = id;
            fightAniProgress = 0;
        }
        break;
    }
    case oFA_MOVE_ATTACK:
    case oFA_MOVE_SIDEATTACK:
    case oFA_MOVE_FRONTATTACK:
    case oFA_MOVE_TRIPLEATTACK:
    case oFA_MOVE_WHIRLATTACK:
    case oFA_MOVE_MASTERATTACK:
        // The weapon mode picks the kind of attack. Only melee tells the six attack moves apart; a
        // bow or a spell gives the same attack for each of them. The range test relies on the
        // melee modes lying together from fist to 2HS.
        if (wm >= NPC_WEAPON_FIST && wm <= NPC_WEAPON_2HS)
            FightAttackMelee(move);
        else if (wm == NPC_WEAPON_BOW || wm == NPC_WEAPON_CBOW)
            FightAttackBow();
        else if (wm == NPC_WEAPON_MAG)
            FightAttackMagic();
        break;
    case oFA_MOVE_PARADE:
        Queue(this, new oCMsgAttack(oCMsgAttack::EV_PARADE, enemy, 0.0f));
        break;
    case oFA_MOVE_WAIT:
    case oFA_MOVE_WAIT_LONGER:
    case oFA_MOVE_WAIT_EXT:
        waitStep();
        ai->StopTurnAnis();
        // The time is set only once the last wait has run out, so drawing a wait every frame does
        // not prolong it.
        if (fightWaitTime <= 0) fightWaitTime = move == oFA_MOVE_WAIT ? 200.0f : 400.0f;
        break;
    default:
        ai->_Stand();
        break;
    }
    return 0;
}

// ---- classing the situation -------------------------------------------------------------------

int oCNpc::FindNextFightAction() {
    // Ranged weapons and magic use a single table row chosen by focus. Melee walks through fifteen
    // situations from the most urgent to the most general and takes the first whose row yields a
    // move.
    if (!enemy) return oFA_MOVE_WAIT;
    // a tactic without a table (a script's or a save game's value) waits rather than reading
    // past the table
    if (fightTactic < 0 || fightTactic >= fightAITable.GetNum()) {
        static const oCNpc* warnedNpc = nullptr;
        static int warnedTactic = 0;
        // The last character and tactic warned about are remembered, so one waiting character does
        // not repeat the warning every frame.
        if (warnedNpc != this || warnedTactic != fightTactic) {
            zERR_WARNING("U:AI: " + GetName() + ": fight tactic " + zSTRING(fightTactic) +
                         " has no fight-ai table; the character waits");
            warnedNpc = this;
            warnedTactic = fightTactic;
        }
        return oFA_MOVE_WAIT;
    }
    // With the view blocked no table is asked: tactic 1 only turns towards the enemy, the others
    // run to it.
    if (!FreeLineOfSight(enemy)) return fightTactic == 1 ? oFA_MOVE_TURN : oFA_MOVE_RUN;

    const int wm = GetWeaponMode();
    if (wm == NPC_WEAPON_MAG || wm == NPC_WEAPON_BOW || wm == NPC_WEAPON_CBOW) {
        // Only the extended wait is kept until its time is up; after any other move, ranged
        // fighters draw anew each frame.
        if (lastFightAction == oFA_MOVE_WAIT_EXT && fightWaitTime > 0) return oFA_MOVE_WAIT_EXT;
        const bool focus = IsInFightFocus(enemy) != 0;
        if (wm == NPC_WEAPON_MAG) return GetFightActionFromTable(focus ? oFA_MY_FK_FOCUS_MAG : oFA_MY_FK_NOFOCUS_MAG);
        return GetFightActionFromTable(focus ? oFA_MY_FK_FOCUS_FAR : oFA_MY_FK_NOFOCUS_FAR);
    }

    // Both range calls write d. The character's own call has to come last, because the zone tests
    // below compare its distance to the enemy and not the enemy's to it.
    float d = 0;
    const bool eR = enemy->IsInFightRange(this, d) != 0;
    const bool eF = enemy->IsInFightFocus(this) != 0;
    const int eM = enemy->GetCurrentFightMove();
    const bool mR = IsInFightRange(enemy, d) != 0;
    // With a base of 100, a dynamic part of 50 and a fightRangeG of 200, an enemy nearer than 350
    // is in this wider zone.
    const float gZone = static_cast<float>(fightRangeBase + GetFightRangeDynamic() + fightRangeG);
    const bool mG = d < gZone;
    const bool mFar = d < 3000;
    const bool mF = IsInFightFocus(enemy) != 0;
    float azi = 0, elev = 0;
    GetAngles(enemy, azi, elev);
    const bool mA = std::fabs(azi) < 90 && std::fabs(elev) < 50;
    const int mM = GetCurrentFightMove();
    // Someone stands in the way while the enemy is near but out of reach, so the character steps
    // around without asking the table.
    if (mG && !mR && IsNpcBetweenMeAndTarget(enemy)) return oFA_MOVE_STRAFE;

    // The position in this array is the situation number passed to GetFightActionFromTable, so the
    // entries must stay in the order of the table's rows. Several can be true at once, and the
    // earlier one is asked first.
    const bool tests[15] = {
        eR && eF && mA && eM == oFA_MOVE_PREHIT,
        eR && eF && mA && eM == oFA_MOVE_STORMPREHIT,
        mF && eR && eM == oFA_MOVE_TURNTOHIT,
        mR && mF && mM == oFA_MOVE_COMBO,
        mR && mF && mM == oFA_MOVE_RUN,
        mR && mF && mM == oFA_MOVE_STRAFE,
        mR && mF,
        mR,
        mG && mF && mM == oFA_MOVE_COMBO,
        mG && mF && mM == oFA_MOVE_RUN,
        mG && mF && mM == oFA_MOVE_STRAFE,
        mG && mF,
        mG,
        mFar && mF,
        mFar,
    };
    int move = oFA_MOVE_NOTFOUND;
    int situation = -1;
    // Hands its argument back unchanged, so each return can be traced in passing. It captures by
    // reference and so logs the situation found up to that moment.
    auto traced = [&](int result) {
        if (TraceFightAI()) {
            zERR_MESSAGE(5, 0, "C: FIGHT:                                 ");
            zERR_MESSAGE(5, 0, "C: FIGHT: enemyMove:" + GetFightMoveStringFromConstant(eM));
            zERR_MESSAGE(5, 0, "C: FIGHT: curMove:" + GetFightMoveStringFromConstant(mM));
            zERR_MESSAGE(5, 0, "C: FIGHT: Fight-Instance selected:" + GetSituationStringFromConstant(situation));
            zERR_MESSAGE(5, 0, "C: FIGHT: myMove:" + GetFightMoveStringFromConstant(result));
            zERR_MESSAGE(5, 0, "C: FIGHT: tactic:" + zSTRING(fightTactic));
        }
        return result;
    };
    for (int s = 0; s < 15; ++s) {
        if (tests[s]) {
            move = GetFightActionFromTable(s);
            if (move != oFA_MOVE_NOTFOUND) situation = s;
        }
        if (s >= oFA_ENEMY_TURNTOHIT_FOCUS) {
            // A running animation ends the search here. A move found in this row clears fightAni,
            // so ThinkNextFightAction carries it out; with none, fightAni stays set and the caller
            // leaves the animation alone.
            if (fightAni != -1) {
                if (move != oFA_MOVE_NOTFOUND) fightAni = -1;
                return traced(move);
            }
            // While the wait time runs, only the rows up to this one can interrupt it; the more
            // general ones, such as simply being in range, are not reached.
            if (fightWaitTime > 0 && move == oFA_MOVE_NOTFOUND) return traced(oFA_MOVE_WAIT);
        }
        if (move != oFA_MOVE_NOTFOUND) return traced(move);
    }
    return traced(fightTactic == 1 ? oFA_MOVE_TURN : oFA_MOVE_RUN);
}

// Reads the move from the running animations and the body state. The first match wins, so a turn
// takes precedence over walking or standing. The enemy is asked through this same method, which is
// how a fighter sees an attack coming.
int oCNpc::GetCurrentFightMove() {
    zCModel* model = dynamic_cast<zCModel*>(GetVisual());
    oCAniCtrl_Human* ai = anictrl;
    if (!model || !ai) return oFA_MOVE_WAIT;
    if (Active(ai, ai->_t_turnl) || Active(ai, ai->_t_turnr)) return oFA_MOVE_TURN;
    if (ai->IsWalking()) return Active(ai, ai->_t_attackmove) ? oFA_MOVE_STORMPREHIT : oFA_MOVE_RUN;
    if (ai->IsStanding()) return oFA_MOVE_WAIT;
    if (Active(ai, ai->_s_walkbl) || Active(ai, ai->_t_walkbl_2_walk) || Active(ai, ai->_t_walkbr_2_walk))
        return oFA_MOVE_RUNBACK;
    if (Active(ai, ai->_t_strafel) || Active(ai, ai->_t_strafer)) return oFA_MOVE_STRAFE;
    if (Active(ai, ai->_t_jumpb)) return oFA_MOVE_JUMPBACK;
    if (GetBodyState() == BS_STUMBLE) return oFA_MOVE_STUMBLE;
    if (GetBodyState() == BS_LIE) return oFA_MOVE_ONGROUND;
    if (ai->IsParadeRunning()) return oFA_MOVE_PARADE;
    // A side attack is either before or after its hit and never reports a combo; only the tests
    // further down can do that.
    if (Active(ai, ai->_t_attackl) || Active(ai, ai->_t_attackr))
        return ai->IsInPreHit() ? oFA_MOVE_PREHIT : oFA_MOVE_POSTHIT;
    if (ai->IsInPreHit()) return oFA_MOVE_PREHIT;
    if (ai->IsInPostHit()) return oFA_MOVE_POSTHIT;
    if (ai->IsInCombo()) return oFA_MOVE_COMBO;
    return oFA_MOVE_WAIT;
}

void oCNpc::CheckRunningFightAnis() {
    if (fightAni == -1) return;
    oCAniCtrl_Human* ai = anictrl;
    zCModel* model = dynamic_cast<zCModel*>(GetVisual());
    if (!ai || !model) {
        // Without a controller or model the animation cannot be followed, so it is forgotten
        // rather than blocking new moves for good.
        fightAni = -1;
        return;
    }
    if (fightAni == ai->_t_strafel || fightAni == ai->_t_strafer) {
        // The character keeps facing the enemy while it moves sideways.
        if (enemy) Turn(enemy->GetPositionWorld());
        if (ai->IsActive(fightAni)) {
            const float progress = model->GetProgressPercent(fightAni);
            // Progress that falls, say from 92 to 4 percent, means the strafe has begun again, so
            // it is replaced by the walk animation after one pass.
            if (progress < fightAniProgress)
                ai->StartAni(ai->_s_walk);
            else
                fightAniProgress = progress;
        }
    }
    if (!ai->IsActive(fightAni)) fightAni = -1;
}

void oCNpc::GotoFightPosition() {
    rbt.timeLeft = 500;
    rbt.targetVob = enemy;
    if (enemy) rbt.targetPos = enemy->GetPositionWorld();
    if (GetWeaponMode() >= NPC_WEAPON_BOW) {
        rbt.exactPosition = 0;
        rbt.standAtEnd = 1;
        // This is 1000 units squared. The melee branch squares its reach in the same way: a reach
        // of 150 gives 22500.
        rbt.maxTargetDist2 = 1000000;
        RobustTrace();
    } else {
        const float reach = static_cast<float>(fightRangeBase + GetFightRangeDynamic());
        rbt.maxTargetDist2 = reach * reach;
        RbtGotoFollowPosition();
    }
}

// ---- carrying out attacks ---------------------------------------------------------------------

int oCNpc::FightAttackMelee(int move) {
    oCAniCtrl_Human* ai = anictrl;
    if (!ai) return 0;
    struct Step {
        char kind; // 'L', 'R', 'F'
        int combo;
    };
    // Queues one attack message for each step, in the order listed. Any kind other than 'L' or 'R'
    // is a forward attack, and the combo value is passed on unchanged.
    auto send = [&](std::initializer_list<Step> steps) {
        for (const Step& s : steps) {
            oCMsgAttack::TAttackSubType sub = oCMsgAttack::EV_ATTACKFORWARD;
            int ani = ai->_s_attack;
            if (s.kind == 'L') sub = oCMsgAttack::EV_ATTACKLEFT, ani = ai->_t_attackl;
            if (s.kind == 'R') sub = oCMsgAttack::EV_ATTACKRIGHT, ani = ai->_t_attackr;
            Queue(this, new oCMsgAttack(sub, ani, s.combo));
        }
        return 1;
    };
    // One draw per call chooses between the two variants of the simple, front and triple attacks;
    // the other series are fixed.
    const bool even = (zRand() & 1) == 0;
    switch (move) {
    case oFA_MOVE_ATTACK:
        // A walking character attacks out of its movement with a single message and needs no
        // series.
        if (ai->IsWalking()) {
            Queue(this, new oCMsgAttack(oCMsgAttack::EV_ATTACKRUN, ai->_t_attackmove, 1));
            return 1;
        }
        return even ? send({{'F', 1}}) : send({{'L', 1}});
    case oFA_MOVE_SIDEATTACK:
        return send({{'L', 1}, {'R', 1}});
    case oFA_MOVE_FRONTATTACK:
        return even ? send({{'L', -1}, {'F', 1}}) : send({{'F', -1}, {'R', 1}});
    case oFA_MOVE_TRIPLEATTACK:
        return even ? send({{'F', -1}, {'R', -1}, {'L', 1}}) : send({{'L', -1}, {'R', -1}, {'F', 1}});
    case oFA_MOVE_WHIRLATTACK:
        return send({{'L', -1}, {'R', -1}, {'L', -1}, {'R', 1}});
    case oFA_MOVE_MASTERATTACK:
        return send({{'L', -1}, {'R', -1}, {'F', 4}});
    default:
        return 0;
    }
}

int oCNpc::FightAttackBow() {
    if (!enemy || !IsMunitionAvailable(GetWeapon())) return 0;
    Queue(this, new oCMsgAttack(oCMsgAttack::EV_ATTACKBOW, enemy, 3000.0f), enemy, true);
    return 1;
}

int oCNpc::FightAttackMagic() {
    // Without magic or mana nothing is queued. The result is 0 either way, and
    // ThinkNextFightAction does not use it.
    if (HasMagic() && attribute[NPC_ATR_MANA] > 0)
        Queue(this, new oCMsgMagic(oCMsgMagic::EV_CASTSPELL), enemy, true);
    return 0;
}

// ---- the bow and magic attack messages --------------------------------------------------------

int oCNpc::EV_AttackBow(oCMsgAttack* msg) {
    // Runs each frame until it returns 1. It keeps an aim message for the current enemy in the
    // queue, turns towards the enemy, and shoots once the line is good or the aim time is up.
    zCEventManager* em = GetEM();
    oCMsgAttack* aim = nullptr;
    for (int i = 0; i < em->GetNumMessages(); ++i) {
        auto* m = dynamic_cast<oCMsgAttack*>(em->GetEventMessage(i));
        if (m && m->GetSubType() == oCMsgAttack::EV_AIMAT) {
            aim = m;
            break;
        }
    }
    // An aim message for an earlier enemy is deleted before a new one is queued, so the bow does
    // not stay pointed at the old target.
    if (!aim || aim->target != enemy) {
        if (aim) aim->Delete();
        Queue(this, new oCMsgAttack(oCMsgAttack::EV_AIMAT, enemy, 0.0f), enemy, true);
    }
    float azi = 0, elev = 0;
    if (enemy) GetAngles(enemy, azi, elev);
    // The cast drops the fraction, so up to just under 5 degrees to either side counts as aimed:
    // 4.9 passes and 5.0 does not.
    if (enemy && std::abs(static_cast<int>(azi)) < 5 && FreeLineOfSight(enemy)) {
        if (anictrl) anictrl->StopTurnAnis();
        Queue(this, new oCMsgAttack(oCMsgAttack::EV_SHOOTAT, enemy, 0.0f), enemy, true);
        return 1;
    }
    if (enemy) Turn(enemy->GetPositionWorld());
    // Time counts down only in frames without a good shot. With 100 left and frames of 40, the
    // third such frame brings it to -20 and the shot below is queued.
    msg->aimTime -= FrameMs();
    if (msg->aimTime > 0) return 0;
    // The time-out shot names no target. The cast makes the 0 a plain int, so it cannot be taken
    // for a null vob pointer when the constructor is chosen.
    Queue(this, new oCMsgAttack(oCMsgAttack::EV_SHOOTAT, static_cast<int>(0), 1), enemy, true);
    return 1;
}

// Nothing queues a magic attack; ending it at once keeps a stray one from blocking the queue.
int oCNpc::EV_AttackMagic(oCMsgAttack*) {
    return 1;
}

// The handlers of the movement messages: walking to a position, a vob or a free point through
// the robust tracer, route following over the waynet with its ladder and jump legs, turning,
// whirling around, strafing, dodging, jumping, standing up, walk modes, aligning to a free point
// and the see-and-start-a-state test. Each runs once per frame until it answers 1.

#include "engine/base/zError.h"
#include "engine/base/zTimer.h"
#include "engine/model/zModelInstance.h"
#include "engine/world/spatial/zBspTree.h"
#include "engine/ui/zinput.h"
#include "engine/world/zEventMan.h"
#include "engine/world/zWaynet.h"
#include "engine/world/zWorld.h"
#include "game/npc/control/oAIHuman.h"
#include "game/npc/oNpc.h"
#include "game/npc/oNpcMessage.h"
#include "game/npc/oNpc_Messages.h"

#include <algorithm>
#include <cmath>

namespace {


// Queued on the character's own event manager before everything that waits there.
void QueueFirst(oCNpc* npc, oCNpcMessage* msg) {
    // The priority is set before the message is handed over, so the event manager already sees it
    // on arrival. Each message queued this way goes in front of the ones queued before it, so a
    // sequence has to be queued in reverse.
    msg->SetHighPriority(1);
    npc->GetEM()->OnMessage(msg, npc);
}

// Gives the visual as a model. If the cast fails, AvoidShrink is called and the visual is read a
// second time. The result can still be null, so callers test it before use.
zCModel* ModelOf(oCNpc* npc) {
    zCModel* model = dynamic_cast<zCModel*>(npc->GetVisual());
    if (!model) {
        npc->AvoidShrink(1000);
        model = dynamic_cast<zCModel*>(npc->GetVisual());
    }
    return model;
}

// A negative id counts as not playing, so a handler can pass in a message's ani field while it
// still holds -1.
bool Active(zCModel* model, int id) {
    return model && id >= 0 && model->IsAniActive(model->GetAniFromAniID(id));
}

// Tested before SetCombineAniXY, so the x/y blend is set only on an animation of the combine type.
// An unknown id or a null model answers false.
bool IsCombined(zCModel* model, int id) {
    zCModelAni* ani = model ? model->GetAniFromAniID(id) : nullptr;
    return ani && ani->GetAniType() == zMDL_ANI_TYPE_COMB;
}

float FrameMs() {
    return static_cast<float>(ztimer.frameTime);
}

bool UseOldControls() {
    return oCNpc::s_bUseOldControls != 0;
}

// Without an input object every key reads as released, so the control checks in EV_Strafe simply
// find nothing pressed.
float KeyState(unsigned short key) {
    return zinput ? zinput->GetState(key) : 0.0f;
}
bool Held(unsigned short key) {
    return KeyState(key) != 0;
}
bool Toggled(unsigned short key) {
    return zinput && zinput->GetToggled(key) != 0;
}

} // namespace

// ---- walking through the tracer ----------------------------------------------------------------

int oCNpc::EV_RobustTrace(oCMsgMovement* msg) {
    // The first call resets the tracer and gives it the target, and later calls only drive it.
    // Running the setup again would throw away the progress of the walk. A targetMode of 0 leaves
    // standAtEnd off, which EV_GoRoute uses for its legs.
    if (!msg->IsInUse()) {
        RbtReset();
        RbtUpdate(msg->targetPos, msg->targetVob);
        rbt.exactPosition = 0;
        rbt.standAtEnd = msg->targetMode != 0 ? 1 : 0;
        msg->SetInUse(1);
    }
    return RobustTrace();
}

// StandUp runs on every call, but with its first argument set it returns early for a character
// that is walking with no object in use. That early return comes before its own RbtReset, so the
// walk in progress keeps its tracer state.
int oCNpc::EV_GotoPos(oCMsgMovement* msg) {
    StandUp(1, 1);
    if (!msg->IsInUse()) {
        RbtReset();
        RbtUpdate(msg->targetPos, nullptr);
        rbt.exactPosition = 0;
        rbt.standAtEnd = 1;
        rbt.maxTargetDist2 = 10000;
        msg->SetInUse(1);
    }
    msg->targetMode = 1;
    return RobustTrace();
}

// Target and position are written again on each call, so the walk follows a vob that moves. No
// one-time setup is needed, and the message's in-use mark is not touched. A missing vob ends the
// message with a warning.
int oCNpc::EV_GotoVob(oCMsgMovement* msg) {
    zCVob* target = msg->targetVob;
    if (!target) {
        zERR_WARNING("U: NPC: EV_GOTOVOB : targetVob not found.");
        return 1;
    }
    // the budget is renewed every frame: the walk ends on arrival or through the stuck rule
    rbt.timeLeft = 500;
    rbt.targetVob = target;
    rbt.targetPos = target->GetPositionWorld();
    rbt.standAtEnd = 1;
    rbt.maxTargetDist2 = 40000;
    return RbtGotoFollowPosition();
}

int oCNpc::EV_GotoFP(oCMsgMovement* msg) {
    StandUp(1, 1);
    // The lookup by name runs only while targetVob is empty. The spot found is stored in the
    // message, so later frames walk to the same one even if another spot would match by then.
    if (!msg->targetVob && !msg->targetName.IsEmpty())
        msg->targetVob = FindSpot(msg->targetName, msg->targetMode != 0, 700);
    zCVob* spot = msg->targetVob;
    if (!spot) {
        zERR_WARNING(zSTRING("U: NPC ") + GetInstanceName() + ": EV_GOTOFP : Freepoint " + msg->targetName +
                     " not found.");
        return 1;
    }
    if (!msg->IsInUse()) {
        RbtReset();
        zVEC3 at = spot->GetPositionWorld();
        RbtUpdate(at, spot);
        rbt.exactPosition = 0;
        rbt.standAtEnd = 1;
        rbt.maxTargetDist2 = 2500;
        msg->SetInUse(1);
        // The spot is marked with this character at the start of the walk, not on arrival. The
        // cast leaves out targets that are no free points; the walk to them goes on without a
        // mark.
        if (auto* fp = dynamic_cast<zCVobSpot*>(spot)) fp->MarkAsUsed(30000, this);
    }
    if (!RobustTrace()) return 0;
    // After arrival the character turns the way the spot faces: the aim is a point 200 units from
    // the character along the spot's forward vector. Turn answers the angle measured before its
    // step, and the cast cuts the fraction, so 2.9 degrees ends the message and 3.0 does not.
    const float angle = Turn(GetPositionWorld() + spot->GetAtVectorWorld() * 200);
    return static_cast<int>(angle) < 3 ? 1 : 0;
}

int oCNpc::EV_AlignToFP(oCMsgMovement* msg) {
    // The first call searches the surroundings for a free point whose occupant is this character
    // and keeps the first match in the message. A character that holds no point nearby has nothing
    // to align to, so the message ends at once.
    if (!msg->IsInUse()) {
        zCWorld* world = GetHomeWorld();
        if (!world) return 1;
        const zVEC3 own = GetPositionWorld();
        const zTBBox3D box = zTBBox3D::Around(own, zVEC3(100, 100, 100));
        zCArray<zCVob*> found;
        world->GetBspTree().CollectVobsInBBox3D(found, box);
        zCVob* held = nullptr;
        for (zCVob* vob : found) {
            auto* fp = dynamic_cast<zCVobSpot*>(vob);
            if (fp && fp->occupant == this) {
                held = fp;
                break;
            }
        }
        if (!held) return 1;
        msg->SetInUse(1);
        msg->targetVob = held;
    }
    zCVob* spot = msg->targetVob;
    if (!spot) return 1;
    // The aim is built from the spot's direction and the character's own position, so only the
    // heading changes and no step toward the spot is taken. The limit is applied to the angle
    // before this frame's turn.
    return Turn(GetPositionWorld() + spot->GetAtVectorWorld() * 200) <= 1 ? 1 : 0;
}

// ---- route following ---------------------------------------------------------------------------

int oCNpc::EV_GoRoute(oCMsgMovement* msg) {
    // Works as a small state machine over rbt.finished. At 1 the next waypoint is fetched and its
    // leg is queued ahead of this message. A walking leg leaves it at 0, and if it is still 0 when
    // this message runs again, the leg did not arrive. Ladder and jump legs set it to 1
    // themselves, because they do not report through this flag here.
    oCAniCtrl_Human* ai = anictrl;
    if (!ai) return 1;
    // A character that already walks is left alone, so passing from one leg to the next does not
    // interrupt the walk.
    if (!ai->IsWalking() && !ai->IsStanding()) StandUp(0, 1);
    if (!msg->IsInUse()) {
        RbtReset();
        msg->SetInUse(1);
        zCWorld* world = GetHomeWorld();
        zCWayNet* net = world ? world->GetWayNet() : nullptr;
        zCRoute* found = nullptr;
        // The waypoint name takes precedence, and the position is used only when the name is
        // empty.
        if (net)
            found = !msg->targetName.IsEmpty() ? net->FindRoute(GetPositionWorld(), msg->targetName, this)
                                               : net->FindRoute(GetPositionWorld(), msg->targetPos, this);
        // The result is stored even when it is null, so a route from an earlier order does not
        // stay behind after a failed search.
        SetRoute(found);
        if (!found) {
            zSTRING text = zSTRING("U: NPC: No Route found :") + GetName(1) + " \\ " + GetInstanceName();
            if (!msg->targetName.IsEmpty()) text += zSTRING(" (") + msg->targetName + ")";
            zERR_WARNING(text);
            return 1;
        }
        // A new route counts as having its leg finished, so this same call goes on to fetch the
        // first waypoint.
        rbt.finished = 1;
    }

    // Ends the walk and answers whether the character stands yet. While it does not, the message
    // stays and the following calls come back here: the route is gone, so no next waypoint is
    // found, or routeBlocked is still set.
    auto end = [&] {
        SetRoute(nullptr);
        ai->StopTurnAnis();
        ai->_Stand();
        return ai->IsStanding();
    };
    if (rbt.finished) {
        zCWaypoint* next = route ? route->GetNextWP() : nullptr;
        if (!next) return end();
        rbt.finished = 0;
        zCWay* way = route->GetCurrentWay();
        oCMobLadder* ladder = nullptr;
        if (auto* gameWay = dynamic_cast<oCWay*>(way)) ladder = gameWay->GetLadder();
        if (ladder) {
            ai->StartAni(ai->_s_walk);
            // A ladder that cannot be used now ends the route instead of waiting for it. finished
            // was set to 0 above, so the next call passes the leg block and reaches the
            // routeBlocked test.
            if (!ladder->CanInteractWith(this)) {
                rbt.routeBlocked = 1;
                return 0;
            }
            // The climbing direction comes from comparing the heights of the way's two ends. With
            // the next waypoint at y 500 and the other at y 100, the character climbs up: target
            // is 100 and the approach point lies at the bottom of the ladder's box. Going down, or
            // at equal heights, target is 1 and the approach starts at the top of the box.
            const zCWaypoint* from = way->GetGoalWaypoint(next);
            const bool up =
                from && next->GetPositionWorld().y > const_cast<zCWaypoint*>(from)->GetPositionWorld().y;
            const int target = up ? 100 : 1;
            const zTBBox3D& box = ladder->GetBBox3DWorld();
            const zVEC3 at = ladder->GetPositionWorld();
            const zVEC3 foot(at.x, target > 1 ? box.mins.y : box.maxs.y, at.z);
            // queued first-to-last, run last-to-first: walk there, face it, climb, leave
            QueueFirst(this, new oCMsgManipulate(oCMsgManipulate::EV_USEMOB, ladder, -1));
            QueueFirst(this, new oCMsgManipulate(oCMsgManipulate::EV_USEMOB, ladder, target));
            QueueFirst(this, new oCMsgMovement(oCMsgMovement::EV_TURNTOVOB, static_cast<zCVob*>(ladder)));
            QueueFirst(this, new oCMsgMovement(oCMsgMovement::EV_GOTOPOS, foot));
            rbt.routeBlocked = 0;
            // No tracer leg was queued, so finished is set by hand. When the ladder messages are
            // done, the next call fetches the following waypoint.
            rbt.finished = 1;
            return 0;
        }
        // Applies only to a way without a ladder. The jump is queued before the turn, so the turn
        // runs first and the character faces the far waypoint when it leaps. A chasm way that
        // cannot be jumped falls through to the ordinary walking leg.
        if (way && way->GetChasm() != 0 && way->CanJump()) {
            ai->StartAni(ai->_s_walk);
            QueueFirst(this, new oCMsgMovement(oCMsgMovement::EV_JUMP, next->GetPositionWorld()));
            QueueFirst(this, new oCMsgMovement(oCMsgMovement::EV_TURNTOPOS, next->GetPositionWorld()));
            rbt.finished = 1;
            return 0;
        }
        auto* leg = new oCMsgMovement(oCMsgMovement::EV_ROBUSTTRACE, next->GetPositionWorld());
        // Mode 0 makes EV_RobustTrace leave standAtEnd off, so the character does not come to a
        // stand at each waypoint in between. The stand at the end of the route is made by the end
        // lambda.
        leg->targetMode = 0;
        QueueFirst(this, leg);
        return 0;
    }
    if (rbt.routeBlocked) return end();
    // the leg gave up: plan again from here on the next call
    msg->SetInUse(0);
    return 0;
}

// ---- turning -----------------------------------------------------------------------------------

int oCNpc::EV_Turn(oCMsgMovement* msg) {
    oCAniCtrl_Human* ai = anictrl;
    if (!ai) return 1;
    // Turn speed is in degrees per millisecond. At 0.1 and a frame of 20 ms the step is 2 degrees,
    // so an angle of 5 is worked off as 2, 2 and 1. The last step equals the remainder exactly,
    // which is why the comparison with 0 below holds despite the floats.
    const float step = GetTurnSpeed() * FrameMs();
    const float s = std::clamp(msg->angle, -step, step);
    msg->angle -= s;
    ai->TurnDegrees(s, 1);
    if (msg->angle == 0) {
        ai->StopTurnAnis();
        return 1;
    }
    return 0;
}

// The angle is measured anew on each call instead of being counted down, so the turn corrects
// itself when the character or the target point moves. It ends in the frame in which the remaining
// angle fits into one step.
int oCNpc::EV_TurnToPos(oCMsgMovement* msg) {
    float azi = 0, elev = 0;
    GetAngles(msg->targetPos, azi, elev);
    msg->angle = azi;
    return EV_Turn(msg);
}

int oCNpc::EV_TurnToVob(oCMsgMovement* msg) {
    if (!msg->targetVob) {
        zERR_WARNING("U: NPC: EV_TURNTOVOB : No targetVob found.");
        return 1;
    }
    // Only a standing or running character turns; in another body state the message ends without
    // turning. The test is repeated each frame, so a change of state also breaks off a turn that
    // has begun.
    if (GetBodyState() != BS_STAND && GetBodyState() != BS_RUN) return 1;
    if (anictrl && !anictrl->IsStanding()) StandUp(0, 1);
    msg->targetPos = msg->targetVob->GetPositionWorld();
    return EV_TurnToPos(msg);
}

int oCNpc::EV_TurnAway(oCMsgMovement* msg) {
    if (!msg->targetVob) {
        zERR_WARNING("U: NPC: EV_TURNAWAY : No targetVob found.");
        return 1;
    }
    if (GetBodyState() != BS_STAND) return 1;
    if (anictrl && !anictrl->IsStanding()) StandUp(0, 1);
    const zVEC3 own = GetPositionWorld();
    // Mirrors the target through the character to get a point straight behind it. With the
    // character at x 0 and the vob at x 100, the aim is x -100. It is computed again each frame,
    // so the character keeps turning away from a vob that moves.
    msg->targetPos = own + (own - msg->targetVob->GetPositionWorld());
    float azi = 0, elev = 0;
    GetAngles(msg->targetPos, azi, elev);
    msg->angle = azi;
    return EV_Turn(msg);
}

int oCNpc::EV_WhirlAround(oCMsgMovement* msg) {
    // Checked on each call, so the reaction also ends midway once the body state may no longer be
    // interrupted.
    if (!IsBodyStateInterruptable()) return 1;
    oCAniCtrl_Human* ai = anictrl;
    zCModel* model = ModelOf(this);
    if (!ai || !model) return 1;
    if (msg->targetVob) msg->targetPos = msg->targetVob->GetPositionWorld();
    float a = 0, e = 0;
    GetAngles(msg->targetPos, a, e);
    zCModelPrototype* base = model->GetBaseModelProto();
    // Looks the animation up in the base prototype and answers -1 if the model has none or the
    // name is unknown; the caller turns that into a warning and an end.
    auto baseId = [&](const char* name) {
        zCModelAni* ani = base ? base->SearchAni(zSTRING(name)) : nullptr;
        return ani ? ani->GetAniID() : -1;
    };
    if (!msg->IsInUse()) {
        StandUp(0, 1);
        ai->StopTurnAnis();
        msg->angle = a;
        // The truncated angle decides whether the target is behind: at -120 degrees T_SURPRISE_CCW
        // plays, at 120 T_SURPRISE_CW. At 90.9 the value is cut to 90, which still counts as in
        // front and starts S_SURPRISE directly.
        const bool behind = std::abs(static_cast<int>(a)) > 90;
        const int id = baseId(behind ? (a < -90 ? "T_SURPRISE_CCW" : "T_SURPRISE_CW") : "S_SURPRISE");
        if (id < 0) {
            zERR_WARNING(zSTRING("U:NPC: ") + GetInstanceName() +
                         ": WhirlAround Ani (T_SURPRISExxx) not found.");
            return 1;
        }
        model->StartAni(id);
        msg->ani = id;
        msg->timer = 500;
        msg->SetInUse(1);
    }
    // Maps angles from -45 to 45 degrees onto the blend range 0 to 1: straight ahead gives 0.5, 30
    // degrees gives about 0.83, and anything beyond 45 is held at the edge. The vertical value is
    // passed as 1 - y, so a higher target gives a smaller blend value.
    const float x = std::clamp((a + 45) * 0.011111111f, 0.0f, 1.0f);
    const float y = std::clamp((e + 45) * 0.011111111f, 0.0f, 1.0f);
    msg->angle = Turn(msg->targetPos);
    if (IsCombined(model, msg->ani)) model->SetCombineAniXY(msg->ani, x, 1 - y);
    const int surprise = model->GetAniIDFromAniName(zSTRING("S_SURPRISE"));
    // The 500 set at the start is used up only while S_SURPRISE plays, so time spent in a turning
    // animation does not shorten the look at the target.
    if (Active(model, surprise)) {
        if (IsCombined(model, surprise)) model->SetCombineAniXY(surprise, x, 1 - y);
        msg->timer -= ztimer.frameTimeFloat;
        if (msg->timer > 0) return 0;
        ai->StopTurnAnis();
        ai->StartAni(ai->_s_walk);
        return 1;
    }
    const bool turning = Active(model, model->GetAniIDFromAniName(zSTRING("T_SURPRISE_CCW"))) ||
                         Active(model, model->GetAniIDFromAniName(zSTRING("T_SURPRISE_CW")));
    return turning ? 0 : 1;
}

// ---- strafing, dodging, jumping, standing ------------------------------------------------------

int oCNpc::EV_Strafe(oCMsgMovement* msg) {
    oCAniCtrl_Human* ai = anictrl;
    zCModel* model = ModelOf(this);
    if (!ai || !model) return 1;
    // For the hero the weapon keys are checked before the strafe itself, so an attack or parade
    // can replace the strafe even on the first call. Other characters skip that part and strafe
    // for one cycle of the animation.
    const bool hero = IsSelfPlayer() != 0;
    const int wm = GetWeaponMode();
    auto breakOff = [&] {
        if (Active(model, msg->ani)) model->FadeOutAni(msg->ani);
        ai->StartAni(ai->_s_walk);
    };
    // Posts the attack to the character's own event manager and answers 1, so the strafe message
    // ends and makes way for it. The forward and parade lambdas finish with the same answer.
    auto attack = [&](oCMsgAttack::TAttackSubType sub, int ani) {
        GetEM()->OnMessage(new oCMsgAttack(sub, ani, 1), this);
        return 1;
    };
    auto forward = [&] {
        breakOff();
        if (wm >= NPC_WEAPON_FIST && wm <= NPC_WEAPON_2HS)
            return attack(oCMsgAttack::EV_ATTACKFORWARD, ai->_s_attack);
        if (wm == NPC_WEAPON_BOW || wm == NPC_WEAPON_CBOW)
            FightAttackBow();
        else if (wm == NPC_WEAPON_MAG)
            FightAttackMagic();
        return 1;
    };
    auto parade = [&] {
        breakOff();
        GetEM()->OnMessage(new oCMsgAttack(oCMsgAttack::EV_PARADE, GetFocusNpc(), 0.0f), this);
        return 1;
    };
    if (hero && wm != NPC_WEAPON_NONE) {
        if (!UseOldControls()) {
            // The attack needs a fresh press, because the held state alone starts nothing. While a
            // side attack key is held with a melee weapon, its branch is taken, so the action and
            // parade keys further down are not looked at in that frame.
            if (Held(GAME_ACTIONLEFT) && wm <= NPC_WEAPON_2HS) {
                if (Toggled(GAME_ACTIONLEFT)) {
                    breakOff();
                    return attack(oCMsgAttack::EV_ATTACKLEFT, ai->_t_attackl);
                }
            } else if (Held(GAME_ACTIONRIGHT) && wm <= NPC_WEAPON_2HS) {
                if (Toggled(GAME_ACTIONRIGHT)) {
                    breakOff();
                    return attack(oCMsgAttack::EV_ATTACKRIGHT, ai->_t_attackr);
                }
            } else if (Toggled(GAME_ACTION)) {
                return forward();
            } else if (Held(GAME_PARADE) && wm < NPC_WEAPON_BOW && Toggled(GAME_PARADE)) {
                return parade();
            }
        } else if (Held(GAME_ACTION)) {
            const bool action = Toggled(GAME_ACTION);
            // With the old controls an attack is the action key plus a direction, and either may
            // come last: action held and left just pressed works, as does left held and action
            // just pressed. Both merely held over from earlier frames start nothing.
            if (Held(GAME_LEFT) && wm <= NPC_WEAPON_2HS && (action || Toggled(GAME_LEFT))) {
                breakOff();
                return attack(oCMsgAttack::EV_ATTACKLEFT, ai->_t_attackl);
            }
            if (Held(GAME_RIGHT) && wm <= NPC_WEAPON_2HS && (action || Toggled(GAME_RIGHT))) {
                breakOff();
                return attack(oCMsgAttack::EV_ATTACKRIGHT, ai->_t_attackr);
            }
            if (Held(GAME_UP) && (action || Toggled(GAME_UP))) return forward();
            if (Held(GAME_DOWN) && wm < NPC_WEAPON_BOW && (action || Toggled(GAME_DOWN))) return parade();
        }
    }

    if (!msg->IsInUse()) {
        if (msg->ani == -1) return 1;
        ai->StopTurnAnis();
        ai->StartAni(msg->ani);
        msg->SetInUse(1);
        // The timer field holds no time here but the animation's last seen progress in percent.
        // The cycle test below compares against it.
        msg->timer = model->GetProgressPercent(msg->ani);
    }
    if (msg->targetVob) {
        Turn(msg->targetVob->GetPositionWorld());
    } else if (hero && !Held(GAME_SMOVE)) {
        if (humanAI) humanAI->PC_Turnings(0);
    }
    zCModelAni* strafe = model->GetAniFromAniID(msg->ani);
    // The side is read from the animation's name, and an animation without STRAFEL in it is
    // treated as a strafe to the right.
    const bool isLeft = strafe && strafe->GetAniName().Search(zSTRING("STRAFEL")) >= 0;
    const bool leftHeld = (Held(GAME_SMOVE) && Held(GAME_LEFT)) || Held(GAME_STRAFELEFT);
    const bool rightHeld = (Held(GAME_SMOVE) && Held(GAME_RIGHT)) || Held(GAME_STRAFERIGHT);
    if (Active(model, msg->ani)) {
        const float p = model->GetProgressPercent(msg->ani);
        // Progress only falls when the animation starts over: after 92 percent, a reading of 4
        // means a new cycle. Setting the timer to 0 lets the next reading be accepted as the new
        // base.
        if (p < msg->timer) {
            // a new cycle: the hero strafes on while his key is held, others one cycle
            if (hero && (isLeft ? leftHeld : rightHeld))
                msg->timer = 0;
            else
                ai->StartAni(ai->_s_walk);
        } else {
            msg->timer = p;
        }
    }
    if (hero) {
        // The hero strafes only while the key of this side is held alone. Releasing it, or
        // pressing both sides together, breaks the strafe off at once, without waiting for the
        // cycle to end.
        const bool ownSide = isLeft ? (leftHeld && !rightHeld) : (rightHeld && !leftHeld);
        if (!ownSide) breakOff();
    }
    return Active(model, msg->ani) ? 0 : 1;
}

int oCNpc::EV_Dodge(oCMsgMovement* msg) {
    oCAniCtrl_Human* ai = anictrl;
    zCModel* model = ModelOf(this);
    if (!ai || !model) return 1;
    if (!msg->IsInUse()) {
        StandUp(1, 1);
        msg->SetInUse(1);
        // The escape is chosen once, in the order back, left, right, and the first direction with
        // room wins. With no room at all the message ends without a movement. If the model has no
        // T_JUMPB, ani stays -1 and the next call ends the message.
        if (ai->CheckEnoughSpaceMoveBackward(0)) {
            zCModelPrototype* base = model->GetBaseModelProto();
            zCModelAni* jump = base ? base->SearchAni(zSTRING("T_JUMPB")) : nullptr;
            msg->ani = jump ? jump->GetAniID() : -1;
            if (msg->ani >= 0) ai->StartAni(msg->ani, ai->_s_walk);
            return 0;
        }
        if (ai->CheckEnoughSpaceMoveLeft(0)) {
            msg->ani = ai->_t_strafel;
            model->StartAni(msg->ani);
            return 0;
        }
        if (ai->CheckEnoughSpaceMoveRight(0)) {
            msg->ani = ai->_t_strafer;
            model->StartAni(msg->ani);
            return 0;
        }
        return 1;
    }
    return msg->ani == -1 || !Active(model, msg->ani) ? 1 : 0;
}

int oCNpc::EV_Jump(oCMsgMovement* msg) {
    oCAniCtrl_Human* ai = anictrl;
    if (!ai) return 1;
    if (!msg->IsInUse()) {
        ai->JumpForward();
        msg->SetInUse(1);
        return 0;
    }
    // The message holds the queue until the character stands again after the leap. Only then are
    // both kinds of collision switched on, so a following route leg starts with them active.
    if (!ai->IsStanding()) return 0;
    SetCollDetStat(1);
    SetCollDetDyn(1);
    return 1;
}

int oCNpc::EV_StandUp(oCMsgMovement* msg) {
    oCAniCtrl_Human* ai = anictrl;
    if (!ai) return 1;
    if (!msg->IsInUse()) {
        StandUp(0, msg->targetMode != 0 ? 1 : 0);
        msg->SetInUse(1);
    }
    const int mode = ai->GetActionMode();
    // In water StandUp starts the swim or dive animation instead of the walk stand, so waiting for
    // _s_walk here would hold the queue. Guild 33 is not waited for either.
    if (mode == oCAniCtrl_Human::ANI_ACTION_SWIM || mode == oCAniCtrl_Human::ANI_ACTION_DIVE) return 1;
    if (GetTrueGuild() == 33) return 1;
    return ai->IsStateAniActive(ai->_s_walk) ? 1 : 0;
}

int oCNpc::EV_SetWalkMode(oCMsgMovement* msg) {
    oCAniCtrl_Human* ai = anictrl;
    zCModel* model = ModelOf(this);
    if (!ai || !model) return 1;
    const int w = GetWeaponMode();
    if (ai->GetWaterLevel() > 0) return 1;
    if (!msg->IsInUse()) {
        if (ai->walkMode == msg->targetMode) return 1;
        StandUp(0, 1);
        msg->SetInUse(1);
    }
    // Once a change has been started, ani holds _s_walk, so this ends the message as soon as that
    // stand plays. On the first call ani may still be -1, and the test is skipped.
    if (msg->ani != -1 && Active(model, msg->ani)) return 1;

    // the stand playing, the wanted mode: the new mode, its transition and the fallback
    struct Step {
        int mode, transition, fallback;
        bool done;
    };
    const int want = msg->targetMode;
    bool known = true;
    Step step{0, -1, 0, false};
    // The stand that plays now picks the table and the wanted mode, held to 0 to 2, picks the row.
    // From s_run with a wanted mode of 2, the row gives mode 2, the transition t_run_2_sneak and
    // the fallback mode 1. A row marked done means the stand already fits.
    if (ai->IsStateAniActive(ai->s_walk[w])) {
        const Step t[3] = {{0, ai->t_walk_2_run[w], 0, false}, {1, -1, 1, true}, {2, -1, 2, false}};
        step = t[std::clamp(want, 0, 2)];
    } else if (ai->IsStateAniActive(ai->s_run[w])) {
        const Step t[3] = {
            {0, -1, 0, true}, {1, ai->t_run_2_walk[w], 1, false}, {2, ai->t_run_2_sneak[w], 1, false}};
        step = t[std::clamp(want, 0, 2)];
    } else if (ai->IsStateAniActive(ai->s_sneak[w])) {
        const Step t[3] = {{0, ai->t_sneak_2_run[w], 2, false}, {1, -1, 2, false}, {2, -1, 2, true}};
        step = t[std::clamp(want, 0, 2)];
    } else {
        // None of the three stands plays, perhaps because another animation still runs. No mode is
        // set; the character is sent to the stand below and the next call tries again.
        known = false;
    }
    if (known) {
        if (step.done) return 1;
        // The mode is set before _s_walk is read. Without a transition the stand is started
        // directly, and if there is no stand animation either, the fallback mode is set and the
        // message ends.
        ai->SetWalkMode(step.mode);
        if (step.transition > 0) {
            ai->StartAni(step.transition);
            msg->ani = ai->_s_walk;
        } else if (ai->_s_walk > 0) {
            ai->StartAni(ai->_s_walk);
            msg->ani = ai->_s_walk;
        } else {
            ai->SetWalkMode(step.fallback);
            ai->StartAni(ai->_s_walk);
            return 1;
        }
    }
    if (GetInteractMob() || interactItem) {
        Interrupt(0, 1);
        ai->StartAni(ai->_s_walk);
    }
    ai->_Stand();
    return 0;
}

// ---- the sight test ----------------------------------------------------------------------------

int oCNpc::EV_CanSeeNpc(oCMsgMovement* msg) {
    // Sight is tested once: a negative state index, a missing vob or a target out of sight ends
    // the message and leaves the rest of the queue as it is.
    if (msg->targetMode < 0 || !msg->targetVob || !CanSee(msg->targetVob, 0)) return 1;
    // the message goes with the queue
    GetEM()->Clear();
    if (anictrl) anictrl->StartStandAni();
    state.StartAIState(msg->targetMode, 0, 0, 0.0f, 0);
    return 0;
}

// ---- the handler table -------------------------------------------------------------------------

void oCNpc::InstallMovementHandlers() {
    using M = oCMsgMovement;
    // The table is indexed by the message subtype. The lambdas capture nothing and get the
    // character as an argument, so one table serves all characters. A new movement subtype needs
    // its entry here; this method leaves entries it does not name untouched.
    auto& t = oNpcMessageHandlers.movement;
    t[M::EV_ROBUSTTRACE] = [](oCNpc* npc, M* m) { return npc->EV_RobustTrace(m); };
    t[M::EV_GOTOPOS] = [](oCNpc* npc, M* m) { return npc->EV_GotoPos(m); };
    t[M::EV_GOTOVOB] = [](oCNpc* npc, M* m) { return npc->EV_GotoVob(m); };
    t[M::EV_GOROUTE] = [](oCNpc* npc, M* m) { return npc->EV_GoRoute(m); };
    t[M::EV_TURN] = [](oCNpc* npc, M* m) { return npc->EV_Turn(m); };
    t[M::EV_TURNTOPOS] = [](oCNpc* npc, M* m) { return npc->EV_TurnToPos(m); };
    t[M::EV_TURNTOVOB] = [](oCNpc* npc, M* m) { return npc->EV_TurnToVob(m); };
    t[M::EV_TURNAWAY] = [](oCNpc* npc, M* m) { return npc->EV_TurnAway(m); };
    t[M::EV_JUMP] = [](oCNpc* npc, M* m) { return npc->EV_Jump(m); };
    t[M::EV_SETWALKMODE] = [](oCNpc* npc, M* m) { return npc->EV_SetWalkMode(m); };
    t[M::EV_WHIRLAROUND] = [](oCNpc* npc, M* m) { return npc->EV_WhirlAround(m); };
    t[M::EV_STANDUP] = [](oCNpc* npc, M* m) { return npc->EV_StandUp(m); };
    t[M::EV_CANSEENPC] = [](oCNpc* npc, M* m) { return npc->EV_CanSeeNpc(m); };
    t[M::EV_STRAFE] = [](oCNpc* npc, M* m) { return npc->EV_Strafe(m); };
    t[M::EV_GOTOFP] = [](oCNpc* npc, M* m) { return npc->EV_GotoFP(m); };
    t[M::EV_DODGE] = [](oCNpc* npc, M* m) { return npc->EV_Dodge(m); };
    t[M::EV_ALIGNTOFP] = [](oCNpc* npc, M* m) { return npc->EV_AlignToFP(m); };
}

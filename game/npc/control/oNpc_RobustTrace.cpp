// The robust obstacle tracer: walks a character to a position or after a vob without a waynet.
// Each frame it probes the way ahead, turns along walls, jumps ledges and gaps, stops or turns at
// chasms, pushes characters and doors and gives up when its time budget runs out. It never
// moves the character itself: it starts the controller's walk and stand animations and turns.

#include "engine/base/zError.h"
#include "engine/base/zTimer.h"
#include "engine/math/zPolygon.h"
#include "engine/model/zModelInstance.h"
#include "engine/world/spatial/zCollisionObjectChar.h"
#include "engine/world/zEventMan.h"
#include "engine/world/zVobEffects.h"
#include "engine/world/zWaynet.h"
#include "engine/world/zWorld.h"
#include "game/npc/control/oAIHuman.h"
#include "game/npc/oNpc.h"
#include "game/npc/oNpcMessage.h"

#include <cfloat>
#include <cmath>


namespace {

constexpr float kRadToDeg = 57.295776f;

bool IsStair(const zCVob* vob) {
    return vob && dynamic_cast<const zCVobStair*>(vob) != nullptr;
}

// 15/16 of the largest and 3/8 of the other two horizontal components.
float HorizontalLengthApprox(const zVEC3& d) {
    return zVEC3(d.x, 0, d.z).LengthApprox();
}

// The target's y replaced by the own y when it lies within the character's box.
zVEC3 HeightAdjusted(const oCNpc* npc, const zVEC3& target) {
    zVEC3 t = target;
    const zTBBox3D& box = npc->GetBBox3DWorld();
    // With a box from y 0 to 180 and an origin at y 90, a target at y 20 is measured as y 90, so
    // only the horizontal gap counts; one at y 300 keeps its height and adds to the distance.
    if (t.y >= box.mins.y && t.y <= box.maxs.y) t.y = npc->GetPositionWorld().y;
    return t;
}

// Gives null when the character has no collision object or one of another class, so each caller
// tests the result before reading flags or contacts.
zCCollObjectCharacter* CharColl(const oCNpc* npc) {
    return dynamic_cast<zCCollObjectCharacter*>(npc->GetCollisionObject());
}

zVEC3 PolyNormal(zCPolygon* poly) {
    return poly ? poly->GetPlane().normal : zVEC3();
}

} // namespace

// ---- set-up ------------------------------------------------------------------------------------

void oCNpc::RbtInit(zVEC3& pos, zCVob* vob) {
    RbtReset();
    RbtUpdate(pos, vob);
}

// Takes a new target without touching the recorded directions, the turn choice or followCount; of
// the trail only slot 0 is replaced.
void oCNpc::RbtUpdate(zVEC3& pos, zCVob* vob) {
    rbt.targetPos = pos;
    rbt.targetVob = vob;
    rbt.followPositions[0] = pos;
    const zVEC3 own = GetPositionWorld();
    const float dist = HorizontalLengthApprox(pos - own);
    const bool running = anictrl && anictrl->walkMode == oCAniCtrl_Human::ANI_WALKMODE_RUN;
    // The budget is in the unit of ztimer.frameTimeFloat and grows with the way: a distance of 500
    // gives 5000 when running and 10000 in the other walk modes.
    rbt.timeLeft = dist * (running ? 10.0f : 20.0f);
    // This start value is what RbtMoveToExactPosition later compares with to notice that the
    // character has begun to move away from the target again.
    rbt.bestDist2 = (own - HeightAdjusted(this, pos)).Length2();
    rbt.finished = rbt.bestDist2 < rbt.maxTargetDist2 ? 1 : 0;
    if (!rbt.finished && rbt.standAtEnd) rbt.targetReached = 0;
}

// ---- one frame -----------------------------------------------------------------------------

int oCNpc::RobustTrace() {
    // Returns 1 when the trace has ended and 0 when it wants another frame. After a 1,
    // rbt.finished tells arrival (1) from an expired time budget (0); without an animation
    // controller the 1 comes back with rbt.finished untouched.
    oCAniCtrl_Human* ai = anictrl;
    if (!ai) return 1;
    ai->wallSliding = 0;
    SetWalkStopChasm(rbt.stopAtChasm);

    const zVEC3 own = GetPositionWorld();
    rbt.dist2 = (own - HeightAdjusted(this, rbt.targetPos)).Length2();
    // The result is not needed here; the call matters for rbt.stuckTime, which it raises and
    // RbtGotoFollowPosition reads.
    RbtCheckForSolution(own, rbt.targetPos);
    // The flag latches: once in range it stays set while the stand animation runs, even if the
    // character is moved out of range meanwhile. Arrival, timeout or a new target clears it.
    if (!rbt.targetReached) rbt.targetReached = rbt.dist2 <= rbt.maxTargetDist2 ? 1 : 0;

    auto arrive = [&] {
        rbt.targetReached = rbt.turnChosen = 0;
        rbt.finished = 1;
        rbt.stuckTime = 0;
        rbt.ClearDirections();
        return 1;
    };
    if (!rbt.standAtEnd) {
        if (rbt.targetReached) {
            rbt.turnChosen = 0;
            rbt.finished = 1;
            rbt.stuckTime = 0;
            rbt.ClearDirections();
            return 1;
        }
    } else if (!rbt.exactPosition) {
        if (rbt.targetReached) {
            ai->StopTurnAnis();
            ai->_Stand();
            // Until the stand animation is reached the trace stays open. This return comes before
            // the time budget is reduced, so slowing down costs no time.
            if (!ai->IsStanding()) return 0;
            return arrive();
        }
    } else if (rbt.targetReached) {
        rbt.stuckTime = 0;
        // The frame goes on to the time check and the steering whatever this returns, because the
        // character has to keep walking until it has passed its closest point.
        RbtMoveToExactPosition();
    }

    rbt.timeLeft -= ztimer.frameTimeFloat;
    if (rbt.timeLeft <= 0) {
        if (rbt.standAtEnd) {
            ai->StopTurnAnis();
            ai->_Stand();
            if (!ai->IsStanding()) return 0;
            rbt.stuckTime = 0;
        }
        rbt.targetReached = rbt.turnChosen = rbt.finished = 0;
        rbt.ClearDirections();
        return 1;
    }

    if (ai->IsWalking() || ai->IsStanding() || ai->IsWalkingBackward() ||
        ai->GetActionMode() == oCAniCtrl_Human::ANI_ACTION_SWIM ||
        ai->GetActionMode() == oCAniCtrl_Human::ANI_ACTION_DIVE) {
        // This has to come before RbtAvoidObstacles, which steers by the rbt.targetPos and
        // rbt.targetVisible that may be refreshed here.
        RbtCheckIfTargetVisible();
        RbtAvoidObstacles();
        return 0;
    }
    // falling, getting up, hanging: only the simple AI, until the character walks or stands
    if (auto* human = dynamic_cast<oCAIHuman*>(GetAI())) human->DoSimpleAI();
    return 0;
}

// Detects a target that is horizontally in reach but above or below the character's box, such as
// one on the floor overhead. Walking on cannot solve that, so the time spent there is added up in
// rbt.stuckTime.
int oCNpc::RbtCheckForSolution(zVEC3 pos, zVEC3 target) {
    const zVEC3 d(target.x - pos.x, 0, target.z - pos.z);
    const float len = d.LengthApprox();
    const zTBBox3D& box = GetBBox3DWorld();
    if (len * len <= rbt.maxTargetDist2 && (target.y < box.mins.y || target.y > box.maxs.y)) {
        // The factor is 1/30: a frame time of 30 adds 1, so the limit of 100 in
        // RbtGotoFollowPosition is met after 3000 units. Leaving the spot does not lower the sum.
        rbt.stuckTime += ztimer.frameTimeFloat * 0.033333335f;
        return 0;
    }
    return 1;
}

// Waits while the distance shrinks and acts in the first frame in which it grows, when the closest
// point has just been passed. With squared distances 100, 64 and 81 the first two are stored and
// the third triggers the placement.
int oCNpc::RbtMoveToExactPosition() {
    if (rbt.dist2 <= rbt.bestDist2) {
        rbt.bestDist2 = rbt.dist2;
        return 0;
    }
    zVEC3 spot = rbt.targetPos;
    if (SearchNpcPosition(spot)) {
        SetPositionWorld(spot);
        if (anictrl) anictrl->StartAni(anictrl->_s_walk);
        rbt.targetReached = rbt.turnChosen = 0;
        rbt.finished = 1;
        rbt.ClearDirections();
        return 1;
    }
    // No free spot was found, so exactness is dropped. rbt.targetReached stays set, and the next
    // RobustTrace therefore takes the branch that stands still and arrives.
    rbt.exactPosition = 0;
    return 0;
}

// Runs the line-of-sight test once per 500 units of frame time and keeps its answer in between.
// For a target vob it also records a trail of up to five positions that RbtGotoFollowPosition
// walks along.
int oCNpc::RbtCheckIfTargetVisible() {
    const float dt = ztimer.frameTimeFloat;
    bool testedVisible = false;
    rbt.visibilityTimer += dt;
    if (rbt.visibilityTimer >= 500) {
        // Subtracting instead of zeroing keeps the remainder: a timer at 510 goes on from 10, so
        // the average interval stays at 500.
        rbt.visibilityTimer -= 500;
        rbt.targetVisible =
            (rbt.targetVob ? FreeLineOfSight(rbt.targetVob) : FreeLineOfSight(rbt.targetPos, nullptr)) ? 1
                                                                                                       : 0;
        testedVisible = rbt.targetVisible != 0;
    }
    if (zCVob* target = rbt.targetVob) {
        const zVEC3 at = target->GetPositionWorld();
        // True just in the frame whose ray test succeeded. The trail then shrinks to the vob's
        // present position; in the frames between two tests it is still sampled, even while
        // rbt.targetVisible is 1.
        if (testedVisible) {
            rbt.targetPos = rbt.followPositions[0] = at;
            rbt.followCount = 0;
            rbt.followIndex = 0;
            // A full timer makes the next frame that takes the other branch compare positions at
            // once instead of after another 500.
            rbt.trailTimer = 500;
        } else {
            rbt.trailTimer += dt;
            if (rbt.trailTimer >= 500) {
                rbt.trailTimer -= 500;
                // 22500 is 150 squared: a new point is stored when the vob is more than 150 away
                // from the last one. After index 4 the count stops growing and slot 4 is
                // overwritten with the newest position.
                if ((at - rbt.followPositions[rbt.followCount]).Length2() > 22500) {
                    if (rbt.followCount < 4) ++rbt.followCount;
                    rbt.followPositions[rbt.followCount] = at;
                }
            }
        }
    }
    return rbt.targetVisible;
}

// Walks the trail point by point with RobustTrace and returns its result; 1 also comes back when
// there is no target vob. A negative rbt.followIndex means heading for the vob's current position.
int oCNpc::RbtGotoFollowPosition() {
    zCVob* target = rbt.targetVob;
    if (!target) return 1;
    if (rbt.followIndex >= 0 && rbt.followIndex <= 4)
        rbt.targetPos = rbt.followPositions[rbt.followIndex];
    else
        rbt.targetPos = target->GetPositionWorld();
    rbt.finished = rbt.exactPosition = 0;
    // Just the last trail point, or the vob itself, ends in a stand; the points before it are
    // passed without stopping.
    rbt.standAtEnd = (rbt.followIndex < 0 || rbt.followIndex == rbt.followCount) ? 1 : 0;
    // Later trail points count as reached within 80 units, 80 squared being 6400.
    if (rbt.followIndex > 0) rbt.maxTargetDist2 = 6400;

    const int r = RobustTrace();
    // A point that timed out is left behind like one that was reached, since both return 1. With
    // followCount 2 the indices 0, 1 and 2 are visited; index 3 restarts the trail at the vob's
    // present position.
    if (r && rbt.followIndex >= 0) {
        ++rbt.followIndex;
        rbt.turnChosen = 0;
        rbt.ClearDirections();
        if (rbt.followIndex > rbt.followCount) {
            rbt.followIndex = rbt.followCount = 0;
            rbt.followPositions[0] = target->GetPositionWorld();
        }
    }
    if (!r && rbt.stuckTime >= 100) {
        // near but at another height: let the waynet find the way
        auto* msg = new oCMsgMovement(oCMsgMovement::EV_GOROUTE, rbt.targetPos);
        msg->SetHighPriority(1);
        GetEM()->OnMessage(msg, this);
        RbtReset();
    }
    return r;
}

// ---- obstacles ---------------------------------------------------------------------------------

void oCNpc::ForceRotation(float angle) {
    // The turn is applied outside the BeginMovement/EndMovement bracket. The bracket is reopened
    // only if it was open before, so the caller finds the state it left.
    if (!anictrl) return;
    const bool moving = IsInMovement();
    if (moving) EndMovement();
    anictrl->TurnDegrees(angle, 1);
    if (moving) BeginMovement();
}

// Tells whether an obstacle with normal dir stands in the way of the target. With the target at
// offset (0,0,500), a normal of (0,0,-1) gives -500 and counts, while (0,0,1) gives 500 and does
// not. During a detour, with directions recorded, every obstacle counts.
int oCNpc::RbtIsDirectionValid(const zVEC3& dir) {
    if (rbt.directions.GetNum() > 0) return 1;
    return (rbt.targetPos - GetPositionWorld()) * dir <= 0 ? 1 : 0;
}

// Turns the verdict of CanGo into movement: 0 and 1 go on, 2 turns along the obstacle, 3 jumps up
// a ledge, 4 turns away from a chasm and 9 jumps across a gap. It returns 0 on each path, so the
// result tells the caller nothing.
int oCNpc::RbtAvoidObstacles() {
    oCAniCtrl_Human* ai = anictrl;
    if (!ai) return 0;
    float lookAhead = 100;
    if (zCModel* model = GetModel()) {
        const zTBBox3D box = model->GetBBox3D();
        // Half the model's depth is added so that the probe reaches 100 beyond its front: a box
        // from z -40 to 40 gives 140.
        lookAhead = (box.maxs.z - box.mins.z) * 0.5f + 100;
    }
    zVEC3 dir;
    const int v = CanGo(lookAhead, dir);
    ++rbt.stepCount;

    auto turnAlong = [&] {
        const float amount = GetTurnSpeed() * ztimer.frameTimeFloat;
        // The turn is scaled by the frame time, so its speed does not depend on the frame rate. A
        // negative rbt.turnDirection turns by a positive angle.
        ForceRotation(rbt.turnDirection < 0 ? amount : -amount);
    };
    switch (v) {
    case 1:
        // A drop rated 1 may be walked down, so the controller's chasm detection is switched off
        // before the way is treated as free.
        ai->detectChasm = 0;
        [[fallthrough]];
    case 0:
        // With no detour under way the character faces the target; otherwise it first tries to get
        // back to the newest heading it had to give up.
        if (rbt.directions.GetNum() == 0) {
            rbt.turnChosen = 0;
            Turn(rbt.targetPos);
        } else {
            RbtCheckLastDirection(lookAhead);
        }
        break;
    case 3:
        if (RbtIsDirectionValid(dir)) {
            ai->JumpForward();
            break;
        }
        [[fallthrough]];
    case 2:
        // The side is picked once and kept until the way is clear again. Picking it anew each
        // frame could flip it in a corner and leave the character swinging to and fro.
        if (!rbt.turnChosen) {
            rbt.turnDirection = RbtCalcTurnDirection(dir, lookAhead, 2);
            rbt.turnChosen = 1;
        }
        turnAlong();
        // The stored heading is the one into the obstacle, opposite to its normal, to be retried
        // later. While the same wall is followed RbtInsertDirection returns null for near repeats,
        // so the flag is set only on a new entry.
        if (RbtIsDirectionValid(dir))
            if (oSDirectionInfo* d = RbtInsertDirection(-dir)) d->small = rbt.smallObstacle;
        break;
    case 4: {
        const zVEC3 fwd = GetAtVectorWorld();
        dir = -fwd;
        if (!rbt.turnChosen) {
            rbt.turnDirection = RbtCalcTurnDirection(dir, lookAhead, 4);
            rbt.turnChosen = 1;
        }
        turnAlong();
        // The turnedAround mark makes RbtCheckLastDirection measure the chasm again before this
        // heading is taken up, and keeps the entry even if the target is visible across the gap.
        if (RbtIsDirectionValid(-fwd))
            if (oSDirectionInfo* d = RbtInsertDirection(fwd)) d->turnedAround = 1;
        break;
    }
    case 9:
        if (RbtIsDirectionValid(dir)) ai->JumpForward();
        break;
    default:
        break;
    }

    // water: divers pitch, swimmers whose route goes under water dive
    if (ai->GetActionMode() == oCAniCtrl_Human::ANI_ACTION_DIVE) {
        const float pitch = -(GetTurnSpeed() * ztimer.frameTimeFloat);
        ai->DiveRotateX(pitch);
    } else if (ai->GetActionMode() == oCAniCtrl_Human::ANI_ACTION_SWIM && route) {
        zCWaypoint* wp = route->GetTargetWP();
        if (wp && wp->underWater) {
            if (zCModel* m = GetModel()) ai->StartAni(m->GetAniIDFromAniName(zSTRING("T_SWIM_2_DIVE")));
            ai->SetWalkMode(oCAniCtrl_Human::ANI_WALKMODE_DIVE);
            ai->SetActionMode(oCAniCtrl_Human::ANI_ACTION_DIVE);
        }
    }
    // Called whatever the verdict was: a blocked character keeps walking while it turns and so
    // follows the wall in an arc.
    ai->_Forward();

    // CanGo clears rbt.obstacleVob when it starts, so only something met in this frame is pushed.
    // With null both casts fail and nothing happens.
    if (auto* npc = dynamic_cast<oCNpc*>(rbt.obstacleVob)) {
        npc->MoveNpc_S(this);
    } else if (auto* door = dynamic_cast<oCMobDoor*>(rbt.obstacleVob)) {
        if (door->GetScemeName().Search(zSTRING("DOOR")) >= 0) MoveMob_S(door);
    }
    return 0;
}

// Judges the way ahead with the codes listed at RbtAvoidObstacles. The contacts already known from
// the collision object are evaluated first and rays are cast only if those decide nothing. dir
// receives the normal of what blocks, or the way back.
int oCNpc::CanGo(float dist, zVEC3& dir) {
    rbt.obstacleVob = nullptr;
    rbt.smallObstacle = 0;
    oCAniCtrl_Human* ai = anictrl;
    if (!ai || !dynamic_cast<oCAIHuman*>(GetAI())) return 0;
    zCCollObjectCharacter* coll = CharColl(this);
    zCVob* contact = coll ? coll->softVob[0] : nullptr;
    if (IsStair(contact)) return 0;

    const zVEC3 own = GetPositionWorld();
    const zVEC3 fwd = GetAtVectorWorld();
    auto ledgeVerdict = [&](int ledge) {
        if (ledge == 1 || ledge == 2) return 3;
        // Ledge kind 3 is jumped by the player, or by a character that is not in its daily
        // routine.
        if (ledge == 3 && (!state.IsInRoutine() || IsSelfPlayer())) return 3;
        return 0;
    };
    const std::uint8_t hard = coll ? coll->hardFlags : 0;
    using C = zCCollObjectCharacter;
    // hard is 0 without a collision object, so a set flag also proves that coll may be
    // dereferenced below.
    if (hard & (C::zHARD_STEP_TOO_HIGH | C::zHARD_SLOPE_TOO_STEEP_UP | C::zHARD_SLOPE_TOO_STEEP_DOWN)) {
        if (const int v = ledgeVerdict(ai->CanJumpLedge())) return v;
        if (hard & C::zHARD_SLOPE_TOO_STEEP_DOWN)
            if (const int v = RbtChooseChasmAction(own, fwd * dist)) return v;
        // The touched polygon gives the best normal, then the general collision normal; the
        // forward vector is the last resort, so that dir is not left empty for choosing a turn
        // side.
        if (coll->softPoly[0])
            dir = PolyNormal(coll->softPoly[0]);
        else if (coll->collisionNormal.Length2() > 0)
            dir = coll->collisionNormal;
        else
            dir = fwd;
        return 2;
    }
    if (hard & C::zHARD_CEILING_TOO_LOW) return 2;
    if (coll && coll->softPoly[0]) {
        dir = PolyNormal(coll->softPoly[0]);
        return ai->CanWalkOnPoly(dir) ? 0 : 2;
    }

    {
        const float reach = ai->GetActionMode() == oCAniCtrl_Human::ANI_ACTION_SWIM ? dist * 0.5f : dist;
        const zVEC3 ahead = fwd * reach;
        // The ray near the feet comes first because low mobs could pass under the one cast from
        // the character's position.
        rbt.smallObstacle = RbtGetSmallObstacle(ahead, rbt.obstacleVob, dir) ? 1 : 0;
        if (IsStair(rbt.obstacleVob)) return 0;
        if (!rbt.smallObstacle) {
            // the tracer keeps only a real obstacle, not a character the ray met
            zCVob* met = rbt.obstacleVob;
            const int blocked = RbtGetObstacle(own, ahead, met, dir);
            if (blocked) rbt.obstacleVob = met;
            if (!blocked) {
                if (contact && !dynamic_cast<oCNpc*>(contact)) {
                    // a vob touched that no ray met: back off from it
                    dir = -fwd;
                    rbt.obstacleVob = contact;
                    return 2;
                }
                return CanGoFallingEdge(dist, dir);
            }
        }
        // From here on only world polygons remain, since a blocking vob has returned.
        if (rbt.obstacleVob) return 2;
        // The ledge test runs on odd steps, so a jump at the same wall may be found one frame
        // later.
        if ((rbt.stepCount & 1) && ai->CanJump(0))
            if (const int v = ledgeVerdict(ai->CanJumpLedge())) return v;
        // A polygon the ray met may be a ramp: if its slope can be walked the way counts as free.
        return ai->CanWalkOnPoly(dir) ? 0 : 2;
    }
}

// The floor ahead drops more than allowed (only reported while the character stops at chasms).
int oCNpc::CanGoFallingEdge(float dist, zVEC3& dir) {
    oCAniCtrl_Human* ai = anictrl;
    zCCollObjectCharacter* coll = CharColl(this);
    const zVEC3 own = GetPositionWorld();
    const zVEC3 fwd = GetAtVectorWorld();
    const std::uint8_t hard = coll ? coll->hardFlags : 0;
    if ((hard & zCCollObjectCharacter::zHARD_CHASM_AHEAD) && ai->GetWaterLevel() == 0 && ai->CanJump(0)) {
        dir = -fwd;
        // With no detour recorded and the target behind the character, turning round is right
        // whatever the depth, so the drop is not measured.
        if (rbt.directions.GetNum() == 0 && (rbt.targetPos - own) * dir > 0) return 4;
        const int v = RbtChooseChasmAction(own, fwd * dist);
        // The collision object has already reported a chasm, so a probe that finds none (0) is
        // still answered with 4.
        return v ? v : 4;
    }
    return 0;
}

// Rates the drop ahead. d goes in as probe depth and is read back as the measured drop. With a
// fallDownHeight of 500 and no flyDamage the probe reaches 600: a drop of 200 gives 1, one of 400
// gives 9 if a jump works and else 1, and one of 550 gives 9 or 4.
int oCNpc::RbtChooseChasmAction(const zVEC3& pos, const zVEC3& fwd) {
    oCAniCtrl_Human* ai = anictrl;
    if (!ai) return 0;
    const float h = flyDamage ? 0.0f : fallDownHeight;
    float d = h + 100;
    zVEC3 normal;
    if (!ai->DetectChasm(pos, fwd, d, normal)) return 0;
    if (0.5f * h > d) return 1;
    // A jump needs a free ray forwards and ground beneath its far end, at most half the fall
    // height down.
    zCWorld* world = GetHomeWorld();
    if (world && ai->CanJump(0) && !world->TraceRayFirstHit(pos, fwd, this, 0x901) &&
        world->TraceRayFirstHit(pos + fwd, zVEC3(0, -0.5f * h, 0), this, 0x901))
        return 9;
    return d > h ? 4 : 1;
}

// Only the sign of the result matters. A visible waypoint ahead decides first, then the side on
// which the target lies, which is reversed if a chasm is found there.
float oCNpc::RbtCalcTurnDirection(const zVEC3& dir, float dist, int mode) {
    (void)mode;
    const zVEC3 own = GetPositionWorld();
    if (zCWorld* world = GetHomeWorld()) {
        zCWayNet* net = world->GetWayNet();
        auto hint = [&](zCWaypoint* wp, float range2, float& sign) {
            if (!wp) return false;
            const zVEC3 at = wp->GetPositionWorld();
            if ((at - own).Length2() >= range2 || !FreeLineOfSight_WP(at, nullptr)) return false;
            float azi = 0, elev = 0;
            GetAngles(at, azi, elev);
            if (std::abs(static_cast<int>(azi)) > 90) return false;
            sign = azi >= 0 ? -1.0f : 1.0f;
            return true;
        };
        float sign = 0;
        // Both limits are measured from the character: 600 for the waypoint nearest the target,
        // then 400 for the one nearest the character.
        if (net && (hint(net->GetNearestWaypoint(rbt.targetPos), 360000, sign) ||
                    hint(net->GetNearestWaypoint(own), 160000, sign)))
            return sign;
    }
    // With a wall normal of (0,0,-1) and the target at offset (100,0,500) this gives -100, which
    // the caller turns into a positive angle, towards the target's side.
    const float side = zVEC3(dir.z, 0, -dir.x) * (rbt.targetPos - own);
    if (!anictrl) return side;
    zVEC3 probe = GetRightVectorWorld() * dist;
    if (side > 0) probe = -probe;
    const float depth = (flyDamage ? 0.0f : fallDownHeight) + 100;
    float d = depth;
    zVEC3 normal;
    if (!anictrl->DetectChasm(own, probe, d, normal)) return side;
    // the other side is probed as well; its answer does not change the choice
    d = depth;
    anictrl->DetectChasm(own, -probe, d, normal);
    return -side;
}

// vob and normal are filled for any vob that counts as an obstacle, but 1 is returned just for an
// oCMOB. CanGo relies on both: it may keep the vob although the result is 0.
int oCNpc::RbtGetSmallObstacle(const zVEC3& fwd, zCVob*& vob, zVEC3& normal) {
    zCWorld* world = GetHomeWorld();
    if (!world || !anictrl) return 0;
    const zVEC3 own = GetPositionWorld();
    const zVEC3 start(own.x, anictrl->feetY + 10, own.z);
    if (!world->TraceRayNearestHit(start, fwd, this, 0x8a1)) return 0;
    const zTTraceRayReport& r = world->traceRayReport;
    zCVob* hit = r.hitVob;
    if (!hit || dynamic_cast<oCNpc*>(hit) || IsStair(hit) || hit == rbt.targetVob) return 0;
    vob = hit;
    normal = r.hitPoly ? PolyNormal(r.hitPoly) : -GetAtVectorWorld();
    return dynamic_cast<oCMOB*>(hit) ? 1 : 0;
}

int oCNpc::RbtGetObstacle(const zVEC3& start, const zVEC3& fwd, zCVob*& vob, zVEC3& normal) {
    zCWorld* world = GetHomeWorld();
    if (!world) return 0;
    zCArray<zCVob*> ignore;
    ignore.InsertEnd(this);
    // each pass either ends or adds a vob to the list, so the loop is bounded by the vobs hit
    for (;;) {
        if (!world->TraceRayNearestHit(start, fwd, &ignore, 0xa5)) return 0;
        const zTTraceRayReport r = world->traceRayReport;
        if (zCVob* hit = r.hitVob) {
            // a character is no obstacle, but it is named: a way blocked by one is still blocked
            if (dynamic_cast<oCNpc*>(hit)) {
                vob = hit;
                return 0;
            }
            // A vob that is reported although it is already on the list ends the search; repeating
            // the ray would loop forever.
            if (ignore.Search(hit) >= 0) return 0;
            zVEC3 n;
            // Stairs and vobs that the finer test rules out are skipped, and the ray is cast again
            // to see what lies behind them.
            if (IsStair(hit) || !RbtIsObjectObstacle(hit, start, fwd, n)) {
                ignore.InsertEnd(hit);
                continue;
            }
            vob = hit;
            normal = n;
            return 1;
        }
        if (r.hitPoly) {
            normal = PolyNormal(r.hitPoly);
            return 1;
        }
        return 0;
    }
}

int oCNpc::RbtIsObjectObstacle(zCVob* vob, const zVEC3& start, const zVEC3& fwd, zVEC3& normal) {
    if (!vob) {
        zERR_FAULT("U:RBT: oCNpc::RbtIsObjectObstacle() - Obstacle is INVALID !!!");
        return 0;
    }
    if (!vob->GetCollDetDyn()) return 0;
    const bool ignored = vob->traceRayIgnored;
    // The flag is lifted for the test below and put back before the return. An early return added
    // in between would leave the vob changed.
    if (ignored) {
        zERR_WARNING("U:RBT: Obstacle ignore TraceRays");
        vob->traceRayIgnored = 0;
    }
    int result = 0;
    zTTraceRayReport r;
    if (!dynamic_cast<oCNpc*>(vob) && vob->TraceRay(start, fwd, 0x80, r)) {
        normal = r.hitNormal;
        zVEC3 a(normal.x, 1, normal.z), b(fwd.x, 1, fwd.z);
        a.Normalize();
        b.Normalize();
        const float c = std::fmax(-1.0f, std::fmin(1.0f, a * b));
        const int angle = static_cast<int>(std::acos(c) * kRadToDeg);
        // Makes the normal face the ray. With fwd (0,0,140), a normal of (0,0,-1) gives 134
        // degrees and is kept, while (0,0,1) gives 44 and is flipped. The clamp above keeps
        // rounding from handing acos a value outside -1 to 1.
        if (angle > -90 && angle < 90) normal = -normal;
        result = 1;
    }
    vob->traceRayIgnored = ignored ? 1 : 0;
    return result;
}

// Appends a heading to be retried later. The list takes over the new object, and
// RbtCheckLastDirection deletes it on removal; the returned pointer is for setting flags. Null
// means nothing was added.
oCNpc::oSDirectionInfo* oCNpc::RbtInsertDirection(zVEC3 dir) {
    if (dir.x == 0 && dir.z == 0) return nullptr;
    zVEC3 flat(dir.x, 0, dir.z);
    const int n = rbt.directions.GetNum();
    if (n > 0) {
        zVEC3 last = rbt.directions[n - 1]->dir;
        zVEC3 unit = flat;
        last.Normalize();
        unit.Normalize();
        const float c = std::fmax(-1.0f, std::fmin(1.0f, last * unit));
        // The limit is 3 degrees in radians: a heading that close to the newest entry is a repeat.
        if (std::acos(c) <= 0.05235988f) return nullptr;
    }
    auto* info = new oSDirectionInfo;
    // The vector is stored without being normalised, so the normal of a slope gives a shorter
    // probe later: (0,0.6,-0.8) leaves a length of 0.8, and 140 ahead becomes 112.
    info->dir = flat;
    rbt.directions.InsertEnd(info);
    return info;
}

// Treats the list as a stack: the newest heading is tested with the same probes that rejected it
// and is taken up again once they find the way clear.
int oCNpc::RbtCheckLastDirection(float dist) {
    const int n = rbt.directions.GetNum();
    if (!GetHomeWorld() || n == 0) return 0;
    oSDirectionInfo* last = rbt.directions[n - 1];
    if (rbt.targetVisible && !last->turnedAround) {
        rbt.turnChosen = 0;
        rbt.ClearDirections();
        return 0;
    }
    const zVEC3 ahead = last->dir * dist;
    zCVob* vob = nullptr;
    zVEC3 normal;
    if (last->small && RbtGetSmallObstacle(ahead, vob, normal)) return 0;
    if (last->turnedAround) {
        const int v = RbtChooseChasmAction(GetPositionWorld(), ahead);
        // The codes 0, 1 and 9 mean the edge can be passed or jumped; with any other the detour
        // goes on.
        if (v != 0 && v != 1 && v != 9) return 0;
    }
    vob = nullptr;
    if (RbtGetObstacle(GetPositionWorld(), ahead, vob, normal)) return 0;
    const bool moving = IsInMovement();
    if (moving) EndMovement();
    const float remaining = Turn(GetPositionWorld() + ahead);
    if (moving) BeginMovement();
    // The entry is removed only when less than one unit of turning is left, so a turn over several
    // frames keeps its goal. It is deleted before its slot goes, as the list holds plain pointers.
    if (static_cast<int>(remaining) == 0) {
        delete last;
        rbt.directions.RemoveIndex(n - 1);
    }
    return 1;
}

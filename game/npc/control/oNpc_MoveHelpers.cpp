// The character's small movement operations: angles and distances to points, turning toward a
// point, getting into the stand, the room tests for strafing and jumping back, the fall damage,
// the position resets after the character got stuck, the normal of a box side, and fleeing.

#include "engine/base/zError.h"
#include "engine/base/zTimer.h"
#include "engine/mesh/zMorphMesh_Instance.h"
#include "engine/model/zModel.h"
#include "engine/model/zModelInstance.h"
#include "engine/world/spatial/zRigidBody.h"
#include "engine/ui/zinput.h"
#include "engine/ui/zview.h"
#include "engine/world/zEventMan.h"
#include "engine/world/zWaynet.h"
#include "engine/world/zWorld.h"
#include "game/npc/control/oAIHuman.h"
#include "game/npc/control/oAniCtrl_Human.h"
#include "game/npc/oDamageDescriptor.h"
#include "game/npc/oNpc.h"
#include "game/npc/oNpcMessage.h"
#include "game/npc/oFocus.h"
#include "game/services/oSessionService.h"

#include <algorithm>
#include <cmath>

namespace {

// Marks a swim or dive time without limit. The number is a whole one that a float holds exactly,
// so the tests below may compare with ==.
constexpr float kUnlimited = -1000000;

// The relax animation of a weapon whose visual is a morph mesh.
void RelaxWeapon(oCItem* item) {
    // A character may hold no weapon, and many items have a visual that is no morph mesh; both
    // cases are passed over.
    if (!item) return;
    if (auto* morph = dynamic_cast<zCMorphMesh*>(item->GetVisual()))
        morph->StartAni(zSTRING("S_RELAX"), 1.0f, -2.0f);
}

} // namespace

int oCNpc::CanSwim() const {
    // Time left or the unlimited mark allows swimming; 0 and other negative values do not.
    return swimTime > 0 || swimTime == kUnlimited ? 1 : 0;
}

int oCNpc::CanDive() const {
    return diveTime > 0 || diveTime == kUnlimited ? 1 : 0;
}

float oCNpc::GetFallDownHeight() const {
    // With flyDamage set there is no free height. That raises the result of CreateFallDamage and
    // also lowers the depth limit in RoomAndNoChasm to 100.
    return flyDamage ? 0.0f : fallDownHeight;
}

// Gives the horizontal angle between heading and vob, from 0 to 180 degrees and without a side;
// GetAngles gives the signed one.
float oCNpc::GetAngle(zCVob* vob) {
    if (!vob) return 0;
    const zVEC3 a = GetAtVectorWorld();
    zVEC3 h(a.x, 0, a.z);
    const zVEC3 own = GetPositionWorld(), to = vob->GetPositionWorld();
    zVEC3 d(to.x - own.x, 0, to.z - own.z);
    // A vob straight above or below, or a forward vector that points straight up, leaves no
    // horizontal direction to normalize, so the answer is 0.
    if (h.Length() <= 0 || d.Length() <= 0) return 0;
    h.Normalize();
    d.Normalize();
    // Rounding can push the product of two unit vectors slightly past 1, for which acos would give
    // no number; the clamp prevents that.
    return std::acos(std::clamp(h * d, -1.0f, 1.0f)) * 57.295776f;
}

float oCNpc::GetDistanceToPos2(const zVEC3& pos, int ignoreHeight) {
    zVEC3 p = pos;
    const zVEC3 own = GetPositionWorld();
    const zTBBox3D& box = GetBBox3DWorld();
    // A point level with some part of the body counts as being at the character's own height. With
    // a box from y 0 to 200, a point at y 150 that lies 300 units away horizontally gives 90000,
    // the squared distance. Above or below the box the height counts, unless ignoreHeight is set.
    if (ignoreHeight || (p.y >= box.mins.y && p.y <= box.maxs.y)) p.y = own.y;
    return (p - own).Length2();
}

// Turns by at most one frame's step and answers the size of the angle measured before that step.
// Callers that wait for a small angle therefore see the effect of a turn one frame later. Without
// a controller nothing turns and the angle is still reported.
float oCNpc::Turn(const zVEC3& pos) {
    float azimuth = 0, elevation = 0;
    GetAngles(pos, azimuth, elevation);
    if (!anictrl) return std::fabs(azimuth);
    const float motion = ztimer.GetMotionFactor();
    // The frame time is divided by the motion factor, and a factor of 0 or less counts as 1. At a
    // speed of 0.1, a frame of 20 ms and factor 1 the step is 2 degrees; for a target 40 degrees
    // off it is doubled to 4.
    float step = GetTurnSpeed() * static_cast<float>(ztimer.GetFrameTime()) / (motion > 0 ? motion : 1);
    if (std::abs(static_cast<int>(azimuth)) > 30 || (IsSelfPlayer() && GetWeaponMode() != NPC_WEAPON_NONE))
        step *= 2;
    const float s = std::clamp(azimuth, -step, step);
    // The second argument becomes 1 only from a step of 6 degrees on, since the cast cuts 5.9 to
    // 5.
    anictrl->TurnDegrees(s, std::abs(static_cast<int>(s)) > 5 ? 1 : 0);
    return std::fabs(azimuth);
}

// Unlike Turn, this keeps the sign of the angle, takes the plain frame time and never doubles the
// step. It also stops the turn animations itself once less than 5 degrees were left at the start
// of the call.
float oCNpc::Turning(const zVEC3& pos) {
    float azimuth = 0, elevation = 0;
    GetAngles(pos, azimuth, elevation);
    if (!anictrl) return azimuth;
    const float step = GetTurnSpeed() * static_cast<float>(ztimer.GetFrameTime());
    anictrl->TurnDegrees(std::clamp(azimuth, -step, step), 1);
    if (std::abs(static_cast<int>(azimuth)) < 5) anictrl->StopTurnAnis();
    return azimuth;
}

void oCNpc::StandUp(int keepWalking, int withTransition) {
    oCAniCtrl_Human* ac = anictrl;
    zCModel* model = GetModel();
    if (!ac || !model) return;
    if (interactMob || interactItem) {
        // the interrupt of the object's use comes with the interaction work
        ac->StartAni(ac->_s_walk);
    } else if (!ac->IsStanding()) {
        // Leaving here skips the RbtReset at the end, so a walk through the tracer goes on
        // undisturbed. The movement handlers that call this every frame depend on it.
        if (ac->IsWalking() && keepWalking) return;
        // Swimming and diving have their own resting animations. These two cases also return
        // before the tracer reset and the weapon steps below.
        if (ac->actionMode == oCAniCtrl_Human::ANI_ACTION_SWIM) {
            SetBodyState(BS_SWIM);
            model->StartAni(zSTRING("S_SWIM"));
            return;
        }
        if (ac->actionMode == oCAniCtrl_Human::ANI_ACTION_DIVE) {
            SetBodyState(BS_DIVE);
            model->StartAni(zSTRING("S_DIVE"));
            return;
        }
        SetBodyState(BS_STAND);
        ac->StopTurnAnis();
        if (withTransition) {
            // Builds the transition's name from the state animation: S_SIT becomes T_SIT_2_STAND.
            // If the name has another form or the model lacks such a transition, the walk stand
            // starts directly.
            zCModelAni* layer = ac->GetLayerAni(oCAniCtrl_Human::kLayerState);
            zCModelAni* to = nullptr;
            if (layer && layer->GetAniName().Length() > 2 && layer->GetAniName()[0] == 'S' &&
                layer->GetAniName()[1] == '_') {
                const zSTRING name = "T_" + layer->GetAniName().Copied(2) + "_2_STAND";
                to = model->GetAniFromAniName(name);
            }
            if (to)
                model->StartAni(to);
            else
                ac->StartAni(ac->_s_walk);
        } else {
            ac->StartAni(ac->_s_walk);
        }
    }
    // Reached also by a character that already stood or uses an object. The tracer's state is
    // dropped here, so a caller has to set up a new walk after this call, not before it.
    RbtReset();
    model->FadeOutAnisLayerRange(2, 8);
    RelaxWeapon(GetEquippedRangedWeapon());
    RelaxWeapon(GetWeapon());
}

namespace {

// Answers 1 if there is room and no chasm on the way. The probe reaches as far as the animation
// carries the character plus 20, or 150 without an animation: a move of 130 is probed over 150. A
// drop counts from 100 units beyond the height the character can fall unharmed.
int RoomAndNoChasm(oCNpc* npc, oCAniCtrl_Human* ac, int ani, int hasRoom, const zVEC3& unitDir) {
    float depth = npc->GetFallDownHeight() + 100;
    zCModelAni* a = ac->GetAni(ani);
    const float dist = ani != -1 && a ? a->GetAniTranslation().Length() + 20 : 150.0f;
    // The chasm flag is switched on for the probe and put back afterwards, so asking does not
    // change how the character walks.
    const int before = npc->GetWalkStopChasm();
    npc->SetWalkStopChasm(1);
    int ok = 0;
    if (hasRoom) {
        zVEC3 normal;
        ok = ac->DetectChasm(npc->GetPositionWorld(), unitDir * dist, depth, normal) ? 0 : 1;
    }
    npc->SetWalkStopChasm(before);
    return ok;
}

} // namespace

int oCNpc::CanStrafe(int left, int ani) {
    oCAniCtrl_Human* ac = anictrl;
    if (!ac) return 0;
    const zVEC3 right = GetRightVectorWorld();
    const int room = left ? ac->CheckEnoughSpaceMoveLeft(0) : ac->CheckEnoughSpaceMoveRight(0);
    // The direction must match the side of the room test above, hence the negated right vector for
    // a strafe to the left.
    return RoomAndNoChasm(this, ac, ani, room, left ? -right : right);
}

int oCNpc::CanJumpBack(int ani) {
    oCAniCtrl_Human* ac = anictrl;
    if (!ac) return 0;
    return RoomAndNoChasm(this, ac, ani, ac->CheckEnoughSpaceMoveBackward(0), -GetAtVectorWorld());
}

void oCNpc::CreateFallDamage(float distance) {
    oSDamageDescriptor d;
    d.validFields = 0x280;
    d.damageTypes = oEDamageType_Fall;
    d.damageMultiplier = 1.0f;
    // Damage grows with the part of the fall beyond the free height, with 50 units added. A fall
    // of 1000 with a free height of 500 and a fallDownDamage of 10 gives 550 * 0.01 * 10 = 55.
    // Nothing here holds the result at 0, so a short fall gives a negative value.
    d.totalDamage = (distance + 50 - GetFallDownHeight()) * 0.01f * static_cast<float>(fallDownDamage);
    if (zCEventManager* em = GetEM(0)) em->OnMessage(new oCMsgDamage(oCMsgDamage::EV_DAMAGE_ONCE, d), this);
    zCView::PrintDebug("< Dist:" + zSTRING(static_cast<int>(distance)) +
                       "/ Dam:" + zSTRING(static_cast<int>(d.totalDamage)) + ">\n");
}

namespace {

// The steps both resets share: collision off, the new place, the animations and messages
// cleared, collision on, a push forward.
void PlaceClean(oCNpc* npc, const zVEC3& pos, bool resetRotations) {
    oCAniCtrl_Human* ac = npc->GetAnictrl();
    if (ac && npc->IsDead() && !npc->IsMonster()) ac->surfaceAlign = 0;
    // Collision goes off before the move, so the new place is taken without a collision response
    // on the way. FinishClean switches it on again and has to follow each call.
    npc->SetCollDetStat(0);
    npc->SetCollDetDyn(0);
    npc->SetPositionWorld(pos);
    if (resetRotations) npc->ResetRotationsWorld();
}

// Forward is handed in because PlaceClean may have reset the rotation, so callers read it
// beforehand. The controller is reset and the queue cleared before collision returns, so no old
// order acts on the new place. The push comes last, once the body is awake.
void FinishClean(oCNpc* npc, const zVEC3& forward, float push) {
    oCAniCtrl_Human* ac = npc->GetAnictrl();
    if (zCModel* model = npc->GetModel()) model->StopAnisLayerRange(1, 1000);
    if (ac) {
        ac->Reset();
        ac->StartAni(ac->_s_walk);
        ac->SetActionMode(oCAniCtrl_Human::ANI_ACTION_RESET);
    }
    if (zCEventManager* em = npc->GetEM(0)) em->Clear();
    npc->SetBodyState(BS_STAND);
    npc->SetCollDetStat(1);
    npc->SetCollDetDyn(1);
    npc->SetSleeping(0);
    if (zCRigidBody* body = npc->GetRigidBody()) body->ApplyImpulseCM(forward * push);
    if (zCModel* model = npc->GetModel()) model->aniTransScale = zVEC3(1, 1, 1);
    npc->SetMovLock(0);
    if (npc->IsSelfPlayer()) oCNpcFocus::SetFocusMode(0);
    npc->CheckModelOverlays();
}

} // namespace

void oCNpc::ResetPos(zVEC3& pos) {
    const zVEC3 forward = GetAtVectorWorld();
    const bool alt = zinput && zinput->KeyPressed(0x38);
    PlaceClean(this, pos, alt);
    // The character is healed before FinishClean, so the stand and the overlay check run on a
    // living character.
    attribute[NPC_ATR_HITPOINTS] = attribute[NPC_ATR_HITPOINTSMAX];
    FinishClean(this, forward, 30000);
    // The AI state is emptied, and the indices are set to -1 so that no state counts as running.
    // The dive time is filled up again as well.
    state.curState = TNpcAIState{};
    state.curState.index = -1;
    state.curState.valid = 0;
    state.curState.prgIndex = -1;
    diveCounter = diveTime;
}

void oCNpc::EmergencyResetPos(zVEC3& pos) {
    zCWorld* world = GetHomeWorld();
    if (!world) return;
    float lift = 150;
    bool groundFar = false, ceilingNear = false;
    // Looks for ground below. None at all means the place lies outside the level, and the
    // session's start position is taken; pos is a reference, so the caller sees that change too.
    if (world->TraceRayNearestHit(pos, zVEC3(0, -1000000, 0), this, 0x901)) {
        groundFar = (world->traceRayReport.hitPoint - pos).Length() > 200;
    } else {
        zVEC3 start;
        if (oServices::Session().GetStartPos(start)) pos = start;
    }
    if (world->TraceRayNearestHit(pos, zVEC3(0, 10000, 0), this, 0x901)) {
        const float hitY = world->traceRayReport.hitPoint.y, top = GetBBox3DWorld().maxs.y;
        if (top < hitY) {
            // A ceiling at most 150 units above the head leaves no room for the lift, so the
            // character is put back at its own height.
            if (hitY - top <= 150) lift = 0, ceilingNear = true;
        } else {
            ceilingNear = true;
        }
    }
    // High above the ground with nothing close overhead, the character is not stuck but in the
    // air, so it is left to fall.
    if (groundFar && !ceilingNear) return;
    const zVEC3 forward = GetAtVectorWorld();
    PlaceClean(this, pos + zVEC3(0, lift, 0), true);
    FinishClean(this, forward, 3000);
}

zVEC3 oCNpc::GetVecNormalFromBBox(zCVob* vob, const zVEC3& pos) {
    if (!vob) return zVEC3(0, 0, 0);
    const zTBBox3D& b = vob->GetBBox3DWorld();
    // front, back, left, right: two horizontal corners each
    const zVEC3 sides[4][2] = {{zVEC3(b.mins.x, 0, b.maxs.z), zVEC3(b.maxs.x, 0, b.maxs.z)},
                               {zVEC3(b.maxs.x, 0, b.mins.z), zVEC3(b.mins.x, 0, b.mins.z)},
                               {zVEC3(b.mins.x, 0, b.mins.z), zVEC3(b.mins.x, 0, b.maxs.z)},
                               {zVEC3(b.maxs.x, 0, b.maxs.z), zVEC3(b.maxs.x, 0, b.mins.z)}};
    const char* names[4] = {"U:RBT: Front side", "U:RBT: Back side", "U:RBT: Left side", "U:RBT: Right side"};
    auto d2 = [&](const zVEC3& c) {
        const float dx = c.x - pos.x, dz = c.z - pos.z;
        return dx * dx + dz * dz;
    };
    // The side whose two corners have the smallest sum of squared distances is nearest. For a box
    // from -100 to 100 and a point at x 0, z 300, the front gives 100000, left and right 220000,
    // the back 340000. On a tie the earlier side stays.
    int best = 0;
    float bestSum = FLT_MAX;
    for (int i = 0; i < 4; ++i) {
        const float sum = d2(sides[i][0]) + d2(sides[i][1]);
        if (sum < bestSum) bestSum = sum, best = i;
    }
    zERR_MESSAGE(9, 0, zSTRING(names[best]));
    // The corners are listed in such an order that this cross product points out of the box: the
    // front edge runs along +x and gives a normal along +z.
    zVEC3 n = (sides[best][1] - sides[best][0]) ^ zVEC3(0, 1, 0);
    n.NormalizeApprox();
    return n;
}

// ---- fleeing ---------------------------------------------------------------------------------------

namespace {
zCWayNet* WayNetOf(oCNpc* npc) {
    zCWorld* world = npc->GetHomeWorld();
    return world ? world->GetWayNet() : nullptr;
}
} // namespace

// Prefers a route to a waypoint away from the enemy and runs straight only if none is found.
// Nothing happens without an enemy in free sight. A flight by route leaves fleeStarted at 0, so
// the next call chooses again.
void oCNpc::Fleeing() {
    if (!enemy || !FreeLineOfSight(enemy)) return;
    const zVEC3 own = GetPositionWorld();
    if (!fleeStarted) {
        // Points away from the enemy at twice its distance: an enemy 300 units off at +x gives
        // -600.
        fleeVector = (enemy->GetPositionWorld() - own) * -2.0f;
        if (zCWayNet* net = WayNetOf(this)) {
            for (int i = 1; i <= 4; ++i) {
                // both lookups take the point the flight aims at, so the second is the other
                // waypoint near it
                const zVEC3 aim = own + fleeVector;
                zCWaypoint* wp = net->GetNearestWaypoint(aim);
                if (!wp || wp == fleeWaypoint) {
                    zCWaypoint* second = net->GetSecNearestWaypoint(aim);
                    // Both waypoints near the aim are ruled out when the second is the current
                    // goal, so that flight is kept and no new order is sent.
                    if (second && second == fleeWaypoint) return;
                    wp = second;
                }
                if (wp) {
                    fleeWaypoint = wp;
                    if (zCEventManager* em = GetEM()) em->OnMessage(new oCMsgMovement(oCMsgMovement::EV_GOROUTE, wp->GetName()), this);
                    return;
                }
                // Without a waypoint the aim changes sides and moves closer: -600 becomes 300,
                // then -100, then 25.
                fleeVector = -fleeVector / static_cast<float>(i + 1);
            }
        }
        // The search has changed the vector, so it is computed again before the straight flight
        // starts.
        fleeVector = (enemy->GetPositionWorld() - own) * -2.0f;
        fleeWaypoint = nullptr;
        fleeReached = 0;
        fleeStarted = 1;
        fleeTarget = own + fleeVector;
        RbtUpdate(fleeTarget, nullptr);
        return;
    }
    // The call after arrival only clears the marks; the one after that plans a new flight if the
    // enemy is still in sight.
    if (fleeReached) {
        fleeStarted = fleeReached = 0;
        return;
    }
    if (own == fleeTarget) {
        fleeReached = 1;
        return;
    }
    rbt.targetReached = 0;
    rbt.standAtEnd = 1;
    rbt.finished = fleeReached ? 1 : 0;
    rbt.maxTargetDist2 = 10000;
    RobustTrace();
}

// The controller's steps, strafes and jumps: forward and back with the free-space test, the
// strafe transitions, the forward jump from a run or the stand, the three ledge classes of the
// jump up and the climb out of the water.

#include "engine/model/zModelInstance.h"
#include "engine/world/spatial/zCollisionObjectChar.h"
#include "engine/world/zVob.h"
#include "engine/world/zWorld.h"
#include "game/npc/control/oAniCtrl_Human.h"
#include "game/npc/oNpc.h"

#include <algorithm>
#include <cmath>

namespace {

// Turns step, strafe and jump requests into animation starts, along with the body state, wall
// sliding and collision flags that go with them. The forward and backward steps test for free
// space or a forced halt first and fall back to _Stand. Jumps probe the world ahead and choose an
// animation by how high a detected ledge lies above the feet. Climbing out of water hands the
// controller back to run mode and the normal action mode.
constexpr int kBsWalk = 1;
constexpr int kBsJump = 8;

const zCCollObjectCharacter* CharColl(const zCVob* vob) {
    return vob ? dynamic_cast<const zCCollObjectCharacter*>(vob->GetCollisionObject()) : nullptr;
}

} // namespace

void oCAniCtrl_Human::StrafeLeft() {
    if (actionMode == ANI_ACTION_SWIM || !model) return;
    model->FadeOutAnisLayerRange(kLayerTurn, kLayerTurn);
    StartAni(_t_strafel);
    if (aiNpc) aiNpc->SetBodyState(kBsWalk);
}

void oCAniCtrl_Human::StrafeRight() {
    if (actionMode == ANI_ACTION_SWIM || !model) return;
    model->FadeOutAnisLayerRange(kLayerTurn, kLayerTurn);
    StartAni(_t_strafer);
    if (aiNpc) aiNpc->SetBodyState(kBsWalk);
}

void oCAniCtrl_Human::PC_GoForward() {
    // Free space is tested only from a stand; a character already moving is stopped here by a
    // forced halt alone.
    if ((IsStanding() && !CheckEnoughSpaceMoveForward(0)) ||
        CheckForceModelHalt(static_cast<zCModelAni*>(nullptr))) {
        _Stand();
        return;
    }
    wallSliding = 1;
    _Forward();
}

void oCAniCtrl_Human::PC_GoBackward() {
    if (!CheckEnoughSpaceMoveBackward(0) || CheckForceModelHalt(static_cast<zCModelAni*>(nullptr))) {
        _Stand();
        return;
    }
    wallSliding = 1;
    _Backward();
}

void oCAniCtrl_Human::PC_JumpForward() {
    if (!model) return;
    if (IsActive(_s_walkl) && walkMode == ANI_WALKMODE_RUN) {
        const zVEC3 ahead = vob->GetAtVectorWorld() * 400;
        // slideAngle is in radians and lifts the far end of the ray, so rising ground ahead is
        // less likely to count as an obstacle. At 0.5 the end rises by 400 * 0.48, about 192.
        const zVEC3 ray(ahead.x, ahead.y + 400 * std::sin(slideAngle), ahead.z);
        if (world && world->TraceRayNearestHit(position, ray, vob, 2)) {
            jumpSpecial = 0;
            return;
        }
        const int foot = GetFootPos();
        // The take-off needs a planted foot. When GetFootPos gives 0, ani stays -1, nothing starts
        // and jumpSpecial keeps its value; it is cleared only once a jump has really started.
        const int ani = foot == 1 ? _t_runl_2_jump : foot == 2 ? _t_runr_2_jump : -1;
        if (ani > 0 && StartAni(ani)) {
            wallSliding = 0;
            jumpSpecial = 0;
            if (aiNpc) aiNpc->SetBodyState(kBsJump);
        }
    } else if (IsActive(_s_walk)) {
        JumpForward();
        if (aiNpc) aiNpc->SetBodyState(kBsJump);
        jumpSpecial = 0;
    }
}

int oCAniCtrl_Human::CanJump(int kind) {
    const int ids[] = {t_stand_2_jump, t_stand_2_jumpuplow, t_stand_2_jumpupmid, t_stand_2_jumpup};
    // The range test must come before the lookup, since kind indexes ids directly.
    return kind >= 0 && kind < 4 && GetAni(ids[kind]) ? 1 : 0;
}

int oCAniCtrl_Human::CanJumpLedge() {
    if (!model) return 0;
    if (model->IsStateActive(GetAni(s_jumpup)) || IsActive(t_stand_2_jumpup) || IsActive(s_jumpupmid) ||
        IsActive(s_jumpuplow))
        return 0;
    zVEC3 ledge;
    if (!DetectClimbUpLedge(ledge, 1)) return 0;
    const float d = ledge.y - feetY;
    // Classes run from the highest down, so the first match wins. With limits of, say, 50, 100 and
    // 200 for step, low and mid, a ledge 150 above the feet gives 2, and one at 50 or less gives
    // 0.
    return d > jumpMidMaxHeight ? 3 : d > jumpLowMaxHeight ? 2 : d > stepHeight ? 1 : 0;
}

int oCAniCtrl_Human::JumpForward() {
    if (!model || !vob) return 0;
    wallSliding = 0;
    // Called for its ledge search; the class it returns is dropped and the height is worked out
    // again below from the stored ledge.
    CanJumpLedge();
    vob->SetCollDetStat(1);
    auto start = [this](int ani, int result) {
        StartAni(ani);
        if (aiNpc) aiNpc->SetBodyState(kBsJump);
        return result;
    };
    if (GetFoundLedge()) {
        const zTLedgeInfo* info = GetLedgeInfo();
        const float d = (info ? info->ledgePoint.y : feetY) - feetY;
        if (d > jumpMidMaxHeight) return start(t_stand_2_jumpup, 3);
        if (d > jumpLowMaxHeight) return start(t_stand_2_jumpupmid, 2);
        if (d > stepHeight) return start(t_stand_2_jumpuplow, 1);
        // A ledge no higher than a step needs no climbing, so it is forgotten before the plain
        // forward jump starts.
        ClearFoundLedge();
        return start(t_stand_2_jump, 4);
    }
    const zVEC3 ahead = vob->GetAtVectorWorld() * 150;
    const zVEC3 ray(ahead.x, ahead.y + 150 * std::sin(slideAngle), ahead.z);
    const bool hit = world && world->TraceRayNearestHit(position, ray, vob, 2);
    const zCCollObjectCharacter* coll = CharColl(vob);
    const bool wading = waterLevel == 1 && coll && coll->GetSpatialState().waterY > feetY;
    if (hit || wading) {
        // Without a character collision object the head room counts as unlimited, so the jump up
        // is not refused. A return of 0 means no animation was started, but wallSliding and static
        // collision have already been changed.
        const float headRoom = coll ? coll->GetSpatialState().ceilY - headY : FLT_MAX;
        if (headRoom < jumpUpMinCeiling) return 0;
        return start(t_stand_2_jumpup, 3);
    }
    return start(t_stand_2_jump, 4);
}

int oCAniCtrl_Human::Swim_CanClimbLedge() {
    zVEC3 ledge;
    // The height is measured from the head and without sign, so a ledge slightly below the head
    // qualifies as well as one above it. The ledge is read only after detection succeeded.
    return DetectClimbUpLedge(ledge, 0) && std::fabs(ledge.y - headY) < swimClimbOutMaxHeight ? 1 : 0;
}

void oCAniCtrl_Human::Swim_ClimbLedge() {
    if (!Swim_CanClimbLedge()) return;
    AlignModelToLedge(zSTRING("T_SWIM_2_HANG"));
    walkMode = ANI_WALKMODE_RUN;
    SetWalkMode(ANI_WALKMODE_RUN);
    // Leaving the water mode also clears wallSliding and restores surfaceAlign from
    // surfaceAlignMode.
    SetActionMode(ANI_ACTION_NORMAL);
}

int oCAniCtrl_Human::CanWalkOnPoly(const zVEC3& normal) const {
    // The clamp keeps acos from returning NaN when rounding pushes normal.y past 1. A flat floor
    // gives angle 0 and passes; a normal pointing straight down gives pi and passes too, while
    // steep faces between the two limits fail.
    const float a = std::acos(std::clamp(normal.y, -1.0f, 1.0f));
    return a <= slideAngle || a >= 3.14159265f ? 1 : 0;
}

// The controller's glue between its animations and the movement controller's physics: the jump
// up with its impulse, hanging and climbing onto ledges, the forward jump, drops, real falls and
// their landings (with fall damage) or dives, the feet and hand lerps, the chasm test and the
// two queries without callers.

#include "engine/base/zTimer.h"
#include "engine/model/zModel.h"
#include "engine/model/zModelInstance.h"
#include "engine/world/spatial/zCollisionObjectChar.h"
#include "engine/world/spatial/zRigidBody.h"
#include "engine/world/zVob.h"
#include "engine/world/zWorld.h"
#include "game/npc/control/oAniCtrl_Human.h"
#include "game/npc/oNpc.h"

#include <algorithm>
#include <cmath>

namespace {

// These numbers go to and come from the character as body states, so they have to match its
// numbering.
constexpr int kBsFall = 10;
constexpr int kBsLie = 12;
constexpr int kBsItemInteract = 14;
constexpr int kBsMobInteract = 15;
constexpr int kBsMobInteractInterrupt = 16;
// how far in front of the ledge point the hands grip
constexpr float kHandInset = 5;

// All three heights stay 0 when the object has no character collision object. Callers then compare
// with height 0 in the world, not with a missing value.
struct tHeights {
    float floorY = 0, waterY = 0, ceilY = 0;
};

tHeights Heights(const zCVob* vob) {
    tHeights h;
    const auto* coll = vob ? dynamic_cast<const zCCollObjectCharacter*>(vob->GetCollisionObject()) : nullptr;
    if (coll) {
        const auto& s = coll->GetSpatialState();
        h.floorY = s.floorY;
        h.waterY = s.waterY;
        h.ceilY = s.ceilY;
    }
    return h;
}

} // namespace

void oCAniCtrl_Human::StartUp(zCVob* host) {
    Begin(host);
}

// ---- the per-frame checks ------------------------------------------------------------------------

void oCAniCtrl_Human::CheckSpecialStates() {
    if (!model || !vob) return;
    // Taken once for the whole call. Moves made below do not update it; CheckFallStates takes its
    // own.
    const tHeights h = Heights(vob);
    auto byName = [this](const char* name) { return model->IsAnimationActive(zSTRING(name)) != 0; };
    const zTLedgeInfo* ledge = GetFoundLedge() ? GetLedgeInfo() : nullptr;

    // 1. the jump up
    if (model->IsStateActive(GetAni(s_jumpup))) {
        zCRigidBody* body = vob->GetRigidBody();
        // Physics still off marks the first frame of the jump, so the impulse is given once. Later
        // frames go to the branch that watches the speed.
        if (!vob->GetPhysicsEnabled()) {
            SetPhysicsEnabled(1);
            wallSliding = 0;
            zVEC3 impulse(0, jumpUpForce, 0);
            if (ledge) {
                // Rising by h needs a speed of sqrt(2 * 981 * h), and 1962 is twice 981. For a
                // ledge 200 higher that is about 626, times the mass. The impulse is lowered to
                // this value but not raised above jumpUpForce.
                const float need =
                    body->mass * std::sqrt(std::fabs((ledge->ledgePoint.y - position.y) * 1962));
                if (need < impulse.y) impulse.y = need;
                zVEC3 to = ledge->ledgePoint - position;
                if (to.Length() > 0) {
                    to.Normalize();
                    // The upward force is projected on the direction to the ledge, and only its
                    // sideways parts are used. With a direction of (0.6, 0.8, 0) and a force of
                    // 1000 the product is 800, so x gets 480.
                    const zVEC3 along = to * (zVEC3(0, jumpUpForce, 0) * to);
                    impulse.x = along.x;
                    impulse.z = along.z;
                }
                // The height is taken out so that he turns without tilting. A normal that points
                // straight up leaves no direction, and the heading stays as it is.
                zVEC3 face = ledge->ledgeNormal;
                face.y = 0;
                if (face.Length() > 0) {
                    face.Normalize();
                    vob->SetHeadingAtWorld(face);
                }
            }
            body->ApplyImpulseCM(impulse);
        } else {
            const zVEC3 v = body->GetVelocity();
            if (v.y < 0) StartAni(t_jumpup_2_falldn);
            // On the way up the feet may be a little below the floor height without ending the
            // jump. With the floor at 100 a rising hero lands only at 80 or lower, a falling one
            // already at 100.
            if ((feetY <= h.floorY && v.y < 0) || feetY <= h.floorY - 20) {
                model->StartAni(zSTRING("T_JUMPUP_2_FALLDN"));
                SetPhysicsEnabled(0);
                wallSliding = 1;
                AlignToFloor(h.floorY);
                vob->ResetXZRotationsWorld();
            } else {
                if (v.y > 0 && headY > h.ceilY) {
                    // The head has hit the ceiling. He is stopped and moved down by the overlap
                    // plus 4: a head at 205 under a ceiling at 200 moves by 9.
                    body->StopTranslation();
                    vob->MoveLocal(0, -((headY - h.ceilY) + 4), 0);
                }
                if (ledge) {
                    const zVEC3 point = ledge->ledgePoint, normal = ledge->ledgeNormal;
                    // During the rise the body is only turned towards the ledge, softly and
                    // without forces, so the flight is not disturbed.
                    RelaxHandToTarget(point, normal, 0, 0.5f);
                    if (headY > point.y) {
                        model->StartAni(zSTRING("T_JUMPUP_2_HANG"), 2);
                        body->SetVelocity(zVEC3(0, 0, 0));
                        // Physics stays on for the hang, because the hands are held at the ledge
                        // by forces.
                        SetPhysicsEnabled(1);
                    }
                }
            }
        }
    }
    ledge = GetFoundLedge() ? GetLedgeInfo() : nullptr;
    // 2. hanging
    if (ledge && (IsActive(s_hang) || byName("T_JUMPUP_2_HANG"))) {
        const zVEC3 point = ledge->ledgePoint, normal = ledge->ledgeNormal;
        RelaxHandToTarget(point, normal, 1, 4.0f);
    }
    ledge = GetFoundLedge() ? GetLedgeInfo() : nullptr;
    // 3. climbing up from the hang
    if (ledge && IsActive(t_hang_2_stand))
        LerpFeetToTarget(t_hang_2_stand, t_hang_2_stand,
                         ledge->ledgePoint + ledge->ledgeCont * ledge->maxMoveForward);

    // 4. the start of a forward jump
    const int wm = aiNpc ? aiNpc->GetWeaponMode() : 0;
    // The run jumps have one animation for each weapon mode. Without a character mode 0 is used.
    if (IsActive(t_stand_2_jump) || IsActive(t_runl_2_jump[wm]) || IsActive(t_runr_2_jump[wm])) {
        bool raised = false;
        const float above = feetY - h.floorY;
        if (above < 0) {
            const zVEC3 p = vob->GetPositionWorld();
            // Feet under the floor are lifted onto it: at 95 over a floor at 100 he goes up by 5.
            vob->SetPositionWorld(zVEC3(p.x, p.y - above, p.z));
            raised = true;
        }
        if (waterLevel == 2 && feetY < h.waterY) {
            StartPhysicsWithVel();
            model->StartAni(zSTRING("T_JUMP_2_FALLDN"));
        } else if (IsActive(t_stand_2_jump) && raised) {
            // Touching the floor counts as a landing only late in the animation and with downward
            // speed, so the take-off itself does not end the jump.
            if (velocity.y < 0 && model->GetProgressPercent(t_stand_2_jump) > 0.7f)
                LandAndStartAni(GetAni(t_jump_2_stand));
            vob->SetPositionWorld(position);
        } else if (raised) {
            vob->SetPositionWorld(position);
        }
    }

    // 5. and 6. the middle and low climbs
    auto climb = [&](int start, int loop, int end, bool endByState) {
        const zTLedgeInfo* l = GetFoundLedge() ? GetLedgeInfo() : nullptr;
        if (IsActive(start)) {
            // Collision with the static world goes off while he starts, or the edge he climbs over
            // would stop him.
            SetCDStat(0);
        } else if (IsActive(loop) && l) {
            // While the loop runs the feet go to the ledge point itself. The end animation further
            // down carries them on past the edge.
            LerpFeetToTarget(loop, end, l->ledgePoint);
        } else if (endByState ? IsStateAniActive(end) : model->IsStateActive(GetAni(end))) {
            l = GetFoundLedge() ? GetLedgeInfo() : nullptr;
            if (l) LerpFeetToTarget(end, end, l->ledgePoint + l->ledgeCont * l->maxMoveForward);
            if (IsActive(end) && _s_walk != -1) SetNextAni(end, _s_walk);
        }
    };
    // Both climbs share these steps. They differ in their animations and in how the end animation
    // is recognised.
    climb(t_stand_2_jumpupmid, s_jumpupmid, t_jumpupmid_2_stand, false);
    climb(t_stand_2_jumpuplow, s_jumpuplow, t_jumpuplow_2_stand, true);

    // 7. the forward jump in the air
    bool fallChecks = true;
    if (IsActive(s_jump) && model->isFlying) {
        // A forward jump becomes a fall after 350 units of drop. Until then the fall checks are
        // left out, so that they do not cut the jump short.
        if (fallDistY >= 350) StartAni(s_falldn);
        fallChecks = false;
    }
    if (fallChecks) CheckFallStates();

    // 8. the root node is not smoothed while the character handles items or objects
    if (aiNpc && !aiNpc->IsAniMessageRunning()) {
        // While an animation message runs, smoothRootNode keeps its last value.
        const int bs = aiNpc->GetBodyState();
        model->smoothRootNode =
            bs == kBsItemInteract || bs == kBsMobInteract || bs == kBsMobInteractInterrupt ? 0 : 1;
    }
}

// Works in two stages. s_falldn is the short fall, which can still end on the feet; s_fall and
// s_fallb are the long one, which ends lying down with damage. Water can end either stage in a
// dive.
void oCAniCtrl_Human::CheckFallStates() {
    if (!model || !vob) return;
    const tHeights h = Heights(vob);
    if (!model->isFlying) {
        // Standing in deep water without swimming or diving starts a fall, so that the water tests
        // below can take over in a later call.
        if (waterLevel == 2 && h.waterY > feetY && actionMode != ANI_ACTION_SWIM &&
            actionMode != ANI_ACTION_DIVE) {
            vob->SetPhysicsEnabled(1);
            vob->GetRigidBody()->SetGravityEnabled(1);
            StartFallDownAni();
        }
        return;
    }
    const float above = feetY - h.floorY;
    if (IsStateAniActive(s_falldn)) {
        if (aiNpc) aiNpc->SetBodyState(kBsFall);
        if (waterLevel == 2 && feetY < h.waterY) {
            // The dive waits until the head is under too. Until then he goes on falling, and the
            // floor tests are left out.
            if (headY < h.waterY) {
                SetPhysicsEnabled(0);
                model->StartAni(zSTRING("T_FALLDN_2_DIVE"));
                SetWalkMode(ANI_WALKMODE_DIVE);
                SetActionMode(ANI_ACTION_DIVE);
            }
            return;
        }
        if (above < 10) {
            // In shallow water the wading modes are set before the landing.
            if (waterLevel == 1 && feetY < h.waterY) {
                SetWalkMode(ANI_WALKMODE_WATER);
                SetActionMode(ANI_ACTION_WADE);
            }
            LandAndStartAni(zSTRING("T_FALLDN_2_STAND"));
            const int land = model->GetAniIDFromAniName(zSTRING("T_FALLDN_2_STAND"));
            if (land >= 0 && IsActive(land) && _s_walk != -1) SetNextAni(land, _s_walk);
            return;
        }
        if (fallDistY >= 200 && world && aiNpc) {
            const zVEC3 from(vob->GetPositionWorld().x, feetY, vob->GetPositionWorld().z);
            // The first 200 units have already been fallen, so the ray covers only the rest: with
            // a height of 800 it reaches 600 down. The long fall starts only if nothing is hit
            // within that distance.
            const float depth = aiNpc->GetFallDownHeight() - 200;
            if (!world->TraceRayNearestHit(from, zVEC3(0, -depth, 0), vob, 2)) {
                // Speed along the facing direction chooses the forward fall, speed against it the
                // backward one. Exactly 0 counts as forward.
                const bool forward = velocity * vob->GetAtVectorWorld() >= 0;
                const zSTRING name(forward ? "T_FALLDN_2_FALL" : "T_FALLDN_2_FALLB");
                const int id = model->GetAniIDFromAniName(name);
                // A model without this animation stays in the short fall.
                if (id < 0) return;
                if (zCModelAni* ani = model->GetAniFromAniID(id)) {
                    ani->SetFlags(zSTRING("MF"));
                    model->StartAni(ani);
                }
            }
        }
        return;
    }
    const bool fall = IsStateAniActive(s_fall), fallb = !fall && IsStateAniActive(s_fallb);
    if (!fall && !fallb) return;
    // This returns before the impact below, so a long fall into deep water does no damage here.
    if (waterLevel == 2 && feetY < h.waterY && headY < h.waterY) {
        SetPhysicsEnabled(0);
        model->StartAni(zSTRING(fall ? "T_FALL_2_DIVE" : "T_FALLB_2_DIVE"));
        SetWalkMode(ANI_WALKMODE_DIVE);
        SetActionMode(ANI_ACTION_DIVE);
        return;
    }
    if (above < 10) {
        model->StartAni(zSTRING(fall ? "T_FALL_2_FALLEN" : "T_FALLB_2_FALLENB"));
        if (aiNpc) {
            aiNpc->SetBodyState(kBsLie);
            // The damage depends on the distance fallen. The impact animation replaces the fall
            // animation, which keeps this from being counted again in the next frame.
            aiNpc->CreateFallDamage(fallDistY);
            aiNpc->SetCollDetStat(1);
            aiNpc->SetCollDetDyn(1);
        }
    }
}

void oCAniCtrl_Human::StartFallDownAni() {
    if (!model) return;
    const tHeights h = Heights(vob);
    // Someone swimming or wading in shallow water is not made to fall.
    if (waterLevel == 1 && feetY < h.waterY &&
        (actionMode == ANI_ACTION_SWIM || actionMode == ANI_ACTION_WADE))
        return;
    if (aiNpc && aiNpc->IsUnconscious()) return;
    // A landing or a death that is already playing must not be replaced by the fall.
    for (const char* name : {"T_FALLDN_2_STAND", "T_DEAD", "T_DEADB", "S_DEAD", "S_DEADB"})
        if (model->IsAnimationActive(zSTRING(name))) return;
    model->StartAni(zSTRING("S_FALLDN"));
}

void oCAniCtrl_Human::CheckJump() {
    if (!model || !vob || !IsActive(s_jump)) return;
    const tHeights h = Heights(vob);
    if (waterLevel == 2 && feetY < h.waterY) {
        StartPhysicsWithVel();
        model->StartAni(zSTRING("T_JUMP_2_FALLDN"));
    } else if (feetY - h.floorY <= 0) {
        LandAndStartAni(GetAni(t_jump_2_stand));
        // The follow-up is set only if the landing animation really started.
        if (IsActive(t_jump_2_stand)) SetNextAni(t_jump_2_stand, _s_walk);
    } else if (!vob->GetPhysicsEnabled()) {
        vob->SetPhysicsEnabled(1);
        vob->GetRigidBody()->SetVelocity(velocity);
    }
}

void oCAniCtrl_Human::HackNPCToSwim() {
    if (!model || !vob || !world) return;
    const tHeights h = Heights(vob);
    // Walking with the feet under water and the head above it lifts him by 50 first. This lift
    // stays even if the ray below finds nothing.
    if (feetY < h.waterY && headY > h.waterY &&
        (model->IsAnimationActive(zSTRING("S_RUN")) || model->IsAnimationActive(zSTRING("S_RUNL")) ||
         model->IsAnimationActive(zSTRING("S_WALKL"))))
        vob->Move(0, 50, 0);
    // The ray looks straight up from the body. Without a hit he is neither moved to a surface nor
    // put into swimming.
    if (!world->TraceRayNearestHit(vob->GetPositionWorld(), zVEC3(0, 100000, 0), vob, 0xa21)) return;
    const zVEC3 hit = world->traceRayReport.hitPoint;
    // Both settings are kept and put back after the move. With collision on, the jump to the hit
    // point could be stopped on the way.
    const int stat = vob->GetCollDetStat(), dyn = vob->GetCollDetDyn();
    vob->SetCollDetStat(0);
    vob->SetCollDetDyn(0);
    vob->SetPositionWorld(hit + zVEC3(0, 5, 0));
    for (const char* name : {"S_FALL", "S_FALLB", "S_FALLEN", "S_FALLENB", "S_FALLDN"})
        model->StopAni(model->GetAniFromAniName(zSTRING(name)));
    model->StartAni(zSTRING("T_DIVEF_2_SWIM"));
    vob->SetCollDetStat(stat);
    vob->SetCollDetDyn(dyn);
    SetWalkMode(ANI_WALKMODE_SWIM);
    SetActionMode(ANI_ACTION_SWIM);
}

// ---- feet and hands ------------------------------------------------------------------------------

void oCAniCtrl_Human::LerpFeetToTarget(int curAniID, int finalAniID, const zVEC3& target) {
    if (!model || !vob) return;
    // Physics must be off, or gravity would work against the steps made here.
    if (vob->GetPhysicsEnabled()) SetPhysicsEnabled(0);
    zCModelAni* a = GetAni(curAniID);
    zCModelAni* b = GetAni(finalAniID);
    if (!a) return;
    if (!b) b = a;
    const float p = model->GetProgressPercent(curAniID);
    zVEC3 end = b->numFrames > 0 ? b->GetTrans(b->numFrames - 1, 0) : zVEC3(0, 0, 0);
    end = zVEC3(end.x * model->modelScale.x, end.y * model->modelScale.y, end.z * model->modelScale.z);
    const zVEC3 now = model->GetAniTransLerp(a, p, 0);
    // The movement that the animations will still make by themselves, turned into world
    // directions.
    const zVEC3 remaining = vob->GetTrafoObjToWorld().Rotate(end - now);
    const float bottom = model->GetBBox3D().mins.y;
    const zVEC3 goal = target - zVEC3(position.x, position.y + bottom - 20, position.z);
    // Only the gap that the animation leaves is covered here. If the target is 100 away and the
    // animation still brings 60, this is 40.
    const zVEC3 move = goal - remaining;
    auto ms = [](const zCModelAni* ani) {
        return ani->fpsRate > 0 ? ani->numFrames / ani->fpsRate * 1000 : 0.0f;
    };
    // The time left is the rest of the current animation plus the whole final one, in
    // milliseconds. An animation without a frame rate counts as 0.
    float t = ms(a) * (1 - p);
    if (b != a) t += ms(b);
    const float frame = ztimer.GetFrameTimeF();
    if (t > frame) {
        // Each frame covers its share of the remaining time. With 40 to go, 200 left and a frame
        // of 20 the step is 4; the next frame has 36 and 180, again 4, so the speed stays even.
        const zVEC3 step = move * (frame / t);
        vob->Move(step.x, step.y, step.z);
    } else {
        vob->Move(move.x, move.y, move.z);
        // The ledge is given up only at the end of the final animation. After the first of two it
        // is still needed.
        if (a == b) {
            wallSliding = 1;
            ClearFoundLedge();
        }
    }
    if (GetFoundLedge())
        if (const zTLedgeInfo* info = GetLedgeInfo()) vob->SetHeadingAtWorld(info->ledgeNormal);
    vob->ResetXZRotationsWorld();
}

// Draws the hands towards the ledge a little in each frame. Without applyForces the body is only
// turned; with it the body is also moved, slowed and held up by a force.
void oCAniCtrl_Human::RelaxHandToTarget(const zVEC3& ledgePoint, const zVEC3& ledgeNormal, int applyForces,
                                        float stiffness) {
    if (!vob) return;
    wallSliding = 0;
    const zVEC3 at = vob->GetAtVectorWorld();
    const zVEC3 target = ledgePoint - at * kHandInset;
    stiffness = std::min(stiffness, 10.0f);
    // The share per frame grows with time and stiffness: 20 at stiffness 4 gives 0.08. The limit
    // of 0.2 keeps a long frame from overshooting.
    const float k = std::min(ztimer.GetFrameTimeF() * stiffness * 0.001f, 0.2f);
    zVEC3 n = ledgeNormal;
    if (n.y > 0) n.y = 0;
    zVEC3 pos = vob->GetPositionWorld();
    zVEC3 hands = GetHandPositionWorld();
    zVEC3 dh = hands - pos, dt = target - pos;
    const float dist = dt.Length();
    if (dh.Length() > 0) dh.Normalize();
    if (dist > 0) dt.Normalize();
    // Too far from the ledge to hold on: at a jump height of 200 the grip is lost beyond 300.
    if (1.5f * GetJumpUpHeight() < dist && model) StartAni(t_jumpup_2_falldn);
    // The cross product gives the axis that turns the hands to the target, and its length is the
    // sine of the angle between them. The added y part turns him to face the wall.
    zVEC3 axis = (dh ^ dt) + zVEC3(0, 0.3f * (at ^ n).y, 0);
    const float len = axis.Length();
    if (len > 0) {
        axis.Normalize();
        // With k at 0.2 the first factor is 0.5, with 0.08 about 0.29, so the turn slows down near
        // the target. 57.29578 changes radians to degrees.
        vob->RotateWorld(axis, (1 - 1 / (5 * k + 1)) * len * 57.29578f * 0.5f);
    }
    if (!applyForces) return;
    // Ending and reopening the movement makes the rotation take effect, so the hand position read
    // next is the turned one.
    vob->EndMovement();
    vob->BeginMovement();
    hands = GetHandPositionWorld();
    if (!vob->GetPhysicsEnabled()) SetPhysicsEnabled(1);
    zCRigidBody* body = vob->GetRigidBody();
    const zVEC3 v = vob->GetVelocity();
    // Speed along the line to the ledge is removed, and the sideways swing is only damped, so he
    // can swing to rest.
    const zVEC3 damped = (v - dt * (v * dt)) * (1 / (1 + k));
    body->SetVelocity(damped);
    const zVEC3 d = target - hands;
    const zVEC3 along = dt * (d * dt);
    zVEC3 side = d - along;
    // The error along the line is corrected in full, the sideways one in part. A side error of 10
    // with k at 0.08 gives 1 - 1 / 1.8, so about 4.4 is moved.
    side = side * (1 - 1 / (side.Length2() * k * 0.1f + 1));
    const zVEC3 shift = along + side;
    vob->Move(shift.x, shift.y, shift.z);
    pos += shift;
    zVEC3 force(0, 0, 0);
    // If the target is straight above, this comes to 2 * 981 - 981 = 981 upwards, which just
    // balances gravity.
    if (body->GetGravityEnabled()) force += dt * (2 * 981 * dt.y) - zVEC3(0, 981, 0);
    if (world && world->TraceRayNearestHit(pos, at * 40, vob, 0)) {
        const float hdist = (world->traceRayReport.hitPoint - pos).Length();
        // The ray is 40 long, so the distance less 45 is negative for each hit, and the force
        // pushes him away from the wall. The next two lines damp it and remove its part along the
        // line to the ledge.
        zVEC3 w = at * (hdist - 40 - kHandInset);
        w -= at * (0.2f * (damped * at));
        w -= dt * (w * dt);
        force += w * (stiffness * 10);
    }
    body->ApplyForce(force * body->mass, hands);
}

// depth works both ways: it comes in as the search depth below the feet and goes out as the drop
// that was found. Returns 1 for a drop of more than 50 or for ground steeper than slideAngle.
int oCAniCtrl_Human::DetectChasm(const zVEC3& start, const zVEC3& dir, float& depth, zVEC3& normal) {
    if (!world) return depth > 50 ? 1 : 0;
    const zVEC3 flat(dir.x, 0, dir.z);
    // Something stands in the way ahead, so he cannot walk over an edge there.
    if (world->TraceRayFirstHit(start, flat, vob, 0x20)) return 0;
    const zVEC3 from = start + flat;
    // If nothing is hit, depth keeps the value it came in with. A search of 500 that finds no
    // ground therefore counts as a chasm.
    if (world->TraceRayNearestHit(from, zVEC3(0, -(start.y - feetY + depth), 0), vob, 0xa0)) {
        const zTTraceRayReport& r = world->traceRayReport;
        depth = feetY - r.hitPoint.y;
        normal = r.hitNormal;
        // Rounding can push the value just past 1, where acos gives no number, so it is cut to the
        // valid range first.
        const float a = std::acos(std::clamp(normal.y, -1.0f, 1.0f));
        if (a < 3.14159265f && a > slideAngle) return 1;
    }
    return depth > 50 ? 1 : 0;
}

// Returns 1 while he is hanging, fallen, dead, sitting or lying. The transitions between sitting
// and lying are listed as well, so the answer does not drop to 0 between two poses. Without a
// model it is 0.
int oCAniCtrl_Human::IsInCriticalAni() {
    if (!model) return 0;
    auto byName = [this](const char* name) { return model->IsAnimationActive(zSTRING(name)) != 0; };
    if (byName("S_HANG") || byName("T_HANG_2_STAND") || byName("T_STAND_2_HANG")) return 1;
    for (int id : {s_fallen, s_fallenb, s_dead, s_deadb})
        if (IsActive(id)) return 1;
    for (const char* name :
         {"T_STAND_2_SITB", "S_SITB", "T_SITB_2_STAND", "T_SITB_2_LIEB", "S_LIEB", "T_LIEB_2_SITB",
          "T_STAND_2_SITF", "S_SITF", "T_SITF_2_STAND", "T_SITF_2_LIEF", "S_LIEF", "T_LIEF_2_SITF"})
        if (byName(name)) return 1;
    return 0;
}

// The movement controller on the ground: falling and landing, sliding and being thrown off
// slopes, bumping while airborne, buoyancy, surface alignment, auto roll and the diver's pitch.
#include "engine/model/zAIPlayer.h"

#include "engine/base/zRandom.h"
#include "engine/base/zTimer.h"
#include "engine/math/zPolygon.h"
#include "engine/model/zModelInstance.h"
#include "engine/world/spatial/zCollisionObjectChar.h"
#include "engine/world/spatial/zRigidBody.h"
#include "engine/world/zVob.h"
#include "engine/world/zWorld.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr float kPi = 3.14159265358979f;
constexpr float kRad2Deg = 180.0f / kPi;
constexpr int kAlignFlags = 0x8A1;

// Rounding can push the cosine of unit vectors just past 1, where acos would return NaN.
float AcosClamped(float c) {
    return std::acos(std::clamp(c, -1.0f, 1.0f));
}
} // namespace

// The angle is the arc cosine of the normal's y: 1 is level, 0.5 is about 1.05 radians or 60
// degrees. A missing floor also reports angle 0, so only the zero normal tells it from level
// ground.
void zCAIPlayer::GetFloorNormalAngle(zVEC3& normal, float& angle) const {
    const zCCollObjectCharacter* coll = GetCollObj();
    const zCPolygon* floor = coll ? coll->GetSpatialState().floorPoly : nullptr;
    if (!floor) {
        normal = zVEC3(0, 0, 0);
        angle = 0;
        return;
    }
    normal = floor->GetPlane().normal;
    angle = AcosClamped(normal.y);
}

// Decides first whether the rigid body runs at all, then handles bumps, then buoyancy. The later
// steps ask for the physics state again, so a fall that starts here already gets its gravity scale
// in the same call.
void zCAIPlayer::CheckPhysics() {
    zCCollObjectCharacter* coll = GetCollObj();
    if (!coll || !vob) return;
    const zCCollObjectCharacter::zTSpatialState& ss = coll->GetSpatialState();
    zCRigidBody* body = vob->GetRigidBody();

    if (!IsModelFlying()) {
        const bool deepWater = waterLevel == 2 && ss.waterY >= feetY;
        // Stairs and deep water do not start a fall, even when the floor lies more than a step
        // below the feet.
        if (aboveFloor > stepHeight && !ss.floorIsStair && !deepWater) {
            vob->SetPhysicsEnabled(1);
            StartFallDownAni();
            body->SetVelocity(velocity * 0.8f);
            body->SetMode(zPHY_RBMODE_FLY);
        } else if (vob->GetPhysicsEnabled() && !body->GetIsSliding()) {
            // Ground is within reach again, so the body stops. A sliding body is left alone;
            // CheckFloorSliding ends slides.
            vob->SetPhysicsEnabled(0);
        }
    }
    if (vob->GetPhysicsEnabled() && state == zMOVE_SWIM) vob->SetPhysicsEnabled(0);

    const std::uint8_t softDirs = zCCollObjectCharacter::zSOFT_FRONT | zCCollObjectCharacter::zSOFT_BACK |
                                  zCCollObjectCharacter::zSOFT_LEFT | zCCollObjectCharacter::zSOFT_RIGHT;
    const bool bumped = (coll->hardFlags & (zCCollObjectCharacter::zHARD_CEILING_TOO_LOW |
                                            zCCollObjectCharacter::zHARD_CENTER_IN_SOLID)) ||
                        (coll->softFlags & softDirs);
    if (bumped && vob->GetPhysicsEnabled() && !body->GetIsSliding()) {
        // The limit is squared: it means a speed above 1000. The scattered velocity has components
        // from -500 to 499.
        if (body->GetVelocity().Length2() > 1000000.0f) {
            // far too fast to push off cleanly: scatter instead of tunnelling on
            body->SetVelocity(
                zVEC3(float(zRand() % 1000 - 500), float(zRand() % 1000 - 500), float(zRand() % 1000 - 500)));
        }
        // This is a reference, so the collision object's own normal is shortened to unit length
        // here.
        zVEC3& n = coll->collisionNormal;
        if (n.Length2() > 1) n.Normalize();
        const zVEC3 v = body->GetVelocity();
        const float vn = v * n;
        // Pushes off unless the body already leaves the surface at 5 or more. With vn = -50 the
        // speed along n becomes -50 + 225 = 175; a 20 ms frame then divides the whole velocity by
        // 1.2.
        if (vn < 5) body->SetVelocity((v - n * ((vn - 100) * 1.5f)) / (1 + ztimer.frameTimeFloat * 0.01f));
    }

    if (vob->GetPhysicsEnabled()) {
        if (waterLevel == 2 && ss.waterY > headY) {
            body->SetGravityScale(0.7f);
            body->SetVelocity(body->GetVelocity() * 0.8f);
        } else {
            // Restores full gravity after a dive; otherwise a fall outside the water would keep
            // the 0.7.
            body->SetGravityScale(1.0f);
        }
    }
}

// Handles water first, then steep floors, then the end of a slide. A result of 0 does not mean
// that nobody slides: a slide that goes on over the same slope returns 0 as well. On a slope too
// steep to slide, a character already airborne gets 1 without any change.
int zCAIPlayer::CheckFloorSliding() {
    zCCollObjectCharacter* coll = GetCollObj();
    if (!coll || !vob) return 0;
    const zCCollObjectCharacter::zTSpatialState& ss = coll->GetSpatialState();
    zCRigidBody* body = vob->GetRigidBody();
    const bool physics = vob->GetPhysicsEnabled() != 0;
    const bool sliding = physics && body->GetIsSliding();

    if (waterLevel > 0) {
        if (sliding) {
            vob->SetPhysicsEnabled(0);
            body->SetMode(zPHY_RBMODE_FLY);
            StartStandAni();
        }
        return 0;
    }
    if (nextState == zMOVE_SWIM || nextState == zMOVE_DIVE || IsModelFlying()) return 0;

    zVEC3 n;
    float angle = 0;
    GetFloorNormalAngle(n, angle);
    // Between slideAngle and maxGroundAngle the character slides; from maxGroundAngle on it is
    // thrown off. Floors that belong to a vob never cause either.
    if (!ss.floorIsVob && angle < kPi && angle > slideAngle && aboveFloor < stepHeight) {
        if (!sliding && velocity * n < 0) return 0; // uphill: the collision object stops it
        if (angle < maxGroundAngle) {
            // While the normal stays the same within 0.001 per axis, the slide is left running.
            // Otherwise every frame would set the velocity and start the animation again; a new
            // normal does so on purpose, to follow the next slope.
            if (sliding && std::fabs(n.x - lastSlideNormal.x) <= 0.001f &&
                std::fabs(n.y - lastSlideNormal.y) <= 0.001f && std::fabs(n.z - lastSlideNormal.z) <= 0.001f)
                return 0;
            vob->SetPhysicsEnabled(1);
            body->SetVelocity(velocity);
            body->SetSliding(n);
            lastSlideNormal = n;
            // The sign of the velocity along the facing direction picks the forward or the
            // backward slide.
            if (model)
                model->StartAni(
                    zSTRING(body->GetVelocity() * vob->GetAtVectorWorld() > 0 ? "S_SLIDE" : "S_SLIDEB"), 0);
            return 1;
        }
        // too steep to stand or slide on: thrown off, unless already airborne
        if (physics && !sliding) return 1;
        vob->SetPhysicsEnabled(1);
        // Pushes along the floor normal, away from the slope, once the body is switched on.
        body->ApplyImpulse(n * 30000.0f, position);
        body->SetMode(zPHY_RBMODE_FLY);
        StartFallDownAni();
        return 1;
    }

    // From here on the floor no longer makes the character slide. The previous collision state
    // also counts, so a slide that the body no longer reports still gets its ending.
    if (!sliding && prevCollState != zCCollObjectCharacter::zCONFIG_MOVE_SLIDE) return 0;
    // The slide ended over an edge: carry on as a fall with 80 percent of the speed. Otherwise it
    // ran out on ground and the character stands.
    if (aboveFloor > stepHeight && !ss.floorIsStair && (waterLevel <= 1 || ss.waterY < feetY)) {
        vob->SetPhysicsEnabled(1);
        StartFallDownAni();
        body->SetVelocity(velocity * 0.8f);
        body->SetMode(zPHY_RBMODE_FLY);
    } else {
        vob->SetPhysicsEnabled(0);
        // Takes the body out of slide mode although it is off, so that it does not resume the old
        // slide when switched on again.
        body->SetMode(zPHY_RBMODE_FLY);
        StartStandAni();
    }
    return 0;
}

// The slope check comes first because it may start a slide or a fall with its own animation, which
// ani would replace. Nothing happens either while the floor is still more than a step away. The
// dust flag is only set here; UpdateEffects makes the cloud and clears it.
void zCAIPlayer::LandAndStartAni(zCModelAni* ani) {
    if (!vob) return;
    if (CheckFloorSliding() != 0 || aboveFloor > stepHeight) return;
    if (model) model->StartAni(ani, 0);
    vob->SetPhysicsEnabled(0);
    vob->ResetXZRotationsWorld();
    if (waterLevel == 0) dustOnLanding = 1;
}

void zCAIPlayer::LandAndStartAni(const zSTRING& aniName) {
    zCModelAni* ani = nullptr;
    if (model && model->modelProtoList.GetNum() > 0) {
        // The first prototype supplies the index for the name; the list is then searched from its
        // last entry back for a filled slot at that index. With two prototypes and index 12, the
        // second one's animation wins if it has one, else the first one's is used.
        const int index = model->modelProtoList[0]->SearchAniIndex(aniName);
        if (index >= 0)
            for (int i = model->modelProtoList.GetNum() - 1; i >= 0 && !ani; --i) {
                const zCModelPrototype* p = model->modelProtoList[i];
                if (index < p->protoAnis.GetNum()) ani = p->protoAnis[index];
            }
    }
    LandAndStartAni(ani);
}

// ---- body orientation ----

zVEC3 zCAIPlayer::GetSurfaceAlignScanOrigin() {
    // Mode 2 scans from higher up, by 0.65 of the model's height. At height 100 that is 65; with a
    // ceiling 40 above, the origin stops at 80 percent of the way, 32.
    if (surfaceAlign == 2 && world) {
        const float h = 0.65f * GetProtoYHeight();
        if (h != 0) {
            if (world->TraceRayNearestHitCache(position, zVEC3(0, h, 0), vob, kAlignFlags, &rayCacheUp))
                return position + (world->traceRayReport.hitPoint - position) * 0.8f;
            return position + zVEC3(0, h, 0);
        }
    }
    return position;
}

// Probes the ground behind and in front of the character and turns the heading gradually along the
// line between the two points.
void zCAIPlayer::DoSurfaceAlignment() {
    if (surfaceAlign == 0 || nextState != zMOVE_GROUND || !world || !vob) return;
    const zVEC3 o = GetSurfaceAlignScanOrigin();
    zVEC3 a = vob->GetNewTrafoObjToWorld().GetAtVector();
    a.y = 0;
    float len = a.Length();
    // A heading straight up or down has no horizontal part; the small length avoids a division by
    // zero.
    if (len == 0) len = 1e-6f;
    a = a / len;
    // Reaches from the origin to one step below the feet: 100 above the feet with stepHeight 50
    // gives a ray of 150.
    const zVEC3 down(0, -(o.y - feetY + stepHeight), 0);
    const zTBBox3D box = GetModelBBoxLocal();
    const zVEC3 reach[2] = {a * (0.6f * box.mins.z), a * (0.6f * box.maxs.z)};
    zCRayCache* caches[2] = {&rayCacheBack, &rayCacheFront};
    zVEC3 sample[2];
    bool valid[2] = {false, false};
    for (int i = 0; i < 2; ++i) {
        // A wall in the way shortens the reach. The start is then pulled back by 1 percent of it,
        // so that the downward ray does not begin in the wall.
        zVEC3 start = o + reach[i];
        if (world->TraceRayNearestHitCache(o, reach[i], vob, kAlignFlags, caches[i]))
            start = world->traceRayReport.hitPoint - reach[i] * 0.01f;
        if (!world->TraceRayNearestHit(start, down, vob, kAlignFlags)) continue;
        const zTTraceRayReport& r = world->traceRayReport;
        // A vob, or a hit without a polygon, counts as level ground.
        const float slope = r.hitVob || !r.hitPoly ? 0 : AcosClamped(r.hitPoly->GetPlane().normal.y);
        if (slope < maxGroundAngle) {
            valid[i] = true;
            sample[i] = r.hitPoint;
        }
    }
    const zVEC3 p = vob->GetPositionWorld();
    const zVEC3 feet(p.x, feetY, p.z);
    // The feet replace a missing probe, and the order keeps the line pointing from back to front.
    // With neither probe the flattened heading brings the body back to level.
    zVEC3 d;
    if (valid[0] && valid[1])
        d = sample[1] - sample[0];
    else if (valid[1])
        d = sample[1] - feet;
    else if (valid[0])
        d = feet - sample[0];
    else {
        d = vob->GetAtVectorWorld();
        d.y = 0;
    }
    d.NormalizeSafe();
    // At 20 ms k is 0.4, so the new direction gets 0.4 / 1.4, about 29 percent. Dividing by 1 + k
    // means that even a long frame cannot overshoot.
    const float k = ztimer.frameTimeFloat * 0.02f;
    zVEC3 at = (vob->GetAtVectorWorld() + d * k) / (1 + k);
    at.NormalizeSafe();
    vob->SetHeadingAtWorld(at);
}

// autoRoll moves towards its target as a fraction of autoRollMaxAngle, and the body is turned to
// match. A running rigid body suspends this.
void zCAIPlayer::DoAutoRoll() {
    if (!autoRollEnabled || !vob || vob->GetPhysicsEnabled()) return;
    if (autoRoll != autoRollTarget) {
        float rate = autoRollSpeed * ztimer.frameTimeFloat;
        if (autoRollTarget != 0) rate *= 0.5f; // back to upright twice as fast
        if (autoRoll < autoRollTarget)
            autoRoll = std::min(autoRoll + rate, autoRollTarget);
        else
            autoRoll = std::max(autoRoll - rate, autoRollTarget);
        // The present roll in degrees, read from the right vector: y = 0 gives 0, y = 0.5 gives
        // 30. Turning by the difference keeps errors from adding up.
        const float r = 90.0f - AcosClamped(vob->GetRightVectorWorld().y) * kRad2Deg;
        const float wanted = autoRollMaxAngle * autoRoll;
        if (std::fabs(wanted) <= autoRollMaxAngle) vob->RotateLocalZ(wanted - r);
    }
    // Clears leftover tilt once upright. Divers are exempt, as the reset would also take away
    // their pitch.
    if (autoRoll == 0 && state != zMOVE_DIVE && std::fabs(vob->GetRightVectorWorld().y) > 0.0001f)
        vob->ResetXZRotationsWorld();
}

void zCAIPlayer::ResetAutoRoll() {
    if (!vob || !vob->GetHomeWorld()) return;
    autoRoll = 0;
    // The target is cleared too, or DoAutoRoll would start rolling back towards it.
    autoRollTarget = 0;
    vob->ResetXZRotationsWorld();
}

void zCAIPlayer::DiveRotateX(const float& angle) {
    if (!vob) return;
    const zVEC3 right = vob->GetRightVectorWorld();
    const zVEC3 at = vob->GetAtVectorWorld();
    // The right vector turned a quarter in the horizontal plane: right = (1, 0, 0) gives (0, 0,
    // 1), the level forward direction.
    const zVEC3 h(-right.z, 0, right.x);
    const float p = AcosClamped(h * at) * kRad2Deg;
    // p has no sign, so at.y tells which way the nose points. Nose down at 70 with angle 20 turns
    // only 10, to the limit of 80; nose up at 70 with angle -20 turns -10.
    const float by = at.y > 0 ? p - std::min(p - angle, 80.0f) : std::min(p + angle, 80.0f) - p;
    vob->RotateLocalX(by);
}

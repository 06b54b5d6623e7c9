// Rigid-body motion of physics vobs, coming to rest, and the ground and water tests after a move.
#include "engine/base/zTimer.h"
#include "engine/math/zPolygon.h"
#include "engine/mesh/zMaterial.h"
#include "engine/world/spatial/zCollisionObject.h"
#include "engine/world/spatial/zCollisionObjectChar.h"
#include "engine/world/spatial/zRigidBody.h"
#include "engine/world/zVob.h"
#include "engine/world/zWorld.h"

#include <cmath>
#include <cstring>

namespace {

// Characters, the game's own included, move by their controllers rather than by physics.
bool IsCharacterClass(const zCCollisionObjectDef* cls) {
    return cls && cls->IsA(&zCCollObjectCharacter::s_oCollObjClass);
}

bool IsWater(const zCPolygon* poly) {
    return poly && poly->GetMaterial() && poly->GetMaterial()->GetMatGroup() == zMAT_GROUP_WATER;
}

// Compares bits, not values: 0.0 and -0.0 count as different points, which costs the callers
// nothing but a repeated test.
bool SamePoint(const zVEC3& a, const zVEC3& b) {
    return std::memcmp(&a, &b, sizeof(zVEC3)) == 0;
}
} // namespace

// Physics goes off first. A vob with an ai then stays awake for that ai alone, while one without
// goes fully to sleep.
void zCVob::PutToSleepAfterPhysics() {
    SetPhysicsEnabled(0);
    if (ai)
        SetSleepingMode(zVOB_AWAKE_DOAI_ONLY);
    else
        SetSleeping(1);
}

void zCVob::UpdatePhysics() {
    if (!physicsEnabled || !rigidBody) return;
    // The body starts from the pending pose, so a move already made through it is kept; the
    // simulated position goes back into trafoNew between the Begin and End calls, which must stay
    // paired.
    rigidBody->SetPositionCM(GetNewTrafoObjToWorld().GetTranslation());
    rigidBody->RunSimulation();
    const bool opened = BeginOwnMovement();
    if (collisionObject) {
        collisionObject->trafoNew.SetTranslation(rigidBody->GetPositionCM());
        MarkMoved(1, 0);
    }
    EndOwnMovement(opened);
    if (IsCharacterClass(collisionObjectClass) || !rigidBody->GetIsSliding()) return;

    // Ground probe below the four bottom corners.
    const zVEC3 c = bbox3D.GetCenter();
    // Half the box height plus a tolerance of 15, since the rays start at centre height. With a
    // box from y 0 to 100, h is 65: a floor at -10 is 60 away and carries the vob, one at -20 is
    // 70 away and does not.
    const float h = c.y - bbox3D.mins.y + 15.0f;
    const float xs[4] = {bbox3D.mins.x, bbox3D.mins.x, bbox3D.maxs.x, bbox3D.maxs.x};
    const float zs[4] = {bbox3D.mins.z, bbox3D.maxs.z, bbox3D.mins.z, bbox3D.maxs.z};
    bool onGround = false;
    // One corner near enough to the floor is sufficient. Without a home world nothing is traced
    // and the body goes to fly mode.
    for (int i = 0; i < 4 && !onGround && homeWorld; ++i) {
        if (homeWorld->TraceRayNearestHit(zVEC3(xs[i], c.y, zs[i]), zVEC3(0, -100000.0f, 0), this, 0))
            onGround = std::fabs(c.y - homeWorld->traceRayReport.hitPoint.y) < h;
    }
    if (!onGround) {
        rigidBody->SetMode(zPHY_RBMODE_FLY);
        return;
    }
    // Rest needs both a slope of at most 30 and a speed below 50, as 2500 is the squared limit.
    if (rigidBody->GetSlideAngle() <= 30.0f && rigidBody->GetVelocity().Length2() < 2500.0f)
        PutToSleepAfterPhysics();
}

// Catches bodies that jitter without coming to rest. The ninth call that finds a move shorter than
// 1 unit puts the vob to sleep; a longer move leaves the count as it is, so the nine need not be
// consecutive. Call it while trafoOld still holds the pose before the move.
void zCVob::CheckEmergencyPutToSleep() {
    if (!physicsEnabled || IsCharacterClass(collisionObjectClass) || !collisionObject) return;
    const zVEC3 d = collisionObject->trafoNew.GetTranslation() - collisionObject->trafoOld.GetTranslation();
    if (d.Length2() < 1.0f) emergencySleepCounter = (emergencySleepCounter + 1) & 15;
    if (emergencySleepCounter > 8) {
        PutToSleepAfterPhysics();
        emergencySleepCounter = 0;
    }
}

// Tries the cheapest answer first: the remembered test, then one ray against the present polygon,
// then a trace through the world. Water is never kept this way and is traced anew on each call.
void zCVob::CalcGroundPoly() {
    if (!homeWorld) return;
    const zVEC3 c = bbox3D.GetCenter();
    const zVEC3 down(0, -20000.0f, 0);
    if (groundPoly && !IsWater(groundPoly)) {
        zTStandingTests& kept = standingTests;
        // the polygon's test under the same centre, the level as it was, gives what it gave
        if (kept.ground == groundPoly && kept.groundLevel == zCBspTree::s_levelChanges &&
            SamePoint(kept.groundAt, c))
            return;
        zVEC3 hit;
        float t = 0;
        if (groundPoly->CheckRayPolyIntersection(c, down, hit, t)) {
            kept.ground = groundPoly;
            kept.groundAt = c;
            kept.groundLevel = zCBspTree::s_levelChanges;
            return;
        }
    }
    zCPolygon* poly = nullptr;
    zCBspTree::SetTraceStartVob(this);
    if (homeWorld->TraceRayNearestHit(c, down, nullptr, 0x422)) poly = homeWorld->traceRayReport.hitPoly;
    // A miss, a wall or a downward-facing polygon leads to a second trace from the top of the box
    // with other flags. Its hit is taken whatever its normal, and a second miss leaves groundPoly
    // null.
    if (!poly || poly->GetPlane().normal.y <= 0) {
        poly = nullptr;
        zCBspTree::SetTraceStartVob(this);
        if (homeWorld->TraceRayNearestHit(zVEC3(c.x, bbox3D.maxs.y, c.z), down, nullptr, 0x22))
            poly = homeWorld->traceRayReport.hitPoly;
    }
    // The start vob is static state, so it is cleared before other traces can pick it up.
    zCBspTree::SetTraceStartVob(nullptr);
    groundPoly = poly;
}

// Looks straight up from the top of the box, so the vob counts as in water when the first polygon
// met is water. With the surface at y 100, a box top at 80 is in water and one at 120 is not.
void zCVob::CalcWaterVob() {
    if (GetCharacterClass() != zVOB_CHAR_CLASS_NONE || dontWriteIntoArchive || !homeWorld) return;
    const zVEC3 c = bbox3D.GetCenter();
    const zVEC3 start(c.x, bbox3D.maxs.y, c.z);
    zTStandingTests& kept = standingTests;
    zCPolygon* poly = nullptr;
    // the trace from the same point through the same level meets the same polygon (the static
    // light's traces also meet polygons without collision)
    if (kept.waterLevel == zCBspTree::s_levelChanges && kept.waterWorld == homeWorld &&
        !g_bIsInCompileLightMode && SamePoint(kept.waterAt, start)) {
        // A remembered null is a valid answer too: nothing was above, and no new trace is needed.
        poly = kept.waterAbove;
    } else {
        zCBspTree::SetTraceStartVob(this);
        if (homeWorld->TraceRayNearestHit(start, zVEC3(0, 20000.0f, 0), nullptr, 0x222))
            poly = homeWorld->traceRayReport.hitPoly;
        zCBspTree::SetTraceStartVob(nullptr);
        if (!g_bIsInCompileLightMode) {
            kept.waterAbove = poly;
            kept.waterAt = start;
            kept.waterWorld = homeWorld;
            kept.waterLevel = zCBspTree::s_levelChanges;
        }
    }
    isInWater = IsWater(poly) ? 1 : 0;
}

zVEC3 zCVob::GetVelocity() {
    if (physicsEnabled && rigidBody) return rigidBody->GetVelocity();
    if (IsModelVisual(visual) && s_modelHooks.getVelocityRing)
        return trafoObjToWorld.Rotate(s_modelHooks.getVelocityRing(visual));
    return zVEC3();
}

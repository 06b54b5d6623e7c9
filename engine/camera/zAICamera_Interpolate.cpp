// The tracker's interpolation toward a search result, the re-placement after a reset message and
// the visibility way-point rings that the interpolation and the searches fall back on.

#include "engine/camera/zAICamera.h"
#include "engine/camera/zCSCamera.h"
#include "engine/camera/zPathSearch.h"
#include "engine/mesh/render/zCamera.h"
#include "engine/ui/zinput.h"
#include "engine/world/zVob.h"
#include "engine/world/zWorld.h"

#include <algorithm>
#include <cmath>

namespace {

// Seconds of free view between two stores of a ring.
constexpr float kStoreInterval = 0.3f;
// Rings 0 to 2 hold the target points in the order head, left shoulder, right shoulder; ring 3
// holds places of the camera itself.
constexpr int kCamRing = 3;

// One counted line-of-sight test (the seam does not count its ray).
int LineOfSight(const zVEC3& a, const zVEC3& b) {
    // Without a camera AI the test still runs, it just goes uncounted.
    if (zCAICamera* ai = zCMovementTracker::GetTracker()->camAI) ++ai->raysCast;
    return zCAICamera::S_GetLinks().lineOfSight(a, b);
}

// The rings an operation on which addresses; -1 ends the list.
struct Rings {
    int ring[3] = {-1, -1, -1};
};

// Values other than these two leave all entries at -1, and FillWayPoints then changes nothing.
Rings RingsOf(int which) {
    Rings r;
    if (which == zWAYPOINT_TARGET) r = {{0, 1, 2}};
    if (which == zWAYPOINT_CAM) r = {{kCamRing, -1, -1}};
    return r;
}

zCQuat Quat(const zMAT4& m) {
    zCQuat q;
    q.Matrix4ToQuat(m);
    return q;
}

} // namespace

// ---- way points ------------------------------------------------------------------------------

void zCMovementTracker::FillWayPoints(const zVEC3& pos, int which) {
    for (int ring : RingsOf(which).ring) {
        if (ring < 0) continue;
        // All three entries get the point, so GetLastValidWayPoint returns it whichever slot it
        // picks, until new points are stored.
        for (zVEC3& p : wayPoints[ring])
            p = pos;
        wayPointNext[ring] = 0;
        wayPointTimer[ring] = 0;
    }
}

void zCMovementTracker::StoreWayPoints(int which) {
    const auto store = [this](int ring, const zVEC3& p) {
        // The timer advances only when this lambda is called, which happens only for a point that
        // passed its test. Hidden time does not count, and each ring keeps its own pace.
        wayPointTimer[ring] += frameTime;
        // With frames of 0.125 s the sums are 0.125, 0.25 and 0.375, so the third free frame
        // stores.
        if (wayPointTimer[ring] <= kStoreInterval) return;
        wayPoints[ring][wayPointNext[ring]] = p;
        wayPointTimer[ring] = 0;
        // The index now names the oldest entry, the one the next store overwrites.
        wayPointNext[ring] = (wayPointNext[ring] + 1) % 3;
    };
    // Either value updates all three target rings, each by its own ray from the camera.
    if (which == zWAYPOINT_TARGET || which == zWAYPOINT_TARGET_HEAD) {
        zCWorld* world = camVob ? camVob->GetHomeWorld() : nullptr;
        const zVEC3* points[3] = {&headPos, &leftShoulderPos, &rightShoulderPos};
        for (int ring = 0; ring < 3; ++ring) {
            const zVEC3 p = *points[ring];
            // Without a world nothing can hide the point.
            int hit = 0;
            if (world) {
                if (camAI) ++camAI->raysCast;
                hit = world->TraceRayFirstHit(camPos, p - camPos, RayPassVobs(), followTraceFlags);
            }
            if (!hit) store(ring, p);
        }
    } else if (which == zWAYPOINT_CAM) {
        // The camera's place counts only while it sees the player and keeps off walls; otherwise
        // neither the ring nor its timer moves.
        if (zCPathSearch::GetSearch()->IsPointValid(
                camPos, zPATHTEST_PLAYER_VISIBLE | zPATHTEST_NOT_NEAR_WALL, failReasonDummy))
            store(kCamRing, camPos);
    }
}

// The result refers into the ring itself, so a caller that needs the point beyond the next store
// must copy it, as InterpolateTo does.
zVEC3& zCMovementTracker::GetLastValidWayPoint(int which) {
    int ring = -1;
    switch (which) {
    case zWAYPOINT_TARGET:
    case zWAYPOINT_TARGET_HEAD:
        ring = 0;
        break;
    case zWAYPOINT_TARGET_LEFT:
        ring = 1;
        break;
    case zWAYPOINT_TARGET_RIGHT:
        ring = 2;
        break;
    case zWAYPOINT_CAM:
        ring = kCamRing;
        break;
    default:
        break;
    }
    if (ring < 0) {
        static zVEC3 zero;
        // Cleared on each call, so that nothing written through an earlier returned reference
        // comes back.
        zero = zVEC3();
        return zero;
    }
    // Shortly after a store the newest point may still be next to a wall: the one before it.
    const int back = wayPointTimer[ring] > kStoreInterval * 0.5f ? 1 : 2;
    // Adding 3 keeps the index from going negative: with next slot 0, back 1 gives slot 2 (the
    // newest) and back 2 gives slot 1.
    return wayPoints[ring][(wayPointNext[ring] + 3 - back) % 3];
}

// ---- interpolation ---------------------------------------------------------------------------

void zCMovementTracker::InterpolateTo(const zSPathSearchResult& result) {
    // A copy with its own key list: the caller's report stays as it is.
    zSPathSearchResult r = result;
    // Both names refer into the copy, so moving the end below also changes what the later steps
    // read.
    zVEC3& start = r.startPos;
    zVEC3& end = r.endPos;

    // Only a glide is rerouted here; pose results and cuts keep their end point.
    if (r.lerpMode == zPATHLERP_GLIDE && start != end) {
        const auto via = [](const zVEC3& a, const zVEC3& p, const zVEC3& b) {
            return LineOfSight(a, p) && LineOfSight(p, b);
        };
        // The direct way is blocked: take the first of head, player position and way point that
        // sees both ends, and make it the new end. If none does, jump to the original end.
        if (!LineOfSight(start, end)) {
            const zVEC3 w = GetLastValidWayPoint(zWAYPOINT_TARGET);
            if (LineOfSight(headPos, start) && LineOfSight(headPos, end))
                end = headPos;
            else if (LineOfSight(playerPos, start) && LineOfSight(playerPos, end))
                end = playerPos;
            else if (LineOfSight(w, start) && LineOfSight(w, end))
                end = w;
            else
                r.lerpMode = zPATHLERP_CUT;
        } else if (!LineOfSight(playerPos, end)) {
            // The way is free but the end does not see the player. Here the way point is tried
            // first, and both legs of the detour must be free; the last resort is a jump to the
            // head.
            const zVEC3 w = GetLastValidWayPoint(zWAYPOINT_TARGET);
            if (via(start, w, end))
                end = w;
            else if (via(start, playerPos, end))
                end = playerPos;
            else {
                end = headPos;
                r.lerpMode = zPATHLERP_CUT;
            }
        }
    }
    // Decided after the rerouting, which may itself have turned the glide into a cut.
    const bool jump = r.lerpMode == zPATHLERP_CUT || r.lerpMode == zPATHLERP_CUT_POSE;
    // Under mouse control one call aims at most 250 units ahead: an end 1000 units away becomes
    // the point 250 units along the same line. The speed below then follows from the shortened
    // distance.
    if (!jump && mouseControl && (end - start).Length() > 250) {
        zVEC3 d = end - start;
        end = start + d.NormalizeSafe() * 250;
    }
    const bool visible = LineOfSight(start, playerPos) != 0;

    // Speed: faster over long distances and while the player is out of sight.
    const float a = std::clamp((start - end).Length() * 0.01f, 0.0f, 5.0f);
    // At 250 units a is 2.5, k is 0.5 and j is 0.65; from 500 units on a stays 5, and k and j
    // reach 1.
    const float k = std::clamp(0.2f * a, 0.0f, 1.0f);
    const float j = 0.3f + 0.7f * 0.2f * a;
    const float vt = r.veloTrans;
    const bool steered = mouseControl || InMode(CamModFirstPerson);
    float v;
    if (steered) {
        // The factor stays 1 when there is no input object to ask.
        float sx = 1, sy = 1;
        if (zinput) zinput->GetMouseSensitivity(sx, sy);
        v = vt * sx * j;
    } else if (visible) {
        // With vt 4 at 250 units m is 10 and v is 2 * (4 + 3) = 14; in melee or magic mode m is 24
        // and v is 28.
        const float m =
            (InMode(CamModMelee) || InMode(CamModMagic)) ? std::max(vt + 20, 10.0f) : std::max(vt, 10.0f);
        v = 2 * (vt + (m - vt) * k);
    } else {
        // The same vt 4 and 250 units give m 14 and v = 3 * (4 + 5) = 27.
        const float m = std::min(vt + 10, 30.0f);
        v = 3 * (vt + (m - vt) * k);
    }
    // The share of the remaining way covered this frame: v 14 at 0.02 s gives 0.28. The limit of 1
    // keeps a long frame from overshooting the end.
    const float t = std::clamp(v * frameTime, 0.0f, 1.0f);

    if (jump) {
        // The average jumps too, or the next frames would pull the camera back toward its old
        // place.
        camPos = camPosAvg = end;
    } else {
        const zVEC3 q = start + (end - start) * t;
        if (steered) {
            camPos = camPosAvg = q;
        } else {
            // The smoothed point is adjusted as a sphere with q as its reference, and the result
            // goes back into the average, so the next frame smooths from the adjusted place.
            UpdateAverage(camPosAvg, q, sampleCountCam);
            zVEC3 s = camPosAvg;
            zCAICamera::S_AdjustCenterSphere(s, q, CAMSPHERE_DIAMETER * 0.5f);
            camPos = camPosAvg = s;
        }
    }
    // Done once camPos is placed, so that no fallback leads back to points from before the reset.
    if (messages & zCAMMSG_RESET) ResetWayPoints(camPos, zWAYPOINT_CAM);
    r.keys.EmptyList();
    if (!camVob) return;

    // Works on camPos alone; camPosAvg keeps the value from before this correction.
    zCPathSearch::GetSearch()->CorrectPosForNearClip(camPos);
    const float rt = jump ? 1.0f : std::clamp(r.veloRot * frameTime, 0.0f, 1.0f);
    zMAT4 f = zMAT4::s_identity;
    if (r.lerpMode == zPATHLERP_POSE || r.lerpMode == zPATHLERP_CUT_POSE) {
        zCQuat qr;
        // Turns from the camera's present world rotation, not from the startRot of the result.
        qr.Slerp(rt, Quat(camVob->GetTrafoObjToWorld()), r.endRot);
        camRotPose.UpdateRot(qr);
        camRotPose.GetPose(f);
    } else {
        zCQuat qa;
        // From the player's own position there is no direction to look along, so the player's pose
        // serves instead.
        if (camPos == playerPos) {
            qa = Quat(playerPose);
        } else {
            zVEC3 d = playerPos - camPos;
            qa = Quat(GetPoseOfHeading(camPos, d.NormalizeSafe()) * camLocalRotOffset);
        }
        zCQuat qb = Quat(GetLocalRotEnd());
        // Slerp needs unit quaternions, and these two come from matrix products.
        qa.Unit();
        qb.Unit();
        interpolatedRot.Slerp(rt, qa, qb);
        interpolatedRot.Unit();
        camRotPose.UpdateRot(interpolatedRot);
        camRotPose.GetPose(f);
        // First person takes the target's own transform; the smoothed rotation above is still kept
        // up to date for the next change of mode.
        if (InMode(CamModFirstPerson) && target) f = target->GetTrafoObjToWorld();
    }
    // Set after the rotation is chosen, since the branches above replace the whole matrix.
    f.SetTranslation(camPos);
    // The right axis is levelled and the up axis kept above the horizon: no upside-down camera.
    zVEC3 right = f.GetRightVector();
    right.y = 0;
    if (right.Length2() < 1e-12f) {
        // Looking straight up or down with a vertical right axis: level it from the view axis.
        zVEC3 at = f.GetAtVector();
        // The cross product with the world's up axis is horizontal; it vanishes only for a
        // vertical view, where the world x axis is taken.
        right = zVEC3(0, 1, 0) ^ at;
        if (right.Length2() < 1e-12f) right = zVEC3(1, 0, 0);
    }
    right.NormalizeSafe();
    f.SetRightVector(right);
    zVEC3 up = f.GetAtVector() ^ right;
    if (up.y < 0) up = up * -1.0f;
    f.SetUpVector(up);
    f.MakeOrthonormal();
    camVob->SetTrafo(f);
    // Applied to the vob after SetTrafo, which would otherwise overwrite the tilt.
    if (InMode(CamModFirstPerson) && camAI) camVob->RotateLocalX(camAI->camSys.rotOffsetX);
}

// ---- re-placement after a reset --------------------------------------------------------------

int zCMovementTracker::CheckSpecialMoves() {
    zCAICamera::S_GetLinks().traceStage("special");
    // Every early exit returns 0 and leaves the placement alone; 1 means the camera was placed
    // anew. A playing camera path places the camera itself, so the tracker keeps out.
    if (!camVob || camVob->GetSleepingMode() == 0 || zCCSCamera::playing) return 0;
    if (!zCCamera::activeCam || !zCCamera::activeCam->connectedVob) return 0;
    if (!(messages & zCAMMSG_RESET) || !target || !camAI) return 0;

    const zVEC3 p = target->GetPositionWorld();
    // The average is set along with the position, so nothing glides over from the target's old
    // place.
    playerPosAvg = playerPos = p;
    ResetWayPoints(p, zWAYPOINT_TARGET);
    sampledPlayerPos = p;
    // Pose and movement are worked out again only after the positions above are replaced.
    CalcPlayerPose();
    CalcPlayerMovements();
    const zVEC3 q = camAI->GetCamSysFirstPos();

    zCPathSearch* search = zCPathSearch::GetSearch();
    // The camera system's first position is used directly if the player is visible from it; the
    // search runs only when it is refused.
    if (search->IsPointValid(q, zPATHTEST_PLAYER_VISIBLE, failReasonDummy)) {
        zSPathSearchResult r;
        r.startPos = camVob->GetPositionWorld();
        r.endPos = q;
        r.startRot = Quat(camVob->GetTrafoObjToWorld());
        r.lerpMode = zPATHLERP_CUT;
        r.veloTrans = camAI->camSys.veloTrans;
        r.veloRot = camAI->camSys.veloRot;
        InterpolateTo(r);
    } else {
        zCPathSearch::zSPathSearchOptions options;
        options.searchMode = zPATHSEARCH_MODE_SPECIAL_MOVE;
        search->FindBestEvasion(options);
        // Nothing found keeps the previous placement in the report; it is still a jump.
        zSPathSearchResult& report = *zCPathSearch::GetReport();
        // A pose result stays a pose result, so InterpolateTo still uses its end rotation. The
        // change is made in the shared report itself.
        report.lerpMode = report.lerpMode == zPATHLERP_POSE ? zPATHLERP_CUT_POSE : zPATHLERP_CUT;
        InterpolateTo(report);
    }
    // Cleared first, so that the check judges the new place afresh.
    camAI->underWater = 0;
    camAI->CheckUnderWaterFX();
    return 1;
}

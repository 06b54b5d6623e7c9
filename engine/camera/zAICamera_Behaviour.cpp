// The camera AI's per-frame behaviours: the player's zoom and mouse controls, the under-water
// test, the ordinary, first-person and looking cameras, the fading of the target when the camera
// comes close, and the orbit point and bounding sphere helpers.

#include "engine/camera/zAICamera.h"
#include "engine/camera/zPathSearch.h"
#include "engine/world/zSkyControler.h"
#include "engine/math/zPolygon.h"
#include "engine/mesh/zMaterial.h"
#include "engine/model/zModelInstance.h"
#include "engine/model/zAIPlayer.h"
#include "engine/ui/zMenu.h"
#include "engine/ui/zinput.h"
#include "engine/world/zVob.h"
#include "engine/world/zWorld.h"

#include <algorithm>
#include <cmath>

namespace {

// Logical keys.
constexpr unsigned short kKeyLeft = 1, kKeyRight = 2, kKeyUp = 3, kKeyDown = 4, kKeyStrafeLeft = 18,
                         kKeyStrafeRight = 19, kKeyLookFP = 23;
// Raw keys: number pad minus and plus.
constexpr int kKeyZoomIn = 0x4A, kKeyZoomOut = 0x4E;
// Trace flags of the water test: level polygons including water, the nearest one.
constexpr int kWaterTraceFlags = 0x221;
// How far above a camera that jumped its water surface is looked for.
constexpr float kWaterProbeHeight = 10000.0f;

// Counts as released while there is no input device object, so the behaviours below can ask for
// keys without testing zinput themselves.
bool Held(unsigned short key) {
    return zinput && zinput->GetState(key) != 0;
}

zCQuat Quat(const zMAT4& m) {
    zCQuat q;
    q.Matrix4ToQuat(m);
    return q;
}

// Passes the chosen tests to the path search's one instance. The reason for a failure goes into a
// dummy, since the callers here need only the yes or no.
int PointValid(const zVEC3& p, int tests) {
    return zCPathSearch::GetSearch()->IsPointValid(p, tests, failReasonDummy);
}

zCModel* ModelOf(zCVob* vob) {
    return vob ? dynamic_cast<zCModel*>(vob->GetVisual()) : nullptr;
}

// The ray is a direction with its length, not an end point. Only the nearest hit counts: a solid
// polygon in front of the water gives 0, as does a hit without a polygon or material. The hit is
// read from the world's own report, so it has to be used before another trace.
int WaterPolyHit(zCWorld* world, const zVEC3& from, const zVEC3& ray) {
    if (!world->TraceRayNearestHit(from, ray, static_cast<zCVob*>(nullptr), kWaterTraceFlags)) return 0;
    const zCPolygon* poly = world->traceRayReport.hitPoly;
    return poly && poly->GetMaterial() && poly->GetMaterial()->GetMatGroup() == zMAT_GROUP_WATER ? 1 : 0;
}

float Length(const zVEC3& v) {
    return v.Length();
}

// The free place nearest the mode's own around the focus point, when the mode's is walled off or
// hides the player: the camera swings round him at the mode's range (shortened by what stands in
// the way) rather than pulling into his body. Azimuths step away from the mode's on both sides,
// the side the camera is on first, each tried level with the mode's elevation and higher; the
// first place at least minDist away that sees the player wins, else the farthest one beyond the
// body (80) that does. Returns 0 when there is none.
int SwingRound(zCMovementTracker& t, const zTCamSys& mode, float range, float minDist, zVEC3& out) {
    constexpr float kAziStep = 15, kBody = 80;
    // Example: with the camera at azimuth -30 and the mode's at 0, side is -1, so the tries run
    // -15, 15, -30, 30 and so on. Starting on the camera's own side keeps the swing short.
    const float side = t.GetAzimuth() < mode.bestAzimuth ? -1.0f : 1.0f;
    const float elevations[] = {mode.bestElevation, mode.bestElevation + 20, mode.bestElevation + 40};
    // Starting at the body's size rejects places inside the player from the first comparison on.
    float bestDist = kBody;
    int found = 0;
    // Twelve steps of 15 degrees reach 180. With three elevations each, a search without success
    // costs up to 69 places.
    for (int step = 1; step * kAziStep <= 180; ++step) {
        for (const float sign : {side, -side}) {
            const float azimuth = mode.bestAzimuth + sign * kAziStep * step;
            for (float elevation : elevations) {
                // Caps the raised tries at the mode's maximum, but not below its own elevation.
                // With best 30 and maximum 45 the tries are 30, 45 and 45.
                elevation = std::min(elevation, std::max(mode.maxElevation, mode.bestElevation));
                zVEC3 p = zCAICamera::CalcAziElevRange(azimuth, elevation, range, t.playerPose);
                zCAICamera::S_AdjustCenterSphere(p, t.playerPos, CAMSPHERE_DIAMETER * 0.5f);
                const float d = Length(p - t.playerPos);
                // The distance is compared before the costlier visibility test. It also keeps the
                // fallback the farthest place so far, as a nearer one cannot replace it.
                if (d <= bestDist) continue;
                if (!PointValid(p, zPATHTEST_PLAYER_VISIBLE | zPATHTEST_NOT_NEAR_WALL)) continue;
                out = p;
                // Far enough ends the search at once, so the order of the loops decides between
                // several good places.
                if (d >= minDist) return 1;
                bestDist = d;
                found = 1;
            }
            if (step * kAziStep >= 180) break; // both sides meet in front of him
        }
    }
    return found;
}

} // namespace

void zCAICamera::S_AdjustCenterSphere(zVEC3& centre, const zVEC3& ref, float radius) {
    s_links.adjustCenterSphere(centre, ref, radius);
}

// ---- controls --------------------------------------------------------------------------------

void zCAICamera::CheckKeys() {
    s_links.traceStage("keys");
    const float t = moveTracker->frameTime;
    zTCamSys& s = camSys;
    // Keeps extent, best range and zoom together between the script's minRange and maxRange. With
    // extent 0.5, best 3, minimum 2 and maximum 6 the zoom may run from -1.5 to 2.5 metres. The
    // upper limit is applied last and wins if the two conflict.
    const auto clampZoom = [this, &s] {
        const float base = extentOffset + s.bestRange;
        zoomOffset = std::max(zoomOffset, s.minRange - base);
        zoomOffset = std::min(zoomOffset, s.maxRange - base);
    };
    if (zinput && zinput->KeyPressed(kKeyZoomIn)) {
        // Three metres per second, scaled by the frame time so that the speed does not depend on
        // the frame rate.
        zoomOffset -= t * 3;
        clampZoom();
    } else if (zinput && zinput->KeyPressed(kKeyZoomOut)) {
        zoomOffset += t * 3;
        clampZoom();
    }

    // The zoom keys above work without a mouse; the steering below does not. Both flags are
    // cleared together, because the tracker keeps its own copy.
    if (!zinput || !zinput->GetDeviceConnected(zINPUT_MOUSE) || !zinput->GetDeviceEnabled(zINPUT_MOUSE)) {
        mouseSteering = 0;
        moveTracker->mouseControl = mouseSteering;
        return;
    }
    mouseSteering = 1;
    const zSTRING& m = curMode;
    const bool objectMode = m.Contains("CAMMODMOB");
    const bool aziFive = m == CamModLook || m == CamModInventory || m == CamModClimb || m == CamModDeath ||
                         m == CamModMobLadder;
    const bool steers = aziFive || objectMode || m == CamModDive || m == CamModLookBack ||
                        m == CamModNormal || m == CamModRun || m == CamModMelee || m == CamModMagic ||
                        m == CamModRanged || m == CamModSwim;
    if (steers) {
        float x = 0, y = 0, z = 0;
        zinput->GetMousePos(x, y, z);
        // Limits what one frame's mouse movement can do, so a sudden large value does not throw
        // the view round.
        x = std::clamp(x, -100.0f, 100.0f);
        y = std::clamp(y, -100.0f, 100.0f);
        z = std::clamp(z, -100.0f, 100.0f);
        if (y != 0) {
            // Degrees per mouse unit and second, before the factor 5. With a frame of 0.02 s, y =
            // 10 and f = 1.5 the elevation changes by 1.5 degrees. In the dive mode the factor 0
            // leaves the elevation to the script.
            float f = lookFirstPerson ? 2.0f : 1.5f;
            if (m == CamModDive) f = 0;
            s.bestElevation += t * f * y * 5 * s_iLookAroundSgn;
        }
        if (x != 0 && (aziFive || objectMode)) {
            float f = aziFive ? 2.5f : 2.0f;
            // Seen from the head, the mouse turns the view instead of the orbit, so the direction
            // is reversed and the turn is faster.
            if (lookFirstPerson) x = -x, f = 4.0f;
            s.bestAzimuth -= t * f * x * 5;
        }
        // Only the sign of the wheel counts, not its size: a frame of 0.02 s moves the zoom by 0.1
        // metres. An open menu or the inventory keeps the wheel from zooming.
        if (z != 0 && !zCMenu::GetActive() && m != CamModInventory) {
            zoomOffset -= t * static_cast<float>((z > 0) - (z < 0)) * 5;
            clampZoom();
        }
        // These limits act on the mode's record in every steering mode, even when the mouse did
        // not move, and so also bound values that came from the script.
        s.bestElevation = std::min(std::max(s.bestElevation, -60.0f), 84.999f);
        if (m == CamModInventory || m == CamModDeath || objectMode)
            s.bestAzimuth = std::min(std::max(s.bestAzimuth, -180.0f), 180.0f);
        else
            s.bestAzimuth = std::min(std::max(s.bestAzimuth, -80.0f), 89.999f);
    }
    moveTracker->mouseControl = mouseSteering;
}

// ---- under water -----------------------------------------------------------------------------

int zCAICamera::CheckUnderWaterFX() {
    s_links.traceStage("water");
    zCWorld* world = camVob ? camVob->GetHomeWorld() : nullptr;
    if (!world) return 0;
    zCSkyControler* sky = world->GetActiveSkyControler();
    const auto setFX = [sky](int on) {
        if (sky) sky->SetUnderwaterFX(on);
    };
    const zCAIPlayer* player = nullptr;
    // Only a player character's AI is asked for its water level. For other targets player stays
    // null and the two shortcuts below are skipped.
    if (target && target->GetCharacterClass() == zVOB_CHAR_CLASS_PC)
        player = dynamic_cast<const zCAIPlayer*>(target->GetAI());
    const zVEC3 c = camVob->GetPositionWorld();
    // Without a target the height equals the camera's, so neither of the height comparisons below
    // can be true.
    const float targetY = target ? target->GetPositionWorld().y : c.y;
    // A camera that jumps (a load, a level change, a beam) takes no path to cross the water on:
    // where it stands, and in the next frame where it landed, alone say whether it is under it.
    const bool jumps = (moveTracker->messages & zCAMMSG_RESET) != 0;
    if (jumps || waterAfterJump) {
        // Stays set for one more frame after the last reset message, then the path test takes over
        // again.
        waterAfterJump = jumps;
        // Drops the points from before the jump; otherwise the line from an old point to the new
        // place could later pass for a crossing.
        moveTracker->ResetWayPoints(c, zWAYPOINT_CAM);
        ++raysCast;
        underWater = WaterPolyHit(world, c, zVEC3(0, kWaterProbeHeight, 0));
        setFX(underWater);
        return underWater;
    }
    // The player's water level can settle the change without a ray: level 0 with the player below
    // the camera means the camera is out as well. The opposite case, level 2 with the player above
    // the camera, puts it under.
    if (underWater) {
        if (player && player->waterLevel == 0 && targetY < c.y) {
            underWater = 0;
            setFX(0);
            return 0;
        }
    } else {
        if (player && player->waterLevel == 2 && targetY > c.y) {
            underWater = 1;
            setFX(1);
            return 0;
        }
        setFX(0);
    }

    // A copy, because the height is changed below and the ring's stored point must stay as it is.
    zVEC3 w = moveTracker->GetLastValidWayPoint(zWAYPOINT_CAM);
    // Stretches a nearly level line so that it cuts the surface clearly: a point 4 above the
    // camera becomes 9 above, one 4 below becomes 9 below.
    if (w.y > c.y && w.y - c.y < 10)
        w.y += 5;
    else if (c.y - w.y < 10)
        w.y -= 5;
    ++raysCast;
    // The line has to meet water first from both ends. One direction alone would accept water with
    // a wall standing between it and the other end.
    if (!WaterPolyHit(world, w, c - w)) return 0;
    ++raysCast;
    if (!WaterPolyHit(world, c, w - c)) return 0;
    // Refilled before the last test, so the same crossing is not examined again in the next frame,
    // even if that test rejects it.
    moveTracker->ResetWayPoints(c, zWAYPOINT_CAM);
    ++raysCast;
    // Confirms the new side by looking for the surface where it should now lie: 200 up for a
    // camera that was above water, 200 down for one that was under it.
    if (!world->TraceRayNearestHit(c, zVEC3(0, underWater ? -200.0f : 200.0f, 0),
                                   static_cast<zCVob*>(nullptr), kWaterTraceFlags))
        return 0;
    const zCPolygon* poly = world->traceRayReport.hitPoly;
    if (poly && !(poly->GetMaterial() && poly->GetMaterial()->GetMatGroup() == zMAT_GROUP_WATER)) return 0;
    underWater = !underWater;
    setFX(underWater);
    return underWater;
}

// ---- behaviours ------------------------------------------------------------------------------

void zCAICamera::AI_Normal() {
    s_links.traceStage("normal");
    if (!camVob) return;
    zCMovementTracker& t = *moveTracker;
    zSPathSearchResult& r = searchResult ? *searchResult : *zCPathSearch::GetReport();
    r.startPos = camVob->GetPositionWorld();
    // Taken as it stands and not calculated here, so the mode's first position has to be up to
    // date before this call.
    r.endPos = camSysFirstPos;
    r.lerpMode = zPATHLERP_GLIDE;
    r.veloTrans = camSys.veloTrans;
    r.veloRot = camSys.veloRot;
    // Start and end get the camera's present rotation; only the shoulder view below sets a
    // different end rotation.
    r.startRot = r.endRot = Quat(camVob->GetTrafoObjToWorld());
    zCAICamera::S_AdjustCenterSphere(r.endPos, t.playerPos, CAMSPHERE_DIAMETER * 0.5f);
    // Ranges are metres and positions centimetres, hence the factor 100. Taking the smaller value
    // keeps a mode whose best range lies under its minimum from counting as blocked.
    const float minDist = std::min(GetMinRange(), GetBestRange()) * 100;
    zVEC3 swung;
    // With a minimum of 2 metres, an end point pulled in to 150 cm starts the swing, while 199.5
    // still passes. The visibility test runs only if the distance is sufficient, and the swing
    // only if one of the two fails.
    if ((Length(r.endPos - t.playerPos) < minDist - 1 || !PointValid(r.endPos, zPATHTEST_PLAYER_VISIBLE)) &&
        SwingRound(t, camSys, GetBestRange() * 100, minDist, swung)) {
        r.endPos = swung;
        // a place round a corner from the camera is cut to, not reached through the hero
        if (!zCPathSearch::GetSearch()->LineOfSight(r.startPos, r.endPos)) r.lerpMode = zPATHLERP_CUT;
    } else if (Length(r.endPos - t.playerPos) < 80) {
        // Too close behind the player: look over its shoulder instead.
        const zMAT4 shoulder = t.GetShoulderCamMat();
        // The matrix was copied above because the tracker's shared one is overwritten by its next
        // call.
        r.endPos = shoulder.GetTranslation();
        r.endRot = Quat(shoulder);
        r.lerpMode = zPATHLERP_POSE;
        // Last resort when even the shoulder view does not see the player: the position of the
        // head, with the shoulder's rotation.
        if (!PointValid(r.endPos, zPATHTEST_PLAYER_VISIBLE)) r.endPos = t.headPos;
    }
    t.InterpolateTo(r);
}

void zCAICamera::AI_FirstPerson() {
    s_links.traceStage("first");
    zCMovementTracker& t = *moveTracker;
    float x = 0, y = 0, z = 0;
    if (zinput) zinput->GetMousePos(x, y, z);
    // The mouse movement is used without the frame time: y = 10 turns the view by 6 degrees in
    // that frame. The angle adds up in the mode's record and is held just short of straight up and
    // down.
    camSys.rotOffsetX += s_iLookAroundSgn * y * 0.6f;
    camSys.rotOffsetX = std::min(std::max(camSys.rotOffsetX, -89.0f), 89.0f);

    zCPathSearch::zSPathSearchOptions options;
    options.testFlags = zPATHTEST_CAMERA_PATH | zPATHTEST_PLAYER_VISIBLE | zPATHTEST_NOT_NEAR_WALL;
    options.searchMode = zPATHSEARCH_MODE_FIRST_PERSON;
    options.minLerpMode = zPATHLERP_GLIDE;
    options.minScore = 1.0f;
    zCPathSearch::GetSearch()->FindBestEvasion(options);

    zSPathSearchResult& r = searchResult ? *searchResult : *zCPathSearch::GetReport();
    // Only the end position is replaced. The interpolation mode, speeds and rotations stay as the
    // result holds them after the search.
    r.endPos = t.headPos;
    r.endPos.y += 10;
    const int standing = target ? s_links.targetIsStanding(target) : 0;
    // While the player walks forward the eye leads the head.
    if (target && Held(kKeyUp) && curMode != CamModInventory && !standing)
        r.endPos += target->GetTrafoObjToWorld().GetAtVector() * 28;
    // A larger radius than the 20 of the ordinary camera keeps the eye farther from walls.
    zCAICamera::S_AdjustCenterSphere(r.endPos, t.playerPos, 30);
    t.InterpolateTo(r);
}

void zCAICamera::AI_LookingCam() {
    s_links.traceStage("look");
    if (!camVob) return;
    zCMovementTracker& tr = *moveTracker;
    const float t = tr.frameTime;
    const float sgn = s_iLookAroundSgn;
    zTCamSys& s = camSys;
    // 200 degrees per second, or 4 in a frame of 0.02 s. If opposite keys are held, down wins over
    // up and left over right.
    if (Held(kKeyDown))
        s.bestElevation += t * 200 * sgn;
    else if (Held(kKeyUp))
        s.bestElevation -= t * 200 * sgn;
    if (Held(kKeyLeft) || Held(kKeyStrafeLeft))
        s.bestAzimuth += t * 200;
    else if (Held(kKeyRight) || Held(kKeyStrafeRight))
        s.bestAzimuth -= t * 200;
    s.bestElevation = std::min(std::max(s.bestElevation, -80.0f), 89.0f);
    s.bestAzimuth = std::min(std::max(s.bestAzimuth, -90.0f), 90.0f);

    zVEC3 c = tr.headPos;
    const zMAT4 pose = tr.playerPose;
    // Both branches can set lookFirstPerson and nothing in this method clears it, so once the view
    // is in the head it stays there until other code resets the flag.
    if (!lookFirstPerson && !Held(kKeyLookFP)) {
        // The focus moves ahead of the player when looking down, behind when looking up.
        const float e = s.bestElevation * 0.0111111f * 100;
        float& oz = s.targetOffsetZ;
        // At elevation 45 the goal is about 50 cm. The offset moves outward at 900 cm per second,
        // so frames of 0.02 s give 18, 36, 50, but it drops back at once when it lies beyond the
        // goal. Both signs are handled alike, each away from zero.
        if (e >= 0) {
            if (oz < e)
                oz = std::min(oz + t * 900, e);
            else if (oz > e)
                oz = e;
        } else {
            if (oz > e)
                oz = std::max(oz - t * 900, e);
            else if (oz < e)
                oz = e;
        }
        float r = Length(camVob->GetPositionWorld() - tr.playerPos);
        const float best = GetBestRange() * 100;
        // The orbit can only widen here, by up to 180 cm in a frame of 0.02 s. The wider place is
        // taken if it passes the tests; otherwise the present distance is kept.
        if (best > r) {
            const float wider = std::min(r + t * 9000, best);
            if (PointValid(CalcAziElevRange(s.bestAzimuth, s.bestElevation, wider, tr.playerPose),
                           zPATHTEST_CAMERA_PATH | zPATHTEST_PLAYER_VISIBLE | zPATHTEST_NOT_NEAR_WALL))
                r = wider;
        }
        c = CalcAziElevRange(s.bestAzimuth, s.bestElevation, r, tr.playerPose);
        zCAICamera::S_AdjustCenterSphere(c, tr.playerPos, 30);
        // Walls have pushed the camera almost into the player, so it changes to the view from the
        // head. The test has to follow the sphere adjustment, which is what shortens the distance.
        if (Length(c - tr.headPos) < 40 || Length(c - tr.playerPos) < 65) {
            c = tr.headPos;
            lookFirstPerson = 1;
        }
    } else {
        c = tr.headPos;
        lookFirstPerson = 1;
    }

    // A local result, so this camera does not overwrite the path search's shared report.
    zSPathSearchResult r;
    r.startPos = camVob->GetPositionWorld();
    r.endPos = c;
    r.lerpMode = zPATHLERP_GLIDE;
    r.veloTrans = s.veloTrans;
    r.veloRot = s.veloRot;
    r.startRot = Quat(camVob->GetTrafoObjToWorld());
    if (lookFirstPerson) {
        // From the head the keys turn the view itself, left and right the other way round.
        if (Held(kKeyDown))
            s.bestElevation += t * 200 * 0.3f * sgn;
        else if (Held(kKeyUp))
            s.bestElevation -= t * 200 * 0.3f * sgn;
        // This comes on top of the orbit step above: left first adds 200 degrees per second and
        // then takes off 900, a net turn of 700 the other way, as long as no limit is reached.
        if (Held(kKeyLeft) || Held(kKeyStrafeLeft))
            s.bestAzimuth -= t * 200 * 4.5f;
        else if (Held(kKeyRight) || Held(kKeyStrafeRight))
            s.bestAzimuth += t * 200 * 4.5f;
        // Wider limits than those of the orbit, but the next call applies the narrower ones first,
        // so the extra degrees last for this frame's view.
        s.bestElevation = std::min(std::max(s.bestElevation, -89.999f), 89.999f);
        s.bestAzimuth = std::min(std::max(s.bestAzimuth, -95.0f), 95.0f);
        zMAT4 turned = pose;
        // The order matters, as rotations do not commute: turning sideways first and tilting
        // second keeps the horizon level.
        turned.PostRotateY(s.bestAzimuth);
        turned.PostRotateX(s.bestElevation);
        r.endRot = Quat(turned);
        r.lerpMode = zPATHLERP_POSE;
    }
    tr.InterpolateTo(r);
    // Checks the position once more after the interpolation, since a point between a free start
    // and a free end can itself lie in a wall.
    zMAT4 m = camVob->GetNewTrafoObjToWorld();
    zVEC3 p = m.GetTranslation();
    zCAICamera::S_AdjustCenterSphere(p, tr.playerPos, CAMSPHERE_DIAMETER * 0.5f);
    m.SetTranslation(p);
    camVob->SetTrafo(m);
}

// ---- fading ----------------------------------------------------------------------------------

void zCAICamera::PlayerFading() {
    s_links.traceStage("fade");
    if (!target) return;
    zCModel* model = ModelOf(target);
    // In first person only the hands are drawn and the alpha is left untouched; every other mode
    // has to switch the hands-only drawing off again.
    if (curMode == CamModFirstPerson) {
        if (model) model->drawHandVisualsOnly = 1;
        return;
    }
    if (model) model->drawHandVisualsOnly = 0;
    const zCMovementTracker& t = *moveTracker;
    const float d = Length(t.headPos - t.camPos);
    const float n = (100 + extentOffset) * 0.8f;
    const float m = camSys.minRange * 100;
    const float range = t.GetRange();
    float alpha = 1.0f;
    // Fades only if the head is nearer than the minimum range and the focus point is nearer than
    // both limits. With no extent n is 80, so a head 40 away gives the ease of 0.5. The ratio is
    // capped because the head may be farther away than n.
    if (d < m && range < n && range < m) alpha = zSinusEase(std::min(d / n, 1.0f));
    target->visualAlpha = alpha;
    // At full alpha the flag is switched off, so the target does not keep using the visual alpha.
    target->useVisualAlpha = alpha < 1 ? 1 : 0;
}

// Undoes both effects of the fading, for use when the camera leaves the target.
void zCAICamera::ShowTargetFully() {
    s_links.traceStage("visible");
    if (!target) return;
    if (zCModel* model = ModelOf(target)) model->drawHandVisualsOnly = 0;
    target->visualAlpha = 1.0f;
    target->useVisualAlpha = 0;
}

// ---- geometry --------------------------------------------------------------------------------

zVEC3 zCAICamera::CalcAziElevRange(float azimuth, float elevation, float range, const zMAT4& pose) {
    const zVEC3 o = pose.GetTranslation();
    zVEC3 a = pose.GetAtVector(), r = pose.GetRightVector();
    // Flattened so that a tilted pose, such as that of a lying or climbing target, does not tilt
    // the orbit.
    a.y = 0;
    r.y = 0;
    a.NormalizeSafe();
    r.NormalizeSafe();
    // Azimuth 0 gives 180 degrees, a point behind the pose; azimuth 90 gives a point on its right
    // side.
    const float phi = (180 - azimuth) * 0.017453292f;
    const zVEC3 q = o + a * (std::cos(phi) * range) + r * (std::sin(phi) * range);
    zVEC3 h = q - o;
    h.y = 0;
    h.NormalizeSafe();
    // World up made orthogonal to the level direction h stays world up.
    zVEC3 u(0, 1, 0);
    u = u - h * (u * h);
    u.NormalizeSafe();
    // A full turn added changes nothing in sine or cosine. Elevation 30 at range 200 lies about
    // 173 out and 100 up.
    const float theta = (elevation + 360) * 0.017453292f;
    return o + h * (std::cos(theta) * range) + u * (std::sin(theta) * range);
}

zTBSphere3D zCAICamera::CalcMinimumBSphere(const zCArray<zVEC3>& points) {
    zTBSphere3D sphere;
    const int n = points.GetNum();
    if (n == 0) return sphere;
    // The extreme points along each axis.
    zVEC3 lo[3], hi[3];
    // The first point replaces all the start values, so a single point yields a sphere of radius
    // 0. Coordinates have to stay within 1e8 either way.
    float loV[3] = {1e8f, 1e8f, 1e8f}, hiV[3] = {-1e8f, -1e8f, -1e8f};
    for (int i = 0; i < n; ++i)
        for (int k = 0; k < 3; ++k) {
            const float v = points[i][k];
            if (v < loV[k]) loV[k] = v, lo[k] = points[i];
            if (v > hiV[k]) hiV[k] = v, hi[k] = points[i];
        }
    // Chooses the pair of extreme points that lie farthest apart in space, not the axis with the
    // greatest extent.
    int pick = 0;
    float span = (hi[0] - lo[0]).Length2();
    for (int k = 1; k < 3; ++k)
        if ((hi[k] - lo[k]).Length2() > span) span = (hi[k] - lo[k]).Length2(), pick = k;
    sphere.center = (lo[pick] + hi[pick]) * 0.5f;
    sphere.radius = std::sqrt(span) * 0.5f;
    for (int i = 0; i < n; ++i) {
        const float d = (points[i] - sphere.center).Length();
        if (d <= sphere.radius) continue;
        // The grown sphere holds the old one and just reaches the point. With centre 0, radius 10
        // and a point at 20, the radius becomes 15 and the centre 5, covering -10 to 20. Here d
        // exceeds the radius, so the division by it cannot be by zero.
        const float grown = (sphere.radius + d) * 0.5f;
        sphere.center = (points[i] * (d - grown) + sphere.center * grown) * (1.0f / d);
        sphere.radius = grown;
    }
    return sphere;
}

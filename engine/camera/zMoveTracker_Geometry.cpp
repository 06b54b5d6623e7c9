// Orbit geometry around the tracker's focus point (azimuth 0 behind the player, positive to its
// right; elevation positive above) and the special camera matrices.

#include "engine/camera/zAICamera.h"
#include "engine/model/zModelInstance.h"
#include "engine/world/zVob.h"

#include <algorithm>
#include <cmath>

namespace {

// Converts between camera positions and the azimuth, elevation and range they have around
// playerPos, and builds the world matrices of the special cameras from such positions. The Apply
// functions change one coordinate and keep the others, so they can be chained: GetLocalRot sets
// the azimuth first and the elevation second, because the elevation step takes its heading from
// the point it is given. Functions that return a reference hand out members such as approxResult
// and sharedMat, which a later call overwrites, so a caller copies what it needs to keep.
constexpr float kDegToRad = 0.017453292f;
constexpr float kRadToDeg = 57.29578f;
const zVEC3 kUp(0, 1, 0);

zVEC3 Norm(zVEC3 v) {
    return v.NormalizeSafe();
}

// The height is dropped before normalizing, so a pitched axis still gives a full-length horizontal
// heading.
zVEC3 Flat(zVEC3 v) {
    v.y = 0;
    return v.NormalizeSafe();
}

float Sign(float v) {
    return v < 0 ? -1.0f : (v > 0 ? 1.0f : 0.0f);
}

// The offset scaled by how far the value is toward its best value, never beyond the offset.
float ScaledOffset(float value, float best, float offset) {
    // best must not be 0. With best 30 and offset 10, a value of 15 gives 5, 60 is held at 10, and
    // -15 gives -5.
    const float t = value / best * offset;
    return Sign(t) * std::min(std::fabs(t), std::fabs(offset));
}

} // namespace

float zCMovementTracker::GetAzimuth(const zVEC3& v) const {
    const zVEC3 at = playerPose.GetAtVector();
    const zVEC3 c = Norm(playerPos - v);
    float hax = at.x, haz = at.z, hcx = c.x, hcz = c.z;
    const float la = std::sqrt(hax * hax + haz * haz), lc = std::sqrt(hcx * hcx + hcz * hcz);
    if (la != 0) hax /= la, haz /= la;
    if (lc != 0) hcx /= lc, hcz /= lc;
    // Rounding can push the dot product slightly past 1, where acos would return NaN.
    const float angle = std::acos(std::clamp(hax * hcx + haz * hcz, -1.0f, 1.0f)) * kRadToDeg;
    const zVEC3 u = Norm(kUp - c * c.y);
    const zVEC3 r = Norm(u ^ c);
    // r is perpendicular to c, so the at vector alone decides the sign. When s is 0 the angle is
    // negated: a point straight ahead of the player reads -180.
    const float s = r * (playerPos + at - v);
    return s > 0 ? angle : -angle;
}

float zCMovementTracker::GetElevation(const zVEC3& v) const {
    const zVEC3 h = Norm(zVEC3(playerPos.x - v.x, 0, playerPos.z - v.z));
    const float angle = std::acos(std::clamp(h * Norm(playerPos - v), -1.0f, 1.0f)) * kRadToDeg;
    // A point higher than the focus gets the positive sign: 100 behind and 100 above a level
    // player gives 45.
    const float s = playerPos.y + playerPose.GetAtVector().y - v.y;
    return s > 0 ? -angle : angle;
}

zVEC3 zCMovementTracker::ApplyAziToPoint(float azimuth, const zVEC3& p) const {
    // Azimuth 0 becomes 180 degrees, whose cosine of -1 points against the player's heading;
    // azimuth 90 leaves only the right axis.
    const float a = (180 - azimuth) * kDegToRad;
    const float dx = p.x - playerPos.x, dz = p.z - playerPos.z;
    const float t = std::sqrt(dx * dx + dz * dz);
    const zVEC3 atF = Flat(playerPose.GetAtVector());
    const zVEC3 rightF = Flat(playerPose.GetRightVector());
    const float ca = std::cos(a), sa = std::sin(a);
    return zVEC3(playerPos.x + atF.x * t * ca + rightF.x * t * sa, p.y,
                 playerPos.z + atF.z * t * ca + rightF.z * t * sa);
}

zVEC3 zCMovementTracker::ApplyElevToPoint(float elevation, const zVEC3& p) const {
    const float a = (elevation + 360) * kDegToRad;
    const float r = (p - playerPos).Length();
    const zVEC3 d = Norm(p - playerPos);
    const auto near = [&](const zVEC3& q) {
        return std::fabs(d.x - q.x) <= 0.001f && std::fabs(d.y - q.y) <= 0.001f &&
               std::fabs(d.z - q.z) <= 0.001f;
    };
    zVEC3 dir;
    // Straight above or below the player the horizontal heading vanishes, so it is taken from the
    // camera's current azimuth instead.
    if (near(zVEC3(0, 1, 0)) || near(zVEC3(0, -1, 0))) {
        const zVEC3 x = ApplyAziToPoint(GetAzimuth(camPos), playerPos - playerPose.GetAtVector());
        dir = Norm(x - playerPos);
    } else {
        dir = Norm(zVEC3(p.x - playerPos.x, 0, p.z - playerPos.z));
    }
    // Perpendicular to dir, so the cosine and sine parts together keep the distance r.
    const zVEC3 u = Norm(kUp - dir * dir.y);
    return playerPos + dir * (r * std::cos(a)) + u * (r * std::sin(a));
}

zVEC3 zCMovementTracker::ApplyRangeToPoint(float r, const zVEC3& p) const {
    return playerPos + Norm(p - playerPos) * r;
}

zVEC3& zCMovementTracker::CalcAziElevRangeApprox(float azimuth, float elevation, float r) {
    const float a = (180 - azimuth) * kDegToRad;
    const float e = (elevation + 360) * kDegToRad;
    float sa = 0, ca = 0, se = 0, ce = 0;
    zSinCosApprox(a, sa, ca);
    zVEC3 q =
        playerPos + Flat(playerPose.GetAtVector()) * (r * ca) + Flat(playerPose.GetRightVector()) * (r * sa);
    q.y = playerPos.y;
    const zVEC3 dir = Norm(q - playerPos);
    const zVEC3 u = Norm(kUp - dir * dir.y);
    zSinCosApprox(e, se, ce);
    approxResult = playerPos + dir * (r * ce) + u * (r * se);
    return approxResult;
}

zCQuat zCMovementTracker::GetLocalRot(float azimuth, float elevation) const {
    const zVEC3 q =
        ApplyElevToPoint(elevation, ApplyAziToPoint(azimuth, playerPos - playerPose.GetAtVector()));
    // Multiplying by the inverse player pose makes the rotation relative to the player; the
    // distance of q has no influence on it.
    const zMAT4 m = playerPoseInv * GetPoseOfHeading(q, Norm(playerPos - q));
    zCQuat rot;
    rot.Matrix4ToQuat(m);
    return rot;
}

zMAT4 zCMovementTracker::GetLocalRotEnd() const {
    if (messages & zCAMMSG_RESET) return camVob ? camVob->GetTrafoObjToWorld() : zMAT4::s_identity;
    // A camera on the focus point has no viewing direction, so the player's own pose stands in.
    if (camPos == playerPos) return playerPose;
    const zMAT4 r = GetPoseOfHeading(camPos, Norm(playerPos - camPos));
    const zTCamSys zero{};
    const zTCamSys& sys = camAI ? camAI->camSys : zero;
    float ex = sys.rotOffsetX;
    if (!mouseControl && sys.bestElevation != 0 && (InMode(CamModNormal) || InMode(CamModRun)))
        ex = ScaledOffset(GetElevation(camPos), sys.bestElevation, sys.rotOffsetX);
    float ey = sys.rotOffsetY;
    if (sys.bestAzimuth != 0) ey = ScaledOffset(GetAzimuth(camPos), sys.bestAzimuth, sys.rotOffsetY);
    // The yaw about the world vertical through the camera, pitch and roll about its own axes.
    zMAT4 turned = r;
    // With the translation left in, the yaw about the world vertical would also swing the position
    // around the world origin.
    turned.SetTranslation(zVEC3());
    turned = Alg_Rotation3DN(zVEC3(0, 1, 0), -ey) * turned * Alg_Rotation3DN(zVEC3(1, 0, 0), -ex) *
             Alg_Rotation3DN(zVEC3(0, 0, 1), -sys.rotOffsetZ);
    turned.SetTranslation(camPos);
    return turned;
}

zMAT4& zCMovementTracker::GetFirstPersonCamMat() {
    // A null target, a visual that is not a zCModel and a model without the node all end in the
    // head position with the player's heading.
    zCModel* model = target ? dynamic_cast<zCModel*>(target->GetVisual()) : nullptr;
    const zSTRING node("ZS_FPCAM");
    if (model && model->SearchNode(node)) {
        firstPersonMat = target->GetTrafoModelNodeToWorld(node);
        firstPersonMat.PostRotateZ(-90);
        zVEC3 pos(headPos.x, firstPersonMat.GetTranslation().y, headPos.z);
        AdjustCenterSphere(pos, playerPos, CAMSPHERE_DIAMETER * 0.5f);
        firstPersonMat.SetTranslation(pos);
        return firstPersonMat;
    }
    sharedMat = GetPoseOfHeading(headPos, playerPose.GetAtVector());
    return sharedMat;
}

zMAT4& zCMovementTracker::GetPanicCamMat() {
    const zMAT4 e = GetLocalRotEnd();
    const zVEC3 at = playerPose.GetAtVector();
    zVEC3 d(at.x, at.y + e.GetAtVector().y, at.z);
    // Scaling by the inverse length normalizes: (0, -0.5, 1) has squared length 1.25 and is
    // multiplied by about 0.894.
    d = d * Alg_SqrtInvApprox(d.Length2());
    sharedMat = GetPoseOfHeading(camPosAvg, d);
    return sharedMat;
}

zMAT4& zCMovementTracker::GetShoulderCamMat() {
    const float extent = camAI ? camAI->extentOffset : 0.0f;
    // Almost straight above the player, at 150 without a camera AI, looking at a point 200 ahead.
    const zVEC3 p = zCAICamera::CalcAziElevRange(0, 85, extent + 150, playerPose);
    const zVEC3 t = playerPos + playerPose.GetAtVector() * 200 + zVEC3(0, 10, 0);
    sharedMat = GetPoseOfHeading(p, Norm(t - p));
    return sharedMat;
}

zVEC3 zCMovementTracker::GetRangePos(float r) const {
    return playerPos + Norm(camPos - playerPos) * r;
}

zVEC3 zCMovementTracker::GetIdealRangePos() const {
    // The best range counts in hundreds of world units: 2.5 gives 250.
    return GetRangePos(camAI ? camAI->GetBestRange() * 100 : 200.0f);
}

int zCMovementTracker::IsIdealOrientation() const {
    if (!camAI) return 0;
    return std::fabs(GetAzimuth() - camAI->camSys.bestAzimuth) < 1.5f &&
                   std::fabs(GetElevation() - camAI->camSys.bestElevation) < 1.5f
               ? 1
               : 0;
}

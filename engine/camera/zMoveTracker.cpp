// The movement tracker's frame: samples of the target and the camera vob, their averages, the
// smoothed player pose with head and shoulder points, the look-at point and the movement word.

#include "engine/base/zError.h"
#include "engine/base/zTimer.h"
#include "engine/camera/zAICamera.h"
#include "engine/model/zModelInstance.h"
#include "engine/mesh/render/zCamera.h"
#include "engine/world/zVob.h"
#include "engine/world/zWorld.h"

#include <cmath>

namespace {

const zSTRING kHeadNode("BIP01 HEAD");

// Gives a horizontal direction of unit length, so a tilted target does not tilt the offsets built
// from it.
zVEC3 Flat(zVEC3 v) {
    v.y = 0;
    return v.NormalizeSafe();
}

// Null when there is no vob or its visual is not a model, so callers test the result.
zCModel* ModelOf(zCVob* vob) {
    return vob ? dynamic_cast<zCModel*>(vob->GetVisual()) : nullptr;
}

} // namespace

// One tracker shared by the callers, created on the first call.
zCMovementTracker* zCMovementTracker::GetTracker() {
    static zCMovementTracker tracker;
    return &tracker;
}

zCMovementTracker::zCMovementTracker() {
    ResetWayPoints(zVEC3(), zWAYPOINT_CAM);
    ResetWayPoints(zVEC3(), zWAYPOINT_TARGET);
}

void zCMovementTracker::ResetWayPoints(const zVEC3& pos, int which) {
    FillWayPoints(pos, which);
}

void zCMovementTracker::UpdateWayPoint(int which) {
    zCAICamera::S_GetLinks().traceStage(which == zWAYPOINT_CAM ? "ring:cam" : "ring:target");
    StoreWayPoints(which);
}

void zCMovementTracker::AdjustCenterSphere(zVEC3& centre, const zVEC3& ref, float radius) const {
    zCAICamera::S_AdjustCenterSphere(centre, ref, radius);
}

// False without a camera AI, so callers need no test of their own.
int zCMovementTracker::InMode(const zSTRING& mode) const {
    return camAI && camAI->IsModeActive(mode);
}

// The old average has weight 1 and the new sample weight f. The weight grows with frame time,
// which evens out different frame rates, and with distance, by a factor from 1 up to nearly 4. At
// 0.025 s and n = 1, a sample very close by gives f of about 1 and halves the gap; at a squared
// distance of 100000, f is 2.5 and about 71 percent is covered.
void zCMovementTracker::UpdateAverage(zVEC3& avg, const zVEC3& x, int n) const {
    const float d = (x - avg).Length2() * 0.00001f;
    const float f = frameTime / (static_cast<float>(n) * 0.025f) * (1 + 4 * d) / (1 + d);
    avg = (avg + x * f) * (1.0f / (1 + f));
}

void zCMovementTracker::UpdateCamPos(const zVEC3& sample) {
    UpdateAverage(camPosAvg, sample, sampleCountCam);
    camPos = sample;
}

// A reset or first person takes the sample directly, because any lag would show there.
void zCMovementTracker::UpdateSampledPlayerPos(const zVEC3& sample) {
    if ((messages & zCAMMSG_RESET) || InMode(CamModFirstPerson))
        sampledPlayerPosAvg = sample;
    else
        UpdateAverage(sampledPlayerPosAvg, sample, sampleCountTarget);
    sampledPlayerPos = sample;
}

// Smooths the player point separately along the line from the camera and across it. a and b are
// the two parts of the new point, l and m those of the old average; their sum is the new average.
void zCMovementTracker::UpdatePlayerPos(const zVEC3& v) {
    const zVEC3 s = playerPosAvg;
    zVEC3 d = v - camPos;
    d.NormalizeSafe();
    const zVEC3 a = d * (d * v);
    const zVEC3 b = v - a;
    zVEC3 l = d * (d * s);
    zVEC3 m = s - l;
    const zVEC3 delta = v - s;
    float g = delta.Length2() * 0.0001f;
    const float along = delta * d;
    // A negative value means the new point is nearer to the camera than the average. That raises g
    // and so speeds up the sideways follow.
    if (along < 0) g -= 0.1f * along;
    const float h = (b - m).Length2() * 0.0001f;
    const float k = frameTime / (static_cast<float>(sampleCountFocus) * 0.025f);
    // The factor for the part along the line rises from 1 towards 3 as the sideways gap h grows; h
    // = 1 gives 2. The factor for the part across starts at 0.05 for g = 0, so small moves barely
    // shift the view, and nears 1 for large g.
    const float kA = k * (1 + 3 * h) / (1 + h);
    const float kB = k * (g + 0.1f) / (g + 2);
    l = (l + a * kA) * (1.0f / (1 + kA));
    m = (m + b * kB) * (1.0f / (1 + kB));
    playerPosAvg = l + m;
    playerPos = v;
}

// Places the point without smoothing and refills the target way points, so no old position pulls
// it back.
void zCMovementTracker::SetPlayerPos(const zVEC3& pos) {
    playerPosAvg = playerPos = pos;
    ResetWayPoints(pos, zWAYPOINT_TARGET);
    sampledPlayerPos = pos;
}

void zCMovementTracker::SetCamPos(const zVEC3& pos) {
    camPos = camPosAvg = pos;
    // Without a reset the camera way points keep their history.
    if (messages & zCAMMSG_RESET) ResetWayPoints(pos, zWAYPOINT_CAM);
}

// Lists the vobs the look-at ray must ignore. It starts near the target, so the target and
// colliding vobs around it would otherwise be hit at once.
void zCMovementTracker::NoteRayPassVobs() {
    rayPassVobs.EmptyList();
    if (!target) return;
    rayPassVobs.InsertEnd(target);
    zCWorld* world = target->GetHomeWorld();
    if (!world) return;
    const zVEC3 at = target->GetPositionWorld();
    // The small box just gathers candidates; the test below decides whether the position lies
    // inside a vob's own box.
    const zTBBox3D probe = zTBBox3D::Around(at, zVEC3(1, 1, 1));
    zCArray<zCVob*> around;
    world->GetBspTree().CollectVobsInBBox3D(around, probe);
    for (int i = 0; i < around.GetNum(); ++i) {
        zCVob* v = around[i];
        // the rays meet only colliding vobs
        if (v != target && v->GetCollDetDyn() && v->GetBBox3DWorld().IsTrivIn(at)) rayPassVobs.InsertEnd(v);
    }
}

// Builds the player pose and its side points for this frame. Update must have set camTrafoInv
// before, as the last step uses it.
void zCMovementTracker::CalcPlayerPose() {
    if (!target) return;
    if (!target->GetTrafoObjToWorld().IsUpper3x3Orthonormal()) {
        zERR_WARNING("C: zCMovementTracker::CalcFocusPose(): Player trafoObjToWorld is not orthonormal, "
                     "orthonormalizing...");
        zMAT4 m = target->GetTrafoObjToWorld();
        m.MakeOrthonormal();
        target->SetTrafoObjToWorld(m);
    }
    zVEC3 offset;
    float r = 15;
    zCModel* model = ModelOf(target);
    if (model) {
        const zTBBox3D box = model->GetBBox3D();
        // A model less than 40 high is followed from 20 above its position.
        if (box.maxs.y - box.mins.y < 40) offset = zVEC3(0, 20, 0);
        // The shoulder distance follows the model's width: maxs.x of 30 gives 24. Without a model
        // it stays 15.
        r = 0.8f * box.maxs.x;
    }
    const zVEC3 at = Flat(target->GetAtVectorWorld());
    const zVEC3 right = Flat(target->GetRightVectorWorld());
    UpdateSampledPlayerPos(target->GetPositionWorld() + offset);
    const zTCamSys* sys = camAI ? &camAI->camSys : nullptr;
    const zVEC3 t = sys ? zVEC3(sys->targetOffsetX, sys->targetOffsetY, sys->targetOffsetZ) : zVEC3();
    // The offsets are measured in the target's horizontal axes, so they turn with it but do not
    // tilt. The point is smoothed here a second time, after the sample average.
    UpdatePlayerPos(sampledPlayerPosAvg + right * t.x + zVEC3(0, t.y, 0) + at * t.z);
    // UpdatePlayerPos leaves the unsmoothed point in playerPos. The average replaces it, and the
    // sphere correction then changes playerPos alone, so corrections do not enter the smoothing.
    playerPos = playerPosAvg;
    const float radius = CAMSPHERE_DIAMETER * 0.5f;
    AdjustCenterSphere(playerPos, target->GetPositionWorld(), radius);

    float headY = target->GetBBox3DWorld().maxs.y;
    if (model && model->SearchNode(kHeadNode))
        headY = target->GetTrafoModelNodeToWorld(kHeadNode).GetTranslation().y;
    headPos = zVEC3(playerPos.x, headY + 10, playerPos.z);
    leftShoulderPos = playerPos - right * r;
    rightShoulderPos = playerPos + right * r;

    // With rotation off, the heading frozen by SetRotateEnabled is used and just the position
    // keeps moving.
    const zMAT4 pose = rotateEnabled ? GetPoseOfHeading(playerPos, at) : fixedPlayerPose;
    // A reset or mouse control takes the new rotation at once; otherwise it follows with inertia.
    if ((messages & zCAMMSG_RESET) || mouseControl)
        playerRotPose.SetRot(pose);
    else
        playerRotPose.UpdateRot(pose);
    playerPose = playerRotPose.GetRotMat();
    playerPose.SetTranslation(playerPos);
    fixedPlayerPose.SetTranslation(playerPos);
    // Inverted after the translation is set, because the next frame reads last frame's heading out
    // of this inverse.
    playerPoseInv = zInverseMatD(playerPose, "CalcPlayerPose");

    // The side points are corrected against playerPos, which must have its final value by now.
    AdjustCenterSphere(headPos, playerPos, radius);
    AdjustCenterSphere(leftShoulderPos, playerPos, radius);
    AdjustCenterSphere(rightShoulderPos, playerPos, radius);
    UpdateWayPoint(zWAYPOINT_TARGET);
    // The sign tells on which side of the camera the player stands: -1 for negative x, 1 for
    // positive x and 0 for the middle.
    const zVEC3 p = camTrafoInv * playerPos;
    sideSignX = p.x < 0 ? -1.0f : (p.x > 0 ? 1.0f : 0.0f);
}

// Both positions go through last frame's camera, so a move of the camera alone does not count as
// movement of the player.
void zCMovementTracker::CalcPlayerMovements() {
    movementCamSpace = lastCamTrafoInv * playerPos - lastCamTrafoInv * lastPlayerPos;
}

void zCMovementTracker::AutoSetMessages() {
    const zVEC3& m = movementCamSpace;
    if (m.x > 1.5f)
        messages |= zCAMMSG_MOVE_RIGHT;
    else if (m.x < -1.5f)
        messages |= zCAMMSG_MOVE_LEFT;
    if (m.y > 0.5f)
        messages |= zCAMMSG_MOVE_UP;
    else if (m.y < -0.5f)
        messages |= zCAMMSG_MOVE_DOWN;
    if (m.z > 3.5f)
        messages |= zCAMMSG_MOVE_FORWARD;
    else if (m.z < -3.5f)
        messages |= zCAMMSG_MOVE_BACKWARD;
    // The old heading is recovered by inverting the stored inverse. s is the horizontal cross
    // product, about the sine of the turn, so 0.02 is a little over one degree. From (0, 0, 1) to
    // x = 0.1, s is about 0.1, a turn to the right.
    const zVEC3 o = lastPlayerPoseInv.InverseLinTrafo().GetAtVector();
    const zVEC3 w = playerPose.GetAtVector();
    const float s = w.x * o.z - w.z * o.x;
    if (s > 0.02f)
        messages |= zCAMMSG_TURN_RIGHT;
    else if (s < -0.02f)
        messages |= zCAMMSG_TURN_LEFT;
}

// Derives the summary bits from the single directions and clears their opposites, so it has to run
// after AutoSetMessages.
void zCMovementTracker::UpdateMessages() {
    constexpr int moves = zCAMMSG_MOVE_FORWARD | zCAMMSG_MOVE_BACKWARD | zCAMMSG_MOVE_LEFT |
                          zCAMMSG_MOVE_RIGHT | zCAMMSG_MOVE_UP | zCAMMSG_MOVE_DOWN;
    if (messages & moves) messages = (messages & ~zCAMMSG_STILL) | zCAMMSG_MOVING;
    if (messages & (zCAMMSG_TURN_LEFT | zCAMMSG_TURN_RIGHT))
        messages = (messages & ~zCAMMSG_NOT_TURNING) | zCAMMSG_TURNING;
}

// Runs the tracker for one frame. The camera comes first because the player pose needs its
// matrices; movement and messages follow from the pose. Comparisons use the values SaveFrameStates
// kept from the previous frame.
void zCMovementTracker::Update() {
    if (!target || !camVob) return;
    // Real time: slow motion does not slow the camera. A motion factor of 0 (a frozen game)
    // leaves the frame time as it is instead of dividing by it.
    const float factor = ztimer.GetMotionFactor();
    frameTime = ztimer.GetFrameTimeF() * 0.001f;
    if (factor != 0) frameTime /= factor;
    // Without elapsed time there is nothing to smooth, and the range speed below would divide by
    // zero.
    if (frameTime == 0) return;
    NoteRayPassVobs();
    UpdateCamPos(camVob->GetPositionWorld());
    UpdateWayPoint(zWAYPOINT_CAM);
    camTrafo = camVob->GetTrafoObjToWorld();
    camTrafoInv = zInverseMatD(camTrafo, "Update");
    CalcPlayerPose();
    CalcPlayerMovements();
    rangeSpeed = std::fabs(range - lastRange) / frameTime * 1000;
    range = (camPos - playerPos).Length();
    // A jump of more than 5000 in one frame is treated as a relocation, so SaveFrameStates keeps
    // no rotation offset from it.
    if ((target->GetPositionWorld() - lastSampledPlayerPos).Length() > 5000) messages |= zCAMMSG_RESET;

    const float far = zCCamera::activeCam ? zCCamera::activeCam->GetFarClipZ() : 5000.0f;
    const zVEC3 end = headPos + playerPose.GetAtVector() * far;
    if (camAI) ++camAI->raysCast;
    zCWorld* world = camVob->GetHomeWorld();
    if (world && world->TraceRayNearestHit(headPos, end - headPos, RayPassVobs(), followTraceFlags)) {
        const zVEC3 hit = world->traceRayReport.hitPoint;
        // The look-at point is pulled back one unit towards the head, so it lies in front of the
        // surface that was hit.
        zVEC3 back = headPos - hit;
        lookAtPos = hit + back.NormalizeSafe();
    } else {
        lookAtPos = end;
    }
    CheckSpecialMoves();
    AutoSetMessages();
    UpdateMessages();
}

// Keeps this frame's results as the last values for the next Update, so it belongs after the
// camera has been placed.
void zCMovementTracker::SaveFrameStates() {
    lastPlayerPos = playerPos;
    lastSampledPlayerPos = sampledPlayerPos;
    lastPlayerPoseInv = playerPoseInv;
    lastRange = (camPos - playerPos).Length();
    if (!camVob) {
        ClearMessages();
        return;
    }
    const zVEC3 c = camVob->GetPositionWorld();
    camPos = c;
    // Stores how the camera's pose differs from one looking straight at the player. If both share
    // a position there is no direction, and in first person or after a reset the offset has no
    // use, so it becomes the identity.
    if (c != playerPos && !InMode(CamModFirstPerson) && !(messages & zCAMMSG_RESET)) {
        zVEC3 dir = playerPos - c;
        camLocalRotOffset = GetPoseOfHeading(c, dir.NormalizeSafe()).Inverse() * camVob->GetTrafoObjToWorld();
    } else {
        camLocalRotOffset = zMAT4::s_identity;
    }
    lastCamTrafoInv = camVob->GetTrafoObjToWorld().Inverse();
    const zMAT4& m = camVob->GetTrafoObjToWorld();
    // One NaN or infinite element among the sixteen is enough to put the last finite matrix back
    // on the camera, which stops the bad value from spreading into later frames.
    bool finite = true;
    for (int r = 0; r < 4; ++r)
        for (int k = 0; k < 4; ++k)
            if (!std::isfinite(m[r][k])) finite = false;
    if (finite) {
        lastValidCamTrafo = m;
    } else {
        zERR_WARNING("C: zAICamera(zCAICamera::DoAI):Matrix-inconsistency!");
        camVob->SetTrafoObjToWorld(lastValidCamTrafo);
    }
    // Cleared last, because the reset bit is still read above.
    ClearMessages();
}

void zCMovementTracker::RecalcRingPositions() {
    // Inertia 0 gives one sample and 1 gives a hundred; 0.5 gives 50.5, cut to 50. More samples
    // make the average follow more slowly.
    sampleCountCam = static_cast<int>(inertiaTrans * 99 + 1);
    // The averages start again at the current point, so lag built up under the old settings does
    // not carry over.
    playerPosAvg = sampledPlayerPosAvg = playerPos;
    camRotPose.SetInertiaRot(inertiaHead);
    playerRotPose.SetInertiaPos(inertiaTargetTrans);
    playerRotPose.SetInertiaRot(inertiaTargetRot);
}

void zCMovementTracker::TargetChanged() {
    target = camAI ? camAI->GetTarget() : nullptr;
    // Movement measured against the previous target would be meaningless, so it starts at zero.
    movementCamSpace = zVEC3();
    if (!target) return;
    const zVEC3 p = target->GetPositionWorld();
    playerPosAvg = playerPos = p;
    ResetWayPoints(p, zWAYPOINT_TARGET);
    sampledPlayerPos = p;
    // Updating at once gives the new target a full pose before the next regular frame.
    Update();
}

void zCMovementTracker::CamVobChanged() {
    camVob = camAI ? camAI->camVob : nullptr;
    if (!camVob) return;
    // The average starts at the new vob, so the view does not drift over from the old one.
    camPos = camPosAvg = camVob->GetPositionWorld();
    if (messages & zCAMMSG_RESET) ResetWayPoints(camPos, zWAYPOINT_CAM);
    Update();
}

void zCMovementTracker::SetRotateEnabled(int enabled) {
    if (enabled == rotateEnabled) return;
    zERR_MESSAGE(10, 0, "C: zCMovementTracker::SetRotateEnabled() rotateflag changed: " + zSTRING(enabled));
    // The current pose is frozen at the moment of the change, and CalcPlayerPose takes its
    // rotation from it while turning is disabled.
    fixedPlayerPose = playerPose;
    rotateEnabled = enabled;
}

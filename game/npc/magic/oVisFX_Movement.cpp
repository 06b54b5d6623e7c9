// The effect's movement of one frame: with its parent, falling, fixed on its origin, homing as a
// missile, or along its trajectory with linear or sine easing and the loop modes; the smoothing
// ring of FOLLOW effects; spin; decals facing the camera; the auxiliary vobs carried along. And
// the fit of a particle shape or a decal to the origin's box, and a decal's size blended towards
// the current key's.
#include "game/npc/magic/oVisFX.h"
#include "game/npc/magic/oVisFX_Internal.h"

#include "engine/effects/zDecal.h"
#include "engine/effects/zParticle.h"
#include "engine/effects/zPolyStrip.h"
#include "engine/mesh/zMesh.h"
#include "engine/model/zModelInstance.h"
#include "engine/mesh/render/zCamera.h"
#include "engine/sound/base/zSound.h"
#include "engine/world/zVobScreenFX.h"
#include "engine/world/zWorld.h"

#include <algorithm>
#include <cmath>

using namespace oVisFXInternal;

// Static, so one value is shared by all effects. Each DoMovements call overwrites it at the start
// and derives moveDir from it at the end.
zVEC3 oCVisualFX::lastTrjPos;

namespace {

// Limits for AdjustShapeToOrigin: particles grow at most fivefold, and a decal on a model gets no
// wider than 350.
constexpr float kMaxShapeScale = 5.0f;
constexpr float kMaxDecalWidth = 350.0f;
// The FOLLOW ring's ray: level and static vobs, the nearest hit.
constexpr int kFollowRayFlags = 0x901;

zVEC3 Extent(const zTBBox3D& box) {
    const zVEC3 d = box.maxs - box.mins;
    return {std::fabs(d.x), std::fabs(d.y), std::fabs(d.z)};
}

// The radius of the sphere around a box of that extent.
float SphereRadius(const zVEC3& extent) {
    return extent.Length() * 0.5f;
}

} // namespace

// Builds the axes from cross products: right from the camera's up and the facing direction, then
// flattened, then up from facing and right. A camera without a connected vob uses the world's up
// axis.
zMAT4 oVisFXInternal::PoseFacingCamera(const zMAT4& pose) {
    zCCamera* cam = zCCamera::activeCam;
    if (!cam) return pose;
    // A pose at (0, 0, 0) facing (0, 0, 1) gives (0, 10, 50).
    const zVEC3 p = pose.GetTranslation() + pose.GetAtVector() * 50.0f + zVEC3(0, 10, 0);
    zVEC3 at = zCCamera::activeCamPos - p;
    at.NormalizeSafe();
    const zVEC3 camUp = cam->connectedVob ? cam->connectedVob->GetUpVectorWorld() : zVEC3(0, 1, 0);
    zVEC3 right = camUp ^ at;
    right.y = 0;
    right.NormalizeSafe();
    const zVEC3 up = at ^ right;
    zMAT4 m = pose;
    m.SetAtVector(at);
    m.SetRightVector(right);
    m.SetUpVector(up);
    m.SetTranslation(p);
    return m;
}

// Moves the effect by one frame between BeginMovement and EndMovement. One branch picks the new
// position, then the FOLLOW smoothing, the spin and the camera pose adjust it in that order. The
// carried vobs and moveDir need the final position and so come after EndMovement.
void oCVisualFX::DoMovements() {
    lastTrjPos = GetPositionWorld();
    BeginMovement();

    zCVisual* visual = GetVisual();
    auto* pfx = dynamic_cast<zCParticleFX*>(visual);
    zCParticleEmitter* emitter = pfx ? pfx->GetEmitter() : nullptr;
    const bool decal = dynamic_cast<zCDecal*>(visual) != nullptr;
    // These effects keep a rotation of their own: a spinning one adds to it frame by frame, and a
    // decal is turned to the camera below. Setting the whole pose would overwrite it, so place()
    // moves them only.
    const bool positionOnly = spinVelocity != zVEC3(0, 0, 0) || decal ||
                              (emitter && emitter->launchKind == zPFX_LAUNCH_TARGET &&
                               emitter->launchFrameKind == zPFX_FRAME_OBJECT);
    auto place = [this, positionOnly](const zMAT4& pose) {
        if (positionOnly)
            SetPositionWorld(pose.GetTranslation());
        else
            SetTrafo(pose);
    };
    const float g = EMGRAVITY * frameTime;
    // Reaching the end is only noted here. Stop runs as the last step, once the movement is closed
    // and the final position is known.
    bool stopAtEnd = false;

    if (fxFlags & kFlagSharedTrj) {
        if (parent && parent != this)
            SetPositionWorld(parent->GetPositionWorld());
        else if (!parent && trjMode == 0)
            Move(g, g, g);
    } else if (trjMode == 0) {
        Move(0, g, 0);
    } else if (trjMode & zTRJ_FIXED) {
        if (origin) {
            zMAT4 pose =
                originNode ? origin->GetTrafoModelNodeToWorld(originNode) : origin->GetNewTrafoObjToWorld();
            place(pose);
        }
    } else if (trjMode & zTRJ_MISSILE) {
        trajectory.ApplyGrav(g);
        // A target vob is followed by reading its position each frame. Without one, the aim point
        // is computed from the origin while targetPos is still zero, or each frame in FOLLOW mode.
        if (target) {
            targetPos = target->GetPositionWorld();
        } else if (origin && (targetPos == zVEC3(0, 0, 0) || (trjMode & zTRJ_FOLLOW))) {
            const zMAT4& o = origin->GetTrafoObjToWorld();
            targetPos = oVisFX_AimPoint(o.GetTranslation(), -o.GetAtVector(), o.GetRightVector(),
                                        EMTRJAIMDIST * 100.0f, 180.0f - EMTRJAIMYAW, EMTRJAIMPITCH + 360.0f);
        }
        const zVEC3 now = GetNewTrafoObjToWorld().GetTranslation();
        zVEC3 dir = targetPos - now;
        dir.NormalizeSafe();
        // The step is speed times frame time: 500 * 0.02 with a factor of 1 moves 10 units. A
        // negative speedFactor moves it away from the target.
        SetPositionWorld(now + dir * (EMTRJEASESPEED * frameTime * speedFactor));
        if (origin) {
            const zVEC3 o = origin->GetPositionWorld();
            const zVEC3 reached = GetNewTrafoObjToWorld().GetTranslation();
            // Arrival is judged by distance from the origin, not by closeness to the target, so a
            // step that overshoots still counts. Squared lengths are enough for the comparison.
            if ((reached - o).Length2() >= (targetPos - o).Length2()) {
                if (loopMode == zTRJ_LOOP_RESTART) {
                    if (trajectory.GetNumKeys() > 0) SetPositionWorld(trajectory.GetKey(0).GetTranslation());
                } else if (loopMode == zTRJ_LOOP_PINGPONG) {
                    speedFactor = -speedFactor;
                } else if (loopMode == zTRJ_LOOP_NONE) {
                    stopAtEnd = true;
                }
            }
        }
    } else {
        trajectory.ApplyGrav(g);
        const float length = trajectory.length;
        // a spline of fewer than two keys has no curve to follow
        const bool curveless = (trajectory.mode & zTRJ_SPLINE) && !trajectory.spline;
        if (easeFunc == zTRJ_EASE_LINEAR) {
            // With linear easing EMTRJEASESPEED is a speed along the path; with sine easing below
            // it is the time for the whole path.
            trjDistance += EMTRJEASESPEED * frameTime * speedFactor;
            if (trjDistance < 0 || trjDistance > length) {
                // At 95 of 100 a step of 10 gives 105, clamped to 100. Restart then goes to 0,
                // ping-pong stays at 100 and turns back, no loop stops the effect, and other modes
                // rest at the end.
                trjDistance = std::clamp(trjDistance, 0.0f, length);
                if (loopMode == zTRJ_LOOP_RESTART)
                    trjDistance = 0;
                else if (loopMode == zTRJ_LOOP_PINGPONG)
                    speedFactor = -speedFactor;
                else if (loopMode == zTRJ_LOOP_NONE)
                    stopAtEnd = true;
            }
            if (!curveless && trajectory.GetNumKeys() > 0) place(trajectory.Interpolate(trjDistance));
        } else if (easeFunc == zTRJ_EASE_SINE) {
            // a travel time of 0 arrives at once
            if (EMTRJEASESPEED != 0)
                easeFraction += frameTime / EMTRJEASESPEED * speedFactor;
            else if (frameTime > 0)
                easeFraction = speedFactor < 0 ? -1.0f : 2.0f;
            // A travel time of 2 and a frame of 0.5 add 0.25. The -1 and 2 set for a travel time
            // of 0 lie outside the range on purpose, so they land here and become 0 or 1.
            if (easeFraction < 0 || easeFraction > 1) {
                easeFraction = std::clamp(easeFraction, 0.0f, 1.0f);
                if (loopMode == zTRJ_LOOP_RESTART) easeFraction = 0;
                if (loopMode == zTRJ_LOOP_PINGPONG) speedFactor = -speedFactor;
                if (loopMode != zTRJ_LOOP_HALT) stopAtEnd = true;
            }
            // The eased fraction goes to a spline as it is, while a trajectory of keys wants a
            // distance and gets it multiplied by the length.
            const float s = zSinusEase(easeFraction);
            if (trajectory.mode & zTRJ_SPLINE) {
                if (trajectory.spline) place(trajectory.InterpolateN(s));
            } else if (trajectory.GetNumKeys() > 0) {
                place(trajectory.Interpolate(length * s));
            }
        }
    }

    // A ring of ten positions whose mean becomes the position, so the effect trails softly. An
    // index outside 0 to 9 switches the smoothing off.
    if ((trjMode & zTRJ_FOLLOW) && followSampleIndex >= 0 && followSampleIndex < 10) {
        zVEC3 sample =
            followSampleHit ? followSamples[followSampleIndex] : GetNewTrafoObjToWorld().GetTranslation();
        zCWorld* world = GetHomeWorld();
        // The ray is cast in two of three frames. In the third the sample goes in unchecked and
        // followSampleHit keeps its value.
        if (world && world->renderFrameCtr % 3 != 0 && trajectory.GetNumKeys() > 0) {
            const zVEC3 start = trajectory.GetKey(0).GetTranslation();
            if (world->TraceRayNearestHit(start, sample - start, origin, kFollowRayFlags)) {
                // Stays well short of the obstacle: with the start at 0 and the hit at 100 the
                // sample lies at 60.
                sample = start + (world->traceRayReport.hitPoint - start) * 0.6f;
                followSampleHit = 1;
            } else {
                followSampleHit = 0;
            }
        }
        followSamples[followSampleIndex] = sample;
        followSampleIndex = (followSampleIndex + 1) % 10;
        zVEC3 sum;
        for (const zVEC3& s : followSamples)
            sum += s;
        // One tenth of the sum of ten samples: nine at x = 0 and one at x = 50 put the effect at x
        // = 5.
        SetPositionWorld(sum * 0.1f);
    }

    reaimTimer += frameTime;
    if ((fxFlags & kFlagLightning) && !dynamic_cast<zCPolyStrip*>(visual)) trajectory.Draw();
    SetDrawBBox3D(drawBBox);
    // Spin adds to the present rotation, which works because place() left it alone for these
    // effects.
    if (positionOnly) {
        RotateLocalX(spinVelocity.x * frameTime);
        RotateLocalY(spinVelocity.y * frameTime);
        RotateLocalZ(spinVelocity.z * frameTime);
    }
    if (decal) SetTrafoObjToWorld(PoseFacingCamera(GetNewTrafoObjToWorld()));

    EndMovement();
    const zVEC3 pos = GetPositionWorld();
    if (earthquakeVob) earthquakeVob->SetPositionWorld(pos);
    if (screenFXVob) screenFXVob->SetPositionWorld(pos);
    // After a collision moveDir keeps the direction the effect was flying in before it.
    if (!(fxFlags & kFlagCollided)) {
        moveDir = pos - lastTrjPos;
        moveDir.NormalizeSafe();
    }
    if (stopAtEnd) Stop(1);
}

// Needs the script's flag, an origin and a visual on both sides; otherwise nothing changes. Init
// calls it once the effect has its pose.
void oCVisualFX::AdjustShapeToOrigin() {
    if (!EMFITSHAPETOORIGIN || !origin || !GetVisual()) return;
    zCVisual* originVisual = origin->GetVisual();
    if (!originVisual) return;
    if (auto* pfx = dynamic_cast<zCParticleFX*>(GetVisual())) {
        zCParticleEmitter* e = pfx->GetEmitter();
        if (!e) return;
        const zVEC3 ext = Extent(originVisual->GetBBox3D());
        // The size comes from the script's text and not from shapeDimVec, which keys and this
        // method overwrite, so repeated calls give the same scale.
        const zVEC3 dim = zCParticleEmitter::String2Vec3(e->shapeDim_S);
        float scale = 1.0f;
        if (e->shapeKind == zPFX_SHAPE_BOX) {
            const float d = dim.LengthApprox();
            if (d > 0) scale = std::min(ext.LengthApprox() / d, kMaxShapeScale);
        } else if (e->shapeKind == zPFX_SHAPE_SPHERE) {
            // An origin extent of (60, 80, 0) has length 100 and radius 50. A scripted radius of
            // 20 gives scale 2.5; one of 5 would give 10 and is cut to 5. A zero size leaves the
            // scale at 1, avoiding the division.
            if (dim.x != 0) scale = std::min(SphereRadius(ext) / dim.x, kMaxShapeScale);
        } else {
            e->shapeDimVec = ext;
        }
        e->shapeDimScalar = SphereRadius(ext);
        e->sizeStartVec = zVEC2(emitterSizeX * scale, emitterSizeY * scale);
        if (auto* mesh = dynamic_cast<zCMesh*>(originVisual); mesh && e->shapeMeshObj != mesh) {
            // The new mesh is referenced before the old one is released, and the emitter then owns
            // that one reference.
            mesh->AddRef();
            if (e->shapeMeshObj) e->shapeMeshObj->Release();
            e->shapeMeshObj = mesh;
        }
    } else if (auto* decal = dynamic_cast<zCDecal*>(GetVisual())) {
        if (auto* model = dynamic_cast<zCModel*>(originVisual)) {
            // A model's own box at 60 percent height: 400 wide and 200 high gives a decal of 350
            // by 120.
            zTBBox3D box = model->GetBBox3D();
            box.Scale(zVEC3(1, 0.6f, 1));
            const zVEC3 ext = Extent(box);
            decal->SetDecalDim(std::min(ext.x, kMaxDecalWidth), ext.y);
        } else {
            // For other visuals the origin's world box is used at 80 percent height, with no limit
            // on the width.
            zTBBox3D box = origin->GetBBox3DWorld();
            box.Scale(zVEC3(1, 0.8f, 1));
            const zVEC3 ext = Extent(box);
            decal->SetDecalDim(ext.x, ext.y);
        }
    }
}

// Works on the key last selected: blends a decal's size towards that key's size and keeps its
// sound updated while it plays.
void oCVisualFX::UpdateActKey() {
    oCEmitterKey* key = lastSetKey;
    if (!key) return;
    // a key without a size of its own leaves the size alone
    if (key->KEYVISSIZESCALE != 0)
        if (auto* decal = dynamic_cast<zCDecal*>(GetVisual())) {
            // The blend's share done: keyTime 0.5 of a duration of 2 gives 0.25. A duration of 0
            // jumps to the goal and avoids dividing by it.
            const float t =
                key->KEYSCALEDURATION > 0 ? std::min(keyTime / key->KEYSCALEDURATION, 1.0f) : 1.0f;
            // From the cast on the goal is the one Cast fixed; before it, the goal is the base
            // size times the key's scale.
            const zVEC3 goal = fxState >= 4 ? visScaleCastTo : visScale * key->KEYVISSIZESCALE;
            // From 10 towards 30 with t at 0.25 gives 15. Since visScaleFrom stays put, the blend
            // depends on keyTime and not on the frame rate.
            visScaleTo = visScaleFrom + (goal - visScaleFrom) * t;
            decal->SetDecalDim(visScaleTo.x, visScaleTo.y);
        }
    if (key->keySound && key->keySoundHandle && zsound && zsound->IsSoundActive(key->keySoundHandle))
        zsound->UpdateSound3D(key->keySoundHandle);
}

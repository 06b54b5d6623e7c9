// Camera path playback: the motion curves, the key search and the per-frame step that moves the
// path time, evaluates both trajectories in their frames, looks at the target, corrects against
// walls and puts pose, roll, field of view and time scale on the active camera.
#include "engine/camera/zCSCamera.h"

#include "engine/base/zError.h"
#include "engine/base/zTimer.h"
#include "engine/camera/zAICamera.h"
#include "engine/window/zVideo_Win32.h"
#include "engine/mesh/render/zCamera.h"
#include "engine/world/zWorld.h"

#include <cmath>
#include <cstdio>

namespace {

constexpr float kHalfPi = 1.5707964f;
constexpr float kPi = 3.1415927f;
// The smallest motion factor a path sets: a key time scale of 0 would stop the frame timer and
// leave nothing to recover real time from.
constexpr float kMinMotionFactor = 0.001f;

// The curves turn the linear fraction of a span into an eased one. Apart from the step curve they
// run from about 0 at u = 0 to about 1 at u = 1 and differ in where they are steep.
float CurveLinear(float u) {
    return u;
}
// The end value holds from the start of the span, so the path jumps instead of travelling.
float CurveStep(float) {
    return 1.0f;
}
float CurveSinEnd(float u) {
    return zSinApprox(u * kHalfPi);
}
// Two straight pieces of slope 0.5 and 1.5 that meet at u = 0.5, where both give 0.25, so there is
// no jump.
float CurveFastEnd(float u) {
    return u <= 0.5f ? 0.5f * u : 1.5f * u - 0.5f;
}
float CurveCosStart(float u) {
    return 1.0f - zCosApprox(u * kHalfPi);
}
float CurveSlowSlow(float u) {
    return (zSinApprox(u * kPi - kHalfPi) + 1.0f) * 0.5f;
}
float CurveSquare(float u) {
    return u * u;
}
// The counterpart with the steep piece first; at u = 0.5 both pieces give 0.75.
float CurveFastStart(float u) {
    return u <= 0.5f ? 1.5f * u : 0.5f * u + 0.5f;
}
// This is 2u - u², with slope 2 at the start and 0 at the end; u = 0.5 gives 0.75.
float CurveFastSlow(float u) {
    return u + (u - u * u);
}
// An arc sine scaled to 0..1: steep at both ends and flatter in the middle. For u = 0.25, x is
// -0.5 and the result is 1/3.
float CurveFastFast(float u) {
    const double x = 2.0 * static_cast<double>(u) - 1.0;
    // The arc sine is undefined outside -1..1, so x is cut first. The negated test also sends a
    // NaN to 0.
    if (!(x >= -1.0)) return 0.0f;
    if (x > 1.0) return 1.0f;
    return static_cast<float>((std::asin(x) + 1.5707963267948966) * 0.3183098861837907);
}

bool IsSmoothOrLinear(int t) {
    return t == zCAMTRJ_KEY_MOTION_SMOOTH || t == zCAMTRJ_KEY_MOTION_LINEAR;
}

// The eased fraction of a span, cut at 1; a span of no length is passed at once.
float Ease(int startType, int endType, float u) {
    // Nothing is cut at the bottom: a linear curve with u = -0.5 gives -0.5, which extrapolates
    // before the first key.
    const float f = GetMotionCurve(startType, endType)(u);
    return f > 1.0f ? 1.0f : f;
}

// Not limited to 0..1, so times outside the span give values outside it. With t = 3 between 2 and
// 6 the result is 0.25.
float SpanFraction(float t, float t0, float t1) {
    const float span = t1 - t0;
    if (!(span > 0) && !(span < 0)) return 1.0f;
    return (t - t0) / span;
}

} // namespace

// Chooses by how the path leaves the start key and reaches the end key. The order of the tests
// matters: an undefined start is linear even before a step end, while a step end wins over the
// other starts. Slow to fast, for instance, gives the square curve.
zTCSCamMotionCurve GetMotionCurve(int s, int e) {
    if (s == zCAMTRJ_KEY_MOTION_UNDEF) return CurveLinear;
    if (e == zCAMTRJ_KEY_MOTION_STEP) return CurveStep;
    if (IsSmoothOrLinear(s)) {
        if (e == zCAMTRJ_KEY_MOTION_SLOW) return CurveSinEnd;
        if (e == zCAMTRJ_KEY_MOTION_FAST) return CurveFastEnd;
        return CurveLinear;
    }
    // A step start behaves like a slow one here. Ends that are neither smooth, linear nor fast
    // fall through to the curve that is slow at both ends.
    if (s == zCAMTRJ_KEY_MOTION_STEP || s == zCAMTRJ_KEY_MOTION_SLOW) {
        if (IsSmoothOrLinear(e)) return CurveCosStart;
        if (e == zCAMTRJ_KEY_MOTION_FAST) return CurveSquare;
        return CurveSlowSlow;
    }
    if (s == zCAMTRJ_KEY_MOTION_FAST) {
        if (IsSmoothOrLinear(e)) return CurveFastStart;
        if (e == zCAMTRJ_KEY_MOTION_SLOW) return CurveFastSlow;
        if (e == zCAMTRJ_KEY_MOTION_FAST) return CurveFastFast;
        return CurveLinear;
    }
    if (s == zCAMTRJ_KEY_MOTION_CUSTOM && e == zCAMTRJ_KEY_MOTION_SLOW) return CurveSinEnd;
    return CurveLinear;
}

// Finds two spans around t: act and act + 1 are the direct neighbours, while prev and next may
// reach further so that one ease covers several keys. It needs at least two keys, sorted by time.
// With keys at 0, 2, 5 and 10, t = 3 gives act = 1; if key 1 is smooth and key 2 is slow, prev = 0
// and next = 2.
void zCCSCamera::CalcPrevNextActKeyOfTime(float t, const zCArray<zCCamTrj_KeyFrame*>& keys, int& prev,
                                          int& next, int& act) const {
    const int n = keys.GetNum();
    act = 0;
    while (act < n) {
        const float kt = keys[act]->time;
        // A key at totalTime ends the search even when t equals it, so the end of the path still
        // belongs to the segment before that key.
        if (kt > t || kt == totalTime) {
            --act;
            break;
        }
        if (kt == t) break;
        ++act;
    }
    // The index stays within 0 to n - 2 because the callers read act + 1. A time before the first
    // key uses the first segment, one past the last key the last.
    if (act >= n) act = n - 2;
    if (act < 0) act = 0;
    if (act > n - 2) act = n - 2;
    prev = act;
    // Undefined and smooth keys do not end an ease, so both searches pass over them until another
    // motion type or the end of the track.
    while (prev > 0 && (keys[prev]->motionType == zCAMTRJ_KEY_MOTION_UNDEF ||
                        keys[prev]->motionType == zCAMTRJ_KEY_MOTION_SMOOTH))
        --prev;
    next = act + 1;
    while (next < n - 1 && (keys[next]->motionType == zCAMTRJ_KEY_MOTION_UNDEF ||
                            keys[next]->motionType == zCAMTRJ_KEY_MOTION_SMOOTH))
        ++next;
}

void zCCSCamera::OnTick() {
    zCCamera* cam = zCCamera::activeCam;
    zCVob* camVob = cam ? cam->connectedVob : nullptr;
    // A waiting trigger fires once the camera has a vob. The camera is read again afterwards, so
    // the rest of the frame works with the one active then.
    if (triggerPending) {
        if (!camVob) return;
        triggerPending = 0;
        OnTrigger(pendingInstigator, pendingInstigator);
        cam = zCCamera::activeCam;
        camVob = cam ? cam->connectedVob : nullptr;
    }
    if (started) {
        // Nothing to place while there is no camera: the path waits with its time.
        if (!camVob) return;
        if (adaptToSurroundings) RecalcTrajectories();
        // The reference poses follow their vobs during a pause too, and must be current before the
        // key poses are composed with them below.
        if (camRefVob) camRefPose.UpdatePose(camRefVob->GetTrafoObjToWorld());
        if (targetRefVob) targetRefPose.UpdatePose(targetRefVob->GetTrafoObjToWorld());
        if (evaluateAvgFPS) {
            avgFPSSum += static_cast<float>(vidGetFPSRate());
            ++avgFPSFrames;
        }
        if (!paused) {
            if (camKeys.IsEmpty()) return;
            const float factor =
                ztimer.factorMotion > kMinMotionFactor ? ztimer.factorMotion : kMinMotionFactor;
            // Dividing by the motion factor recovers real time in seconds; otherwise the time
            // scale set by this path would also slow the path itself. A frame of 10 ms at factor
            // 0.5 gives 0.02 s.
            const float dt = ztimer.frameTimeFloat / factor * 0.001f;
            csTime += timeSpeed * timeDirection * dt;

            // The test depends on direction, because a backward run arrives from above. Setting
            // the exact target time removes the overshoot of the frame.
            if (gotoTimeMode && ((timeDirection == 1.0f && csTime >= gotoTargetTime) ||
                                 (timeDirection == -1.0f && csTime <= gotoTargetTime))) {
                csTime = gotoTargetTime;
                DeleteEvMsgOfSubType(EV_CAM_GOTO_KEY);
            }
            const int n = camKeys.GetNum();
            // With an ease after the last real key, the path waits at the second last key while
            // the trigger holds. The final segment is played after the untrigger.
            if (triggered && easeFromLastKey && !lastKeyEaseBlocked && !autoCamUntriggerOnLastKey && n >= 2 &&
                camKeys[n - 2]->time < csTime && !untriggered)
                csTime = camKeys[n - 2]->time;

            if (csTime > totalTime) {
                if (triggered && autoCamUntriggerOnLastKey) {
                    // The delay runs in real time, and csTime passes totalTime again in each
                    // waiting frame without a loop, so the count continues. After OnUntrigger the
                    // frame ends without placing a pose.
                    untriggerDelayTimer += dt;
                    if (untriggerDelayTimer >= autoCamUntriggerOnLastKeyDelay) {
                        untriggerDelayTimer = 0;
                        OnUntrigger(nullptr, nullptr);
                        return;
                    }
                }
                if (activeCSCamera != this) return;
                // A restart drops the overshoot. Ping-pong turns back at the end, and the branch
                // for times below 0 turns it forward again.
                if (loopMode == zCAMTRJ_LOOPMODE_RESTART) {
                    csTime = 0;
                } else if (loopMode == zCAMTRJ_LOOPMODE_PINGPONG) {
                    csTime = totalTime;
                    timeDirection = -1.0f;
                } else {
                    if (playing && evaluateAvgFPS) ReportAvgFPS();
                    if (autoCamUntriggerOnLastKey) playing = 0;
                    csTime = totalTime;
                    DeleteEvMsgOfSubType(EV_CAM_PLAY);
                    DeleteEvMsgOfSubType(EV_CAM_GOTO_KEY);
                }
            } else if (csTime < 0) {
                timeDirection = 1.0f;
                csTime = 0;
            }

            if (zCAICamera* ai = zCAICamera::GetCurrent()) ai->CheckUnderWaterFX();

            // With a single camera key this pose is used as it is, since no spline is evaluated.
            zMAT4 camPose = camKeys[0]->actPose;
            zMAT4 targetPose = zMAT4::s_identity;
            float fovScale = 1.0f, timeScale = 1.0f, roll = 0;
            bool inEase = false;
            // Field of view, roll and time scale are blended between direct neighbours, with their
            // own motion types, and just from the track named as their source. A linear roll from
            // 0 to 30 degrees at half the segment gives 15.
            auto lerpKeys = [&](const zCArray<zCCamTrj_KeyFrame*>& keys, int act, float t, int source) {
                const zCCamTrj_KeyFrame* a = keys[act];
                const zCCamTrj_KeyFrame* b = keys[act + 1];
                const float uAct = SpanFraction(t, a->time, b->time);
                if (fovKeySource == source)
                    fovScale = a->camFOVScale + (b->camFOVScale - a->camFOVScale) *
                                                    Ease(a->motionTypeFOV, b->motionTypeFOV, uAct);
                if (rollKeySource == source)
                    roll = a->angleRollDeg + (b->angleRollDeg - a->angleRollDeg) *
                                                 Ease(a->motionTypeRoll, b->motionTypeRoll, uAct);
                if (timeScaleKeySource == source)
                    timeScale = a->timeScale + (b->timeScale - a->timeScale) *
                                                   Ease(a->motionTypeTimeScale, b->motionTypeTimeScale, uAct);
            };
            if (n >= 2) {
                int prev, next, act;
                CalcPrevNextActKeyOfTime(csTime, camKeys, prev, next, act);
                const float t0 = camKeys[prev]->time;
                const float span = camKeys[next]->time - t0;
                const float u = SpanFraction(csTime, t0, camKeys[next]->time);
                // The ease bends time, not position: the spline is read at the bent time. Between
                // slow at 2 and fast at 6, csTime 4 gives u = 0.5, an ease of 0.25 and a spline
                // time of 3.
                easedCamTime = t0 + span * Ease(camKeys[prev]->motionType, camKeys[next]->motionType, u);
                zTSplLerpMode mode = static_cast<zTSplLerpMode>(splLerpMode);
                // Inside an ease segment the rotation comes from the key samples, and inEase keeps
                // the target from overriding it below.
                if ((easeToFirstKey && !firstKeyEaseBlocked && camKeys[1]->time > easedCamTime) ||
                    (easeFromLastKey && !lastKeyEaseBlocked && camKeys[n - 2]->time < easedCamTime)) {
                    mode = zTSPL_LERP_PATH_ROT_SAMPLES;
                    inEase = true;
                }
                camSpline.Interpolate0(easedCamTime, camPose, mode);
                // This takes csTime rather than the eased time, so the motion of the position does
                // not also distort the other values.
                lerpKeys(camKeys, act, csTime, zCSCAM_KEYSRC_CAM);
            }
            if (camTrjFOR == zCAMTRJ_KEY_FOR_OBJECT && camRefVob) {
                // The key pose is relative to the reference vob. Ignoring its rotation keeps the
                // rotation from the start but still follows its position.
                if (ignoreFORVobRotCam) {
                    zMAT4 M = camRefStartPose;
                    M.SetTranslation(camRefPose.GetPos());
                    camPose = M * camPose;
                } else {
                    zMAT4 M = zMAT4::s_identity;
                    camRefPose.GetPose(M);
                    camPose = M * camPose;
                }
            }
            const int m = targetKeys.GetNum();
            if (!inEase && m > 0) {
                if (m == 1) {
                    targetPose = targetKeys[0]->actPose;
                } else {
                    // The first ease key moves the camera keys back by one second but not the
                    // target keys, so the target track is read one second earlier: csTime 3 reads
                    // target time 2.
                    const float offset = easeToFirstKey && !firstKeyEaseBlocked ? 1.0f : 0.0f;
                    const float t = csTime - offset;
                    int prev, next, act;
                    CalcPrevNextActKeyOfTime(t, targetKeys, prev, next, act);
                    const float t0 = targetKeys[prev]->time;
                    const float span = targetKeys[next]->time - t0;
                    const float u = SpanFraction(t, t0, targetKeys[next]->time);
                    const float f = Ease(targetKeys[prev]->motionType, targetKeys[next]->motionType, u);
                    targetSpline.Interpolate0(t0 + span * f, targetPose, zTSPL_LERP_PATH);
                    lerpKeys(targetKeys, act, t, zCSCAM_KEYSRC_TARGET);
                }
                if (targetTrjFOR == zCAMTRJ_KEY_FOR_OBJECT && targetRefVob) {
                    if (ignoreFORVobRotTarget) {
                        zMAT4 M = targetRefStartPose;
                        M.SetTranslation(targetRefPose.GetPos());
                        targetPose = M * targetPose;
                    } else {
                        zMAT4 M = zMAT4::s_identity;
                        targetRefPose.GetPose(M);
                        targetPose = M * targetPose;
                    }
                }
                // Both poses must be in world space by now, because the heading is their
                // difference.
                const zVEC3 p = camPose.GetTranslation();
                zVEC3 dir = targetPose.GetTranslation() - p;
                // A target on the camera position gives no direction: the pose keeps its rotation.
                if (dir.Length2() > 0) {
                    dir.NormalizeSafe();
                    camPose = GetPoseOfHeading(p, dir);
                }
            }
            // A result of 0 from CheckAndCorrectPose counts as a moved pose.
            const int moved = adaptToSurroundings ? CheckAndCorrectPose(camPose) == 0 : 0;
            // Roll comes after the heading and the correction, since building a pose from a
            // heading would discard it.
            camPose.PostRotateZ(roll);
            // Stored before Changed(), because the rebuilt spline can take this pose as an extra
            // key.
            lastCamPose = camPose;
            if (moved) Changed();

            // Scaling starts from the saved value, so the factors of successive frames do not
            // multiply up. The motion factor below works the same way.
            cam->SetFOV(savedCamFOV * fovScale);
            cam->SetUpFrustum();
            camVob->SetTrafo(camPose);
            float factorOut = savedMotionFactor * timeScale;
            if (factorOut < kMinMotionFactor) factorOut = kMinMotionFactor;
            ztimer.factorMotion = factorOut;
        }
    }
    if (draw) Draw();
}

// Clearing evaluateAvgFPS at the end stops the counting and keeps a path resting at its end from
// reporting again in the next frame.
void zCCSCamera::ReportAvgFPS() {
    // No frame counted gives an average of 0, not a division by zero.
    const float avg = avgFPSFrames > 0 ? avgFPSSum / static_cast<float>(avgFPSFrames) : 0.0f;
    char text[64];
    std::snprintf(text, sizeof(text), "%.9g", static_cast<double>(avg));
    zERR_WARNING(zSTRING("C: evaluated avg fps:") + zSTRING(text));
    evaluateAvgFPS = 0;
}

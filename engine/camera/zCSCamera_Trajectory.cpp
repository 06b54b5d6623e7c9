// Camera path trajectories: the key sources, automatic key times, the two splines through the
// keys, and the ease keys a start puts before the first and after the last camera key.
#include "engine/camera/zCSCamera.h"

#include "engine/base/zError.h"
#include "engine/mesh/render/zCamera.h"
#include "engine/world/zWorld.h"

namespace {

// The step added to a key time that equals the one before it.
constexpr float kKeyTimeGap = 9.9999997e-05f;
constexpr int kEaseTraceFlags = 0x921;

zCPositionKey* MakeKey(const zMAT4& pose, float time, float tension, float continuity, float bias) {
    auto* p = new zCPositionKey;
    p->SetMat(pose);
    p->time = time;
    p->tension = tension;
    p->continuity = continuity;
    p->bias = bias;
    return p;
}

// A spline through the poses with the key index as parameter, the ends repeated.
void BuildIndexSpline(zCKBSpline& spline, const zCArray<zMAT4>& poses) {
    // At least one pose is needed, as the first is read at once. Three poses give the parameters
    // 0, 0, 1, 2, 2, so a key index can be used directly as a position on the spline.
    zCArray<zCPositionKey*> pk;
    const int n = poses.GetNum();
    pk.InsertEnd(MakeKey(poses[0], 0, 0, 0, 0));
    for (int i = 0; i < n; ++i)
        pk.InsertEnd(MakeKey(poses[i], static_cast<float>(i), 0, 0, 0));
    pk.InsertEnd(MakeKey(poses[n - 1], static_cast<float>(n - 1), 0, 0, 0));
    spline.Initialize(pk, 1);
}

} // namespace

// Clearing splinesValid is what lets the next PreKFProcessing rebuild; while it is set, that
// method returns at once.
void zCCSCamera::PostKFProcessing() {
    splinesValid = 0;
    camSpline.Terminate();
    targetSpline.Terminate();
}

// To be called after a key or pose changes: the splines hold copies of the key times and shape
// values and would otherwise stay as they were.
void zCCSCamera::Changed() {
    PostKFProcessing();
    PreKFProcessing();
}

// Fits the key times to totalTime. Usable times that end elsewhere are scaled, unusable ones are
// spread evenly, and times that already end at totalTime are redistributed by path length.
void zCCSCamera::AutoSetKeyTimes(zCArray<zCCamTrj_KeyFrame*>& keys) {
    const int n = keys.GetNum();
    if (!autoKeyTimesEnabled || n == 0) return;
    if (n == 1) {
        keys[0]->time = 0;
        return;
    }
    // A time of -1 stands for not set. Such a key, or one earlier than its predecessor, rules out
    // scaling.
    bool marked = false;
    for (int i = 0; i < n; ++i) {
        if (keys[i]->time == -1.0f) {
            marked = true;
            break;
        }
        if (i > 0 && keys[i]->time < keys[i - 1]->time) {
            marked = true;
            zERR_WARNING("C: zCCSCamera :: AutoSetKeyTimes: Key Times are not ascending");
            break;
        }
    }
    const float last = keys[n - 1]->time;
    const float T = totalTime;
    const auto even = [&] {
        for (int i = 0; i < n; ++i)
            keys[i]->time = static_cast<float>(i) / static_cast<float>(n) * T;
    };
    if (last != T) {
        // A last time of 0 cannot be scaled: the times are spread evenly instead.
        if (!marked && last != 0) {
            // Scaling keeps the proportions: times 0, 1 and 4 with a total of 10 become 0, 2.5 and
            // 10.
            const float f = T / last;
            for (int i = 0; i < n; ++i)
                keys[i]->time *= f;
        } else {
            even();
        }
    } else {
        // Times in proportion to the length travelled give an even speed between keys. Stretches
        // of length 3 and 1 with a total of 8 give 0, 6 and 8. Keys with a fixed time keep it,
        // unless the total is -1.
        zCArray<zMAT4> poses;
        for (int i = 0; i < n; ++i)
            poses.InsertEnd(keys[i]->actPose);
        zCKBSpline spline;
        BuildIndexSpline(spline, poses);
        const float L = spline.GetLength();
        // Keys that share one place have no length to divide by.
        if (L == 0) {
            even();
        } else {
            for (int i = 0; i < n; ++i)
                if (!keys[i]->timeIsFixed || T == -1.0f)
                    keys[i]->time = T * spline.Length(static_cast<float>(i)) / L;
        }
    }
    // Neighbours with the same time would leave a span of no length, which SpanFraction treats as
    // already passed.
    for (int i = 1; i < n; ++i)
        if (keys[i]->time == keys[i - 1]->time) keys[i]->time += kKeyTimeGap;
}

// Prepares the path for playback and does nothing while the splines are valid. Key times have to
// be settled before the splines are built, because they become the spline parameters.
void zCCSCamera::PreKFProcessing() {
    if (splinesValid) return;
    // A value that differs from its neutral setting makes its track the source. The target keys
    // are scanned second and so win when both tracks carry such values; without any, the previous
    // source stays.
    for (zCCamTrj_KeyFrame* k : camKeys) {
        if (k->camFOVScale != 1.0f) fovKeySource = zCSCAM_KEYSRC_CAM;
        if (k->angleRollDeg != 0) rollKeySource = zCSCAM_KEYSRC_CAM;
        if (k->timeScale != 1.0f) timeScaleKeySource = zCSCAM_KEYSRC_CAM;
    }
    for (zCCamTrj_KeyFrame* k : targetKeys) {
        if (k->camFOVScale != 1.0f) fovKeySource = zCSCAM_KEYSRC_TARGET;
        if (k->angleRollDeg != 0) rollKeySource = zCSCAM_KEYSRC_TARGET;
        if (k->timeScale != 1.0f) timeScaleKeySource = zCSCAM_KEYSRC_TARGET;
    }
    AutoSetKeyTimes(camKeys);
    AutoSetKeyTimes(targetKeys);

    const int n = camKeys.GetNum();
    if (n >= 2) {
        zCArray<zCPositionKey*> pk;
        auto keyOf = [](const zCCamTrj_KeyFrame* k) {
            return MakeKey(k->actPose, k->time, k->tension, k->continuity, k->bias);
        };
        // The first and last keys go in twice, so that the end segments also have a neighbour on
        // their outer side.
        pk.InsertEnd(keyOf(camKeys[0]));
        for (int j = 0; j < n; ++j) {
            // The strict comparisons keep the extra key from sharing a time with a real one. It is
            // placed at easedCamTime because OnTick reads the spline at that time, not at csTime.
            if (j > 0 && csTime > 0 && adaptToSurroundings && camKeys[j - 1]->time < easedCamTime &&
                easedCamTime < camKeys[j]->time) {
                // The corrected pose of this frame joins the path, so the camera leaves it smoothly.
                zMAT4 pose = lastCamPose;
                // lastCamPose is in world space, while the keys of an object path are relative to
                // the reference vob, so it is brought into that frame first.
                if (camTrjFOR != zCAMTRJ_KEY_FOR_WORLD && camRefVob)
                    pose = camRefVob->GetTrafoObjToWorld().InverseLinTrafo() * lastCamPose;
                pk.InsertEnd(MakeKey(pose, easedCamTime, 0, 0, 0));
            }
            pk.InsertEnd(keyOf(camKeys[j]));
        }
        pk.InsertEnd(keyOf(camKeys[n - 1]));
        camSpline.Initialize(pk, 1);
    }
    const int m = targetKeys.GetNum();
    // A single target key needs no spline; OnTick uses its pose directly.
    if (m >= 2) {
        zCArray<zCPositionKey*> pk;
        pk.InsertEnd(MakeKey(targetKeys[0]->actPose, targetKeys[0]->time, targetKeys[0]->tension,
                             targetKeys[0]->continuity, targetKeys[0]->bias));
        for (zCCamTrj_KeyFrame* k : targetKeys)
            pk.InsertEnd(MakeKey(k->actPose, k->time, k->tension, k->continuity, k->bias));
        zCCamTrj_KeyFrame* lastKey = targetKeys[m - 1];
        pk.InsertEnd(
            MakeKey(lastKey->actPose, lastKey->time, lastKey->tension, lastKey->continuity, lastKey->bias));
        targetSpline.Initialize(pk, 1);
    }
    splinesValid = 1;
}

// For a running path, the current camera pose becomes an ease key at the chosen ends, so the
// camera glides from where it is and back. In any case it then records the poses as originals,
// which must follow the changes made here.
void zCCSCamera::Initialize() {
    zCCamera* cam = zCCamera::activeCam;
    zCVob* camVob = cam ? cam->connectedVob : nullptr;
    if (started && !camKeys.IsEmpty() && camVob) {
        const zMAT4 M = camVob->GetTrafoObjToWorld();
        const zVEC3 c = M.GetTranslation();
        zCWorld* world = GetHomeWorld();
        // In this mode the keys supply their own rotation, so the end keys must not be turned.
        const bool keepRot = splLerpMode == zTSPL_LERP_PATH_ROT_SAMPLES;

        // Turns the key at the end towards the target key at that end, or along the path.
        auto alignEndKey = [&](zCCamTrj_KeyFrame* key, const zVEC3& p, bool first) {
            if (keepRot) return;
            if (!targetKeys.IsEmpty()) {
                zCCamTrj_KeyFrame* target = first ? targetKeys[0] : targetKeys[targetKeys.GetNum() - 1];
                zVEC3 dir = target->GetPositionWorld() - p;
                dir.NormalizeSafe();
                key->trafoObjToWorld = GetPoseOfHeading(p, dir);
            } else if (camKeys.GetNum() >= 2) {
                zCArray<zMAT4> poses;
                for (zCCamTrj_KeyFrame* k : camKeys)
                    poses.InsertEnd(k->GetTrafoObjToWorld());
                zCKBSpline spline;
                BuildIndexSpline(spline, poses);
                // The key's own pose is the starting value. Parameter 0 is the first key and the
                // count less one is the last, as BuildIndexSpline numbers them.
                zMAT4 pose = key->trafoObjToWorld;
                spline.Interpolate0(first ? 0.0f : static_cast<float>(camKeys.GetNum() - 1), pose,
                                    zTSPL_LERP_PATH);
                key->trafoObjToWorld = pose;
            } else {
                return;
            }
            // The world pose has to be set before this, as the pose in the path's frame is derived
            // from it.
            key->actPose = GetPoseInFrame(key, KF_CAM);
            key->originalPose = key->actPose;
        };
        auto makeEaseKey = [&] {
            auto* k = new zCCamTrj_KeyFrame;
            k->trafoObjToWorld = M;
            // Slow motion types let position, field of view, roll and time scale leave or reach
            // the ease key gently.
            k->motionType = k->motionTypeFOV = k->motionTypeRoll = k->motionTypeTimeScale =
                zCAMTRJ_KEY_MOTION_SLOW;
            return k;
        };

        if (easeToFirstKey && world) {
            zCCamTrj_KeyFrame* first = camKeys[0];
            const zVEC3 p = first->GetPositionWorld();
            // A hit between the key and the camera means the glide would pass through something.
            // No key is added, and the flag tells OnTick not to expect an ease.
            if (world->TraceRayFirstHit(p, c - p, camRefVob, kEaseTraceFlags)) {
                firstKeyEaseBlocked = 1;
            } else {
                zCCamTrj_KeyFrame* ease = makeEaseKey();
                ease->time = 0;
                alignEndKey(first, p, true);
                // The keys make room for one second of ease: times 0 and 4 become 1 and 5, with
                // the ease key at 0 and the total raised from 4 to 5.
                for (zCCamTrj_KeyFrame* k : camKeys)
                    k->time += 1.0f;
                totalTime += 1.0f;
                // Automatic times are off during the insertion, so an AutoSetKeyTimes run there
                // cannot redistribute the times just set.
                autoKeyTimesEnabled = 0;
                InsertCamKeyAtPos(ease, 0);
                autoKeyTimesEnabled = 1;
                firstKeyEaseBlocked = 0;
                ease->Release();
            }
        }
        if (easeFromLastKey && world) {
            // Fetched after the first block, so its time already includes the one second shift.
            zCCamTrj_KeyFrame* last = camKeys[camKeys.GetNum() - 1];
            const zVEC3 p = last->GetPositionWorld();
            if (world->TraceRayFirstHit(p, c - p, camRefVob, kEaseTraceFlags)) {
                lastKeyEaseBlocked = 1;
            } else {
                zCCamTrj_KeyFrame* ease = makeEaseKey();
                // The key is aligned before the insertion, while the real last key is still the
                // end of the track used for the path direction.
                alignEndKey(last, p, false);
                ease->time = last->time + 2.0f;
                totalTime += 1.0f;
                autoKeyTimesEnabled = 0;
                InsertCamKey(ease);
                autoKeyTimesEnabled = 1;
                lastKeyEaseBlocked = 0;
                ease->Release();
            }
        }
    }
    for (zCCamTrj_KeyFrame* k : camKeys)
        k->originalPose = k->actPose;
    for (zCCamTrj_KeyFrame* k : targetKeys)
        k->originalPose = k->actPose;
}

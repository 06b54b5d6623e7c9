// The camera path vob and its key frames: registration, defaults, the key lists and their
// frames of reference, the archive entries, the life cycle and the editor display.
#include "engine/camera/zCSCamera.h"

#include "engine/base/zArchiver.h"
#include "engine/base/zError.h"
#include "engine/world/zWorld.h"

#include <cstring>

zCLASS_DEFINITION(zCCSCamera, zCVob, 0, 8);
zCLASS_DEFINITION(zCCamTrj_KeyFrame, zCVob, 0, 7);

int zCCSCamera::playing = 0;
int zCCSCamera::draw = 0;
int zCCSCamera::evaluateAvgFPS = 0;
int zCCSCamera::camStateSaved = 0;
zMAT4 zCCSCamera::savedCamTrafo = zMAT4::s_identity;
float zCCSCamera::savedCamFOV = 90.0f;
float zCCSCamera::savedMotionFactor = 1.0f;
zCCSCamera* zCCSCamera::activeCSCamera = nullptr;
zTCSCameraHooks zCCSCamera::s_hooks;

namespace {

// The place of a name in each of these lists is the value of its enum: PINGPONG, third in its
// list, is 2. New names must keep this order.
const char kFrames[] = "WORLD;OBJECT";
const char kLoopModes[] = "NONE;RESTART;PINGPONG";
const char kLerpModes[] = "UNDEF;PATH;PATH_IGNOREROLL;PATH_ROT_SAMPLES";
const char kMotionTypes[] = "UNDEF;SMOOTH;LINEAR;STEP;SLOW;FAST;CUSTOM";

// An enum read from outside data stays one of its values.
int ClampEnum(int v, int count, int fallback) {
    // With a count of 7, the value 6 stays while 7 and -1 give the fallback.
    return v >= 0 && v < count ? v : fallback;
}

// The matrix as 16 little-endian floats, row by row.
void PutMatrix(const zMAT4& m, std::uint8_t* out) {
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            // Element [r][c] starts at byte (r * 4 + c) * 4, so m[1][2] starts at byte 24.
            // Shifting the bits out byte by byte makes the layout independent of the machine's
            // byte order.
            const float f = m[r][c];
            std::uint32_t u;
            std::memcpy(&u, &f, 4);
            for (int b = 0; b < 4; ++b)
                out[(r * 4 + c) * 4 + b] = static_cast<std::uint8_t>(u >> (8 * b));
        }
}

// The reverse of PutMatrix. Bits are taken as they come, so a NaN in the data survives and the
// caller has to repair it.
zMAT4 GetMatrix(const std::uint8_t* in) {
    zMAT4 m;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            std::uint32_t u = 0;
            for (int b = 0; b < 4; ++b)
                u |= static_cast<std::uint32_t>(in[(r * 4 + c) * 4 + b]) << (8 * b);
            float f;
            std::memcpy(&f, &u, 4);
            m[r][c] = f;
        }
    return m;
}

// A spline through the keys' transforms with their times, the ends repeated (the editor display).
void DrawKeys(const zCArray<zCCamTrj_KeyFrame*>& keys, const zCOLOR& color) {
    // One key gives no curve, and an empty list has no keys[0] to read below.
    if (keys.GetNum() < 2) return;
    zCArray<zCPositionKey*> pk;
    auto add = [&](const zCCamTrj_KeyFrame* k) {
        auto* p = new zCPositionKey;
        p->SetMat(k->GetTrafoObjToWorld());
        p->time = k->time;
        p->tension = k->tension;
        p->continuity = k->continuity;
        p->bias = k->bias;
        pk.InsertEnd(p);
    };
    // Three keys A, B, C become A, A, B, C, C: the doubled ends give the first and last span a
    // neighbour on their outer side.
    add(keys[0]);
    for (int i = 0; i < keys.GetNum(); ++i)
        add(keys[i]);
    add(keys[keys.GetNum() - 1]);
    zCKBSpline spline;
    spline.Initialize(pk, 1);
    spline.Draw(color, 0);
}

} // namespace

// ---- zCCamTrj_KeyFrame --------------------------------------------------------------------

zCCamTrj_KeyFrame::zCCamTrj_KeyFrame() = default;

zCCamTrj_KeyFrame::~zCCamTrj_KeyFrame() {
    if (cscam) {
        zCCSCamera* path = cscam;
        // Cleared before Release, which may destroy the path: the key must not point to it any
        // longer by then.
        cscam = nullptr;
        path->Release();
    }
}

void zCCamTrj_KeyFrame::Archive(zCArchiver& arc) {
    zCVob::Archive(arc);
    arc.WriteFloat("time", time);
    arc.WriteFloat("angleRollDeg", angleRollDeg);
    arc.WriteFloat("camFOVScale", camFOVScale);
    arc.WriteEnum("motionType", kMotionTypes, motionType);
    arc.WriteEnum("motionTypeFOV", kMotionTypes, motionTypeFOV);
    arc.WriteEnum("motionTypeRoll", kMotionTypes, motionTypeRoll);
    arc.WriteEnum("motionTypeTimeScale", kMotionTypes, motionTypeTimeScale);
    arc.WriteGroupBegin("Details");
    arc.WriteFloat("tension", tension);
    arc.WriteFloat("bias", bias);
    arc.WriteFloat("continuity", continuity);
    arc.WriteFloat("timeScale", timeScale);
    arc.WriteBool("timeIsFixed", timeIsFixed);
    arc.WriteGroupEnd("Details");
    // The property view gets only the editable values. Of the two poses just originalPose is
    // written; a wall correction in actPose is lost on purpose of the format, as Unarchive sets it
    // anew.
    if (!arc.InProperties()) {
        std::uint8_t raw[64];
        PutMatrix(originalPose, raw);
        arc.WriteRaw("originalPose", raw, sizeof(raw));
    }
}

void zCCamTrj_KeyFrame::Unarchive(zCArchiver& arc) {
    zCVob::Unarchive(arc);
    arc.ReadFloat("time", time);
    arc.ReadFloat("angleRollDeg", angleRollDeg);
    arc.ReadFloat("camFOVScale", camFOVScale);
    arc.ReadEnum("motionType", motionType);
    arc.ReadEnum("motionTypeFOV", motionTypeFOV);
    arc.ReadEnum("motionTypeRoll", motionTypeRoll);
    arc.ReadEnum("motionTypeTimeScale", motionTypeTimeScale);
    // These values pick motion curves, so a number outside the seven types falls back to SMOOTH.
    motionType = ClampEnum(motionType, 7, zCAMTRJ_KEY_MOTION_SMOOTH);
    motionTypeFOV = ClampEnum(motionTypeFOV, 7, zCAMTRJ_KEY_MOTION_SMOOTH);
    motionTypeRoll = ClampEnum(motionTypeRoll, 7, zCAMTRJ_KEY_MOTION_SMOOTH);
    motionTypeTimeScale = ClampEnum(motionTypeTimeScale, 7, zCAMTRJ_KEY_MOTION_SMOOTH);
    arc.ReadFloat("tension", tension);
    arc.ReadFloat("bias", bias);
    arc.ReadFloat("continuity", continuity);
    arc.ReadFloat("timeScale", timeScale);
    arc.ReadBool("timeIsFixed", timeIsFixed);
    if (!arc.InProperties()) {
        std::uint8_t raw[64];
        // The buffer starts with the present pose, so bytes the read does not fill keep their old
        // value.
        PutMatrix(originalPose, raw);
        arc.ReadRaw("originalPose", raw, sizeof(raw));
        originalPose = GetMatrix(raw);
        // A pose of broken numbers would poison every spline it joins.
        zCVob::RepairIllegalFloats(originalPose);
    }
    // The key starts out uncorrected, with the pose as designed.
    actPose = originalPose;
}

void zCCamTrj_KeyFrame::ThisVobAddedToWorld(zCWorld* world) {
    zCVob::ThisVobAddedToWorld(world);
}

void zCCamTrj_KeyFrame::ThisVobRemovedFromWorld(zCWorld* world) {
    zCVob::ThisVobRemovedFromWorld(world);
    if (!cscam) return;
    zCCSCamera* path = cscam;
    // Releasing the key may destroy it, and its destructor releases the path. This extra reference
    // keeps the path alive until Refresh is done.
    path->AddRef();
    zCArray<zCCamTrj_KeyFrame*>& list = type == KF_TARGET ? path->targetKeys : path->camKeys;
    const int i = list.Search(this);
    if (i >= 0) {
        // The order of the remaining keys is the order of the trajectory, so it has to survive the
        // removal.
        list.RemoveOrderIndex(i);
        // Gives back the list's reference. The key may be gone from here on, so the rest uses only
        // the local path pointer.
        Release();
        path->Changed();
    }
    path->Refresh();
    path->Release();
}

void zCCamTrj_KeyFrame::Changed() {
    // Without a path there is no frame to convert into; actPose then stays as it is and becomes
    // the designed pose.
    if (cscam) actPose = cscam->GetPoseInFrame(this, type == KF_TARGET ? KF_TARGET : KF_CAM);
    originalPose = actPose;
}

// ---- zCCSCamera ---------------------------------------------------------------------------

zCCSCamera::zCCSCamera() {
    camRefPose.SetInertiaPos(0.2f);
    targetRefPose.SetInertiaPos(0.2f);
}

zCCSCamera::~zCCSCamera() {
    if (activeCSCamera == this) {
        // Runs while the splines, reference vobs and held messages still exist; they are torn down
        // only below.
        EV_Stop(nullptr);
        // The role's reference is gone already (the count reached 0): only forget it.
        activeCSCamera = nullptr;
        playing = 0;
    }
    camSpline.Terminate();
    targetSpline.Terminate();
    ClearRefVob(camRefVob);
    ClearRefVob(targetRefVob);
    // Each held message carries one reference, given back before the list is dropped.
    for (int i = evMsgList.GetNum() - 1; i >= 0; --i)
        evMsgList[i]->Release();
    evMsgList.DeleteList();
    // Keys still listed hold a reference to this path, so none can be left here; a key that
    // lost its path must not release it again.
    for (zCCamTrj_KeyFrame* k : camKeys)
        if (k->cscam == this) k->cscam = nullptr;
    for (zCCamTrj_KeyFrame* k : targetKeys)
        if (k->cscam == this) k->cscam = nullptr;
    camKeys.DeleteList();
    targetKeys.DeleteList();
}

zMAT4 zCCSCamera::GetPoseInFrame(const zCCamTrj_KeyFrame* key, int keyType) const {
    const int frame = keyType == KF_TARGET ? targetTrjFOR : camTrjFOR;
    const zCVob* ref = keyType == KF_TARGET ? targetRefVob : camRefVob;
    // The inverse of the reference's transform takes the key into its frame: with neither rotated,
    // a key at x = 12 and a reference at x = 10 give x = 2.
    if (frame == zCAMTRJ_KEY_FOR_OBJECT && ref)
        return ref->GetTrafoObjToWorld().InverseLinTrafo() * key->GetTrafoObjToWorld();
    return key->GetTrafoObjToWorld();
}

void zCCSCamera::InsertKey(zCArray<zCCamTrj_KeyFrame*>& list, zCCamTrj_KeyFrame* key, int pos, int keyType) {
    if (!key) return;
    // Inserting makes the key's present place its designed pose, so an earlier originalPose is
    // overwritten.
    key->actPose = GetPoseInFrame(key, keyType);
    key->originalPose = key->actPose;
    // Here a negative position means the end of the list.
    if (pos < 0)
        list.InsertEnd(key);
    else
        list.InsertAtPos(key, pos);
    // The list's own reference to the key, matched by the Release in RemoveKey and ReleaseKeys.
    key->AddRef();
    // A key has one reference to its path however often it is inserted there. The new path gains
    // its reference before the old one loses its own.
    if (key->cscam != this) {
        AddRef();
        if (key->cscam) key->cscam->Release();
        key->cscam = this;
    }
    key->type = keyType;
    // Needed last, once the key is listed and typed, because it rebuilds the splines from the
    // lists.
    Changed();
}

void zCCSCamera::RemoveKey(zCArray<zCCamTrj_KeyFrame*>& list, zCCamTrj_KeyFrame* key) {
    const int i = list.Search(key);
    // An unlisted key costs nothing: no reference is given back and no spline rebuilt.
    if (i < 0) return;
    list.RemoveOrderIndex(i);
    // Only the list's reference goes. A key that lives on keeps cscam and its reference to the
    // path until its destructor runs.
    key->Release();
    Changed();
}

void zCCSCamera::InsertCamKey(zCCamTrj_KeyFrame* key) {
    InsertKey(camKeys, key, -1, KF_CAM);
}
void zCCSCamera::InsertCamKeyAtPos(zCCamTrj_KeyFrame* key, int pos) {
    // InsertKey would append for a negative position, so it is raised to 0 and the key goes to the
    // front.
    InsertKey(camKeys, key, pos < 0 ? 0 : pos, KF_CAM);
}
void zCCSCamera::RemoveCamKey(zCCamTrj_KeyFrame* key) {
    RemoveKey(camKeys, key);
}
void zCCSCamera::InsertTargetKey(zCCamTrj_KeyFrame* key) {
    InsertKey(targetKeys, key, -1, KF_TARGET);
}
void zCCSCamera::InsertTargetKeyAtPos(zCCamTrj_KeyFrame* key, int pos) {
    // As for camera keys, a negative position means the front.
    InsertKey(targetKeys, key, pos < 0 ? 0 : pos, KF_TARGET);
}
void zCCSCamera::RemoveTargetKey(zCCamTrj_KeyFrame* key) {
    RemoveKey(targetKeys, key);
}

void zCCSCamera::Refresh() {
    auto refresh = [&](zCArray<zCCamTrj_KeyFrame*>& list, int keyType) {
        const int frame = keyType == KF_TARGET ? targetTrjFOR : camTrjFOR;
        const zCVob* ref = keyType == KF_TARGET ? targetRefVob : camRefVob;
        // GetPoseInFrame would give world poses here and mix them with poses relative to a vob, so
        // the old ones stay.
        if (frame == zCAMTRJ_KEY_FOR_OBJECT && !ref) return;
        // This replaces any wall correction in actPose; originalPose is not touched.
        for (zCCamTrj_KeyFrame* k : list)
            k->actPose = GetPoseInFrame(k, keyType);
    };
    refresh(camKeys, KF_CAM);
    refresh(targetKeys, KF_TARGET);
    // The ease keys are settled first, so that the rebuild in Changed sees them.
    Initialize();
    Changed();
}

void zCCSCamera::Reset() {
    // Only the main motion type goes back to SMOOTH; those of field of view, roll and time scale
    // stay, and so do the target keys.
    for (zCCamTrj_KeyFrame* k : camKeys) {
        k->actPose = k->originalPose;
        k->motionType = zCAMTRJ_KEY_MOTION_SMOOTH;
    }
    csTime = 0;
    Changed();
}

zCVob* zCCSCamera::GetPlayerVob() {
    // Called without a null check, since S_SetHooks puts the absent answer in place of a null
    // hook.
    return s_hooks.getPlayer();
}

void zCCSCamera::Archive(zCArchiver& arc) {
    zCVob::Archive(arc);
    arc.WriteEnum("camTrjFOR", kFrames, camTrjFOR);
    arc.WriteEnum("targetTrjFOR", kFrames, targetTrjFOR);
    arc.WriteEnum("loopMode", kLoopModes, loopMode);
    arc.WriteEnum("splLerpMode", kLerpModes, splLerpMode);
    arc.WriteBool("ignoreFORVobRotCam", ignoreFORVobRotCam);
    arc.WriteBool("ignoreFORVobRotTarget", ignoreFORVobRotTarget);
    arc.WriteBool("adaptToSurroundings", adaptToSurroundings);
    arc.WriteBool("easeToFirstKey", easeToFirstKey);
    arc.WriteBool("easeFromLastKey", easeFromLastKey);
    arc.WriteFloat("totalTime", totalTime);
    arc.WriteString("autoCamFocusVobName", autoCamFocusVobName);
    arc.WriteBool("autoCamPlayerMovable", autoCamPlayerMovable);
    arc.WriteBool("autoCamUntriggerOnLastKey", autoCamUntriggerOnLastKey);
    arc.WriteFloat("autoCamUntriggerOnLastKeyDelay", autoCamUntriggerOnLastKeyDelay);
    if (!arc.InProperties()) {
        // Both counts go ahead of the objects, which follow as one run, camera keys first.
        // Unarchive relies on this order to tell where the targets begin.
        arc.WriteInt("numPos", camKeys.GetNum());
        arc.WriteInt("numTargets", targetKeys.GetNum());
        for (zCCamTrj_KeyFrame* k : camKeys)
            arc.WriteObject(k);
        for (zCCamTrj_KeyFrame* k : targetKeys)
            arc.WriteObject(k);
    }
    // The playing state belongs to a running game only; a world file holds the path at rest.
    if (arc.InSaveGame()) {
        arc.WriteBool("paused", paused);
        arc.WriteBool("started", started);
        arc.WriteBool("gotoTimeMode", gotoTimeMode);
        arc.WriteFloat("csTime", csTime);
    }
}

void zCCSCamera::Unarchive(zCArchiver& arc) {
    zCVob::Unarchive(arc);
    arc.ReadEnum("camTrjFOR", camTrjFOR);
    arc.ReadEnum("targetTrjFOR", targetTrjFOR);
    arc.ReadEnum("loopMode", loopMode);
    arc.ReadEnum("splLerpMode", splLerpMode);
    // The frames are clamped before the keys are read, because the reading below places each key
    // by them.
    camTrjFOR = ClampEnum(camTrjFOR, 2, zCAMTRJ_KEY_FOR_WORLD);
    targetTrjFOR = ClampEnum(targetTrjFOR, 2, zCAMTRJ_KEY_FOR_WORLD);
    loopMode = ClampEnum(loopMode, 3, zCAMTRJ_LOOPMODE_NONE);
    splLerpMode = ClampEnum(splLerpMode, 4, zTSPL_LERP_PATH);
    arc.ReadBool("ignoreFORVobRotCam", ignoreFORVobRotCam);
    arc.ReadBool("ignoreFORVobRotTarget", ignoreFORVobRotTarget);
    arc.ReadBool("adaptToSurroundings", adaptToSurroundings);
    arc.ReadBool("easeToFirstKey", easeToFirstKey);
    arc.ReadBool("easeFromLastKey", easeFromLastKey);
    arc.ReadFloat("totalTime", totalTime);
    arc.ReadString("autoCamFocusVobName", autoCamFocusVobName);
    arc.ReadBool("autoCamPlayerMovable", autoCamPlayerMovable);
    arc.ReadBool("autoCamUntriggerOnLastKey", autoCamUntriggerOnLastKey);
    arc.ReadFloat("autoCamUntriggerOnLastKeyDelay", autoCamUntriggerOnLastKeyDelay);
    // The closing ease key is a run-time choice only.
    easeFromLastKey = 0;
    if (!arc.InProperties()) {
        const int numPos = arc.ReadInt("numPos");
        const int numTargets = arc.ReadInt("numTargets");
        // The counts only say where the camera keys end: nothing is sized by them, and a list
        // ends early at the first missing or refused object. An object of another class is never
        // made: a path made here would keep itself alive through its own keys. The keys are the
        // next objects in turn (a search by their empty name would come round to the first key).
        auto readList = [&](zCArray<zCCamTrj_KeyFrame*>& list, int count, int keyType) {
            const int frame = keyType == KF_TARGET ? targetTrjFOR : camTrjFOR;
            for (int i = 0; i < count; ++i) {
                auto* key = arc.ReadObjectNextAs<zCCamTrj_KeyFrame>();
                // Returning false also gives up the target list, since the next objects can no
                // longer be matched to it.
                if (!key) return false;
                // Both lists are searched, as a key listed twice would be released twice for the
                // single reference it was given.
                if (camKeys.Search(key) >= 0 || targetKeys.Search(key) >= 0) {
                    zERR_WARNING("C: zCCSCamera :: Unarchive: refused a key frame listed twice");
                    // The read handed over a reference; a refused key has to give it back.
                    key->Release();
                    continue;
                }
                // a key has one path: one of another path (a reference to it) stays there
                if (key->cscam && key->cscam != this) {
                    zERR_WARNING("C: zCCSCamera :: Unarchive: refused a key frame of another path");
                    key->Release();
                    continue;
                }
                // An OBJECT pose is laid out from the path's own transform: with neither rotated,
                // a path at x = 10 and a pose at x = 2 put the key at x = 12. A WORLD pose is used
                // as it is.
                key->trafoObjToWorld =
                    frame == zCAMTRJ_KEY_FOR_OBJECT ? trafoObjToWorld * key->originalPose : key->originalPose;
                // The key takes its reference to the path, but gets no AddRef of its own: the list
                // keeps the one that came from the read.
                if (key->cscam != this) {
                    AddRef();
                    if (key->cscam) key->cscam->Release();
                    key->cscam = this;
                }
                key->type = keyType;
                // Entered directly, because InsertKey would overwrite the originalPose just read
                // and rebuild the splines for each key.
                list.InsertEnd(key);
            }
            return true;
        };
        // Targets are read only if the camera keys all arrived; otherwise the next objects might
        // still be camera keys.
        if (readList(camKeys, numPos, KF_CAM)) readList(targetKeys, numTargets, KF_TARGET);
        // Marks the splines stale, so that PreKFProcessing builds them from the new keys.
        splinesValid = 0;
    }
    // Read in the order Archive wrote them, after the keys.
    if (arc.InSaveGame()) {
        arc.ReadBool("paused", paused);
        arc.ReadBool("started", started);
        arc.ReadBool("gotoTimeMode", gotoTimeMode);
        arc.ReadFloat("csTime", csTime);
    }
    // A failed read drops this path: the keys it holds, which hold it, go first.
    if (arc.ReadFailed()) ReleaseKeys();
}

void zCCSCamera::ThisVobAddedToWorld(zCWorld* world) {
    zCVob::ThisVobAddedToWorld(world);
}

void zCCSCamera::ThisVobRemovedFromWorld(zCWorld* world) {
    zCVob::ThisVobRemovedFromWorld(world);
    // Each key released may give back a reference to this path, so one is held until the end of
    // the method.
    AddRef();
    ReleaseKeys();
    if (activeCSCamera == this) {
        playing = 0;
        // The role is cleared before its reference goes, so that a destructor run by it does not
        // find this path active and stop it again.
        activeCSCamera = nullptr;
        Release();
    }
    // May destroy the path, so nothing may follow it.
    Release();
}

void zCCSCamera::ReleaseKeys() {
    // The keys may hold the last references to this path; without this one it could be destroyed
    // in the middle of the loop.
    AddRef();
    // Going from the end keeps the lower indices valid while entries are removed.
    for (int i = camKeys.GetNum() - 1; i >= 0; --i) {
        zCCamTrj_KeyFrame* k = camKeys[i];
        // The key leaves the list before its Release, so no list holds a key that is already
        // destroyed.
        camKeys.RemoveIndex(i);
        k->Release();
    }
    for (int i = targetKeys.GetNum() - 1; i >= 0; --i) {
        zCCamTrj_KeyFrame* k = targetKeys[i];
        targetKeys.RemoveIndex(i);
        k->Release();
    }
    camKeys.DeleteList();
    targetKeys.DeleteList();
    // The splines were built from keys that are now gone, so they are marked stale and terminated
    // with them.
    splinesValid = 0;
    camSpline.Terminate();
    targetSpline.Terminate();
    // The last use of the path here, as this may destroy it.
    Release();
}

void zCCSCamera::ShowVisuals(int on) {
    SetShowVisual(on);
    for (zCCamTrj_KeyFrame* k : camKeys)
        k->SetShowVisual(on);
    for (zCCamTrj_KeyFrame* k : targetKeys)
        k->SetShowVisual(on);
}

void zCCSCamera::Draw() {
    if (started) {
        // The first camera key stands for all of them: while it is hidden the loops are skipped,
        // so the keys are switched once and not every frame.
        if (!camKeys.IsEmpty() && camKeys[0]->GetShowVisual()) {
            for (zCCamTrj_KeyFrame* k : camKeys)
                k->SetShowVisual(0);
            for (zCCamTrj_KeyFrame* k : targetKeys)
                k->SetShowVisual(0);
        }
        // A running path draws no trajectories.
        return;
    }
    // Once the path is at rest again, the first call brings back the visuals of the path and all
    // its keys.
    if (!camKeys.IsEmpty() && !camKeys[0]->GetShowVisual()) ShowVisuals(1);
    // Camera keys are drawn in white, target keys in green; DrawKeys skips a list with fewer than
    // two.
    DrawKeys(camKeys, zCOLOR(255, 255, 255, 255));
    DrawKeys(targetKeys, zCOLOR(0, 255, 0, 255));
}

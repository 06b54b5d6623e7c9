#pragma once
// The key-framed camera path: a vob (zCCSCamera) with two ordered lists of key frame vobs
// (zCCamTrj_KeyFrame), the camera keys the camera position runs through and the target keys the
// point it looks at runs through, each list stored in its frame of reference (the world, or a
// reference vob). While a path plays it places the active camera itself every frame, sets the
// game's motion factor from its keys and corrects its poses against walls; cutscenes, triggers
// and the dialogue camera start it through zCCSCamera_EventMsg and zCCSCamera_EventMsgActivate.
// The camera AI is this library's own and called directly; the hero and the cutscenes are reached
// through zTCSCameraHooks once their libraries install them. Reference counted; main thread only.

#include "engine/base/zContainer.h"
#include "engine/base/zHookAbsent.h"
#include "engine/base/zstring.h"
#include "engine/math/zAlgebra.h"
#include "engine/world/zEventMessage.h"
#include "engine/world/zVob.h"

#include <cstdint>

class zCCSCamera;
class zCPolygon;

// What the path asks of the libraries above it: the hero, the cutscenes. No hook is ever null:
// each starts as the answer of a program without them (no hero, no global cutscene, no stop
// message), and S_SetHooks keeps that for a hook given as null.
struct zTCSCameraHooks {
    // The hero (oCNpc::player), or null.
    zCVob* (*getPlayer)() = &zHookAbsent;
    // Whether the cutscene's properties mark it global (the event manager's cutscene object).
    int (*isGlobalCutscene)(zCObject* cutscene) = &zHookAbsent;
    // Whether the message is a cutscene message that stops a camera (EV_CS_STOP, EV_CS_INTERRUPT).
    int (*isCutsceneStopMessage)(zCEventMessage* msg) = &zHookAbsent;
};

enum zTCamTrj_FOR : int { zCAMTRJ_KEY_FOR_WORLD = 0, zCAMTRJ_KEY_FOR_OBJECT = 1 };
enum zTCamTrj_LoopMode : int {
    zCAMTRJ_LOOPMODE_NONE = 0,
    zCAMTRJ_LOOPMODE_RESTART = 1,
    zCAMTRJ_LOOPMODE_PINGPONG = 2
};
enum zTCamTrj_KFMotionType : int {
    zCAMTRJ_KEY_MOTION_UNDEF = 0,
    zCAMTRJ_KEY_MOTION_SMOOTH = 1,
    zCAMTRJ_KEY_MOTION_LINEAR = 2,
    zCAMTRJ_KEY_MOTION_STEP = 3,
    zCAMTRJ_KEY_MOTION_SLOW = 4,
    zCAMTRJ_KEY_MOTION_FAST = 5,
    zCAMTRJ_KEY_MOTION_CUSTOM = 6
};
enum zTCamTrj_KeyType : int { KF_UNDEF = 0, KF_TARGET = 1, KF_CAM = 2 };

// Key sources of the field of view, roll and time scale.
enum : int { zCSCAM_KEYSRC_NONE = 0, zCSCAM_KEYSRC_TARGET = 1, zCSCAM_KEYSRC_CAM = 2 };

// The speed curve between a span's start and end motion types: normalised time to eased time.
using zTCSCamMotionCurve = float (*)(float u);
zTCSCamMotionCurve GetMotionCurve(int startType, int endType);

// One key of a camera path; the path that owns it holds one reference to it, it one to the path.
class zCCamTrj_KeyFrame : public zCVob {
    zCLASS_DECLARATION(zCCamTrj_KeyFrame)
public:
    zCCamTrj_KeyFrame();
    // Releases the path reference.
    ~zCCamTrj_KeyFrame() override;

    void Archive(zCArchiver& arc) override;
    void Unarchive(zCArchiver& arc) override;
    void ThisVobAddedToWorld(zCWorld* world) override;
    // Leaves its path's list and refreshes the path.
    void ThisVobRemovedFromWorld(zCWorld* world) override;

    // actPose from the key's transform in its list's frame, then originalPose = actPose.
    void Changed();

    float time = -1.0f; // seconds; -1 unset
    float angleRollDeg = 0;
    float camFOVScale = 1.0f;
    int motionType = zCAMTRJ_KEY_MOTION_SMOOTH;
    int motionTypeFOV = zCAMTRJ_KEY_MOTION_SMOOTH;
    int motionTypeRoll = zCAMTRJ_KEY_MOTION_SMOOTH;
    int motionTypeTimeScale = zCAMTRJ_KEY_MOTION_SMOOTH;
    int timeIsFixed = 0;
    float tension = 0;
    float bias = 0;
    float continuity = 0;
    float timeScale = 1.0f;
    zMAT4 originalPose = zMAT4::s_identity; // as designed, in the list's frame (archived)
    zMAT4 actPose = zMAT4::s_identity;      // what the trajectory uses (a wall correction)
    int adjusted = 0;
    zCCSCamera* cscam = nullptr; // one reference
    int type = KF_UNDEF;
};

class zCCSCamera : public zCVob {
    zCLASS_DECLARATION(zCCSCamera)
public:
    zCCSCamera();
    // Stops first when it plays; the key lists were emptied when the path left its world.
    ~zCCSCamera() override;

    void Archive(zCArchiver& arc) override;
    void Unarchive(zCArchiver& arc) override;
    void OnTrigger(zCVob* other, zCVob* instigator) override;
    void OnUntrigger(zCVob* other, zCVob* instigator) override;
    void OnMessage(zCEventMessage* msg, zCVob* source) override;
    // The playback frame; see zCSCamera_Playback.cpp.
    void OnTick() override;
    void ThisVobAddedToWorld(zCWorld* world) override;
    // Releases every key (breaking the key-path cycle) and the active-path role.
    void ThisVobRemovedFromWorld(zCWorld* world) override;
    // Empties both key lists, releasing every key: a path that never joins a world (a preset, a
    // path read and dropped) breaks the cycle between itself and its keys with it.
    void ReleaseKeys();

    // ---- key lists (each takes a reference to the key and gives the key one to the path) ----
    void InsertCamKey(zCCamTrj_KeyFrame* key);
    void InsertCamKeyAtPos(zCCamTrj_KeyFrame* key, int pos);
    // A key not in the list is ignored.
    void RemoveCamKey(zCCamTrj_KeyFrame* key);
    void InsertTargetKey(zCCamTrj_KeyFrame* key);
    void InsertTargetKeyAtPos(zCCamTrj_KeyFrame* key, int pos);
    void RemoveTargetKey(zCCamTrj_KeyFrame* key);
    // Null at or past the count.
    zCCamTrj_KeyFrame* GetCamKey(int i) const { return camKeys.IsValidIndex(i) ? camKeys[i] : nullptr; }
    zCCamTrj_KeyFrame* GetTargetKey(int i) const {
        return targetKeys.IsValidIndex(i) ? targetKeys[i] : nullptr;
    }
    int GetNumCamKeys() const { return camKeys.GetNum(); }
    int GetNumTargetKeys() const { return targetKeys.GetNum(); }
    // actPose of every key from its transform (kept in an OBJECT frame without reference vob),
    // then Initialize and Changed.
    void Refresh();
    // Camera keys back to their designed poses and SMOOTH, time 0, Changed.
    void Reset();
    // The key's pose in the frame of its list (CAM or TARGET): its transform in the WORLD
    // frame or relative to the list's reference vob; the world transform when that vob is unset.
    zMAT4 GetPoseInFrame(const zCCamTrj_KeyFrame* key, int keyType) const;
    // The hero through the hook, or null.
    static zCVob* GetPlayerVob();
    static void SetDrawEnabled(int on) { draw = on; }
    // Editor display of the two trajectories (debug lines).
    void Draw();

    static void S_SetHooks(const zTCSCameraHooks& hooks) {
        s_hooks.getPlayer = zHookOrAbsent(hooks.getPlayer);
        s_hooks.isGlobalCutscene = zHookOrAbsent(hooks.isGlobalCutscene);
        s_hooks.isCutsceneStopMessage = zHookOrAbsent(hooks.isCutsceneStopMessage);
    }
    static const zTCSCameraHooks& S_GetHooks() { return s_hooks; }
    // The path that plays now (no reference for the caller), or null.
    static zCCSCamera* GetActiveCSCamera() { return activeCSCamera; }
    // Forgets the saved camera state (tests and a new session).
    static void S_ResetCamState() { camStateSaved = 0; }

    // ---- fields (archived ones first) ----
    int camTrjFOR = zCAMTRJ_KEY_FOR_WORLD;
    int targetTrjFOR = zCAMTRJ_KEY_FOR_WORLD;
    int loopMode = zCAMTRJ_LOOPMODE_NONE;
    int splLerpMode = zTSPL_LERP_PATH;
    int ignoreFORVobRotCam = 0;
    int ignoreFORVobRotTarget = 0;
    int adaptToSurroundings = 1;
    int easeToFirstKey = 0;
    int easeFromLastKey = 0;
    float totalTime = 10.0f;
    zSTRING autoCamFocusVobName;
    int autoCamPlayerMovable = 1;
    int autoCamUntriggerOnLastKey = 1;
    float autoCamUntriggerOnLastKeyDelay = 0;
    zCVob* camRefVob = nullptr;         // one reference (none when it is the path itself)
    zCVob* targetRefVob = nullptr;      // the same
    zCArray<zCEventMessage*> evMsgList; // held jobs, one reference each
    zCArray<zCCamTrj_KeyFrame*> camKeys;
    zCArray<zCCamTrj_KeyFrame*> targetKeys;
    int paused = 0;
    int triggered = 0;
    int untriggered = 0;
    int triggerPending = 0;
    zCVob* pendingInstigator = nullptr; // no reference
    int splinesValid = 0;
    int started = 0;
    int gotoTimeMode = 0;
    int firstKeyEaseBlocked = 0;
    int lastKeyEaseBlocked = 0;
    int savedPlayerMovable = 1;
    int autoKeyTimesEnabled = 1;
    float avgFPSSum = 0;
    int avgFPSFrames = 0;
    float easedCamTime = 0;
    float csTime = 0;
    float untriggerDelayTimer = 0;
    zMAT4 lastCamPose = zMAT4::s_identity;
    float timeDirection = 1.0f;
    float gotoTargetTime = 0;
    float timeSpeed = 1.0f;
    int fovKeySource = zCSCAM_KEYSRC_NONE;
    int rollKeySource = zCSCAM_KEYSRC_NONE;
    int timeScaleKeySource = zCSCAM_KEYSRC_NONE;
    zCPose camRefPose;
    zCPose targetRefPose;
    zCKBSpline camSpline;
    zCKBSpline targetSpline;
    zMAT4 camRefStartPose = zMAT4::s_identity;
    zMAT4 targetRefStartPose = zMAT4::s_identity;

    // ---- class-wide state ----
    static int playing;        // a path drives the camera; the camera AI stands aside
    static int draw;           // editor display of paths
    static int evaluateAvgFPS; // a frame-rate evaluation run is on
    static int camStateSaved;
    static zMAT4 savedCamTrafo;
    static float savedCamFOV;
    static float savedMotionFactor;

    // ---- trajectories (zCSCamera_Trajectory.cpp) ----
    // Key sources, key times and both splines; nothing while the splines are valid.
    void PreKFProcessing();
    void AutoSetKeyTimes(zCArray<zCCamTrj_KeyFrame*>& keys);
    // The ease keys of a start.
    void Initialize();
    // Splines invalid and terminated, then rebuilt.
    void Changed();
    void PostKFProcessing();

    // ---- playback (zCSCamera_Playback.cpp) ----
    // The keys around time t of a list of at least 2 keys.
    void CalcPrevNextActKeyOfTime(float t, const zCArray<zCCamTrj_KeyFrame*>& keys, int& prev, int& next,
                                  int& act) const;

    // ---- wall correction (zCSCamera_Correction.cpp) ----
    void RecalcTrajectories();
    // 0 when a key was restored, else 1.
    int CheckAndResetAdjustedKeys();
    // 0 when the key was moved, else 1.
    int CheckAndCorrectKey(int index);
    // 1 when the world pose was left unchanged, 0 when its position was moved.
    int CheckAndCorrectPose(zMAT4& pose);
    // Whether the camera sphere at the point touches level geometry other than water.
    int IsPointNearWall(const zVEC3& point);
    // 1 when the centre was set.
    int AdjustCenterSphere(zVEC3& centre, const zVEC3& ref, float radius);
    zVEC3 GetPolyNearestPoint(zCPolygon* poly, const zVEC3& p) const;

    // ---- messages (zCSCamera_Messages.cpp); 1 when the message is done ----
    int EV_Play(class zCCSCamera_EventMsg* msg);
    int EV_Pause(zCCSCamera_EventMsg* msg);
    int EV_Resume(zCCSCamera_EventMsg* msg);
    // The message may be null.
    int EV_Stop(zCCSCamera_EventMsg* msg);
    int EV_GotoKey(zCCSCamera_EventMsg* msg);
    int EV_SetDuration(zCCSCamera_EventMsg* msg);
    int EV_SetTime(zCCSCamera_EventMsg* msg);
    // Finishes the first held message of the sub-type (marked deleted, released).
    void DeleteEvMsgOfSubType(int subType);

private:
    void InsertKey(zCArray<zCCamTrj_KeyFrame*>& list, zCCamTrj_KeyFrame* key, int pos, int keyType);
    void RemoveKey(zCArray<zCCamTrj_KeyFrame*>& list, zCCamTrj_KeyFrame* key);
    void BecomeActive();
    static void SaveCamState();
    static void RestoreCamState();
    void ReportAvgFPS();
    void SetRefVob(zCVob*& slot, zCPose& pose, zCVob* vob, bool poseInOneStep);
    void ClearRefVob(zCVob*& slot);
    void HoldMessage(zCEventMessage* msg);
    void ShowVisuals(int on);

    static zCCSCamera* activeCSCamera; // one reference
    static zTCSCameraHooks s_hooks;
};

enum zTCSCam_EvSubType : std::uint16_t {
    EV_CAM_NOTHING = 0,
    EV_CAM_PLAY = 1,
    EV_CAM_PAUSE = 2,
    EV_CAM_RESUME = 3,
    EV_CAM_STOP = 4,
    EV_CAM_GOTO_KEY = 5,
    EV_CAM_SET_DURATION = 6,
    EV_CAM_SET_TO_TIME = 7,
    EV_CAM_NUM_SUBTYPES = 9
};

// Play, pause, resume, stop, go to a key, set the duration or the path time.
class zCCSCamera_EventMsg : public zCEventMessage {
    zCLASS_DECLARATION(zCCSCamera_EventMsg)
public:
    zCCSCamera_EventMsg() = default;
    // time -1, or 10 s for EV_CAM_PLAY and EV_CAM_GOTO_KEY.
    explicit zCCSCamera_EventMsg(std::uint16_t subType);

    void Archive(zCArchiver& arc) override;
    void Unarchive(zCArchiver& arc) override;
    int IsHighPriority() override { return 1; }
    int IsJob() override { return subType == EV_CAM_PLAY || subType == EV_CAM_GOTO_KEY; }
    void Delete() override { isDeleted = 1; }
    int IsDeleted() override { return isDeleted; }
    int MD_GetNumOfSubTypes() override { return EV_CAM_NUM_SUBTYPES; }
    zSTRING MD_GetSubTypeString(int index) override;
    zTTimeBehavior MD_GetTimeBehavior() override { return IsJob() ? TBFix : TBZero; }
    float MD_GetMinTime() override { return IsJob() ? time : 0; }

    int key = 0;
    float time = 0;
    int isDeleted = 0;
    int kfType = KF_CAM;
};

enum zTCSCam_ActivateSubType : std::uint16_t {
    EV_CAM_DEACTIVATE = 0,
    EV_CAM_SETPOSREFERENCE = 1,
    EV_CAM_SETTARGETREFERENCE = 2,
    EV_CAM_ACTIVATE_NUM_SUBTYPES = 3
};

// Deactivates a path or sets the reference vob of its camera or target keys.
class zCCSCamera_EventMsgActivate : public zCEventMessage {
    zCLASS_DECLARATION(zCCSCamera_EventMsgActivate)
public:
    zCCSCamera_EventMsgActivate() = default;
    explicit zCCSCamera_EventMsgActivate(std::uint16_t subType) : zCEventMessage(subType) {}

    void Archive(zCArchiver& arc) override;
    void Unarchive(zCArchiver& arc) override;
    void Delete() override { isDeleted = 1; }
    int IsDeleted() override { return isDeleted; }
    int MD_GetNumOfSubTypes() override { return EV_CAM_ACTIVATE_NUM_SUBTYPES; }
    zSTRING MD_GetSubTypeString(int index) override;
    zSTRING MD_GetVobRefName() override { return refVobName; }
    void MD_SetVobRefName(const zSTRING& name) override { refVobName = name; }
    void MD_SetVobParam(zCVob* vob) override { refVob = vob; }

    zSTRING refVobName;
    int isDeleted = 0;
    zCVob* refVob = nullptr; // no reference; not archived
};

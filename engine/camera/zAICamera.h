#pragma once
// The third-person camera: zCAICamera, the AI of the session's camera vob, follows its target in
// the modes of the camera script (instances of CCAMSYS laid over camSys) and films dialogues with
// preset camera paths; zCMovementTracker samples and smooths the target and the camera every
// frame and holds the orbit geometry (azimuth, elevation, range around the focus point). The
// behaviours, the evasion search, the interpolation and the debug display call each other
// directly; zTAICameraLinks holds the one upward call and the seams tests replace. Main thread
// only; no locks.
//
// Calls out of this library that cross upward (filled by the program at start-up):
// - zTAICameraLinks.targetIsStanding: to the target's human animation controller.
// - zTCSCameraHooks.getPlayer (zCSCamera.h): the camera paths to the hero.

#include "engine/base/zContainer.h"
#include "engine/base/zstring.h"
#include "engine/math/zAlgebra.h"
#include "engine/math/zTypes3D.h"
#include "engine/world/zAI.h"

#include <cstdint>
#include <vector>

class zCAICamera;
class zCMovementTracker;
class zCCSCamera;
class zCParser;
class zCPathSearch;
struct zSPathSearchResult;
struct zTSessionHooks;
class zCVob;

// Movement messages of the tracker: bits of one word.
enum zTAICamMsg : int {
    zCAMMSG_MOVE_FORWARD = 0x0002,
    zCAMMSG_MOVE_BACKWARD = 0x0004,
    zCAMMSG_MOVE_LEFT = 0x0008,
    zCAMMSG_MOVE_RIGHT = 0x0010,
    zCAMMSG_MOVE_UP = 0x0020,
    zCAMMSG_MOVE_DOWN = 0x0040,
    zCAMMSG_TURN_LEFT = 0x0080,
    zCAMMSG_TURN_RIGHT = 0x0100,
    zCAMMSG_MOVING = 0x0800,
    zCAMMSG_STILL = 0x1000,
    zCAMMSG_TURNING = 0x2000,
    zCAMMSG_NOT_TURNING = 0x4000,
    zCAMMSG_RESET = 0x8000
};

// Which rings of visibility way points an operation addresses (the head, left shoulder, right
// shoulder and camera rings are wayPoints[0..3]).
enum zTWayPoint : int {
    zWAYPOINT_TARGET = 0,
    zWAYPOINT_CAM = 1,
    zWAYPOINT_TARGET_HEAD = 2,
    zWAYPOINT_TARGET_LEFT = 3,
    zWAYPOINT_TARGET_RIGHT = 4
};

// Camera ray tests: trace flags and the camera's sphere (world units). The dialogue camera's rays
// pass through the characters, who do not block the view of each other. The following camera's
// meet the level and the boxes of the vobs that collide, characters among them (a soft-skinned
// body is never hit by its visual), so that it neither sees the hero through a creature nor
// settles inside one; a box that holds the hero himself is passed (the tracker's rayPassVobs).
inline constexpr int standardTraceFlags = 2305;
inline constexpr int followTraceFlags = 0x0105; // collision vobs by their boxes, opaque polygons
inline constexpr float CAMSPHERE_DIAMETER = 40.0f;

// The camera's one upward call and its test seams. The installed entries are never null:
// S_SetLinks keeps the camera's own (for the upward call: no answer) for an entry given as null.
struct zTAICameraLinks {
    // Not 0 while the target's human animation controller stands; default: no such controller.
    int (*targetIsStanding)(zCVob* target) = nullptr;
    // ---- test seams: the game keeps the camera's own ----
    // Whether the line is free (the path search's test; the caller counts the ray).
    int (*lineOfSight)(const zVEC3& from, const zVEC3& to) = nullptr;
    // Pulls centre toward ref until the sphere is free (the path search's).
    void (*adjustCenterSphere)(zVEC3& centre, const zVEC3& ref, float radius) = nullptr;
    // Each stage of the frame step names itself here as it runs ("keys", "water", "ring:cam",
    // "ring:target", "special", "normal", "look", "first", "fade", "visible"); the camera's own
    // does nothing.
    void (*traceStage)(const char* stage) = nullptr;
};

// One line of the camera's debug display: virtual y on the screen, text.
struct zTCamDebugLine {
    int y;
    zSTRING text;
};

// The camera script class CCAMSYS: 23 fields of 4 bytes in script order. Ranges in metres,
// angles in degrees, target offsets in centimetres.
#pragma pack(push, 4)
struct zTCamSys {
    float bestRange = 2.0f;
    float minRange = 0;
    float maxRange = 0;
    float bestElevation = 0;
    float minElevation = 0;
    float maxElevation = 0;
    float bestAzimuth = 0;
    float minAzimuth = 0;
    float maxAzimuth = 0;
    float bestRotZ = 0;
    float minRotZ = 0;
    float maxRotZ = 0;
    float rotOffsetX = 0;
    float rotOffsetY = 0;
    float rotOffsetZ = 0;
    float targetOffsetX = 0;
    float targetOffsetY = 0;
    float targetOffsetZ = 0;
    float veloTrans = 0;
    float veloRot = 0;
    std::int32_t translate = 1;
    std::int32_t rotate = 1;
    std::int32_t collision = 1;
};
#pragma pack(pop)
static_assert(sizeof(zTCamSys) == 92, "camera script class size");

// The mode names (script instance names).
extern const zSTRING CamModNormal, CamModRun, CamModDialog, CamModInventory, CamModMelee, CamModMagic,
    CamModMeleeMult, CamModRanged, CamModSwim, CamModDive, CamModJump, CamModJumpUp, CamModClimb, CamModDeath,
    CamModLook, CamModLookBack, CamModFocus, CamModRangedShrt, CamModShoulder, CamModFirstPerson, CamModThrow,
    CamModMobLadder, CamModFall;

// The one tracker of the target and the camera vob; distances in world units, angles degrees,
// times real seconds.
class zCMovementTracker {
public:
    // The tracker, made on first use; lives until program exit.
    static zCMovementTracker* GetTracker();
    zCMovementTracker();

    // ---- per frame (zMoveTracker.cpp) ----
    // Nothing without target and camera vob, or with a frame time of 0.
    void Update();
    void ReceiveMsg(const zTAICamMsg& msg) { messages |= msg; }
    void ClearMessages() { messages = zCAMMSG_STILL | zCAMMSG_NOT_TURNING; }
    void SaveFrameStates();
    void TargetChanged();
    void CamVobChanged();
    void SetRotateEnabled(int enabled);
    void SetPlayerPos(const zVEC3& pos);
    // Fills the rings named by which with pos.
    void ResetWayPoints(const zVEC3& pos, int which);
    // Stores the rings named by which (a stage of the frame step).
    void UpdateWayPoint(int which);
    void RecalcRingPositions();
    void UpdateCamPos(const zVEC3& sample);
    void UpdateSampledPlayerPos(const zVEC3& sample);
    void UpdatePlayerPos(const zVEC3& sample);
    void CalcPlayerPose();
    void CalcPlayerMovements();
    void AutoSetMessages();
    void UpdateMessages();
    // The frame-rate independent average of a toward x with n samples (frames of 1/40 s).
    void UpdateAverage(zVEC3& avg, const zVEC3& x, int n) const;

    // ---- orbit geometry (zMoveTracker_Geometry.cpp); shared results are copied by callers ----
    float GetAzimuth(const zVEC3& p) const;
    float GetAzimuth() const { return GetAzimuth(camPos); }
    float GetElevation(const zVEC3& p) const;
    float GetElevation() const { return GetElevation(camPos); }
    float GetRange(const zVEC3& p) const { return (p - playerPos).Length(); }
    float GetRange() const { return GetRange(camPos); }
    zVEC3 ApplyAziToPoint(float azimuth, const zVEC3& p) const;
    zVEC3 ApplyElevToPoint(float elevation, const zVEC3& p) const;
    zVEC3 ApplyRangeToPoint(float range, const zVEC3& p) const;
    // With the table sine; one shared vector, overwritten by the next call.
    zVEC3& CalcAziElevRangeApprox(float azimuth, float elevation, float range);
    zCQuat GetLocalRot(float azimuth, float elevation) const;
    zMAT4 GetLocalRotEnd() const;
    // Shared matrices, overwritten by the next call.
    zMAT4& GetFirstPersonCamMat();
    zMAT4& GetPanicCamMat();
    zMAT4& GetShoulderCamMat();
    void SetAzimuth(float azimuth) { camPos = ApplyAziToPoint(azimuth, camPos); }
    void SetElevation(float elevation) { camPos = ApplyElevToPoint(elevation, camPos); }
    void SetRange(float range) { camPos = GetRangePos(range); }
    void SetCamPos(const zVEC3& pos);
    zVEC3 GetRangePos(float range) const;
    zVEC3 GetIdealRangePos() const;
    float GetDistToIdealRange() const { return (camPos - GetIdealRangePos()).Length(); }
    int IsIdealRange() const { return GetDistToIdealRange() < 0.1f ? 1 : 0; }
    int IsIdealOrientation() const;

    // ---- fields ----
    int messages = zCAMMSG_STILL | zCAMMSG_NOT_TURNING;
    float frameTime = 0;
    zVEC3 sampledPlayerPos, sampledPlayerPosAvg, playerPos, playerPosAvg, lookAtPos, camPos, camPosAvg,
        lastSampledPlayerPos;
    int sampleCountTarget = 10;
    int sampleCountCam = 2;
    int sampleCountFocus = 2;
    zCPose camRotPose;
    zCPose playerRotPose;
    zVEC3 wayPoints[4][3];
    int wayPointNext[4] = {};
    float wayPointTimer[4] = {};
    zVEC3 headPos, leftShoulderPos, rightShoulderPos, movementCamSpace, lastPlayerPos;
    float lastRange = 0;
    float inertiaTrans = 0.1f;
    float inertiaHead = 0;
    float inertiaTargetTrans = 0.2f;
    float inertiaTargetRot = 0.04f;
    float range = 0;
    float rangeSpeed = 0;
    zMAT4 playerPoseInv = zMAT4::s_identity;
    zMAT4 playerPose = zMAT4::s_identity;
    zMAT4 camTrafoInv = zMAT4::s_identity;
    zMAT4 camTrafo = zMAT4::s_identity;
    zMAT4 lastPlayerPoseInv = zMAT4::s_identity;
    zMAT4 lastCamTrafoInv = zMAT4::s_identity;
    zMAT4 camLocalRotOffset = zMAT4::s_identity;
    zMAT4 lastValidCamTrafo = zMAT4::s_identity;
    zCQuat interpolatedRot;
    zMAT4 fixedPlayerPose = zMAT4::s_identity;
    int rotateEnabled = 1;
    int mouseControl = 0;
    float sideSignX = 0;
    zCVob* target = nullptr; // no reference
    zCVob* camVob = nullptr; // no reference
    zCAICamera* camAI = nullptr;
    zCPathSearch* pathSearch = nullptr;
    // What the following camera's rays pass: the target, and the colliding vobs whose boxes hold
    // its position (a creature standing over the hero lying on the ground), which every ray from
    // him would meet at once and so pull the camera into his body. Noted by each Update, and for
    // a new target on first use; no references.
    zCArray<zCVob*> rayPassVobs;
    void NoteRayPassVobs();
    const zCArray<zCVob*>* RayPassVobs() {
        if (rayPassVobs.GetNum() == 0 || rayPassVobs[0] != target) NoteRayPassVobs();
        return &rayPassVobs;
    }

    // ---- interpolation and way points (zAICamera_Interpolate.cpp) ----
    // Moves and turns the camera vob one frame toward the result (only the camera position
    // fields without a camera vob); the result is not changed.
    void InterpolateTo(const zSPathSearchResult& result);
    // The most recent safe point of the ring; a shared zero vector for other values. The
    // reference stays valid; the ring's next store overwrites the point.
    zVEC3& GetLastValidWayPoint(int which);
    // The ring operations.
    void StoreWayPoints(int which);
    void FillWayPoints(const zVEC3& pos, int which);
    // Re-places the camera at once in the frame of a reset message; 1 when it did.
    int CheckSpecialMoves();

private:
    void AdjustCenterSphere(zVEC3& centre, const zVEC3& ref, float radius) const;
    int InMode(const zSTRING& mode) const;

    zVEC3 approxResult;
    zMAT4 firstPersonMat = zMAT4::s_identity;
    zMAT4 sharedMat = zMAT4::s_identity;
};

class zCAICamera : public zCAIBase {
    zCLASS_DECLARATION(zCAICamera)
public:
    zCAICamera();
    ~zCAICamera() override;

    // ---- lifecycle ----
    // The one camera AI (the first call makes it; the caller adds its own reference).
    static zCAICamera* Create();
    static zCAICamera* GetCurrent() { return current; }
    static void GlobalStartUp() {}
    // Engine shut-down: forgets the current AI, the camera parser and the presets.
    static void GlobalCleanUp();
    void CleanUp();
    // An entry given as null keeps the camera's own (the upward call: no answer).
    static void S_SetLinks(const zTAICameraLinks& links);
    static const zTAICameraLinks& S_GetLinks() { return s_links; }
    // Moves centre out of the level towards ref (the adjustCenterSphere seam).
    static void S_AdjustCenterSphere(zVEC3& centre, const zVEC3& ref, float radius);
    // The camera console's evaluation of a command line, as zcon asks it: the current camera
    // AI's Console_EvalFunc; 1 when it took the line.
    static int S_ConsoleEval(const zSTRING& line, zSTRING& reply);
    // Fills the camera-AI parts of the session's hooks (the caller installs the set).
    static void InstallHooks(zTSessionHooks& session);

    // ---- modes ----
    void SetMode(zSTRING mode, zCArray<zCVob*> targets);
    zSTRING GetMode() const { return curMode; }
    zSTRING GetPreviousMode() const { return prevMode; }
    int IsModeActive(const zSTRING& mode) const { return mode == curMode ? 1 : 0; }
    int IsModeAvailable(const zSTRING& mode) const;
    void ParameterChanged();
    const zVEC3& GetCamSysFirstPos() {
        CalcFirstPosition();
        return camSysFirstPos;
    }

    // ---- targets ----
    void SetVob(zCVob* vob);
    void SetTarget(zCVob* vob);
    zCVob* GetTarget() const { return target; }
    void SetTargetList(zCArray<zCVob*> list);
    void ClearTargetList();
    void AddTarget(zCVob* vob);
    void SubTarget(zCVob* vob);

    // ---- ranges (metres) and messages ----
    float GetBestRange() const;
    float GetMinRange() const { return camSys.minRange + extentOffset; }
    float GetMaxRange() const { return camSys.maxRange + extentOffset; }
    void ReceiveMsg(const zTAICamMsg& msg);
    void SetHintTargetInPortalRoom(int inPortalRoom);
    void SetRotateEnabled(int enabled);
    // The point at azimuth, elevation (degrees) and range (cm) around the pose's translation:
    // azimuth from the pose's flattened at and right axes, elevation about the world vertical.
    static zVEC3 CalcAziElevRange(float azimuth, float elevation, float range, const zMAT4& pose);
    // An approximate bounding sphere of the points (Ritter); a zero sphere for none.
    static zTBSphere3D CalcMinimumBSphere(const zCArray<zVEC3>& points);

    // ---- behaviours per frame (zAICamera_Behaviour.cpp) ----
    // Zoom keys and mouse steering; sets mouseSteering and the tracker's mouseControl.
    void CheckKeys();
    // The new underWater value when this call toggled it, otherwise 0.
    int CheckUnderWaterFX();
    void AI_Normal();
    void AI_FirstPerson();
    void AI_LookingCam();
    // Hands-only model in first person, else the fade of the target as the camera comes close.
    void PlayerFading();
    // Hands-only off, visual alpha 1 and off.
    void ShowTargetFully();

    void DoAI(zCVob* vob, int& vobDeleted) override;

    // ---- console and debug display (zAICamera_Console.cpp) ----
    // "EDIT CAMERA", "TOGGLE NOCLIP", "TOGGLE CAMDEBUG", "TOGGLE INERTIATARGET" (any case); 1
    // when the line was one of them.
    int Console_EvalFunc(const zSTRING& line, zSTRING& reply);
    // The debug display's lines of this frame, printed at x = 0 of the screen view.
    std::vector<zTCamDebugLine> GetDebugLines();
    // While set, the frame shows the debug lines and the markers, and the search draws its rays.
    static int showDebug;
    // The console "EDIT CAMERA" opened, deleted (it edits this camera's record).
    static void DeleteEditConsole();

    // ---- dialogue camera (zAICamera_Dialog.cpp) ----
    void SetDialogCamDuration(float ms) { dialogCamDuration = ms; }
    void StartDialogCam(int firstTime);
    static zCCSCamera* PickPreset(zSTRING name, const zCArray<zCCSCamera*>& list);
    int DialogPresetIsValid(zCCSCamera* preset);
    // Whether the running dialogue shot was chosen to face that speaker.
    int DialogShotFaces(const zCVob* vob) const;

    // ---- fields ----
    int camDebug = 0;
    zTCamSys camSys;
    zCArray<zCVob*> targetList; // one reference each
    zCVob* camVob = nullptr;    // one reference
    zCVob* target = nullptr;    // one reference
    zSTRING prevMode{"CAMMODNORMAL"};
    int playerMovable = 1;
    float dialogCamDuration = 10.0f; // ms
    int sameTargetListCount = 0;
    int dialogCamStarts = 0;
    int lastShotNotRight = 0;
    int dialogRolesSwapped = 0;
    zCCSCamera* curDialogCam = nullptr; // one reference
    zSTRING lastDialogCamName;
    int raysCast = 0;
    int underWater = 0;
    // the camera jumped in its last frame: the next test looks where it landed
    bool waterAfterJump = false;
    zCVob* targetHelperVob = nullptr;
    zCVob* debugDots[80] = {};
    zCPathSearch* pathSearch = nullptr;
    zCMovementTracker* moveTracker = nullptr;
    zSPathSearchResult* searchResult = nullptr;
    zSTRING curMode;
    float extentOffset = 0; // metres
    float zoomOffset = 0;   // metres
    zVEC3 camSysFirstPos;
    int lookFirstPerson = 0;
    int targetInPortalRoom = 0;

    // ---- class-wide state ----
    static int bCamChanges;
    static std::int16_t s_iLookAroundSgn;
    static float lookingCamLastAzi;
    static int lookingCamAziGoalReached;
    static zCArray<zCCSCamera*> dialogCamList;
    // The camera parser (null until the first mode change) and the pending start-up.
    static zCParser* camParser;
    static int startUpPending;
    static int mouseSteering;

protected:
    // The marker of the player pose and 80 new dots in the camera vob's world; taken out again.
    void InitHelperVobs();
    void DeleteHelperVobs();
    // One frame of the debug display: markers placed, the state lines printed on the screen.
    void ShowDebug();
    int SetByScript(zSTRING& mode);
    zSTRING SetByScriptLine(const zSTRING& line);
    void CreateInstance(const zSTRING& mode);
    void StartUp();
    // ---- dialogue camera ----
    void StartupDialogCam();
    void InitDialogCam();
    void ReleaseLastDialogCam();
    static void GlobalDialogCamCleanUp();

private:
    void CalcFirstPosition();
    void ReleaseTargetList();

    static zCAICamera* current;
    static int bCreated;
    static zTAICameraLinks s_links;
    friend class zCAICameraTestAccess;
};

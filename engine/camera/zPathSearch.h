#pragma once
// The camera's evasion planner: zCPathSearch tests candidate camera positions (validity tests,
// line of sight, wall contact, near-clip repair), and when the camera lost the player it builds
// an ordered list of searches from the tracker's movement messages and accepts the first valid
// placement into the shared report. Placements are azimuth and elevation in degrees around the
// tracker's focus point and ranges in world units (cm), or a whole camera matrix. One object,
// one report; main thread only, no locks.

#include "engine/base/zContainer.h"
#include "engine/base/zstring.h"
#include "engine/math/zAlgebra.h"
#include "engine/math/zTypes3D.h"

#include <memory>

class zCAICamera;
class zCMovementTracker;
class zCPathSearch;
class zCPolygon;
class zCRayCache;
class zCVob;
class zCWorld;

// How the tracker moves to a result.
enum zTPathLerpMode : int {
    zPATHLERP_NONE = 0,     // no usable placement
    zPATHLERP_CUT_POSE = 1, // jump, turn toward the end rotation
    zPATHLERP_CUT = 2,      // jump, look at the player
    zPATHLERP_POSE = 4,     // glide to the pose's position, turn toward its rotation
    zPATHLERP_GLIDE = 16    // glide along a free straight path, look at the player
};

// Validity test bits of IsPointValid.
enum zTPathTest : int {
    zPATHTEST_CAMERA_PATH = 0x02,      // segment to the current camera position is free
    zPATHTEST_PLAYER_VISIBLE = 0x04,   // player visible from the position
    zPATHTEST_TARGET_ON_SCREEN = 0x08, // look-at point on screen when looking at the focus
    zPATHTEST_NOT_NEAR_WALL = 0x10,    // camera sphere touches no wall
    zPATHTEST_MODE_LIMITS = 0x100,     // range, azimuth, elevation within the mode's limits
    zPATHTEST_BODY_POINTS = 0x400      // visibility from head and both shoulders
};

// The first test that failed.
enum zTPoseFailReason : int {
    zPOSEFAIL_NONE = 0,
    zPOSEFAIL_PLAYER_HIDDEN = 1,
    zPOSEFAIL_NO_CAMERA_PATH = 2,
    zPOSEFAIL_TARGET_OFF_SCREEN = 4,
    zPOSEFAIL_NEAR_WALL = 8,
    zPOSEFAIL_AZIMUTH = 0x4000,
    zPOSEFAIL_ELEVATION = 0x8000,
    zPOSEFAIL_RANGE = 0x10000
};

// Search modes of zSPathSearchOptions::searchMode.
enum zTPathSearchMode : int {
    zPATHSEARCH_MODE_NORMAL = 1,
    zPATHSEARCH_MODE_TARGET_INVISIBLE = 4,
    zPATHSEARCH_MODE_FIRST_PERSON = 512,
    zPATHSEARCH_MODE_SPECIAL_MOVE = 0x40000
};

// For callers that do not need the reason.
extern zTPoseFailReason failReasonDummy;

// Working state of a search (all zero after construction).
struct zSPathSearchState {
    float startAzimuth = 0, startElevation = 0, startRange = 0;
    float sampleAzimuth = 0, sampleElevation = 0, sampleRange = 0;
    float foundAzimuth = 0, foundElevation = 0, foundRange = 0;
    zMAT4 pose = zMAT4::s_identity; // meaningful for the pose lerp modes
    zTPathLerpMode lerpMode = zPATHLERP_NONE;
    int lerpModesFound = 0; // bit union of accepted sphere samples' lerp modes
    float score = 0;
    zSTRING searchName; // the descriptor that produced the placement
    zSTRING methodName; // "Shoulder", "Panic", "First Person" ...
};

// The shared report of the last accepted placement.
struct zSPathSearchResult {
    int found = 0;
    zVEC3 startPos;
    zVEC3 endPos;
    zCQuat startRot;
    zCQuat endRot;
    zTPathLerpMode lerpMode = zPATHLERP_NONE;
    int lerpModesFound = 0;
    zCArray<zCPositionKey*> keys; // not touched by the search
    int reserved0 = 0, reserved1 = 0;
    float veloTrans = 0;
    float veloRot = 0;
};

// One entry of the evasion sequence.
struct zSEvasionSearchDesc {
    // One sweep of a sphere search; vectors hold (azimuth, elevation, range).
    struct zSEvasionSearchOptions {
        zVEC3 dirSign;      // +1, -1 or 0 per coordinate
        zVEC3 density;      // sampling density factor per coordinate
        zVEC3 sweepStart;   // start of the sweep
        zVEC3 sweepEnd;     // only |end - start| counts; the direction comes from dirSign
        zSTRING loopOrder;  // three of "A", "E", "R"; the first letter is the innermost loop
        zSTRING optionName; // label only
    };
    using SearchFunc = int (*)(const zSEvasionSearchDesc& desc);

    SearchFunc searchFunc = nullptr; // nonzero return: a placement was accepted
    zSTRING name;                    // "__FP__" makes the panic search skip its panic placement
    zCArray<zSEvasionSearchOptions> searchOptions;
};

// A cached evaluation of one coordinate triple.
struct zSPathSearchState_Internal {
    float freeDist2 = 0; // squared free distance of the direction
    zVEC3 position;
    zMAT4 pose = zMAT4::s_identity;
    zTPathLerpMode lerpMode = zPATHLERP_NONE;
    float rankScore = 0;
    float idealScore = 0;
    float score = 0;
};

// Evaluated sphere coordinates of one evasion, sorted by azimuth, elevation and range. Keys
// that differ by less than 1.0 name the same entry.
class zCSphereCoordsCache {
public:
    struct zSRangeSphereCoord {
        float range = 0;
        zSPathSearchState_Internal state;
    };
    struct zSElevSphereCoord {
        float elevation = 0;
        float freeDist2 = 0;
        zCArraySort<zSRangeSphereCoord*> rangeList;
    };
    struct zSAziSphereCoord {
        float azimuth = 0;
        zCArraySort<zSElevSphereCoord*> elevList;
    };

    zCSphereCoordsCache();
    ~zCSphereCoordsCache();
    zCSphereCoordsCache(const zCSphereCoordsCache&) = delete;
    zCSphereCoordsCache& operator=(const zCSphereCoordsCache&) = delete;

    // The entry of the coordinates (owned by the cache until DeleteList); 1 when it existed, 0
    // when just made (a new direction casts one ray through the search).
    int GetSphereCoordLazy(const float& azimuth, const float& elevation, const float& range,
                           zSPathSearchState_Internal*& entry);
    // The highest-scored entry (the first of equal scores); 0 and outputs unchanged when empty.
    int GetBestScoredSearch(float& azimuth, float& elevation, float& range,
                            zSPathSearchState_Internal*& entry);
    // Frees every entry; the azimuth list keeps its capacity.
    void DeleteList();
    // Number of entries (all three levels walked).
    int GetNumEntries() const;
    // Number of direction rays cast since the last DeleteList (tests and debug display).
    int GetNumDirectionRays() const { return numDirectionRays; }

    zCArraySort<zSAziSphereCoord*> aziList;

private:
    friend class zCPathSearch;
    zCPathSearch* owner = nullptr; // the search whose world and tracker the direction rays use
    int numDirectionRays = 0;
};

class zCPathSearch {
public:
    // The caller's options, copied whole into the running search.
    struct zSPathSearchOptions {
        int testFlags = 0;
        int searchMode = zPATHSEARCH_MODE_NORMAL;
        int minLerpMode = 0;
        float minScore = 1.0f;
        float reserved0 = 0;
        float azimuth = -180.0f, elevation = -89.9999924f, range = 1.0f;
        float upperAzimuth = 180.0f, upperElevation = 89.9999924f, upperRange = 4.0f;
        float reserved1 = 1.0f;
    };

    // The one object, made on first use; lives until program exit.
    static zCPathSearch* GetSearch();
    // The one report, made on first use; lives until program exit.
    static zSPathSearchResult* GetReport();

    zCPathSearch();
    ~zCPathSearch();
    zCPathSearch(const zCPathSearch&) = delete;
    zCPathSearch& operator=(const zCPathSearch&) = delete;

    // ---- wiring (zPathSearch.cpp) ----
    void SetAICamera(zCAICamera* ai) { camAI = ai; }
    zCAICamera* GetAICamera() const { return camAI; }
    // Takes the camera AI's camera vob and its world (a vob without a world logs a fault and
    // leaves the world null: then no ray is cast and every position counts as free).
    void CamVobChanged();
    void TargetChanged();
    zCWorld* GetWorld() const { return world; }

    // ---- evasion (zPathSearch_Evasion.cpp) ----
    // 1 when a placement was accepted into the report; 0 leaves the report as it was.
    int FindBestEvasion(const zSPathSearchOptions& opts);
    // Whether the state's found coordinates pass IsPointValid with the running test bits.
    int CanEvadeTo(const zSPathSearchState& s);
    int EvasionPossible() const { return 1; }

    // ---- validity tests (zPathSearch_Validity.cpp); rays counted in the AI's raysCast ----
    // 1 valid; 0 with reason set to the first failed test. With collision off: 1, reason kept.
    int IsPointValid(const zVEC3& pos, int testBits, zTPoseFailReason& reason);
    // 1 when the segment is free (ignorable vobs let it pass).
    int LineOfSight(const zVEC3& from, const zVEC3& to);
    // 1 when the camera sphere at pos touches an opaque level polygon it faces.
    int IsPointNearWall(const zVEC3& pos);
    // Keeps a sphere of radius r around p on the free side between c and p; 1 when a hit was
    // handled (p may have moved).
    int AdjustCenterSphere(zVEC3& p, const zVEC3& c, float r);
    // Sets the active camera's near clip from the nearest wall; pos itself is not changed.
    int CorrectPosForNearClip(zVEC3& pos);
    // The point of the polygon nearest to p: one shared vector, overwritten by the next call.
    static zVEC3& GetPolyNearestPoint(zCPolygon* poly, const zVEC3& p);

    // ---- search strategies (zPathSearch_Strategies.cpp); 1 accepted into state ----
    int SphereSearch(const zSEvasionSearchDesc& desc);
    int ShoulderSearch(const zSEvasionSearchDesc& desc);
    int PanicSearch(const zSEvasionSearchDesc& desc);
    int SwitchSearch(const zSEvasionSearchDesc&) { return 1; }
    void CalcStateScores(zSPathSearchState& s);
    zTPathLerpMode GetBestLerpMode(const zSPathSearchState& s);
    zTPathLerpMode GetBestLerpMode(const zVEC3& from, const zVEC3& to);
    // playerPos - r * at axis of playerPose * slerp(t, q1, q2); t outside 0..1 warns.
    zVEC3 DoSlerpRotQuat(const zCQuat& q1, const zCQuat& q2, const float& t, const float& r);

    // ---- debug lines ----
    // A camera debug line into the active debug line sink (the line cache), while the camera
    // AI's debug display is on.
    void DrawClipLine(const zVEC3& from, const zVEC3& to, const zCOLOR& color) const;

    // ---- fields ----
    zSPathSearchState state;
    zSPathSearchState lastState;
    int skipTests = 0;
    zCAICamera* camAI = nullptr;
    zCVob* camVob = nullptr;
    zCVob* target = nullptr;
    zCWorld* world = nullptr;
    int collisionEnabled = 1;
    zSPathSearchOptions options;
    zCMovementTracker* tracker = nullptr;
    zCSphereCoordsCache sphereCache;

private:
    friend class zCSphereCoordsCache;
    friend class zCPathSearchTestAccess;

    // ---- evasion rules (zPathSearch_Rules.cpp); each returns 1 ----
    int FindEvasionSequence(zCArray<zSEvasionSearchDesc>& list);
    int FES_IdealCone(zCArray<zSEvasionSearchDesc>& list);
    int FES_PlayerInvisible_Rotated(zCArray<zSEvasionSearchDesc>& list);
    int FES_PlayerInvisible_Moved_BW(zCArray<zSEvasionSearchDesc>& list);
    int FES_PlayerInvisible_Moved_FW(zCArray<zSEvasionSearchDesc>& list);
    int FES_PlayerInvisible_Moved(zCArray<zSEvasionSearchDesc>& list);
    int FES_PlayerInvisible_Standing(zCArray<zSEvasionSearchDesc>& list);
    int FES_PlayerTargetInvisible(zCArray<zSEvasionSearchDesc>& list);
    int FES_CamHitWall(zCArray<zSEvasionSearchDesc>& list);
    int FES_NoEvasionFound(zCArray<zSEvasionSearchDesc>& list);

    // ---- shared ray helpers; without a world nothing is cast and every ray is free ----
    // Counts one ray in the camera AI's raysCast.
    void CountRay() const;
    // A hit that blocks the camera: one on the level or on a vob that is not ignorable.
    int RayBlocked(const zVEC3& from, const zVEC3& to);
    // What the rays pass: the tracker's list for the target (the target and what holds it), or
    // the target alone.
    const zCArray<zCVob*>* PassVobs();
    // The last valid way point of a body ring (head 2, left 3, right 4).
    zVEC3 LastValidWayPoint(int kind) const;
    // Stores the state's score (and pose, lerp mode as asked) at its found coordinates.
    void StoreState(int withLerpMode);

    std::unique_ptr<zCRayCache> playerRayCache;  // rays from the player
    std::unique_ptr<zCRayCache> camPathRayCache; // the camera-path ray
    zCArray<zCVob*> targetOnly;
};

// 1 when camera rays may pass through the vob (transparent, thin or small); null: 0.
int IsVobIgnorable(zCVob* vob);

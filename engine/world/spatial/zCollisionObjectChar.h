#pragma once
// zCCollObjectCharacter: the collision object of characters. It keeps its state from frame to
// frame (floor, water and ceiling under and over the character), stops the character at walls,
// steps, ceilings, chasms and too steep slopes, pushes it out of what its four horizontal probes
// touch, lets it slide along walls and turns it along them, keeps its feet on the floor, and
// separates characters through their ellipsoids. The movement controller writes the options
// and the movement state each frame and reads the results. Main thread only.

#include "engine/world/spatial/zCollisionObject.h"
#include "engine/world/spatial/zConvexCollision.h"

#include "engine/mesh/zVisual.h"

class zCPolygon;
class zCVisual;

class zCCollObjectCharacter : public zCCollObjectBase {
public:
    static zCCollisionObjectDef s_oCollObjClass;
    static zCCollisionObject* _CreateNewInstance();

    // What the object reads of the character's model visual. The model library installs it
    // with S_SetModelLink; the defaults read the visual's box for all three boxes, a root at
    // the origin, no flight and a collision volume scale of 1.
    struct zTModelLink {
        // The box made when the model was built (sizes) and the collision box beside it, local.
        zTBBox3D (*getBBox3DFixed)(zCVisual* model) = nullptr;
        zTBBox3D (*getBBox3DCollision)(zCVisual* model) = nullptr;
        // The root node's local position.
        zVEC3 (*getRootPosLocal)(zCVisual* model) = nullptr;
        int (*isFlying)(zCVisual* model) = nullptr;
        // The smallest collision volume scale of the active animations, at most 1.
        float (*getCollisionVolumeScale)(zCVisual* model) = nullptr;
    };
    static void S_SetModelLink(const zTModelLink& link) { s_modelLink = link; }
    static const zTModelLink& S_GetModelLink() { return s_modelLink; }

    enum zTMovementState {
        zCONFIG_MOVE_GROUND = 0,
        zCONFIG_MOVE_AIR = 1,
        zCONFIG_MOVE_SLIDE = 2,
        zCONFIG_MOVE_SWIM = 3,
        zCONFIG_MOVE_DIVE = 4
    };

    // Floor, water and ceiling at one position (heights in cm).
    struct zTSpatialState {
        float floorY = 0;
        float waterY = 0; // floorY where there is no water
        float ceilY = 0;
        float lastFloorY = 0;
        zCPolygon* floorPoly = nullptr;
        zCPolygon* waterPoly = nullptr;
        zCPolygon* ceilPoly = nullptr;
        std::uint8_t floorIsStair : 1 = 0;
        std::uint8_t floorIsVob : 1 = 0;
        std::uint8_t uninited : 1 = 1;
    };

    enum : std::uint8_t {
        zSOFT_FRONT = 1,
        zSOFT_BACK = 2,
        zSOFT_LEFT = 4,
        zSOFT_RIGHT = 8,
        zSOFT_SINGLE_WALL = 16
    };
    enum : std::uint8_t {
        zHARD_CEILING_TOO_LOW = 1,
        zHARD_SLOPE_TOO_STEEP_UP = 2,
        zHARD_SLOPE_TOO_STEEP_DOWN = 4,
        zHARD_STEP_TOO_HIGH = 8,
        zHARD_CHASM_AHEAD = 16,
        zHARD_CENTER_IN_SOLID = 32,
        zHARD_WALL_SLID = 64
    };

    zCCollObjectCharacter();
    ~zCCollObjectCharacter() override;
    zCCollisionObjectDef* GetCollObjClass() const override { return &s_oCollObjClass; }
    zCCollObjectCharacter* AsCharacter() override { return this; }
    // The character's own tests before the registered ones; changes trafoNew.
    void DetectCollisionsSelf(const zCArray<zCCollisionObject*>& others,
                              zCArray<zCCollisionReport*>& reports) override;
    // Answers character-against-character reports of its own move: slides along the other,
    // exchanges momentum, asks for a repeat.
    void CollisionResponse(const zCArray<zCCollisionReport*>& reports, int& repeat) override;
    // 1.08 x the collision box's smallest extent, at least 0.1; 0 without a visual.
    float GetAdaptiveStepSize() override;
    // The ellipsoid's local box.
    void GetLargestBBox3DLocal(zTBBox3D& box) override;

    // The ellipsoid from the collision box, made on first use and owned.
    virtual zCConvexPrimitive* GetPrimitiveCC() const;
    virtual int IsDead() const { return 0; }
    virtual int DontLetHimComeNearer(const zCVob*) const { return 0; }
    virtual float TurnSpeed() const { return 1.0f; }
    virtual void PushAround(const zVEC3&) {}

    // Marks the spatial state for recomputation; now: recomputes it at the vob's position.
    void MarkSpatialStateAsUninited(int now);
    // The hard-collision test of a move for callers outside the class; 1 = (partly) refused.
    int IsMoveInvalid(const zVEC3& from, const zVEC3& to, zVEC3& allowed, zTSpatialState& state,
                      zVEC3& normal);

    // The part of the movement d allowed near another character along the unit normal n (from
    // this character to the other) when the gap along n is dist.
    static zVEC3 S_SlideCC(const zVEC3& n, float dist, const zVEC3& d);
    // Mean of the hit normals and the smallest agreement with it; 0 when nothing hit.
    static int S_CalcAvgNormalVariance(const zTTraceRayReport (&reports)[4], zVEC3& avg, float& variance);

    const zTSpatialState& GetSpatialState() const { return spatialState; }
    void PrintDebugInfos() {}

    // Configuration written by the movement controller.
    float feetOffsetY = 0, headOffsetY = 0;
    float latentRotTime = 0; // ms left
    float latentRotDir = 0;  // [-1, 1]
    zVEC3 latentRotAxis;
    float slopeAngle = 0; // radians
    float stepHeight = 0; // cm
    std::uint8_t ignoreWater : 1 = 0;
    std::uint8_t wallSliding : 1 = 0;
    std::uint8_t modelMovesRoot : 1 = 1;
    std::uint8_t raisedAlign : 1 = 0;
    std::uint8_t detectChasm : 1 = 0;
    std::uint8_t floorCorrection : 1 = 0;
    std::uint8_t isPlayer : 1 = 0;
    std::uint8_t movementState : 4 = zCONFIG_MOVE_GROUND;

    // Results of the last DetectCollisionsSelf.
    zCPolygon* softPoly[4] = {}; // front, back, left, right
    zCVob* softVob[4] = {};
    std::uint8_t softFlags = 0;
    std::uint8_t hardFlags = 0;
    zVEC3 collisionNormal;

    zTSpatialState spatialState;

private:
    void FindFloorWaterCeiling(const zVEC3& p, zTSpatialState& s);
    int TestHardCollisions(const zVEC3& from, const zVEC3& to, zVEC3& allowed, zTSpatialState& s,
                           zVEC3& normal);
    int TestSoftCollisions(const zVEC3& from, const zVEC3& to, zVEC3& push, zVEC3& normal);
    int CalcSlideVector(const zVEC3& d, const zVEC3& n, zVEC3& slide, zVEC3& axis, float& dir) const;
    void DoWallSlidingLatentRotation(zMAT4& m);
    void GetFallbackTrafoCC(const zMAT4& oldTrafo, const zMAT4& newTrafo, const zVEC3& n, int fewReports,
                            zMAT4& out) const;
    zVEC3 GetSurfaceAlignScanOrigin(const zVEC3& p);
    void GetCollisionPoleYDims(float& minY, float& maxY) const;

    zCVisual* GetModel() const;
    zTBBox3D GetFixedBox() const;
    zTBBox3D GetCollisionBox() const;
    // A trace through the client vob's world, ignoring the client vob; the report in r.
    int Trace(const zVEC3& start, const zVEC3& ray, int flags, zTTraceRayReport& r) const;

    mutable zCConvexPrimitive* convexPrimitive = nullptr;
    static zTModelLink s_modelLink;
};

// The character-against-character test: the two ellipsoids, with the pair's axis cache.
int TestStatic_Char_Char(float t, zCCollisionObject* moving, const zMAT4& movingTrafo,
                         zCCollisionObject* other, const zMAT4& otherTrafo, zCCollisionReport** report);

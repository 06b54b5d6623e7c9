#pragma once
// Convex primitives given by their support mapping (the unit sphere, a scale-and-translate
// wrapper, the ellipsoid made from a box), the separating-axis search that decides whether two
// placed primitives intersect, the gap along an axis, and the per-pair cache of the last axis.
// Main thread only: the pair cache, the statistics and the draw state are process-wide.

#include "engine/math/zAlgebra.h"
#include "engine/math/zTypes3D.h"

class zCCamera;

// The last separating axis of one pair, pointing from the caller's first object to its second.
class zCConvexCollisionCache {
public:
    zVEC3 axis;
    int swapped = 0; // the pair was last asked for in reversed order
};

class zCConvexPrimitive {
public:
    zCConvexPrimitive() = default;
    virtual ~zCConvexPrimitive() = default;

    // The local point of the shape farthest along the unit direction dir.
    virtual void PointNearestToPlaneLocal(const zVEC3& dir, zVEC3& out) const = 0;
    // A local point inside the shape.
    virtual void GetCenterLocal(zVEC3& out) const { out = zVEC3(); }
    virtual int PointIsInLocal(const zVEC3& p) const = 0;
    virtual int SymetrySphere() const { return 0; }
    // 1 when rotationally symmetric about an axis, which is stored.
    virtual int SymetryRotation(zVEC3&) const { return 0; }
    // Recomputes bbox (the base: all zeros).
    virtual void UpdateBBox() { bbox.mins = bbox.maxs = zVEC3(); }
    // Draws through the debug line helpers (the base: three unit axes).
    virtual void DrawVirtual() const;

    // 1 when a (at trafoA) and b (at trafoB) intersect. distance is the best separation found
    // (negative: penetration), axis its unit direction from a to b, contact the midpoint of the
    // two support points; cache (not null) keeps the axis for the next call.
    static int CheckCollision(const zCConvexPrimitive* a, const zCConvexPrimitive* b, const zMAT4& trafoA,
                              const zMAT4& trafoB, zCConvexCollisionCache* cache, zVEC3& contact,
                              float& distance, zVEC3& axis);
    // The gap between the shapes along the unit axis (negative: overlap); mid the midpoint and
    // diff the difference of the two support points.
    static float Distance(const zCConvexPrimitive* a, const zCConvexPrimitive* b, const zMAT4& trafoA,
                          const zMAT4& trafoB, const zVEC3& axis, zVEC3& mid, zVEC3& diff);
    // The cache entry of the unordered pair, its axis oriented from objA to objB. Never null.
    static zCConvexCollisionCache* GetCache(const void* objA, const void* objB);
    // Frees every cache entry (the entries are also purged after two unused cache frames).
    static void S_ClearCache();
    // Calls of CheckCollision and their loop iterations so far.
    static void S_GetStatistics(unsigned int& calls, unsigned int& iterations);

    // The world support point along dir; rotInv is the inverse of trafo's rotation.
    void PointNearestToPlane(zVEC3& out, const zVEC3& dir, const zMAT4& trafo, const zMAT3& rotInv) const;

    // Debug drawing in camera space (null camera: the active one; none: nothing drawn).
    void Draw(const zMAT4& trafo, const zCOLOR& colour, const zCCamera* camera) const;
    static void DrawLine(const zVEC3& a, const zVEC3& b);
    static void DrawLineStrip(const zVEC3& p);

    zTBBox3D bbox; // local
};

// The sphere of radius 1 around the origin; one shared instance.
class zCConvexPrimitiveUnitSphere : public zCConvexPrimitive {
public:
    void PointNearestToPlaneLocal(const zVEC3& dir, zVEC3& out) const override { out = dir; }
    int PointIsInLocal(const zVEC3& p) const override { return p.Length2() <= 1 ? 1 : 0; }
    int SymetrySphere() const override { return 1; }
    int SymetryRotation(zVEC3& axis) const override {
        axis = zVEC3();
        return 1;
    }
    void UpdateBBox() override;
    void DrawVirtual() const override;

    static zCConvexPrimitiveUnitSphere s_unitSphere;
};

// Another primitive (not owned) scaled per axis, then translated.
class zCConvexPrimitiveScaleTrans : public zCConvexPrimitive {
public:
    zCConvexPrimitiveScaleTrans(zCConvexPrimitive* primitive, const zVEC3& scale, const zVEC3& trans);
    void PointNearestToPlaneLocal(const zVEC3& dir, zVEC3& out) const override;
    void GetCenterLocal(zVEC3& out) const override;
    int PointIsInLocal(const zVEC3& p) const override;
    void UpdateBBox() override;
    void DrawVirtual() const override;

    zVEC3 scale; // positive
    zVEC3 trans;
    zCConvexPrimitive* primitive = nullptr;
};

// The ellipsoid inside a box: the unit sphere scaled by the half extents, moved to the centre.
class zCConvexPrimitiveEllipsoid : public zCConvexPrimitiveScaleTrans {
public:
    // snap: make the x and z radii equal when they are close (Snap). bbox is left to UpdateBBox
    // unless the snap happened.
    zCConvexPrimitiveEllipsoid(const zTBBox3D& box, int snap);
    int SymetryRotation(zVEC3& axis) const override;
    // Equal x and z radii (their mean) when (rx + rz) x 0.4 exceeds |rx - rz|.
    void Snap();

    int rotSymmetric = 0;
};

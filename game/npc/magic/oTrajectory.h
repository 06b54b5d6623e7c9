#pragma once
// oCTrajectory: the path of a moving visual effect, a list of keyed poses joined by straight
// segments or smoothed by a Kochanek-Bartels spline, measured by its length in centimetres.
// Owned by its effect; main thread only.

#include "engine/base/zContainer.h"
#include "engine/math/zAlgebra.h"

class zCVob;

class oCTrajectory {
public:
    oCTrajectory() = default;
    oCTrajectory(const oCTrajectory&) = delete;
    oCTrajectory& operator=(const oCTrajectory&) = delete;
    ~oCTrajectory() { Clear(); }

    // Appends a key (time 0) with the pose's rotation and position.
    void InsertKey(const zMAT4& pose);
    // The key's pose (identity outside the list).
    zMAT4 GetKey(int index) const;
    int GetNumKeys() const { return keyList.GetNum(); }
    // Replaces the keys by one per vob (its rotation and position).
    void SetByList(zCArray<zCVob*> vobs);
    // Finishes the keys by mode (spline ends doubled, or the length summed).
    void Calc();
    // The keys moved: the spline, if any, is rebuilt.
    void Changed();
    // The pose at a distance along the path, or at a fraction of it; both kept in res.
    zMAT4 Interpolate(float distance);
    zMAT4 InterpolateN(float fraction);
    // Bends the path at a collision at p; returns the new direction of flight.
    zVEC3 RecalcByColl(const zVEC3& p, const zVEC3& dir, const zVEC3& normal, int useNormal);
    // Lifts (or lowers) every key by g.
    void ApplyGrav(float g);
    // The end index of the first segment whose ray meets the vob first, or -1.
    int VobCross(zCVob* vob);
    // Debug lines of the path in the active camera.
    void Draw();
    // Keys (or the spline with its keys) deleted; length 0.
    void Clear();

    // Builds a new spline over the keys (the spline owns them from then on).
    void RebuildSpline();

    zCArray<zCPositionKey*> keyList; // owned (through the spline while there is one)
    zCKBSpline* spline = nullptr;
    int mode = 0; // trajectory bits at the last Calc
    float length = 0;
    zMAT4 res = zMAT4::s_identity;
    int lastKey = 0;
};

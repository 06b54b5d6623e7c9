/*
 * Decides whether two placed convex shapes intersect by looking for a direction that separates
 * them, and draws such shapes as debug lines. A shape answers for its farthest point along a
 * direction; Distance turns two such points into a gap, and CheckCollision raises that gap step by
 * step, starting from the axis GetCache kept for the pair. The scaling wrapper maps direction and
 * point and leaves the rest to its inner shape. Drawing has to enter through Draw, since the line
 * helpers use the matrix, colour and last point it sets.
 */
#include "engine/world/spatial/zConvexCollision.h"

#include "engine/base/zContainer.h"
#include "engine/base/zError.h"
#include "engine/base/zstring.h"
#include "engine/mesh/render/z3d.h"
#include "engine/mesh/render/zCamera.h"

#include <cmath>
#include <cstdint>
#include <cstdio>

zCConvexPrimitiveUnitSphere zCConvexPrimitiveUnitSphere::s_unitSphere;

namespace {

// The pair key: both identities in ascending order, at full pointer width so that two objects
// never share an entry.
struct zTConvexPairKey {
    std::uintptr_t id[2] = {0, 0};
    friend bool operator==(const zTConvexPairKey& a, const zTConvexPairKey& b) {
        return a.id[0] == b.id[0] && a.id[1] == b.id[1];
    }
};

struct zTConvexCacheEntry : zCConvexCollisionCache {
    explicit zTConvexCacheEntry(const zTConvexPairKey&) {}
};

zCCache<zTConvexPairKey, zTConvexCacheEntry>& PairCache() {
    static zCCache<zTConvexPairKey, zTConvexCacheEntry> s_cache(13, 2);
    return s_cache;
}

unsigned int s_numCalls = 0;
unsigned int s_numIterations = 0;
unsigned int s_reportThreshold = 1024;

// Draw state of the debug drawing.
zMAT4 s_drawMatrix = zMAT4::s_identity;
zCOLOR s_drawColor;
zVEC3 s_lastPoint;

zVEC3 NormalizedOr(const zVEC3& v, const zVEC3& fallback) {
    const float l = v.Length();
    return l > 0 ? v / l : fallback;
}

} // namespace

// ---- primitives ---------------------------------------------------------------------------

void zCConvexPrimitive::DrawVirtual() const {
    DrawLine(zVEC3(-1, 0, 0), zVEC3(1, 0, 0));
    DrawLine(zVEC3(0, -1, 0), zVEC3(0, 1, 0));
    DrawLine(zVEC3(0, 0, -1), zVEC3(0, 0, 1));
}

void zCConvexPrimitiveUnitSphere::UpdateBBox() {
    bbox.mins = zVEC3(-1, -1, -1);
    bbox.maxs = zVEC3(1, 1, 1);
}

void zCConvexPrimitiveUnitSphere::DrawVirtual() const {
    // A spiral of six turns from the lower pole (a = 3.14159) to the upper one (a = 0). The first
    // segment starts at the last point Draw set, the origin of the outermost transform.
    for (int n = 50; n >= 0; --n) {
        const float a = n * 0.02f * 3.14159f;
        DrawLineStrip(zVEC3(std::sin(a) * std::sin(12 * a), std::cos(a), std::sin(a) * std::cos(12 * a)));
    }
}

zCConvexPrimitiveScaleTrans::zCConvexPrimitiveScaleTrans(zCConvexPrimitive* primitive_, const zVEC3& scale_,
                                                         const zVEC3& trans_)
    : scale(scale_), trans(trans_), primitive(primitive_) {
    bbox.mins = bbox.maxs = zVEC3();
}

void zCConvexPrimitiveScaleTrans::PointNearestToPlaneLocal(const zVEC3& dir, zVEC3& out) const {
    // The support point of a scaled shape is the inner shape's point along the scaled direction,
    // scaled in turn. Unit sphere, scale (2,1,1), dir (0.6,0.8,0): m is (1.2,0.8,0), normalized
    // (0.832,0.555,0), and out is (1.664,0.555,0) plus trans.
    zVEC3 m = Alg_Prod(dir, scale);
    const float l2 = m.Length2();
    if (l2 > 0) m = m * (1.0f / std::sqrt(l2));
    zVEC3 p;
    primitive->PointNearestToPlaneLocal(m, p);
    out = Alg_Prod(p, scale) + trans;
}

void zCConvexPrimitiveScaleTrans::GetCenterLocal(zVEC3& out) const {
    zVEC3 c;
    primitive->GetCenterLocal(c);
    out = Alg_Prod(c, scale) + trans;
}

int zCConvexPrimitiveScaleTrans::PointIsInLocal(const zVEC3& p) const {
    const zVEC3 d = p - trans;
    return primitive->PointIsInLocal(zVEC3(d.x / scale.x, d.y / scale.y, d.z / scale.z));
}

void zCConvexPrimitiveScaleTrans::UpdateBBox() {
    primitive->UpdateBBox();
    for (int i = 0; i < 3; ++i) {
        bbox.mins[i] = primitive->bbox.mins[i] * scale[i] + trans[i];
        bbox.maxs[i] = primitive->bbox.maxs[i] * scale[i] + trans[i];
    }
}

void zCConvexPrimitiveScaleTrans::DrawVirtual() const {
    zMAT4 m = zMAT4::s_identity;
    m[0] = zVEC4(scale.x, 0, 0, trans.x);
    m[1] = zVEC4(0, scale.y, 0, trans.y);
    m[2] = zVEC4(0, 0, scale.z, trans.z);
    m[3] = zVEC4(0, 0, 0, 1);
    // The matrix is put back afterwards, so nested wrappers each add their own step and the
    // caller's drawing goes on unchanged.
    const zMAT4 saved = s_drawMatrix;
    s_drawMatrix = s_drawMatrix * m;
    primitive->DrawVirtual();
    s_drawMatrix = saved;
}

zCConvexPrimitiveEllipsoid::zCConvexPrimitiveEllipsoid(const zTBBox3D& box, int snap)
    : zCConvexPrimitiveScaleTrans(&zCConvexPrimitiveUnitSphere::s_unitSphere, (box.maxs - box.mins) * 0.5f,
                                  box.GetCenter()) {
    if (snap) Snap();
}

int zCConvexPrimitiveEllipsoid::SymetryRotation(zVEC3& axis) const {
    if (!rotSymmetric) return 0;
    axis = zVEC3(0, 1, 0);
    return 1;
}

void zCConvexPrimitiveEllipsoid::Snap() {
    const float rx = scale.x, rz = scale.z;
    // Radii 3 and 2 pass (2 > 1) and both become 2.5; radii 4 and 1 fail (2 against 3) and stay,
    // leaving rotSymmetric at 0.
    if ((rx + rz) * 0.4f > std::fabs(rx - rz)) {
        scale.x = scale.z = (rx + rz) * 0.5f;
        UpdateBBox();
        rotSymmetric = 1;
    }
}

// ---- queries ------------------------------------------------------------------------------

void zCConvexPrimitive::PointNearestToPlane(zVEC3& out, const zVEC3& dir, const zMAT4& trafo,
                                            const zMAT3& rotInv) const {
    zVEC3 p;
    PointNearestToPlaneLocal(rotInv * dir, p);
    out = trafo * p;
}

float zCConvexPrimitive::Distance(const zCConvexPrimitive* a, const zCConvexPrimitive* b, const zMAT4& trafoA,
                                  const zMAT4& trafoB, const zVEC3& axis, zVEC3& mid, zVEC3& diff) {
    zVEC3 pA, pB;
    // The transpose stands in for the inverse, which holds for a pure rotation. b is asked along
    // -axis, so the two points face each other: unit spheres 3 apart give points at 1 and 2, a gap
    // of 1 and mid at 1.5.
    a->PointNearestToPlane(pA, axis, trafoA, trafoA.ExtractRotation().Transpose());
    b->PointNearestToPlane(pB, -axis, trafoB, trafoB.ExtractRotation().Transpose());
    diff = pB - pA;
    mid = (pA + pB) * 0.5f;
    return diff * axis;
}

int zCConvexPrimitive::CheckCollision(const zCConvexPrimitive* a, const zCConvexPrimitive* b,
                                      const zMAT4& trafoA, const zMAT4& trafoB, zCConvexCollisionCache* cache,
                                      zVEC3& contact, float& distance, zVEC3& axis) {
    if (s_numCalls >= s_reportThreshold) {
        s_reportThreshold *= 2;
        if (zerr.GetFilterLevel() >= 4) {
            char avg[32];
            std::snprintf(avg, sizeof avg, "%.9g",
                          static_cast<double>(static_cast<float>(s_numIterations) / s_numCalls));
            zERR_MESSAGE(4, 0,
                         zSTRING("M: Collision staticstics: number of calls: ") +
                             zSTRING(static_cast<int>(s_numCalls)) + ", number of iterations: " +
                             zSTRING(static_cast<int>(s_numIterations)) + ", average: " + avg + ".");
        }
    }
    ++s_numCalls;

    zVEC3 cA, cB;
    a->GetCenterLocal(cA);
    b->GetCenterLocal(cB);
    cA = trafoA * cA;
    cB = trafoB * cB;
    const zVEC3 d = cB - cA;
    const float l2 = d.Length2();
    const zVEC3 n = l2 > 0.001f ? d / std::sqrt(l2) : zVEC3(0, 1, 0);

    axis = cache->axis;
    const float back = axis * n;
    // A cached axis pointing back loses its part along n. With n = (1,0,0), (-0.6,0.8,0) becomes
    // (0,0.8,0) and is kept; (-0.8,0.6,0) leaves a squared length of 0.36 and n takes over, as it
    // does for an axis still zero.
    if (back < 0) axis -= n * back;
    if (axis.Length2() < 0.5f) {
        axis = n;
        cache->axis = n;
    }
    axis = NormalizedOr(axis, n);

    zVEC3 v;
    distance = Distance(a, b, trafoA, trafoB, axis, contact, v);
    // A single axis with a positive gap proves the shapes apart; no iteration is counted then.
    if (distance > 0) return 0;

    zVEC3 s = v;
    int i = 0;
    for (;;) {
        ++i;
        const zVEC3 k = NormalizedOr(s, n);
        zVEC3 m;
        const float g = Distance(a, b, trafoA, trafoB, k, m, v);
        // Only a better axis replaces the result and the cache, so distance never falls during the
        // search.
        if (g > distance) {
            distance = g;
            axis = k;
            cache->axis = k;
            contact = m;
        }
        // s becomes the point nearest the origin on the ray from the new difference v through the
        // old s: s = (2,0,0) and v = (0,1,0) give (0.4,0.8,0). If that ray leads away from the
        // origin, v itself is taken.
        const zVEC3 p = NormalizedOr(s - v, zVEC3());
        const float q = (-v) * p;
        s = q > 0 ? v + p * q : v;
        if (s * d < 0) s = d;
        if (!(s.Length2() > 0)) break;
        if (i >= 10) break;
        // Overlapping shapes use up to ten steps unless s vanishes; with a gap of zero or more the
        // search goes on only while s is shorter than a hundredth of the centre distance.
        if (distance < 0) continue;
        if (!(s.Length2() < l2 * 0.0001f)) break;
    }
    s_numIterations += static_cast<unsigned int>(i);
    // Shapes that just touch, distance 0, do not count as intersecting.
    return distance < 0 ? 1 : 0;
}

zCConvexCollisionCache* zCConvexPrimitive::GetCache(const void* objA, const void* objB) {
    const auto ia = reinterpret_cast<std::uintptr_t>(objA);
    const auto ib = reinterpret_cast<std::uintptr_t>(objB);
    zTConvexPairKey key;
    key.id[0] = ia < ib ? ia : ib;
    key.id[1] = ia < ib ? ib : ia;
    // Asking for (A, B) and then (B, A) finds the same entry and flips its axis once. The entry
    // belongs to the cache and is gone after S_ClearCache.
    const int swapped = ia > ib ? 1 : 0;
    zCConvexCollisionCache& entry = PairCache()[key];
    if (entry.swapped != swapped) {
        entry.swapped = swapped;
        entry.axis = -entry.axis;
    }
    return &entry;
}

void zCConvexPrimitive::S_ClearCache() {
    PairCache().ClearCache();
}

void zCConvexPrimitive::S_GetStatistics(unsigned int& calls, unsigned int& iterations) {
    calls = s_numCalls;
    iterations = s_numIterations;
}

// ---- debug drawing ------------------------------------------------------------------------

void zCConvexPrimitive::Draw(const zMAT4& trafo, const zCOLOR& colour, const zCCamera* camera) const {
    if (!camera) camera = zCCamera::activeCam;
    if (!camera) return;
    s_drawMatrix = camera->GetTransform(zCAM_TRAFO_VIEW) * trafo;
    s_drawColor = colour;
    // Without this a strip would begin at the end of the shape drawn before.
    s_lastPoint = s_drawMatrix * zVEC3();
    DrawVirtual();
}

void zCConvexPrimitive::DrawLine(const zVEC3& a, const zVEC3& b) {
    zlineCache.LineCS3D(s_drawMatrix * a, s_drawMatrix * b, s_drawColor);
}

void zCConvexPrimitive::DrawLineStrip(const zVEC3& p) {
    const zVEC3 q = s_drawMatrix * p;
    zlineCache.LineCS3D(s_lastPoint, q, s_drawColor);
    s_lastPoint = q;
}

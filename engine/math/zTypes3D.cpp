/*
 * Carries out the work of the basic geometry types: classifying points and boxes against planes,
 * overlap, ray and sweep tests, box transforms, debug drawing and binary storage. A box is a
 * mins/maxs pair, and mins above maxs on an axis stands for an empty box; Init makes one, and
 * AddPoint and CalcGreaterBBox3D grow it from there. The Draw methods send their lines to one
 * module-wide sink and do nothing while none is set. SaveBIN and LoadBIN go through the
 * little-endian helpers, which work on any byte sink or source. Apart from the sink pointer, calls
 * share no state.
 */
#include "engine/math/zTypes3D.h"

#include "engine/base/zError.h"

#include <algorithm>
#include <bit>
#include <cfloat>
#include <cmath>
#include <cstring>

#if defined(__SSE2__)
#include <xmmintrin.h>
#endif

// ---- zCOLOR ----------------------------------------------------------------------------

zSTRING zCOLOR::GetDescription() const {
    return zSTRING(static_cast<int>(red)) + " " + zSTRING(static_cast<int>(green)) + " " +
           zSTRING(static_cast<int>(blue)) + " " + zSTRING(static_cast<int>(alpha));
}

// ---- Outlets ---------------------------------------------------------------------------

namespace {
// Not owned: whoever installs a sink has to clear or replace it before destroying it.
zCDebugLineSink* g_lineSink = nullptr;
}

zCDebugLineSink* zCDebugLineSink::S_GetActive() {
    return g_lineSink;
}
void zCDebugLineSink::S_SetActive(zCDebugLineSink* sink) {
    g_lineSink = sink;
}

void zCMemoryByteSink::Write(const void* data, std::size_t size) {
    const auto* p = static_cast<const std::uint8_t*>(data);
    bytes.insert(bytes.end(), p, p + size);
}

// All or nothing: a request larger than the rest fails without moving the position. Comparing with
// the remainder, rather than adding size to m_pos, cannot overflow for a huge size.
bool zCMemoryByteSource::Read(void* data, std::size_t size) {
    if (size > m_size - m_pos) return false;
    // memcpy needs valid pointers even for zero bytes, so an empty read skips it.
    if (size) std::memcpy(data, m_data + m_pos, size);
    m_pos += size;
    return true;
}

// Shifting the bit pattern instead of copying memory gives the same bytes on every host: 1.0f is
// 0x3F800000 and is written as 00 00 80 3F.
void zWriteFloatLE(zCByteSink& sink, float v) {
    const std::uint32_t u = std::bit_cast<std::uint32_t>(v);
    const std::uint8_t b[4] = {static_cast<std::uint8_t>(u), static_cast<std::uint8_t>(u >> 8),
                               static_cast<std::uint8_t>(u >> 16), static_cast<std::uint8_t>(u >> 24)};
    sink.Write(b, 4);
}

void zWriteU16LE(zCByteSink& sink, std::uint16_t v) {
    const std::uint8_t b[2] = {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8)};
    sink.Write(b, 2);
}

// On a short read v keeps its old value, so callers must look at the result before using v.
bool zReadFloatLE(zCByteSource& src, float& v) {
    std::uint8_t b[4];
    if (!src.Read(b, 4)) return false;
    const std::uint32_t u = static_cast<std::uint32_t>(b[0]) | static_cast<std::uint32_t>(b[1]) << 8 |
                            static_cast<std::uint32_t>(b[2]) << 16 | static_cast<std::uint32_t>(b[3]) << 24;
    v = std::bit_cast<float>(u);
    return true;
}

bool zReadU16LE(zCByteSource& src, std::uint16_t& v) {
    std::uint8_t b[2];
    if (!src.Read(b, 2)) return false;
    v = static_cast<std::uint16_t>(b[0] | b[1] << 8);
    return true;
}

// ---- zTPlane ---------------------------------------------------------------------------

namespace {
// The band is inclusive: a distance of exactly eps or -eps still counts as on the plane.
zTPlaneClass ClassifyWithEps(const zTPlane& pl, const zVEC3& p, float eps) {
    const float d = pl.GetDistanceToPlane(p);
    if (d > eps) return zPLANE_INFRONT;
    if (d < -eps) return zPLANE_BEHIND;
    return zPLANE_ONPLANE;
}
} // namespace

zTPlaneClass zTPlane::ClassifyPoint(const zVEC3& p) const {
    return ClassifyWithEps(*this, p, 0.001f);
}
zTPlaneClass zTPlane::ClassifyPointBSPBuild(const zVEC3& p) const {
    return ClassifyWithEps(*this, p, 0.5f);
}

void zTPlane::GetOriginUpRight(zVEC3& origin, zVEC3& up, zVEC3& right) const {
    // For a unit normal this is the plane's point nearest the world origin.
    origin = normal * distance;
    // Removes from the world y axis its part along the normal, leaving the direction in the plane
    // that points most upwards. Near |normal.y| = 1 almost nothing would remain to normalise, so
    // the z axis takes over: a floor with normal (0, 1, 0) gets up = (0, 0, 1).
    up =
        std::fabs(normal.y) < 0.99f ? zVEC3(0, 1, 0) - normal * normal.y : zVEC3(0, 0, 1) - normal * normal.z;
    up.NormalizeSafe();
    right = up ^ normal;
    right.NormalizeSafe();
}

// ---- zTBSphere3D -----------------------------------------------------------------------

int zTBSphere3D::IsIntersecting(const zTBSphere3D& other) const {
    // Comparing squares saves the square root; spheres that just touch count as intersecting.
    const float r = radius + other.radius;
    return (center - other.center).Length2() <= r * r;
}

// ---- zTBBox2D --------------------------------------------------------------------------

int zTBBox2D::Classify(const zTBBox2D& o) const {
    // Results: 1 when the boxes are apart, 0 when o lies wholly inside this box, 2 for any other
    // overlap, including o enclosing this box. Shared borders are not apart.
    if (o.mins.x > maxs.x || o.mins.y > maxs.y || mins.x > o.maxs.x || mins.y > o.maxs.y) return 1;
    if (o.mins.x >= mins.x && o.mins.y >= mins.y && o.maxs.x <= maxs.x && o.maxs.y <= maxs.y) return 0;
    return 2;
}

// Boxes that do not overlap leave mins above maxs: x 0..2 clipped to 5..8 becomes 5..2.
void zTBBox2D::ClipToBBox2D(const zTBBox2D& o) {
    mins.x = std::max(mins.x, o.mins.x);
    mins.y = std::max(mins.y, o.mins.y);
    maxs.x = std::min(maxs.x, o.maxs.x);
    maxs.y = std::min(maxs.y, o.maxs.y);
}

void zTBBox2D::Draw(const zCOLOR& color) const {
    zCDebugLineSink* sink = zCDebugLineSink::S_GetActive();
    if (!sink) return;
    const int x0 = static_cast<int>(std::lround(mins.x)), y0 = static_cast<int>(std::lround(mins.y));
    const int x1 = static_cast<int>(std::lround(maxs.x)), y1 = static_cast<int>(std::lround(maxs.y));
    sink->Line(x0, y0, x1, y0, color);
    sink->Line(x1, y0, x1, y1, color);
    sink->Line(x1, y1, x0, y1, color);
    sink->Line(x0, y1, x0, y0, color);
}

// ---- zTBBox3D --------------------------------------------------------------------------

void zTBBox3D::Init() {
    // Inverted extremes, so that the first point added becomes both mins and maxs.
    mins = zVEC3(FLT_MAX, FLT_MAX, FLT_MAX);
    maxs = zVEC3(-FLT_MAX, -FLT_MAX, -FLT_MAX);
}

void zTBBox3D::SetMaximumBox() {
    // The neutral start for ClipToBBox3D, as Init is for AddPoint: the first clip yields the other
    // box.
    mins = zVEC3(-FLT_MAX, -FLT_MAX, -FLT_MAX);
    maxs = zVEC3(FLT_MAX, FLT_MAX, FLT_MAX);
}

void zTBBox3D::AddPoint(const zVEC3& p) {
    for (int i = 0; i < 3; ++i) {
        mins[i] = std::min(mins[i], p[i]);
        maxs[i] = std::max(maxs[i], p[i]);
    }
}

void zTBBox3D::CalcGreaterBBox3D(const zTBBox3D& o) {
    for (int i = 0; i < 3; ++i) {
        mins[i] = std::min(mins[i], o.mins[i]);
        maxs[i] = std::max(maxs[i], o.maxs[i]);
    }
}

void zTBBox3D::ClipToBBox3D(const zTBBox3D& o) {
    for (int i = 0; i < 3; ++i) {
        mins[i] = std::max(mins[i], o.mins[i]);
        maxs[i] = std::min(maxs[i], o.maxs[i]);
    }
}

void zTBBox3D::Scale(float factor) {
    Scale(zVEC3(factor, factor, factor));
}

void zTBBox3D::Scale(const zVEC3& f) {
    // Taken before the loop, because the loop overwrites the mins and maxs it depends on.
    const zVEC3 c = GetCenter();
    for (int i = 0; i < 3; ++i) {
        const float half = (maxs[i] - mins[i]) * 0.5f * f[i];
        mins[i] = c[i] - half;
        maxs[i] = c[i] + half;
    }
}

// Meaningful only while mins <= maxs on each axis; two inverted axes would cancel their signs.
float zTBBox3D::GetVolume() const {
    return (maxs.x - mins.x) * (maxs.y - mins.y) * (maxs.z - mins.z);
}

float zTBBox3D::GetMinExtent() const {
    return std::min({maxs.x - mins.x, maxs.y - mins.y, maxs.z - mins.z});
}

void zTBBox3D::GetCornerPoints(zVEC3 c[8]) const {
    // Bits 0, 1 and 2 of the index choose maxs for x, y and z, so corner 5 is (maxs.x, mins.y,
    // maxs.z). Draw relies on this numbering.
    for (int i = 0; i < 8; ++i)
        c[i] = zVEC3(i & 1 ? maxs.x : mins.x, i & 2 ? maxs.y : mins.y, i & 4 ? maxs.z : mins.z);
}

zTBSphere3D zTBBox3D::GetSphere3D() const {
    zTBSphere3D s;
    s.center = GetCenter();
    // Half the longest side, not half the diagonal, so corners can lie outside the sphere: a cube
    // of side 2 gets radius 1 while its corners are about 1.73 from the centre.
    s.radius = std::max({maxs.x - mins.x, maxs.y - mins.y, maxs.z - mins.z}) * 0.5f;
    return s;
}

int zTBBox3D::IsIntersecting(const zTBSphere3D& s) const {
    // Sums the squared distance from the centre to the nearest point of the box; an axis on which
    // the centre lies within the extents adds 0, so a centre inside always hits.
    float d2 = 0;
    for (int i = 0; i < 3; ++i) {
        float d = 0;
        if (s.center[i] < mins[i])
            d = mins[i] - s.center[i];
        else if (s.center[i] > maxs[i])
            d = s.center[i] - maxs[i];
        d2 += d * d;
    }
    return d2 <= s.radius * s.radius;
}

int zTBBox3D::IsTrivIn(const zVEC3& p) const {
    for (int i = 0; i < 3; ++i)
        if (p[i] < mins[i] || p[i] > maxs[i]) return 0;
    return 1;
}

// A box is convex, so two inside end points put the whole line inside. 0 does not mean a miss: the
// line may still cross the box.
int zTBBox3D::IsTrivInLine(const zVEC3& start, const zVEC3& end) const {
    return IsTrivIn(start) && IsTrivIn(end);
}

zTPlaneClass zTBBox3D::ClassifyToPlane(const zTPlane& plane, int signbits) const {
    // Two opposite corners decide the class, and signbits, which must belong to this plane, picks
    // them. With normal (1, 0, 0), distance 5, bit 0 set and a box of x 0..10, the first product
    // 10 is not below 5, but the second, 0, is: spanning.
    const zVEC3 farCorner(signbits & 1 ? maxs.x : mins.x, signbits & 2 ? maxs.y : mins.y,
                          signbits & 4 ? maxs.z : mins.z);
    if (plane.normal * farCorner < plane.distance) return zPLANE_BEHIND;
    const zVEC3 nearCorner(signbits & 1 ? mins.x : maxs.x, signbits & 2 ? mins.y : maxs.y,
                           signbits & 4 ? mins.z : maxs.z);
    if (plane.normal * nearCorner < plane.distance) return zPLANE_SPANNING;
    return zPLANE_INFRONT;
}

void zTBBox3D::Transform(const zMAT4& m, zTBBox3D& out) const {
    // An empty box stays empty; its huge inverted extents would otherwise turn into a meaningless
    // range.
    if (mins.x > maxs.x || mins.y > maxs.y || mins.z > maxs.z) {
        out.Init();
        return;
    }
    // Per output axis, the smaller and larger product of each matrix element with the two
    // extents of its input axis (Arvo).
    zTBBox3D r;
    // A box without extent (a point object's): both products are the same one, so the point
    // alone goes through m, with the same products and sums in the same order.
    const bool point = std::memcmp(&mins, &maxs, sizeof(zVEC3)) == 0;
#if defined(__SSE2__)
    // The three output axes side by side: the same products and sums in the same order, so the
    // box is the one the plain loop gives to the bit. std::min (a, b) picks a on a tie (the sign
    // of a zero) as _mm_min_ps (b, a) does, and std::max likewise.
    __m128 c0 = _mm_loadu_ps(&m.v[0].x), c1 = _mm_loadu_ps(&m.v[1].x), c2 = _mm_loadu_ps(&m.v[2].x);
    // The fourth row is zero, so after the transpose lane 3 of each column is 0 and is not read
    // back.
    __m128 c3 = _mm_setzero_ps();
    _MM_TRANSPOSE4_PS(c0, c1, c2, c3); // columns: c3 holds the translation
    __m128 lo = c3, hi = c3;
    const __m128 col[3] = {c0, c1, c2};
    if (point) {
        for (int j = 0; j < 3; ++j)
            lo = _mm_add_ps(lo, _mm_mul_ps(col[j], _mm_set1_ps(mins[j])));
        hi = lo;
    } else {
        for (int j = 0; j < 3; ++j) {
            const __m128 a = _mm_mul_ps(col[j], _mm_set1_ps(mins[j]));
            const __m128 b = _mm_mul_ps(col[j], _mm_set1_ps(maxs[j]));
            lo = _mm_add_ps(lo, _mm_min_ps(b, a));
            hi = _mm_add_ps(hi, _mm_max_ps(b, a));
        }
    }
    alignas(16) float l[4], h[4];
    _mm_store_ps(l, lo);
    _mm_store_ps(h, hi);
    r.mins = zVEC3(l[0], l[1], l[2]);
    r.maxs = zVEC3(h[0], h[1], h[2]);
#else
    for (int i = 0; i < 3; ++i) {
        // Both bounds start at the translation. A negative element swaps the roles of the extents:
        // -1 with 2..5 gives the products -2 and -5, so lo takes -5 and hi takes -2.
        float lo = m.v[i][3], hi = m.v[i][3];
        for (int j = 0; j < 3; ++j) {
            const float a = m.v[i][j] * mins[j];
            const float b = point ? a : m.v[i][j] * maxs[j];
            lo += std::min(a, b);
            hi += std::max(a, b);
        }
        r.mins[i] = lo;
        r.maxs[i] = hi;
    }
#endif
    // Written only at the end, so out may be this same box.
    out = r;
}

zTBBox3D zTBBox3D::Transform(const zMAT4& m) const {
    zTBBox3D r;
    Transform(m, r);
    return r;
}

// Slab test: each axis narrows the part of the segment, 0..1, that lies between its two faces, and
// an empty remainder is a miss. A start inside the box leaves tmin at 0, so hit is the start
// itself; on a miss hit is not written.
int zTBBox3D::TraceRay(const zVEC3& start, const zVEC3& ray, zVEC3& hit) const {
    float tmin = 0, tmax = 1;
    for (int i = 0; i < 3; ++i) {
        // A ray parallel to the slab has no crossing to divide for; it only has to start between
        // the faces.
        if (ray[i] == 0) {
            if (start[i] < mins[i] || start[i] > maxs[i]) return 0;
            continue;
        }
        float t0 = (mins[i] - start[i]) / ray[i], t1 = (maxs[i] - start[i]) / ray[i];
        if (t0 > t1) std::swap(t0, t1);
        tmin = std::max(tmin, t0);
        tmax = std::min(tmax, t1);
        if (tmin > tmax) return 0;
    }
    hit = start + ray * tmin;
    return 1;
}

// Moves this box by trans against the resting box o and gives the fraction of the move at first
// contact. With x 0..1 moving by 4 towards 3..4, contact lasts from (3 - 1) / 4 = 0.5 to (4 - 0) /
// 4 = 1, so t is 0.5. Boxes that already touch or overlap at the start give 0 if they are not
// parting; on a miss t is unchanged.
int zTBBox3D::IsIntersectingSweep(const zVEC3& trans, const zTBBox3D& o, float& t) const {
    float enter = 0, exit = 1;
#if defined(__SSE2__)
    // Every axis's two quotients in two divisions, each lane as the one at a time would give it
    // (an axis that does not move divides by 0 unread).
    alignas(16) float first[4], second[4];
    // The spare lane divides 0 by 1, which is harmless.
    const __m128 v = _mm_setr_ps(trans.x, trans.y, trans.z, 1);
    _mm_store_ps(first,
                 _mm_div_ps(_mm_setr_ps(o.mins.x - maxs.x, o.mins.y - maxs.y, o.mins.z - maxs.z, 0), v));
    _mm_store_ps(second,
                 _mm_div_ps(_mm_setr_ps(o.maxs.x - mins.x, o.maxs.y - mins.y, o.maxs.z - mins.z, 0), v));
#endif
    for (int i = 0; i < 3; ++i) {
        const float v = trans[i];
        if (v == 0) {
            if (mins[i] > o.maxs[i] || o.mins[i] > maxs[i]) return 0;
            continue;
        }
#if defined(__SSE2__)
        float t0 = first[i], t1 = second[i];
#else
        float t0 = (o.mins[i] - maxs[i]) / v, t1 = (o.maxs[i] - mins[i]) / v;
#endif
        if (t0 > t1) std::swap(t0, t1);
        enter = std::max(enter, t0);
        exit = std::min(exit, t1);
        if (enter > exit) return 0;
    }
    t = enter;
    return 1;
}

zSTRING zTBBox3D::GetDescription() const {
    return mins.GetString() + maxs.GetString();
}

void zTBBox3D::Draw(const zCOLOR& color) const {
    zCDebugLineSink* sink = zCDebugLineSink::S_GetActive();
    if (!sink) return;
    zVEC3 c[8];
    GetCornerPoints(c);
    // Corners whose indices differ in one bit share an edge. Starting only from the corner with
    // that bit clear draws each of the 12 edges once.
    for (int i = 0; i < 8; ++i)
        for (int bit = 1; bit < 8; bit <<= 1)
            if (!(i & bit)) sink->Line3D(c[i], c[i | bit], color, 1);
}

// 24 bytes, mins x, y, z and then maxs x, y, z; LoadBIN expects the same order.
void zTBBox3D::SaveBIN(zCByteSink& sink) const {
    for (int i = 0; i < 3; ++i)
        zWriteFloatLE(sink, mins[i]);
    for (int i = 0; i < 3; ++i)
        zWriteFloatLE(sink, maxs[i]);
}

bool zTBBox3D::LoadBIN(zCByteSource& src) {
    float f[6];
    // Checking the whole size first means a short source is left unread, and the results of the
    // single reads below need no test.
    if (src.GetRemaining() < 24) {
        zerr.Warning("C: zTBBox3D::LoadBIN: truncated box data");
        return false;
    }
    for (float& v : f)
        zReadFloatLE(src, v);
    // The values stay in f until all have passed, so a refused box leaves this one unchanged,
    // though its 24 bytes are consumed. An empty box from Init passes, since FLT_MAX is finite.
    for (float v : f) {
        if (!std::isfinite(v)) {
            zerr.Warning("C: zTBBox3D::LoadBIN: box value is not a finite number");
            return false;
        }
    }
    mins = zVEC3(f[0], f[1], f[2]);
    maxs = zVEC3(f[3], f[4], f[5]);
    return true;
}

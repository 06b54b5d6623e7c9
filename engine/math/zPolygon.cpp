/*
 * Stores polygons as arrays of corner pointers with one feature per corner, and measures, splits,
 * clips, lights, texture-maps and hit-tests them. The hit tests read polyPlane, so CalcNormal has
 * to run after corners change and before such a test. Clipping leaves its result in clipVert and
 * clipFeat, which either alias the polygon's own arrays or mix its corners with new ones from
 * shared scratch storage that PrepareRendering recycles; LightDynCamSpace then lights that result.
 * Materials, lightmaps and the view frustum are reached through globally installed links that may
 * be null.
 */
#include "engine/math/zPolygon.h"

#include "engine/base/zError.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <memory>
#include <vector>

#if defined(__SSE2__)
#include <xmmintrin.h>
#endif

namespace {

// Borrowed pointers, replaced by the static setters without any release of the old one. The
// material and lightmap links belong in place before polygons receive materials or lightmaps:
// while a link is null the AddRef is skipped, yet a later Release would still go out once a link
// exists.
zCPolyMaterialLink* g_materialLink = nullptr;
zCPolyLightMapLink* g_lightmapLink = nullptr;
zCFrustumSource* g_frustum = nullptr;

zTMaterialLightInfo MaterialLightInfo(const zCMaterial* m) {
    if (m && g_materialLink) return g_materialLink->GetLightInfo(m);
    return {}; // no material: factor 0.8, offset 0
}

// Limits the upper end alone, so b must not be negative; the callers pass colour bytes or light
// amounts from 0 to 255. The sum is formed as int, so 200 + 100 gives 300 and then 255 instead of
// wrapping to 44.
std::uint8_t AddClamped(std::uint8_t a, int b) {
    return static_cast<std::uint8_t>(std::min(255, a + b));
}

// Rounds to the nearest byte: from 10 to 20 at t = 0.25 the value is 12.5 and the result 13. The
// clamp bounds are long because std::lround returns long and std::clamp needs one common type.
std::uint8_t LerpByte(std::uint8_t a, std::uint8_t b, float t) {
    const float v = a + (static_cast<float>(b) - a) * t;
    return static_cast<std::uint8_t>(std::clamp(std::lround(v), 0L, 255L));
}

zCOLOR LerpColor(const zCOLOR& a, const zCOLOR& b, float t) {
    return {LerpByte(a.red, b.red, t), LerpByte(a.green, b.green, t), LerpByte(a.blue, b.blue, t),
            LerpByte(a.alpha, b.alpha, t)};
}

// Builds the feature of a corner that a cut creates at fraction t from a to b. A blend of two unit
// normals is shorter than 1 unless they are equal, hence the renormalising. Both light colours are
// blended too, so light already gathered carries over to the new corner.
void LerpFeature(const zCVertFeature& a, const zCVertFeature& b, float t, zCVertFeature& out) {
    out.normal = a.normal + (b.normal - a.normal) * t;
    out.normal.NormalizeSafe();
    out.lightStat = LerpColor(a.lightStat, b.lightStat, t);
    out.lightDyn = LerpColor(a.lightDyn, b.lightDyn, t);
    out.texu = a.texu + (b.texu - a.texu) * t;
    out.texv = a.texv + (b.texv - a.texv) * t;
}

// Fixed blocks handed out in order and recycled as a whole once per frame; a block never moves,
// so pointers stay valid until the next reset.
template <class T> class ScratchArena {
public:
    static constexpr int kBlock = 4096;
    // Hands out n consecutive elements; n may not exceed kBlock, since a request has to fit in one
    // block. Elements are not cleared when they are handed out again, so the caller must set every
    // field it relies on.
    T* Alloc(int n) {
        if (m_blocks.empty()) m_blocks.emplace_back(new T[kBlock]);
        // A request that does not fit goes to the next block whole and the tail stays unused until
        // the next reset: with 4095 used, Alloc(2) starts at element 0 of the next block. Growing
        // m_blocks moves the unique_ptr objects but not the arrays they own.
        if (m_used + n > kBlock) {
            ++m_block;
            m_used = 0;
            if (m_block == static_cast<int>(m_blocks.size())) m_blocks.emplace_back(new T[kBlock]);
        }
        T* p = m_blocks[m_block].get() + m_used;
        m_used += n;
        return p;
    }
    // Rewinds without freeing, so later frames reuse the blocks that earlier ones allocated.
    void Reset() {
        m_block = 0;
        m_used = 0;
    }

private:
    std::vector<std::unique_ptr<T[]>> m_blocks;
    int m_block = 0;
    int m_used = 0;
};

// Separate arenas for corners, features and the two pointer arrays: ClipImpl draws new corners and
// features one at a time while cutting, then takes each final pointer list as one contiguous run.
struct ClipScratch {
    ScratchArena<zCVertex> verts;
    ScratchArena<zCVertFeature> feats;
    ScratchArena<zCVertex*> vertPtrs;
    ScratchArena<zCVertFeature*> featPtrs;
};

// Built on first use and shared by every polygon that clips. The arenas take no lock, so clipping
// and PrepareRendering have to stay on one thread at a time.
ClipScratch& Scratch() {
    static ClipScratch s;
    return s;
}

// Sign of ((b - a) x (p - a)) . n for every edge: the point lies in the convex polygon (or on
// its border) when no two edges disagree. An edge counts when |c| passes 1e-6 of |e| |w|,
// compared squared to spare the root.
#if defined(__SSE2__)
// Four edges side by side (from a[k] to b[k], coordinates by lane), each with the same
// operations in the same order as one at a time, so the answer is the same to the bit: the
// lanes whose edge counts with a positive and with a negative sign.
struct zTEdgeSides {
    // Bit k stands for lane k in both masks, and a lane can be in at most one of them. Lanes
    // filled merely to complete a group of four must be masked off by the caller.
    int pos, neg;
};
inline zTEdgeSides EdgeSides(__m128 bx, __m128 by, __m128 bz, __m128 ax, __m128 ay, __m128 az,
                             const zVEC3& normal, const zVEC3& p) {
    const __m128 ex = _mm_sub_ps(bx, ax), ey = _mm_sub_ps(by, ay), ez = _mm_sub_ps(bz, az);
    const __m128 wx = _mm_sub_ps(_mm_set1_ps(p.x), ax), wy = _mm_sub_ps(_mm_set1_ps(p.y), ay),
                 wz = _mm_sub_ps(_mm_set1_ps(p.z), az);
    const __m128 cx = _mm_sub_ps(_mm_mul_ps(ey, wz), _mm_mul_ps(ez, wy));
    const __m128 cy = _mm_sub_ps(_mm_mul_ps(ez, wx), _mm_mul_ps(ex, wz));
    const __m128 cz = _mm_sub_ps(_mm_mul_ps(ex, wy), _mm_mul_ps(ey, wx));
    const __m128 c =
        _mm_add_ps(_mm_add_ps(_mm_mul_ps(cx, _mm_set1_ps(normal.x)), _mm_mul_ps(cy, _mm_set1_ps(normal.y))),
                   _mm_mul_ps(cz, _mm_set1_ps(normal.z)));
    const __m128 e2 = _mm_add_ps(_mm_add_ps(_mm_mul_ps(ex, ex), _mm_mul_ps(ey, ey)), _mm_mul_ps(ez, ez));
    const __m128 w2 = _mm_add_ps(_mm_add_ps(_mm_mul_ps(wx, wx), _mm_mul_ps(wy, wy)), _mm_mul_ps(wz, wz));
    // The comparison yields all-ones or all-zero lanes, used below as a mask. It is strict, so a
    // zero-length edge or a point exactly on the edge's start corner gives 0 > 0 and votes for
    // neither side.
    const __m128 counts = _mm_cmpgt_ps(_mm_mul_ps(c, c), _mm_mul_ps(_mm_set1_ps(1e-12f), _mm_mul_ps(e2, w2)));
    const __m128 zero = _mm_setzero_ps();
    return {_mm_movemask_ps(_mm_and_ps(counts, _mm_cmpgt_ps(c, zero))),
            _mm_movemask_ps(_mm_and_ps(counts, _mm_cmplt_ps(c, zero)))};
}

bool PointInPolygon(zCVertex* const* v, int n, const zVEC3& normal, const zVEC3& p) {
    // With no edges nothing can disagree, so an empty polygon accepts any point; RayPoly and the
    // sphere test check for at least three corners before calling.
    if (n <= 0) return true;
    if (n == 3 || n == 4) {
        // The corners by lane: a position and the word after it (the vertex's transform index,
        // in the fourth row, which nothing reads) make four floats.
        static_assert(offsetof(zCVertex, transformIndex) == offsetof(zCVertex, position) + sizeof(zVEC3));
        __m128 x = _mm_loadu_ps(&v[0]->position.x), y = _mm_loadu_ps(&v[1]->position.x);
        // A triangle repeats its third corner in the fourth lane to have something valid to load;
        // the fourth result bit is dropped again below.
        __m128 z = _mm_loadu_ps(&v[2]->position.x), w = n == 4 ? _mm_loadu_ps(&v[3]->position.x) : z;
        _MM_TRANSPOSE4_PS(x, y, z, w);
        // each edge starts at the corner before: lanes (3, 0, 1, 2) of a quad, (2, 0, 1) of a triangle
        zTEdgeSides s;
        if (n == 4) {
            s = EdgeSides(x, y, z, _mm_shuffle_ps(x, x, _MM_SHUFFLE(2, 1, 0, 3)),
                          _mm_shuffle_ps(y, y, _MM_SHUFFLE(2, 1, 0, 3)),
                          _mm_shuffle_ps(z, z, _MM_SHUFFLE(2, 1, 0, 3)), normal, p);
        } else {
            s = EdgeSides(x, y, z, _mm_shuffle_ps(x, x, _MM_SHUFFLE(2, 1, 0, 2)),
                          _mm_shuffle_ps(y, y, _MM_SHUFFLE(2, 1, 0, 2)),
                          _mm_shuffle_ps(z, z, _MM_SHUFFLE(2, 1, 0, 2)), normal, p);
            // Keeps lanes 0 to 2, the three real edges of a triangle.
            s.pos &= 7;
            s.neg &= 7;
        }
        // Only disagreement rejects the point. Which sign prevails does not matter, so the test
        // gives the same answer for either winding and for a flipped normal.
        return !(s.pos && s.neg);
    }
    int pos = 0, neg = 0;
    for (int base = 0; base < n; base += 4) {
        // For n = 5 the first round tests four edges and the second has lanes = 1, so its mask
        // below is (1 << 1) - 1 = 1 and just the closing edge is read.
        const int lanes = std::min(4, n - base);
        // lanes past the end repeat the run's first edge and are masked off
        const zVEC3* b[4];
        const zVEC3* a[4];
        for (int k = 0; k < 4; ++k) {
            const int i = base + (k < lanes ? k : 0);
            b[k] = &v[i]->position;
            a[k] = &v[i == 0 ? n - 1 : i - 1]->position;
        }
        const zTEdgeSides s = EdgeSides(
            _mm_setr_ps(b[0]->x, b[1]->x, b[2]->x, b[3]->x), _mm_setr_ps(b[0]->y, b[1]->y, b[2]->y, b[3]->y),
            _mm_setr_ps(b[0]->z, b[1]->z, b[2]->z, b[3]->z), _mm_setr_ps(a[0]->x, a[1]->x, a[2]->x, a[3]->x),
            _mm_setr_ps(a[0]->y, a[1]->y, a[2]->y, a[3]->y), _mm_setr_ps(a[0]->z, a[1]->z, a[2]->z, a[3]->z),
            normal, p);
        const int valid = (1 << lanes) - 1;
        pos |= s.pos & valid;
        neg |= s.neg & valid;
        // The votes gather over the rounds, since the two disagreeing edges may sit in different
        // groups of four.
        if (pos && neg) return false;
    }
    return true;
}
#else
// Tests one edge at a time and gives the same answer as the four-lane form. The previous corner
// starts at the last one, so the closing edge is covered without a modulo.
bool PointInPolygon(zCVertex* const* v, int n, const zVEC3& normal, const zVEC3& p) {
    if (n <= 0) return true;
    bool pos = false, neg = false;
    const zVEC3* a = &v[n - 1]->position;
    for (int i = 0; i < n; ++i) {
        const zVEC3* b = &v[i]->position;
        const zVEC3 e = *b - *a, w = p - *a;
        a = b;
        const float c = (e ^ w) * normal;
        // an edge on a side already counted changes nothing: its tolerance is not needed
        if (c > 0) {
            if (pos || !(c * c > 1e-12f * (e.Length2() * w.Length2()))) continue;
            pos = true;
        } else if (c < 0) {
            if (neg || !(c * c > 1e-12f * (e.Length2() * w.Length2()))) continue;
            neg = true;
        } else {
            continue;
        }
        if (pos && neg) return false;
    }
    return true;
}
#endif

// Squared distance from p to the segment a-b. The clamp makes a point beyond an end measure to
// that end, and a segment of zero length takes t = 0 and measures to a, which also avoids a
// division by zero.
float SegmentDistance2(const zVEC3& p, const zVEC3& a, const zVEC3& b) {
    const zVEC3 ab = b - a;
    const float len2 = ab.Length2();
    float t = len2 > 0 ? ((p - a) * ab) / len2 : 0;
    t = std::clamp(t, 0.0f, 1.0f);
    return (a + ab * t - p).Length2();
}

} // namespace

// ---- links -----------------------------------------------------------------------------

zCFrustumSource* zCFrustumSource::S_GetActive() {
    return g_frustum;
}
void zCFrustumSource::S_SetActive(zCFrustumSource* source) {
    g_frustum = source;
}
void zCPolygon::S_SetMaterialLink(zCPolyMaterialLink* link) {
    g_materialLink = link;
}
void zCPolygon::S_SetLightMapLink(zCPolyLightMapLink* link) {
    g_lightmapLink = link;
}
zCPolyMaterialLink* zCPolygon::S_GetMaterialLink() {
    return g_materialLink;
}
zCPolyLightMapLink* zCPolygon::S_GetLightMapLink() {
    return g_lightmapLink;
}

// ---- zCVertex --------------------------------------------------------------------------

void zCVertex::Draw(const zCOLOR& color, int useDepth) const {
    zCDebugLineSink* sink = zCDebugLineSink::S_GetActive();
    if (!sink) return;
    const zVEC3& p = position;
    // A cross of two 10-unit lines, one along y and one along x, centred on the vertex.
    sink->Line3D({p.x, p.y - 5, p.z}, {p.x, p.y + 5, p.z}, color, useDepth);
    sink->Line3D({p.x - 5, p.y, p.z}, {p.x + 5, p.y, p.z}, color, useDepth);
}

// ---- zCPolygon: statics ----------------------------------------------------------------

int zCPolygon::s_bAddVobsToMesh = 0;
zCArraySort<zCPolygon::zSVertexSavedValues> zCPolygon::morphedVerticesList_Height;
zCArraySort<zCPolygon::zSVertexSavedValues> zCPolygon::morphedVerticesList_Wall;
zCArraySort<zCPolygon::zSFeatureSavedValues> zCPolygon::morphedFeatureList;

namespace {
// Orders saved entries by the address they refer to. The pointers go through integers because < on
// pointers to unrelated objects has no specified order, and the result comes from comparisons
// because a 64-bit difference would not fit an int.
template <class T, class P> int CompareByPointer(const T* a, const T* b, P T::*member) {
    const std::uintptr_t x = reinterpret_cast<std::uintptr_t>(a->*member);
    const std::uintptr_t y = reinterpret_cast<std::uintptr_t>(b->*member);
    return x < y ? -1 : (x > y ? 1 : 0);
}
int CompareVertSaved(const zCPolygon::zSVertexSavedValues* a, const zCPolygon::zSVertexSavedValues* b) {
    return CompareByPointer(a, b, &zCPolygon::zSVertexSavedValues::vert);
}
int CompareFeatSaved(const zCPolygon::zSFeatureSavedValues* a, const zCPolygon::zSFeatureSavedValues* b) {
    return CompareByPointer(a, b, &zCPolygon::zSFeatureSavedValues::feat);
}
// The lists are constant-initialised, so this runs safely during static initialisation.
const bool g_morphInit = (zCPolygon::S_InitMorph(), true);
} // namespace

void zCPolygon::S_InitMorph() {
    morphedVerticesList_Height.SetCompare(CompareVertSaved);
    morphedVerticesList_Wall.SetCompare(CompareVertSaved);
    morphedFeatureList.SetCompare(CompareFeatSaved);
}

// Undoes the recorded morphing. Height entries hold the original y and are written back as they
// are; wall entries hold an offset that was added to both x and z and is subtracted again. With an
// offset of 3, a vertex at x = 13 returns to 10.
void zCPolygon::S_ResetMorphedVerts() {
    for (const zSVertexSavedValues& s : morphedVerticesList_Height)
        s.vert->position.y = s.value;
    for (const zSVertexSavedValues& s : morphedVerticesList_Wall) {
        s.vert->position.x -= s.value;
        s.vert->position.z -= s.value;
    }
    for (const zSFeatureSavedValues& s : morphedFeatureList)
        *s.feat = s.savedFeat;
    // Emptying is part of the undo: a wall offset still listed at the next reset would be
    // subtracted a second time.
    morphedVerticesList_Height.EmptyList();
    morphedVerticesList_Wall.EmptyList();
    morphedFeatureList.EmptyList();
}

// Drops the saved values without restoring anything, so S_ResetMorphedVerts has to come first if
// the morphed vertices are still in use.
void zCPolygon::S_DeleteMorphedVerts() {
    morphedVerticesList_Height.DeleteList();
    morphedVerticesList_Wall.DeleteList();
    morphedFeatureList.DeleteList();
}

void zCPolygon::PrepareRendering() {
    (void)g_morphInit;
    // Everything ClipImpl took from scratch is up for reuse after this, so a polygon clipped
    // earlier must be clipped again, or unclipped, before its clipVert and clipFeat are read.
    ClipScratch& s = Scratch();
    s.verts.Reset();
    s.feats.Reset();
    s.vertPtrs.Reset();
    s.featPtrs.Reset();
}

// ---- zCPolygon: corners ----------------------------------------------------------------

zCPolygon::~zCPolygon() {
    // Goes through the setters so that the references this polygon took on its material and
    // lightmap are given back.
    SetMaterial(nullptr);
    SetLightmap(nullptr);
    FreeOwnArrays();
}

// Takes over block and frees the one held before; passing null just frees. The pointers in feature
// are left alone, so the caller has to drop them or aim them at the new block. The equality test
// keeps a block from being freed and then stored again.
void zCPolygon::SetOwnFeatureBlock(zCVertFeature* block) {
    if (block == m_ownFeatures) return;
    S_DeleteVertFeatures(m_ownFeatures);
    m_ownFeatures = block;
}

// Returns the polygon to zero corners while its plane, flags, material and lightmap stay. The
// feature block goes first, and the pointer arrays that led into it follow at once.
void zCPolygon::FreeOwnArrays() {
    SetOwnFeatureBlock(nullptr);
    S_DeletePointers(feature);
    S_DeletePointers(vertex);
    vertex = nullptr;
    feature = nullptr;
    // After Unclip these are the same arrays as vertex and feature, so they would dangle if they
    // were kept.
    clipVert = nullptr;
    clipFeat = nullptr;
    numClipVert = 0;
    polyNumVert = 0;
}

// Discards the previous corners and makes room for n new ones. Each feature pointer leads into one
// shared block, while the vertex slots are for the caller to fill before any method that reads
// positions.
void zCPolygon::AllocVerts(int n) {
    FreeOwnArrays();
    // The upper limit comes from polyNumVert, which is stored in 8 bits: 256 would turn into 0.
    // Since the old arrays are freed first, a refused count leaves an empty polygon.
    if (n < 0 || n > 255) {
        zerr.Fault(zSTRING("C: zCPolygon::AllocVerts: corner count out of range: ") + zSTRING(n));
        return;
    }
    if (n == 0) return;
    vertex = S_AllocPointers<zCVertex>(n);
    feature = S_AllocPointers<zCVertFeature>(n);
    m_ownFeatures = S_AllocVertFeatures(n);
    for (int i = 0; i < n; ++i)
        feature[i] = m_ownFeatures + i;
    polyNumVert = static_cast<std::uint8_t>(n);
}

void zCPolygon::RemoveVerticesAndFeatures() {
    FreeOwnArrays();
}

// Stores the caller's pointers rather than copies, so moving one of these vertices moves the
// polygon too. The old features are gone afterwards, which means mapping and lighting have to be
// set after this call. With calcPlane 0 the previous polyPlane stays.
void zCPolygon::SetVertices(zCVertex* a, zCVertex* b, zCVertex* c, int calcPlane) {
    AllocVerts(3);
    vertex[0] = a;
    vertex[1] = b;
    vertex[2] = c;
    if (calcPlane) CalcNormal();
}

void zCPolygon::SetVertices(zCVertex* a, zCVertex* b, zCVertex* c, zCVertex* d, int calcPlane) {
    AllocVerts(4);
    vertex[0] = a;
    vertex[1] = b;
    vertex[2] = c;
    vertex[3] = d;
    if (calcPlane) CalcNormal();
}

void zCPolygon::SetMapping(int i, const zVEC2& uv) {
    feature[i]->texu = uv.x;
    feature[i]->texv = uv.y;
}

void zCPolygon::SetMapping(const zVEC2& a, const zVEC2& b, const zVEC2& c) {
    SetMapping(0, a);
    SetMapping(1, b);
    SetMapping(2, c);
}

// The target shares the vertices but gets its own copies of the features, so lighting or mapping
// one polygon does not affect the other. The target's lightmap is left as it was.
void zCPolygon::CopyValuesInto(zCPolygon* target) const {
    // Copying onto itself has to stop here, because AllocVerts would free the arrays about to be
    // read.
    if (!target || target == this) return;
    target->AllocVerts(polyNumVert);
    for (int i = 0; i < polyNumVert; ++i) {
        target->vertex[i] = vertex[i];
        if (feature) *target->feature[i] = *feature[i];
    }
    target->polyPlane = polyPlane;
    target->flags = flags;
    target->SetMaterial(material);
}

// Reverses the corner order and the features with it, so every corner keeps its texture
// coordinates and light. Corners a, b, c become c, b, a, which turns the computed normal round.
void zCPolygon::Flip() {
    std::reverse(vertex, vertex + polyNumVert);
    if (feature) std::reverse(feature, feature + polyNumVert);
    CalcNormal();
}

// Swaps one counted reference for another. The new material is held before the old one is
// released, so whatever that release sets off cannot take the new one along. Assigning the same
// material again leaves the count unchanged.
void zCPolygon::SetMaterial(zCMaterial* m) {
    if (m == material) return;
    if (m && g_materialLink) g_materialLink->AddRef(m);
    zCMaterial* old = material;
    material = m;
    if (old && g_materialLink) g_materialLink->Release(old);
}

// Follows the same hold-then-release order as SetMaterial, through the lightmap link.
void zCPolygon::SetLightmap(zCLightMap* lm) {
    if (lm == lightmap) return;
    if (lm && g_lightmapLink) g_lightmapLink->AddRef(lm);
    zCLightMap* old = lightmap;
    lightmap = lm;
    if (old && g_lightmapLink) g_lightmapLink->Release(old);
}

// ---- zCPolygon: measures ---------------------------------------------------------------

int zCPolygon::CalcNormal() {
    // Derives the plane from the first three corners alone; on failure it returns 0 and leaves
    // polyPlane untouched. For corners (1,2,0), (0,2,0), (0,2,1) the edges from the middle corner
    // are (1,0,0) and (0,0,1), giving normal (0,-1,0) and distance -2. Points p on the plane
    // satisfy normal * p = distance.
    if (polyNumVert < 3) return 0;
    const zVEC3& c0 = vertex[0]->position;
    const zVEC3& c1 = vertex[1]->position;
    const zVEC3& c2 = vertex[2]->position;
    const zVEC3 a = c0 - c1, b = c2 - c1;
    const zVEC3 n = a ^ b;
    const float n2 = n.Length2();
    // Collinear (or coincident) corners: the sine of their angle is below 1e-6.
    if (!(n2 > 1e-12f * a.Length2() * b.Length2()) || !(n2 > 0)) return 0;
    polyPlane.normal = n / std::sqrt(n2);
    polyPlane.distance = polyPlane.normal * c0;
    return 1;
}

// The mean of the corners, not the centre of area: extra corners along one side pull it towards
// that side.
zVEC3 zCPolygon::GetCenter() const {
    zVEC3 c;
    if (polyNumVert == 0) return c;
    for (int i = 0; i < polyNumVert; ++i)
        c += vertex[i]->position;
    return c / static_cast<float>(polyNumVert);
}

zTBBox3D zCPolygon::GetBBox3D() const {
    zTBBox3D b;
    b.Init();
    for (int i = 0; i < polyNumVert; ++i)
        b.AddPoint(vertex[i]->position);
    return b;
}

// Adds the cross products of the fan triangles as vectors and takes half the length at the end.
// For a unit square the two triangles give 1 each, the sum has length 2 and the area is 1. Adding
// before taking the length lets triangles of opposite turn cancel, so a flat concave outline also
// comes out right.
float zCPolygon::GetArea() const {
    if (polyNumVert < 3) return 0;
    zVEC3 sum;
    const zVEC3& p0 = vertex[0]->position;
    for (int i = 1; i + 1 < polyNumVert; ++i)
        sum += (vertex[i]->position - p0) ^ (vertex[i + 1]->position - p0);
    return 0.5f * sum.Length();
}

// Compares squared lengths and takes a single root at the end; an empty polygon gives 0.
float zCPolygon::GetLongestEdgeLen() const {
    float best = 0;
    for (int i = 0; i < polyNumVert; ++i)
        best = std::max(best, (vertex[(i + 1) % polyNumVert]->position - vertex[i]->position).Length2());
    return std::sqrt(best);
}

// ---- zCPolygon: topology ---------------------------------------------------------------

int zCPolygon::VertPartOfPoly(const zCVertex* v) const {
    for (int i = 0; i < polyNumVert; ++i)
        if (vertex[i] == v) return 1;
    return 0;
}

// Directed test: b must follow a directly in the corner order, with the last corner leading to the
// first. Corners match by pointer, so two vertices at the same position count as different.
int zCPolygon::EdgePartOfPoly(const zCVertex* a, const zCVertex* b) const {
    for (int k = 0; k < polyNumVert; ++k) {
        const int prev = k == 0 ? polyNumVert - 1 : k - 1;
        if (vertex[prev] == a && vertex[k] == b) return 1;
    }
    return 0;
}

// Two polygons are neighbours when they share both vertices of an edge. Polygons with the same
// winding run along a shared edge in opposite directions, so both orders are tried.
int zCPolygon::IsNeighbourOf(const zCPolygon* o) const {
    if (!o || o == this) return 0;
    for (int k = 0; k < polyNumVert; ++k) {
        const zCVertex* a = vertex[k];
        const zCVertex* b = vertex[(k + 1) % polyNumVert];
        // A corner listed twice in a row has no edge between its copies, and must not match a
        // similar repeat in the other polygon.
        if (a == b) continue;
        if (o->EdgePartOfPoly(a, b) || o->EdgePartOfPoly(b, a)) return 1;
    }
    return 0;
}

int zCPolygon::IsIntersecting(const zCPolygon* o) const {
    if (!o) return 0;
    zVEC3 hit;
    float t;
    // Both directions are needed: a small polygon's edge may pierce the middle of a large one
    // while none of the large one's edges reach the small one. An edge exactly parallel to the
    // other plane gives no hit, so polygons lying in one plane are not reported by this test.
    for (int pass = 0; pass < 2; ++pass) {
        const zCPolygon* a = pass == 0 ? this : o;
        const zCPolygon* b = pass == 0 ? o : this;
        for (int k = 0; k < a->polyNumVert; ++k) {
            const zVEC3& s = a->vertex[k]->position;
            const zVEC3& e = a->vertex[(k + 1) % a->polyNumVert]->position;
            if (b->CheckRayPolyIntersection2Sided(s, e - s, hit, t)) return 1;
        }
    }
    return 0;
}

// Tells whether the two outlines overlap when seen along dir. Both must be convex, since the
// method looks for a line that separates them and tries just the directions of their own edges.
int zCPolygon::IsIntersectingProjection(const zCPolygon* o, const zVEC3& dir) const {
    if (!o || polyNumVert < 3 || o->polyNumVert < 3 || dir.Length2() == 0) return 0;
    // Two axes across the projection direction; the 2D separating-axis test follows.
    zTPlane pl(0, zVEC3(dir).Normalize());
    zVEC3 origin, u, w;
    pl.GetOriginUpRight(origin, u, w);
    auto project = [&](const zCPolygon* p, std::vector<zVEC2>& out) {
        out.clear();
        for (int i = 0; i < p->polyNumVert; ++i)
            out.emplace_back(p->vertex[i]->position * u, p->vertex[i]->position * w);
    };
    std::vector<zVEC2> pa, pb;
    project(this, pa);
    project(o, pb);
    // An overlap of up to this much still counts as apart, so polygons that merely share a border
    // return 0. With maxA = 1 and minB = 0.9995 the test 1 <= 1.0005 finds a gap.
    const float eps = 0.001f;
    for (int pass = 0; pass < 2; ++pass) {
        const std::vector<zVEC2>& edges = pass == 0 ? pa : pb;
        for (std::size_t i = 0; i < edges.size(); ++i) {
            const zVEC2 e = edges[(i + 1) % edges.size()] - edges[i];
            zVEC2 axis(-e.y, e.x);
            const float len = axis.Length();
            // An edge running along dir shrinks to a point in the projection and offers no axis to
            // test.
            if (!(len > 1e-6f)) continue;
            axis /= len;
            float minA = 1e30f, maxA = -1e30f, minB = 1e30f, maxB = -1e30f;
            for (const zVEC2& p : pa)
                minA = std::min(minA, p * axis), maxA = std::max(maxA, p * axis);
            for (const zVEC2& p : pb)
                minB = std::min(minB, p * axis), maxB = std::max(maxB, p * axis);
            if (maxA <= minB + eps || maxB <= minA + eps) return 0;
        }
    }
    return 1;
}

// ---- zCPolygon: hit tests --------------------------------------------------------------

namespace {
// Treats ray as a whole segment from start to start + ray, with t the fraction along it. With
// normal (0,1,0), distance 2, start y = 5 and ray y = -6, denom is -6 and tt is (2 - 5) / -6 =
// 0.5, so the hit lies at y = 2.
int RayPoly(const zCPolygon& poly, const zVEC3& start, const zVEC3& ray, zVEC3& hit, float& t,
            bool twoSided) {
    if (poly.polyNumVert < 3) return 0;
    const zVEC3& n = poly.polyPlane.normal;
    const float denom = n * ray;
    // The one-sided form needs the ray to run against the normal; the two-sided form rejects just
    // a ray parallel to the plane, which would divide by zero.
    if (twoSided ? denom == 0 : !(denom < 0)) return 0;
    const float tt = (poly.polyPlane.distance - n * start) / denom;
    // Written as a negated range check so that a NaN fraction is rejected as well.
    if (!(tt >= 0 && tt <= 1)) return 0;
    const zVEC3 p = start + ray * tt;
    if (!PointInPolygon(poly.vertex, poly.polyNumVert, n, p)) return 0;
    // The outputs are written on success alone, so a caller's earlier hit survives a miss.
    hit = p;
    t = tt;
    return 1;
}
} // namespace

int zCPolygon::CheckRayPolyIntersection(const zVEC3& start, const zVEC3& ray, zVEC3& hit, float& t) const {
    return RayPoly(*this, start, ray, hit, t, false);
}

int zCPolygon::CheckRayPolyIntersection2Sided(const zVEC3& start, const zVEC3& ray, zVEC3& hit,
                                              float& t) const {
    return RayPoly(*this, start, ray, hit, t, true);
}

// Separating-axis test between box and convex polygon: the three box axes, the polygon's normal,
// and the cross product of each box axis with each edge. One axis with a gap proves they are
// apart, and the cheap ones come first.
int zCPolygon::CheckBBoxPolyIntersection(const zTBBox3D& box) const {
    if (polyNumVert == 0) return 0;
    const zVEC3 c = box.GetCenter();
    const zVEC3 h = (box.maxs - box.mins) * 0.5f;
    // Holds up to 255 corners, the most polyNumVert can count. With the box centre as origin the
    // box covers -r to r on any axis.
    zVEC3 w[256];
    for (int i = 0; i < polyNumVert; ++i)
        w[i] = vertex[i]->position - c;
    auto separated = [&](const zVEC3& axis) {
        float lo = 1e30f, hi = -1e30f;
        for (int i = 0; i < polyNumVert; ++i) {
            const float p = w[i] * axis;
            lo = std::min(lo, p);
            hi = std::max(hi, p);
        }
        // Half the box's extent along the axis: half sizes (1, 2, 3) on the axis (1, -1, 0) give 1
        // + 2 + 0 = 3. The axis need not be unit length, as the corner projections carry the same
        // scale. Strict comparisons below let mere touching count as a hit.
        const float r = h.x * std::fabs(axis.x) + h.y * std::fabs(axis.y) + h.z * std::fabs(axis.z);
        return lo > r || hi < -r;
    };
    static const zVEC3 boxAxes[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    for (const zVEC3& a : boxAxes)
        if (separated(a)) return 0;
    // Fewer than three corners define no plane, so polyPlane says nothing about them.
    if (polyNumVert >= 3 && separated(polyPlane.normal)) return 0;
    for (int i = 0; i < polyNumVert; ++i) {
        const zVEC3 e = w[(i + 1) % polyNumVert] - w[i];
        for (const zVEC3& a : boxAxes) {
            const zVEC3 axis = a ^ e;
            // An edge parallel to the box axis gives a cross product near zero, and a comparison
            // along it would rest on rounding noise.
            if (axis.Length2() < 1e-12f) continue;
            if (separated(axis)) return 0;
        }
    }
    return 1;
}

// The centre is dropped onto the plane: if that point lies inside the polygon, the distance to the
// plane decides. Otherwise the nearest point is on the border, so the edges are measured one by
// one. Touching counts as a hit.
int zCPolygon::CheckBSpherePolyIntersection(const zTBSphere3D& s) const {
    if (polyNumVert == 0) return 0;
    const float r2 = s.radius * s.radius;
    if (polyNumVert >= 3) {
        const float d = polyPlane.GetDistanceToPlane(s.center);
        if (std::fabs(d) > s.radius) return 0;
        const zVEC3 q = s.center - polyPlane.normal * d;
        if (PointInPolygon(vertex, polyNumVert, polyPlane.normal, q)) return 1;
    }
    // Also serves polygons of one or two corners; with a single corner the segment runs from the
    // corner to itself and measures as a point.
    for (int i = 0; i < polyNumVert; ++i)
        if (SegmentDistance2(s.center, vertex[i]->position, vertex[(i + 1) % polyNumVert]->position) <= r2)
            return 1;
    return 0;
}

// ---- zCPolygon: planes -----------------------------------------------------------------

namespace {
// Corners within eps of the plane have no vote, so a polygon that touches the plane with some
// corners takes the side of the others. Without any vote, which includes a polygon with no
// corners, the answer is zPLANE_ONPLANE.
zTPlaneClass ClassifyCorners(const zCPolygon& p, const zTPlane& plane, float eps) {
    bool front = false, back = false;
    for (int i = 0; i < p.polyNumVert; ++i) {
        const float d = plane.GetDistanceToPlane(p.vertex[i]->position);
        if (d > eps)
            front = true;
        else if (d < -eps)
            back = true;
    }
    if (!front && !back) return zPLANE_ONPLANE;
    if (!back) return zPLANE_INFRONT;
    if (!front) return zPLANE_BEHIND;
    return zPLANE_SPANNING;
}
} // namespace

// Uses the same 0.001 tolerance as SplitPoly, so a polygon reported as spanning here has corners
// that SplitPoly puts on both sides.
zTPlaneClass zCPolygon::ClassifyPlane(const zTPlane& plane) const {
    return ClassifyCorners(*this, plane, 0.001f);
}

// The wider tolerance avoids splits that would leave thin slivers: distances of -0.3, 4 and 2 are
// spanning for ClassifyPlane but in front here.
zTPlaneClass zCPolygon::ClassifyPlaneBSPBuild(const zTPlane& plane) const {
    return ClassifyCorners(*this, plane, 0.5f);
}

// Walks the edges once and builds both pieces in corner order, which keeps the winding. With
// distances 3, 3, -1, -1 the edge from corner 1 to 2 is cut at t = 3 / 4 = 0.75 and the edge from
// 3 to 0 at -1 / -4 = 0.25, so each piece gets four corners. Either target may be null.
void zCPolygon::SplitPoly(const zTPlane& plane, zCPolygon* front, zCPolygon* back, zCMesh* mesh) const {
    const int n = polyNumVert;
    std::vector<zCVertex*> fv, bv;
    std::vector<zCVertFeature> ff, bf;
    std::vector<float> d(n);
    std::vector<int> side(n); // 1 front, -1 behind, 0 on
    for (int i = 0; i < n; ++i) {
        d[i] = plane.GetDistanceToPlane(vertex[i]->position);
        side[i] = d[i] > 0.001f ? 1 : (d[i] < -0.001f ? -1 : 0);
    }
    const zCVertFeature blank;
    for (int i = 0; i < n; ++i) {
        const int j = (i + 1) % n;
        const zCVertFeature& fi = feature ? *feature[i] : blank;
        // A corner on the plane goes to both pieces. A polygon wholly on one side therefore leaves
        // the other piece empty or with just its on-plane corners.
        if (side[i] >= 0) fv.push_back(vertex[i]), ff.push_back(fi);
        if (side[i] <= 0) bv.push_back(vertex[i]), bf.push_back(fi);
        // Only an edge from one side to the other is cut; an on-plane corner is shared already.
        if (side[i] * side[j] < 0) {
            const float t = d[i] / (d[i] - d[j]);
            const zVEC3 pos = vertex[i]->position + (vertex[j]->position - vertex[i]->position) * t;
            // Both pieces receive this same vertex, so no crack can open along the cut. It joins
            // the mesh when both a mesh and a material link are given, and is a standalone vertex
            // otherwise.
            zCVertex* nv = mesh && g_materialLink ? g_materialLink->AddVertex(mesh, pos) : nullptr;
            if (!nv) nv = new zCVertex(pos);
            zCVertFeature nf;
            LerpFeature(fi, feature ? *feature[j] : blank, t, nf);
            fv.push_back(nv), ff.push_back(nf);
            bv.push_back(nv), bf.push_back(nf);
        }
    }
    auto fill = [&](zCPolygon* piece, const std::vector<zCVertex*>& v, const std::vector<zCVertFeature>& f) {
        if (!piece) return;
        // All corners and features sit in local copies by now, so a piece may be this very
        // polygon: freeing its arrays here loses nothing. The pieces take over the plane
        // unchanged, as a cut does not tilt it.
        piece->AllocVerts(static_cast<int>(std::min<std::size_t>(v.size(), 255)));
        for (int i = 0; i < piece->polyNumVert; ++i) {
            piece->vertex[i] = v[i];
            *piece->feature[i] = f[i];
        }
        piece->polyPlane = polyPlane;
        piece->SetMaterial(material);
        piece->flags = flags;
    };
    fill(front, fv, ff);
    fill(back, bv, bf);
}

// ---- zCPolygon: frustum ----------------------------------------------------------------

void zCPolygon::Unclip() {
    // Makes the clipped view an alias of the full polygon without copying, so light written
    // through clipFeat lands in the polygon's own features.
    clipVert = vertex;
    clipFeat = feature;
    numClipVert = polyNumVert;
}

int zCPolygon::ClipToFrustum(int mask) {
    return ClipImpl(mask, true);
}

// Leaves clipFeat null and saves the interpolation of features, for callers that need the outline
// alone; LightDynCamSpace does nothing after it.
int zCPolygon::ClipToFrustum_Occluder(int mask) {
    return ClipImpl(mask, false);
}

// Cuts the polygon by each frustum plane named in mask, bit p standing for plane p, with the
// output of one plane as input of the next. The return value tells whether at least three corners
// remain; numClipVert can be 1 or 2 while the result is 0, so callers have to go by the return
// value.
int zCPolygon::ClipImpl(int mask, bool withFeatures) {
    const zCFrustumSource* cam = g_frustum;
    const bool haveFeatures = withFeatures && feature != nullptr;
    // Without an active frustum or any of the six plane bits the polygon passes whole.
    if (!cam || (mask & 63) == 0 || polyNumVert < 3) {
        Unclip();
        if (!haveFeatures) clipFeat = nullptr;
        return polyNumVert >= 3;
    }
    // Each plane adds at most one corner.
    constexpr int kMax = 255 + 6 + 1;
    // Two lists that swap roles through cur and nxt, because a plane cannot write its output over
    // the corners it is still reading.
    zCVertex* bufV[2][kMax];
    zCVertFeature* bufF[2][kMax];
    float dist[kMax];
    int n = polyNumVert, cur = 0;
    for (int i = 0; i < n; ++i) {
        bufV[0][i] = vertex[i];
        bufF[0][i] = haveFeatures ? feature[i] : nullptr;
    }
    ClipScratch& scratch = Scratch();
    bool clipped = false;
    for (int p = 0; p < 6; ++p) {
        if (!(mask & (1 << p))) continue;
        const zTPlane& pl = cam->GetFrustumPlane(p);
        int inside = 0;
        for (int i = 0; i < n; ++i) {
            dist[i] = pl.normal * bufV[cur][i]->position - pl.distance;
            if (dist[i] >= 0) ++inside;
        }
        // The common cases cost no copying: all corners inside leaves the list as it is, and none
        // inside ends the clipping with an empty result. A corner exactly on the plane counts as
        // inside.
        if (inside == n) continue;
        if (inside == 0) {
            clipVert = nullptr;
            clipFeat = nullptr;
            numClipVert = 0;
            return 0;
        }
        clipped = true;
        const int nxt = cur ^ 1;
        int m = 0;
        for (int i = 0; i < n; ++i) {
            const int j = (i + 1) % n;
            if (dist[i] >= 0) {
                bufV[nxt][m] = bufV[cur][i];
                bufF[nxt][m] = bufF[cur][i];
                ++m;
            }
            // A crossing needs strictly opposite sides: a corner on the plane is kept as it is.
            if ((dist[i] > 0 && dist[j] < 0) || (dist[i] < 0 && dist[j] > 0)) {
                // The signs differ, so the divisor cannot be zero. Distances 2 and -2 give t = 2 /
                // 4 = 0.5; in the other direction -2 / -4 is 0.5 again.
                const float t = dist[i] / (dist[i] - dist[j]);
                zCVertex* nv = scratch.verts.Alloc(1);
                nv->position = bufV[cur][i]->position + (bufV[cur][j]->position - bufV[cur][i]->position) * t;
                // The slot comes from recycled storage and may hold the values of an earlier
                // corner, so both fields are cleared.
                nv->transformIndex = 0;
                nv->shadowCache = 0;
                bufV[nxt][m] = nv;
                zCVertFeature* nf = nullptr;
                if (haveFeatures) {
                    nf = scratch.feats.Alloc(1);
                    LerpFeature(*bufF[cur][i], *bufF[cur][j], t, *nf);
                }
                bufF[nxt][m] = nf;
                ++m;
            }
        }
        n = m;
        cur = nxt;
    }
    if (!clipped) {
        Unclip();
        if (!haveFeatures) clipFeat = nullptr;
        return 1;
    }
    // The working lists live on the stack, so the final pointers move to scratch, where they last
    // until the next PrepareRendering. Corners that survived still point to the polygon's own
    // vertices and features; just the cut ones are scratch objects.
    clipVert = scratch.vertPtrs.Alloc(n);
    std::copy(bufV[cur], bufV[cur] + n, clipVert);
    if (haveFeatures) {
        clipFeat = scratch.featPtrs.Alloc(n);
        std::copy(bufF[cur], bufF[cur] + n, clipFeat);
    } else {
        clipFeat = nullptr;
    }
    numClipVert = n;
    return n >= 3;
}

// ---- zCPolygon: lighting ---------------------------------------------------------------

void zCPolygon::LightDynCamSpace(const zVEC3& camPos, int range) {
    // Lights the clipped corners from camPos, so ClipToFrustum has to run first to supply
    // clipFeat. Features that survived clipping belong to the polygon itself and keep the added
    // light.
    if (range < 50 || !material || !clipFeat) return;
    const zCFrustumSource* cam = g_frustum;
    if (!cam) return;
    const zTMaterialLightInfo info = MaterialLightInfo(material);
    const float frange = static_cast<float>(range);
    for (int i = 0; i < numClipVert; ++i) {
        zCVertFeature* f = clipFeat[i];
        if (!f) continue;
        const float z = cam->GetVertexCamSpaceZ(*clipVert[i]);
        // A corner at or behind the camera has no meaningful depth to divide by.
        if (!(z > 0) || z > frange) continue;
        const zVEC3& n = info.smooth ? f->normal : polyPlane.normal;
        // The vector to the corner is divided by camera depth instead of its length, so it is
        // longer than 1 for corners away from the view axis. A corner straight ahead and facing
        // the camera at depth 500, with range 1000, factor 0.8 and offset 0, gives 1 * 0.8 * 0.5 =
        // 0.4, hence k = 102.
        float s = -(n * ((clipVert[i]->position - camPos) / z)) * info.diffuse * (1 - z / frange) +
                  info.lightOffset;
        if (!(s > 0)) continue;
        if (s > 1) s = 1; // 255 saturates every channel anyway
        const int k = static_cast<int>(std::lround(s * 255));
        f->lightDyn.red = AddClamped(f->lightDyn.red, k);
        f->lightDyn.green = AddClamped(f->lightDyn.green, k);
        f->lightDyn.blue = AddClamped(f->lightDyn.blue, k);
    }
}

// Adds the lights to lightDyn of every unclipped corner; polygons that are null or have no
// features are skipped. trafo, when given, brings the light positions into the space of the
// polygons, while ranges are used unscaled.
void zCPolygon::LightPolyList(const zCArray<zTPolyLight>& lights, zCPolygon* const* polys, int numPolys,
                              const zMAT4* trafo) {
    // One walk over the polygons with every light in turn at each corner: the light adds
    // saturate and never subtract, so the order of the adds leaves the colours as they are,
    // and a large list is read once instead of once per light.
    std::vector<zVEC3> lpos;
    lpos.reserve(static_cast<std::size_t>(lights.GetNum()));
    for (const zTPolyLight& light : lights)
        lpos.push_back(trafo ? *trafo * light.position : light.position);
    for (int p = 0; p < numPolys; ++p) {
        zCPolygon* poly = polys[p];
        if (!poly || !poly->feature) continue;
        const zTMaterialLightInfo info = MaterialLightInfo(poly->material);
        for (int l = 0; l < lights.GetNum(); ++l) {
            const zTPolyLight& light = lights[l];
            for (int i = 0; i < poly->polyNumVert; ++i) {
                zCVertFeature* f = poly->feature[i];
                const zVEC3 d = poly->vertex[i]->position - lpos[static_cast<std::size_t>(l)];
                const float dist = d.Length();
                float s = 0;
                // A light exactly on the corner has no direction, and excluding it also avoids 0 /
                // 0. Such a corner, like one out of range, still receives lightOffset below.
                if (dist <= light.range && dist > 0 && light.range > 0) {
                    const float a = 1 - dist / light.range;
                    const zVEC3& n = info.smooth ? f->normal : poly->polyPlane.normal;
                    s = -((d / dist) * n) * info.diffuse * a;
                }
                s += info.lightOffset;
                if (!(s > 0)) continue;
                if (s > 1) s = 1;
                // Truncates, and the shift by 8 divides by 256, not 255. At half range, head on,
                // with factor 1 and offset 0, s = 0.5 gives k = 127, and a red of 200 adds 25400
                // >> 8 = 99. A single light adds at most 65025 >> 8 = 254.
                const int k = static_cast<int>(s * 255);
                f->lightDyn.red = AddClamped(f->lightDyn.red, (k * light.color.red) >> 8);
                f->lightDyn.green = AddClamped(f->lightDyn.green, (k * light.color.green) >> 8);
                f->lightDyn.blue = AddClamped(f->lightDyn.blue, (k * light.color.blue) >> 8);
            }
        }
    }
}

void zCPolygon::ResetStaticLight() {
    SetStaticLight(zCOLOR(0, 0, 0, 255));
}

void zCPolygon::SetStaticLight(const zCOLOR& c) {
    if (!feature) return;
    for (int i = 0; i < polyNumVert; ++i)
        feature[i]->lightStat = c;
}

void zCPolygon::SetLightDyn(const zCOLOR& c) {
    if (!feature) return;
    for (int i = 0; i < polyNumVert; ++i)
        feature[i]->lightDyn = c;
}

void zCPolygon::SetLightStatAlpha(std::uint8_t alpha) {
    if (!feature) return;
    for (int i = 0; i < polyNumVert; ++i)
        feature[i]->lightStat.alpha = alpha;
}

// The lighting methods only add to lightDyn, so it has to be brought back to the static value
// before a new round of lights; otherwise the corners would grow brighter each time. Alpha is
// copied along with the colours.
void zCPolygon::ResetLightDynToLightStat() {
    if (!feature) return;
    for (int i = 0; i < polyNumVert; ++i)
        feature[i]->lightDyn = feature[i]->lightStat;
}

// Brightens the three colour channels with saturation and leaves alpha as it is.
void zCPolygon::AddToLightDyn(const zCOLOR& c) {
    if (!feature) return;
    for (int i = 0; i < polyNumVert; ++i) {
        zCOLOR& d = feature[i]->lightDyn;
        d.red = AddClamped(d.red, c.red);
        d.green = AddClamped(d.green, c.green);
        d.blue = AddClamped(d.blue, c.blue);
    }
}

// Returns static light at pos as red, green and blue from 0 to 255. A position off the plane is
// treated as its projection onto the plane, since the weights come from dot products with the
// triangle's edges.
zVEC3 zCPolygon::GetLightStatAtPos(const zVEC3& pos) const {
    auto rgb = [](const zCOLOR& c) { return zVEC3(c.red, c.green, c.blue); };
    if (!feature || polyNumVert == 0) return {};
    if (polyNumVert < 3) return rgb(feature[0]->lightStat);
    // Barycentric weights in each fan triangle (0, i, i + 1); the triangle whose smallest
    // weight is largest holds the point (or lies nearest to it).
    float bestMin = -1e30f;
    zVEC3 best;
    const zVEC3& a = vertex[0]->position;
    for (int i = 1; i + 1 < polyNumVert; ++i) {
        const zVEC3 v0 = vertex[i]->position - a, v1 = vertex[i + 1]->position - a, v2 = pos - a;
        const float d00 = v0 * v0, d01 = v0 * v1, d11 = v1 * v1, d20 = v2 * v0, d21 = v2 * v1;
        const float den = d00 * d11 - d01 * d01;
        // A triangle without area has no weights and is passed over.
        if (!(std::fabs(den) > 0)) continue;
        const float wb = (d11 * d20 - d01 * d21) / den;
        const float wc = (d00 * d21 - d01 * d20) / den;
        const float wa = 1 - wb - wc;
        const float mn = std::min({wa, wb, wc});
        if (mn > bestMin) {
            bestMin = mn;
            // Clamp to the triangle so a point outside takes a border value.
            const float ca = std::max(wa, 0.0f), cb = std::max(wb, 0.0f), cc = std::max(wc, 0.0f);
            // The weights add up to 1 and clamping can only raise them, so the sum is at least
            // about 1 and can divide. Weights 1.25, 0.25 and -0.5 become 1.25, 0.25 and 0 over
            // 1.5, or roughly 0.83, 0.17 and 0.
            const float sum = ca + cb + cc;
            best = (rgb(feature[0]->lightStat) * ca + rgb(feature[i]->lightStat) * cb +
                    rgb(feature[i + 1]->lightStat) * cc) /
                   sum;
        }
    }
    // Still at its start value when every fan triangle was passed over, so best was not set.
    if (bestMin == -1e30f) return rgb(feature[0]->lightStat);
    return best;
}

// ---- zCPolygon: texture coordinates ----------------------------------------------------

void zCPolygon::TexApplyPlanarMapping(float uScale, float vScale, int correct) {
    // Projects the corners along the axis the normal leans to most, using the two other
    // coordinates as u and v, which keeps stretching low. A normal of (0,1,0) takes u from x and v
    // from z. On a tie x wins over y, and y over z.
    if (!feature) return;
    const zVEC3 n(std::fabs(polyPlane.normal.x), std::fabs(polyPlane.normal.y),
                  std::fabs(polyPlane.normal.z));
    int ua = 0, va = 1; // facing z: x and y
    if (n.x >= n.y && n.x >= n.z)
        ua = 2, va = 1;
    else if (n.y >= n.z)
        ua = 0, va = 2;
    for (int i = 0; i < polyNumVert; ++i) {
        feature[i]->texu = vertex[i]->position[ua] * uScale;
        feature[i]->texv = vertex[i]->position[va] * vScale;
    }
    if (correct) TexCorrectUV();
}

namespace {
// Lies above 0.5, where std::round would already go to 1: a middle of 0.55 stays in place, while
// 0.6 is shifted by 1.
constexpr float kNearZero = 0.5625f;
}

// Moves the coordinates so that their middle lies near 0. The shift is a whole number and equal
// for all corners, so a repeating texture looks the same. A u range from 7.2 to 8.0 has its middle
// at 7.6, is shifted by 8 and ends up from -0.8 to 0.
void zCPolygon::TexCorrectUV() {
    if (!feature || polyNumVert == 0) return;
    float minU = feature[0]->texu, maxU = minU, minV = feature[0]->texv, maxV = minV;
    for (int i = 1; i < polyNumVert; ++i) {
        minU = std::min(minU, feature[i]->texu);
        maxU = std::max(maxU, feature[i]->texu);
        minV = std::min(minV, feature[i]->texv);
        maxV = std::max(maxV, feature[i]->texv);
    }
    // A middle already near 0 stays: coordinates a save shared within the sharing tolerance
    // (0.03) of corrected ones would otherwise flip by a whole texture at the next save.
    auto shift = [](float middle) { return std::fabs(middle) <= kNearZero ? 0.0f : std::round(middle); };
    const float du = shift((minU + maxU) * 0.5f);
    const float dv = shift((minV + maxV) * 0.5f);
    // An infinite or NaN shift would spoil the coordinates of every corner, so they all stay as
    // they are.
    if (!std::isfinite(du) || !std::isfinite(dv)) return;
    for (int i = 0; i < polyNumVert; ++i) {
        feature[i]->texu -= du;
        feature[i]->texv -= dv;
    }
}

// ---- zCPolygon: flag block -------------------------------------------------------------

std::uint32_t zCPolygon::GetFlagBlock() const {
    // Packs the flags into one word: portalType in bits 0 and 1, single flags in bits 2 to 7,
    // sectorIndex from bit 8. portalType 2 with occluder set and sectorIndex 5 gives 2 + 4 + 1280
    // = 1286. SetFlagBlock must keep the same layout.
    const std::uint32_t b = static_cast<std::uint32_t>(flags.portalType) | flags.occluder << 2 |
                            flags.sectorPoly << 3 | flags.mustRelight << 4 | flags.portalFacesAway << 5 |
                            flags.ghostOccluder << 6 | flags.unlit << 7;
    return b | static_cast<std::uint32_t>(flags.sectorIndex) << 8;
}

// Reverses GetFlagBlock: 1286 gives 1286 & 3 = 2, then occluder 1 and sectorIndex 1286 >> 8 = 5.
// The cast to 16 bits drops whatever stands in bits 24 to 31.
void zCPolygon::SetFlagBlock(std::uint32_t v) {
    flags.portalType = v & 3;
    flags.occluder = (v >> 2) & 1;
    flags.sectorPoly = (v >> 3) & 1;
    flags.mustRelight = (v >> 4) & 1;
    flags.portalFacesAway = (v >> 5) & 1;
    flags.ghostOccluder = (v >> 6) & 1;
    flags.unlit = (v >> 7) & 1;
    flags.sectorIndex = static_cast<std::uint16_t>(v >> 8);
}

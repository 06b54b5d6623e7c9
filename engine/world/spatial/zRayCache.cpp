/*
 * Keeps, for each cache, a chain of elements in the order in which the last ray passed the leafs,
 * and updates it while the next ray is traced. StartTraceRay opens a trace, NextNode is called for
 * each leaf on the way and leaves its candidates in the current element, and StopTraceRay cuts off
 * what the ray did not reach. The current element, the counters and the casting flag are static,
 * so one trace runs at a time over all caches. Leaf references given up by elements wait in a
 * small ring, so that a leaf soon met again need not lose its edge lines in between.
 */
#include "engine/world/spatial/zRayCache.h"

#include "engine/base/zError.h"
#include "engine/math/zPolygon.h"
#include "engine/world/spatial/zBspTree.h"

#include <cmath>
#include <vector>

zCRayCache* zCRayCache::s_anchor = nullptr;
zCRayCacheElement* zCRayCache::s_current = nullptr;
zVEC3 zCRayCache::s_start;
zVEC3 zCRayCache::s_stop;
bool zCRayCache::s_casting = false;
int zCRayCache::s_skipped = 0;
int zCRayCache::s_recompHit = 0;
int zCRayCache::s_recompMiss = 0;

namespace {
constexpr int kRecentUsers = 100;
constexpr int kDeferredLeafs = 10;
constexpr int kPurgeEvery = 10;

// The caches of the last 100 traces, with repeats: one cache traced 100 times in a row fills the
// ring alone.
const zCRayCache* s_recent[kRecentUsers] = {};
int s_recentIndex = 0;
int s_purgeCountdown = kPurgeEvery;
zCRayCache* s_purgePos = nullptr;
const zCBspLeaf* s_deferred[kDeferredLeafs] = {};
int s_deferredIndex = 0;

bool IsRecent(const zCRayCache* c) {
    for (const zCRayCache* r : s_recent)
        if (r == c) return true;
    return false;
}

// The chain from e on, last first, so that later leafs enter the release ring first.
void DestroyChain(zCRayCacheElement* e) {
    // Collected first and deleted one by one with next cleared, so that the element destructor,
    // which destroys its own rest, does not recurse along a long chain.
    std::vector<zCRayCacheElement*> chain;
    for (; e; e = e->next)
        chain.push_back(e);
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        (*it)->next = nullptr;
        delete *it;
    }
}
} // namespace

// ---- elements ----------------------------------------------------------------------------

zCRayCacheElement::zCRayCacheElement(const zCBspLeaf* l) : leaf(l) {
    const int n = leaf->numPolys > 0 ? leaf->numPolys : 1;
    margins = new float[static_cast<std::size_t>(n)];
    hitFlags = new std::uint8_t[static_cast<std::size_t>(n)];
    // A margin below 0 means undecided, and the initial threshold of -100 lies under any distance,
    // so the first visit examines each polygon.
    for (int i = 0; i < n; ++i) {
        margins[i] = -1.0f;
        hitFlags[i] = 0;
    }
    const_cast<zCBspLeaf*>(leaf)->PolyPlueckerAddRef();
}

zCRayCacheElement::~zCRayCacheElement() {
    // Detached before it is destroyed, so nothing still points into the chain while it goes.
    zCRayCacheElement* rest = next;
    next = nullptr;
    DestroyChain(rest);
    delete[] margins;
    delete[] hitFlags;
    if (leaf) zCRayCache::DeferRelease(leaf);
}

// Turns place -> this -> b -> x into place -> b -> this -> x. The place must be the pointer that
// holds this element, or the chain breaks.
void zCRayCacheElement::JumpBack(zCRayCacheElement** place) {
    zCRayCacheElement* b = next;
    if (!b) return;
    *place = b;
    next = b->next;
    b->next = this;
}

// ---- caches ------------------------------------------------------------------------------

zCRayCache::zCRayCache() {
    next = s_anchor;
    s_anchor = this;
}

zCRayCache::~zCRayCache() {
    // The purge walks on through this pointer's next, so it must not keep a cache that is gone;
    // null makes it start again at the anchor.
    if (s_purgePos == this) s_purgePos = nullptr;
    if (s_current) {
        for (zCRayCacheElement* e = head; e; e = e->next)
            if (e == s_current) s_current = nullptr;
    }
    DestroyChain(head);
    head = nullptr;
    for (zCRayCache** pp = &s_anchor; *pp; pp = &(*pp)->next)
        if (*pp == this) {
            *pp = next;
            break;
        }
    for (const zCRayCache*& r : s_recent)
        if (r == this) r = nullptr;
    // Checked after the chain is destroyed and the cache unlinked, as destroying the chain may
    // just have put leafs into the ring.
    if (!s_anchor) {
        for (const zCBspLeaf*& l : s_deferred) {
            if (l) const_cast<zCBspLeaf*>(l)->PolyPlueckerRelease();
            l = nullptr;
        }
        s_deferredIndex = 0;
    }
}

void zCRayCache::DeferRelease(const zCBspLeaf* leaf) {
    // The slot's old leaf has waited for ten further deferrals and is released only now.
    const zCBspLeaf* old = s_deferred[s_deferredIndex];
    if (old) const_cast<zCBspLeaf*>(old)->PolyPlueckerRelease();
    s_deferred[s_deferredIndex] = leaf;
    s_deferredIndex = (s_deferredIndex + 1) % kDeferredLeafs;
}

void zCRayCache::StartTraceRay(const zVEC3& start, const zVEC3& stop) {
    s_skipped = s_recompHit = s_recompMiss = 0;
    if (s_casting) zERR_FATAL("D: RAYCACHE: assertion failed: !s_casting");
    s_casting = true;
    s_start = start;
    s_stop = stop;
    s_recent[s_recentIndex] = this;
    s_recentIndex = (s_recentIndex + 1) % kRecentUsers;
    s_current = nullptr;
    // One element of a cache not used lately goes on every eleventh trace.
    if (s_purgeCountdown > 0) {
        --s_purgeCountdown;
        return;
    }
    s_purgeCountdown = kPurgeEvery;
    // Moves on by one cache for each purge. Past the end of the list it becomes null, that purge
    // does nothing, and the next one begins at the anchor.
    s_purgePos = s_purgePos ? s_purgePos->next : s_anchor;
    zCRayCache* c = s_purgePos;
    // The cache being traced was entered in the ring above, so its own chain is never cut here.
    if (!c || IsRecent(c) || !c->head) return;
    zCRayCacheElement** pp = &c->head;
    while ((*pp)->next)
        pp = &(*pp)->next;
    delete *pp;
    *pp = nullptr;
}

void zCRayCache::StopTraceRay() {
    if (!s_casting) zERR_FATAL("D: RAYCACHE: assertion failed: s_casting");
    s_casting = false;
    // If the ray met no leaf the chain stays whole, ready for the next trace.
    if (s_current) {
        DestroyChain(s_current->next);
        s_current->next = nullptr;
        s_current = nullptr;
    }
}

// Keeps the chain in the order of the ray. With chain A, B, C and a ray through A and C, the step
// to C finds B in place and C behind it, swaps them to A, C, B, and StopTraceRay then drops B.
void zCRayCache::NextNode(const zCBspLeaf* leaf) {
    zCRayCacheElement** place = s_current ? &s_current->next : &head;
    if (!*place) {
        *place = new zCRayCacheElement(leaf);
    } else if ((*place)->leaf == leaf) {
        // taken as it is
    } else if ((*place)->next && (*place)->next->leaf == leaf) {
        (*place)->JumpBack(place);
    } else {
        auto* e = new zCRayCacheElement(leaf);
        e->next = *place;
        *place = e;
    }
    s_current = *place;
    if (!s_current || s_current->leaf != leaf)
        zERR_FATAL("D: RAYCACHE: assertion failed: s_current && s_current->leaf == leaf");
    zCRayCacheElement& el = *s_current;

    // The line is taken relative to the box centre and scaled by the diagonal, so distances
    // compare alike in small and large leafs; the edge lines must use the same frame. A box
    // without extent keeps scale 1 instead of dividing by zero.
    const zTBBox3D& box = leaf->bbox3D;
    const zVEC3 c = box.GetCenter();
    const float diag = (box.maxs - box.mins).Length();
    const float k = diag > 0 ? 1.0f / diag : 1.0f;
    const zCPluecker line((s_start - c) * k, s_stop - s_start);
    zCPluecker diff = line;
    diff -= el.storedRay;
    const float dist = std::sqrt(diff.Length2());
    // The stored ray is left alone here, so many small moves add up against the same ray and
    // cannot slip past the threshold one at a time.
    if (dist < el.threshold) {
        s_skipped += leaf->numPolys;
        return;
    }
    el.storedRay = line;
    if (!leaf->polyPluecker) zERR_FATAL("D: RAYCACHE: assertion failed: pluecker");
    // The starting value also serves a leaf without polygons, where the loop leaves it unchanged.
    float newThreshold = 2.0f * std::sqrt(line.Length2());
    const zCPluecker* edge = leaf->polyPluecker;
    // Runs backwards while edge runs forwards, so the edge lines must be stored with the last
    // polygon's first. The pointer moves on for skipped polygons too, or the later ones would be
    // tested against the wrong edges.
    for (int i = leaf->numPolys - 1; i >= 0; --i) {
        const zCPolygon* poly = leaf->polyList[i];
        const int nv = poly ? poly->GetNumPolyVert() : 0;
        // The margin is how far the line may still move before the decision can flip. A margin of
        // 0.5 survives a move of 0.2 with 0.3 left; a further move of 0.4 takes it below 0 and the
        // polygon is examined again.
        el.margins[i] -= dist;
        if (el.margins[i] >= 0) {
            ++s_skipped;
        } else {
            float m = 100000.0f;
            for (int j = 0; j < nv; ++j) {
                const float p = line * edge[j];
                if (p < m) m = p;
            }
            if (nv > 0 && m > 0) {
                // The flag guards the list: an index is added only when it is not yet in it and
                // removed only when it is, so there are no duplicates.
                if (!el.hitFlags[i]) el.hitList.InsertEnd(static_cast<std::uint16_t>(i));
                el.hitFlags[i] = 1;
                el.margins[i] = m;
                ++s_recompHit;
            } else {
                if (el.hitFlags[i]) el.hitList.Remove(static_cast<std::uint16_t>(i));
                el.hitFlags[i] = 0;
                el.margins[i] = -m;
                ++s_recompMiss;
            }
        }
        if (el.margins[i] < newThreshold) newThreshold = el.margins[i];
        edge += nv;
    }
    el.threshold = newThreshold;
}

// The 1 in the divisor keeps a trace without polygons from dividing by zero: 3 recomputed and 16
// skipped give 3 / 20 = 0.15.
float zCRayCache::LastTraceRayEffort() {
    const float recomputed = static_cast<float>(s_recompHit + s_recompMiss);
    return recomputed / (static_cast<float>(s_skipped) + recomputed + 1.0f);
}

void zCRayCache::NodeDeleted(const zCBspLeaf* leaf) {
    for (zCRayCache* c = s_anchor; c; c = c->next) {
        zCRayCacheElement** pp = &c->head;
        while (*pp) {
            zCRayCacheElement* e = *pp;
            if (e->leaf != leaf) {
                pp = &e->next;
                continue;
            }
            *pp = e->next;
            // Cleared so that deleting this element does not take the rest of the chain with it.
            e->next = nullptr;
            if (s_current == e) s_current = nullptr;
            delete e;
        }
    }
    // Must follow the loop above, since each deleted element puts its leaf into this ring;
    // otherwise the ring would keep a pointer to a destroyed leaf.
    for (const zCBspLeaf*& l : s_deferred)
        if (l == leaf) {
            const_cast<zCBspLeaf*>(l)->PolyPlueckerRelease();
            l = nullptr;
        }
}

int zCRayCache::GetNumElements() const {
    int n = 0;
    for (const zCRayCacheElement* e = head; e; e = e->next)
        ++n;
    return n;
}

const zCBspLeaf* zCRayCache::GetElementLeaf(int i) const {
    for (const zCRayCacheElement* e = head; e; e = e->next, --i)
        if (i == 0) return e->leaf;
    return nullptr;
}

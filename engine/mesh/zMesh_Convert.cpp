// Polygon clean-up and conversion: triangles to n-gons, degenerate polygons, merging meshes,
// sorting and flipping.
#include "engine/base/zError.h"
#include "engine/base/zFlatMap.h"
#include "engine/base/zFPU.h"
#include "engine/mesh/zMaterial.h"
#include "engine/mesh/zMesh.h"
#include "engine/mesh/render/z3d.h"
#include "engine/mesh/zMesh_Internal.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <unordered_map>
#include <vector>

using namespace zmesh;

namespace {

// Tolerances of the three conversion kinds: 0 ordinary, 1 sector polygons, 2 portals.
struct tConvertTolerance {
    float planeDist;
    float normalDot;
    float texCoord;
    double convexity;
    bool planarMapping;
};
constexpr tConvertTolerance kTolerance[3] = {
    {0.1f, 0.95f, 0.01f, 0.0, true},
    {0.1f, 0.95f, 0.01f, 0.0, true},
    {50.0f, 0.8f, 0.1f, 0.8, false},
};

constexpr int kMaxMergedCorners = 21;

bool TexClose(const zCVertFeature* a, const zCVertFeature* b, float tol) {
    return std::fabs(a->texu - b->texu) <= tol && std::fabs(a->texv - b->texv) <= tol;
}

double Dot(const zVEC3& a, const zVEC3& b) {
    return static_cast<double>(a.x) * b.x + static_cast<double>(a.y) * b.y + static_cast<double>(a.z) * b.z;
}

} // namespace

int zCMesh::CheckTexUVOnPlane(const zCArray<zCVertex*>& verts, const zCArray<zCVertFeature>& feats) {
    const int n = verts.GetNum();
    if (n <= 2) return 1;
    const zVEC3& p0 = verts[0]->position;
    const zVEC3& p1 = verts[1]->position;
    int basis = -1;
    for (int i = 2; i < n; ++i) {
        zVEC3 d1 = p1 - p0, d2 = verts[i]->position - p1;
        if (d1 == zVEC3() || d2 == zVEC3()) continue;
        d1.Normalize();
        d2.Normalize();
        if (d1.IsEqualEps(d2) || d1.IsEqualEps(-d2)) continue;
        basis = i;
        break;
    }
    if (basis < 0) return 1;
    const zVEC3 e1 = p1 - p0, e2 = verts[basis]->position - p0;
    const double e11 = Dot(e1, e1), e22 = Dot(e2, e2), e21 = Dot(e2, e1);
    const double den = e22 * e11 - e21 * e21;
    const zCVertFeature& f0 = feats[0];
    const zCVertFeature& f1 = feats[1];
    const zCVertFeature& fi = feats[basis];
    for (int j = 2; j < n; ++j) {
        if (j == basis) continue;
        const zVEC3 d = verts[j]->position - p0;
        const double e1d = Dot(e1, d), e2d = Dot(e2, d);
        const double s = (e1d * e22 - e2d * e21) / den;
        const double t = (e2d - e21 * s) / e22;
        const double u = f0.texu + (f1.texu - f0.texu) * s + (fi.texu - f0.texu) * t;
        const double v = f0.texv + (f1.texv - f0.texv) * s + (fi.texv - f0.texv) * t;
        if (std::fabs(u - feats[j].texu) > 0.05 || std::fabs(v - feats[j].texv) > 0.05) return 0;
    }
    return 1;
}

namespace {

// The merge of B into A over A's edge v -> w (B's e -> E), when the result is a polygon the
// kind allows: at most 21 corners, convex in the projection (a1, a2), a planar mapping.
bool TryMerge(const zCPolygon* A, const zCPolygon* B, int v, int e, const tConvertTolerance& tol, int a1,
              int a2, zCArray<zCVertex*>& mergedVerts, zCArray<zCVertFeature>& mergedFeats,
              int (*planar)(const zCArray<zCVertex*>&, const zCArray<zCVertFeature>&)) {
    const int nA = A->GetNumPolyVert(), nB = B->GetNumPolyVert();
    const int w = (v + 1) % nA, E = (e + 1) % nB;
    if (B->vertex[e] != A->vertex[w] || B->vertex[E] != A->vertex[v]) return false;
    if (!TexClose(B->feature[e], A->feature[w], tol.texCoord) ||
        !TexClose(B->feature[E], A->feature[v], tol.texCoord))
        return false;
    const int Q = nA + nB - 2;
    if (Q < 3 || Q > kMaxMergedCorners) return false;

    // A without w, and B's corners E .. e in place of v
    mergedVerts.EmptyList();
    mergedFeats.EmptyList();
    for (int i = 0; i < nA; ++i) {
        if (i == w) continue;
        if (i != v) {
            mergedVerts.InsertEnd(A->vertex[i]);
            mergedFeats.InsertEnd(*A->feature[i]);
            continue;
        }
        for (int k = 0; k < nB; ++k) {
            const int b = (E + k) % nB;
            mergedVerts.InsertEnd(B->vertex[b]);
            mergedFeats.InsertEnd(*B->feature[b]);
        }
    }

    // convex in the projection plane
    bool left = false, right = false;
    for (int step = 1; step <= Q; ++step) {
        const int U = step % Q;
        const zVEC3& pp = mergedVerts[(U + Q - 1) % Q]->position;
        const zVEC3& pu = mergedVerts[U]->position;
        const zVEC3& pn = mergedVerts[(U + 1) % Q]->position;
        if (pp == pn) return false;
        const double c = (static_cast<double>(pu[a1]) - pp[a1]) * (static_cast<double>(pn[a2]) - pu[a2]) -
                         (static_cast<double>(pu[a2]) - pp[a2]) * (static_cast<double>(pn[a1]) - pu[a1]);
        if (c < -tol.convexity) right = true;
        if (c > tol.convexity) left = true;
        if (left && right) return false;
    }
    return !tol.planarMapping || planar(mergedVerts, mergedFeats);
}

// A set of the integers 0 .. n-1 in bit words with summary levels above them: insert, erase
// and the smallest member in a few word operations each.
class tIndexSet {
public:
    explicit tIndexSet(int n) {
        std::size_t words = (static_cast<std::size_t>(n > 0 ? n : 1) + 63) / 64;
        do {
            m_levels.emplace_back(words, 0);
            words = (words + 63) / 64;
        } while (m_levels.back().size() > 1);
    }
    bool Empty() const { return m_levels.back()[0] == 0; }
    void Insert(int i) {
        std::size_t at = static_cast<std::size_t>(i);
        for (auto& level : m_levels) {
            const bool had = level[at / 64] != 0;
            level[at / 64] |= 1ull << (at % 64);
            if (had) return;
            at /= 64;
        }
    }
    // True when i was a member.
    bool Erase(int i) {
        std::size_t at = static_cast<std::size_t>(i);
        if (!(m_levels[0][at / 64] & (1ull << (at % 64)))) return false;
        for (auto& level : m_levels) {
            level[at / 64] &= ~(1ull << (at % 64));
            if (level[at / 64] != 0) break;
            at /= 64;
        }
        return true;
    }
    // The smallest member (the set is not empty).
    int First() const {
        std::size_t at = 0;
        for (std::size_t l = m_levels.size(); l-- > 0;)
            at = at * 64 + static_cast<std::size_t>(__builtin_ctzll(m_levels[l][at]));
        return static_cast<int>(at);
    }

private:
    std::vector<std::vector<std::uint64_t>> m_levels; // [0]: the members, above: non-empty words
};

struct tEdgeKey {
    const zCVertex* from;
    const zCVertex* to;
    bool operator==(const tEdgeKey& o) const { return from == o.from && to == o.to; }
};
struct tEdgeHash {
    std::size_t operator()(const tEdgeKey& k) const {
        // vertices sit at regular pool addresses: mix every bit before the buckets take the rest
        std::uint64_t h = reinterpret_cast<std::uintptr_t>(k.from) * 0x9E3779B97F4A7C15ull;
        h ^= reinterpret_cast<std::uintptr_t>(k.to) + (h >> 29);
        h *= 0xBF58476D1CE4E5B9ull;
        return static_cast<std::size_t>(h ^ (h >> 32));
    }
};

// The polygons along one directed edge, in the order they came; nearly always one or two,
// which stay inside the entry.
class tEdgeList {
public:
    zCPolygon* const* begin() const { return m_more ? m_more->data() : m_inline; }
    zCPolygon* const* end() const { return begin() + size(); }
    std::size_t size() const { return m_more ? m_more->size() : m_n; }
    bool empty() const { return size() == 0; }
    void push_back(zCPolygon* p) {
        if (!m_more && m_n < kInline) {
            m_inline[m_n++] = p;
            return;
        }
        if (!m_more) m_more = std::make_unique<std::vector<zCPolygon*>>(m_inline, m_inline + m_n);
        m_more->push_back(p);
    }
    // Removes the first occurrence of p; the others keep their order.
    void EraseFirst(const zCPolygon* p) {
        if (m_more) {
            auto at = std::find(m_more->begin(), m_more->end(), p);
            if (at != m_more->end()) m_more->erase(at);
            return;
        }
        for (std::uint32_t i = 0; i < m_n; ++i)
            if (m_inline[i] == p) {
                for (std::uint32_t j = i + 1; j < m_n; ++j)
                    m_inline[j - 1] = m_inline[j];
                --m_n;
                return;
            }
    }

private:
    // small: the edge table of a large group is read at random, a line per look-up
    static constexpr std::uint32_t kInline = 2;
    zCPolygon* m_inline[kInline] = {};
    std::uint32_t m_n = 0;
    std::unique_ptr<std::vector<zCPolygon*>> m_more; // once more than kInline came
};

// One group's pair search. Every pass looks at the group from its first polygon, each polygon
// A at its partners B in group order, A's edges v, B's edges e, and merges the first pair that
// may merge. The search here gives the same merges in the same order without looking at every
// pair again: the partners of A are found through its edges, and a polygon whose every partner
// was refused stays refused until it or a neighbour changes.
class tGroupMerger {
public:
    tGroupMerger(zCArray<zCPolygon*>& group, const tConvertTolerance& tol, int a1, int a2,
                 int (*planar)(const zCArray<zCVertex*>&, const zCArray<zCVertFeature>&))
        : m_group(group), m_tol(tol), m_a1(a1), m_a2(a2), m_planar(planar),
          m_index(static_cast<std::size_t>(group.GetNum())),
          m_edges(3 * static_cast<std::size_t>(group.GetNum())), m_dirty(group.GetNum()) {
        for (int i = 0; i < group.GetNum(); ++i) {
            m_index[group[i]] = i;
            AddEdges(group[i]);
            m_dirty.Insert(i);
        }
    }

    // Merges until nothing merges; merged-away polygons go to removedOut in merging order.
    void Run(std::vector<zCPolygon*>& removedOut, int& maxVert) {
        zCArray<zCVertex*> mergedVerts(32);
        zCArray<zCVertFeature> mergedFeats(32);
        struct tCand {
            int bi, v, e;
            bool operator<(const tCand& o) const {
                return bi != o.bi ? bi < o.bi : (v != o.v ? v < o.v : e < o.e);
            }
            bool operator==(const tCand& o) const { return bi == o.bi && v == o.v && e == o.e; }
        };
        std::vector<tCand> cands;
        while (!m_dirty.Empty()) {
            const int ai = m_dirty.First();
            zCPolygon* A = m_group[ai];
            const int nA = A->GetNumPolyVert();
            cands.clear();
            for (int v = 0; v < nA; ++v) {
                const int w = (v + 1) % nA;
                const tEdgeList* along = m_edges.Find(tEdgeKey{A->vertex[w], A->vertex[v]});
                if (!along) continue;
                for (zCPolygon* B : *along) {
                    if (B == A) continue;
                    const int nB = B->GetNumPolyVert();
                    for (int e = 0; e < nB; ++e)
                        if (B->vertex[e] == A->vertex[w] && B->vertex[(e + 1) % nB] == A->vertex[v])
                            cands.push_back({m_index[B], v, e});
                }
            }
            std::sort(cands.begin(), cands.end());
            cands.erase(std::unique(cands.begin(), cands.end()), cands.end());
            const tCand* chosen = nullptr;
            for (const tCand& c : cands)
                if (TryMerge(A, m_group[c.bi], c.v, c.e, m_tol, m_a1, m_a2, mergedVerts, mergedFeats,
                             m_planar)) {
                    chosen = &c;
                    break;
                }
            if (!chosen) {
                m_dirty.Erase(ai); // refused with every partner
                continue;
            }

            zCPolygon* B = m_group[chosen->bi];
            RemoveEdges(A);
            RemoveEdges(B);
            // A takes the merged corners, keeping its plane and material
            const int Q = mergedVerts.GetNum();
            A->RemoveVerticesAndFeatures();
            A->AllocVerts(Q);
            for (int i = Q - 1; i >= 0; --i) {
                A->SetVertex(i, mergedVerts[i]);
                A->SetFeature(i, mergedFeats[i]);
            }
            maxVert = std::max(maxVert, static_cast<int>(A->GetNumPolyVert()));
            RemoveFromGroup(chosen->bi);
            removedOut.push_back(B);
            AddEdges(A);
            // A and every polygon along its new edges search again
            m_dirty.Insert(m_index[A]);
            for (int i = 0; i < Q; ++i) {
                const tEdgeList* along = m_edges.Find(tEdgeKey{A->vertex[(i + 1) % Q], A->vertex[i]});
                if (!along) continue;
                for (zCPolygon* P : *along)
                    m_dirty.Insert(m_index[P]);
            }
        }
    }

private:
    void AddEdges(zCPolygon* p) {
        const int n = p->GetNumPolyVert();
        for (int i = 0; i < n; ++i)
            m_edges[tEdgeKey{p->vertex[i], p->vertex[(i + 1) % n]}].push_back(p);
    }
    void RemoveEdges(zCPolygon* p) {
        const int n = p->GetNumPolyVert();
        for (int i = 0; i < n; ++i) {
            const tEdgeKey key{p->vertex[i], p->vertex[(i + 1) % n]};
            tEdgeList* along = m_edges.Find(key);
            if (!along) continue;
            along->EraseFirst(p);
            if (along->empty()) m_edges.Erase(key);
        }
    }
    // As zCArray::RemoveIndex: the last polygon moves into the gap.
    void RemoveFromGroup(int bi) {
        const int last = m_group.GetNum() - 1;
        m_dirty.Erase(bi);
        m_index.Erase(m_group[bi]);
        if (bi != last) {
            zCPolygon* moved = m_group[last];
            const bool movedDirty = m_dirty.Erase(last);
            m_index[moved] = bi;
            if (movedDirty) m_dirty.Insert(bi);
        }
        m_group.RemoveIndex(bi);
    }

    zCArray<zCPolygon*>& m_group;
    const tConvertTolerance& m_tol;
    int m_a1, m_a2;
    int (*m_planar)(const zCArray<zCVertex*>&, const zCArray<zCVertFeature>&);
    zCFlatMap<const zCPolygon*, int, zTPointerHash> m_index;
    zCFlatMap<tEdgeKey, tEdgeList, tEdgeHash> m_edges;
    tIndexSet m_dirty; // group positions that must search again
};

// The polygons of one material sorted by plane distance, with the plane copied beside each
// (the range scan then reads one block instead of every polygon). Taken entries are skipped
// through next-alive links that shorten as they are followed, so a range that was scanned
// before costs little however many of its entries have gone.
class tPlaneIndex {
public:
    struct tEntry {
        float dist;
        zVEC3 normal;
        int id;
    };
    void Add(float dist, const zVEC3& normal, int id) { m_entries.push_back({dist, normal, id}); }
    // Sorts by distance (equal distances in the order added); ids then give their positions.
    void Seal(std::vector<int>& posOfId) {
        std::stable_sort(m_entries.begin(), m_entries.end(),
                         [](const tEntry& a, const tEntry& b) { return a.dist < b.dist; });
        m_next.resize(m_entries.size() + 1);
        for (std::size_t i = 0; i <= m_entries.size(); ++i)
            m_next[i] = static_cast<int>(i);
        for (std::size_t i = 0; i < m_entries.size(); ++i)
            posOfId[static_cast<std::size_t>(m_entries[i].id)] = static_cast<int>(i);
    }
    void Remove(int pos) { m_next[static_cast<std::size_t>(pos)] = pos + 1; }
    // Calls f for every entry left with lo <= dist <= hi.
    template <class F> void ForRange(float lo, float hi, F&& f) {
        const auto less = [](const tEntry& e, float v) { return e.dist < v; };
        const auto greater = [](float v, const tEntry& e) { return v < e.dist; };
        const int first = static_cast<int>(std::lower_bound(m_entries.begin(), m_entries.end(), lo, less) -
                                           m_entries.begin());
        const int end = static_cast<int>(std::upper_bound(m_entries.begin(), m_entries.end(), hi, greater) -
                                         m_entries.begin());
        for (int i = Alive(first); i < end; i = Alive(i + 1))
            f(m_entries[static_cast<std::size_t>(i)]);
    }

private:
    // The first entry left at or after pos (the end when none); halves the links it follows.
    int Alive(int pos) {
        while (m_next[static_cast<std::size_t>(pos)] != pos) {
            const int up = m_next[static_cast<std::size_t>(m_next[static_cast<std::size_t>(pos)])];
            m_next[static_cast<std::size_t>(pos)] = up;
            pos = up;
        }
        return pos;
    }
    std::vector<tEntry> m_entries;
    std::vector<int> m_next; // one more than the entries: the end links to itself
};

// The work list: polygons in the order the grouping scan sees them, where a polygon taken into
// a group leaves its place to the last one. Polygons are found by material and plane distance
// instead of by a scan of the whole list. Polygons still in the list keep their planes while
// groups are merged (a merge changes only its own group's polygons).
class tWorkList {
public:
    explicit tWorkList(const std::vector<zCPolygon*>& polys) : m_work(polys), m_pos(polys.size()) {
        m_indexOf.assign(polys.size(), nullptr);
        m_indexPos.assign(polys.size(), -1);
        for (std::size_t i = 0; i < polys.size(); ++i) {
            m_pos[i] = static_cast<int>(i);
            const float d = polys[i]->polyPlane.distance;
            if (std::isnan(d)) continue; // joins a group only as its seed
            tPlaneIndex& index = m_byMaterial[polys[i]->material];
            index.Add(d, polys[i]->polyPlane.normal, static_cast<int>(i));
            m_indexOf[i] = &index;
        }
        for (auto& entry : m_byMaterial)
            entry.second.Seal(m_indexPos);
        m_ids.resize(polys.size());
        for (std::size_t i = 0; i < polys.size(); ++i)
            m_ids[i] = static_cast<int>(i);
    }
    bool Empty() const { return m_ids.empty(); }
    zCPolygon* First() const { return m_work[static_cast<std::size_t>(m_ids[0])]; }

    // Takes the first polygon (the seed) and every polygon that joins it into the group, in scan
    // order.
    void TakeGroup(const tConvertTolerance& tol, zCArray<zCPolygon*>& group) {
        const zCPolygon* seed = First();
        const float seedDist = seed->polyPlane.distance;
        const zVEC3 seedNormal = seed->polyPlane.normal;
        std::set<int> members; // positions in the list
        members.insert(0);
        auto byMat = m_byMaterial.find(seed->material);
        if (byMat != m_byMaterial.end() && !std::isnan(seedDist)) {
            // a little wider than the tolerance: the test itself decides
            const float slack = tol.planeDist * 0.001f + std::fabs(seedDist) * 1e-6f;
            byMat->second.ForRange(seedDist - tol.planeDist - slack, seedDist + tol.planeDist + slack,
                                   [&](const tPlaneIndex::tEntry& q) {
                                       if (std::fabs(q.dist - seedDist) <= tol.planeDist &&
                                           q.normal * seedNormal >= tol.normalDot)
                                           members.insert(m_pos[static_cast<std::size_t>(q.id)]);
                                   });
        }
        // the scan: a member leaves, the last polygon takes its place and is looked at again
        while (!members.empty()) {
            const int p = *members.begin();
            members.erase(members.begin());
            const int id = m_ids[static_cast<std::size_t>(p)];
            group.InsertEnd(m_work[static_cast<std::size_t>(id)]);
            Unindex(id);
            const int last = static_cast<int>(m_ids.size()) - 1;
            if (p != last) {
                const int moved = m_ids[static_cast<std::size_t>(last)];
                m_ids[static_cast<std::size_t>(p)] = moved;
                m_pos[static_cast<std::size_t>(moved)] = p;
                if (members.erase(last) > 0) members.insert(p);
            }
            m_ids.pop_back();
        }
    }

private:
    void Unindex(int id) {
        tPlaneIndex*& index = m_indexOf[static_cast<std::size_t>(id)];
        if (!index) return;
        index->Remove(m_indexPos[static_cast<std::size_t>(id)]);
        index = nullptr;
    }

    std::vector<zCPolygon*> m_work;                                  // by id
    std::vector<int> m_ids;                                          // the list: ids in scan order
    std::vector<int> m_pos;                                          // by id: position in m_ids
    std::unordered_map<const zCMaterial*, tPlaneIndex> m_byMaterial; // nodes: the addresses stay
    std::vector<tPlaneIndex*> m_indexOf; // by id: its material's index while it is in it
    std::vector<int> m_indexPos;         // by id: its position there
};

} // namespace

void zCMesh::ConvertTrisToNPolys(zCPolygon** polys, int numPolys, zCMesh* mesh, int sectorPolysOnly) {
    zerr.Message("D: MSH: Converting tris to n-Polys...");
    zfpuControler.SaveCurrentControlWord();
    zfpuControler.SetPrecision_53();

    std::vector<zCPolygon*> taking;
    for (int i = 0; i < numPolys; ++i)
        if (!sectorPolysOnly || polys[i]->flags.sectorPoly) taking.push_back(polys[i]);
    tWorkList work(taking);
    int maxVert = 0;
    std::vector<zCPolygon*> removed;
    zCArray<zCPolygon*> group(32);

    while (!work.Empty()) {
        zCPolygon* seed = work.First();
        const int kind = seed->material && seed->material->IsPortalMaterial() ? 2 : (sectorPolysOnly ? 1 : 0);
        const tConvertTolerance& tol = kTolerance[kind];
        // the group: same material, nearly the same plane; the seed always joins
        group.EmptyList();
        work.TakeGroup(tol, group);
        if (group.GetNum() < 2) continue;

        // projection onto the plane of the two weaker axes of the seed's normal
        const zVEC3& n = seed->polyPlane.normal;
        const float ax = std::fabs(n.x), ay = std::fabs(n.y), az = std::fabs(n.z);
        int dominant = 0;
        if (ax < ay) dominant = 1;
        if (az > std::max(ax, ay)) dominant = 2;
        tGroupMerger merger(group, tol, (dominant + 1) % 3, (dominant + 2) % 3, &CheckTexUVOnPlane);
        merger.Run(removed, maxVert);
    }

    // the merged-away polygons leave the mesh (as DeletePoly would, one by one)
    if (mesh && !removed.empty()) {
        mesh->ArraysToLists();
        mesh->UnshareFeatures();
        zCFlatMap<const zCPolygon*, char, zTPointerHash> gone(removed.size());
        // the look-ups miss the cache on large meshes: start them a few polygons ahead
        constexpr int kAhead = 16;
        for (std::size_t i = 0; i < removed.size(); ++i) {
            if (i + kAhead < removed.size()) gone.Prefetch(removed[i + kAhead]);
            gone[removed[i]] = 1;
        }
        int kept = 0;
        for (int i = 0; i < mesh->numPoly; ++i) {
            if (i + kAhead < mesh->numPoly) gone.Prefetch(mesh->polyList[i + kAhead]);
            zCPolygon* p = mesh->polyList[i];
            if (gone.Find(p))
                delete p;
            else
                mesh->polyList[kept++] = p;
        }
        mesh->numPoly = kept;
    }

    zerr.Message("D: MSH: ..polys removed: " + zSTRING(static_cast<int>(removed.size())) +
                 ", maxVert: " + zSTRING(maxVert));
    zfpuControler.RestoreSavedControlWord();
}

void zCMesh::RemoveDegeneratePolys() {
    ArraysToLists();
    int removed = 0;
    for (int i = 0; i < numPoly;) {
        if (!polyList[i]->CalcNormal()) {
            DeletePolyAndVerts(static_cast<unsigned long>(i));
            ++removed;
        } else {
            ++i;
        }
    }
    if (removed && zerr.GetFilterLevel() > 4)
        zERR_MESSAGE(5, 0, "D: MSH: removed degenerated polys: " + zSTRING(removed));
}

void zCMesh::DeletePolyAndVerts(unsigned long index) {
    ArraysToLists();
    if (index >= static_cast<unsigned long>(numPoly)) return;
    zCPolygon* poly = polyList[index];
    for (int c = 0; c < poly->GetNumPolyVert(); ++c) {
        zCVertex* v = poly->vertex[c];
        bool used = false;
        for (int i = 0; i < numPoly && !used; ++i)
            if (static_cast<unsigned long>(i) != index && polyList[i]->VertPartOfPoly(v)) used = true;
        if (used) continue;
        // a vertex named twice by this polygon is freed once: only what is still listed goes
        for (int i = 0; i < numVert; ++i) {
            if (vertList[i] != v) continue;
            vertList[i] = vertList[numVert - 1];
            --numVert;
            zCVertexTransform::Reset(*v);
            delete v;
            break;
        }
    }
    delete poly;
    for (int k = static_cast<int>(index); k < numPoly - 1; ++k)
        polyList[k] = polyList[k + 1];
    --numPoly;
}

void zCMesh::DeletePolyAndVerts(zCPolygon* poly) {
    ArraysToLists();
    for (int i = 0; i < numPoly; ++i)
        if (polyList[i] == poly) {
            DeletePolyAndVerts(static_cast<unsigned long>(i));
            return;
        }
}

void zCMesh::MergeMesh(zCMesh* other, const zMAT4& trafo) {
    ArraysToLists();
    UnshareFeatures();
    ArraysToLists();
    if (!other || other == this) return;
    other->CreateListsFromArrays();
    const int room = other->numVert > 0 ? other->numVert : 1;
    zCVertex::GetMemPool().PreAlloc(static_cast<std::size_t>(room));
    GrowVertList(room);
    AllocPolys(other->numPoly);
    zfpuControler.SaveCurrentControlWord();
    zfpuControler.SetPrecision_64();

    const bool merging = !zCPolygon::s_bAddVobsToMesh;
    if (merging) S_InitVertexMergeCache(this);

    std::vector<zCVertex*> mapped(static_cast<std::size_t>(other->numVert));
    std::unordered_map<const zCVertex*, int> otherIndex;
    otherIndex.reserve(static_cast<std::size_t>(other->numVert));
    for (int i = 0; i < other->numVert; ++i) {
        otherIndex.emplace(other->vertList[i], i); // first match
        const zVEC3 pos = trafo * other->vertList[i]->position;
        zCVertex* v = merging ? VertexInMesh(pos) : nullptr;
        if (!v) {
            if (numVert >= numVertAlloc) {
                const int d = numVert / 2 > 0 ? numVert / 2 : 1;
                zCVertex::GetMemPool().PreAlloc(static_cast<std::size_t>(d));
                GrowVertList(d);
            }
            v = new zCVertex;
            v->transformIndex = 0;
            v->position = pos;
            vertList[numVert++] = v;
            if (s_usesVertexCache) s_vertexCache.InsertSort(v);
        }
        mapped[static_cast<std::size_t>(i)] = v;
    }

    for (int i = 0; i < other->numPoly; ++i) {
        const zCPolygon* src = other->polyList[i];
        if (numPoly >= numPolyAlloc) GrowPolyList(numPoly / 2 > 0 ? numPoly / 2 : 1);
        zCPolygon* p = new zCPolygon;
        polyList[numPoly++] = p;
        src->CopyValuesInto(p);
        p->SetLightmap(src->lightmap);
        p->lastTimeDrawn = src->lastTimeDrawn;
        for (int c = 0; c < p->GetNumPolyVert(); ++c) {
            auto it = otherIndex.find(p->vertex[c]);
            if (it != otherIndex.end()) p->vertex[c] = mapped[static_cast<std::size_t>(it->second)];
        }
        p->CalcNormal();
    }

    if (merging) S_DeleteVertexMergeCache();
    zfpuControler.RestoreSavedControlWord();
}

void zCMesh::SortPolysByMaterial() {
    ArraysToLists();
    std::sort(polyList, polyList + numPoly, [](const zCPolygon* a, const zCPolygon* b) {
        return reinterpret_cast<std::uintptr_t>(a->material) < reinterpret_cast<std::uintptr_t>(b->material);
    });
}

namespace {

zCSparseArray<const void*, int>& SortTable() {
    static zCSparseArray<const void*, int> table(1031);
    return table;
}

// Elements the list does not name come after those it names, in their order: an order that
// leaves some pairs unordered would depend on where the elements stood, so sorting a sorted
// mesh again could move them.
int CompareByTable(const void* a, const void* b) {
    const int* ia = SortTable().Search(*static_cast<const void* const*>(a));
    const int* ib = SortTable().Search(*static_cast<const void* const*>(b));
    if (!ia || !ib) return ia ? -1 : (ib ? 1 : 0);
    return *ia < *ib ? -1 : (*ia > *ib ? 1 : 0);
}

} // namespace

void zCMesh::SortPolysByList(zCPolygon** list, int n) {
    ArraysToLists();
    zERR_MESSAGE(3, zERR_BEGIN,
                 "M: Sorting " + zSTRING(numPoly) + " polygons by their appearence in a list of length " +
                     zSTRING(n) + " for better spacial mesh coherence.");
    zCSparseArray<const void*, int>& table = SortTable();
    table.Clear();
    zERR_MESSAGE(5, 0, "M: Assigning indices to polygons...    ");
    for (int a = n - 1; a >= 0; --a)
        *table.Insert(list[a]) = a;
    zERR_MESSAGE(5, 0, "M: Sorting polygons...                 ");
    insertionsort(polyList, static_cast<std::size_t>(numPoly), sizeof(zCPolygon*), CompareByTable, 1);

    zERR_MESSAGE(5, 0, "M: Assigning indices to vertices...    ");
    for (int p = numPoly - 1; p >= 0; --p)
        for (int c = polyList[p]->GetNumPolyVert() - 1; c >= 0; --c)
            *table.Insert(polyList[p]->vertex[c]) = p;
    zERR_MESSAGE(5, 0, "M: sorting vertices...                 ");
    insertionsort(vertList, static_cast<std::size_t>(numVert), sizeof(zCVertex*), CompareByTable, 1);

    if (featList) {
        zERR_MESSAGE(5, 0, "M: Assigning indices to features...    ");
        for (int p = numPoly - 1; p >= 0; --p)
            for (int c = polyList[p]->GetNumPolyVert() - 1; c >= 0; --c)
                *table.Insert(polyList[p]->feature[c]) = p;
        zERR_MESSAGE(5, 0, "M: sorting features...                 ");
        insertionsort(featList, static_cast<std::size_t>(numFeat), sizeof(zCVertFeature*), CompareByTable, 1);
    }
    table.Clear();
    zERR_MESSAGE(3, zERR_END, "M: Done sorting mesh polygons.         ");
}

void zCMesh::FlipPolys() {
    for (int i = 0; i < numPoly; ++i)
        SharePoly(i)->Flip();
}

/*
 * Turns a triangle mesh into a zCProgMeshProto by removing its vertices one at a time, cheapest
 * first, and numbering everything so that what is removed first ends up last. BuildProgMeshProto
 * copies the source into linked vertices and triangles, splits the corners into wedges, prices a
 * collapse for each vertex and runs CollapseLoop. That loop consumes the topology and leaves its
 * records: vertexOrder, triOrder, wedgeColls and updates. CreateFinalPMData turns these into final
 * indices, divides the result by material and packs it into one data block. Without level of
 * detail the loop is skipped and positions and triangles keep their source order.
 */
#include "engine/mesh/zProgMeshBuilder.h"

#include "engine/base/zError.h"
#include "engine/math/zPolygon.h"
#include "engine/mesh/zMaterial.h"
#include "engine/mesh/zMesh.h"
#include "engine/render/zTexture.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <unordered_map>
#include <vector>

namespace {

constexpr int kNone = -1;
constexpr std::uint16_t kNoTarget = 0xFFFF;
constexpr float kMaxFloat = 3.4028235e38f;

struct Triangle;

// Adjacency is symmetric: if n is a neighbour of v, then v is a neighbour of n, and at least one
// triangle holds both. Build creates and deletes these objects by hand, so a raw pointer here is
// valid only until DeleteVertex or DeleteTriangle has run on it.
struct Vertex {
    int index = 0;
    zVEC3 position;
    std::vector<Vertex*> neighbours; // no duplicates, insertion order
    std::vector<Triangle*> faces;
    // Price of moving this vertex onto target. It depends on the surrounding faces, so it must be
    // computed again when a neighbour collapses.
    float cost = 0;
    Vertex* target = nullptr;
};

struct Triangle {
    int index = 0; // creation index (source polygon order after the clean-up)
    // Indices into Build::wedges. CollapseVertexWedges rewrites them, which is why the full-detail
    // corners are saved in triWedges first.
    int wedge[3] = {kNone, kNone, kNone};
    Vertex* vert[3] = {nullptr, nullptr, nullptr};
    zVEC2 uv[3];
    zVEC3 normal[3];
    zVEC3 faceNormal;
    int material = 0;

    bool HasVertex(const Vertex* v) const { return vert[0] == v || vert[1] == v || vert[2] == v; }
    int CornerOf(const Vertex* v) const {
        for (int k = 0; k < 3; ++k)
            if (vert[k] == v) return k;
        return -1;
    }
    void ComputeNormal() {
        const zVEC3 p0 = vert[0]->position, p1 = vert[1]->position, p2 = vert[2]->position;
        faceNormal = (p1 - p0) ^ (p2 - p1);
        // A triangle without area keeps a zero normal instead of dividing by zero. Its dot product
        // with any normal is then 0, which CalcEdgeCollapseCost reads like a right angle.
        if (faceNormal.Length() != 0) faceNormal.Normalize();
    }
};

struct Wedge {
    zVEC3 normal;
    zVEC2 uv;
    int position = 0; // source vertex index while building
};

// One wedge leaving the mesh. The place of the record in Build::wedgeColls is its time of removal,
// and CreateFinalPMData derives the final wedge index from it.
struct WedgeColl {
    int oldWedge = kNone;
    int newWedge = kNone; // kNone: the wedge goes away with its vertex
};

// State after a collapse. The two counts run in opposite directions: numTri is the number of
// triangles still left, numWedge the number of wedge records so far, which is the number already
// gone.
struct Update {
    int numTri = 0;
    int numWedge = 0;
};

// One sub-mesh (or the whole mesh) in growable form.
struct LazyMesh {
    std::vector<zVEC3> posList, posNormalList;
    std::vector<zCMaterial*> materials;
    std::vector<zTPMTriangle> triList;
    // Parallel to triList: the index of each triangle's material in Build::materials.
    std::vector<int> triMaterial;
    std::vector<zTPMWedge> wedgeList;
    std::vector<std::uint16_t> wedgeMap;
    // Entry k holds the triangle and wedge counts to draw when k positions are left; without level
    // of detail there is just one entry.
    std::vector<zTPMVertexUpdate> vertexUpdates;
    std::vector<std::uint16_t> triPlaneIndexList;
    std::vector<zTPMPlane> triPlaneList;
    std::vector<zTPMTriangleEdges> triEdgeList;
    std::vector<zTPMEdge> edgeList;
    std::vector<float> edgeScoreList;
};

// Keeps the order of the remaining elements and does nothing when the value is absent. The order
// matters for vertices, because CollapseLoop takes the first of several equally cheap ones.
template <class T> void EraseFirst(std::vector<T>& list, const T& value) {
    auto it = std::find(list.begin(), list.end(), value);
    if (it != list.end()) list.erase(it);
}
template <class T> bool Contains(const std::vector<T>& list, const T& value) {
    return std::find(list.begin(), list.end(), value) != list.end();
}

// The working state of one build.
class Build {
public:
    std::vector<Vertex*> vertices;
    std::vector<Triangle*> triangles;
    std::vector<Wedge> wedges;
    std::vector<WedgeColl> wedgeColls;
    std::vector<Update> updates;
    // Final position index by source vertex index.
    std::vector<int> vertexOrder;
    std::vector<int> triOrder; // by creation index; -1 for one never removed
    bool recordTriOrder = false;
    std::vector<zTPMTriangle> triWedges; // by creation index, before any collapse
    std::vector<int> triMaterials;
    std::vector<zVEC3> positions;
    // One reference is held for each non-null entry until CreateFinalPMData hands it to a
    // sub-mesh. The order is that of first use and becomes the sub-mesh order.
    std::vector<zCMaterial*> materials;
    int numTriangles = 0;

    ~Build() {
        // Triangles go before vertices because DeleteTriangle still reads its corner vertices.
        // Recording is switched off so that this tear-down cannot write removal places into
        // triOrder.
        recordTriOrder = false;
        while (!triangles.empty())
            DeleteTriangle(triangles.back());
        while (!vertices.empty())
            DeleteVertex(vertices.back());
    }

    // ---- topology --------------------------------------------------------------------------
    static void AddNeighbour(Vertex* v, Vertex* n) {
        if (v != n && !Contains(v->neighbours, n)) v->neighbours.push_back(n);
    }
    static void RemoveIfNotAdjacent(Vertex* v, Vertex* n) {
        if (!Contains(v->neighbours, n)) return;
        // The link stays as long as one face of v still holds n. Callers must therefore take the
        // vanished triangle out of v->faces, or change its corner, before calling this.
        for (const Triangle* t : v->faces)
            if (t->HasVertex(n)) return;
        EraseFirst(v->neighbours, n);
    }
    // An edge used by a single triangle makes its vertex a border vertex.
    static bool IsBorder(const Vertex* v) {
        for (const Vertex* n : v->neighbours) {
            int count = 0;
            const Triangle* previous = nullptr;
            for (const Triangle* t : v->faces) {
                if (!t->HasVertex(n)) continue;
                // Two faces on the same edge that point in nearly opposite directions, such as the
                // front and back of a thin sheet, also count as a border although the edge has two
                // triangles.
                if (previous && (previous->faceNormal * t->faceNormal) < -0.95f) return true;
                previous = t;
                ++count;
            }
            if (count == 1) return true;
        }
        return false;
    }

    Triangle* MakeTriangle(Vertex* a, Vertex* b, Vertex* c) {
        auto* t = new Triangle;
        t->vert[0] = a, t->vert[1] = b, t->vert[2] = c;
        // Only a warning: the triangle is still built. The Contains test below and the v != n test
        // in AddNeighbour keep a repeated corner from entering a list twice or becoming its own
        // neighbour.
        if (a == b || b == c || a == c)
            zerr.Warning("D: PM: degenerate triangle at: " + a->position.GetString());
        t->ComputeNormal();
        t->index = numTriangles++;
        triangles.push_back(t);
        for (Vertex* v : t->vert)
            if (!Contains(v->faces, t)) v->faces.push_back(t);
        for (int k = 0; k < 3; ++k) {
            AddNeighbour(t->vert[k], t->vert[(k + 1) % 3]);
            AddNeighbour(t->vert[k], t->vert[(k + 2) % 3]);
        }
        return t;
    }

    void DeleteTriangle(Triangle* t) {
        // The place is taken before the triangle is erased, so the first of 10 triangles to go
        // gets index 9 and the last gets 0. A coarser mesh is then a prefix of the triangle list.
        if (recordTriOrder) triOrder[std::size_t(t->index)] = int(triangles.size()) - 1;
        EraseFirst(triangles, t);
        // This must precede the adjacency tests, which would otherwise find the dying triangle and
        // keep its edges alive.
        for (Vertex* v : t->vert)
            EraseFirst(v->faces, t);
        for (int k = 0; k < 3; ++k) {
            Vertex* a = t->vert[k];
            Vertex* b = t->vert[(k + 1) % 3];
            RemoveIfNotAdjacent(a, b);
            RemoveIfNotAdjacent(b, a);
        }
        delete t;
    }

    // Expects that no triangle uses v any more: faces are not searched, and a triangle still
    // pointing here would be left with a dangling corner.
    void DeleteVertex(Vertex* v) {
        for (Vertex* n : v->neighbours)
            EraseFirst(n->neighbours, v);
        EraseFirst(vertices, v);
        delete v;
    }

    // Moves one corner of t from oldV to newV and repairs faces, neighbours and the face normal. t
    // must not contain newV yet, or it would end up with the same vertex twice; CollapseLoop
    // deletes such triangles beforehand.
    void ReplaceVertex(Triangle* t, Vertex* oldV, Vertex* newV) {
        const int k = t->CornerOf(oldV);
        if (k < 0) return;
        t->vert[k] = newV;
        EraseFirst(oldV->faces, t);
        if (!Contains(newV->faces, t)) newV->faces.push_back(t);
        for (Vertex* w : t->vert) {
            RemoveIfNotAdjacent(oldV, w);
            RemoveIfNotAdjacent(w, oldV);
        }
        for (int c = 0; c < 3; ++c) {
            AddNeighbour(t->vert[c], t->vert[(c + 1) % 3]);
            AddNeighbour(t->vert[c], t->vert[(c + 2) % 3]);
        }
        t->ComputeNormal();
    }

    // ---- wedges ------------------------------------------------------------------------------
    static bool TexCoordsMatch(zVEC2 a, zVEC2 b) {
        auto close = [](const zVEC2& p, const zVEC2& q) {
            return std::fabs(p.x - q.x) < 0.01f && std::fabs(p.y - q.y) < 0.01f;
        };
        if (close(a, b)) return true;
        // coordinates a whole repetition apart meet at the same texel
        if (a.x <= b.x)
            a.x += 1;
        else
            b.x += 1;
        if (a.y <= b.y)
            a.y += 1;
        else
            b.y += 1;
        return close(a, b);
    }
    static bool NormalsMatch(const zVEC3& a, const zVEC3& b) {
        return std::fabs(a.x - b.x) < 0.001f && std::fabs(a.y - b.y) < 0.001f &&
               std::fabs(a.z - b.z) < 0.001f;
    }

    int NewWedge(const zVEC3& normal, const zVEC2& uv, int position) {
        wedges.push_back(Wedge{normal, uv, position});
        return int(wedges.size()) - 1;
    }

    void CreateVertexWedges(Vertex* v) {
        // Wedges from here on belong to v, so the search below never joins corners of different
        // vertices. Corners at v share a wedge when texture coordinates and normal agree; a
        // texture seam or hard edge gives v several. The coordinates and normals of all triangles
        // must be filled in before this runs.
        const int first = int(wedges.size());
        for (Triangle* t : v->faces)
            for (int k = 0; k < 3; ++k) {
                if (t->vert[k] != v || t->wedge[k] != kNone) continue;
                int found = kNone;
                for (int w = first; w < int(wedges.size()) && found == kNone; ++w)
                    if (TexCoordsMatch(t->uv[k], wedges[std::size_t(w)].uv) &&
                        NormalsMatch(t->normal[k], wedges[std::size_t(w)].normal))
                        found = w;
                t->wedge[k] = found != kNone ? found : NewWedge(t->normal[k], t->uv[k], v->index);
            }
    }

    // ---- collapse costs ------------------------------------------------------------------------
    static float CalcEdgeCollapseCost(const Vertex* u, const Vertex* v) {
        const float length = (v->position - u->position).Length();
        std::vector<const Triangle*> sides;
        for (const Triangle* t : u->faces)
            if (t->HasVertex(v)) sides.push_back(t);
        float curvature = 0;
        for (const Triangle* f : u->faces) {
            float smallest = 1;
            for (const Triangle* s : sides)
                smallest = std::min(smallest, (1 - s->faceNormal * f->faceNormal) / 2);
            curvature = std::max(curvature, smallest);
        }
        // Pulling a border vertex inward along an interior edge would eat into the outline, so it
        // gets full curvature. Sliding along the border itself, where the edge has one triangle,
        // keeps the normal price.
        if (sides.size() > 1 && IsBorder(u)) curvature = 1;
        return static_cast<float>(curvature * length);
    }

    static void CalcVertexCollapseTarget(Vertex* v) {
        if (v->neighbours.empty()) {
            // Edge costs are 0 or more, so a negative value makes isolated vertices leave before
            // all others. No triangle is lost with them.
            v->cost = -0.01f;
            v->target = nullptr;
            return;
        }
        v->cost = kMaxFloat;
        v->target = nullptr;
        for (Vertex* n : v->neighbours) {
            // A cost that is not a number fails this comparison. If that happens for every
            // neighbour, target stays null, a case CollapseLoop handles.
            const float c = CalcEdgeCollapseCost(v, n);
            if (c < v->cost) v->cost = c, v->target = n;
        }
    }

    // Gives each face of u a wedge at v before the topology changes, and records where u's wedges
    // went. Faces holding both vertices supply the pairs. Say u has wedges 4 and 5 on two sides of
    // a seam and a shared face pairs 4 with 7: faces using 4 switch to 7, while a face using 5
    // finds no pair and gets a new wedge at v. With v null, the wedges simply end.
    void CollapseVertexWedges(Vertex* u, Vertex* v) {
        std::vector<WedgeColl> pairs;
        if (v)
            for (const Triangle* t : u->faces)
                if (t->HasVertex(v)) pairs.push_back({t->wedge[t->CornerOf(u)], t->wedge[t->CornerOf(v)]});
        // Records from here on belong to this collapse. Looking them up keeps a wedge used by
        // several faces down to one record, which matters because the number of records is taken
        // as the number of wedges gone.
        const std::size_t s = wedgeColls.size();
        for (Triangle* t : u->faces) {
            const int k = t->CornerOf(u);
            const int w = t->wedge[k];
            const WedgeColl* pair = nullptr;
            for (const WedgeColl& p : pairs)
                if (p.oldWedge == w) {
                    pair = &p;
                    break;
                }
            if (pair) {
                const int newWedge = pair->newWedge;
                const WedgeColl* record = nullptr;
                for (std::size_t j = s; j < wedgeColls.size() && !record; ++j)
                    if (wedgeColls[j].oldWedge == w) record = &wedgeColls[j];
                if (record) {
                    t->wedge[k] = record->newWedge;
                } else {
                    wedgeColls.push_back({w, newWedge});
                    t->wedge[k] = newWedge;
                }
            } else if (v) {
                // Keeps the normal and texture coordinates the corner had at u and changes only
                // the position. This makes the wedge list grow during the loop, so its final size
                // is known only afterwards.
                const int created = NewWedge(t->normal[k], t->uv[k], v->index);
                // Later faces of u with the same old wedge now find this pair and share the new
                // wedge.
                pairs.push_back({w, created});
                wedgeColls.push_back({w, created});
                t->wedge[k] = created;
            } else {
                wedgeColls.push_back({w, kNone});
                t->wedge[k] = kNone;
            }
        }
    }

    // Removes vertices until none is left. Costs and targets must be set for all vertices
    // beforehand, and triOrder, vertexOrder and remap (if given) must already have their full
    // size, since they are written by index.
    void CollapseLoop(zCArray<int>* remap) {
        while (!vertices.empty()) {
            Vertex* u = vertices.front();
            for (Vertex* v : vertices)
                if (v->cost < u->cost) u = v;
            const int c = int(vertices.size());
            // With 5 vertices left, the one removed now gets final index 4, and remap[4] names its
            // source index. The last one left gets 0.
            vertexOrder[std::size_t(u->index)] = c - 1;
            if (remap) (*remap)[c - 1] = u->index;
            Vertex* v = u->target;
            // Runs while u still has its faces, because the pairs come from the triangles that the
            // next steps delete.
            CollapseVertexWedges(u, v);
            if (!v) {
                // only a vertex whose costs are not numbers keeps triangles without a target
                while (!u->faces.empty())
                    DeleteTriangle(u->faces.back());
                DeleteVertex(u);
            } else {
                // A copy is needed because the steps below empty u->neighbours.
                const std::vector<Vertex*> around = u->neighbours;
                // Triangles on the collapsing edge vanish first, as moving u onto v would leave
                // them without area. Both loops run backwards because each call takes an entry out
                // of u->faces.
                for (int i = int(u->faces.size()) - 1; i >= 0; --i)
                    if (i < int(u->faces.size()) && u->faces[std::size_t(i)]->HasVertex(v))
                        DeleteTriangle(u->faces[std::size_t(i)]);
                for (int i = int(u->faces.size()) - 1; i >= 0; --i)
                    if (i < int(u->faces.size())) ReplaceVertex(u->faces[std::size_t(i)], u, v);
                DeleteVertex(u);
                // Each vertex that had u as its target is among u's neighbours, so this refresh
                // leaves no target pointing at the deleted vertex. Costs further away are left as
                // they were.
                for (Vertex* n : around)
                    if (Contains(vertices, n)) CalcVertexCollapseTarget(n);
            }
            // One entry for each vertex removed, on top of the full-detail entry pushed before the
            // loop.
            updates.push_back({int(triangles.size()), int(wedgeColls.size())});
        }
    }

    // ---- final data ------------------------------------------------------------------------------
    static void CalcPosNormals(LazyMesh& m) {
        m.posNormalList.assign(m.posList.size(), zVEC3(0, 0, 0));
        for (zTPMWedge& w : m.wedgeList) {
            const float len = w.GetNormal().Length();
            if (len <= 0.98f || len > 1.02f) {
                w.SetNormal(zVEC3(-0.70710677f, -0.70710677f, 0));
                m.posNormalList[w.position] = zVEC3(0, 0, 0);
            } else {
                m.posNormalList[w.position] = w.GetNormal();
            }
        }
    }

    // Gives each triangle an index into a shared list of planes. Positions always come from whole,
    // because wedge positions index the list of the entire mesh even in a sub-mesh.
    static void CalcTriPlaneList(const LazyMesh& whole, LazyMesh& m) {
        m.triPlaneIndexList.assign(m.triList.size(), 0);
        m.triPlaneList.clear();
        for (std::size_t i = 0; i < m.triList.size(); ++i) {
            const zTPMTriangle& t = m.triList[i];
            const zVEC3 p0 = whole.posList[m.wedgeList[t.wedge[0]].position];
            const zVEC3 p1 = whole.posList[m.wedgeList[t.wedge[1]].position];
            const zVEC3 p2 = whole.posList[m.wedgeList[t.wedge[2]].position];
            zVEC3 e1 = p1 - p0, e2 = p2 - p1;
            bool degenerate = e1.Length() == 0 || e2.Length() == 0;
            if (!degenerate) {
                e1.Normalize(), e2.Normalize();
                // Parallel or opposite edges mean that the three corners lie on a line, so a cross
                // product would give no direction.
                degenerate = e1.IsEqualEps(e2) || e1.IsEqualEps(-e2);
            }
            zTPMPlane plane{};
            int used = -1;
            if (degenerate) {
                // Without a usable normal the plane passes through the origin and faces from the
                // first corner towards it. It is appended without a search.
                zVEC3 n = -p0;
                if (n.Length() != 0) n.Normalize();
                plane.Set(zTPlane(0, n));
            } else {
                // The operands are ordered so that this normal points opposite to
                // Triangle::faceNormal for the same corners.
                zVEC3 n = (p0 - p1) ^ (p2 - p1);
                n.Normalize();
                const float d = n * p1;
                for (std::size_t k = 0; k < m.triPlaneList.size() && used < 0; ++k) {
                    const zTPlane q = m.triPlaneList[k].Get();
                    // Nearly equal planes are merged, so a triangle's stored plane may be off by
                    // up to 0.1 in distance and slightly in direction. The first match in the list
                    // wins.
                    if (std::fabs(q.distance - d) <= 0.1f && q.normal * n >= 0.95f) used = int(k);
                }
                plane.Set(zTPlane(d, n));
            }
            if (used < 0) {
                m.triPlaneList.push_back(plane);
                used = int(m.triPlaneList.size()) - 1;
            }
            m.triPlaneIndexList[i] = static_cast<std::uint16_t>(used);
        }
    }

    // Builds the list of unique edges and a score for each. Edges join wedges, not positions, so
    // the two sides of a texture seam give two separate edges. The direction of travel does not
    // matter: 3 to 8 and 8 to 3 are one edge.
    static void CalcSubdivData(const LazyMesh& whole, LazyMesh& m) {
        m.triEdgeList.assign(m.triList.size(), zTPMTriangleEdges{});
        m.edgeList.clear();
        for (std::size_t i = 0; i < m.triList.size(); ++i)
            for (int c = 0; c < 3; ++c) {
                const std::uint16_t a = m.triList[i].wedge[c], b = m.triList[i].wedge[(c + 1) % 3];
                int found = -1;
                for (std::size_t e = 0; e < m.edgeList.size() && found < 0; ++e) {
                    const zTPMEdge& edge = m.edgeList[e];
                    if ((edge.wedge[0] == a && edge.wedge[1] == b) ||
                        (edge.wedge[0] == b && edge.wedge[1] == a))
                        found = int(e);
                }
                if (found < 0) {
                    m.edgeList.push_back(zTPMEdge{{a, b}});
                    found = int(m.edgeList.size()) - 1;
                }
                m.triEdgeList[i].edge[c] = static_cast<std::uint16_t>(found);
            }
        m.edgeScoreList.clear();
        for (const zTPMEdge& edge : m.edgeList) {
            const int posA = m.wedgeList[edge.wedge[0]].position, posB = m.wedgeList[edge.wedge[1]].position;
            const zVEC3 pa = whole.posList[std::size_t(posA)], pb = whole.posList[std::size_t(posB)];
            const auto normalOf = [&whole](int p) {
                return std::size_t(p) < whole.posNormalList.size() ? whole.posNormalList[std::size_t(p)]
                                                                   : zVEC3(0, 0, 0);
            };
            const zVEC3 na = normalOf(posA), nb = normalOf(posB);
            const float len = (pa - pb).Length();
            zVEC3 d = pb - pa;
            float score = 0;
            if (d.Length() != 0) {
                d.Normalize();
                // For unit normals this is the cosine of the difference between the angles the two
                // normals make with the edge. Angles of 90 and 30 degrees give 0.5, and a length
                // of 10 then scores (1 - 0.5) * 10 * 0.2 = 1. Equal angles score 0.
                float c = (d * nb) * (d * na) + (na ^ d).Length() * (nb ^ d).Length();
                // Normals that diverge this strongly are treated as flat, so the edge scores 0.
                if (c < -0.1f) c = 1;
                c = std::clamp(c, 0.0f, 1.0f);
                score = (1 - c) * len * 0.2f;
            }
            m.edgeScoreList.push_back(score);
        }
    }

    // Extracts the part of whole that belongs to one material. Wedges and triangles are copied in
    // ascending order, so what goes first in the whole mesh also goes first here and prefixes keep
    // working.
    static void CreateLazySubMesh(int flags, const LazyMesh& whole, int material, LazyMesh& m) {
        const std::size_t numW = whole.wedgeList.size();
        std::vector<char> marked(numW, 0);
        for (std::size_t t = 0; t < whole.triList.size(); ++t)
            if (whole.triMaterial[t] == material)
                for (std::uint16_t w : whole.triList[t].wedge)
                    marked[w] = 1;
        const bool lod = !(flags & zPM_BUILD_FLAG_NO_LOD);
        if (lod)
            for (std::size_t i = 1; i < numW; ++i) {
                if (!marked[i]) continue;
                std::uint16_t next = whole.wedgeMap[i];
                // A coarser level replaces wedges by their targets, so those must be copied too
                // even if no full-detail triangle of this material uses them. Targets have lower
                // indices than their sources, so the walk ends.
                while (next != kNoTarget && next != 0 && !marked[next]) {
                    marked[next] = 1;
                    next = whole.wedgeMap[next];
                }
            }
        std::vector<int> local(numW, -1);
        for (std::size_t i = 0; i < numW; ++i)
            if (marked[i]) {
                local[i] = int(m.wedgeList.size());
                m.wedgeList.push_back(whole.wedgeList[i]);
            }
        for (std::size_t t = 0; t < whole.triList.size(); ++t)
            if (whole.triMaterial[t] == material) {
                zTPMTriangle tri{};
                for (int c = 0; c < 3; ++c)
                    tri.wedge[c] = static_cast<std::uint16_t>(local[whole.triList[t].wedge[c]]);
                m.triList.push_back(tri);
                m.triMaterial.push_back(material);
            }
        if (lod) {
            m.wedgeMap.assign(m.wedgeList.size(), kNoTarget);
            for (std::size_t i = 0; i < numW; ++i) {
                if (local[i] < 0) continue;
                const std::uint16_t target = whole.wedgeMap[i];
                if (target != kNoTarget && local[target] >= 0)
                    m.wedgeMap[std::size_t(local[i])] = static_cast<std::uint16_t>(local[target]);
            }
            // As many entries as the whole mesh has, because the positions are shared and the
            // level of detail is chosen by position count.
            const std::size_t n = whole.vertexUpdates.size();
            m.vertexUpdates.assign(n, zTPMVertexUpdate{});
            int t = int(m.triList.size()), w = int(m.wedgeList.size());
            // Walks back from full detail and takes off what each collapse removed from this
            // material. If the whole mesh drops from 10 to 8 triangles and only triangle 9 is of
            // this material, a local count of 6 becomes 5.
            for (std::size_t k = n; k-- > 0;) {
                m.vertexUpdates[k] = {static_cast<std::uint16_t>(t), static_cast<std::uint16_t>(w)};
                if (k == 0) break;
                for (int ti = whole.vertexUpdates[k - 1].numTri; ti < whole.vertexUpdates[k].numTri; ++ti)
                    if (whole.triMaterial[std::size_t(ti)] == material) --t;
                for (int wi = whole.vertexUpdates[k - 1].numWedge; wi < whole.vertexUpdates[k].numWedge; ++wi)
                    if (local[std::size_t(wi)] > 0) --w;
            }
        } else {
            m.vertexUpdates.push_back({static_cast<std::uint16_t>(m.triList.size()),
                                       static_cast<std::uint16_t>(m.wedgeList.size())});
        }
        if (!(flags & zPM_BUILD_FLAG_NO_TRIPLANES)) CalcTriPlaneList(whole, m);
        if (flags & zPM_BUILD_FLAG_SUBDIV_DATA) CalcSubdivData(whole, m);
    }

    template <class T, class E>
    static void Place(std::uint8_t*& cursor, const std::vector<E>& list, zCArrayAdapt<T>& view) {
        static_assert(sizeof(T) == sizeof(E));
        view.SetArray(reinterpret_cast<T*>(cursor), int(list.size()));
        if (!list.empty()) std::memcpy(cursor, list.data(), sizeof(E) * list.size());
        cursor += sizeof(E) * list.size();
    }
    template <class E> static std::size_t Bytes(const std::vector<E>& list) {
        return sizeof(E) * list.size();
    }
    // Must sum exactly the lists that CopySubMeshData places, since the block is allocated from
    // this total. A list added to one belongs in the other as well.
    static std::size_t SubMeshBytes(const LazyMesh& m) {
        return Bytes(m.triList) + Bytes(m.wedgeList) + Bytes(m.wedgeMap) + Bytes(m.vertexUpdates) +
               Bytes(m.triPlaneIndexList) + Bytes(m.triPlaneList) + Bytes(m.triEdgeList) + Bytes(m.edgeList) +
               Bytes(m.edgeScoreList);
    }
    static void CopySubMeshData(std::uint8_t*& cursor, const LazyMesh& m, zCProgMeshProto::zCSubMesh& sub) {
        Place(cursor, m.triList, sub.triList);
        Place(cursor, m.wedgeList, sub.wedgeList);
        Place(cursor, m.wedgeMap, sub.wedgeMap);
        sub.colorList.Clear(); // built meshes carry no colours
        Place(cursor, m.vertexUpdates, sub.vertexUpdates);
        Place(cursor, m.triPlaneIndexList, sub.triPlaneIndexList);
        Place(cursor, m.triPlaneList, sub.triPlaneList);
        Place(cursor, m.triEdgeList, sub.triEdgeList);
        Place(cursor, m.edgeList, sub.edgeList);
        Place(cursor, m.edgeScoreList, sub.edgeScoreList);
    }

    // Needs the finished records of the loop, or the identity orders without level of detail.
    // Order of work: number the wedges, fill the whole mesh, split it by material, then allocate
    // and pack.
    void CreateFinalPMData(int flags, zCProgMeshProto* target) {
        const bool lod = !(flags & zPM_BUILD_FLAG_NO_LOD);
        const bool single = materials.size() == 1;
        const int numW = int(wedges.size());
        std::vector<int> order(std::size_t(numW), -1), wedgeTarget(std::size_t(numW), kNone);
        std::vector<char> hasRecord(std::size_t(numW), 0);
        for (std::size_t j = 0; j < wedgeColls.size(); ++j) {
            const int old = wedgeColls[j].oldWedge;
            if (old < 0 || hasRecord[std::size_t(old)]) continue;
            hasRecord[std::size_t(old)] = 1;
            // Record j gets the jth index from the end. With 10 wedges and 7 records, the records
            // take 9 down to 3, and the wedges never recorded fill 0 to 2. After 4 records the
            // surviving wedges are the prefix 0 to 5.
            order[std::size_t(old)] = numW - 1 - int(j);
            wedgeTarget[std::size_t(old)] = wedgeColls[j].newWedge;
        }
        int nextFree = 0;
        for (int i = 0; i < numW; ++i)
            if (!hasRecord[std::size_t(i)]) order[std::size_t(i)] = nextFree++;

        LazyMesh whole;
        whole.materials = materials;
        whole.posList.assign(positions.size(), zVEC3(0, 0, 0));
        for (std::size_t i = 0; i < positions.size(); ++i)
            whole.posList[std::size_t(vertexOrder[i])] = positions[i];
        whole.wedgeList.assign(std::size_t(numW), zTPMWedge{});
        if (lod) whole.wedgeMap.assign(std::size_t(numW), kNoTarget);
        for (int i = 0; i < numW; ++i) {
            const Wedge& w = wedges[std::size_t(i)];
            zTPMWedge& out = whole.wedgeList[std::size_t(order[std::size_t(i)])];
            out.SetNormal(w.normal);
            out.SetTexUV(w.uv);
            out.position = static_cast<std::uint16_t>(vertexOrder[std::size_t(w.position)]);
            if (lod && hasRecord[std::size_t(i)] && wedgeTarget[std::size_t(i)] != kNone)
                whole.wedgeMap[std::size_t(order[std::size_t(i)])] =
                    static_cast<std::uint16_t>(order[std::size_t(wedgeTarget[std::size_t(i)])]);
        }
        const std::size_t numT = triWedges.size();
        whole.triList.assign(numT, zTPMTriangle{});
        whole.triMaterial.assign(numT, 0);
        int nextTri = 0;
        for (std::size_t t = 0; t < numT; ++t) {
            const int at = (lod && triOrder[t] >= 0) ? triOrder[t] : (lod ? nextTri++ : int(t));
            zTPMTriangle tri{};
            for (int c = 0; c < 3; ++c)
                tri.wedge[c] = static_cast<std::uint16_t>(order[triWedges[t].wedge[c]]);
            whole.triList[std::size_t(at)] = tri;
            whole.triMaterial[std::size_t(at)] = triMaterials[t];
        }
        const std::size_t n = updates.size();
        whole.vertexUpdates.assign(n, zTPMVertexUpdate{});
        // Reverses time into position count: updates[0], the full mesh, becomes the last entry.
        // With 4 vertices there are 5 entries, and index 4 is full detail. Wedges gone are turned
        // into wedges left here.
        for (std::size_t j = 0; j < n; ++j)
            whole.vertexUpdates[n - 1 - j] = {static_cast<std::uint16_t>(updates[j].numTri),
                                              static_cast<std::uint16_t>(numW - updates[j].numWedge)};
        if (!(flags & zPM_BUILD_FLAG_NO_POSNORMALS)) CalcPosNormals(whole);

        std::vector<LazyMesh> subs;
        if (single) {
            // Source and destination may be the same object: the calls read positions, normals,
            // triangles and wedges and write only the plane and edge lists.
            if (!(flags & zPM_BUILD_FLAG_NO_TRIPLANES)) CalcTriPlaneList(whole, whole);
            if (flags & zPM_BUILD_FLAG_SUBDIV_DATA) CalcSubdivData(whole, whole);
        } else {
            subs.resize(materials.size());
            for (std::size_t k = 0; k < materials.size(); ++k) {
                subs[k].materials = {materials[k]};
                CreateLazySubMesh(flags, whole, int(k), subs[k]);
            }
        }
        std::size_t size = Bytes(whole.posList) + Bytes(whole.posNormalList);
        if (single) size += SubMeshBytes(whole);
        for (const LazyMesh& s : subs)
            size += SubMeshBytes(s);
        std::uint8_t* cursor = target->AllocDataPool(int(size));
        Place(cursor, whole.posList, target->posList);
        Place(cursor, whole.posNormalList, target->posNormalList);
        target->AllocSubMeshes(int(materials.size()));
        target->numSubMeshes = int(materials.size());
        for (std::size_t k = 0; k < materials.size(); ++k) {
            zCProgMeshProto::zCSubMesh& sub = target->subMeshList[k];
            sub.material = materials[k]; // the reference the build took passes over
            CopySubMeshData(cursor, single ? whole : subs[k], sub);
        }
        // Dropped without a release, because each reference now belongs to a sub-mesh.
        materials.clear();
    }
};

} // namespace

// Returns 0 on null arguments, with nothing touched, or on a mesh that is too big. The source is
// changed as well: degenerate polygons may be removed, its normals are recalculated and its
// alpha-testing flag is updated.
int zCProgMeshBuilder::BuildProgMeshProto(zCMesh* source, zCProgMeshProto* target, zCArray<int>* posRemap,
                                          int flags) {
    if (!source || !target) return 0;
    const bool lod = !(flags & zPM_BUILD_FLAG_NO_LOD);
    // Opens a log block; each return below must close it with zERR_END.
    zerr.Report(zERR_TYPE_INFO, 0, zSTRING("D: PM: Building ProgMesh... (") + (lod ? "LOD)" : "no LOD)"), 3,
                zERR_BEGIN);

    if (!(flags & zPM_BUILD_FLAG_KEEP_DEGENERATE)) source->RemoveDegeneratePolys();
    source->CalcVertexNormals((flags & zPM_BUILD_FLAG_SMOOTH_NORMALS) ? zCMesh::zVERTNORMAL_SMOOTH
                                                                      : zCMesh::zVERTNORMAL_MATERIAL);
    // Clearing comes before the size test, so a refused mesh leaves the target empty but with the
    // new boxes.
    target->ClearData();
    target->bbox3D = source->bbox3D;
    target->obbox3D = source->obbox3D;

    // Positions and wedges are 16-bit indices in the data block.
    int numTri = 0;
    for (int i = 0; i < source->numPoly; ++i)
        if (source->SharePoly(i)->polyNumVert >= 3) ++numTri;
    // There is at most one start wedge for each triangle corner. 21844 triangles give 65532
    // corners and pass; 21845 give 65535 and are refused. 0xFFFF itself is taken as the "no
    // target" mark.
    if (source->numVert > 0xFFFE || numTri * 3 > 0xFFFE) {
        zerr.Fault("D: PM: mesh too big for a progressive mesh: " + source->meshName);
        zerr.Report(zERR_TYPE_INFO, 0, "", 3, zERR_END);
        return 0;
    }

    Build b;
    std::unordered_map<const zCVertex*, Vertex*> byVertex;
    b.vertices.reserve(std::size_t(source->numVert));
    for (int i = 0; i < source->numVert; ++i) {
        zCVertex* mv = source->ShareVert(i);
        auto* v = new Vertex;
        v->index = i;
        v->position = mv->position;
        b.vertices.push_back(v);
        b.positions.push_back(mv->position);
        byVertex[mv] = v;
    }
    int alphaTesting = source->GetAlphaTestingEnabled();
    for (int i = 0; i < source->numPoly; ++i) {
        zCPolygon* poly = source->SharePoly(i);
        // Only the first three corners are read below, so the source must be triangulated for
        // larger polygons to survive whole.
        if (poly->polyNumVert < 3) continue;
        Vertex* corner[3] = {};
        bool known = true;
        for (int k = 0; k < 3; ++k) {
            auto it = byVertex.find(poly->vertex[k]);
            known = known && it != byVertex.end();
            if (known) corner[k] = it->second;
        }
        if (!known) continue; // a corner outside the mesh's vertex list
        zCMaterial* mat = poly->GetMaterial();
        // Compared by pointer. A null material is a valid entry and gets a sub-mesh of its own.
        int matIndex = int(std::find(b.materials.begin(), b.materials.end(), mat) - b.materials.begin());
        if (matIndex == int(b.materials.size())) {
            // Checked once for each distinct material. The flag starts with the source's value and
            // is only ever raised, so one such material switches alpha testing on for the whole
            // mesh.
            if (mat && mat->alphaFunc == 7) {
                alphaTesting = 1;
            } else if (mat && mat->GetTexture()) {
                mat->GetTexture()->CacheIn(-1);
                if (mat->GetTexture()->HasAlpha()) alphaTesting = 1;
            }
            b.materials.push_back(mat);
            if (mat) mat->AddRef();
        }
        Triangle* t = b.MakeTriangle(corner[0], corner[1], corner[2]);
        t->material = matIndex;
        for (int k = 0; k < 3; ++k) {
            const zCVertFeature* f = poly->feature ? poly->feature[k] : nullptr;
            // Without a texture the coordinates are all zero, so they cannot split a vertex into
            // needless wedges.
            t->uv[k] = (f && mat && mat->GetTexture()) ? zVEC2(f->texu, f->texv) : zVEC2(0, 0);
            t->normal[k] = f ? f->normal : zVEC3(0, 0, 0);
        }
    }
    source->SetAlphaTestingEnabled(alphaTesting);

    // Wedges and the full mesh's triangle list.
    for (Vertex* v : b.vertices)
        b.CreateVertexWedges(v);
    zERR_MESSAGE(5, 0, "D: PM: num startWedges: " + zSTRING(int(b.wedges.size())));
    for (const Triangle* t : b.triangles) {
        zTPMTriangle tw{};
        for (int c = 0; c < 3; ++c)
            tw.wedge[c] = static_cast<std::uint16_t>(t->wedge[c] < 0 ? 0xFFFF : t->wedge[c]);
        // Saved now because the loop rewrites Triangle::wedge and deletes the triangles.
        b.triWedges.push_back(tw);
        b.triMaterials.push_back(t->material);
    }
    const float volume = target->bbox3D.GetVolume();
    // Triangles per unit of box volume, whatever the name says: 200 triangles in a box of volume
    // 50 give 4. A flat box without volume gives 0.
    target->avgArea = volume != 0 ? float(b.triangles.size()) / volume : 0;
    {
        char text[64];
        std::snprintf(text, sizeof(text), "%.9g", double(target->avgArea));
        zerr.Message(zSTRING("D: PM: avgArea: ") + text);
    }
    // The full-detail state, before any wedge is gone. Without level of detail it remains the only
    // entry.
    b.updates.push_back({int(b.triangles.size()), 0});

    const int numVert = int(b.vertices.size());
    b.triOrder.assign(b.triWedges.size(), -1);
    b.vertexOrder.assign(std::size_t(numVert), 0);
    if (posRemap) {
        posRemap->EmptyList();
        posRemap->AllocAbs(numVert);
        // The identity is the final answer without level of detail; otherwise CollapseLoop
        // overwrites each slot.
        for (int i = 0; i < numVert; ++i)
            posRemap->InsertEnd(i);
    }
    if (!lod) {
        for (int i = 0; i < numVert; ++i)
            b.vertexOrder[std::size_t(i)] = i;
        for (std::size_t t = 0; t < b.triOrder.size(); ++t)
            b.triOrder[t] = int(t);
    } else {
        // A separate pass once all triangles are linked, because a cost depends on the complete
        // surroundings of a vertex.
        for (Vertex* v : b.vertices)
            Build::CalcVertexCollapseTarget(v);
        b.recordTriOrder = true;
        b.CollapseLoop(posRemap);
        b.recordTriOrder = false;
    }
    b.CreateFinalPMData(flags, target);
    target->SetAlphaTestingEnabled(alphaTesting);

    zERR_MESSAGE(5, 0, "D: PM: num verts: " + zSTRING(source->numVert));
    zERR_MESSAGE(5, 0, "D: PM: num tris: " + zSTRING(source->numPoly));
    zERR_MESSAGE(5, 0, "D: PM: num wedges: " + zSTRING(int(b.wedges.size())));
    zERR_MESSAGE(5, 0, "D: PM: num wedgeColl: " + zSTRING(int(b.wedgeColls.size())));
    zERR_MESSAGE(5, 0, "D: PM: num vertUpdates: " + zSTRING(int(b.updates.size())));
    zerr.Report(zERR_TYPE_INFO, 0, "", 3, zERR_END);
    return 1;
}

// A static entry with the signature of zTProgMeshBuildFunc, so the builder can be passed as a
// plain function pointer.
int zCProgMeshBuilder::S_Build(zCMesh* source, zCProgMeshProto* target, zCArray<int>* posRemap,
                               int buildFlags) {
    zCProgMeshBuilder builder;
    return builder.BuildProgMeshProto(source, target, posRemap, buildFlags);
}

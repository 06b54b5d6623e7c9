// Polygon clean-up and conversion: triangles to n-gons, degenerate polygons, merging meshes,
// sorting and flipping.
#include "engine/base/zError.h"
#include "engine/base/zFPU.h"
#include "engine/mesh/zMaterial.h"
#include "engine/mesh/zMesh.h"
#include "engine/mesh/zMesh_Internal.h"

#include <algorithm>
#include <cmath>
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

void zCMesh::ConvertTrisToNPolys(zCPolygon** polys, int numPolys, zCMesh* mesh, int sectorPolysOnly) {
    zerr.Message("D: MSH: Converting tris to n-Polys...");
    zfpuControler.SaveCurrentControlWord();
    zfpuControler.SetPrecision_53();

    zCArray<zCPolygon*> work(32);
    for (int i = 0; i < numPolys; ++i)
        if (!sectorPolysOnly || polys[i]->flags.sectorPoly) work.InsertEnd(polys[i]);
    int removed = 0;
    int maxVert = 0;
    zCArray<zCPolygon*> group(32);
    zCArray<zCVertex*> mergedVerts(32);
    zCArray<zCVertFeature> mergedFeats(32);

    while (work.GetNum() > 0) {
        zCPolygon* seed = work[0];
        const float seedDist = seed->polyPlane.distance;
        const zVEC3 seedNormal = seed->polyPlane.normal;
        const int kind = seed->material && seed->material->IsPortalMaterial() ? 2 : (sectorPolysOnly ? 1 : 0);
        const tConvertTolerance& tol = kTolerance[kind];

        // the group: same material, nearly the same plane; the seed always joins
        group.EmptyList();
        for (int i = 0; i < work.GetNum();) {
            zCPolygon* q = work[i];
            const bool joins = q == seed || (q->material == seed->material &&
                                             std::fabs(q->polyPlane.distance - seedDist) <= tol.planeDist &&
                                             q->polyPlane.normal * seedNormal >= tol.normalDot);
            if (joins) {
                group.InsertEnd(q);
                work.RemoveIndex(i);
            } else {
                ++i;
            }
        }
        if (group.GetNum() < 2) continue;

        // projection onto the plane of the two weaker axes of the seed's normal
        const float ax = std::fabs(seedNormal.x), ay = std::fabs(seedNormal.y), az = std::fabs(seedNormal.z);
        int dominant = 0;
        if (ax < ay) dominant = 1;
        if (az > std::max(ax, ay)) dominant = 2;
        const int a1 = (dominant + 1) % 3, a2 = (dominant + 2) % 3;

        for (bool merged = true; merged;) {
            merged = false;
            for (int ai = 0; ai < group.GetNum() && !merged; ++ai) {
                zCPolygon* A = group[ai];
                const int nA = A->GetNumPolyVert();
                for (int bi = 0; bi < group.GetNum() && !merged; ++bi) {
                    if (bi == ai) continue;
                    zCPolygon* B = group[bi];
                    const int nB = B->GetNumPolyVert();
                    for (int v = 0; v < nA && !merged; ++v) {
                        const int w = (v + 1) % nA;
                        for (int e = 0; e < nB && !merged; ++e) {
                            const int E = (e + 1) % nB;
                            if (B->vertex[e] != A->vertex[w] || B->vertex[E] != A->vertex[v]) continue;
                            if (!TexClose(B->feature[e], A->feature[w], tol.texCoord) ||
                                !TexClose(B->feature[E], A->feature[v], tol.texCoord))
                                continue;
                            const int Q = nA + nB - 2;
                            if (Q < 3 || Q > kMaxMergedCorners) continue;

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
                            bool left = false, right = false, convex = true;
                            for (int step = 1; step <= Q && convex; ++step) {
                                const int U = step % Q;
                                const zVEC3& pp = mergedVerts[(U + Q - 1) % Q]->position;
                                const zVEC3& pu = mergedVerts[U]->position;
                                const zVEC3& pn = mergedVerts[(U + 1) % Q]->position;
                                if (pp == pn) {
                                    convex = false;
                                    break;
                                }
                                const double c = (static_cast<double>(pu[a1]) - pp[a1]) *
                                                     (static_cast<double>(pn[a2]) - pu[a2]) -
                                                 (static_cast<double>(pu[a2]) - pp[a2]) *
                                                     (static_cast<double>(pn[a1]) - pu[a1]);
                                if (c < -tol.convexity) right = true;
                                if (c > tol.convexity) left = true;
                                if (left && right) convex = false;
                            }
                            if (!convex) continue;
                            if (tol.planarMapping && !CheckTexUVOnPlane(mergedVerts, mergedFeats)) continue;

                            // A takes the merged corners, keeping its plane and material
                            A->RemoveVerticesAndFeatures();
                            A->AllocVerts(Q);
                            for (int i = Q - 1; i >= 0; --i) {
                                A->SetVertex(i, mergedVerts[i]);
                                A->SetFeature(i, mergedFeats[i]);
                            }
                            maxVert = std::max(maxVert, static_cast<int>(A->GetNumPolyVert()));
                            group.RemoveIndex(bi);
                            if (mesh) mesh->DeletePoly(B);
                            ++removed;
                            merged = true; // search again from the first polygon
                        }
                    }
                }
            }
        }
    }

    zerr.Message("D: MSH: ..polys removed: " + zSTRING(removed) + ", maxVert: " + zSTRING(maxVert));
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
            ResetVertexTransform(v);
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

int CompareByTable(const void* a, const void* b) {
    const int* ia = SortTable().Search(*static_cast<const void* const*>(a));
    const int* ib = SortTable().Search(*static_cast<const void* const*>(b));
    if (!ia || !ib) return 0;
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

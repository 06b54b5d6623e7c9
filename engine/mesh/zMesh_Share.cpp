// Feature sharing and vertex normals.
#include "engine/base/zError.h"
#include "engine/mesh/zMaterial.h"
#include "engine/mesh/zMesh.h"
#include "engine/mesh/render/z3d.h"
#include "engine/mesh/zMesh_Internal.h"

#include <cmath>
#include <cstdint>
#include <unordered_map>
#include <vector>

using namespace zmesh;

// Merges near-identical polygon corner features into one shared block, splits them back into
// per-polygon copies, and computes the corner normals stored in them. ShareFeatures keeps one
// feature per vertex for all corners that S_FeaturesAreEqual accepts and repoints the polygons at
// it. UnshareFeatures does the reverse. CalcVertexNormals and UnSmoothMesh unshare first, so a
// normal written for one polygon's corner cannot change another polygon's, and they leave the mesh
// unshared. Sharing again is up to the caller, after the normals are final.
int zCMesh::S_FeaturesAreEqual(const zCVertFeature& a, const zCVertFeature& b) {
    // For unit normals this accepts directions up to about 45 degrees apart. Closeness is not
    // transitive, so which features merge depends on the order in which they are compared.
    if (a.normal * b.normal < 0.7f) return 0;
    if (std::fabs(a.texu - b.texu) > 0.03f) return 0;
    if (std::fabs(a.texv - b.texv) > 0.03f) return 0;
    return 1;
}

void zCMesh::ShareFeatures() {
    const bool wasShared = featArray || featList;
    // Runs before the old pointers are saved, because it may set up the lists that the loops below
    // walk.
    CreateListsFromArrays();
    // the old shared features stay alive until every corner has been copied
    zCVertFeature* oldArray = featArray;
    zCVertFeature** oldList = featList;
    // Saved because numFeat is counted afresh below, while the old storage must be freed by its
    // old size.
    const int oldNum = numFeat;
    featArray = nullptr;
    featList = nullptr;

    zERR_MESSAGE(4, zERR_BEGIN, "M: Beginning to share vertex features...        ");
    zCVertexTransform::ResetAll();
    zERR_MESSAGE(5, 0, "M: Enumerating Vertices...                      ");
    // index + 1, so that 0 marks a corner vertex that is not in this mesh's list
    for (int i = 0; i < numVert; ++i)
        vertList[i]->transformIndex = static_cast<std::uint32_t>(i + 1);

    zERR_MESSAGE(5, 0, "M: Counting Features...                         ");
    int totalCorners = 0;
    for (int i = 0; i < numPoly; ++i)
        totalCorners += polyList[i]->GetNumPolyVert();
    // Each corner adds at most one feature, so the corner count is a sufficient upper bound for
    // the work block.
    zCVertFeature* work = AllocBlock<zCVertFeature>(totalCorners);
    numFeat = 0;

    zERR_MESSAGE(5, 0, "M: Building Mapping from Vertices to Features...");
    // per vertex a chain of its features, newest first
    std::vector<int> head(static_cast<std::size_t>(numVert), -1);
    // Indexed by feature: the next older feature of the same vertex, or -1 at the end of the
    // chain.
    std::vector<int> older(static_cast<std::size_t>(totalCorners), -1);
    int numShared = 0;
    for (int p = numPoly - 1; p >= 0; --p) {
        zCPolygon* poly = polyList[p];
        const int n = poly->GetNumPolyVert();
        zCVertFeature** chosen = zCPolygon::S_AllocPointers<zCVertFeature>(n);
        for (int c = n - 1; c >= 0; --c) {
            const zCVertFeature& f = *poly->feature[c];
            // A corner without a vertex gets 0, as does one whose vertex is not in the list.
            const std::uint32_t vi = poly->vertex[c] ? poly->vertex[c]->transformIndex : 0;
            int use = -1;
            // The range check guards the index into head. A corner that fails it gets a feature of
            // its own and joins no chain, so it is never merged.
            if (vi > 0 && vi <= static_cast<std::uint32_t>(numVert)) {
                for (int k = head[vi - 1]; k >= 0; k = older[static_cast<std::size_t>(k)])
                    if (S_FeaturesAreEqual(work[k], f)) {
                        use = k;
                        ++numShared;
                        break;
                    }
            }
            // No match was found, so the corner's feature is copied whole and becomes the one
            // later corners of this vertex are compared with. Corners that match it take over its
            // values and their own are dropped.
            if (use < 0) {
                use = numFeat++;
                work[use] = f;
                if (vi > 0 && vi <= static_cast<std::uint32_t>(numVert)) {
                    older[static_cast<std::size_t>(use)] = head[vi - 1];
                    head[vi - 1] = use;
                }
            }
            // Points into the work block for now and is moved to the final block further down.
            chosen[c] = work + use;
        }
        // Only after the corner loop, which still reads through the polygon's old feature
        // pointers.
        poly->SetOwnFeatureBlock(nullptr);
        zCPolygon::S_DeletePointers(poly->feature);
        poly->feature = chosen;
    }

    zERR_MESSAGE(5, 0, "M: Cleaning up...                                    ");
    for (int i = 0; i < numVert; ++i)
        vertList[i]->transformIndex = 0;
    // The final block has exactly numFeat entries, since work was sized for the worst case.
    zCVertFeature* block = AllocBlock<zCVertFeature>(numFeat);
    for (int i = 0; i < numFeat; ++i)
        block[i] = work[i];
    for (int p = 0; p < numPoly; ++p) {
        zCPolygon* poly = polyList[p];
        // Carries each pointer over by its offset: a corner at work + 5 ends up at block + 5. This
        // must happen before work is freed.
        for (int c = 0; c < poly->GetNumPolyVert(); ++c)
            poly->feature[c] = block + (poly->feature[c] - work);
    }
    FreeBlock(work, totalCorners);
    // With an array the features lie in one block and the list holds only pointers into it.
    // Without one, each feature was allocated singly and is deleted singly.
    if (oldArray) {
        delete[] oldList;
        FreeBlock(oldArray, oldNum);
    } else if (oldList) {
        for (int i = 0; i < oldNum; ++i)
            delete oldList[i];
        delete[] oldList;
    }
    featArray = block;
    (void)wasShared;

    // Each corner raised either numShared or numFeat, so the two add up to totalCorners: 12
    // corners reduced to 5 features report 7 shared and 224 bytes.
    zERR_MESSAGE(4, zERR_END,
                 "M: Shared " + zSTRING(numShared) + " of a total of " + zSTRING(totalCorners) +
                     " vertex features. Memory conservation: " + zSTRING(numShared * 32) + " bytes.");
    zERR_MESSAGE(4, 0,
                 "M: Conservation from avoiding pointer boards: " +
                     zSTRING((numPoly + numFeat + numVert) * 4) + " bytes.");
    ClearLists();
}

// Gives each polygon a block with its own copy of every corner feature, then drops the shared
// storage.
void zCMesh::UnshareFeatures() {
    ArraysToLists();
    // Without a shared list there is nothing to split, so callers may call this without checking
    // first.
    if (!featList) return;
    for (int p = numPoly - 1; p >= 0; --p) {
        zCPolygon* poly = polyList[p];
        const int n = poly->GetNumPolyVert();
        // One block holds all features of the polygon and ptrs[c] points at entry c. The block is
        // handed to the polygon through SetOwnFeatureBlock.
        zCVertFeature* own = zCPolygon::S_AllocVertFeatures(n);
        zCVertFeature** ptrs = zCPolygon::S_AllocPointers<zCVertFeature>(n);
        for (int c = 0; c < n; ++c) {
            own[c] = *poly->feature[c];
            ptrs[c] = own + c;
        }
        // Frees just the pointer array. The features it pointed at may still be needed by polygons
        // not yet visited, so they go after the loop.
        zCPolygon::S_DeletePointers(poly->feature);
        poly->feature = ptrs;
        poly->SetOwnFeatureBlock(own);
    }
    FreeSharedFeatures(); // numFeat keeps its value
}

// Switches smoothing off in the materials without recomputing normals. The flag belongs to the
// material, so it affects every polygon that uses it, and sector polygons still count as smooth in
// SmoothsAtAll.
void zCMesh::UnSmoothMesh() {
    ArraysToLists();
    UnshareFeatures();
    for (int i = 0; i < numPoly; ++i)
        if (zCMaterial* m = polyList[i]->material) m->smooth = 0;
}

namespace {

// The angle a polygon smooths within: 60 degrees for polygons of indoor sectors.
float SmoothLimit(const zCPolygon* p) {
    if (p->flags.sectorPoly) return 60.0f;
    // Without a material the limit is 0, which no angle falls below, so only the other polygon's
    // limit can let the pair smooth.
    return p->material ? p->material->smoothAngle : 0.0f;
}

// A sector polygon smooths whatever its material says.
bool SmoothsAtAll(const zCPolygon* p) {
    return p->flags.sectorPoly || (p->material && p->material->smooth);
}

// Expects unit vectors. The clamp is needed because rounding can push the dot product just past 1,
// where acos gives NaN. A product of 0.5 gives about 60 degrees.
float AngleDeg(const zVEC3& a, const zVEC3& b) {
    const float d = a * b;
    const float angle = d > 1.0f ? 0.0f : (d < -1.0f ? 3.1415927f : std::acos(d));
    return angle * 57.29578f;
}

} // namespace

// Sets each corner normal to the normalised sum of the polygon's plane normal and those of
// accepted neighbours at that vertex. Flat mode uses the plane normal alone, smooth mode takes
// every neighbour, and the remaining mode filters by material and angle.
void zCMesh::CalcVertexNormals(zTCalcVertNormalMode mode, zCMeshPolyQuery* tree) {
    ArraysToLists();
    UnshareFeatures();
    // Without a tree every polygon of the mesh that contains the vertex is a neighbour; they
    // are found through the polygons of each vertex, in list order as a walk over all would
    // meet them.
    std::unordered_map<const zCVertex*, std::vector<int>> polysOfVertex;
    if (!tree && mode != zVERTNORMAL_FLAT) {
        polysOfVertex.reserve(static_cast<std::size_t>(numVert));
        for (int qi = 0; qi < numPoly; ++qi) {
            const zCPolygon* Q = polyList[qi];
            for (int c = 0; c < Q->GetNumPolyVert(); ++c) {
                std::vector<int>& list = polysOfVertex[Q->vertex[c]];
                // Checking the last entry is enough, because qi only grows and repeats of one
                // polygon are therefore adjacent.
                if (list.empty() || list.back() != qi) list.push_back(qi); // a vertex named twice counts once
            }
        }
    }
    using zTSharing = zCMeshPolyQuery::zTSharer; // bit c: holds P's corner c
    // Each polygon writes only its own corners' normals (the features are unshared above), so
    // the polygons may be worked on by several threads when the tree can be asked by them.
    // sharingKnown: the sharing list came from the tree
    auto normalsOf = [&](int pi, zCPolygon** found, int numFound, std::vector<zTSharing>& sharing,
                         bool sharingKnown = false) {
        zCPolygon* P = polyList[pi];
        const zVEC3& pn = P->GetPlane().normal;
        const int n = P->GetNumPolyVert();
        const bool smoothP = mode == zVERTNORMAL_SMOOTH || (P->material && SmoothsAtAll(P));
        // One pass over the collected polygons notes which of P's corners each one holds (one
        // collected from two leaves is noted twice, as it counts twice); each corner then walks
        // only those, in the order collected.
        const bool masks = n <= 64;
        if (!sharingKnown) sharing.clear();
        if (tree && smoothP && masks && !sharingKnown)
            for (int qi = 0; qi < numFound; ++qi) {
                const zCPolygon* Q = found[qi];
                // The polygon itself is skipped because sum already starts with its own normal.
                if (!Q || Q == P) continue;
                std::uint64_t corners = 0;
                const int qn = Q->GetNumPolyVert();
                for (int k = 0; k < qn; ++k) {
                    const zCVertex* W = Q->vertex[k];
                    // A polygon holding P's corners 0 and 2 gets the mask 5.
                    for (int c = 0; c < n; ++c)
                        if (P->vertex[c] == W) corners |= std::uint64_t(1) << c;
                }
                if (corners) sharing.push_back({Q, corners});
            }
        for (int c = 0; c < n; ++c) {
            const zCVertex* V = P->vertex[c];
            if (!smoothP) {
                P->feature[c]->normal = pn;
                continue;
            }
            zVEC3 sum = pn;
            auto consider = [&](const zCPolygon* Q) {
                const zVEC3& qn = Q->GetPlane().normal;
                if (mode == zVERTNORMAL_SMOOTH) {
                    sum += qn;
                    return;
                }
                // With a tree a neighbour need only smooth at all, whatever its material. Without
                // one it must have the same material.
                if (tree) {
                    if (!SmoothsAtAll(Q)) return;
                } else if (Q->material != P->material) {
                    return;
                }
                // The larger limit decides, so the test gives the same answer from both sides:
                // limits of 60 and 30 accept an angle of 45.
                const float limit = std::max(SmoothLimit(P), SmoothLimit(Q));
                if (AngleDeg(pn, qn) < limit) sum += qn;
            };
            if (tree && masks) {
                for (const zTSharing& q : sharing)
                    if (q.corners & (std::uint64_t(1) << c)) consider(q.poly);
            } else if (tree) {
                for (int qi = 0; qi < numFound; ++qi) {
                    const zCPolygon* Q = found[qi];
                    if (Q && Q != P && Q->VertPartOfPoly(V)) consider(Q);
                }
            } else {
                // The index operator may insert into the map, which is fine here because the
                // threaded routes below run only with a tree.
                for (int qi : polysOfVertex[V])
                    if (qi != pi) consider(polyList[qi]);
            }
            float len = sum.Length();
            if (mode == zVERTNORMAL_SMOOTH) {
                // Opposed normals can cancel out. Smooth mode then stores a zero normal instead of
                // dividing by zero, while the other branch falls back to the plane normal.
                if (len == 0) len = 0.000001f;
                P->feature[c]->normal = sum / len;
            } else {
                P->feature[c]->normal = len == 0 ? pn : sum / len;
            }
        }
    };
    // The box a smoothing polygon asks the tree for.
    auto boxOf = [mode](const zCPolygon* P) {
        zTBBox3D box = P->GetBBox3D();
        box.Scale(1.5f);
        for (int axis = 0; axis < 3; ++axis) {
            if (mode == zVERTNORMAL_MATERIAL && axis == 1) continue;
            // A polygon lying flat in an axis plane has no extent there, so 10 to 10 becomes 9 to
            // 11. In material mode axis 1 is left as it is.
            if (box.mins[axis] == box.maxs[axis]) {
                box.mins[axis] -= 1;
                box.maxs[axis] += 1;
            }
        }
        return box;
    };
    // Must agree with smoothP in normalsOf: a polygon that is not asked for here must be one that
    // takes its plane normal.
    auto asksTree = [&](const zCPolygon* P) {
        return tree && mode != zVERTNORMAL_FLAT &&
               (mode == zVERTNORMAL_SMOOTH || (P->material && SmoothsAtAll(P)));
    };
    // Preferred route: the tree delivers the corner masks itself, so normalsOf need not compare
    // vertices.
    if (tree && mode != zVERTNORMAL_FLAT && tree->CanCollectSharers()) {
        tree->ForSlices(numPoly, [&](int begin, int end) {
            // Declared inside the slice so that each one works with its own buffers.
            std::vector<zCPolygon*> found;
            std::vector<zTSharing> sharing;
            for (int pi = begin; pi < end; ++pi) {
                const zCPolygon* P = polyList[pi];
                sharing.clear();
                if (!asksTree(P)) {
                    // This polygon is not smoothed, so the empty list is passed as known and each
                    // corner gets the plane normal.
                    normalsOf(pi, nullptr, 0, sharing, true);
                } else if (P->GetNumPolyVert() <= 64) {
                    tree->CollectSharersInBBox3DShared(boxOf(P), P, sharing);
                    normalsOf(pi, nullptr, 0, sharing, true);
                } else {
                    found.clear();
                    tree->CollectPolysInBBox3DShared(boxOf(P), found);
                    normalsOf(pi, found.data(), static_cast<int>(found.size()), sharing);
                }
            }
        });
        return;
    }
    // Second route: the tree can be asked in slices but returns plain polygons, from which
    // normalsOf builds the masks.
    if (tree && mode != zVERTNORMAL_FLAT && tree->CanCollectShared()) {
        tree->ForSlices(numPoly, [&](int begin, int end) {
            std::vector<zCPolygon*> found;
            std::vector<zTSharing> sharing;
            for (int pi = begin; pi < end; ++pi) {
                found.clear();
                if (asksTree(polyList[pi])) tree->CollectPolysInBBox3DShared(boxOf(polyList[pi]), found);
                normalsOf(pi, found.data(), static_cast<int>(found.size()), sharing);
            }
        });
        return;
    }
    // Serial route for flat mode, for calls without a tree and for trees that offer neither route
    // above.
    std::vector<zTSharing> sharing;
    for (int pi = 0; pi < numPoly; ++pi) {
        zCPolygon* P = polyList[pi];
        if (mode == zVERTNORMAL_FLAT) {
            for (int c = 0; c < P->GetNumPolyVert(); ++c)
                P->feature[c]->normal = P->GetPlane().normal;
            continue;
        }
        zCPolygon** found = nullptr;
        int numFound = 0;
        if (asksTree(P)) tree->CollectPolysInBBox3D(boxOf(P), found, numFound);
        normalsOf(pi, found, numFound, sharing);
    }
}

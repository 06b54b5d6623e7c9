/*
 * Turns plain vectors into a progressive mesh whose lists all lie in one data pool. Fill adds up
 * the bytes first, allocates once, then moves a cursor through the pool, giving each list its
 * slice and copying the values in. The cube functions make ready input for it, and
 * FakeBuilder::Build gathers the same kind of input from a zCMesh and ends in Fill. A triangle
 * corner names a wedge of its own sub-mesh, and a wedge names a position in the list that the
 * whole mesh shares.
 */
#pragma once
// Test support for progressive meshes: meshes put together by hand in the data-block layout of
// the builder, a cube, and a stand-in builder (no level of detail, one wedge per corner) that
// records how it was called.

#include "engine/math/zPolygon.h"
#include "engine/mesh/zMaterial.h"
#include "engine/mesh/zMesh.h"
#include "engine/mesh/zProgMesh.h"

#include <array>
#include <cstring>
#include <vector>

namespace pmtest {

// One sub-mesh as plain lists. The numbers in tris and edges are wedge indices local to this
// sub-mesh, and they are narrowed to 16 bits when copied. With planes set, Fill follows tris
// through wedges to the positions, so those indices must be in range.
struct SubSpec {
    zCMaterial* material = nullptr; // the mesh takes a new reference
    std::vector<zTPMWedge> wedges;
    std::vector<std::array<int, 3>> tris;
    std::vector<std::uint16_t> wedgeMap;
    std::vector<zTPMVertexUpdate> updates; // empty: one entry (all triangles, all wedges)
    std::vector<std::array<int, 3>> triEdges;
    std::vector<std::array<int, 2>> edges;
    std::vector<float> edgeScores;
    std::vector<float> colors;
    // True gives each triangle a plane computed from its positions; false leaves both plane lists
    // empty.
    bool planes = true;
};

// The braces zero the wedge before the setters run, so nothing in it is left undefined. The
// position index is narrowed to 16 bits, which limits it to 65535.
inline zTPMWedge Wedge(int pos, zVEC3 n = zVEC3(0, 0, -1), zVEC2 uv = zVEC2(0, 0)) {
    zTPMWedge w{};
    w.SetNormal(n);
    w.SetTexUV(uv);
    w.position = static_cast<std::uint16_t>(pos);
    return w;
}

// Fills mesh (empty) with the lists, laid out as the builder lays them out.
inline void Fill(zCProgMeshProto& mesh, const std::vector<zVEC3>& pos, const std::vector<zVEC3>& normals,
                 const std::vector<SubSpec>& subs) {
    // Element counts of one sub-mesh, kept from the sizing pass so that the filling pass uses the
    // very same numbers.
    struct Sizes {
        std::size_t tri, wedge, map, color, upd, pidx, plane, tedge, edge, score;
    };
    std::vector<Sizes> sz;
    std::size_t total = 12 * pos.size() + 12 * normals.size();
    for (const SubSpec& s : subs) {
        Sizes z{};
        z.tri = s.tris.size();
        z.wedge = s.wedges.size();
        z.map = s.wedgeMap.size();
        z.color = s.colors.size();
        // Without given updates Fill still writes one default entry, so room for it is counted
        // here.
        z.upd = s.updates.empty() ? 1 : s.updates.size();
        z.pidx = s.planes ? s.tris.size() : 0;
        z.plane = z.pidx;
        z.tedge = s.triEdges.size();
        z.edge = s.edges.size();
        z.score = s.edgeScores.size();
        // The factors are element sizes in bytes and must agree with those in the take calls
        // below, or the slices would overrun the pool. The cube with one material has 12
        // triangles, 36 wedges, 1 update and 12 planes: 72 + 864 + 4 + 24 + 192 = 1156 bytes, plus
        // 96 for its 8 positions.
        total += 6 * z.tri + 24 * z.wedge + 2 * z.map + 4 * z.color + 4 * z.upd + 2 * z.pidx + 16 * z.plane +
                 6 * z.tedge + 4 * z.edge + 4 * z.score;
        sz.push_back(z);
    }
    std::uint8_t* cur = mesh.AllocDataPool(static_cast<int>(total));
    // Hands out the next bytes and moves on without padding, so the order of the calls is the
    // layout. A request for 0 bytes leaves the cursor where it is, and that list gets a count of
    // 0.
    auto take = [&cur](std::size_t bytes) {
        std::uint8_t* p = cur;
        cur += bytes;
        return p;
    };
    mesh.posList.SetArray(reinterpret_cast<zVEC3*>(take(12 * pos.size())), int(pos.size()));
    for (std::size_t i = 0; i < pos.size(); ++i)
        mesh.posList[int(i)] = pos[i];
    mesh.posNormalList.SetArray(reinterpret_cast<zVEC3*>(take(12 * normals.size())), int(normals.size()));
    for (std::size_t i = 0; i < normals.size(); ++i)
        mesh.posNormalList[int(i)] = normals[i];
    mesh.AllocSubMeshes(int(subs.size()));
    for (std::size_t k = 0; k < subs.size(); ++k) {
        const SubSpec& s = subs[k];
        const Sizes& z = sz[k];
        zCProgMeshProto::zCSubMesh& m = mesh.subMeshList[k];
        m.material = s.material;
        // This reference is the mesh's own; the caller keeps theirs. A null material is allowed.
        if (m.material) m.material->AddRef();
        m.triList.SetArray(reinterpret_cast<zTPMTriangle*>(take(6 * z.tri)), int(z.tri));
        for (std::size_t i = 0; i < z.tri; ++i)
            for (int c = 0; c < 3; ++c)
                m.triList[int(i)].wedge[c] = static_cast<std::uint16_t>(s.tris[i][c]);
        m.wedgeList.SetArray(reinterpret_cast<zTPMWedge*>(take(24 * z.wedge)), int(z.wedge));
        for (std::size_t i = 0; i < z.wedge; ++i)
            m.wedgeList[int(i)] = s.wedges[i];
        m.wedgeMap.SetArray(reinterpret_cast<zTPMIndex*>(take(2 * z.map)), int(z.map));
        for (std::size_t i = 0; i < z.map; ++i)
            m.wedgeMap[int(i)].value = s.wedgeMap[i];
        m.colorList.SetArray(reinterpret_cast<zTPMFloat*>(take(4 * z.color)), int(z.color));
        for (std::size_t i = 0; i < z.color; ++i)
            m.colorList[int(i)].value = s.colors[i];
        m.vertexUpdates.SetArray(reinterpret_cast<zTPMVertexUpdate*>(take(4 * z.upd)), int(z.upd));
        // The default entry states the full counts, for example 12 triangles and 36 wedges for the
        // cube with one material.
        if (s.updates.empty())
            m.vertexUpdates[0] = {static_cast<std::uint16_t>(z.tri), static_cast<std::uint16_t>(z.wedge)};
        else
            for (std::size_t i = 0; i < z.upd; ++i)
                m.vertexUpdates[int(i)] = s.updates[i];
        m.triPlaneIndexList.SetArray(reinterpret_cast<zTPMIndex*>(take(2 * z.pidx)), int(z.pidx));
        m.triPlaneList.SetArray(reinterpret_cast<zTPMPlane*>(take(16 * z.plane)), int(z.plane));
        // pidx is 0 when planes are off, so the loop then does nothing.
        for (std::size_t i = 0; i < z.pidx; ++i) {
            const zVEC3 p0 = pos[s.wedges[s.tris[i][0]].position], p1 = pos[s.wedges[s.tris[i][1]].position],
                        p2 = pos[s.wedges[s.tris[i][2]].position];
            // For the cube's triangle 0, 1, 2 the edges from p1 are (-2, 0, 0) and (0, 2, 0).
            // Their cross product (0, 0, -4) normalizes to (0, 0, -1), and its dot product with p1
            // gives the plane distance 1.
            zVEC3 n = (p0 - p1) ^ (p2 - p1);
            n.Normalize();
            zTPlane plane(n * p1, n);
            m.triPlaneList[int(i)].Set(plane);
            // Triangle i uses plane i; equal planes, such as those of two triangles on one cube
            // face, are not merged.
            m.triPlaneIndexList[int(i)].value = static_cast<std::uint16_t>(i);
        }
        m.triEdgeList.SetArray(reinterpret_cast<zTPMTriangleEdges*>(take(6 * z.tedge)), int(z.tedge));
        for (std::size_t i = 0; i < z.tedge; ++i)
            for (int c = 0; c < 3; ++c)
                m.triEdgeList[int(i)].edge[c] = static_cast<std::uint16_t>(s.triEdges[i][c]);
        m.edgeList.SetArray(reinterpret_cast<zTPMEdge*>(take(4 * z.edge)), int(z.edge));
        for (std::size_t i = 0; i < z.edge; ++i)
            for (int c = 0; c < 2; ++c)
                m.edgeList[int(i)].wedge[c] = static_cast<std::uint16_t>(s.edges[i][c]);
        m.edgeScoreList.SetArray(reinterpret_cast<zTPMFloat*>(take(4 * z.score)), int(z.score));
        for (std::size_t i = 0; i < z.score; ++i)
            m.edgeScoreList[int(i)].value = s.edgeScores[i];
    }
    // The box covers every position, used by a triangle or not. It must be complete before the
    // oriented box is set from it.
    mesh.bbox3D.Init();
    for (const zVEC3& p : pos)
        mesh.bbox3D.AddPoint(p);
    mesh.obbox3D.SetByBBox3D(mesh.bbox3D);
}

// The corners of a cube of side 2 around the origin and its 12 outward triangles.
inline std::vector<zVEC3> CubePositions() {
    // Corners 0 to 3 lie at z = -1 and 4 to 7 at z = 1 in the same x, y order, so corner i + 4 is
    // opposite corner i.
    return {{-1, -1, -1}, {1, -1, -1}, {1, 1, -1}, {-1, 1, -1},
            {-1, -1, 1},  {1, -1, 1},  {1, 1, 1},  {-1, 1, 1}};
}
// Two successive triangles make a face, in the order -z, +z, -y, +y, +x, -x.
inline std::vector<std::array<int, 3>> CubeTriangles() {
    // outward by the builder's normal (p0 - p1) x (p2 - p1)
    return {{0, 1, 2}, {0, 2, 3}, {4, 6, 5}, {4, 7, 6}, {0, 5, 1}, {0, 4, 5},
            {2, 7, 3}, {2, 6, 7}, {1, 6, 2}, {1, 5, 6}, {0, 7, 4}, {0, 3, 7}};
}
// One wedge per corner of each triangle, the triangles split over the given materials in turn.
inline std::vector<SubSpec> CubeSubMeshes(const std::vector<zCMaterial*>& mats) {
    // mats must not be empty, since its size is the divisor below. With two materials each gets
    // one triangle of every face: 6 triangles and 18 wedges.
    std::vector<SubSpec> subs(mats.size());
    const auto tris = CubeTriangles();
    for (std::size_t t = 0; t < tris.size(); ++t) {
        SubSpec& s = subs[t % mats.size()];
        s.material = mats[t % mats.size()];
        std::array<int, 3> tri{};
        for (int c = 0; c < 3; ++c) {
            // The index is taken before the push, so it is that of the wedge added next.
            tri[c] = int(s.wedges.size());
            // The normal is the same for all faces and does not follow the geometry; u runs 0,
            // 0.25, 0.5 over the corners.
            s.wedges.push_back(Wedge(tris[t][c], zVEC3(0, 0, 1), zVEC2(0.25f * float(c), 0.5f)));
        }
        s.tris.push_back(tri);
    }
    return subs;
}

// The stand-in builder: no level of detail, one wedge per corner, one sub-mesh per material.
struct FakeBuilder {
    // Both values are static and Build never resets them, so they carry over from one test to the
    // next unless a test sets them. A lastFlags of -1 is the value before the first call.
    static inline int calls = 0;
    static inline int lastFlags = -1;
    static int Build(zCMesh* src, zCProgMeshProto* target, zCArray<int>* remap, int flags) {
        ++calls;
        lastFlags = flags;
        src->ArraysToLists();
        std::vector<zVEC3> pos;
        for (int i = 0; i < src->numVert; ++i) {
            // The vertex carries its own index, because the polygons below know their corners only
            // as vertex pointers. This overwrites what transformIndex held before. The remap, if
            // wanted, is the identity.
            src->ShareVert(i)->transformIndex = i;
            pos.push_back(src->ShareVert(i)->position);
            if (remap) remap->InsertEnd(i);
        }
        std::vector<zCMaterial*> mats;
        std::vector<SubSpec> subs;
        for (int p = 0; p < src->numPoly; ++p) {
            zCPolygon* poly = src->SharePoly(p);
            std::size_t k = 0;
            // Finds the sub-mesh by material pointer, in order of first use. Polygons with
            // materials A, B, A give two sub-meshes, the first holding polygons 0 and 2.
            while (k < mats.size() && mats[k] != poly->material)
                ++k;
            if (k == mats.size()) {
                mats.push_back(poly->material);
                subs.emplace_back();
                subs.back().material = poly->material;
            }
            // Taken only after emplace_back, which may move the elements and would leave an
            // earlier reference dangling.
            SubSpec& s = subs[k];
            std::array<int, 3> tri{};
            // Just the first three corners are read, so the source has to consist of triangles.
            for (int c = 0; c < 3; ++c) {
                tri[c] = int(s.wedges.size());
                const zCVertFeature* f = poly->feature[c];
                s.wedges.push_back(
                    Wedge(int(poly->vertex[c]->transformIndex), f->normal, zVEC2(f->texu, f->texv)));
            }
            s.tris.push_back(tri);
        }
        // No position normals are passed, so that list stays empty; the normals live in the
        // wedges.
        Fill(*target, pos, {}, subs);
        return 1;
    }
};

} // namespace pmtest

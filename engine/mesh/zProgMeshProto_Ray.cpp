// Progressive mesh: ray test against the full-detail triangles and conversion to a polygon mesh.
#include "engine/math/zPolygon.h"
#include "engine/mesh/zMaterial.h"
#include "engine/mesh/zMesh.h"
#include "engine/mesh/zProgMesh.h"
#include "engine/render/zRenderer.h"
#include "engine/render/zTexture.h"

#include <cmath>

namespace {

// Whether the point lies inside the triangle c0, c1, c2 on the plane with normal n, tested in
// the two axes that remain when the one of the largest normal component is dropped.
bool PointInTriangle(const zVEC3& n, const zVEC3& c0, const zVEC3& c1, const zVEC3& c2, const zVEC3& p) {
    // Dropping the axis of the largest normal component gives the projection in which the triangle
    // keeps the most area, so det stays far from zero. For the normal (0.1, -0.9, 0.3) y is
    // dropped and the test runs in x and z.
    const float ax = std::fabs(n.x), ay = std::fabs(n.y), az = std::fabs(n.z);
    int i, j;
    if (ax >= ay && ax >= az)
        i = 1, j = 2;
    else if (ay >= az)
        i = 0, j = 2;
    else
        i = 0, j = 1;
    // barycentric coordinates relative to c2
    const float e0a = c0[i] - c2[i], e0b = c0[j] - c2[j];
    const float e1a = c1[i] - c2[i], e1b = c1[j] - c2[j];
    const float qa = p[i] - c2[i], qb = p[j] - c2[j];
    // Twice the signed area of the projected triangle. It is 0 for a triangle without area, which
    // must leave before the divisions. The winding does not matter, as its sign is in both
    // numerators as well and cancels.
    const float det = e0a * e1b - e0b * e1a;
    if (det == 0) return false;
    const float u = (qa * e1b - qb * e1a) / det;
    const float v = (e0a * qb - e0b * qa) / det;
    // The point equals u * c0 + v * c1 + (1 - u - v) * c2. The edges that meet in c2 count as
    // inside, the edge from c0 to c1 does not. The centre of the triangle has u = v = 1/3.
    return u >= 0 && v >= 0 && u < 1 && v < 1 && u + v < 1;
}

} // namespace

int zCProgMeshProto::CheckRayPolyIntersection(const zCSubMesh& m, int tri, const zVEC3& start,
                                              const zVEC3& ray, zVEC3& hit, float& t) const {
    // The ray is the full way from start to end, not a unit direction, so t runs from 0 to 1. A
    // hit needs a ray against the normal (a < 0), a start in front of the plane (b < 0) and a
    // plane within reach (b >= a). For the ground plane y = 0, a start at height 2 and a ray of -8
    // give a = -8, b = -2 and t = 0.25; a ray of -1 is too short, because -2 < -1.
    const zTPlane plane = m.triPlaneList[m.triPlaneIndexList[tri].value].Get();
    const float a = plane.normal * ray;
    if (!(a < 0)) return 0;
    const float b = plane.distance - plane.normal * start;
    if (!(b < 0) || b < a) return 0;
    const float param = b / a;
    const zVEC3 point = start + ray * param;
    const zTPMTriangle& corners = m.triList[tri];
    if (!PointInTriangle(plane.normal, posList[m.wedgeList[corners.wedge[0]].position],
                         posList[m.wedgeList[corners.wedge[1]].position],
                         posList[m.wedgeList[corners.wedge[2]].position], point))
        return 0;
    hit = point;
    t = param;
    return 1;
}

int zCProgMeshProto::CheckRayPolyIntersection2Sided(const zCSubMesh& m, int tri, const zVEC3& start,
                                                    const zVEC3& ray, zVEC3& hit, float& t) const {
    // Accepts a ray from either side, and also a start exactly on the plane with t = 0, which the
    // one-sided test refuses. A ray parallel to the plane is turned away before the division.
    const zTPlane plane = m.triPlaneList[m.triPlaneIndexList[tri].value].Get();
    const float a = plane.normal * ray;
    if (a == 0) return 0;
    const float param = (plane.distance - plane.normal * start) / a;
    if (!(param >= 0 && param <= 1)) return 0;
    const zVEC3 point = start + ray * param;
    const zTPMTriangle& corners = m.triList[tri];
    if (!PointInTriangle(plane.normal, posList[m.wedgeList[corners.wedge[0]].position],
                         posList[m.wedgeList[corners.wedge[1]].position],
                         posList[m.wedgeList[corners.wedge[2]].position], point))
        return 0;
    hit = point;
    t = param;
    return 1;
}

int zCProgMeshProto::TraceRay(const zVEC3& start, const zVEC3& ray, int flags, zTTraceRayReport& report) {
    // There is no zCPolygon behind a triangle of this mesh, so hitPoly stays null even on a hit.
    // Start, ray and hit point are in the space of posList.
    report.hit = 0;
    report.hitPoly = nullptr;
    // Hits have t between 0 and 1, so the first one is below this start value.
    float nearest = 999;
    bool found = false;
    zTPlane hitPlane;
    for (int s = 0; s < numSubMeshes; ++s) {
        const zCSubMesh& m = subMeshList[s];
        // The tests read a plane index for each triangle; a sub-mesh that lacks them cannot be
        // tested and is passed over.
        if (m.triPlaneList.GetNum() == 0 || m.triPlaneIndexList.GetNum() < m.triList.GetNum()) continue;
        if (const zCMaterial* mat = m.material) {
            if (mat->noCollDet) continue;
            // Water is decided by its own flag before transparency is looked at, so
            // zRAYFLAG_IGNORE_TRANSP does not remove it. A sub-mesh without a material is tested
            // like a solid one.
            if (mat->matGroup == zMAT_GROUP_WATER) {
                if (!(flags & zRAYFLAG_TEST_WATER)) continue;
            } else if (flags & zRAYFLAG_IGNORE_TRANSP) {
                const bool opaque =
                    mat->alphaFunc == zRND_ALPHA_FUNC_NONE && (!mat->texture || !mat->texture->HasAlpha());
                if (!opaque) continue;
            }
        }
        for (int tri = 0; tri < m.triList.GetNum(); ++tri) {
            zVEC3 point;
            float t = 0;
            const int hit = (flags & zRAYFLAG_TWO_SIDED)
                                ? CheckRayPolyIntersection2Sided(m, tri, start, ray, point, t)
                                : CheckRayPolyIntersection(m, tri, start, ray, point, t);
            if (!hit) continue;
            if (flags & zRAYFLAG_FIRST_HIT) {
                report.hitPoint = point;
                found = true;
                hitPlane = m.triPlaneList[m.triPlaneIndexList[tri].value].Get();
                break;
            }
            // With equal t the earlier triangle is kept.
            if (t < nearest) {
                nearest = t;
                report.hitPoint = point;
                found = true;
                hitPlane = m.triPlaneList[m.triPlaneIndexList[tri].value].Get();
            }
        }
    }
    if (found && (flags & zRAYFLAG_POLY_NORMAL)) report.hitNormal = hitPlane.normal;
    report.hit = found ? 1 : 0;
    return report.hit;
}

// Converts the full-detail triangles; the argument has no effect. The caller receives a new mesh
// and owns it.
zCMesh* zCProgMeshProto::GetMesh(int) {
    auto* mesh = new zCMesh;
    // The merge cache is static state used by AddVertexSmart(), so it is set up before the first
    // vertex and removed after the last.
    zCMesh::S_InitVertexMergeCache(mesh);
    const int numTri = GetNumTri();
    mesh->AllocPolys(numTri > 0 ? numTri : 1);
    // Room for the worst case, in which no corner is shared: 10 triangles reserve 30 vertices. An
    // empty mesh still asks for one.
    mesh->AllocVerts(numTri > 0 ? 3 * numTri : 1);
    for (int s = 0; s < numSubMeshes; ++s) {
        const zCSubMesh& m = subMeshList[s];
        const bool havePlanes =
            m.triPlaneIndexList.GetNum() >= m.triList.GetNum() && m.triPlaneList.GetNum() > 0;
        for (int t = 0; t < m.triList.GetNum(); ++t) {
            const zTPMTriangle& tri = m.triList[t];
            zCVertex* v[3];
            for (int k = 0; k < 3; ++k)
                v[k] = mesh->AddVertexSmart(posList[m.wedgeList[tri.wedge[k]].position]);
            zCPolygon* poly = mesh->AddPoly(v[0], v[1], v[2]);
            // Texture coordinates belong to the wedge, not to the position, so two corners at one
            // place can keep different coordinates.
            for (int k = 0; k < 3; ++k)
                poly->SetMapping(k, m.wedgeList[tri.wedge[k]].GetTexUV());
            // Without stored planes the polygon keeps the plane that AddPoly() left in it.
            if (havePlanes) poly->polyPlane = m.triPlaneList[m.triPlaneIndexList[t].value].Get();
            poly->SetMaterial(m.material);
        }
    }
    mesh->meshName = GetObjectName();
    zCMesh::S_DeleteVertexMergeCache();
    // a mesh that is drawn or sorted needs its box
    mesh->bbox3D = bbox3D;
    return mesh;
}

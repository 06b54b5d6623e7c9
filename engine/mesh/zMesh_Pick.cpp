// Prelighting of imported meshes and the mesh's ray tests (picking and the visual's trace).
#include "engine/mesh/zMaterial.h"
#include "engine/mesh/zMesh.h"
#include "engine/mesh/render/zCamera.h"
#include "engine/render/zRenderer.h"
#include "engine/render/zTexture.h"

#include <cmath>
#include <limits>

namespace {

// The front-side hit of the ray with any parameter t >= 0 (the polygon's own test stops at 1).
int HitUnbounded(const zCPolygon* poly, const zVEC3& start, const zVEC3& ray, zVEC3& hit, float& t) {
    // Fewer than three corners span no plane, so such a polygon is never hit.
    if (poly->polyNumVert < 3) return 0;
    const zVEC3& n = poly->polyPlane.normal;
    const float denom = n * ray;
    // Only a ray running against the normal can hit. The negated compare also turns away a NaN,
    // which a plain denom >= 0 test would let through.
    if (!(denom < 0)) return 0;
    const float tt = (poly->polyPlane.distance - n * start) / denom;
    // A nearly parallel ray can make the quotient overflow to infinity; that and NaN end here,
    // before tt is used as a scale.
    if (!(tt >= 0) || !std::isfinite(tt)) return 0;
    if (tt <= 1) return poly->CheckRayPolyIntersection(start, ray, hit, t);
    // the same test along a segment long enough to reach the plane
    const float scale = tt * 1.5f;
    float ts = 0;
    if (!poly->CheckRayPolyIntersection(start, ray * scale, hit, ts)) return 0;
    // ts counts in lengths of the stretched ray and is brought back to lengths of ray, so that
    // results of both branches compare. With tt = 4 the scale is 6, the plane lies at ts = 0.667,
    // and t is 4 again.
    t = ts * scale;
    return 1;
}

// Walks every polygon and keeps the smallest t. The strict compare lets the earlier polygon win a
// tie, and hit stays untouched when nothing is found. Portal polygons are passed over.
zCPolygon* Nearest(const zCMesh& mesh, const zVEC3& start, const zVEC3& ray, zVEC3& hit) {
    zCPolygon* best = nullptr;
    float bestT = std::numeric_limits<float>::max();
    for (int i = 0; i < mesh.numPoly; ++i) {
        zCPolygon* p = mesh.SharePoly(i);
        if (p->flags.portalType != 0) continue;
        zVEC3 h;
        float t = 0;
        if (HitUnbounded(p, start, ray, h, t) && t < bestT) {
            bestT = t;
            best = p;
            hit = h;
        }
    }
    return best;
}

} // namespace

void zCMesh::PrelightMesh(zMAT4* trafo) {
    static const struct {
        float range;
        std::uint8_t r, g, b;
        zVEC3 pos;
    } kLights[4] = {
        {1100, 255, 255, 255, {-400, 100, 400}},
        {1100, 255, 255, 255, {400, 50, 400}},
        {1000, 205, 205, 205, {400, 300, -400}},
        {1100, 205, 205, 205, {-400, -50, -400}},
    };
    zCArray<zTPolyLight> lights;
    for (const auto& l : kLights) {
        zTPolyLight light;
        light.position = l.pos;
        light.color = zCOLOR(l.r, l.g, l.b, 255);
        light.range = l.range;
        lights.InsertEnd(light);
    }

    // The loops below read polyList directly, while the ray tests go through SharePoly, so this
    // call has to come first.
    ArraysToLists();
    // both resets in one walk: every corner's static light is black before its copy is taken,
    // also where polygons share features
    for (int i = 0; i < numPoly; ++i) {
        polyList[i]->ResetStaticLight();
        polyList[i]->ResetLightDynToLightStat();
    }
    if (trafo) {
        const zMAT4 inverse = trafo->InverseLinTrafo();
        zCPolygon::LightPolyList(lights, polyList, numPoly, &inverse);
    } else {
        zCPolygon::LightPolyList(lights, polyList, numPoly, nullptr);
    }
    // LightPolyList has left its result in lightDyn. A feature shared by several polygons is
    // copied more than once, always with the same value.
    for (int i = 0; i < numPoly; ++i) {
        zCPolygon* p = polyList[i];
        for (int c = 0; c < p->polyNumVert; ++c)
            p->feature[c]->lightStat = p->feature[c]->lightDyn;
    }
}

// Returns the first polygon in list order that is hit, which need not be the nearest; t is dropped
// and portals are not skipped.
zCPolygon* zCMesh::CheckRayPolyIntersection(const zVEC3& start, const zVEC3& ray, zVEC3& hit) {
    for (int i = 0; i < numPoly; ++i) {
        zCPolygon* p = SharePoly(i);
        float t = 0;
        if (p->CheckRayPolyIntersection(start, ray, hit, t)) return p;
    }
    return nullptr;
}

void zCMesh::S_GetPixelRay(const zCCamera& cam, int x, int y, zVEC3& start, zVEC3& ray) {
    start = cam.trafoWorldViewInv.GetTranslation();
    // The pixel is carried to camera depth 60000, with y flipped because screen rows grow
    // downwards. A centre of 400.5 rounds to 401, so x = 401 gives dx = 0.
    const float dx = (static_cast<float>(x) - std::round(cam.vpXCenter)) * cam.viewDistXInv * 60000.0f;
    const float dy = (std::round(cam.vpYCenter) - static_cast<float>(y)) * cam.viewDistYInv * 60000.0f;
    ray = cam.trafoWorldViewInv * zVEC3(dx, dy, 60000.0f) - start;
}

zCPolygon* zCMesh::CheckRayPolyIntersection(zCCamera& cam, int x, int y, zVEC3& hit) {
    zVEC3 start, ray;
    S_GetPixelRay(cam, x, y, start, ray);
    return CheckRayPolyIntersection(start, ray, hit);
}

// Here ray gives a direction, not a limit: polygons beyond its end count too.
zCPolygon* zCMesh::PickPolygon(const zVEC3& start, const zVEC3& ray, zVEC3& hit) {
    return Nearest(*this, start, ray, hit);
}

zCPolygon* zCMesh::PickPolygon(zCCamera& cam, int x, int y, zVEC3& hit) {
    zVEC3 start, ray;
    S_GetPixelRay(cam, x, y, start, ray);
    return PickPolygon(start, ray, hit);
}

int zCMesh::TraceRay(const zVEC3& start, const zVEC3& ray, int flags, zTTraceRayReport& report) {
    zCPolygon* poly = (flags & zRAYFLAG_FIRST_HIT) ? CheckRayPolyIntersection(start, ray, report.hitPoint)
                                                   : Nearest(*this, start, ray, report.hitPoint);
    report.hit = 0;
    if (!poly) return 0;
    // Only the polygon already chosen is examined. If it is transparent, or has no material, the
    // trace reports no hit and does not go on to polygons behind it; hitPoint may have been
    // written by then.
    if (flags & zRAYFLAG_IGNORE_TRANSP) {
        const zCMaterial* m = poly->GetMaterial();
        if (!m || m->alphaFunc != zRND_ALPHA_FUNC_NONE) return 0;
        if (m->GetTexture() && m->GetTexture()->HasAlpha()) return 0;
    }
    if (flags & zRAYFLAG_POLY_NORMAL) report.hitNormal = poly->polyPlane.normal;
    report.hit = 1;
    report.hitPoly = poly;
    return 1;
}

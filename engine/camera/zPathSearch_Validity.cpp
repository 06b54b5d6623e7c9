// Position validity tests of the camera search: the test bits of IsPointValid, line of sight,
// wall contact of the camera sphere, pulling points out of walls and the near-clip repair.

#include "engine/camera/zAICamera.h"
#include "engine/camera/zPathSearch.h"
#include "engine/math/zPolygon.h"
#include "engine/mesh/zMaterial.h"
#include "engine/mesh/zVisual.h"
#include "engine/mesh/render/zCamera.h"
#include "engine/render/zRenderer.h"
#include "engine/render/zTexture.h"
#include "engine/world/spatial/zBspTree.h"
#include "engine/world/spatial/zRayCache.h"
#include "engine/world/zVob.h"
#include "engine/world/zWorld.h"

#include <algorithm>
#include <cmath>

zTPoseFailReason failReasonDummy = zPOSEFAIL_NONE;

namespace {

// Opaque to the camera: no blending and no alpha channel in the texture.
bool OpaqueMaterial(const zCPolygon* poly) {
    const zCMaterial* m = poly->GetMaterial();
    if (!m) return true;
    if (m->alphaFunc != zRND_ALPHA_FUNC_NONE) return false;
    zCTexture* tex = m->GetTexture();
    return !tex || !tex->HasAlpha();
}

} // namespace

// Tells whether the camera may disregard a vob that a ray has hit. The tests use the world
// bounding box, so the result can change when the vob rotates. A null vob is not ignorable.
int IsVobIgnorable(zCVob* vob) {
    if (!vob) return 0;
    if (vob->useVisualAlpha && vob->visualAlpha < 0.3f) return 1;
    const zTBBox3D& box = vob->GetBBox3DWorld();
    const zVEC3 ext = box.maxs - box.mins;
    const float minExt = std::min(ext.x, std::min(ext.y, ext.z));
    const float maxExt = std::max(ext.x, std::max(ext.y, ext.z));
    zCVisual* visual = vob->GetVisual();
    if (minExt < 5 && visual && visual->GetAlphaTestingEnabled()) return 1;
    // a long thin pole
    if (8 * minExt < 0.5f * maxExt && minExt > 12 && minExt < 20) return 1;
    // Everything whose longest side is under 20 is too small to matter.
    if (0.5f * maxExt < 10) return 1;
    return 0;
}

int zCPathSearch::LineOfSight(const zVEC3& from, const zVEC3& to) {
    if (!collisionEnabled || !world) return 1;
    return RayBlocked(from, to) ? 0 : 1;
}

// Runs the tests selected in bits and stops at the first failure, whose cause goes into reason.
// With collision off it returns 1 without touching reason, so callers should initialise it.
int zCPathSearch::IsPointValid(const zVEC3& p, int bits, zTPoseFailReason& reason) {
    if (!collisionEnabled) return 1;
    const zCMovementTracker& t = *tracker;
    const auto fail = [&reason](zTPoseFailReason r) {
        reason = r;
        return 0;
    };

    if ((bits & zPATHTEST_MODE_LIMITS) && camAI) {
        const zTCamSys& mode = camAI->camSys;
        const float d2 = (t.playerPos - p).Length2();
        // both sides in squared centimetres
        const float minR = mode.minRange * 100, maxR = mode.maxRange * 100;
        // Squaring the limits avoids a root. A minimum range of 2 becomes 200 and then 40000, to
        // compare with d2.
        if (minR * minR > d2 || maxR * maxR < d2) return fail(zPOSEFAIL_RANGE);
        const float a = t.GetAzimuth(p), e = t.GetElevation(p);
        if (a < mode.minAzimuth || a > mode.maxAzimuth) return fail(zPOSEFAIL_AZIMUTH);
        if (e < mode.minElevation || e > mode.maxElevation) return fail(zPOSEFAIL_ELEVATION);
    }

    // One visibility ray from a body point to p; the target itself does not hide the player.
    const auto playerRay = [&](const zVEC3& from, const zCOLOR& color, bool count) {
        DrawClipLine(from, p, color);
        if (!world) return false;
        // The on-screen test passes false here because it has already counted its one ray.
        if (count) CountRay();
        return world->TraceRayFirstHitCache(from, p - from, PassVobs(), followTraceFlags, playerRayCache.get()) !=
               0;
    };

    bool visibilitySkipped = false;
    if (bits & zPATHTEST_PLAYER_VISIBLE) {
        if (skipTests & zPATHTEST_PLAYER_VISIBLE) {
            // Remembers the omission, since the on-screen test makes up for it with its own ray
            // from the player.
            visibilitySkipped = true;
        } else if (bits & zPATHTEST_BODY_POINTS) {
            // All three body points must be visible; the first blocked one ends the test.
            for (const zVEC3* from : {&t.headPos, &t.leftShoulderPos, &t.rightShoulderPos})
                if (playerRay(*from, GFX_RED, true)) return fail(zPOSEFAIL_PLAYER_HIDDEN);
        } else if (playerRay(t.playerPos, GFX_ORANGE, true)) {
            return fail(zPOSEFAIL_PLAYER_HIDDEN);
        }
    }

    if ((bits & zPATHTEST_TARGET_ON_SCREEN) && !(skipTests & zPATHTEST_TARGET_ON_SCREEN)) {
        // the on-screen test counts as one ray, with or without its focus ray
        CountRay();
        if (visibilitySkipped && playerRay(t.playerPos, GFX_ORANGE, false))
            return fail(zPOSEFAIL_PLAYER_HIDDEN);
        zCCamera* cam = zCCamera::activeCam;
        zCVob* vob = cam ? cam->connectedVob : nullptr;
        // without a camera to project with, the test has nothing to say against p
        if (vob && t.playerPos != p) {
            // The camera's vob is moved to p and turned to the player so that the engine's own
            // projection can be used. The old transform has to be put back before any return.
            const zMAT4 kept = vob->GetTrafoObjToWorld();
            zVEC3 dir = t.playerPos - p;
            vob->SetTrafoObjToWorld(GetPoseOfHeading(p, dir.Normalize()));
            cam->Activate();
            const zVEC3 c = cam->GetTransform(zCAM_TRAFO_VIEW) * t.lookAtPos;
            bool onScreen = false;
            // A point behind the camera counts as off screen and is not projected.
            if (c.z >= 0) {
                float x = 0, y = 0;
                cam->Project(c, x, y);
                // The lower bounds are inclusive and the upper ones exclusive, so a point exactly
                // on vpXMax is outside.
                onScreen = cam->vpXMin <= x && x < cam->vpXMax && cam->vpYMin <= y && y < cam->vpYMax;
            }
            vob->SetTrafoObjToWorld(kept);
            if (!onScreen) return fail(zPOSEFAIL_TARGET_OFF_SCREEN);
        }
    }

    if ((bits & zPATHTEST_CAMERA_PATH) && world) {
        DrawClipLine(p, t.camPos, GFX_WHITE);
        CountRay();
        // this ray ignores no vob: the camera must not pass through the target either
        if (world->TraceRayFirstHitCache(p, t.camPos - p, nullptr, followTraceFlags, camPathRayCache.get()))
            return fail(zPOSEFAIL_NO_CAMERA_PATH);
    }

    if ((bits & zPATHTEST_NOT_NEAR_WALL) && !(skipTests & zPATHTEST_NOT_NEAR_WALL) && IsPointNearWall(p))
        return fail(zPOSEFAIL_NEAR_WALL);

    reason = zPOSEFAIL_NONE;
    return 1;
}

// Checks whether the camera sphere around p touches an opaque polygon. The box, 1.3 times the
// radius in each direction, only gathers candidates; the sphere test decides.
int zCPathSearch::IsPointNearWall(const zVEC3& p) {
    if (!collisionEnabled || !world || !world->compiled) return 0;
    const float r = CAMSPHERE_DIAMETER * 0.5f;
    const zTBBox3D box = zTBBox3D::Around(p, zVEC3(1.3f * r, 1.3f * r, 1.3f * r));
    zCPolygon** polys = nullptr;
    int n = 0;
    if (!world->GetBspTree().CollectPolysInBBox3D(box, polys, n) || n == 0) return 0;
    zTBSphere3D sphere;
    sphere.center = p;
    sphere.radius = r;
    for (int i = 0; i < n; ++i) {
        const zCPolygon* poly = polys[i];
        if (!OpaqueMaterial(poly)) continue;
        // Polygons that p lies behind are skipped; the small tolerance keeps points lying on the
        // plane in the test.
        if (poly->GetPlane().GetDistanceToPlane(p) < -0.001f) continue;
        if (poly->CheckBSpherePolyIntersection(sphere)) return 1;
    }
    return 0;
}

// Pulls p towards c until a sphere of radius r fits in front of the obstacle. Returns 1 whenever
// the ray hits, even if the vob is ignorable and p stays put.
int zCPathSearch::AdjustCenterSphere(zVEC3& p, const zVEC3& c, float r) {
    if (!collisionEnabled || !world) return 0;
    zVEC3 u = p - c;
    // Must come before Normalize, as coinciding points have no direction.
    if (u.Length2() == 0) return 0;
    u.Normalize();
    // The ray reaches r beyond p to find walls the sphere would touch. With c at 0, p at 300 and r
    // = 20 it ends at 320; a hit at 310 moves p to 290.
    const zVEC3 probe = p + u * r;
    DrawClipLine(p, c, GFX_PALEGREEN);
    CountRay();
    if (!world->TraceRayNearestHit(c, probe - c, PassVobs(), followTraceFlags)) return 0;
    zCVob* hitVob = world->traceRayReport.hitVob;
    if (hitVob && IsVobIgnorable(hitVob)) return 1;
    const zVEC3 h = world->traceRayReport.hitPoint;
    // With the hit closer to c than r, stepping back would pass c, so p stops there.
    if (r * r > (h - c).Length2())
        p = c;
    else
        p = h - u * r;
    return 1;
}

// Leaves p unchanged and adapts the active camera's near plane instead, so that a wall close to p
// is not cut open. Returns 1 when such a wall was found.
int zCPathSearch::CorrectPosForNearClip(zVEC3& p) {
    zCCamera* cam = zCCamera::activeCam;
    if (!cam || !cam->connectedVob) return 0;
    float n = 0;
    {
        // A new camera supplies the default near distance; the active one may still hold a value
        // set by an earlier call.
        zCCamera fresh;
        n = fresh.GetNearClipZ();
    }
    if (n == 1.0f) return 0;
    const float r = n + 1;
    float best = 3.40282347e38f;
    bool found = false;
    zCWorld* w = world;
    zCPolygon** polys = nullptr;
    int count = 0;
    if (w && w->compiled) {
        const zTBBox3D box = zTBBox3D::Around(p, zVEC3(1.4f * r, 1.4f * r, 1.4f * r));
        // A count of 0 leads to the branch that restores the default near distance.
        if (!w->GetBspTree().CollectPolysInBBox3D(box, polys, count)) count = 0;
    }
    zTBSphere3D sphere;
    sphere.center = p;
    sphere.radius = r;
    for (int i = 0; i < count; ++i) {
        zCPolygon* poly = polys[i];
        if (!OpaqueMaterial(poly)) continue;
        if (poly->GetMaterial() && poly->GetMaterial()->noCollDet) continue;
        if (poly->GetPlane().GetDistanceToPlane(p) < -0.001f) continue;
        if (!poly->CheckBSpherePolyIntersection(sphere)) continue;
        // The returned reference is used up within this expression, before the next call
        // overwrites it.
        const float s = (GetPolyNearestPoint(poly, p) - p).Length2();
        if (s <= r * r && s < best) best = s, found = true;
    }
    if (!found) {
        // Undoes an earlier reduction once no wall is near; a negative default is raised to 0.
        cam->nearClipZ = n < 0 ? 0 : n;
        cam->UpdateProjectionMatrix();
        return 0;
    }
    // A wall 6 units away sets the near plane to 6, and the value never drops below 1.
    cam->nearClipZ = std::max(1.0f, std::sqrt(best));
    cam->UpdateProjectionMatrix();
    return 1;
}

// Returns a reference to a static object that the next call overwrites, so a caller that needs the
// point longer has to copy it.
zVEC3& zCPathSearch::GetPolyNearestPoint(zCPolygon* poly, const zVEC3& p) {
    static zVEC3 result;
    const zTPlane& plane = poly->GetPlane();
    const float d = plane.GetDistanceToPlane(p);
    // the foot of the perpendicular, when it lies inside the polygon
    const zVEC3 foot = p - plane.normal * d;
    zVEC3 hit;
    float t = 0;
    // Tests whether the foot is inside by shooting a ray of length 2 through it, from one unit in
    // front of the plane to one behind.
    if (poly->CheckRayPolyIntersection2Sided(foot + plane.normal, plane.normal * -2.0f, hit, t)) {
        result = foot;
        return result;
    }
    // else the nearest point of the outline
    float best = 3.40282347e38f;
    const int n = poly->GetNumPolyVert();
    for (int i = 0; i < n; ++i) {
        const zVEC3 a = poly->vertex[i]->position;
        // The modulo joins the last vertex to the first and closes the outline.
        const zVEC3 b = poly->vertex[(i + 1) % n]->position;
        const zVEC3 e = b - a;
        const float len2 = e.Length2();
        // Projects p onto the edge as a fraction of its length. On an edge of length 10, a
        // projection at 14 gives 1.4, which the clamp turns into the end point b. An edge of zero
        // length uses a.
        float s = len2 > 0 ? ((p - a) * e) / len2 : 0;
        s = std::clamp(s, 0.0f, 1.0f);
        const zVEC3 q = a + e * s;
        const float dist2 = (q - p).Length2();
        if (dist2 < best) best = dist2, result = q;
    }
    return result;
}

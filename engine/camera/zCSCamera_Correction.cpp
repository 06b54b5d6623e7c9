// Camera path correction against walls: poses in or behind the level's static geometry are pulled
// back toward the reference vob, corrected keys are marked and restored once their designed pose is
// free again. Water does not count as wall.
#include "engine/camera/zCSCamera.h"

#include "engine/math/zPolygon.h"
#include "engine/mesh/zMaterial.h"
#include "engine/world/zWorld.h"

#include <cfloat>

namespace {

// The diameter of the sphere that stands for the camera (the camera AI's CAMSPHERE_DIAMETER).
constexpr float kCamSphereDiameter = 40.0f;
// Both flag sets go to the world's ray traces: this one to the line-of-sight test in
// CheckAndCorrectPose, the next to the trace in AdjustCenterSphere.
constexpr int kLineOfSightFlags = 0x921;
constexpr int kStandardTraceFlags = 0x901;
// Limits the keys tested in one RecalcTrajectories call; keys already behind csTime do not count
// toward it.
constexpr int kMaxKeysChecked = 3;

} // namespace

void zCCSCamera::RecalcTrajectories() {
    // Restoring comes first, so a key whose designed pose is free again is tested below from that
    // pose, not from its old correction.
    bool changed = CheckAndResetAdjustedKeys() == 0;
    if (camTrjFOR == zCAMTRJ_KEY_FOR_OBJECT && camRefVob) {
        const zMAT4& ref = camRefVob->GetTrafoObjToWorld();
        int checked = 0;
        for (int i = 0; i < camKeys.GetNum() && checked < kMaxKeysChecked; ++i) {
            zCCamTrj_KeyFrame* key = camKeys[i];
            // With csTime 4 and keys at 0, 2, 4, 6, 8 and 10, the keys at 4, 6 and 8 are tested
            // and the one at 10 waits for a later call.
            if (key->time < csTime) continue;
            ++checked;
            zMAT4 world = ref * key->actPose;
            if (CheckAndCorrectPose(world) == 0) {
                key->adjusted = 1;
                // Key poses are stored relative to the reference vob, so the corrected world pose
                // goes back through the inverse of ref.
                key->actPose = ref.InverseLinTrafo() * world;
                changed = true;
            }
        }
    }
    if (changed) Changed();
}

// Returns 0 when at least one key was restored and 1 when nothing changed; RecalcTrajectories
// relies on this sense.
int zCCSCamera::CheckAndResetAdjustedKeys() {
    // Without a reference vob there is no world pose to test: adjusted keys wait for it.
    if (!camRefVob) return 1;
    int result = 1;
    const zMAT4& ref = camRefVob->GetTrafoObjToWorld();
    for (zCCamTrj_KeyFrame* key : camKeys) {
        if (!key->adjusted) continue;
        zMAT4 world = ref * key->originalPose;
        // The test runs on a local copy. If it gets moved, the result is dropped and the key keeps
        // its present correction.
        if (CheckAndCorrectPose(world) == 1) {
            key->adjusted = 0;
            key->actPose = key->originalPose;
            result = 0;
        }
    }
    return result;
}

// Uses the same return values as CheckAndCorrectPose: 0 for a moved key, 1 for no change, also for
// a bad index or no reference vob. Changed() is left to the caller.
int zCCSCamera::CheckAndCorrectKey(int index) {
    if (!camRefVob || !camKeys.IsValidIndex(index)) return 1;
    zCCamTrj_KeyFrame* key = camKeys[index];
    const zMAT4& ref = camRefVob->GetTrafoObjToWorld();
    zMAT4 world = ref * key->actPose;
    if (CheckAndCorrectPose(world) != 0) return 1;
    key->adjusted = 1;
    key->actPose = ref.InverseLinTrafo() * world;
    return 0;
}

int zCCSCamera::CheckAndCorrectPose(zMAT4& pose) {
    zCWorld* world = GetHomeWorld();
    if (!camRefVob || !world) return 1;
    const zVEC3 r = camRefVob->GetPositionWorld();
    const zVEC3 p = pose.GetTranslation();
    const zVEC3 d = p - r;
    // The sphere test comes before the ray: a free line of sight to the centre does not show that
    // the sphere around it is clear of walls.
    if (IsPointNearWall(p)) {
        zVEC3 centre = p;
        AdjustCenterSphere(centre, r, kCamSphereDiameter * 0.5f);
        pose.SetTranslation(centre);
        return 0;
    }
    if (!world->TraceRayFirstHit(r, d, camRefVob, kLineOfSightFlags)) return 1;
    zVEC3 unit = d;
    unit *= Alg_SqrtInvApprox(d.Length2());
    // Stops 40 * 0.51 = 20.4 units before the wall, just over the sphere radius of 20. A hit 100
    // units from the reference puts the camera 79.6 units away from it.
    pose.SetTranslation(world->traceRayReport.hitPoint - unit * (kCamSphereDiameter * 0.50999999f));
    return 0;
}

int zCCSCamera::IsPointNearWall(const zVEC3& point) {
    zCWorld* world = GetHomeWorld();
    if (!world || !world->compiled) return 0;
    const float r = kCamSphereDiameter * 0.5f;
    // The box reaches 26 units to each side and only gathers candidates; the sphere of radius 20
    // decides below.
    const float e = 1.29999995f * r;
    const zTBBox3D box = zTBBox3D::Around(point, zVEC3(e, e, e));
    zCPolygon** polys = nullptr;
    int count = 0;
    if (!world->GetBspTree().CollectPolysInBBox3D(box, polys, count) || count <= 0 || !polys) return 0;
    zTBSphere3D sphere;
    sphere.center = point;
    sphere.radius = r;
    for (int i = 0; i < count; ++i) {
        zCPolygon* poly = polys[i];
        if (!poly) continue;
        const zCMaterial* mat = poly->GetMaterial();
        if (mat && mat->GetMatGroup() == zMAT_GROUP_WATER) continue;
        if (poly->CheckBSpherePolyIntersection(sphere)) return 1;
    }
    return 0;
}

int zCCSCamera::AdjustCenterSphere(zVEC3& centre, const zVEC3& ref, float radius) {
    zCWorld* world = GetHomeWorld();
    const zVEC3 d = centre - ref;
    const float len = d.Length();
    // A centre on the reference point gives no direction, and the division below would be by zero.
    if (len == 0 || !world) return 0;
    const zVEC3 n = d * (1.0f / len);
    // The ray runs one radius past the centre to find walls that only the sphere touches. With the
    // centre at 100 and radius 20 it ends at 120; a hit at 110 moves the centre to 90.
    const zVEC3 e = centre + n * radius;
    if (!world->TraceRayNearestHit(ref, e - ref, camRefVob, kStandardTraceFlags)) return 0;
    const zVEC3 h = world->traceRayReport.hitPoint;
    // A wall closer than one radius would push the centre behind the reference point, so it is put
    // on that point instead.
    if (radius * radius > (h - ref).Length2())
        centre = ref;
    else
        centre = h - n * radius;
    return 1;
}

zVEC3 zCCSCamera::GetPolyNearestPoint(zCPolygon* poly, const zVEC3& p) const {
    if (!poly || poly->GetNumPolyVert() <= 0) return p;
    zVEC3 hit;
    float t = 0;
    const zVEC3 normal = poly->GetPlane().normal;
    // If the perpendicular from p meets the polygon, that foot point is the nearest one; otherwise
    // the nearest point is sought on the edges.
    if (poly->CheckRayPolyIntersection(p, normal * -FLT_MAX, hit, t)) return hit;
    float best = FLT_MAX;
    zVEC3 result = p;
    const int nv = poly->GetNumPolyVert();
    for (int i = 0; i < nv; ++i) {
        // Edge i runs from the previous vertex to vertex i, and the modulo closes the ring: with
        // four vertices, edge 0 runs from vertex 3 to vertex 0.
        const zVEC3 a = poly->vertex[(i + nv - 1) % nv]->position;
        const zVEC3 b = poly->vertex[i]->position;
        const zVEC3 ab = b - a;
        const float len2 = ab.Length2();
        zVEC3 cand = a;
        if (len2 > 0) {
            const float s = ((p - a) * ab) / len2;
            // Outside 0 to 1 the foot lies beyond the edge and the candidate stays at a. The end b
            // needs no case of its own, since it is the start of the next edge.
            if (s >= 0 && s <= 1) cand = a + ab * s;
        }
        const float dist = (cand - p).Length2();
        if (dist < best) {
            best = dist;
            result = cand;
        }
    }
    return result;
}

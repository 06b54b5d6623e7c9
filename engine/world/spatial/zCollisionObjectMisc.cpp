// The engine's collision classes other than the character: the shared helpers, the point's and
// the complex object's answers, and the registered intersection tests.
#include "engine/math/zBVolume.h"
#include "engine/math/zPolygon.h"
#include "engine/mesh/zVisual.h"
#include "engine/world/spatial/zCollisionDetector.h"
#include "engine/world/spatial/zCollisionObject.h"
#include "engine/world/spatial/zRigidBody.h"
#include "engine/world/zAI.h"
#include "engine/world/zVob.h"

#include <algorithm>
#include <cmath>

namespace {

// (b - a) with Alg_SqrtInvApprox; coincident points give a zero normal rather than NaN.
zVEC3 ApproxUnitFromTo(const zVEC3& a, const zVEC3& b) {
    const zVEC3 d = b - a;
    const float l2 = d.Length2();
    return l2 > 0 ? d * Alg_SqrtInvApprox(l2) : zVEC3();
}

// Hands the caller a report from the detector's S_GetNextFreeCollReport and publishes it through
// the out pointer. The out pointer is dereferenced without a test, so each test returns its plain
// yes for a null report before it gets here. The caller then fills in time stamp, contact point
// and both normals.
zCCollisionReport* TakeReport(zCCollisionReport** report) {
    zCCollisionReport* r = zCCollisionDetector::S_GetNextFreeCollReport();
    *report = r;
    return r;
}

// The path of a point object's bottom centre over its move.
void PointRay(zCCollisionObject* moving, zVEC3& start, zVEC3& dir) {
    zVEC3 offset;
    // Moving objects that are not points keep the zero offset, so their path starts at their
    // origin.
    if (auto* p = dynamic_cast<zCCollObjectPoint*>(moving)) offset = p->GetCenterOffsetLocal();
    // The offset is turned by the new rotation at the old position, so start plus dir ends exactly
    // at the bottom centre of trafoNew. Only the translation is swept; the turn counts as done
    // from the start.
    start = moving->trafoOld.GetTranslation() + moving->trafoNew.Rotate(offset);
    dir = moving->trafoNew.GetTranslation() - moving->trafoOld.GetTranslation();
}

// Fraction of the path at which the hit lies; a move without translation is in contact at once.
float PathFraction(const zVEC3& start, const zVEC3& dir, const zVEC3& hit) {
    const float len = dir.Length();
    // A hit 50 cm along a 200 cm path gives 0.25. The test on len keeps a move without translation
    // from dividing by zero.
    return len > 0 ? (hit - start).Length() / len : 0.0f;
}

// The limit is compared with the squared speed, so it stands for a speed of 100: a velocity of
// (60, 80, 0) gives exactly 10000 and keeps moving. Below it physics goes off, and a vob with an
// AI stays awake for that AI alone while others sleep fully. Call it after the collision has
// changed the velocity, or the old speed decides.
void PutToRestWhenSlow(zCVob* vob) {
    if (vob->GetRigidBody()->GetVelocity().Length2() >= 10000.0f) return;
    vob->SetPhysicsEnabled(0);
    if (vob->GetAI())
        vob->SetSleepingMode(zVOB_AWAKE_DOAI_ONLY);
    else
        vob->SetSleeping(1);
}

// Slides on a gentle hit, bounces off the rest; returns whether it slid.
bool SlideOrBounce(zCRigidBody* body, const zVEC3& normal) {
    if (body->ShouldSlide(normal)) {
        body->SetSliding(normal);
        return true;
    }
    body->SetMode(zPHY_RBMODE_FLY);
    body->CollisionImpulseCenterStatic(normal, 0.2f);
    return false;
}

} // namespace

// ---- shared helpers -----------------------------------------------------------------------

float zCCollObjectBase::S_CalcAdaptiveCollStepFromVisualBBox(zCVisual* visual) {
    if (!visual) return 1.0f;
    float a;
    if (const zCOBBox3D* obb = visual->GetOBBox3D())
        a = std::min(obb->extent.y, obb->extent.z);
    else
        a = visual->GetBBox3D().GetMinExtent();
    // The step is nine tenths of the smaller extent: oriented box extents of 20 in y and 30 in z
    // give 18. The x extent is not considered for an oriented box. The lower bound of 0.1 keeps a
    // flat visual from producing a step of zero.
    return std::max(a * 0.9f, 0.1f);
}

// Approximates the contact from the two world boxes alone: the contact point is midway between
// their centres and normal0 points from a to b. With coinciding centres both normals are zero, so
// a reader can't count on unit length.
void zCCollObjectBase::S_CalcGeneric_CollNormal_ContactPoint(const zCVob* a, const zCVob* b,
                                                             zCCollisionReport& report) {
    const zVEC3 ca = a->GetBBox3DWorld().GetCenter();
    const zVEC3 cb = b->GetBBox3DWorld().GetCenter();
    report.contactPoint = (ca + cb) * 0.5f;
    report.normal0 = ApproxUnitFromTo(ca, cb);
    report.normal1 = -report.normal0;
}

// ---- point ----------------------------------------------------------------------------------

void zCCollObjectPoint::GetLargestBBox3DLocal(zTBBox3D& box) {
    // The box collapses to the single bottom centre point, so it has no extent on any axis.
    box.mins = box.maxs = GetCenterOffsetLocal();
}

zVEC3 zCCollObjectPoint::GetCenterOffsetLocal() const {
    zCVob* vob = GetClientVob();
    zCVisual* visual = vob ? vob->GetVisual() : nullptr;
    if (!visual || !visual->IsBBox3DLocal()) return zVEC3();
    const zTBBox3D b = visual->GetBBox3D();
    // Centre in x and z but the lowest y: mins (-10, 0, -20) and maxs (30, 50, 20) give (10, 0,
    // 0).
    return zVEC3((b.mins.x + b.maxs.x) * 0.5f, b.mins.y, (b.mins.z + b.maxs.z) * 0.5f);
}

zVEC3 zCCollObjectPoint::GetCenterOffsetNew() const {
    return trafoNew.Rotate(GetCenterOffsetLocal());
}

void zCCollObjectPoint::SetUpVectorNew(const zVEC3& up) {
    if (up.Length2() == 0) return; // no direction to stand along
    // Turns the object about its bottom centre instead of its origin. The offset depends on
    // trafoNew's rotation, so it is added before the turn and subtracted again, freshly computed,
    // after it. Reusing one offset for both would shift the bottom centre away from the contact.
    trafoNew.Translate(GetCenterOffsetNew());
    trafoNew.SetUpVector(up);
    trafoNew.MakeOrthonormal();
    trafoNew.Translate(-GetCenterOffsetNew());
}

void zCCollObjectPoint::CollisionResponse(const zCArray<zCCollisionReport*>& reports, int&) {
    if (!trafoChanged && !rotationChanged) return;
    // Only the first report is answered, and only when this object is the moving side of it.
    if (reports.IsEmpty() || reports[0]->object0 != this) return;
    const zCCollisionReport& r = *reports[0];
    zMAT4 cut = trafoNew;
    // The move is cut back to the reported fraction of the way. The dynamic tests scale that
    // fraction by 0.95, so the object stops a little before the surface.
    CalcIntermediateTrafo(r.timeStamp, cut);
    trafoNew = cut;
    zCVob* vob = GetClientVob();
    if (!vob || !vob->GetPhysicsEnabled()) return;
    const bool slid = SlideOrBounce(vob->GetRigidBody(), r.normal0);
    // For a unit normal, y above 0.5 means a surface tilted less than 60 degrees from level. After
    // a bounce the object stands up along such a surface only, but after a slide it aligns to
    // whatever it slides on.
    if (slid || r.normal0.y > 0.5f) SetUpVectorNew(r.normal0);
    PutToRestWhenSlow(vob);
}

// ---- complex --------------------------------------------------------------------------------

float zCCollObjectComplex::GetAdaptiveStepSize() {
    zCVob* vob = GetClientVob();
    if (!vob || !vob->GetVisual()) return 1.0f;
    return S_CalcAdaptiveCollStepFromVisualBBox(vob->GetVisual());
}

// Cuts the move like the point's response, but leaves the orientation alone: a complex object is
// not turned to the surface it hits.
void zCCollObjectComplex::CollisionResponse(const zCArray<zCCollisionReport*>& reports, int&) {
    if (!trafoChanged && !rotationChanged) return;
    if (reports.IsEmpty() || reports[0]->object0 != this) return;
    const zCCollisionReport& r = *reports[0];
    zMAT4 cut = trafoNew;
    CalcIntermediateTrafo(r.timeStamp, cut);
    trafoNew = cut;
    zCVob* vob = GetClientVob();
    if (!vob) return;
    SlideOrBounce(vob->GetRigidBody(), r.normal0);
    if (!vob->GetPhysicsEnabled()) return;
    PutToRestWhenSlow(vob);
}

// ---- dynamic tests --------------------------------------------------------------------------

int TestDynamic_Point_LevelPolys(zCCollisionObject* moving, zCCollisionObject* other,
                                 zCCollisionReport** report) {
    auto* level = dynamic_cast<zCCollObjectLevelPolys*>(other);
    if (!level) return 0;
    zVEC3 start, dir;
    PointRay(moving, start, dir);
    // The nearest polygon on the path decides, whatever its place in the list.
    const zCPolygon* best = nullptr;
    // Starts beyond the path's end at 1, so the first hit on the path replaces it. The strict
    // comparison keeps the earlier polygon in the list when two are hit at the same alpha.
    float bestAlpha = 2.0f;
    zVEC3 bestHit;
    for (zCPolygon* p : level->m_aoPolyList) {
        zVEC3 hit;
        float alpha = 0;
        if (p->CheckRayPolyIntersection(start, dir, hit, alpha) && alpha < bestAlpha) {
            best = p;
            bestAlpha = alpha;
            bestHit = hit;
        }
    }
    if (!best) return 0;
    // A null report asks for a yes or no only, so no report is taken from the detector.
    if (!report) return 1;
    zCCollisionReport* r = TakeReport(report);
    // Shortened so that the response stops before the polygon: a hit at 0.8 of the path is
    // reported as 0.76.
    r->timeStamp = bestAlpha * 0.95f;
    r->contactPoint = bestHit;
    r->normal0 = best->GetPlane().normal;
    r->normal1 = -r->normal0;
    return 1;
}

int TestDynamic_Point_Complex(zCCollisionObject* moving, zCCollisionObject* other,
                              zCCollisionReport** report) {
    zCVob* vob = other->GetClientVob();
    if (!vob) return 0;
    zVEC3 start, dir;
    PointRay(moving, start, dir);
    zTTraceRayReport trace;
    if (!vob->TraceRay(start, dir, zRAYFLAG_IGNORE_TRANSP | zRAYFLAG_POLY_NORMAL, trace)) return 0;
    if (!report) return 1;
    float t = PathFraction(start, dir, trace.hitPoint);
    // Rounding can put the hit point slightly past the end of the path; with the cap the time
    // stamp never exceeds 0.95.
    if (t > 1) t = 1;
    if (std::signbit(t)) t = 0;
    zCCollisionReport* r = TakeReport(report);
    r->timeStamp = t * 0.95f;
    r->contactPoint = trace.hitPoint;
    r->normal0 = trace.hitNormal;
    r->normal1 = -r->normal0;
    return 1;
}

// Tests the path against the character's world box, not its ellipsoid. The normal runs from the
// projectile's box centre to the character's, so it does not depend on which face of the box was
// hit.
int TestDynamic_Projectile_Char(zCCollisionObject* moving, zCCollisionObject* other,
                                zCCollisionReport** report) {
    zCVob* a = moving->GetClientVob();
    zCVob* b = other->GetClientVob();
    if (!b) return 0;
    zVEC3 start, dir, hit;
    PointRay(moving, start, dir);
    if (!b->GetBBox3DWorld().TraceRay(start, dir, hit)) return 0;
    if (!report) return 1;
    const zVEC3 cb = b->GetBBox3DWorld().GetCenter();
    // Without a client vob there is no box for the moving side, and the start of the path stands
    // in for its centre.
    const zVEC3 ca = a ? a->GetBBox3DWorld().GetCenter() : start;
    zCCollisionReport* r = TakeReport(report);
    r->timeStamp = PathFraction(start, dir, hit) * 0.95f;
    r->contactPoint = (ca + cb) * 0.5f;
    zVEC3 n = cb - ca;
    r->normal0 = n.NormalizeApprox();
    r->normal1 = -r->normal0;
    return 1;
}

// Sweeps the moving vob's world box along the translation, so an object that jumps from one side
// of the other box to the far side within one move is still noticed. Rotation during the move is
// not considered.
int TestDynamic_XXX_BoxPassThrough(zCCollisionObject* moving, zCCollisionObject* other,
                                   zCCollisionReport** report) {
    zCVob* a = moving->GetClientVob();
    zCVob* b = other->GetClientVob();
    if (!a || !b) return 0;
    const zTBBox3D boxA = a->GetBBox3DWorld();
    const zTBBox3D boxB = b->GetBBox3DWorld();
    float t = 0;
    const zVEC3 trans = moving->trafoNew.GetTranslation() - moving->trafoOld.GetTranslation();
    if (!boxA.IsIntersectingSweep(trans, boxB, t)) return 0;
    if (!report) return 1;
    zCCollisionReport* r = TakeReport(report);
    r->timeStamp = t * 0.95f;
    r->contactPoint = (boxA.GetCenter() + boxB.GetCenter()) * 0.5f;
    r->normal0 = ApproxUnitFromTo(boxA.GetCenter(), boxB.GetCenter());
    r->normal1 = -r->normal0;
    return 1;
}

// ---- static tests ---------------------------------------------------------------------------

int TestStatic_Complex_LevelPolys(float t, zCCollisionObject* moving, const zMAT4& movingTrafo,
                                  zCCollisionObject* other, const zMAT4&, zCCollisionReport** report) {
    auto* level = dynamic_cast<zCCollObjectLevelPolys*>(other);
    zCVob* vob = moving->GetClientVob();
    zCVisual* visual = vob ? vob->GetVisual() : nullptr;
    if (!level || !visual) return 0;
    const zCPolygon* found = nullptr;
    if (const zCOBBox3D* obb = visual->GetOBBox3D()) {
        // The inverse brings the level polygons into the visual's own space, where the oriented
        // box can stay as it is. It is computed once for the whole list.
        const zMAT4 inv = movingTrafo.InverseLinTrafo();
        for (zCPolygon* p : level->m_aoPolyList)
            if (obb->CheckOBBPolyIntersection(p, inv)) {
                // The first touching polygon ends the search. At a single pose no polygon is hit
                // earlier than another, so the list order decides whose normal is reported.
                found = p;
                break;
            }
    } else {
        if (!visual->IsBBox3DLocal()) return 0;
        // Without an oriented box the local box is transformed and tested as an axis-aligned one,
        // which for a turned object is larger than the object itself.
        const zTBBox3D box = visual->GetBBox3D().Transform(movingTrafo);
        for (zCPolygon* p : level->m_aoPolyList)
            if (p->CheckBBoxPolyIntersection(box)) {
                found = p;
                break;
            }
    }
    if (!found) return 0;
    if (!report) return 1;
    zCCollisionReport* r = TakeReport(report);
    // The pose was tested at time t itself, so t is passed on without the 0.95 of the path tests.
    r->timeStamp = t;
    r->contactPoint = movingTrafo.GetTranslation();
    r->normal0 = found->GetPlane().normal;
    r->normal1 = -r->normal0;
    return 1;
}

int TestStatic_Complex_Complex(float t, zCCollisionObject* moving, const zMAT4& movingTrafo,
                               zCCollisionObject* other, const zMAT4& otherTrafo,
                               zCCollisionReport** report) {
    zCVob* a = moving->GetClientVob();
    zCVob* b = other->GetClientVob();
    zCVisual* va = a ? a->GetVisual() : nullptr;
    zCVisual* vb = b ? b->GetVisual() : nullptr;
    if (!va || !vb) return 0;
    int hit;
    const zCOBBox3D* oa = va->GetOBBox3D();
    const zCOBBox3D* ob = vb->GetOBBox3D();
    if (oa && ob) {
        // The product maps the other object's space into the moving one's. Unrotated objects at x
        // 100 and x 130 give an offset of 30 along x.
        hit = oa->TestIntersectionTree(*ob, movingTrafo.InverseLinTrafo() * otherTrafo);
    } else {
        // One missing oriented box is enough to send both objects to the axis-aligned comparison,
        // which needs a local box from each.
        if (!va->IsBBox3DLocal() || !vb->IsBBox3DLocal()) return 0;
        const zTBBox3D ba = va->GetBBox3D().Transform(movingTrafo);
        const zTBBox3D bb = vb->GetBBox3D().Transform(otherTrafo);
        hit = 1;
        // The boxes must overlap on all three axes, and mere touching counts. Because the
        // condition is negated, a NaN coordinate ends as a miss rather than a hit.
        for (int i = 0; i < 3; ++i)
            if (!(ba.maxs[i] >= bb.mins[i] && ba.mins[i] <= bb.maxs[i])) hit = 0;
    }
    if (!hit) return 0;
    if (!report) return 1;
    const zVEC3 ca = a->GetBBox3DWorld().GetCenter();
    const zVEC3 cb = b->GetBBox3DWorld().GetCenter();
    zCCollisionReport* r = TakeReport(report);
    r->timeStamp = t;
    r->contactPoint = (ca + cb) * 0.5f;
    zVEC3 n = cb - ca;
    r->normal0 = n.NormalizeApprox();
    r->normal1 = -r->normal0;
    return 1;
}

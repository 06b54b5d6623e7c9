/*
 * Moves a character through the world and settles its contacts with other characters.
 * DetectCollisionsSelf probes the move with rays: soft probes to four sides push or slide the
 * target, then the hard test checks ceiling, slope and step there and may refuse it, and the
 * resulting position goes into trafoNew. spatialState carries the floor, water and ceiling heights
 * from one detection to the next. Contacts between two characters come from TestStatic_Char_Char,
 * which compares their ellipsoids; CollisionResponse answers them by changing trafoNew and the
 * velocities and asking for another pass.
 */
#include "engine/world/spatial/zCollisionObjectChar.h"

#include "engine/base/zObject.h"
#include "engine/base/zTimer.h"
#include "engine/math/zPolygon.h"
#include "engine/mesh/zMaterial.h"
#include "engine/world/spatial/zCollisionDetector.h"
#include "engine/world/spatial/zRigidBody.h"
#include "engine/world/zVob.h"
#include "engine/world/zWorld.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

// Function table for the model. Each entry is checked before its call here and has a fallback,
// such as the visual's own box, a volume scale of 1 or not flying.
zCCollObjectCharacter::zTModelLink zCCollObjectCharacter::s_modelLink;

namespace {

constexpr float kRayLength = 100000.0f;
constexpr float kPi = 3.14159265f;

int IsWaterPoly(const zCPolygon* poly) {
    return poly && poly->GetMaterial() && poly->GetMaterial()->GetMatGroup() == zMAT_GROUP_WATER;
}

zCClassDef* StairClass() {
    static zCClassDef* s_def = zCClassDef::GetClassDef("zCVobStair");
    if (!s_def) s_def = zCClassDef::GetClassDef("zCVobStair");
    return s_def;
}

int IsExactlyStair(const zCVob* vob) {
    zCClassDef* def = StairClass();
    return vob && def && vob->_GetClassDef() == def;
}

int IsStairOrSubclass(const zCVob* vob) {
    zCClassDef* def = StairClass();
    return vob && def && zCObject::CheckInheritance(def, vob->_GetClassDef());
}

// Rounding can push the dot product of two unit vectors just past 1, where acos gives NaN;
// 1.0000001 yields 0 here.
float AcosClamped(float c) {
    if (c > 1) return 0;
    if (c < -1) return kPi;
    return std::acos(c);
}

// Only the horizontal part, approximately unit; a vertical vector gives zero.
zVEC3 HorizontalUnitApprox(zVEC3 v) {
    v.y = 0;
    return v.NormalizeApprox();
}

zVEC3 PolyNormalOr(const zTTraceRayReport& r) {
    return r.hitPoly ? r.hitPoly->GetPlane().normal : r.hitNormal;
}

} // namespace

zCCollisionObject* zCCollObjectCharacter::_CreateNewInstance() {
    return new zCCollObjectCharacter;
}

zCCollObjectCharacter::zCCollObjectCharacter() {
    spatialState.uninited = 1;
    modelMovesRoot = 1;
}

zCCollObjectCharacter::~zCCollObjectCharacter() {
    delete convexPrimitive;
}

// ---- the model ----------------------------------------------------------------------------

zCVisual* zCCollObjectCharacter::GetModel() const {
    zCVob* vob = GetClientVob();
    if (!vob || !zCVob::IsModelVisual(vob->GetVisual())) return nullptr;
    return vob->GetVisual();
}

zTBBox3D zCCollObjectCharacter::GetFixedBox() const {
    zCVisual* model = GetModel();
    if (!model) return zTBBox3D();
    return s_modelLink.getBBox3DFixed ? s_modelLink.getBBox3DFixed(model) : model->GetBBox3D();
}

zTBBox3D zCCollObjectCharacter::GetCollisionBox() const {
    zCVisual* model = GetModel();
    if (!model) return zTBBox3D();
    return s_modelLink.getBBox3DCollision ? s_modelLink.getBBox3DCollision(model) : model->GetBBox3D();
}

void zCCollObjectCharacter::GetCollisionPoleYDims(float& minY, float& maxY) const {
    const zTBBox3D box = GetFixedBox();
    minY = box.mins.y;
    maxY = box.maxs.y;
}

// Builds the ellipsoid on first use and owns it until the destructor; later calls return the same
// one even if the model's box has changed since.
zCConvexPrimitive* zCCollObjectCharacter::GetPrimitiveCC() const {
    if (convexPrimitive) return convexPrimitive;
    zTBBox3D box;
    if (GetModel()) {
        box = GetCollisionBox();
    } else {
        // Without a model the vob's own box stands in, so that the ellipsoid never degenerates.
        const_cast<zCCollObjectCharacter*>(this)->zCCollObjectBase::GetLargestBBox3DLocal(box);
    }
    auto* e = new zCConvexPrimitiveEllipsoid(box, 1);
    e->scale *= 1.2f;
    for (int i = 0; i < 3; ++i)
        if (!(e->scale[i] > 0.1f)) e->scale[i] = 0.1f;
    // The scale was changed after construction, so the box must be renewed: GetLargestBBox3DLocal
    // hands out this bbox.
    e->UpdateBBox();
    convexPrimitive = e;
    return convexPrimitive;
}

float zCCollObjectCharacter::GetAdaptiveStepSize() {
    zCVob* vob = GetClientVob();
    if (!vob || !vob->GetVisual()) return 0;
    const zTBBox3D box = GetModel() ? GetCollisionBox() : vob->GetVisual()->GetBBox3D();
    return std::max(box.GetMinExtent() * 1.08f, 0.1f);
}

void zCCollObjectCharacter::GetLargestBBox3DLocal(zTBBox3D& box) {
    box = GetPrimitiveCC()->bbox;
}

int zCCollObjectCharacter::Trace(const zVEC3& start, const zVEC3& ray, int flags, zTTraceRayReport& r) const {
    r = zTTraceRayReport();
    zCVob* vob = GetClientVob();
    zCWorld* world = vob ? vob->GetHomeWorld() : nullptr;
    if (!world) return 0;
    // Rays that pass characters: a character hit is set aside and the ray traced again, so
    // that the nearest other hit counts.
    zCVob* passed[8];
    int numPassed = 0;
    int hit = 0;
    for (;;) {
        hit = world->TraceRayNearestHit(start, ray, vob, flags);
        zCVob* v = hit ? world->traceRayReport.hitVob : nullptr;
        // Stops at a hit that stands: characters wanted, no vob hit, eight already set aside, or a
        // vob that is marked yet was hit again, which would loop. After eight the next hit counts
        // even if it is a character.
        if (!(flags & zRAYFLAG_NO_CHARACTERS) || !v || numPassed == 8 || v->traceRayIgnored) break;
        if (v->GetCharacterClass() == zVOB_CHAR_CLASS_NONE &&
            !(v->GetCollisionClass() && v->GetCollisionClass()->IsA(&s_oCollObjClass)))
            break;
        v->traceRayIgnored = 1;
        passed[numPassed++] = v;
    }
    // Clears the marks set by this call alone; a vob marked beforehand ended the loop and keeps
    // its mark.
    for (int i = 0; i < numPassed; ++i)
        passed[i]->traceRayIgnored = 0;
    if (!hit) return 0;
    r = world->traceRayReport;
    return 1;
}

// ---- spatial state ------------------------------------------------------------------------

void zCCollObjectCharacter::FindFloorWaterCeiling(const zVEC3& p, zTSpatialState& s) {
    s.uninited = 0;
    s.waterPoly = nullptr;
    s.ceilPoly = nullptr;
    zTTraceRayReport r;
    if (Trace(p, zVEC3(0, -kRayLength, 0), 0xA21, r)) {
        s.lastFloorY = s.floorY;
        // A dry floor is raised by 0.5 and the ceiling lowered by as much: hits at 0 and 200 leave
        // a gap of 199. waterY is first set equal to floorY, which the dive case at the end reads
        // as no water.
        s.floorY = s.waterY = r.hitPoint.y + 0.5f;
        s.floorPoly = r.hitPoly;
        s.floorIsStair = IsExactlyStair(r.hitVob) ? 1 : 0;
        if (IsWaterPoly(r.hitPoly) && !ignoreWater) {
            s.waterPoly = r.hitPoly;
            s.waterY = r.hitPoint.y;
            // Reuses r, so that floorIsVob and the auto link below refer to what lies under the
            // water, not to the water surface.
            if (Trace(p, zVEC3(0, -kRayLength, 0), 0x821, r)) {
                s.floorY = r.hitPoint.y;
                s.floorPoly = r.hitPoly;
            } else {
                // Nothing under the water within the ray: the floor lies at least that deep.
                s.floorY = p.y - kRayLength;
                s.floorPoly = nullptr;
            }
        }
        s.floorIsVob = r.hitVob ? 1 : 0;
        if (r.hitVob && GetClientVob()) zCVob::CheckAutoLink(GetClientVob(), r.hitVob);
    } else {
        s.floorY = s.lastFloorY;
        s.waterY = FLT_MAX;
        s.floorPoly = nullptr;
    }

    if (!Trace(p, zVEC3(0, kRayLength, 0), 0xA21, r)) {
        s.ceilY = 1000000.0f;
        s.ceilPoly = nullptr;
        return;
    }
    s.ceilY = r.hitPoint.y - 0.5f;
    s.ceilPoly = r.hitPoly;
    // Water met from below means that p is under the surface: the surface becomes waterY and a
    // second trace looks for the ceiling above it.
    if (IsWaterPoly(r.hitPoly) && !ignoreWater) {
        s.waterPoly = r.hitPoly;
        s.waterY = s.ceilY;
        s.ceilY = Trace(p, zVEC3(0, kRayLength, 0), 0x801, r) ? r.hitPoint.y : FLT_MAX;
        return;
    }
    if (!r.hitPoly && !r.hitVob) return;
    if (s.waterY == s.floorY && movementState == zCONFIG_MOVE_DIVE) s.waterY = s.ceilY + kRayLength;
}

void zCCollObjectCharacter::MarkSpatialStateAsUninited(int now) {
    spatialState.uninited = 1;
    if (now && GetClientVob()) FindFloorWaterCeiling(GetClientVob()->GetPositionWorld(), spatialState);
}

zVEC3 zCCollObjectCharacter::GetSurfaceAlignScanOrigin(const zVEC3& p) {
    const zTBBox3D fixed = GetFixedBox();
    const float h = 0.65f * (fixed.maxs.y - fixed.mins.y);
    if (!raisedAlign || h == 0) return p;
    const zVEC3 u = trafoNew.GetUpVector();
    zTTraceRayReport r;
    // Blocked on the way up, the origin stays at 80 % of the free distance. A fixed height of 180
    // asks for 117; a hit at 50 gives 40.
    if (Trace(p, u * h, 0x8A1, r)) return p + (r.hitPoint - p) * 0.8f;
    return p + u * h;
}

// ---- hard collisions ----------------------------------------------------------------------

int zCCollObjectCharacter::IsMoveInvalid(const zVEC3& from, const zVEC3& to, zVEC3& allowed,
                                         zTSpatialState& state, zVEC3& normal) {
    return TestHardCollisions(from, to, allowed, state, normal);
}

// Returns 1 when the move is refused, with allowed set back to from. A blocked centre ray alone is
// no refusal: it shortens allowed, and the later checks are made at that shorter target. s
// receives the heights at the target, while spatialState is read for the place the move starts
// from.
int zCCollObjectCharacter::TestHardCollisions(const zVEC3& from, const zVEC3& to, zVEC3& allowed,
                                              zTSpatialState& s, zVEC3& normal) {
    allowed = to;
    const zVEC3 d = to - from;
    zTTraceRayReport r;
    if (Trace(from, d, 0xA1, r) && d.Length2() != 0) {
        // The fraction is the ratio of squared lengths: a hit halfway along a move of 100 allows
        // 0.25 * 0.95 of it, or 23.75, which stays short of the hit. The length test above guards
        // the division.
        allowed = from + d * ((r.hitPoint - from).Length2() / d.Length2() * 0.95f);
        hardFlags |= zHARD_CENTER_IN_SOLID;
        normal = PolyNormalOr(r);
    }
    FindFloorWaterCeiling(allowed, s);

    const zTBBox3D fixed = GetFixedBox();
    bool refused = false;
    if (fixed.maxs.y - fixed.mins.y >= s.ceilY - s.floorY) {
        allowed = from;
        normal = zVEC3();
        if (s.ceilPoly) normal += s.ceilPoly->GetPlane().normal;
        if (s.floorPoly) normal += s.floorPoly->GetPlane().normal;
        // Floor and ceiling normals cancel under a flat ceiling: push back against the move.
        if (normal.Length2() < 0.01f) normal = from - to;
        hardFlags |= zHARD_CEILING_TOO_LOW;
        refused = true;
    }
    if (!refused && movementState == zCONFIG_MOVE_GROUND && s.floorPoly) {
        const zVEC3 fn = s.floorPoly->GetPlane().normal;
        const float slope = AcosClamped(fn.y);
        if (slope < kPi && slope > slopeAngle) {
            // A move against the floor's normal goes uphill and is refused; any other on too steep
            // a floor is refused only with detectChasm set.
            if ((allowed - from) * fn < 0) {
                allowed = from;
                normal = fn;
                hardFlags |= zHARD_SLOPE_TOO_STEEP_UP;
                refused = true;
            } else if (detectChasm) {
                allowed = from;
                normal = -fn;
                hardFlags |= zHARD_SLOPE_TOO_STEEP_DOWN;
                refused = true;
            }
        }
    }
    if (refused) {
        normal.y = 0;
        const float h2 = normal.x * normal.x + normal.z * normal.z;
        // A vertical normal has no horizontal direction: it stays zero rather than turning NaN.
        normal = h2 > 0 ? normal * Alg_SqrtInvApprox(h2) : zVEC3();
        return 1;
    }

    if (movementState != zCONFIG_MOVE_GROUND && movementState != zCONFIG_MOVE_SLIDE &&
        movementState != zCONFIG_MOVE_SWIM)
        return 0;
    const float b = -fixed.mins.y;
    const float newFeet = allowed.y - b;
    const float above = newFeet - s.floorY;
    if (movementState == zCONFIG_MOVE_GROUND) {
        const float curFloor = spatialState.floorY;
        // above is negative where the new floor is higher than the feet. With stepHeight 50, a
        // floor 70 above the feet gives -70 and is refused. The second condition lets a character
        // already sunk deeper than a step below the current floor move on, instead of being locked
        // in place.
        if (above < -stepHeight && -stepHeight <= (from.y - b) - curFloor) {
            hardFlags |= zHARD_STEP_TOO_HIGH;
            allowed = from;
            return 1;
        }
        // Measured from the lower of the current floor and the feet: floor 0, feet 2 and a floor
        // of -80 ahead give 80, which is refused at a stepHeight of 50.
        if (detectChasm && std::min(curFloor, newFeet) - s.floorY > stepHeight) {
            hardFlags |= zHARD_CHASM_AHEAD;
            allowed = from;
            return 1;
        }
    }
    if (floorCorrection) {
        const float before = allowed.y;
        zCVisual* model = GetModel();
        const zVEC3 root = model && s_modelLink.getRootPosLocal ? s_modelLink.getRootPosLocal(model)
                                                                : zVEC3(0, -fixed.mins.y, 0);
        // More than a step above the floor nothing is corrected, so that a falling character is
        // not pulled down.
        if ((movementState == zCONFIG_MOVE_GROUND || movementState == zCONFIG_MOVE_SLIDE) &&
            above <= stepHeight) {
            const float feet = allowed.y - root.y;
            zCVob* vob = GetClientVob();
            const zVEC3 v = vob ? vob->GetVelocity() : zVEC3();
            bool followed = false;
            if (modelMovesRoot && isPlayer && v.Length2() >= 1000.0f) {
                const zVEC3 a = to + v * 0.1f;
                zTTraceRayReport h;
                if (Trace(a + zVEC3(0, stepHeight * 0.5f, 0),
                          zVEC3(0, s.floorY - to.y - stepHeight * 1.5f, 0), 0x8A1, h) &&
                    PolyNormalOr(h).y >= std::sin(slopeAngle) &&
                    std::fabs(h.hitPoint.y - spatialState.floorY) <= stepHeight) {
                    // For a move along v, k is the time it takes at that speed. A k of 0.02 gives
                    // a weight of 0.2 / 1.2, so the height covers a sixth of the way to the ground
                    // ahead instead of jumping to it.
                    const float k = std::fabs(v * (from - to)) / v.Length2();
                    allowed.y += (h.hitPoint.y - feet) * (10 * k) / (10 * k + 1);
                    followed = true;
                }
            }
            if (!followed) allowed.y -= feet - s.floorY;
        } else if (movementState == zCONFIG_MOVE_SWIM) {
            allowed.y = root.y + s.waterY;
        }
        if (allowed.y <= s.floorY || allowed.y >= s.ceilY) allowed.y = before;
    }
    return 0;
}

// ---- soft collisions ----------------------------------------------------------------------

int zCCollObjectCharacter::S_CalcAvgNormalVariance(const zTTraceRayReport (&reports)[4], zVEC3& avg,
                                                   float& variance) {
    // variance is the smallest dot product of a hit normal with their average, so 1 means equal
    // normals. Two walls at a right angle give 0.707, below the 0.8 that TestSoftCollisions asks
    // of a single wall. Normals that cancel out have no average and return 0.
    avg = zVEC3();
    int hits = 0;
    for (const zTTraceRayReport& r : reports)
        if (r.hit) {
            avg += r.hitNormal;
            ++hits;
        }
    if (hits == 0) return 0;
    if (hits == 1) {
        variance = 1;
        return 1;
    }
    const float l = avg.LengthApprox();
    if (!(l > 0)) return 0;
    avg /= l;
    variance = 100;
    for (const zTTraceRayReport& r : reports)
        if (r.hit) variance = std::min(variance, avg * r.hitNormal);
    return 1;
}

int zCCollObjectCharacter::TestSoftCollisions(const zVEC3& from, const zVEC3& to, zVEC3& push,
                                              zVEC3& normal) {
    if (!modelMovesRoot) return 0;
    zCVisual* model = GetModel();
    zCVob* vob = GetClientVob();
    if (!model || !vob) return 0;
    const zTBBox3D cur = model->GetBBox3D();
    const zTBBox3D fixed = GetFixedBox();
    float g = s_modelLink.getCollisionVolumeScale ? s_modelLink.getCollisionVolumeScale(model) : 1.0f;
    g = std::min(g, 1.0f);
    float reach[4] = {cur.maxs.z * g, -0.9f * cur.mins.z * g, 0.4f * (fixed.maxs.x - fixed.mins.x) * g, 0};
    reach[3] = reach[2];
    const int flying = s_modelLink.isFlying ? s_modelLink.isFlying(model) : 0;
    if (!flying && slopeAngle > 0.001f) {
        // Caps the probes at the distance where a slope of slopeAngle, rising from the floor,
        // reaches the height of to: a height of 100 (the 1 included) at 45 degrees gives 100.
        // Ground that can still be walked is thus not taken for a wall. A point below the floor
        // gets practically no cap.
        float l = (to.y - spatialState.floorY + 1) / std::tan(slopeAngle);
        if (l < 0) l = 10000000.0f;
        for (float& r : reach)
            r = std::min(r, l);
    }
    const zVEC3 o = GetSurfaceAlignScanOrigin(to);
    zVEC3 m = to - from;
    m.NormalizeApprox();
    const zVEC3 at = trafoNew.GetAtVector();
    const zVEC3 right = trafoNew.GetRightVector();
    // Order of the probes' slots and bits: front, back, left, right.
    const zVEC3 dirs[4] = {at, -at, -right, right};
    const std::uint8_t bits[4] = {zSOFT_FRONT, zSOFT_BACK, zSOFT_LEFT, zSOFT_RIGHT};
    const int traceOrder[4] = {0, 1, 3, 2};
    zTTraceRayReport kept[4];
    zVEC3 probePush[4];
    for (int n = 0; n < 4; ++n) {
        const int i = traceOrder[n];
        // Leaves out a probe that points nearly opposite to the move: walking straight ahead gives
        // the back probe -1.
        if (!(dirs[i] * m > -0.85f)) continue;
        zTTraceRayReport r;
        if (!Trace(o, dirs[i] * reach[i], 0x8A1, r)) continue;
        if (i == 0 && IsStairOrSubclass(r.hitVob)) continue;
        softPoly[i] = r.hitPoly;
        softVob[i] = r.hitVob;
        softFlags |= bits[i];
        r.hitNormal = PolyNormalOr(r);
        kept[i] = r;
        const float dist = (r.hitPoint - o).LengthApprox();
        // Points away from the hit by the length the probe lacks: reach 40 and a hit at 30 push
        // back by 10. The normal below is weighted 80 - 30 = 50, so nearer hits count more.
        probePush[i] = dirs[i] * (dist - reach[i]);
        normal += r.hitNormal * (2 * reach[i] - dist);
    }
    const bool f = softFlags & zSOFT_FRONT, b = softFlags & zSOFT_BACK;
    const bool l = softFlags & zSOFT_LEFT, r = softFlags & zSOFT_RIGHT;
    if (!vob->GetCollDetStat() || !(f || b || l || r)) return 0;
    push = zVEC3();
    // Opposite hits are averaged: 10 backward from the front and 6 forward from the back leave 2
    // backward. With hits on both sides but at one end only, that end's push is dropped; the same
    // holds crosswise below.
    if ((f || b) && !(l && r && (f != b)))
        push += f && b ? (probePush[0] + probePush[1]) * 0.5f : probePush[f ? 0 : 1];
    if ((l || r) && !(f && b && (l != r)))
        push += l && r ? (probePush[2] + probePush[3]) * 0.5f : probePush[l ? 2 : 3];
    zVEC3 avg;
    float variance = 0;
    if (wallSliding && S_CalcAvgNormalVariance(kept, avg, variance) && variance >= 0.8f)
        softFlags |= zSOFT_SINGLE_WALL;
    normal.y = 0;
    normal.NormalizeSafe();
    return 1;
}

// ---- sliding ------------------------------------------------------------------------------

int zCCollObjectCharacter::CalcSlideVector(const zVEC3& d, const zVEC3& n, zVEC3& slide, zVEC3& axis,
                                           float& dir) const {
    // Returns 0 unless the reversed move and the normal lie between 25 and 140 degrees apart, so a
    // nearly head-on move does not slide. A diver slides in three dimensions, others horizontally.
    if (movementState == zCONFIG_MOVE_DIVE) {
        zVEC3 k = -d;
        k.NormalizeApprox();
        const float a = AcosClamped(k * n) * 57.295776f;
        if (!(a > 25 && a < 140)) return 0;
        slide = (((-d) ^ n) ^ n) + n;
        zVEC3 ax = slide ^ n;
        const float len = ax.Length();
        if (!(len > 0)) return 0;
        axis = ax / len;
        dir = (-k) * (n ^ axis);
        return 1;
    }
    const zVEC3 nh = HorizontalUnitApprox(n);
    const zVEC3 k = HorizontalUnitApprox(-d);
    // A vertical normal or a vertical move has no horizontal slide.
    if (nh.Length2() == 0 || k.Length2() == 0) return 0;
    const float a = Alg_AngleUnitRad(k, nh) * 57.295776f;
    if (!(a > 25 && a < 140)) return 0;
    const zVEC3 dh(-d.x, 0, -d.z);
    // With nh of unit length the double cross product is the part of the move along the wall, and
    // adding nh lifts it off by 1: a move of (10, 0, -10) against (0, 0, 1) slides by (10, 0, 1).
    slide = ((dh ^ nh) ^ nh) + nh;
    axis = zVEC3(0, 1, 0);
    // Sine of the angle between k and nh, its sign telling the side; 0.707 in size for a 45 degree
    // approach, which makes DetectCollisionsSelf turn for (2 - 0.707) * 100, about 129 ms.
    dir = k.z * nh.x - k.x * nh.z;
    return 1;
}

void zCCollObjectCharacter::DoWallSlidingLatentRotation(zMAT4& m) {
    if (!(latentRotTime > 0)) return;
    const float frame = ztimer.GetFrameTimeF();
    float angle = frame * 0.14f;
    if (latentRotDir >= 0) angle = -angle;
    zVEC3 axis = latentRotAxis;
    if (axis.Length2() == 0) axis = zVEC3(0, 1, 0);
    // The rotation is applied from the left and would swing the position about the world origin,
    // so the position is saved and put back.
    const zVEC3 t = m.GetTranslation();
    m = Alg_Rotation3D(axis, angle) * m;
    m.SetTranslation(t);
    latentRotTime -= frame;
}

// The soft test shifts the target, then the hard test judges the result. A refused pass may try
// one slide along the obstacle, which the second pass tests afresh. Contacts found here do not
// become reports: they are left in the flags, softPoly, softVob and collisionNormal. Without a
// model the move stays as it is.
void zCCollObjectCharacter::DetectCollisionsSelf(const zCArray<zCCollisionObject*>&,
                                                 zCArray<zCCollisionReport*>&) {
    if (!GetModel()) return;
    if (latentRotTime > 0) DoWallSlidingLatentRotation(trafoNew);
    for (int i = 0; i < 4; ++i) {
        softPoly[i] = nullptr;
        softVob[i] = nullptr;
    }
    softFlags = hardFlags = 0;
    collisionNormal = zVEC3();
    const zVEC3 from = trafoOld.GetTranslation();
    zVEC3 to = trafoNew.GetTranslation();
    if (spatialState.uninited) FindFloorWaterCeiling(from, spatialState);
    zVEC3 allowed = to;
    for (int pass = 0; pass < 2; ++pass) {
        bool slid = false, again = false;
        zVEC3 push;
        if (TestSoftCollisions(from, to, push, collisionNormal)) {
            if (softFlags & zSOFT_SINGLE_WALL) {
                zVEC3 slide;
                if (CalcSlideVector(to - from, collisionNormal, slide, latentRotAxis, latentRotDir)) {
                    to += slide;
                    latentRotTime = (2 - std::fabs(latentRotDir)) * 100;
                    slid = true;
                } else {
                    softFlags &= static_cast<std::uint8_t>(~zSOFT_SINGLE_WALL);
                }
            }
            to += push;
        }
        zTSpatialState copy = spatialState;
        copy.uninited = 1;
        zVEC3 hardNormal;
        if (!TestHardCollisions(from, to, allowed, copy, hardNormal)) {
            // Taken over only on acceptance: a refused move stays at the old place, whose heights
            // spatialState already holds.
            spatialState = copy;
        } else {
            collisionNormal = hardNormal;
            if (wallSliding && (hardFlags & (zHARD_CEILING_TOO_LOW | zHARD_SLOPE_TOO_STEEP_UP |
                                             zHARD_SLOPE_TOO_STEEP_DOWN))) {
                zVEC3 slide;
                if (CalcSlideVector(to - from, hardNormal, slide, latentRotAxis, latentRotDir)) {
                    to = from + slide;
                    allowed = to;
                    again = slid = true;
                    hardFlags |= zHARD_WALL_SLID;
                    latentRotTime = (2 - std::fabs(latentRotDir)) * 100;
                }
            }
        }
        if (!again) {
            if (slid && latentRotTime > 0) DoWallSlidingLatentRotation(trafoNew);
            break;
        }
        // The second pass was refused and asks for yet another slide. There is no third try: the
        // character stays put, the turn is cancelled and the heights are traced anew at from.
        if (pass == 1) {
            allowed = from;
            latentRotTime = 0;
            FindFloorWaterCeiling(from, spatialState);
        }
    }
    trafoNew.SetTranslation(allowed);
}

// ---- characters against characters --------------------------------------------------------

zVEC3 zCCollObjectCharacter::S_SlideCC(const zVEC3& n, float dist, const zVEC3& d) {
    // n points at the other and dist is the gap, of which 3 is kept free: a gap of 1 moves 2 back,
    // one of 13 allows half of the surplus, 5. The sideways part below fills up to the length of
    // the move: of 10, with 6 along n, 8 go sideways.
    const float along = d * n;
    const zVEC3 t = d - n * along;
    const float u = d.Length2();
    float g = dist - 3;
    if (g > 0) g = std::min(g / 2, std::sqrt(u));
    zVEC3 s = n * g;
    const float t2 = t.Length2();
    if (t2 > u * 0.01f && u - g * g > 0) s += t * std::sqrt((u - g * g) / t2);
    if (s.y < 0) {
        if (n.y <= 0) {
            s.y = 0;
        } else {
            // Drops the downward part but adds a horizontal one with the same component along n,
            // so the distance kept from the other does not change. An almost vertical n has no
            // usable horizontal direction and leaves s as it is.
            const zVEC3 h(n.x, 0, n.z);
            const float hl = h.Length();
            if (hl > 0.1f) {
                const zVEC3 hn = h / hl;
                const zVEC3 add = hn * (s.y * n.y / (hn * n));
                s.x += add.x;
                s.z += add.z;
                s.y = 0;
            }
        }
    }
    return s;
}

// Gives the old position with as much of the new rotation as the shape can take: all of it for a
// sphere, none for a shape without rotational symmetry that has several reports, otherwise a turn
// about the up axis.
void zCCollObjectCharacter::GetFallbackTrafoCC(const zMAT4& oldTrafo, const zMAT4& newTrafo, const zVEC3& n,
                                               int fewReports, zMAT4& out) const {
    const zCConvexPrimitive* prim = GetPrimitiveCC();
    if (prim->SymetrySphere()) {
        out = newTrafo;
        out.SetTranslation(oldTrafo.GetTranslation());
        return;
    }
    zVEC3 symAxis;
    if (!prim->SymetryRotation(symAxis) && !fewReports) {
        out = oldTrafo;
        return;
    }
    zMAT4 oldRot = oldTrafo, newRot = newTrafo;
    oldRot.SetTranslation(zVEC3());
    newRot.SetTranslation(zVEC3());
    zCQuat q;
    q.Matrix4ToQuat(newRot * oldRot.Transpose());
    const zVEC3 up(0, 1, 0);
    const float b = zVEC3(q.x, q.y, q.z) * up;
    zVEC3 twist = up * b;
    const float frameMs = ztimer.GetFrameTimeF();
    const float e = (oldTrafo.GetAtVector() ^ n) * oldTrafo.Rotate(up);
    if (e * b > -(frameMs * 0.00001f)) {
        float g = e;
        if (g > -0.5f && g < 0) g = -0.5f;
        if (g > 0 && g < 0.5f) g = 0.5f;
        // Frame time in seconds: the turn away from the other stays a fraction of a degree.
        twist += up * (g * frameMs * 0.001f * TurnSpeed());
    }
    zCQuat t(twist.x, twist.y, twist.z, q.w);
    // With hardly any twist x, y and z nearly vanish; w is set to 1 so that Unit never gets a
    // near-zero quaternion and the result is almost no rotation.
    if (twist.Length2() < 0.001f) t.w = 1;
    t.Unit();
    zMAT4 r = zMAT4::s_identity;
    t.QuatToMatrix4(r);
    out = r * oldRot;
    out.SetTranslation(oldTrafo.GetTranslation());
}

void zCCollObjectCharacter::CollisionResponse(const zCArray<zCCollisionReport*>& reports, int& repeat) {
    if (!trafoChanged && !rotationChanged) return;
    // reports[0] alone is answered, and only by the object that moved; the character that was hit
    // leaves here.
    if (reports.IsEmpty() || reports[0]->object0 != this) return;
    const zCCollisionReport& r = *reports[0];
    zCCollisionObject* other = r.object1;
    zCVob* vob = GetClientVob();
    zMAT4 f;
    GetFallbackTrafoCC(trafoOld, trafoNew, r.normal0, reports.GetNum() < 2 ? 1 : 0, f);
    const zVEC3 d = trafoNew.GetTranslation() - trafoOld.GetTranslation();
    auto* otherChar = dynamic_cast<zCCollObjectCharacter*>(other);
    float dist = 0;
    if (other && other->GetCollObjClass()->IsA(&s_oCollObjClass) && otherChar) {
        zVEC3 mid, diff;
        // Measured with f, the old position and the fallback rotation, since the slide starts from
        // there. For another kind of object dist stays 0, and S_SlideCC moves 3 back.
        dist = zCConvexPrimitive::Distance(GetPrimitiveCC(), otherChar->GetPrimitiveCC(), f, other->trafoNew,
                                           r.normal0, mid, diff);
    }
    f.SetTranslation(f.GetTranslation() + S_SlideCC(r.normal0, dist, d));
    trafoNew = f;
    if (vob) {
        zCVisual* model = GetModel();
        if (model && s_modelLink.isFlying && s_modelLink.isFlying(model)) vob->SetPhysicsEnabled(1);
        if (vob->GetPhysicsEnabled()) {
            const zVEC3& n = r.normal0;
            const zVEC3 v = vob->GetVelocity();
            const float m = vob->GetRigidBody()->mass;
            zVEC3 vo;
            // Without another character's vob the obstacle acts as a wall: M / (M + m) is nearly
            // 1. Another character counts with 100 times its mass, so at equal masses the mover
            // takes 100/101 of the impulse.
            float M = m * 1000000.0f;
            zCVob* otherVob = otherChar ? otherChar->GetClientVob() : nullptr;
            if (otherVob) {
                vo = otherVob->GetVelocity();
                M = otherVob->GetRigidBody()->mass * 100;
            }
            const float w = (v - vo) * n;
            // w is the closing speed along n; above -300 and below 100 it counts as 100, so even
            // slowly parting bodies are pushed apart. Against a wall w = 200 takes 300 off, which
            // turns 200 towards it into 100 away.
            const float j = w >= 100 ? w : (w > -300 ? 100.0f : 0.0f);
            vob->GetRigidBody()->SetVelocity(v - n * (1.5f * j * M / (M + m)));
            if (otherVob) otherChar->PushAround(vo + n * (1.5f * j * m / (M + m)));
        }
    }
    repeat = 1;
}

int TestStatic_Char_Char(float t, zCCollisionObject* moving, const zMAT4& movingTrafo,
                         zCCollisionObject* other, const zMAT4& otherTrafo, zCCollisionReport** report) {
    auto* a = dynamic_cast<zCCollObjectCharacter*>(moving);
    auto* b = dynamic_cast<zCCollObjectCharacter*>(other);
    if (!a || !b) return 0;
    if (a->IsDead() == 1 || b->IsDead() == 1) return 0;
    const zVEC3 pm = movingTrafo.GetTranslation();
    const zVEC3 po = otherTrafo.GetTranslation();
    const zVEC3 pf = moving->trafoOld.GetTranslation();
    const float dNew = (pm - po).Length2();
    const float dOld = (pf - po).Length2();
    auto fill = [&](const zVEC3& n, const zVEC3& contact) {
        if (!report) return;
        zCCollisionReport* r = zCCollisionDetector::S_GetNextFreeCollReport();
        r->timeStamp = t;
        r->normal0 = n;
        r->normal1 = -n;
        r->contactPoint = contact;
        *report = r;
    };
    if (dNew < 0.1f) {
        if (dNew > dOld) return 1;
        fill(zVEC3(0, 1, 0), po);
        return 1;
    }
    // Applies only while approaching, so a character already too near can still walk away.
    if (dNew < dOld && b->DontLetHimComeNearer(moving->GetClientVob()) == 1) {
        fill(-((pm - po) / std::sqrt(dNew)), (pm + po) * 0.5f);
        return 1;
    }
    zCVob* va = moving->GetClientVob();
    zCVob* vb = other->GetClientVob();
    if (!va || !vb || !va->GetVisual() || !vb->GetVisual()) return 0;
    zCConvexCollisionCache* cache = zCConvexPrimitive::GetCache(va, vb);
    zVEC3 n = cache->axis;
    // The pair's cache holds the axis of an earlier contact; a length clearly below 1 means that
    // no usable one is stored, and the direction between the two positions serves instead.
    if (n.Length2() < 0.8f) {
        n = po - pm;
        n.NormalizeSafe();
    }
    zVEC3 contact, axis;
    float distance = 0;
    if (!zCConvexPrimitive::CheckCollision(a->GetPrimitiveCC(), b->GetPrimitiveCC(), movingTrafo, otherTrafo,
                                           cache, contact, distance, axis))
        return 0;
    if (report) {
        fill(n, contact);
        if (n.Length2() > 0.1f) cache->axis = n;
    }
    return 1;
}

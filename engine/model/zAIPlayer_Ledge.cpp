// The movement controller's ledges and free-space checks: the bisecting ledge scan with its
// candidate tests, the ledge cache, hanging at a ledge, and the directional space checks.
#include "engine/model/zAIPlayer.h"

#include "engine/math/zPolygon.h"
#include "engine/model/zModelInstance.h"
#include "engine/world/spatial/zCollisionObjectChar.h"
#include "engine/world/zVob.h"
#include "engine/world/zWorld.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace {

// Finds a ledge to climb, remembers it per player, lines the model up with it, and tests for room
// to walk in a direction. DetectClimbUpLedge fills s_scan, probes forward at the top and bottom of
// the reachable height and bisects between them; close pairs go to TestLedgeCandidate, which keeps
// the best-scoring edge. The winner goes to the ledge cache, where AlignModelToLedge reads it, so
// a scan must succeed first. The space checks use neither s_scan nor the cache.
constexpr float kPi = 3.14159265358979f;
constexpr int kFlagsDyn = 0x0001;
constexpr int kFlagsProbe = 0x08A1;
constexpr int kFlagsWall = 0x0801;
constexpr int kFlagsWallWater = 0x0A01;
constexpr int kFlagsLevelNormals = 0x00A2;
constexpr int kFlagsVobsOnly = 0x0010;

const zSTRING kNodeRHand("BIP01 R HAND");
const zSTRING kNodeLHand("BIP01 L HAND");

// One horizontal probe of the ledge scan.
struct zCDetectLedgeReport {
    explicit zCDetectLedgeReport(const zVEC3& p);
    zVEC3 probePoint;
    int hit = 0;
    zCPolygon* hitPoly = nullptr;
    zCVob* hitVob = nullptr;
    zVEC3 hitNormal;
    zVEC3 hitPoint;
};

// The context of the one ledge scan running; scans never overlap.
struct {
    zCAIPlayer* player = nullptr;
    zCVob* vob = nullptr;
    zCWorld* world = nullptr;
    zVEC3 scanDir;
    zVEC3 probeRay;
    float headingAngle = 0, horizAngle = 0, groundAngle = 0;
    float bestScore = -1;
    zVEC3 bestPoint, bestNormal, bestCont;
    float bestDepth = 0;
} s_scan;

int Trace(const zVEC3& start, const zVEC3& ray, int flags) {
    return s_scan.world->TraceRayNearestHit(start, ray, s_scan.vob, flags);
}

// Building a probe traces, so s_scan must be filled first. The report is copied because the next
// trace overwrites it.
zCDetectLedgeReport::zCDetectLedgeReport(const zVEC3& p) : probePoint(p) {
    if (!Trace(p, s_scan.probeRay, kFlagsProbe)) return;
    const zTTraceRayReport& r = s_scan.world->traceRayReport;
    hit = 1;
    hitPoly = r.hitPoly;
    hitVob = r.hitVob;
    hitNormal = r.hitNormal;
    hitPoint = r.hitPoint;
    // A hit nearer than 20 units (20 * 20 = 400) or with too short a normal counts as a miss, but
    // hitPoly and hitVob stay set and still take part in the comparison in DetectLedgeInSegment.
    if ((hitPoint - p).Length2() < 400 || hitNormal.Length2() < 0.8f) hit = 0;
}

void TestLedgeCandidate(const zCDetectLedgeReport& U, const zCDetectLedgeReport& L) {
    const zVEC3 n = L.hitNormal;
    float q = 1;
    if (U.hit && (U.hitPoint - L.hitPoint) * n > 0) return; // the face above stands out
    if (std::fabs(n.y) > 0.99f) return;
    if (std::acos(std::clamp(n.y, -1.0f, 1.0f)) < s_scan.groundAngle) return; // walkable, no wall
    zVEC3 w(-n.x, 0, -n.z);
    w.NormalizeSafe();
    const float c = w * s_scan.vob->GetAtVectorWorld();
    const float heading = c > 1 ? 0 : c < -1 ? kPi : std::acos(c);
    if (!(heading < s_scan.headingAngle)) return;
    if (!(std::fabs(std::asin(std::clamp(n.y, -1.0f, 1.0f))) < s_scan.horizAngle)) return;
    const zVEC3& dir = s_scan.scanDir;
    zVEC3 D = U.probePoint - L.probePoint;
    const float s = dir * n;
    if (s > -0.01f) return;
    // Shifts D along dir until it lies in the wall's plane. With dir (0, 0, 1), n (0, 0.6, -0.8)
    // and D (0, 10, 0), D * n is 6 and s is -0.8, so D becomes (0, 10, 7.5) and D * n is 0.
    D = D - dir * ((D * n) / s); // up along the wall
    zVEC3 A = L.hitPoint - dir * 20;
    if (Trace(A, D, kFlagsProbe)) return; // the wall face is not free up to the upper probe
    // 20 units back and 23 forward put A 3 units past the wall face, at the upper probe's height.
    A = A + dir * 23 + D;
    zVEC3 T, N;
    // If A is already on or behind the surface the upper probe hit, that surface is the top;
    // otherwise a ray back down must find one.
    if (U.hit && (A - U.hitPoint) * U.hitNormal <= 0) {
        T = U.hitPoint;
        N = U.hitNormal;
    } else {
        if (!Trace(A, -D, kFlagsProbe)) return;
        T = s_scan.world->traceRayReport.hitPoint;
        N = s_scan.world->traceRayReport.hitNormal;
    }
    if (N.y < std::cos(s_scan.groundAngle)) return; // the top is too steep
    const float e = N * D;
    if (e < 0.01f) return;
    // Follows the wall up to the top's plane. With D (0, 10, 0), N (0, 1, 0) and T 4 units above
    // L.hitPoint, the factor is 4 / 10 and M lies 4 units up.
    const zVEC3 M = L.hitPoint + D * (((T - L.hitPoint) * N) / e);

    const zVEC3 v = s_scan.vob->GetPositionWorld();
    // Stops at 70% of the way so that the ledge itself is not taken for an obstacle. A hit lowers
    // the score instead of rejecting, so such an edge can still win.
    if (Trace(v, (M - v) * 0.7f, kFlagsProbe)) q = 0.001f; // something between the character and the edge
    zVEC3 Q = s_scan.probeRay - N * (N * s_scan.probeRay);
    float len = Q.Length();
    if (len == 0) len = 1e-6f;
    Q = Q / len;
    // The free depth on the top, less a margin of 10. Without an obstacle it ends at 20; one about
    // 15 units in gives 5 and costs a factor of 1000.
    float f = 30;
    if (Trace(M + zVEC3(0, 1, 0), Q * 40, kFlagsProbe))
        f = (s_scan.world->traceRayReport.hitPoint - M).Length();
    f -= 10;
    if (f < 10) q *= 0.001f;

    zCCollObjectCharacter* coll = dynamic_cast<zCCollObjectCharacter*>(s_scan.vob->GetCollisionObject());
    if (!coll) return;
    const zVEC3 X = M + Q * (f / 2) + zVEC3(0, 1, 0);
    // Raises X by the height of the vob's origin above the feet, as when standing on the top.
    const zVEC3 Y = X + zVEC3(0, v.y - s_scan.player->feetY, 0);
    zVEC3 allowed, normal;
    zCCollObjectCharacter::zTSpatialState state;
    state.uninited = 1;
    if (coll->IsMoveInvalid(X, Y, allowed, state, normal)) return; // no room to stand on the top

    const float reach = 1.5f * s_scan.player->GetJumpUpHeight();
    const float h = std::max(0.0f, 1 - (v - M).Length2() / (reach * reach));
    const float score = (1 - n * N) * 0.5f * (f / 30) * c * h * q;
    if (score > s_scan.bestScore) {
        s_scan.bestScore = score;
        s_scan.bestPoint = M;
        // Stored negated, pointing into the wall, so that AlignModelToLedge can use it directly as
        // a heading.
        s_scan.bestNormal = -n;
        s_scan.bestCont = Q;
        s_scan.bestDepth = f;
    }
}

void DetectLedgeInSegment(const zCDetectLedgeReport& U, const zCDetectLedgeReport& L) {
    const zVEC3 d = U.probePoint - L.probePoint;
    const float a = d.Length2();
    // The same polygon at both ends means no edge is expected between them. Two misses also
    // compare equal (null), but that ends the search only below 40 units (40 * 40 = 1600), so a
    // ledge between distant misses is still looked for.
    if (U.hitPoly == L.hitPoly && !L.hitVob && (L.hit || a < 1600)) return;
    if (a > 100) {
        const zCDetectLedgeReport M(L.probePoint + d * 0.5f);
        DetectLedgeInSegment(U, M);
        DetectLedgeInSegment(M, L);
        return;
    }
    if (L.hit) TestLedgeCandidate(U, L);
}

} // namespace

// ---- ledge information ----

void zCAIPlayer::CreateLedgeInfo() {
    S_GetLedgeCache()[this];
}

zCAIPlayer::zTLedgeInfo* zCAIPlayer::GetLedgeInfo() const {
    // Peek first, so that asking adds no entry: GetFoundLedge takes the presence of an entry as a
    // found ledge.
    auto& cache = S_GetLedgeCache();
    if (!cache.Peek(this)) return nullptr;
    return &cache[this];
}

int zCAIPlayer::GetFoundLedge() const {
    return S_GetLedgeCache().Peek(this) ? 1 : 0;
}

void zCAIPlayer::ClearFoundLedge() {
    S_GetLedgeCache().Remove(this);
}

int zCAIPlayer::DetectClimbUpLedge(zVEC3& out, int jump) {
    if (!vob || !world || !GetCollObj()) {
        ClearFoundLedge();
        return 0;
    }
    float ceilY = FLT_MAX;
    if (world->TraceRayNearestHitCache(position, zVEC3(0, 100000, 0), vob, kFlagsDyn, &rayCacheUp))
        ceilY = world->traceRayReport.hitPoint.y;
    const float J = GetJumpUpHeight() * 0.95f;
    // Both modes end at the same height. With feet at 0, head at 180 and J 190, the scan covers
    // 180 to 370 without jump and 0 to 370 with it; a ceiling at 300 lowers the top to 300.
    float bottom = jump ? feetY : headY;
    float reach = jump ? J + (headY - feetY) : J;
    reach = std::min(reach, ceilY - bottom);
    const float top = bottom + reach;
    if (world->TraceRayNearestHitCache(position, zVEC3(0, bottom - position.y, 0), vob, kFlagsDyn,
                                       &rayCacheUp))
        bottom = world->traceRayReport.hitPoint.y + 0.1f;

    s_scan.player = this;
    s_scan.vob = vob;
    s_scan.world = world;
    zVEC3 dir = vob->GetAtVectorWorld();
    if (std::fabs(dir.y) < 0.9f) {
        dir.y = 0;
        dir.NormalizeSafe();
    }
    s_scan.scanDir = dir;
    s_scan.probeRay = dir * 170;
    s_scan.headingAngle = climbHeadingAngle;
    s_scan.horizAngle = climbHorizAngle;
    s_scan.groundAngle = climbGroundAngle;
    s_scan.bestScore = -1;

    // The probes start 20 units behind the position and drop hits nearer than 20, so a wall close
    // in front still counts.
    const zVEC3 c = position - dir * 20;
    const zCDetectLedgeReport upper(zVEC3(c.x, top, c.z));
    const zCDetectLedgeReport lower(zVEC3(c.x, bottom, c.z));
    DetectLedgeInSegment(upper, lower);
    s_scan.player = nullptr;

    if (s_scan.bestScore < 0) {
        ClearFoundLedge();
        return 0;
    }
    out = s_scan.bestPoint;
    zTLedgeInfo& info = S_GetLedgeCache()[this];
    info.ledgePoint = s_scan.bestPoint;
    info.ledgeNormal = s_scan.bestNormal;
    info.ledgeCont = s_scan.bestCont;
    info.maxMoveForward = s_scan.bestDepth;
    return 1;
}

int zCAIPlayer::AlignModelToLedge(const zSTRING& aniName) {
    // Without a found ledge there is nothing to align to: refuse before touching the vob.
    const zTLedgeInfo* info = GetLedgeInfo();
    if (!info || !vob) return 0;
    const zVEC3 ledgePoint = info->ledgePoint, ledgeNormal = info->ledgeNormal;
    cdStat = 0;
    vob->SetCollDetStat(0);
    vob->SetPhysicsEnabled(0);
    if (model) {
        // The new pose must be in place before the hands are measured, since the move brings their
        // midpoint to the ledge point.
        model->StartAni(aniName, 2);
        model->AdvanceAnis();
    }
    const zVEC3 d = ledgePoint - GetHandPositionWorld();
    vob->Move(d.x, d.y, d.z);
    vob->SetHeadingAtWorld(ledgeNormal);
    return 1;
}

zVEC3 zCAIPlayer::GetHandPositionWorld() {
    zCModelNodeInst* r = model ? model->SearchNode(kNodeRHand) : nullptr;
    zCModelNodeInst* l = model ? model->SearchNode(kNodeLHand) : nullptr;
    if (!r || !l || !vob) return position;
    const zVEC3 a = (vob->GetTrafoObjToWorld() * model->GetTrafoNodeToModel(r)).GetTranslation();
    const zVEC3 b = (vob->GetTrafoObjToWorld() * model->GetTrafoNodeToModel(l)).GetTranslation();
    return (a + b) * 0.5f;
}

// ---- free space ----

int zCAIPlayer::CheckEnoughSpaceMoveDir(const zVEC3& dir, int noChasmCheck) {
    zCCollObjectCharacter* coll = GetCollObj();
    if (!vob || !world || !coll) return 0;
    const bool swimming = nextState == zMOVE_SWIM || nextState == zMOVE_DIVE;
    const zVEC3 o = GetSurfaceAlignScanOrigin();
    const int b = waterDepthKnee >= 999999.0f ? kFlagsWallWater : kFlagsWall;

    const float reach = std::max(lookAhead, minSpaceMoveForward * 1.3f);
    if (world->TraceRayFirstHit(o, dir * reach, vob, b)) return 0; // a wall
    if (swimming) return 1;

    const zVEC3 p = o + dir * (minSpaceMoveForward * 0.5f);
    // Without a floor the gap becomes huge, so the headroom test passes.
    float floorAheadY = -1e8f;
    if (world->TraceRayNearestHit(p, zVEC3(0, -100000, 0), vob, b | kFlagsLevelNormals)) {
        const zTTraceRayReport r = world->traceRayReport;
        floorAheadY = r.hitPoint.y;
        const float slope = std::acos(std::clamp(r.hitNormal.y, -1.0f, 1.0f));
        if (waterLevel == 0 && slope > slideAngle && slope < kPi) {
            // too steep ahead, unless a walkable vob covers the slope
            if (!world->TraceRayNearestHit(p, r.hitPoint - p, vob, b | kFlagsVobsOnly)) return 0;
        }
    }
    if (world->TraceRayNearestHit(p, zVEC3(0, 100000, 0), vob, b)) {
        const float gap = world->traceRayReport.hitPoint.y - floorAheadY;
        const zCCollObjectCharacter::zTSpatialState& ss = coll->GetSpatialState();
        // Blocks only if the present spot has at least as much headroom, so a character already in
        // a low place can move on. With height 180 and gap 150, room of 170 here blocks and 140
        // does not.
        if (gap < GetProtoYHeight() && ss.ceilY - ss.floorY >= gap) return 0; // a beam too low ahead
    }
    if (!detectChasm || coll->GetSpatialState().floorIsStair || waterLevel != 0 || noChasmCheck) return 1;
    if (world->TraceRayNearestHit(o, dir * chasmScanDistance, vob, b)) return 1; // a wall, no chasm
    // Reaches stepHeight below the feet. With stepHeight 40, a floor 30 lower is found, while one
    // 60 lower is missed and counts as a chasm.
    const zVEC3 down(0, -(o.y - feetY + stepHeight), 0);
    if (world->TraceRayNearestHit(o + dir * chasmScanDistance, down, vob, b)) return 1;
    return 0; // chasm detected (check enoughSpaceDir)
}

int zCAIPlayer::CheckEnoughSpaceMoveForward(int noChasmCheck) {
    return vob ? CheckEnoughSpaceMoveDir(vob->GetAtVectorWorld(), noChasmCheck) : 0;
}
int zCAIPlayer::CheckEnoughSpaceMoveBackward(int noChasmCheck) {
    return vob ? CheckEnoughSpaceMoveDir(-vob->GetAtVectorWorld(), noChasmCheck) : 0;
}
int zCAIPlayer::CheckEnoughSpaceMoveRight(int noChasmCheck) {
    return vob ? CheckEnoughSpaceMoveDir(vob->GetRightVectorWorld(), noChasmCheck) : 0;
}
int zCAIPlayer::CheckEnoughSpaceMoveLeft(int noChasmCheck) {
    return vob ? CheckEnoughSpaceMoveDir(-vob->GetRightVectorWorld(), noChasmCheck) : 0;
}

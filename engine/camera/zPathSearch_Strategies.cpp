// The search strategies (sphere, shoulder, panic), their scores and the cache of evaluated
// sphere coordinates.

#include "engine/base/zError.h"
#include "engine/camera/zAICamera.h"
#include "engine/camera/zPathSearch.h"
#include "engine/world/zVob.h"
#include "engine/world/zWorld.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

// Keys that differ by less than 1.0 name the same entry.
int KeyCompare(float a, float b) {
    // The cast truncates toward zero, so 10.0 against 10.9 gives 0 and matches, while 10.0 against
    // 11.0 gives -1 and sorts before it.
    return static_cast<int>(a - b);
}

int CompareAzi(zCSphereCoordsCache::zSAziSphereCoord* const* a,
               zCSphereCoordsCache::zSAziSphereCoord* const* b) {
    return KeyCompare((*a)->azimuth, (*b)->azimuth);
}
int CompareElev(zCSphereCoordsCache::zSElevSphereCoord* const* a,
                zCSphereCoordsCache::zSElevSphereCoord* const* b) {
    return KeyCompare((*a)->elevation, (*b)->elevation);
}
int CompareRange(zCSphereCoordsCache::zSRangeSphereCoord* const* a,
                 zCSphereCoordsCache::zSRangeSphereCoord* const* b) {
    return KeyCompare((*a)->range, (*b)->range);
}

// Zero yields 0, so a sample straight at azimuth 0 belongs to neither side when CalcStateScores
// compares it with the tracker's side.
float Sign(float v) {
    return v > 0 ? 1.0f : (v < 0 ? -1.0f : 0.0f);
}

} // namespace

// ---- the sphere coordinate cache ---------------------------------------------------------------

zCSphereCoordsCache::zCSphereCoordsCache() {
    // Only the top list can get its comparator here. The nested lists receive theirs in
    // GetSphereCoordLazy when their node is created.
    aziList.SetCompare(&CompareAzi);
}

zCSphereCoordsCache::~zCSphereCoordsCache() {
    DeleteList();
}

// Finds or creates the entry for a coordinate by walking azimuth, elevation and range lists in
// turn. Returns 1 for an entry that was already there. Returns 0 for a new one, which has only its
// position and free distance filled in here, so the caller has to supply score and lerp mode.
int zCSphereCoordsCache::GetSphereCoordLazy(const float& azimuth, const float& elevation, const float& range,
                                            zSPathSearchState_Internal*& entry) {
    zSAziSphereCoord aziKey;
    aziKey.azimuth = azimuth;
    zSAziSphereCoord* azi = nullptr;
    if (const int i = aziList.Search(&aziKey); i >= 0) azi = aziList[i];
    zSElevSphereCoord* elev = nullptr;
    zSRangeSphereCoord* rng = nullptr;
    if (azi) {
        zSElevSphereCoord elevKey;
        elevKey.elevation = elevation;
        if (const int i = azi->elevList.Search(&elevKey); i >= 0) elev = azi->elevList[i];
        if (elev) {
            zSRangeSphereCoord rangeKey;
            rangeKey.range = range;
            if (const int i = elev->rangeList.Search(&rangeKey); i >= 0) rng = elev->rangeList[i];
            if (rng) {
                // A hit keeps the position of the key that was stored first. If 45.2 was inserted,
                // a request for 45.6 gets the position computed for 45.2.
                entry = &rng->state;
                return 1;
            }
        }
    }
    if (!azi) {
        azi = new zSAziSphereCoord;
        azi->azimuth = azimuth;
        // The comparator has to be set before the first InsertSort or Search on this list.
        azi->elevList.SetCompare(&CompareElev);
        aziList.InsertSort(azi);
    }
    // Must be read before the node is created below, because elev is non-null afterwards and the
    // direction ray would never be cast.
    const bool newDirection = !elev;
    if (!elev) {
        elev = new zSElevSphereCoord;
        elev->elevation = elevation;
        elev->rangeList.SetCompare(&CompareRange);
        azi->elevList.InsertSort(elev);
    }
    rng = new zSRangeSphereCoord;
    rng->range = range;
    elev->rangeList.InsertSort(rng);
    // The caller receives a pointer into the heap node, which stays valid only until DeleteList
    // runs.
    entry = &rng->state;

    zCPathSearch* search = owner ? owner : zCPathSearch::GetSearch();
    zCMovementTracker& t = *search->tracker;
    entry->position = t.CalcAziElevRangeApprox(azimuth, elevation, range);
    if (newDirection) {
        // one ray per direction: every range along it shares the free distance
        const float len =
            (search->camAI ? search->camAI->GetMaxRange() * 100 : 0) + CAMSPHERE_DIAMETER * 0.5f;
        // The full ray length is the default, so a direction without a relevant hit is free up to
        // the maximum range plus the camera sphere's radius.
        float free2 = len * len;
        zVEC3 dir = entry->position - t.playerPos;
        dir = dir * Alg_SqrtInvApprox(dir.Length2());
        // Without a world, with collision off or with a zero direction no ray is cast, and the
        // default distance stays.
        if (search->world && search->collisionEnabled && dir.Length2() > 0) {
            search->CountRay();
            ++numDirectionRays;
            zCWorld* w = search->world;
            if (w->TraceRayNearestHit(t.playerPos, dir * len, search->PassVobs(), followTraceFlags)) {
                zCVob* hit = w->traceRayReport.hitVob;
                // A hit that reports no vob counts as an obstacle, and a hit on an ignorable vob
                // leaves the default distance. The squared distance is kept at 1 or more.
                if (!hit || !IsVobIgnorable(hit))
                    free2 = std::max(1.0f, (w->traceRayReport.hitPoint - t.playerPos).Length2());
            }
        }
        elev->freeDist2 = free2;
    }
    // Also runs for a new range on a known direction, which takes over the stored distance without
    // another ray.
    entry->freeDist2 = elev->freeDist2;
    return 0;
}

// Scans every cached entry and returns the coordinates and state of the highest score. The cache
// is sorted by coordinate, not by score, so no part of the scan can be skipped.
int zCSphereCoordsCache::GetBestScoredSearch(float& azimuth, float& elevation, float& range,
                                             zSPathSearchState_Internal*& entry) {
    float best = -1;
    zSPathSearchState_Internal* found = nullptr;
    float a = 0, e = 0, r = 0;
    for (int i = 0; i < aziList.GetNum(); ++i) {
        zSAziSphereCoord* azi = aziList[i];
        for (int j = 0; j < azi->elevList.GetNum(); ++j) {
            zSElevSphereCoord* elev = azi->elevList[j];
            for (int k = 0; k < elev->rangeList.GetNum(); ++k) {
                zSRangeSphereCoord* rng = elev->rangeList[k];
                // Starting from -1 lets an entry with score 0 win when nothing better exists. The
                // strict comparison keeps the first of equal scores in list order.
                if (rng->state.score > best) {
                    best = rng->state.score;
                    found = &rng->state;
                    a = azi->azimuth, e = elev->elevation, r = rng->range;
                }
            }
        }
    }
    // nothing cached: the outputs stay as they were
    if (!found) return 0;
    azimuth = a, elevation = e, range = r;
    entry = found;
    return 1;
}

// Frees the tree from the leaves up, since each node holds the only list of its children. Every
// entry pointer handed out before is dangling afterwards.
void zCSphereCoordsCache::DeleteList() {
    for (int i = aziList.GetNum() - 1; i >= 0; --i) {
        zSAziSphereCoord* azi = aziList[i];
        for (int j = azi->elevList.GetNum() - 1; j >= 0; --j) {
            zSElevSphereCoord* elev = azi->elevList[j];
            for (int k = elev->rangeList.GetNum() - 1; k >= 0; --k)
                delete elev->rangeList[k];
            delete elev;
        }
        delete azi;
    }
    // Drops the freed pointers, so that a second call, for instance from the destructor, finds
    // nothing left to delete.
    aziList.EmptyList();
    numDirectionRays = 0;
}

// Counts range nodes only, as they alone carry a state.
int zCSphereCoordsCache::GetNumEntries() const {
    int n = 0;
    for (int i = 0; i < aziList.GetNum(); ++i)
        for (int j = 0; j < aziList[i]->elevList.GetNum(); ++j)
            n += aziList[i]->elevList[j]->rangeList.GetNum();
    return n;
}

// ---- the sphere search -------------------------------------------------------------------------

int zCPathSearch::SphereSearch(const zSEvasionSearchDesc& desc) {
    state.lerpMode = zPATHLERP_NONE;
    int counter = 0;
    // One loop over one coordinate. The defaults describe a loop that runs once and moves nothing.
    struct Sweep {
        float start = 0;
        float* field = nullptr;
        float dirSign = 0;
        float step = 0;
        int count = 0;
    };
    for (int o = 0; o < desc.searchOptions.GetNum(); ++o) {
        const zSEvasionSearchDesc::zSEvasionSearchOptions& opt = desc.searchOptions[o];
        state.startAzimuth = opt.sweepStart.x;
        state.startElevation = opt.sweepStart.y;
        state.startRange = opt.sweepStart.z;
        // The samples start at the sweep's end. A coordinate whose letter is in loopOrder is reset
        // to its start by begin, while one whose letter is absent keeps this end value for the
        // whole sweep.
        state.sampleAzimuth = opt.sweepEnd.x;
        state.sampleElevation = opt.sweepEnd.y;
        state.sampleRange = opt.sweepEnd.z;
        const float span[3] = {std::fabs(opt.sweepEnd.x - opt.sweepStart.x),
                               std::fabs(opt.sweepEnd.y - opt.sweepStart.y),
                               std::fabs(opt.sweepEnd.z - opt.sweepStart.z)};
        // Base number of steps per axis before density is applied: an azimuth span of 180 gives 9,
        // an elevation span of 150 gives 9 and a range span of 400 gives 11.
        const float steps[3] = {span[0] * 8 / 180 + 1, span[1] * 8 / 150 + 1, span[2] * 0.025f + 1};
        float* fields[3] = {&state.sampleAzimuth, &state.sampleElevation, &state.sampleRange};
        const float starts[3] = {opt.sweepStart.x, opt.sweepStart.y, opt.sweepStart.z};
        const float signs[3] = {opt.dirSign.x, opt.dirSign.y, opt.dirSign.z};
        const float dens[3] = {opt.density.x, opt.density.y, opt.density.z};
        Sweep sweep[3];
        for (int k = 0; k < 3; ++k) {
            const char letter = k < static_cast<int>(opt.loopOrder.Length()) ? opt.loopOrder.ToChar()[k] : 0;
            const int c = letter == 'A' ? 0 : letter == 'E' ? 1 : letter == 'R' ? 2 : -1;
            if (c < 0) continue; // an unknown letter: that loop visits once and moves nothing
            Sweep& s = sweep[k];
            s.start = starts[c];
            s.field = fields[c];
            s.dirSign = signs[c];
            // The result is at least 2, so the division below is defined. An azimuth span of 90 at
            // density 1 gives 5 steps, a count of 6 and a step of 15. The loops include the count
            // itself, so 7 samples cover the span with both ends.
            s.count = static_cast<int>(std::max(1.0f, dens[c] * steps[c])) + 1;
            s.step = span[c] / static_cast<float>(s.count);
        }
        // the third letter is the outermost loop, the first the innermost
        Sweep& outer = sweep[2];
        Sweep& middle = sweep[1];
        Sweep& inner = sweep[0];
        const auto begin = [](Sweep& s) {
            if (s.field) *s.field = s.start;
        };
        const auto advance = [](Sweep& s) {
            // The step is unsigned, so dirSign alone decides whether the sweep moves up or down
            // from its start.
            if (s.field) *s.field += s.step * s.dirSign;
        };
        begin(outer);
        for (int i = 0; i <= outer.count; ++i, advance(outer)) {
            begin(middle);
            for (int j = 0; j <= middle.count; ++j, advance(middle)) {
                begin(inner);
                for (int k = 0; k <= inner.count; ++k, advance(inner)) {
                    ++counter;
                    // The last pass of any loop is exempt from thinning, so the far ends of a
                    // sweep are scored. A loop with an unknown letter has count 0 and is always on
                    // its last pass, which turns thinning off for the whole sweep.
                    const bool edge = i == outer.count || j == middle.count || k == inner.count;
                    if (!edge) {
                        // near and steep samples are thinned out
                        const int m =
                            static_cast<int>(3 - 2 * std::min(1.0f, state.sampleRange / 400)) +
                            static_cast<int>(3 * std::min(1.0f, std::fabs(state.sampleElevation) / 90));
                        // At range 100 and elevation 45, m is 2 + 1, so every third count is
                        // scored. From range 400 on at elevation 0, m is 1 and nothing is dropped.
                        // The counter also advances on edge samples and runs on across options.
                        if (counter % std::max(1, m) != 0) continue;
                    }
                    CalcStateScores(state);
                    if (state.score >= options.minScore) {
                        // Collects the modes as bits over successive searches, whereas lerpMode
                        // holds the current one.
                        state.lerpModesFound |= state.lerpMode;
                        state.foundAzimuth = state.sampleAzimuth;
                        state.foundElevation = state.sampleElevation;
                        state.foundRange = state.sampleRange;
                        return 1;
                    }
                }
            }
        }
    }
    return 0;
}

// Scores one sample, or copies the result from the cache. A cached score is returned as it stands,
// so a change of options, camera or player does not reach it until the cache is emptied.
void zCPathSearch::CalcStateScores(zSPathSearchState& s) {
    zSPathSearchState_Internal* e = nullptr;
    if (sphereCache.GetSphereCoordLazy(s.sampleAzimuth, s.sampleElevation, s.sampleRange, e)) {
        s.score = e->score;
        s.lerpMode = e->lerpMode;
        return;
    }
    // Both sides are squared. With an obstacle at 300 the free value is 90000, and a sample at
    // range 350 needs 122500, so it is rejected without further tests.
    if (e->freeDist2 < s.sampleRange * s.sampleRange) {
        // beyond the first obstacle of its direction
        e->score = s.score = 0;
        e->lerpMode = s.lerpMode = zPATHLERP_NONE;
        return;
    }
    // The direction ray has already covered the line from the player to this point, so
    // IsPointValid may leave out its own visibility test. The bit is cleared at the end because
    // skipTests is a member and would affect later calls.
    skipTests = zPATHTEST_PLAYER_VISIBLE;
    zTPoseFailReason reason = zPOSEFAIL_NONE;
    if (!IsPointValid(e->position, options.testFlags & ~zPATHTEST_BODY_POINTS, reason))
        e->lerpMode = zPATHLERP_NONE;
    else
        e->lerpMode = LineOfSight(tracker->camPos, e->position) ? zPATHLERP_GLIDE : zPATHLERP_CUT;
    if (e->lerpMode < options.minLerpMode || e->lerpMode == zPATHLERP_NONE) {
        e->score = 0;
    } else {
        float ideal = 0;
        if (camAI) {
            const zVEC3 f = camAI->GetCamSysFirstPos();
            float d[3] = {std::fabs(f.x - e->position.x), std::fabs(f.y - e->position.y),
                          std::fabs(f.z - e->position.z)};
            // Sorting the axis differences allows a length estimate without a square root.
            // Differences of 300, 400 and 0 give 0.9375 * 400 + 0.375 * 300 = 487.5, where the
            // exact length is 500.
            std::sort(d, d + 3);
            const float estimate = 0.9375f * d[2] + 0.375f * (d[1] + d[0]);
            // The ranges are scaled by 100 to match world units. With a best range of 3 and a
            // maximum of 7 the scale is 1000, and an estimate of 487.5 gives an ideal score of
            // 0.5125.
            const float scale = (camAI->GetBestRange() + camAI->GetMaxRange()) * 100;
            ideal = scale > 0 ? 1 - estimate / scale : 0;
            // Written as a negation so that a NaN also ends up as 0.
            if (!(ideal > 0)) ideal = 0;
            if (ideal > 1) ideal = 1;
        }
        e->idealScore = ideal;
        int b = 0;
        // Finds the bit index of the mode, so that lower bits rank slightly higher. A mode value
        // of 4 gives b = 2 and a rank score of 29/64.
        while ((1 << b) < e->lerpMode)
            ++b;
        e->rankScore = static_cast<float>(31 - b) / 64;
        // The ideal score dominates: 0.5125 with a rank of 29/64 gives about 0.30. The sum cannot
        // exceed about 0.55, which bounds any useful minScore.
        float score = (0.2f * e->rankScore + e->idealScore) * 0.5f;
        // A sample on the other side of the player loses 0.2, which favours staying on the current
        // side.
        if (Sign(s.sampleAzimuth) != tracker->sideSignX) score -= 0.2f;
        // The floor of 0.00011 keeps a usable sample above the rejected ones at 0 and above the
        // fixed scores of the shoulder and panic poses.
        e->score = std::clamp(score, 0.00001f + 0.0001f, 1.0f);
    }
    skipTests = 0;
    s.score = e->score;
    s.lerpMode = e->lerpMode;
}

// ---- shoulder and panic ------------------------------------------------------------------------

void zCPathSearch::StoreState(int withLerpMode) {
    zSPathSearchState_Internal* e = nullptr;
    sphereCache.GetSphereCoordLazy(state.foundAzimuth, state.foundElevation, state.foundRange, e);
    if (withLerpMode) e->lerpMode = state.lerpMode;
    e->score = state.score;
    e->pose = state.pose;
}

// Proposes the shoulder pose and gives up only when the player is hidden from it. If the camera
// has no free path there, it cuts or eases to a way point; any other failed test leaves the pose
// as proposed.
int zCPathSearch::ShoulderSearch(const zSEvasionSearchDesc& desc) {
    state.lerpMode = zPATHLERP_POSE;
    state.pose = tracker->GetShoulderCamMat();
    state.foundAzimuth = 0;
    state.foundElevation = 85;
    // the same range the tracker's shoulder matrix is built with
    state.foundRange = (camAI ? camAI->extentOffset : 0) + 150;
    // Lies below the floor of valid sphere samples, so this pose wins only when none of them is
    // cached.
    state.score = 0.00001f;
    state.searchName = desc.name;
    state.methodName = "Shoulder";
    zTPoseFailReason reason = zPOSEFAIL_NONE;
    const int bits = options.testFlags & ~(zPATHTEST_BODY_POINTS | zPATHTEST_NOT_NEAR_WALL);
    if (!IsPointValid(state.pose.GetTranslation(), bits, reason)) {
        if (reason == zPOSEFAIL_PLAYER_HIDDEN) return 0;
        if (reason == zPOSEFAIL_NO_CAMERA_PATH) {
            const zVEC3 w = LastValidWayPoint(2);
            // Gliding needs a way point in free view of both the camera and the player; if either
            // ray is blocked, the camera cuts to the pose.
            if (collisionEnabled && camVob &&
                (RayBlocked(camVob->GetPositionWorld(), w) || RayBlocked(tracker->playerPos, w))) {
                state.lerpMode = zPATHLERP_CUT_POSE;
            } else {
                state.foundAzimuth = tracker->GetAzimuth(w);
                state.foundElevation = tracker->GetElevation(w);
                state.foundRange = tracker->GetRange(w);
                // Slightly less than the plain shoulder score, so a directly reachable shoulder
                // pose is preferred.
                state.score = 0.00001f - 0.00000001f;
                state.methodName = "Shoulder/Ease To Last Valid Target Pos";
                state.lerpMode = zPATHLERP_GLIDE;
            }
        }
    }
    StoreState(0);
    return 1;
}

// The last resort: returns 1 on every path. It first tries the panic pose when the camera is close
// to the player, then falls back to first person.
int zCPathSearch::PanicSearch(const zSEvasionSearchDesc& desc) {
    // the extent offset is in metres, the range in centimetres
    const float panicRange = ((camAI ? camAI->extentOffset : 0) + 1.5f) * 100;
    // An extent offset of 0.5 gives a limit of 200. The name "__FP__" skips the panic pose and
    // goes straight to first person.
    if (desc.name != "__FP__" && tracker->GetRange() < panicRange) {
        const zVEC3 lookAt = tracker->lookAtPos;
        // The on-screen test projects lookAtPos, so the player is put there for one call. The old
        // value is restored before the result is examined, so both outcomes leave the tracker
        // unchanged.
        tracker->lookAtPos = tracker->playerPos;
        zTPoseFailReason reason = zPOSEFAIL_NONE;
        const int valid = IsPointValid(tracker->camPos, zPATHTEST_TARGET_ON_SCREEN, reason);
        tracker->lookAtPos = lookAt;
        if (valid) {
            state.lerpMode = zPATHLERP_POSE;
            state.pose = tracker->GetPanicCamMat();
            state.foundAzimuth = tracker->GetAzimuth();
            state.foundElevation = tracker->GetElevation();
            state.foundRange = tracker->GetRange();
            // The next float above the first-person score, just enough for the panic pose to win a
            // strict comparison.
            state.score = std::nextafter(0.000001f, 1.0f);
            state.searchName = desc.name;
            state.methodName = "Panic";
            StoreState(1);
            return 1;
        }
    }
    state.lerpMode = zPATHLERP_POSE;
    state.pose = tracker->GetFirstPersonCamMat();
    state.foundAzimuth = state.foundElevation = state.foundRange = 0;
    state.score = 0.000001f;
    state.searchName = desc.name;
    state.methodName = "First Person";
    zTPoseFailReason reason = zPOSEFAIL_NONE;
    const zVEC3 fp = state.pose.GetTranslation();
    if (!IsPointValid(fp, zPATHTEST_CAMERA_PATH, reason)) {
        const zVEC3 w = LastValidWayPoint(2);
        // Follows the same rule as the shoulder search, but the second ray starts at the
        // first-person position.
        if (collisionEnabled && camVob && (RayBlocked(camVob->GetPositionWorld(), w) || RayBlocked(fp, w))) {
            state.lerpMode = zPATHLERP_CUT_POSE;
        } else {
            state.foundAzimuth = tracker->GetAzimuth(w);
            state.foundElevation = tracker->GetElevation(w);
            state.foundRange = tracker->GetRange(w);
            state.methodName = "First Person/Ease To Last Valid Target Pos";
            state.lerpMode = zPATHLERP_GLIDE;
        }
    }
    StoreState(1);
    return 1;
}

// ---- lerp modes and rotations ------------------------------------------------------------------

zTPathLerpMode zCPathSearch::GetBestLerpMode(const zSPathSearchState& s) {
    const zCQuat q1 = tracker->GetLocalRot(s.startAzimuth, s.startElevation);
    const zCQuat q2 = tracker->GetLocalRot(s.sampleAzimuth, s.sampleElevation);
    const float one = 1, zero = 0;
    const zVEC3 end = DoSlerpRotQuat(q1, q2, one, s.sampleRange);
    zTPoseFailReason reason = zPOSEFAIL_NONE;
    if (!IsPointValid(end, options.testFlags & ~zPATHTEST_BODY_POINTS, reason)) return zPATHLERP_NONE;
    const zVEC3 start = DoSlerpRotQuat(q1, q2, zero, s.startRange);
    if (collisionEnabled && RayBlocked(start, end)) return zPATHLERP_CUT;
    return zPATHLERP_GLIDE;
}

zTPathLerpMode zCPathSearch::GetBestLerpMode(const zVEC3& from, const zVEC3& to) {
    zTPoseFailReason reason = zPOSEFAIL_NONE;
    if (!IsPointValid(to, options.testFlags & ~zPATHTEST_BODY_POINTS, reason)) return zPATHLERP_NONE;
    if (collisionEnabled && RayBlocked(from, to)) return zPATHLERP_CUT;
    return zPATHLERP_GLIDE;
}

// Returns the camera position at fraction t of the turn from q1 to q2, at distance r from the
// player. A t outside 0 to 1 is only reported and then used as given.
zVEC3 zCPathSearch::DoSlerpRotQuat(const zCQuat& q1, const zCQuat& q2, const float& t, const float& r) {
    if (t < 0 || t > 1) {
        char text[32];
        std::snprintf(text, sizeof(text), "%g", static_cast<double>(t));
        zERR_WARNING(zSTRING("C: zCMovementTracker::DoSlerpRotQuat():rotTime not in range [0..1]:") + text);
    }
    zCQuat q;
    q.Slerp(t, q1, q2);
    zMAT4 rot = zMAT4::s_identity;
    q.QuatToMatrix4(rot);
    // The rotation is local to the player, so the player's pose is applied first. The camera then
    // sits r behind the player along the resulting view axis.
    const zMAT4 m = tracker->playerPose * rot;
    return tracker->playerPos - m.GetAtVector() * r;
}

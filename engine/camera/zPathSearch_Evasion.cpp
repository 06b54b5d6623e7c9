// The evasion search: the sequence of searches run for a lost camera, the report and the
// hysteresis against the previous placement.

#include "engine/camera/zAICamera.h"
#include "engine/camera/zPathSearch.h"
#include "engine/world/zVob.h"

// Runs one evasion: it copies the options, replaces the start coordinates with the tracker's
// current ones, lets the rules build the search list and stops at the first search that accepts.
// The accepted state is then written to the shared report, unless the previous placement is kept.
// A return of 0 happens before the report is touched. The rules may add test bits to options, so
// the list has to be built before a search runs.
int zCPathSearch::FindBestEvasion(const zSPathSearchOptions& opts) {
    options = opts;
    options.azimuth = tracker->GetAzimuth();
    options.elevation = tracker->GetElevation();
    options.range = tracker->GetRange();
    options.minScore = 0.000001f;
    options.testFlags |= zPATHTEST_CAMERA_PATH;
    // Entries of an earlier evasion were evaluated for another situation and must not be reused.
    sphereCache.DeleteList();

    zCArray<zSEvasionSearchDesc> list;
    if (!FindEvasionSequence(list)) return 0;
    int accepted = 0;
    for (int i = 0; i < list.GetNum() && !accepted; ++i)
        if (list[i].searchFunc && list[i].searchFunc(list[i])) accepted = 1;
    if (!accepted) return 0;

    // An accepted state with practically no score takes over the best entry the sphere searches
    // left in the cache; with an empty cache it stays as it is.
    if (state.score < options.minScore) {
        float a = 0, e = 0, r = 0;
        zSPathSearchState_Internal* best = nullptr;
        if (sphereCache.GetBestScoredSearch(a, e, r, best)) {
            state.foundAzimuth = a, state.foundElevation = e, state.foundRange = r;
            state.lerpMode = best->lerpMode;
            state.pose = best->pose;
        }
    }

    zSPathSearchResult& report = *GetReport();
    report.found = 1;
    report.startPos = tracker->camPos;
    report.endPos =
        state.lerpMode == zPATHLERP_POSE
            ? state.pose.GetTranslation()
            : tracker->CalcAziElevRangeApprox(state.foundAzimuth, state.foundElevation, state.foundRange);
    report.lerpModesFound = state.lerpModesFound;
    report.lerpMode = state.lerpMode;
    if (camAI) {
        report.veloTrans = camAI->camSys.veloTrans;
        report.veloRot = camAI->camSys.veloRot;
    }
    report.startRot.Matrix4ToQuat(camVob ? camVob->GetTrafoObjToWorld() : zMAT4::s_identity);
    report.endRot.Matrix4ToQuat(state.pose);

    // Hysteresis: a still-valid previous placement is not given up for a slightly better one.
    const auto lastPos = [this] {
        // Copied, because the tracker returns its one shared vector.
        return zVEC3(tracker->CalcAziElevRangeApprox(lastState.foundAzimuth, lastState.foundElevation,
                                                     lastState.foundRange));
    };
    bool keep = false;
    if (lastState.score == 0.00001f && state.score > lastState.score) {
        // the previous one was a valid shoulder placement
        keep = IsPointValid(lastPos(), options.testFlags, failReasonDummy) && state.sampleRange < 250 &&
               state.sampleElevation > 60;
    }
    // With a previous score of 0.50 and a new one of 0.40 the gap of 0.10 exceeds 0.08, so the
    // previous placement stays if it still passes the tests; at 0.45 the new one is taken.
    if (!keep && lastState.score > state.score && lastState.score > 0.000001f &&
        lastState.score - state.score > 0.08f)
        keep = IsPointValid(lastPos(), options.testFlags, failReasonDummy) != 0;
    if (keep) {
        report.endPos = lastPos();
        report.lerpModesFound = lastState.lerpModesFound;
        report.lerpMode = lastState.lerpMode;
        report.endRot.Matrix4ToQuat(lastState.pose);
    } else {
        // Updated only when the new placement wins, so a kept placement remains the reference for
        // the next evasion.
        lastState = state;
    }
    return 1;
}

int zCPathSearch::CanEvadeTo(const zSPathSearchState& s) {
    const zVEC3 p = tracker->CalcAziElevRangeApprox(s.foundAzimuth, s.foundElevation, s.foundRange);
    return IsPointValid(p, options.testFlags, failReasonDummy);
}

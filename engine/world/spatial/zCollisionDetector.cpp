/*
 * Finds what a moving object hits between trafoOld and trafoNew and returns the hits as pointers
 * into a static pool of sixteen reports. Test functions sit in two tables with a slot for each
 * ordered pair of object classes and must be registered before detection. DetectCollisions lets
 * the object test itself, runs the dynamic tests, then samples the path against the objects that
 * had none. The pool, its cursor and the pointer to the current result list are shared by all
 * detectors, so results last only until the next run.
 */
#include "engine/world/spatial/zCollisionDetector.h"

#include "engine/base/zError.h"

zCCollisionReport zCCollisionDetector::s_aoCollReportList[16];
// Handed out when no pool entry is free. AppendReport refuses it, so a test may still write to it,
// but the hit is not listed.
zCCollisionReport zCCollisionDetector::s_oOverflowCollReport;
const zCArray<zCCollisionReport*>* zCCollisionDetector::s_pCurrentReports = nullptr;
int zCCollisionDetector::s_iCurrentCollReport = 0;
std::uint32_t zCCollisionDetector::s_iCollisionDetectorFrameCtr = 0;

zCCollisionDetector::zCCollisionDetector() {
    numClasses =
        zCCollisionObjectDef::s_aoCollObjClassList ? zCCollisionObjectDef::s_aoCollObjClassList->GetNum() : 0;
    // Sized once, here: a class registered later has no row, and tests registered for it are
    // ignored. With no class list both tables are empty and every lookup fails.
    staticTestTable.assign(static_cast<std::size_t>(numClasses) * numClasses, nullptr);
    dynamicTestTable.assign(static_cast<std::size_t>(numClasses) * numClasses, nullptr);
}

zCCollisionDetector::~zCCollisionDetector() = default;

int zCCollisionDetector::GetTestFuncIndex(const zCCollisionObjectDef* a,
                                          const zCCollisionObjectDef* b) const {
    // A descriptor registered after the tables were made has no entry.
    if (!a || !b || a->index >= numClasses || b->index >= numClasses) return -1;
    // With 5 classes the pair (2, 3) has slot 13 and (3, 2) has slot 17, so a test registered for
    // one order does not serve the other.
    return numClasses * a->index + b->index;
}

zTStaticIntersectionTest zCCollisionDetector::GetStaticTestFunc(const zCCollisionObjectDef* a,
                                                                const zCCollisionObjectDef* b) const {
    const int i = GetTestFuncIndex(a, b);
    return i < 0 ? nullptr : staticTestTable[i];
}

zTDynamicIntersectionTest zCCollisionDetector::GetDynamicTestFunc(const zCCollisionObjectDef* a,
                                                                  const zCCollisionObjectDef* b) const {
    const int i = GetTestFuncIndex(a, b);
    return i < 0 ? nullptr : dynamicTestTable[i];
}

void zCCollisionDetector::RegisterStaticIntersectionTest(zCCollisionObjectDef* a, zCCollisionObjectDef* b,
                                                         zTStaticIntersectionTest test) {
    const int i = GetTestFuncIndex(a, b);
    if (i >= 0) staticTestTable[i] = test;
}

void zCCollisionDetector::RegisterDynamicIntersectionTest(zCCollisionObjectDef* a, zCCollisionObjectDef* b,
                                                          zTDynamicIntersectionTest test) {
    const int i = GetTestFuncIndex(a, b);
    if (i >= 0) dynamicTestTable[i] = test;
}

int zCCollisionDetector::CanCollide(zCCollisionObjectDef* a, zCCollisionObjectDef* b) {
    return GetStaticTestFunc(a, b) || GetDynamicTestFunc(a, b) ? 1 : 0;
}

zCCollisionReport* zCCollisionDetector::S_GetNextFreeCollReport() {
    if (s_iCurrentCollReport >= 16) {
        zERR_WARNING("D: CD: generic zCCollisionReport pool too small!");
        s_iCurrentCollReport = 0;
    }
    // A report still listed as a result must not be overwritten.
    if (s_pCurrentReports)
        while (s_iCurrentCollReport < 16 &&
               s_pCurrentReports->IsInList(&s_aoCollReportList[s_iCurrentCollReport]))
            ++s_iCurrentCollReport;
    zCCollisionReport* r =
        s_iCurrentCollReport < 16 ? &s_aoCollReportList[s_iCurrentCollReport++] : &s_oOverflowCollReport;
    // timeStamp keeps its old value, so a dynamic test has to set it, as its hits are ranked by
    // it.
    r->object0 = r->object1 = nullptr;
    return r;
}

bool zCCollisionDetector::AppendReport(zCArray<zCCollisionReport*>& reports, zCCollisionReport* report,
                                       zCCollisionObject* moving, zCCollisionObject* other) {
    if (report == &s_oOverflowCollReport) return false;
    report->object0 = moving;
    report->object1 = other;
    reports.InsertEnd(report);
    return true;
}

void zCCollisionDetector::DetectCollisions(zCCollisionObject* moving,
                                           const zCArray<zCCollisionObject*>& others,
                                           zCArray<zCCollisionReport*>& reports) {
    ++s_iCollisionDetectorFrameCtr;
    reports.EmptyList();
    // The result list is already empty, so all entries can be used again; reports still held from
    // an earlier call will be overwritten.
    s_iCurrentCollReport = 0;
    struct ListGuard {
        explicit ListGuard(const zCArray<zCCollisionReport*>* list) : saved(s_pCurrentReports) {
            s_pCurrentReports = list;
        }
        // Runs on each return path and puts back the outer call's list when a call is nested.
        ~ListGuard() { s_pCurrentReports = saved; }
        const zCArray<zCCollisionReport*>* saved;
    } guard(&reports);
    moving->DetectCollisionsSelf(others, reports);
    if (others.IsEmpty()) return;
    zCArray<zCCollisionObject*>& work = workList;
    work.EmptyList();
    for (zCCollisionObject* o : others)
        work.InsertEnd(o);
    DoDynamicIntersectionTests(moving, work, reports);
    if (work.IsEmpty()) return;
    const int c = reports.GetNum();
    DoStaticIntersectionTests(moving, work, reports);
    // With a first report at 0.6 and a static hit at 0.4, the object never gets as far as 0.6, so
    // that report goes.
    if (c > 0 && reports.GetNum() > c && reports[0]->timeStamp > reports[c]->timeStamp)
        reports.RemoveIndex(0);
}

void zCCollisionDetector::DoDynamicIntersectionTests(zCCollisionObject* moving,
                                                     zCArray<zCCollisionObject*>& list,
                                                     zCArray<zCCollisionReport*>& reports) {
    float best = 9999.0f;
    for (int i = 0; i < list.GetNum();) {
        zCCollisionObject* other = list[i];
        zTDynamicIntersectionTest test =
            GetDynamicTestFunc(moving->GetCollObjClass(), other->GetCollObjClass());
        if (!test) {
            ++i;
            continue;
        }
        zCCollisionReport* report = nullptr;
        if (test(moving, other, &report) && report && report != &s_oOverflowCollReport &&
            report->timeStamp < best) {
            // Keeps only the earliest dynamic hit. The last entry is this loop's own previous one,
            // so reports from DetectCollisionsSelf are not touched.
            if (best < 9999.0f) reports.RemoveIndex(reports.GetNum() - 1);
            AppendReport(reports, report, moving, other);
            best = report->timeStamp;
        }
        // Tested objects leave the list, hit or not, so the static pass sees only the rest. i
        // stays, as the next object slides into this slot.
        list.RemoveIndex(i);
    }
}

void zCCollisionDetector::DoStaticIntersectionTests(zCCollisionObject* moving,
                                                    zCArray<zCCollisionObject*>& list,
                                                    zCArray<zCCollisionReport*>& reports) {
    const float tMax = reports.IsEmpty() ? 1.0f : reports[0]->timeStamp;
    const zVEC3 start = moving->trafoOld.GetTranslation();
    const zVEC3 end = moving->trafoNew.GetTranslation();
    const zVEC3 d = end - start;
    const float length = d.Length();
    float step = moving->GetAdaptiveStepSize();
    if (step <= 0) step = 4.0f;
    if (step > length) step = length;
    // For a length of 10 and a step of 4, dt is 0.4 and the samples are at 0.4, 0.8 and 1. A move
    // no longer than one step, or none at all, gives a single sample at 1.
    const float dt = (length <= 0 || !(length > step)) ? 1.0f : step / length;
    const zVEC3 perSample = d * dt;
    const bool rot = moving->HasRotated() != 0;
    zCQuat qOld, qNew;
    if (rot) {
        qOld.Matrix4ToQuat(moving->trafoOld);
        qNew.Matrix4ToQuat(moving->trafoNew);
    }
    float t = 0, tPrev = 0;
    zMAT4 sample;
    bool sampleInit = false;
    bool cont = true;
    do {
        bool hit = false;
        if (t > 0 && !list.IsEmpty()) {
            for (int i = 0; i < list.GetNum(); ++i) {
                zCCollisionObject* other = list[i];
                zTStaticIntersectionTest test =
                    GetStaticTestFunc(moving->GetCollObjClass(), other->GetCollObjClass());
                if (!test) continue;
                zCCollisionReport* report = nullptr;
                if (test(t, moving, sample, other, other->trafoOld, &report)) {
                    if (report && report != &s_oOverflowCollReport) {
                        // Takes the time of the sample before this one: with dt 0.4, a hit found
                        // at 0.8 is reported at 0.4. A hit at the first sample is reported at 0, a
                        // position that is itself never tested.
                        report->timeStamp = tPrev;
                        AppendReport(reports, report, moving, other);
                        cont = false;
                    }
                    hit = true;
                }
            }
        }
        // Checked after the whole list, so one sample can report several objects with the same
        // time.
        if (hit || !(t < tMax)) break;
        tPrev = t;
        t += dt;
        if (t >= 0.99f) {
            t = 1;
            // At the end the given matrix or position is used exactly, which removes the rounding
            // gathered by repeated Translate calls.
            if (rot || !sampleInit) {
                sample = moving->trafoNew;
                sampleInit = true;
            } else {
                sample.SetTranslation(end);
            }
        } else {
            if (!sampleInit) {
                sample = moving->trafoOld;
                sampleInit = true;
            }
            sample.Translate(perSample);
            if (rot) {
                zCQuat q;
                q.Lerp(t, qOld, qNew);
                q.Unit(); // the blend of two unit quaternions is shorter: keep the rotation rigid
                q.QuatToMatrix4(sample);
            }
        }
    } while (cont);
}

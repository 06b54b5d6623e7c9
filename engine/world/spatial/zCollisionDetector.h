#pragma once
// The collision detector: a registered intersection test per ordered pair of collision
// classes, and the detection of one moving object against its neighbours (dynamic tests of
// the whole move first, then static tests at samples along it). Reports come from a fixed pool
// of 16 and stay valid until the next detection. One instance (zCVob::s_poCollisionDetector);
// main thread only.

#include "engine/world/spatial/zCollisionObject.h"

#include <vector>

using zTStaticIntersectionTest = int (*)(float t, zCCollisionObject* moving, const zMAT4& movingTrafo,
                                         zCCollisionObject* other, const zMAT4& otherTrafo,
                                         zCCollisionReport** report);
using zTDynamicIntersectionTest = int (*)(zCCollisionObject* moving, zCCollisionObject* other,
                                          zCCollisionReport** report);

class zCCollisionDetector {
public:
    // Tables for the descriptors registered so far (all null).
    zCCollisionDetector();
    virtual ~zCCollisionDetector();
    zCCollisionDetector(const zCCollisionDetector&) = delete;
    zCCollisionDetector& operator=(const zCCollisionDetector&) = delete;

    // Empties reports and fills it with the contacts of moving's move (trafoOld to trafoNew).
    virtual void DetectCollisions(zCCollisionObject* moving, const zCArray<zCCollisionObject*>& others,
                                  zCArray<zCCollisionReport*>& reports);
    // Stores the test for (first moving, second other), replacing what was there.
    virtual void RegisterStaticIntersectionTest(zCCollisionObjectDef* first, zCCollisionObjectDef* second,
                                                zTStaticIntersectionTest test);
    virtual void RegisterDynamicIntersectionTest(zCCollisionObjectDef* first, zCCollisionObjectDef* second,
                                                 zTDynamicIntersectionTest test);
    // 1 when the ordered pair has a static or a dynamic test.
    virtual int CanCollide(zCCollisionObjectDef* first, zCCollisionObjectDef* second);

    // The next report of the pool. After 16 it warns and wraps, skipping every report still in
    // the running detection's result list; when all 16 are listed it hands out the overflow
    // report, which the detector never lists. Never null.
    static zCCollisionReport* S_GetNextFreeCollReport();
    static void S_ResetFreeCollReportList() { s_iCurrentCollReport = 0; }

    static zCCollisionReport s_aoCollReportList[16];
    static zCCollisionReport s_oOverflowCollReport;
    // The result list of the running detection (null between detections).
    static const zCArray<zCCollisionReport*>* s_pCurrentReports;
    static int s_iCurrentCollReport;
    static std::uint32_t s_iCollisionDetectorFrameCtr;

private:
    int GetTestFuncIndex(const zCCollisionObjectDef* first, const zCCollisionObjectDef* second) const;
    zTStaticIntersectionTest GetStaticTestFunc(const zCCollisionObjectDef* a,
                                               const zCCollisionObjectDef* b) const;
    zTDynamicIntersectionTest GetDynamicTestFunc(const zCCollisionObjectDef* a,
                                                 const zCCollisionObjectDef* b) const;
    void DoDynamicIntersectionTests(zCCollisionObject* moving, zCArray<zCCollisionObject*>& list,
                                    zCArray<zCCollisionReport*>& reports);
    // Appends a test's report unless it is the overflow report; returns whether it did.
    static bool AppendReport(zCArray<zCCollisionReport*>& reports, zCCollisionReport* report,
                             zCCollisionObject* moving, zCCollisionObject* other);
    void DoStaticIntersectionTests(zCCollisionObject* moving, zCArray<zCCollisionObject*>& list,
                                   zCArray<zCCollisionReport*>& reports);

    int numClasses = 0;
    zCArray<zCCollisionObject*> workList; // reused by every detection
    std::vector<zTStaticIntersectionTest> staticTestTable;
    std::vector<zTDynamicIntersectionTest> dynamicTestTable;
};

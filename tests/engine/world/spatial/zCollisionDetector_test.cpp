// The detector: sample times of the static tests, the choice among dynamic reports, the report
// pool, and the ordered test tables.
#include "tests/engine/world/spatial/collision_support.h"

#include <algorithm>
#include <cmath>
#include <set>

using namespace colltest;

namespace {

// The moving side: its step size and an optional report of its own.
class tstMover : public zCCollObjectBase {
public:
    static zCCollisionObjectDef s_oCollObjClass;
    static zCCollisionObject* _CreateNewInstance() { return new tstMover; }
    zCCollisionObjectDef* GetCollObjClass() const override { return &s_oCollObjClass; }
    // DetectCollisions spaces the static samples by this length over the length of the move: a
    // step of 4 on a 10 cm move gives 0.4, 0.8 and then 1.
    float GetAdaptiveStepSize() override { return step; }
    void DetectCollisionsSelf(const zCArray<zCCollisionObject*>&,
                              zCArray<zCCollisionReport*>& reports) override {
        // Any negative time means no report of its own, so 0 stays usable as a real time stamp.
        if (selfReportAt < 0) return;
        // The report belongs to the detector's static pool; the list receives only a pointer, so
        // nothing here or in the tests deletes it.
        zCCollisionReport* r = zCCollisionDetector::S_GetNextFreeCollReport();
        r->timeStamp = selfReportAt;
        reports.InsertEnd(r);
    }
    float step = 4;
    float selfReportAt = -1;
};

// The other side: records the samples it is tested at and answers as configured.
class tstTarget : public zCCollObjectBase {
public:
    static zCCollisionObjectDef s_oCollObjClass;
    static zCCollisionObject* _CreateNewInstance() { return new tstTarget; }
    zCCollisionObjectDef* GetCollObjClass() const override { return &s_oCollObjClass; }
    std::vector<float> samples;
    // Samples end at 1, so the default of 2 is never reached and an unconfigured target only
    // records.
    float staticHitFrom = 2; // static test hits at samples t >= this
    bool reportHit = true;
    float dynamicAt = -1; // dynamic report time, < 0: no hit
};

// A target that only the static test meets.
class tstWallTarget : public tstTarget {
public:
    static zCCollisionObjectDef s_oCollObjClass;
    zCCollisionObjectDef* GetCollObjClass() const override { return &s_oCollObjClass; }
};

// A class with a dynamic test toward the target.
class tstDynMover : public tstMover {
public:
    static zCCollisionObjectDef s_oCollObjClass;
    zCCollisionObjectDef* GetCollObjClass() const override { return &s_oCollObjClass; }
};

zCCollisionObjectDef tstMover::s_oCollObjClass(1, &tstMover::_CreateNewInstance);
zCCollisionObjectDef tstTarget::s_oCollObjClass(1, &tstTarget::_CreateNewInstance);
zCCollisionObjectDef tstDynMover::s_oCollObjClass(1, &tstMover::_CreateNewInstance);
zCCollisionObjectDef tstWallTarget::s_oCollObjClass(1, &tstTarget::_CreateNewInstance);

// The sample is recorded before the hit is decided, so the hitting sample also appears in the
// list. A return of 1 means contact, and the report pointer is filled only if reportHit is set, so
// the two answers can differ. It must be registered only for classes derived from tstTarget.
int StaticTarget(float t, zCCollisionObject*, const zMAT4&, zCCollisionObject* other, const zMAT4&,
                 zCCollisionReport** report) {
    auto* target = static_cast<tstTarget*>(other);
    target->samples.push_back(t);
    if (t < target->staticHitFrom) return 0;
    // Neither time stamp nor objects are written here; the tests that read them from this report
    // therefore check what the detector filled in.
    if (target->reportHit) *report = zCCollisionDetector::S_GetNextFreeCollReport();
    return 1;
}

// Unlike the static test, this one supplies the time stamp itself. It leaves samples alone, so an
// empty sample list proves that the static test was not run on the target.
int DynamicTarget(zCCollisionObject*, zCCollisionObject* other, zCCollisionReport** report) {
    auto* target = static_cast<tstTarget*>(other);
    if (target->dynamicAt < 0) return 0;
    zCCollisionReport* r = zCCollisionDetector::S_GetNextFreeCollReport();
    r->timeStamp = target->dynamicAt;
    *report = r;
    return 1;
}

class DetectorTest : public ::testing::Test {
protected:
    // Three ordered pairs are set up: tstMover to target has a static test only, tstDynMover to
    // target has both kinds, and tstDynMover to wall has a static test only. Having both kinds on
    // one pair is what lets a test show that the dynamic one takes precedence.
    void SetUp() override {
        detector = std::make_unique<zCCollisionDetector>();
        detector->RegisterStaticIntersectionTest(&tstMover::s_oCollObjClass, &tstTarget::s_oCollObjClass,
                                                 &StaticTarget);
        detector->RegisterStaticIntersectionTest(&tstDynMover::s_oCollObjClass, &tstTarget::s_oCollObjClass,
                                                 &StaticTarget);
        detector->RegisterDynamicIntersectionTest(&tstDynMover::s_oCollObjClass, &tstTarget::s_oCollObjClass,
                                                  &DynamicTarget);
        detector->RegisterStaticIntersectionTest(&tstDynMover::s_oCollObjClass,
                                                 &tstWallTarget::s_oCollObjClass, &StaticTarget);
    }
    // A move along x by length cm.
    void Move(zCCollisionObject& o, float length) {
        // The transforms are written straight into the collision object, without a vob. Both are
        // reset on each call, so a mover can be moved again without its earlier translation adding
        // up.
        o.trafoOld = zMAT4::s_identity;
        o.trafoNew = zMAT4::s_identity;
        o.trafoNew.SetTranslation(zVEC3(length, 0, 0));
        o.SetTranslated(1);
    }
    std::unique_ptr<zCCollisionDetector> detector;
    // The list is shared by all cases of a test and never cleared here. Expecting exactly one
    // report after every call therefore also checks that DetectCollisions drops the results of the
    // call before.
    zCArray<zCCollisionReport*> reports;
};

// The size check must come first: a failing ASSERT leaves this helper, so the loop cannot read
// past the end of the shorter list. It ends only the helper, and the calling test goes on.
void ExpectSamples(const std::vector<float>& got, const std::vector<float>& want) {
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i)
        EXPECT_NEAR(got[i], want[i], 1e-5f) << "sample " << i;
}

TEST_F(DetectorTest, StaticTestsRunAtEvenSamplesEndingAtTheFullMove) {
    // The spacing is step / length, and the last sample is always 1. For 10 cm and step 3 that
    // gives 0.3, 0.6, 0.9, and the next, 1.2, becomes 1. A move of 0 or one shorter than the step
    // is tested once, at its end. Steps of 0 and -1 on 8 cm must still finish, with the same
    // samples a step of 4 would give.
    const struct {
        float length, step;
        std::vector<float> samples;
    } cases[] = {
        {10, 4, {0.4f, 0.8f, 1}},
        {16, 4, {0.25f, 0.5f, 0.75f, 1}},
        {10, 3, {0.3f, 0.6f, 0.9f, 1}},
        {0, 4, {1}},
        {3, 4, {1}},
        {8, 0, {0.5f, 1}},
        {8, -1, {0.5f, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.length << " cm, step " << c.step);
        tstMover mover;
        tstTarget target;
        mover.step = c.step;
        Move(mover, c.length);
        zCArray<zCCollisionObject*> others;
        others.InsertEnd(&target);
        detector->DetectCollisions(&mover, others, reports);
        ExpectSamples(target.samples, c.samples);
        EXPECT_TRUE(reports.IsEmpty());
    }
}

TEST_F(DetectorTest, AStaticReportCarriesTheLastFreeSample) {
    // The samples are 0.4, 0.8 and 1. A hit from 0.8 is found at the second, so the stamp is the
    // one before it, 0.4. A hit from 0.1 is already found at 0.4 with no free sample before it,
    // which gives 0. A hit from 1 takes all three samples and is stamped 0.8.
    const struct {
        float hitFrom, stamp;
        int samples;
    } cases[] = {{0.8f, 0.4f, 2}, {0.1f, 0, 1}, {1, 0.8f, 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.hitFrom);
        tstMover mover;
        tstTarget target;
        target.staticHitFrom = c.hitFrom;
        Move(mover, 10);
        zCArray<zCCollisionObject*> others;
        others.InsertEnd(&target);
        detector->DetectCollisions(&mover, others, reports);
        ASSERT_EQ(reports.GetNum(), 1);
        EXPECT_NEAR(reports[0]->timeStamp, c.stamp, 1e-5f);
        EXPECT_EQ(reports[0]->object0, &mover);
        EXPECT_EQ(reports[0]->object1, &target);
        EXPECT_EQ(static_cast<int>(target.samples.size()), c.samples);
    }
}

TEST_F(DetectorTest, AHitWithoutReportStopsTheSamplingButAddsNothing) {
    tstMover mover;
    tstTarget target, second;
    target.staticHitFrom = 0.5f;
    // The static test now returns 1 and leaves the report pointer as it was, so the detector has
    // to tell contact and report apart.
    target.reportHit = false;
    Move(mover, 16);
    zCArray<zCCollisionObject*> others;
    others.InsertEnd(&target);
    others.InsertEnd(&second);
    detector->DetectCollisions(&mover, others, reports);
    EXPECT_TRUE(reports.IsEmpty());
    ExpectSamples(target.samples, {0.25f, 0.5f});
    ExpectSamples(second.samples, {0.25f, 0.5f}); // every object is tested at the hitting sample
}

TEST_F(DetectorTest, AnEarlierReportLimitsTheSampling) {
    tstMover mover;
    tstTarget target;
    // The mover's own report exists before the others are sampled. Of the samples 0.25, 0.5, 0.75
    // and 1, the one equal to the report's time is still tested and those after it are not.
    mover.selfReportAt = 0.5f;
    Move(mover, 16);
    zCArray<zCCollisionObject*> others;
    others.InsertEnd(&target);
    detector->DetectCollisions(&mover, others, reports);
    ExpectSamples(target.samples, {0.25f, 0.5f});
    ASSERT_EQ(reports.GetNum(), 1);
    EXPECT_EQ(reports[0]->timeStamp, 0.5f);

    // with no others the own report is all there is
    tstMover alone;
    alone.selfReportAt = 0.3f;
    Move(alone, 16);
    // The list still holds the report of the first detection at this point; a count of 1
    // afterwards shows that it was replaced, not added to.
    detector->DetectCollisions(&alone, zCArray<zCCollisionObject*>(), reports);
    ASSERT_EQ(reports.GetNum(), 1);
}

TEST_F(DetectorTest, OnlyTheEarliestDynamicReportSurvives) {
    // The winner is found in both list orders, so position alone does not decide it. At equal
    // times, 0.4 and 0.4, the object listed first keeps its report.
    const struct {
        float a, b;
        int winner; // 0: a, 1: b
    } cases[] = {{0.7f, 0.3f, 1}, {0.3f, 0.7f, 0}, {0.4f, 0.4f, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.a << " then " << c.b);
        tstDynMover mover;
        tstTarget a, b;
        a.dynamicAt = c.a;
        b.dynamicAt = c.b;
        Move(mover, 10);
        zCArray<zCCollisionObject*> others;
        others.InsertEnd(&a);
        others.InsertEnd(&b);
        detector->DetectCollisions(&mover, others, reports);
        ASSERT_EQ(reports.GetNum(), 1);
        EXPECT_EQ(reports[0]->object1, c.winner ? &b : &a);
        EXPECT_TRUE(a.samples.empty() && b.samples.empty())
            << "objects with a dynamic test leave the static pass";
        EXPECT_EQ(others.GetNum(), 2) << "the caller's list is not changed";
    }
}

TEST_F(DetectorTest, AnEarlierStaticReportReplacesTheDynamicOne) {
    tstDynMover mover;
    tstTarget dyn;
    tstWallTarget wall;
    dyn.dynamicAt = 0.6f;
    wall.staticHitFrom = 0.4f; // the first sample: reported at 0
    Move(mover, 10);
    zCArray<zCCollisionObject*> others;
    others.InsertEnd(&dyn);
    others.InsertEnd(&wall);
    detector->DetectCollisions(&mover, others, reports);
    ASSERT_EQ(reports.GetNum(), 1);
    EXPECT_EQ(reports[0]->object1, &wall);
    EXPECT_NEAR(reports[0]->timeStamp, 0, 1e-6f);
    EXPECT_TRUE(dyn.samples.empty());

    // a static report later than the dynamic one leaves both
    tstTarget dyn2;
    // The wall would be hit at 0.8, but the sampling never gets that far: the first sample, 0.4,
    // is already past the dynamic time of 0.1 and is the last one taken. That sample is not pulled
    // back to 0.1.
    tstWallTarget wall2;
    dyn2.dynamicAt = 0.1f;
    wall2.staticHitFrom = 0.8f;
    zCArray<zCCollisionObject*> others2;
    others2.InsertEnd(&dyn2);
    others2.InsertEnd(&wall2);
    detector->DetectCollisions(&mover, others2, reports);
    ASSERT_EQ(reports.GetNum(), 1) << "the sampling stops at the dynamic report's time";
    EXPECT_EQ(reports[0]->object1, &dyn2);
    ExpectSamples(wall2.samples, {0.4f});
}

TEST_F(DetectorTest, ReportsBeyondThePoolNeverOverwriteListedOnes) {
    LogCapture log;
    tstMover mover;
    // One target more than the pool has reports. The vector gets its full size at once, because
    // others keeps pointers to its elements and growing it later would leave them dangling.
    std::vector<tstTarget> targets(17);
    zCArray<zCCollisionObject*> others;
    for (tstTarget& t : targets) {
        // Every target hits at the first sample, so all 17 ask for a report within the same
        // detection.
        t.staticHitFrom = 0;
        others.InsertEnd(&t);
    }
    Move(mover, 10);
    detector->DetectCollisions(&mover, others, reports);
    EXPECT_EQ(log.Count("D: CD: generic zCCollisionReport pool too small!"), 1);
    ASSERT_EQ(reports.GetNum(), 16) << "the pool holds 16 listed reports";
    // A report handed out twice would appear twice in the list, and the set would then hold fewer
    // than 16 pointers.
    std::set<zCCollisionReport*> distinct(reports.GetArray(), reports.GetArray() + reports.GetNum());
    EXPECT_EQ(distinct.size(), 16u);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(reports[i]->object1, &targets[i]) << "report " << i << " still names its own object";

    // Between detections the pool wraps to its first report, as it always did.
    zCCollisionDetector::S_ResetFreeCollReportList();
    // Sixteen calls use up the pool from its start, so the seventeenth gets entry 0 again. No
    // detection is running and none of these reports is listed, unlike in the case above.
    for (int i = 0; i < 16; ++i)
        zCCollisionDetector::S_GetNextFreeCollReport();
    EXPECT_EQ(zCCollisionDetector::S_GetNextFreeCollReport(), &zCCollisionDetector::s_aoCollReportList[0]);
}

TEST_F(DetectorTest, TestsAreRegisteredPerOrderedPair) {
    EXPECT_EQ(detector->CanCollide(&tstMover::s_oCollObjClass, &tstTarget::s_oCollObjClass), 1);
    EXPECT_EQ(detector->CanCollide(&tstTarget::s_oCollObjClass, &tstMover::s_oCollObjClass), 0);
    EXPECT_EQ(detector->CanCollide(&tstDynMover::s_oCollObjClass, &tstTarget::s_oCollObjClass), 1);
    // Registering again overwrites the entry of this pair, and a null function empties it. The
    // pair has no dynamic test to fall back on, so CanCollide drops to 0. SetUp makes a new
    // detector for each test, which keeps the change local.
    detector->RegisterStaticIntersectionTest(&tstMover::s_oCollObjClass, &tstTarget::s_oCollObjClass,
                                             nullptr);
    EXPECT_EQ(detector->CanCollide(&tstMover::s_oCollObjClass, &tstTarget::s_oCollObjClass), 0) << "replaced";
    // The counter is static and has been advanced by earlier detections, so only the difference
    // can be checked. It rises even when there is nothing to collide with.
    const std::uint32_t before = zCCollisionDetector::s_iCollisionDetectorFrameCtr;
    tstMover m;
    detector->DetectCollisions(&m, zCArray<zCCollisionObject*>(), reports);
    EXPECT_EQ(zCCollisionDetector::s_iCollisionDetectorFrameCtr, before + 1);
}

TEST(CollisionObject, IntermediateTransformInterpolates) {
    zCCollisionObject o;
    o.trafoOld = zMAT4::s_identity;
    o.trafoNew = zMAT4::s_identity;
    o.trafoNew.SetTranslation(zVEC3(10, 20, 30));
    zMAT4 out;
    o.CalcIntermediateTrafo(0.5f, out);
    EXPECT_EQ(out.GetTranslation(), zVEC3(5, 10, 15));
    EXPECT_NEAR(out.GetRightVector().x, 1, 1e-6f);
    EXPECT_NEAR(out.GetUpVector().y, 1, 1e-6f);
    // At 0 and 1 the results are compared exactly, so the ends must reproduce the stored matrices
    // without rounding.
    o.CalcIntermediateTrafo(0, out);
    EXPECT_EQ(out, o.trafoOld);
    o.trafoNew = Alg_Rotation3D(zVEC3(0, 1, 0), 90);
    o.CalcIntermediateTrafo(1, out);
    EXPECT_EQ(out, o.trafoNew);
    o.CalcIntermediateTrafo(0.5f, out);
    const zVEC3 at = out.GetAtVector(); // half the turn: 45 degrees off z
    // Averaging the two at vectors, (0, 0, 1) and a unit vector along x, would give components of
    // 0.5. The expected 0.7071 holds only if the result keeps unit length. The sign of x, the
    // sense of the turn, is left open.
    EXPECT_NEAR(std::fabs(at.x), std::sqrt(0.5f), 1e-4f);
    EXPECT_NEAR(at.z, std::sqrt(0.5f), 1e-4f);
}

} // namespace

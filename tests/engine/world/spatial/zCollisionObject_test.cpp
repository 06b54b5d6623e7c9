// The engine's collision classes: their registration, the point's and the complex object's
// answers, and the registered intersection tests.
#include "tests/engine/world/spatial/collision_support.h"

#include <cmath>

using namespace colltest;

namespace {

// A vob whose own ray test reports a fixed hit (for the point-against-complex test).
class tstRayVob : public zCVob {
public:
    // The hit point is computed from the ray passed in, so it follows whatever path the caller
    // traces. The report is reset before the miss check, so a miss hands back a default report and
    // not the values of an earlier hit.
    int TraceRay(const zVEC3& start, const zVEC3& ray, int, zTTraceRayReport& report) override {
        report = zTTraceRayReport();
        if (!hits) return 0;
        report.hit = 1;
        report.hitPoint = start + ray * along;
        report.hitNormal = zVEC3(-1, 0, 0);
        return 1;
    }
    bool hits = true;
    // Fraction of the ray at which the hit lies. A value over 1 puts the hit beyond the ray's end,
    // which the clamping test relies on.
    float along = 0.5f;
};

// Fixture for tests that call the responses and intersection functions directly, mostly without
// running a world frame. It owns one report and one list, which Report() refills, so a second
// Report() call also changes what the list showed before.
class CollisionClassTest : public CollisionWorld {
protected:
    // A crate of half size 10 with the point class.
    zCVob* Crate(const zVEC3& p) {
        auto* vis = new tstCollBoxVisual;
        zCVob* v = AddVob(p, vis, &zCCollObjectPoint::s_oCollObjClass);
        // Drops the reference that came with new. The visual lives on through the vob, so the
        // order matters: releasing before AddVob would destroy it too early.
        vis->Release();
        return v;
    }
    // Both transforms restart from identity, so a rotation left by an earlier answer is wiped. The
    // translated mark is set even when from equals to; that makes a marked move of zero length a
    // different case from no marked move at all.
    void SetMove(zCCollisionObject& o, const zVEC3& from, const zVEC3& to) {
        o.trafoOld = zMAT4::s_identity;
        o.trafoOld.SetTranslation(from);
        o.trafoNew = zMAT4::s_identity;
        o.trafoNew.SetTranslation(to);
        o.SetTranslated(1);
    }
    // Leaves exactly one report in the list. The list stores a pointer to the member, so without
    // emptying it a second call would enter the same report twice. The normals are kept opposite
    // to each other; object1 and the contact point are not filled in.
    zCCollisionReport* Report(float t, const zVEC3& n, zCCollisionObject* self) {
        report.timeStamp = t;
        report.normal0 = n;
        report.normal1 = -n;
        report.object0 = self;
        list.EmptyList();
        list.InsertEnd(&report);
        return &report;
    }
    zCCollisionReport report;
    zCArray<zCCollisionReport*> list;
};

// Checks all 64 ordered pairs of the eight classes, of which 11 are registered. Order counts:
// complex against level is expected to collide, level against complex is not. A newly registered
// pair has to be added to this table, or its cell fails with want 0.
TEST_F(CollisionClassTest, RegistrationTableDecidesWhichPairsCollide) {
    zCCollisionObjectDef* undef = &zCCollObjectUndef::s_oCollObjClass;
    zCCollisionObjectDef* point = &zCCollObjectPoint::s_oCollObjClass;
    zCCollisionObjectDef* proj = &zCCollObjectProjectile::s_oCollObjClass;
    zCCollisionObjectDef* complex = &zCCollObjectComplex::s_oCollObjClass;
    zCCollisionObjectDef* level = &zCCollObjectLevelPolys::s_oCollObjClass;
    zCCollisionObjectDef* blocker = &zCCollObjectBoxBlocker::s_oCollObjClass;
    zCCollisionObjectDef* pass = &zCCollObjectBoxPassThrough::s_oCollObjClass;
    zCCollisionObjectDef* chr = &zCCollObjectCharacter::s_oCollObjClass;
    zCCollisionObjectDef* all[] = {undef, point, proj, complex, level, blocker, pass, chr};
    const std::pair<zCCollisionObjectDef*, zCCollisionObjectDef*> registered[] = {
        {complex, level}, {complex, complex}, {chr, chr},      {point, level}, {point, complex}, {chr, pass},
        {point, pass},    {proj, pass},       {proj, complex}, {proj, level},  {proj, chr},
    };
    for (zCCollisionObjectDef* a : all)
        for (zCCollisionObjectDef* b : all) {
            int want = 0;
            for (const auto& r : registered)
                want |= r.first == a && r.second == b;
            EXPECT_EQ(detector->CanCollide(a, b), want) << a->GetIndex() << " against " << b->GetIndex();
        }
    EXPECT_EQ(chr->IsDiscardable(), 0);
    EXPECT_EQ(point->IsDiscardable(), 1);
    // A pass-through box is detected but asks for no response, while the blocker does not suppress
    // it. The two differ here although the blocker appears in no registered pair.
    zCCollObjectBoxPassThrough trigger;
    EXPECT_EQ(trigger.SuppressCollisionResponse(), 1);
    zCCollObjectBoxBlocker blockerObj;
    EXPECT_EQ(blockerObj.SuppressCollisionResponse(), 0);
}

TEST_F(CollisionClassTest, PointStandsOnItsBottomCentre) {
    zCVob* crate = Crate(zVEC3(0, 100, 0));
    zCCollObjectPoint point;
    point.SetClientVob(crate);
    EXPECT_EQ(point.GetCenterOffsetLocal(), zVEC3(0, -10, 0));
    zTBBox3D box;
    // The box collapses to a single point, the bottom centre, so the size of the crate plays no
    // part in it beyond the offset of -10.
    point.GetLargestBBox3DLocal(box);
    EXPECT_EQ(box.mins, zVEC3(0, -10, 0));
    EXPECT_EQ(box.maxs, box.mins);
    // Without a client vob there is no box to take the offset from, and the result is the zero
    // vector.
    zCCollObjectPoint bare;
    EXPECT_EQ(bare.GetCenterOffsetLocal(), zVEC3());

    // turning it up along a slope keeps the bottom centre in place
    SetMove(point, zVEC3(0, 100, 0), zVEC3(0, 100, 0));
    // The bottom centre starts at (0, 90, 0). After the turn the local offset points to about
    // (-7.07, -7.07, 0), so the origin has to shift to about (7.07, 97.07, 0) for the bottom to
    // stay put. Turning alone would swing the bottom away.
    const zVEC3 bottom = point.trafoNew * point.GetCenterOffsetLocal();
    const zVEC3 up = zVEC3(1, 1, 0) * std::sqrt(0.5f);
    point.SetUpVectorNew(up);
    EXPECT_NEAR((point.trafoNew.GetUpVector() - up).Length(), 0, 1e-5f);
    EXPECT_NEAR((point.trafoNew * point.GetCenterOffsetLocal() - bottom).Length(), 0, 1e-4f);
    point.SetUpVectorNew(zVEC3()); // no direction: nothing changes, nothing turns NaN
    EXPECT_TRUE(std::isfinite(point.trafoNew.GetUpVector().x));
}

TEST_F(CollisionClassTest, PointAnswerBouncesAlignsOnlyOnFloorsAndSleepsWhenSlow) {
    // Each velocity runs straight against its normal, so the rebound runs straight back along it.
    // Two cases bracket the alignment limit: a normal y of exactly 0.5 does not align, 0.6 does.
    const struct {
        const char* what;
        zVEC3 normal;
        zVEC3 velocity;
        bool aligned, asleep;
    } cases[] = {
        {"floor, fast", zVEC3(0, 1, 0), zVEC3(0, -1000, 0), true, false},
        {"floor, slow", zVEC3(0, 1, 0), zVEC3(0, -300, 0), true, true},
        {"wall", zVEC3(-1, 0, 0), zVEC3(1000, 0, 0), false, false},
        {"normal y exactly 0.5", zVEC3(-0.8660254f, 0.5f, 0), zVEC3(1000, -577, 0), false, false},
        {"normal y 0.6", zVEC3(-0.8f, 0.6f, 0), zVEC3(800, -600, 0), true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        zCVob* crate = Crate(zVEC3(0, 100, 0));
        crate->SetSleepingMode(zVOB_AWAKE);
        crate->SetPhysicsEnabled(1);
        crate->GetRigidBody()->SetVelocity(c.velocity);
        zCCollObjectPoint point;
        point.SetClientVob(crate);
        SetMove(point, zVEC3(0, 100, 0), zVEC3(0, 80, 0));
        // An arbitrary marker: any write to repeat by the response would replace the 7.
        int repeat = 7;
        // The comma expression runs Report() first, drops its result and yields the list, so the
        // list is refilled before the response reads it.
        point.CollisionResponse(*(Report(0.5f, c.normal, &point), &list), repeat);
        EXPECT_EQ(repeat, 7) << "not written";
        const zVEC3 up = point.trafoNew.GetUpVector();
        // Compares two truth values, so the case also fails when the point aligns to a normal it
        // should ignore. On the wall the up vector stays a full 1.41 away from the normal.
        EXPECT_EQ((up - c.normal).Length() < 1e-4f, c.aligned);
        EXPECT_EQ(crate->GetPhysicsEnabled() == 0, c.asleep);
        if (c.asleep) {
            EXPECT_EQ(crate->GetSleepingMode(), zVOB_SLEEPING);
            EXPECT_EQ(crate->GetRigidBody()->GetVelocity(), zVEC3()) << "at rest";
        } else {
            const zVEC3 v = crate->GetRigidBody()->GetVelocity();
            // A fifth of the speed remains: 1000 becomes 200 and the crate stays awake. The slow
            // floor case would keep 60, but it is put to sleep and its velocity is cleared
            // instead.
            EXPECT_NEAR(v.Length(), c.velocity.Length() * 0.2f, 1.0f)
                << "the restitution's share of the speed";
            EXPECT_GT(v * c.normal, 0) << "away from the surface";
        }
        // cut back to the report's time (bottom centre kept while aligning)
        EXPECT_NEAR((point.trafoNew * point.GetCenterOffsetLocal()).y, 90 - 10, 1e-3f);
        // Every case places its crate at the same spot, so this one leaves the world before the
        // next is added.
        world->RemoveVob(crate);
    }
}

TEST_F(CollisionClassTest, PointWithoutMoveOrPhysicsOnlyCutsBack) {
    zCVob* crate = Crate(zVEC3(0, 100, 0));
    zCCollObjectPoint point;
    point.SetClientVob(crate);
    SetMove(point, zVEC3(0, 100, 0), zVEC3(0, 80, 0));
    // SetMove has just set the translated mark. Clearing it leaves the two transforms different
    // but the move unmarked, and the response must then keep the new position of 80.
    point.ClearMarks();
    int repeat = 0;
    point.CollisionResponse(*(Report(0.5f, zVEC3(0, 1, 0), &point), &list), repeat);
    EXPECT_EQ(point.trafoNew.GetTranslation().y, 80) << "no move marked: nothing";
    point.SetTranslated(1);
    // The list still holds the report from the call above, with time 0.5, so the marked move is
    // now cut back to 90.
    point.CollisionResponse(list, repeat);
    EXPECT_EQ(point.trafoNew.GetTranslation().y, 90);
    EXPECT_EQ(crate->GetRigidBody()->GetVelocity(), zVEC3()) << "physics off: the body is left alone";
}

TEST_F(CollisionClassTest, ComplexAnswerSlidesOrBouncesWithoutTurning) {
    auto* vis = new tstCollBoxVisual;
    zCVob* mover = AddVob(zVEC3(0, 100, 0), vis, &zCCollObjectComplex::s_oCollObjClass);
    vis->Release();
    mover->SetSleepingMode(zVOB_AWAKE);
    mover->SetPhysicsEnabled(1);
    // Moving at 45 degrees to the floor counts as glancing here, so the body slides and does not
    // simply bounce.
    mover->GetRigidBody()->SetVelocity(zVEC3(300, -300, 0));
    zCCollObjectComplex complex;
    complex.SetClientVob(mover);
    SetMove(complex, zVEC3(0, 100, 0), zVEC3(10, 90, 0));
    int repeat = 0;
    complex.CollisionResponse(*(Report(0.25f, zVEC3(0, 1, 0), &complex), &list), repeat);
    EXPECT_TRUE(mover->GetRigidBody()->GetIsSliding()) << "a glancing hit on the floor slides";
    EXPECT_EQ(complex.trafoNew.GetUpVector(), zVEC3(0, 1, 0));
    // A quarter of the way from x 0 to 10 gives 2.5, so the cut back uses the report's time as it
    // stands.
    EXPECT_NEAR(complex.trafoNew.GetTranslation().x, 2.5f, 1e-4f);
    EXPECT_TRUE(mover->GetPhysicsEnabled()) << "still fast";

    // The box is 20 on a side and the step is 18, nine tenths of that. Making just one side 0.01
    // thin, as below, brings the step down to the lower limit of 0.1, where nine tenths would be
    // 0.009. Without a vob or a visual the step is 1.
    EXPECT_FLOAT_EQ(complex.GetAdaptiveStepSize(), 18.0f);
    zCCollObjectComplex bare;
    EXPECT_EQ(bare.GetAdaptiveStepSize(), 1.0f);
    EXPECT_EQ(zCCollObjectBase::S_CalcAdaptiveCollStepFromVisualBBox(nullptr), 1.0f);
    tstCollBoxVisual thin;
    thin.box.maxs.y = thin.box.mins.y + 0.01f;
    EXPECT_FLOAT_EQ(zCCollObjectBase::S_CalcAdaptiveCollStepFromVisualBBox(&thin), 0.1f);
}

TEST_F(CollisionClassTest, PointAgainstLevelTakesTheNearestPolygon) {
    zCVob* crate = Crate(zVEC3(0, 100, 0));
    zCCollObjectPoint point;
    point.SetClientVob(crate);
    SetMove(point, zVEC3(0, 100, 0), zVEC3(0, 0, 0)); // bottom centre from 90 down to -10
    zCPolygon* deep = AddFloor(-50, -50, 50, 50, 10);
    zCPolygon* high = AddFloor(-50, -50, 50, 50, 50);
    zCCollObjectLevelPolys level;
    // The far polygon goes in first on purpose: a test that stopped at the first hit would report
    // height 10, not 50.
    level.m_aoPolyList.InsertEnd(deep); // earlier in the list, farther along the path
    level.m_aoPolyList.InsertEnd(high);
    zCCollisionReport* r = nullptr;
    zCCollisionDetector::S_ResetFreeCollReportList();
    ASSERT_EQ(TestDynamic_Point_LevelPolys(&point, &level, &r), 1);
    ASSERT_TRUE(r);
    EXPECT_NEAR(r->contactPoint.y, 50, 1e-3f);
    // The path is 100 long and reaches height 50 after 40, a fraction of 0.4. The time is then
    // scaled by 0.95 to 0.38, so the object stops short of the surface, while the contact point
    // stays on the polygon.
    EXPECT_NEAR(r->timeStamp, 0.4f * 0.95f, 1e-4f);
    EXPECT_EQ(r->normal0, zVEC3(0, 1, 0));
    EXPECT_EQ(r->normal1, zVEC3(0, -1, 0));
    // The report pointer may be null when the caller wants just the yes or no.
    EXPECT_EQ(TestDynamic_Point_LevelPolys(&point, &level, nullptr), 1);

    SetMove(point, zVEC3(0, 100, 0), zVEC3(0, 100, 0)); // no move: no path, no hit
    EXPECT_EQ(TestDynamic_Point_LevelPolys(&point, &level, &r), 0);
}

TEST_F(CollisionClassTest, PointAgainstComplexClampsItsTime) {
    zCVob* crate = Crate(zVEC3(0, 100, 0));
    auto* target = new tstRayVob;
    world->AddVob(target);
    vobs.push_back(target);
    zCCollObjectPoint point;
    point.SetClientVob(crate);
    zCCollObjectComplex other;
    other.SetClientVob(target);
    // The time is the hit fraction, limited to 1 and then scaled by 0.95: 0.5 gives 0.475, and 1.5
    // gives 0.95. In the last case the ray has no length and the time is 0.
    const struct {
        float along, stamp;
        zVEC3 to;
    } cases[] = {
        {0.5f, 0.475f, zVEC3(100, 100, 0)}, {1.5f, 0.95f, zVEC3(100, 100, 0)}, {0.5f, 0, zVEC3(0, 100, 0)}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.along);
        target->along = c.along;
        SetMove(point, zVEC3(0, 100, 0), c.to);
        zCCollisionReport* r = nullptr;
        ASSERT_EQ(TestDynamic_Point_Complex(&point, &other, &r), 1);
        EXPECT_NEAR(r->timeStamp, c.stamp, 1e-5f) << "a move without translation touches at once";
        EXPECT_EQ(r->normal0, zVEC3(-1, 0, 0));
    }
    // The last case left a move of zero length, which did produce a hit, so the 0 below comes from
    // the vob's own ray test reporting a miss.
    target->hits = false;
    zCCollisionReport* r = nullptr;
    EXPECT_EQ(TestDynamic_Point_Complex(&point, &other, &r), 0);
}

TEST_F(CollisionClassTest, ProjectileAgainstCharacterBox) {
    auto* arrowVis = new tstCollBoxVisual;
    arrowVis->box.mins = zVEC3(-1, -1, -1);
    arrowVis->box.maxs = zVEC3(1, 1, 1);
    zCVob* arrow = AddVob(zVEC3(0, 0, 0), arrowVis, &zCCollObjectProjectile::s_oCollObjClass);
    arrowVis->Release();
    auto* body = new tstCollModelVisual;
    zCVob* npc = AddVob(zVEC3(200, 0, 0), body, &zCCollObjectCharacter::s_oCollObjClass);
    body->Release();
    zCCollObjectProjectile p;
    p.SetClientVob(arrow);
    zCCollObjectCharacter target;
    target.SetClientVob(npc);
    SetMove(p, zVEC3(0, 1, 0), zVEC3(400, 1, 0)); // bottom centre at y 0
    zCCollisionReport* r = nullptr;
    ASSERT_EQ(TestDynamic_Projectile_Char(&p, &target, &r), 1);
    // The near face of the character's box is met at x 170, 30 before its centre at 200. That is
    // 0.425 of the 400 long path, or about 0.404 after the 0.95 scaling.
    EXPECT_NEAR(r->timeStamp, 170.0f / 400 * 0.95f, 1e-4f);
    // The normal points along the flight, from the projectile towards the character. The point
    // against level test has it the other way, against the move.
    EXPECT_NEAR(r->normal0.x, 1, 0.01f);
    SetMove(p, zVEC3(0, 1, 0), zVEC3(0, 1, 400)); // beside it
    EXPECT_EQ(TestDynamic_Projectile_Char(&p, &target, &r), 0);
}

TEST_F(CollisionClassTest, ComplexBoxesTouchingFaceToFaceIntersect) {
    auto* vis = new tstCollBoxVisual;
    zCVob* a = AddVob(zVEC3(0, 0, 0), vis, &zCCollObjectComplex::s_oCollObjClass);
    zCVob* b = AddVob(zVEC3(20, 0, 0), vis, &zCCollObjectComplex::s_oCollObjClass);
    vis->Release();
    zCCollObjectComplex ca, cb;
    ca.SetClientVob(a);
    cb.SetClientVob(b);
    const struct {
        float x;
        int hit;
    } cases[] = {{0, 1}, {-0.01f, 0}, {5, 1}};
    // At x 0 the boxes share the face at x 10 and count as touching; a gap of 0.01 is enough to
    // separate them.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.x);
        zMAT4 t = zMAT4::s_identity;
        t.SetTranslation(zVEC3(c.x, 0, 0));
        zCCollisionReport* r = nullptr;
        EXPECT_EQ(TestStatic_Complex_Complex(0.5f, &ca, t, &cb, b->GetTrafoObjToWorld(), &r), c.hit);
        if (c.hit) {
            EXPECT_NEAR(r->normal0.x, 1, 0.01f);
            // At x 5 the passed transform would put the first box at -5 to 15, yet the contact
            // stays at 10. It is taken from where the vobs stand, not from the transforms being
            // tested.
            EXPECT_EQ(r->contactPoint, zVEC3(10, 0, 0)) << "between the vobs' current boxes";
        }
    }
    zCCollObjectComplex bare;
    EXPECT_EQ(TestStatic_Complex_Complex(0.5f, &bare, zMAT4::s_identity, &cb, zMAT4::s_identity, nullptr), 0);
}

TEST_F(CollisionClassTest, ComplexAgainstLevelTakesTheFirstPolygonInTheList) {
    auto* vis = new tstCollBoxVisual;
    zCVob* a = AddVob(zVEC3(0, 0, 0), vis, &zCCollObjectComplex::s_oCollObjClass);
    vis->Release();
    zCCollObjectComplex ca;
    ca.SetClientVob(a);
    zCCollObjectLevelPolys level;
    zCPolygon* floor = AddFloor(-50, -50, 50, 50, -10);
    zCPolygon* wall = AddQuad(zVEC3(10, -50, -50), zVEC3(10, 50, -50), zVEC3(10, 50, 50), zVEC3(10, -50, 50),
                              zVEC3(-1, 0, 0));
    // The box touches both polygons, so the list order alone decides which one is reported.
    // Swapping these two lines would give the floor's normal.
    level.m_aoPolyList.InsertEnd(wall);
    level.m_aoPolyList.InsertEnd(floor);
    zCCollisionReport* r = nullptr;
    ASSERT_EQ(
        TestStatic_Complex_LevelPolys(0.3f, &ca, a->GetTrafoObjToWorld(), &level, zMAT4::s_identity, &r), 1);
    EXPECT_EQ(r->normal0, wall->GetPlane().normal);
    // The static test returns the time it was given, without the 0.95 scaling of the swept tests.
    EXPECT_EQ(r->timeStamp, 0.3f);
    zMAT4 up = zMAT4::s_identity;
    // The box now spans heights 190 to 210, well above the wall's top at 50, so neither polygon is
    // touched.
    up.SetTranslation(zVEC3(-50, 200, 0));
    EXPECT_EQ(TestStatic_Complex_LevelPolys(0.3f, &ca, up, &level, zMAT4::s_identity, &r), 0);
}

TEST_F(CollisionClassTest, PassThroughSweepWithCoincidentCentresStaysFinite) {
    auto* vis = new tstCollBoxVisual;
    zCVob* a = AddVob(zVEC3(0, 0, 0), vis, &zCCollObjectPoint::s_oCollObjClass);
    zCVob* b = AddVob(zVEC3(0, 0, 0), vis, &zCCollObjectBoxPassThrough::s_oCollObjClass);
    vis->Release();
    zCCollObjectPoint pa;
    zCCollObjectBoxPassThrough pb;
    pa.SetClientVob(a);
    pb.SetClientVob(b);
    // Both centres and both ends of the move coincide, so the difference the normal would be built
    // from has zero length, and normalising it would divide by zero.
    SetMove(pa, zVEC3(), zVEC3());
    zCCollisionReport* r = nullptr;
    ASSERT_EQ(TestDynamic_XXX_BoxPassThrough(&pa, &pb, &r), 1);
    EXPECT_EQ(r->timeStamp, 0);
    EXPECT_EQ(r->normal0, zVEC3()) << "no direction between equal centres, and no NaN";
}

TEST_F(CollisionClassTest, FallingCrateBouncesAndComesToRestOnTheFloor) {
    AddFloor(-500, -500, 500, 500, 0);
    // The bottom starts 2 above the floor, and at a speed of 500 it arrives after 0.004 seconds,
    // so the first frame is expected to contain the bounce.
    zCVob* crate = Crate(zVEC3(0, 12, 0));
    crate->SetSleepingMode(zVOB_AWAKE);
    crate->SetPhysicsEnabled(1);
    crate->GetRigidBody()->SetVelocity(zVEC3(0, -500, 0));
    world->DoFrameActivity();
    EXPECT_GT(crate->GetRigidBody()->GetVelocity().y, 0) << "bounced";
    EXPECT_GE(crate->GetPositionWorld().y, 10.0f) << "stopped above the floor";
    int frames = 0;
    // The frame limit ends the loop if the crate never falls asleep; the check after it then fails
    // instead of the test hanging.
    while (crate->GetPhysicsEnabled() && frames < 500) {
        world->DoFrameActivity();
        ++frames;
    }
    EXPECT_FALSE(crate->GetPhysicsEnabled()) << "asleep after " << frames << " frames";
    EXPECT_EQ(crate->GetSleepingMode(), zVOB_SLEEPING);
    EXPECT_GE(crate->GetPositionWorld().y, 10.0f);
    // An origin between 10 and 14 means the bottom rests at most 4 above the floor and not below
    // it.
    EXPECT_LT(crate->GetPositionWorld().y, 14.0f);
}

} // namespace

// The character collision object walked over a fixture level of floors, steps, chasms, slopes,
// ceilings, walls and water, its helpers, and characters meeting characters.
#include "tests/engine/world/spatial/collision_support.h"

#include <cfloat>
#include <cmath>
#include <functional>

using namespace colltest;

namespace {

// Degrees to radians; slopeAngle is held in radians, so the limit of 50 degrees is stored as about
// 0.873.
constexpr float kDeg = 3.14159265f / 180.0f;

class CharacterTest : public CollisionWorld {
protected:
    // A character standing with its feet on height floorY at (x, z): the hip 90.5 above it.
    zCVob* Character(float x, float z, float floorY = 0) {
        auto* vis = new tstCollModelVisual;
        zCVob* v = AddVob(zVEC3(x, floorY + 90.5f, z), vis, &zCCollObjectCharacter::s_oCollObjClass);
        // This gives up the reference from new once the vob has been handed the model.
        vis->Release();
        v->CreateCollisionObject();
        zCCollObjectCharacter* c = Coll(v);
        // The level table is built around these limits: steps of 30 pass and 80 are refused,
        // slopes of 30 degrees pass and 60 are refused.
        c->stepHeight = 50;
        c->slopeAngle = 50 * kDeg;
        c->floorCorrection = 1;
        return v;
    }
    static zCCollObjectCharacter* Coll(zCVob* v) {
        // The cast is unchecked and holds only for vobs added with the character's collision
        // class, and only once their collision object exists.
        return static_cast<zCCollObjectCharacter*>(v->GetCollisionObject());
    }
    // One movement bracket to the target.
    static void Walk(zCVob* v, const zVEC3& to) {
        // The position is set inside the bracket, so what callers read after Walk is where the
        // collision handling left the character, which may differ from the target.
        v->BeginMovement();
        v->SetPositionWorld(to);
        v->EndMovement();
    }

public:
    // A box step: top at height h for z from z0 on, its front face toward -z.
    void Step(float z0, float h, float x0 = -300, float x1 = 300, float z1 = 600) {
        // Step, Ramp and Ceiling are public because the level table's lambdas call them through a
        // CharacterTest reference, where protected access from the derived test class is not
        // allowed. Only the face at z0 is built; with z0 = -600 and z1 = 50 the quad serves as a
        // plateau that simply ends at z 50.
        AddFloor(x0, z0, x1, z1, h);
        AddQuad(zVEC3(x0, 0, z0), zVEC3(x1, 0, z0), zVEC3(x1, h, z0), zVEC3(x0, h, z0), zVEC3(0, 0, -1));
    }
    // A ramp from (z0, y 0) on with the given slope (positive rises along +z).
    void Ramp(float z0, float degrees, float y0 = 0, float length = 300) {
        // A negative angle gives a negative rise: -30 degrees over 300 falls by about 173, so the
        // same code builds ramps down from y0.
        const float rise = std::tan(degrees * kDeg) * length;
        AddQuad(zVEC3(-300, y0, z0), zVEC3(300, y0, z0), zVEC3(300, y0 + rise, z0 + length),
                zVEC3(-300, y0 + rise, z0 + length), zVEC3(0, 1, 0));
    }
    // A ceiling at height h over z from z0 on, facing down.
    void Ceiling(float z0, float h) {
        AddQuad(zVEC3(-300, h, z0), zVEC3(300, h, z0), zVEC3(300, h, 600), zVEC3(-300, h, 600),
                zVEC3(0, -1, 0));
    }

protected:
    zCMaterial* Water() {
        auto* m = new zCMaterial;
        m->SetMatGroup(zMAT_GROUP_WATER);
        // The list keeps the reference from new until TearDown, so callers can pass the material
        // straight to AddFloor.
        materials.push_back(m);
        return m;
    }
    void TearDown() override {
        // The world goes first, and the materials used by its polygons are released after it.
        CollisionWorld::TearDown();
        for (zCMaterial* m : materials)
            m->Release();
        // Some tests call TearDown once per case and the framework calls it again at the end;
        // without the clear, the same materials would be released a second time.
        materials.clear();
    }
    std::vector<zCMaterial*> materials;
};

TEST_F(CharacterTest, WalksOverTheFixtureLevelAsConfigured) {
    using Build = std::function<void(CharacterTest&)>;
    // Heights are those of the hip, 90.5 above the feet, so a step of 30 ends at 120.5 and a
    // plateau of 200 is stood on at 290.5. A refused move ends at its starting point with one hard
    // flag set. The ceilings bracket the character's top: a hip at 90.5 plus a half height of 90
    // gives 180.5, which is too high for 180 and fits under 182.
    const struct {
        const char* what;
        Build level;
        bool detectChasm;
        zVEC3 from, to;    // hip positions (from stands on the ground floor)
        zVEC3 end;         // where it ends
        std::uint8_t hard; // hard flags expected
    } cases[] = {
        {"flat floor", [](CharacterTest&) {}, false, zVEC3(0, 90.5f, 0), zVEC3(0, 90.5f, 20),
         zVEC3(0, 90.5f, 20), 0},
        {"floor correction puts the feet on the floor", [](CharacterTest&) {}, false, zVEC3(0, 90.5f, 0),
         zVEC3(0, 100, 20), zVEC3(0, 90.5f, 20), 0},
        {"step up within the step height", [](CharacterTest& t) { t.Step(50, 30); }, false,
         zVEC3(0, 90.5f, 40), zVEC3(0, 90.5f, 60), zVEC3(0, 120.5f, 60), 0},
        {"step too high", [](CharacterTest& t) { t.Step(50, 80); }, false, zVEC3(0, 90.5f, 40),
         zVEC3(0, 90.5f, 60), zVEC3(0, 90.5f, 40), zCCollObjectCharacter::zHARD_STEP_TOO_HIGH},
        {"step down within the step height", [](CharacterTest& t) { t.Step(-600, 30, -300, 300, 50); }, false,
         zVEC3(0, 120.5f, 40), zVEC3(0, 120.5f, 60), zVEC3(0, 90.5f, 60), 0},
        {"chasm detected", [](CharacterTest& t) { t.Step(-600, 200, -300, 300, 50); }, true,
         zVEC3(0, 290.5f, 40), zVEC3(0, 290.5f, 60), zVEC3(0, 290.5f, 40),
         zCCollObjectCharacter::zHARD_CHASM_AHEAD},
        {"chasm walked into", [](CharacterTest& t) { t.Step(-600, 200, -300, 300, 50); }, false,
         zVEC3(0, 290.5f, 40), zVEC3(0, 290.5f, 60), zVEC3(0, 290.5f, 60), 0},
        {"gentle slope up", [](CharacterTest& t) { t.Ramp(50, 30); }, false, zVEC3(0, 90.5f, 40),
         zVEC3(0, 90.5f, 60), zVEC3(0, 90.5f + std::tan(30 * kDeg) * 10, 60), 0},
        {"steep slope up", [](CharacterTest& t) { t.Ramp(50, 60); }, false, zVEC3(0, 90.5f, 40),
         zVEC3(0, 90.5f, 60), zVEC3(0, 90.5f, 40), zCCollObjectCharacter::zHARD_SLOPE_TOO_STEEP_UP},
        {"steep slope down, chasm detection on",
         [](CharacterTest& t) {
             // The ramp starts at the plateau's edge, so the way ahead is a surface steeper than
             // the limit, not a gap. That is why the flag expected is the slope's and not the
             // chasm's.
             t.Step(-600, 200, -300, 300, 50);
             t.Ramp(50, -60, 200);
         },
         true, zVEC3(0, 290.5f, 40), zVEC3(0, 290.5f, 60), zVEC3(0, 290.5f, 40),
         zCCollObjectCharacter::zHARD_SLOPE_TOO_STEEP_DOWN},
        {"gentle slope down",
         [](CharacterTest& t) {
             // The target lies 10 past the edge, where the ramp has dropped by tan(30) x 10, about
             // 5.77, so the hip ends near 284.73.
             t.Step(-600, 200, -300, 300, 50);
             t.Ramp(50, -30, 200);
         },
         true, zVEC3(0, 290.5f, 40), zVEC3(0, 290.5f, 60), zVEC3(0, 290.5f - std::tan(30 * kDeg) * 10, 60),
         0},
        {"ceiling as high as the character", [](CharacterTest& t) { t.Ceiling(50, 180); }, false,
         zVEC3(0, 90.5f, 40), zVEC3(0, 90.5f, 60), zVEC3(0, 90.5f, 40),
         zCCollObjectCharacter::zHARD_CEILING_TOO_LOW},
        {"ceiling with room to pass", [](CharacterTest& t) { t.Ceiling(50, 182); }, false,
         zVEC3(0, 90.5f, 40), zVEC3(0, 90.5f, 60), zVEC3(0, 90.5f, 60), 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case needs an empty world, or the steps and ceilings of the earlier ones would
        // still stand. The first TearDown matches the framework's SetUp, and the framework's final
        // TearDown matches the last SetUp here.
        TearDown();
        SetUp();
        AddFloor(-300, -600, 300, 600, 0);
        c.level(*this);
        zCVob* v = Character(c.from.x, c.from.z, c.from.y - 90.5f);
        zCCollObjectCharacter* co = Coll(v);
        // The chasm level is walked with the flag on and off. With it off the character ends
        // beyond the edge still at 290.5: one Walk does not make it fall.
        co->detectChasm = c.detectChasm;
        Walk(v, c.to);
        const zVEC3 p = v->GetPositionWorld();
        EXPECT_NEAR(p.x, c.end.x, 0.05f);
        EXPECT_NEAR(p.y, c.end.y, 0.05f);
        EXPECT_NEAR(p.z, c.end.z, 0.05f);
        // The center-in-solid bit is masked out and may take either value; all other hard flags
        // must match exactly, so an additional one fails the case too.
        EXPECT_EQ(co->hardFlags & ~zCCollObjectCharacter::zHARD_CENTER_IN_SOLID, c.hard);
        // Contacts that cancel leave a normal of zero length, and normalizing that would yield
        // NaN, which then spreads into positions.
        EXPECT_TRUE(std::isfinite(co->collisionNormal.x) && std::isfinite(co->collisionNormal.z));
        if (c.hard & zCCollObjectCharacter::zHARD_CEILING_TOO_LOW) {
            EXPECT_NEAR(co->collisionNormal.z, -1, 1e-2f)
                << "floor and ceiling cancel: back against the move";
        }
    }
}

TEST_F(CharacterTest, StopsBeforeAWallItMeetsHeadOn) {
    AddFloor(-300, -600, 300, 600, 0);
    AddQuad(zVEC3(-300, 0, 70), zVEC3(300, 0, 70), zVEC3(300, 300, 70), zVEC3(-300, 300, 70),
            zVEC3(0, 0, -1));
    zCVob* v = Character(0, 20);
    // The target is 20 from the wall at 70, inside the front reach of 30. The distance is taken as
    // 20 x 15/16 = 18.75, so the push is 11.25 and 50 - 11.25 gives 38.75.
    Walk(v, zVEC3(0, 90.5f, 50));
    zCCollObjectCharacter* co = Coll(v);
    // pushed back by its front reach of 30 less the approximate distance 20 x 15/16
    EXPECT_NEAR(v->GetPositionWorld().z, 38.75f, 0.01f);
    EXPECT_TRUE(co->softFlags & zCCollObjectCharacter::zSOFT_FRONT);
    EXPECT_NEAR(co->collisionNormal.z, -1, 1e-2f);
    EXPECT_EQ(co->latentRotTime, 0) << "head-on: no slide";

    co->wallSliding = 1;
    // From about (0, 38.75) this move goes 2 sideways and 21.25 forward, some 5 degrees off the
    // wall's normal. Sliding is on now, so the angle alone keeps it from happening: x stays at the
    // target's 2 and only z is pushed back.
    Walk(v, zVEC3(2, 90.5f, 60)); // a few degrees off the normal
    EXPECT_NEAR(v->GetPositionWorld().x, 2, 0.5f) << "less than 25 degrees: no slide";
    EXPECT_LT(v->GetPositionWorld().z, 40);
}

TEST_F(CharacterTest, SlidesAlongAWallAtAnAngleAndTurnsWithIt) {
    AddFloor(-300, -600, 300, 600, 0);
    AddQuad(zVEC3(-300, 0, 70), zVEC3(300, 0, 70), zVEC3(300, 300, 70), zVEC3(-300, 300, 70),
            zVEC3(0, 0, -1));
    // At z 35 the wall is 35 away, beyond the reach of 30; the contact comes from the move itself.
    zCVob* v = Character(0, 35);
    zCCollObjectCharacter* co = Coll(v);
    co->wallSliding = 1;
    // The move is 20 long at 45 degrees, about 14.14 on each axis, well over the 25 degrees below
    // which there is no slide. Its end is about 20.9 from the wall.
    const float d = 20 * std::sqrt(0.5f);
    Walk(v, zVEC3(d, 90.5f, 35 + d));
    const zVEC3 p = v->GetPositionWorld();
    EXPECT_GT(p.x, d + 5) << "the move along the wall is carried on";
    EXPECT_LT(p.z, 40.5f) << "and it keeps off the wall";
    EXPECT_TRUE(co->softFlags & zCCollObjectCharacter::zSOFT_SINGLE_WALL);
    // The cosine of 45 degrees is 0.7071, so the turning time is 129.3 ms, and 119.3 remain after
    // a frame of 10 ms. That same frame turns the character by 10 x 0.14 = 1.4 degrees, which is
    // checked below without regard to direction.
    EXPECT_NEAR(co->latentRotTime, (2 - std::sqrt(0.5f)) * 100 - 10, 0.5f) << "turning time less one frame";
    const zVEC3 at = v->GetTrafoObjToWorld().GetAtVector();
    EXPECT_NEAR(std::fabs(std::asin(at.x)) / kDeg, 1.4f, 0.05f) << "0.14 degrees per ms of the frame";
}

TEST_F(CharacterTest, FloorWaterAndCeilingOfThePosition) {
    // A solid floor at 0 reads as 0.5 and a ceiling at 300 as 299.5, while the floor beneath a
    // water polygon reads as exactly 0. Without a water polygon the water level equals the floor,
    // except for the diver, whose water is put 100000 above the ceiling. With no ceiling, 1000000
    // stands in for its height.
    const struct {
        const char* what;
        float waterY; // <0: no water polygon
        bool floor, ceiling, ignoreWater, diving;
        float expFloor, expWater, expCeil;
    } cases[] = {
        {"dry floor, no ceiling", -1, true, false, false, false, 0.5f, 0.5f, 1000000},
        {"ceiling", -1, true, true, false, false, 0.5f, 0.5f, 299.5f},
        {"wading", 100, true, false, false, false, 0, 100, 1000000},
        {"water counted as floor", 100, true, false, true, false, 100.5f, 100.5f, 1000000},
        {"diver under a solid ceiling", -1, true, true, false, true, 0.5f, 299.5f + 100000, 299.5f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        if (c.floor) AddFloor(-300, -300, 300, 300, 0);
        if (c.waterY >= 0) AddFloor(-300, -300, 300, 300, c.waterY, Water());
        if (c.ceiling)
            AddQuad(zVEC3(-300, 300, -300), zVEC3(300, 300, -300), zVEC3(300, 300, 300),
                    zVEC3(-300, 300, 300), zVEC3(0, -1, 0));
        // Character adds 90.5 to the floor height, so the hip comes out at 150: above the water at
        // 100 and below the ceiling at 300.
        zCVob* v = Character(0, 0, 150 - 90.5f);
        zCCollObjectCharacter* co = Coll(v);
        co->ignoreWater = c.ignoreWater;
        if (c.diving) co->movementState = zCCollObjectCharacter::zCONFIG_MOVE_DIVE;
        // With the argument 1 the state reads as measured right afterwards, without a walk. The
        // settings it depends on, ignoreWater and movementState, therefore have to be assigned
        // before this call.
        co->MarkSpatialStateAsUninited(1);
        const auto& s = co->GetSpatialState();
        EXPECT_FALSE(s.uninited);
        EXPECT_NEAR(s.floorY, c.expFloor, 1e-3f);
        EXPECT_NEAR(s.waterY, c.expWater, 1e-2f);
        EXPECT_NEAR(s.ceilY, c.expCeil, 1e-2f);
        EXPECT_EQ(s.waterPoly != nullptr, c.waterY >= 0 && !c.ignoreWater);
    }
}

TEST_F(CharacterTest, NoFloorKeepsTheLastAndWaterWithoutGroundIsDeep) {
    zCVob* v = Character(0, 0, 60);
    zCCollObjectCharacter* co = Coll(v);
    co->MarkSpatialStateAsUninited(1);
    EXPECT_EQ(co->GetSpatialState().floorY, 0) << "the last floor (none yet)";
    // With a dry floor the water level equals the floor; with neither floor nor water it becomes
    // FLT_MAX, so callers must not treat it as a real height.
    EXPECT_EQ(co->GetSpatialState().waterY, FLT_MAX);
    EXPECT_EQ(co->GetSpatialState().floorPoly, nullptr);

    AddFloor(-300, -300, 300, 300, 100, Water()); // a water surface with nothing beneath
    co->MarkSpatialStateAsUninited(1);
    EXPECT_EQ(co->GetSpatialState().waterY, 100);
    EXPECT_EQ(co->GetSpatialState().floorPoly, nullptr);
    // The hip is at 150.5, so the floor is put at -99849.5 or lower. Water level minus floor is
    // then nearly 100000 or more, where the old floor of 0 would have made it a depth of only 100.
    EXPECT_LE(co->GetSpatialState().floorY, 150.5f - 100000) << "deep water, not a stale floor";
}

// Set past a ledge's edge with collisions off (as mob use or a script puts a character), the
// character's floor is the one below its new place, not the ledge it was moved from.
TEST_F(CharacterTest, MovedWithoutCollisionsItMeasuresTheFloorWhereItNowIs) {
    AddFloor(-300, -300, 0, 300, 260); // the ledge, x < 0
    AddFloor(0, -300, 300, 300, 0);    // the floor beyond its edge
    zCVob* v = Character(-100, 0, 260);
    zCCollObjectCharacter* co = Coll(v);
    co->MarkSpatialStateAsUninited(1);
    ASSERT_NEAR(co->GetSpatialState().floorY, 260.5f, 1e-3f);
    v->SetCollDet(0);
    // With collisions off nothing is measured during the move; the state can only be marked as
    // outdated, which the next check relies on.
    Walk(v, zVEC3(100, 260 + 90.5f, 0));
    EXPECT_TRUE(co->GetSpatialState().uninited) << "the ledge's floor is not kept";
    v->SetCollDet(1);
    // The target is the position the character already has, so the floor is measured again even by
    // a bracket without any displacement.
    Walk(v, zVEC3(100, 260 + 90.5f, 0));
    EXPECT_FALSE(co->GetSpatialState().uninited);
    EXPECT_NEAR(co->GetSpatialState().floorY, 0.5f, 1e-3f) << "the floor below, so it falls";
}

TEST_F(CharacterTest, SizesFromTheModel) {
    zCVob* v = Character(0, 0);
    zCCollObjectCharacter* co = Coll(v);
    // 60 is the model's width, twice the radius of 30; the enlarged box below follows from the
    // same model as 30 x 1.2 = 36 and 90 x 1.2 = 108.
    EXPECT_FLOAT_EQ(co->GetAdaptiveStepSize(), 60 * 1.08f);
    zCConvexPrimitive* e = co->GetPrimitiveCC();
    EXPECT_EQ(e, co->GetPrimitiveCC()) << "made once";
    zTBBox3D box;
    co->GetLargestBBox3DLocal(box);
    EXPECT_NEAR(box.maxs.x, 36, 1e-3f);
    EXPECT_NEAR(box.maxs.y, 108, 1e-3f);
    zVEC3 axis;
    // Equal radii in x and z make the ellipsoid symmetric about an axis, which the return value of
    // 1 reports.
    EXPECT_EQ(e->SymetryRotation(axis), 1);

    // radii (40, 90, 50) snap to (45, 90, 45), then grow by 1.2
    auto* wide = new tstCollModelVisual;
    // The radii 40 and 50 differ, so both are replaced by their mean of 45 before growing: 45 x
    // 1.2 = 54, and the height gives 90 x 1.2 = 108.
    wide->box.mins = zVEC3(-40, -90, -50);
    wide->box.maxs = zVEC3(40, 90, 50);
    zCVob* w = AddVob(zVEC3(500, 0, 0), wide, &zCCollObjectCharacter::s_oCollObjClass);
    wide->Release();
    w->CreateCollisionObject();
    auto* we = static_cast<zCConvexPrimitiveEllipsoid*>(Coll(w)->GetPrimitiveCC());
    EXPECT_NEAR(we->scale.x, 54, 1e-3f);
    EXPECT_NEAR(we->scale.y, 108, 1e-3f);
    EXPECT_NEAR(we->scale.z, 54, 1e-3f);

    auto* tiny = new tstCollModelVisual;
    // A width of 0.05 would give a step of 0.054; the expected 0.1 is a lower bound, which keeps
    // the number of samples per move limited. The bare object below has no model to measure and
    // returns 0 instead.
    tiny->box.maxs.x = tiny->box.mins.x + 0.05f;
    zCVob* t = AddVob(zVEC3(-500, 0, 0), tiny, &zCCollObjectCharacter::s_oCollObjClass);
    tiny->Release();
    t->CreateCollisionObject();
    EXPECT_FLOAT_EQ(Coll(t)->GetAdaptiveStepSize(), 0.1f);
    zCCollObjectCharacter bare;
    EXPECT_EQ(bare.GetAdaptiveStepSize(), 0);
}

TEST_F(CharacterTest, WithoutAModelItLeavesTheMoveToTheRegisteredTests) {
    AddFloor(-300, -600, 300, 600, 0);
    AddQuad(zVEC3(-300, 0, 70), zVEC3(300, 0, 70), zVEC3(300, 300, 70), zVEC3(-300, 300, 70),
            zVEC3(0, 0, -1));
    // This visual is not a collision model. The target is only 10 from the wall, where a character
    // with a model would be pushed back, yet the exact target is expected, and the floor state
    // stays unmeasured.
    auto* vis = new tstCollBoxVisual;
    zCVob* v = AddVob(zVEC3(0, 100, 20), vis, &zCCollObjectCharacter::s_oCollObjClass);
    vis->Release();
    Walk(v, zVEC3(0, 100, 60));
    EXPECT_EQ(v->GetPositionWorld(), zVEC3(0, 100, 60));
    EXPECT_TRUE(Coll(v)->GetSpatialState().uninited);
}

TEST(CharacterSlide, SlideNearAnotherCharacter) {
    // n points toward the other character. A move of 5 along it is kept at distance 100, cut to
    // 3.5 at 10 and turned into a retreat of 2 at distance 1. A move across n has no part to cut
    // and passes unchanged. In the last row the distance of 10 would leave 3.5 of the move, but
    // downward the result is 0.
    const struct {
        float dist;
        zVEC3 n, d, expect;
    } cases[] = {
        {10, zVEC3(0, 0, 1), zVEC3(0, 0, 5), zVEC3(0, 0, 3.5f)},
        {1, zVEC3(0, 0, 1), zVEC3(0, 0, 5), zVEC3(0, 0, -2)},
        {100, zVEC3(0, 0, 1), zVEC3(0, 0, 5), zVEC3(0, 0, 5)},
        {3, zVEC3(0, 0, 1), zVEC3(4, 0, 0), zVEC3(4, 0, 0)},
        {1, zVEC3(0, -1, 0), zVEC3(), zVEC3(0, 2, 0)},          // backs off upward
        {10, zVEC3(0, -1, 0), zVEC3(0, -5, 0), zVEC3(0, 0, 0)}, // never pressed down onto the other
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dist);
        const zVEC3 s = zCCollObjectCharacter::S_SlideCC(c.n, c.dist, c.d);
        EXPECT_NEAR((s - c.expect).Length(), 0, 1e-4f);
    }
}

TEST(CharacterSlide, AverageNormalOfTheProbes) {
    zTTraceRayReport r[4];
    zVEC3 avg;
    float v = 0;
    // With no probe hit there is no normal to average, and the 0 tells the caller not to use the
    // outputs.
    EXPECT_EQ(zCCollObjectCharacter::S_CalcAvgNormalVariance(r, avg, v), 0);
    r[0].hit = 1;
    r[0].hitNormal = zVEC3(0, 0, -1);
    EXPECT_EQ(zCCollObjectCharacter::S_CalcAvgNormalVariance(r, avg, v), 1);
    // Despite its name the value is highest when the normals agree: a single hit gives 1, and
    // normals that spread apart lower it.
    EXPECT_EQ(v, 1);
    // Slot 1 stays without a hit, so the averaging has to skip gaps instead of stopping at the
    // first one.
    r[2].hit = 1;
    r[2].hitNormal = zVEC3(1, 0, 0); // a corner: far from one wall
    EXPECT_EQ(zCCollObjectCharacter::S_CalcAvgNormalVariance(r, avg, v), 1);
    EXPECT_LT(v, 0.8f);
    r[2].hitNormal = zVEC3(0, 0, 1); // opposite walls cancel
    // Hits alone are not enough: these two normals add up to zero, which leaves no direction to
    // return.
    EXPECT_EQ(zCCollObjectCharacter::S_CalcAvgNormalVariance(r, avg, v), 0);
}

TEST_F(CharacterTest, CharactersMeetingEachOther) {
    AddFloor(-300, -600, 300, 600, 0);
    zCVob* a = Character(0, 0);
    zCVob* b = Character(0, 100);
    zCCollObjectCharacter* ca = Coll(a);
    zCCollObjectCharacter* cb = Coll(b);
    // The test function is called directly here, so the old transforms, from which it tells
    // approach from separation, have to be set by hand.
    ca->trafoOld = a->GetTrafoObjToWorld();
    cb->trafoOld = b->GetTrafoObjToWorld();
    zCCollisionReport* r = nullptr;
    // These calls bypass DetectCollisions, so the report pool is reset here.
    zCCollisionDetector::S_ResetFreeCollReportList();
    // the same position, coming closer: a report pointing up
    EXPECT_EQ(TestStatic_Char_Char(0.5f, ca, b->GetTrafoObjToWorld(), cb, b->GetTrafoObjToWorld(), &r), 1);
    ASSERT_TRUE(r);
    // The centers coincide and give no direction between the two, so the vertical is used, with
    // opposite signs for the two objects.
    EXPECT_EQ(r->normal0, zVEC3(0, 1, 0));
    EXPECT_EQ(r->normal1, zVEC3(0, -1, 0));
    // the same position but moving apart: contact without report
    ca->trafoOld = b->GetTrafoObjToWorld();
    // The old offset from the other is 0.1 and the new one 0.2, so the distance grows although the
    // two still overlap.
    zMAT4 near = b->GetTrafoObjToWorld();
    near.Translate(zVEC3(0, 0.2f, 0));
    ca->trafoOld.Translate(zVEC3(0, 0.1f, 0));
    // Cleared so that the pointer from the first call cannot be mistaken for a new report.
    r = nullptr;
    EXPECT_EQ(TestStatic_Char_Char(0.5f, ca, near, cb, b->GetTrafoObjToWorld(), &r), 1);
    EXPECT_EQ(r, nullptr);
    // far apart: nothing
    ca->trafoOld = a->GetTrafoObjToWorld();
    // The centers are 100 apart and the radii add up to 72, so the ellipsoids do not touch.
    EXPECT_EQ(TestStatic_Char_Char(0.5f, ca, a->GetTrafoObjToWorld(), cb, b->GetTrafoObjToWorld(), &r), 0);

    // walking into the other stops short of its ellipsoid
    Walk(a, zVEC3(0, 90.5f, 50));
    const float z = a->GetPositionWorld().z;
    EXPECT_GT(z, 0);
    // The other stands at z 100, so contact begins at 28, far short of the target at 50; 0.5 is
    // left as tolerance. The check before it makes sure that the move was shortened and not
    // refused altogether.
    EXPECT_LE(z, 100 - 72 + 0.5f) << "the two ellipsoids (radius 36) stay apart";
    // Only the walking character is corrected; the one it meets must not be pushed.
    EXPECT_NEAR(b->GetPositionWorld().z, 100, 1e-4f);
}

} // namespace

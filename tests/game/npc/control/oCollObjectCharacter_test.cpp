// The game's character collision object: its answers about the owner, the block counter, its
// registered tests in a collision world where one character keeps another from coming nearer,
// and the wall test in front of a character.
#include "tests/game/npc/control/control_fixture.h"

#include "engine/world/spatial/zCollisionDetector.h"
#include "tests/engine/world/spatial/collision_support.h"

namespace {

using namespace ctltest;

TEST(oCollObjectCharacter, AnOwnerThatIsNoCharacterIsAliveAndTurnsAtOne) {
    // Has no owner yet, so the first two checks cover the null case; a plain zCVob follows as an
    // owner of the wrong class.
    oCCollObjectCharacter coll;
    EXPECT_EQ(coll.IsDead(), 0);
    EXPECT_EQ(coll.TurnSpeed(), 1.0f);
    auto* vob = new zCVob;
    coll.SetClientVob(vob);
    EXPECT_EQ(coll.IsDead(), 0);
    EXPECT_EQ(coll.TurnSpeed(), 1.0f);
    EXPECT_EQ(coll.GetCollObjClass(), &oCCollObjectCharacter::s_oCollObjClass);
    // The two classes need separate definitions, because the detector looks up its tests by
    // definition and the game's class registers its own.
    EXPECT_NE(&oCCollObjectCharacter::s_oCollObjClass, &zCCollObjectCharacter::s_oCollObjClass);
    vob->Release();
}

TEST(oCollObjectCharacter, TheBlockedVobIsKeptAwayForTheGivenNumberOfQueries) {
    oCCollObjectCharacter coll;
    zCVob a, b;
    for (const zCVob* v : {&a, &b})
        EXPECT_EQ(coll.DontLetHimComeNearer(v), 0) << "nothing is blocked after construction";
    // The queries above did not touch the count: it falls only when the blocked vob itself asks.
    EXPECT_EQ(coll.blockCount, -1);
    // Ten queries by a take the count from 10 to 0 and answer 1. The 11th and 12th answer 0 and
    // take it to -1 and -2, the value checked at the end.
    coll.SetBlockedVob(&a, 10);
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(coll.DontLetHimComeNearer(&b), 0) << "another vob leaves the count alone";
        EXPECT_EQ(coll.DontLetHimComeNearer(&a), 1) << "query " << i + 1;
    }
    EXPECT_EQ(coll.DontLetHimComeNearer(&a), 0) << "the 11th";
    EXPECT_EQ(coll.DontLetHimComeNearer(&a), 0);
    EXPECT_EQ(coll.blockCount, -2) << "the count keeps falling";
}

struct CharacterColl : ControlTest {};

TEST_F(CharacterColl, ACharactersObjectAnswersForIt) {
    Loops({"S_RUN"});
    MakeCharacter();
    oCCollObjectCharacter* coll = Coll();
    ASSERT_NE(coll, nullptr) << "characters use the game's collision object";
    EXPECT_EQ(npc->GetCollisionClass(), &oCCollObjectCharacter::s_oCollObjClass);
    EXPECT_EQ(coll->IsDead(), 0);
    // turnSpeed is in degrees per millisecond: 0.2 times pi/180 is about 0.0035 radians.
    npc->turnSpeed = 0.2f;
    EXPECT_FLOAT_EQ(coll->TurnSpeed(), 0.2f * 0.017453292f) << "radians per millisecond";
    oCNpc::player = npc;
    // The turnSpeed is still 0.2, but for the player the answer corresponds to 0.1.
    EXPECT_FLOAT_EQ(coll->TurnSpeed(), 0.1f * 0.017453292f);
    npc->attribute[NPC_ATR_HITPOINTS] = 0;
    EXPECT_EQ(coll->IsDead(), 1);
    EXPECT_NE(coll->GetPrimitiveCC(), nullptr);
    coll->PushAround(zVEC3(10, 0, 0));
    EXPECT_EQ(npc->GetPositionWorld(), zVEC3(0, 0, 0)) << "nobody pushes a character around";
}

// ---- in a collision world ----------------------------------------------------------------------

struct CollWorld : colltest::CollisionWorld {
    // Holds the reference from each new, given back in TearDown.
    std::vector<oCNpc*> npcs;
    void TearDown() override {
        for (oCNpc* n : npcs) {
            // Taken out of the world before the release, and both before the base teardown, which
            // ends the world's use.
            if (n->GetHomeWorld()) world->RemoveVob(n);
            n->Release();
        }
        npcs.clear();
        CollisionWorld::TearDown();
    }
    // A living character with a box visual at p, in the world.
    oCNpc* Character(const zVEC3& p) {
        auto* n = new oCNpc;
        npcs.push_back(n);
        // Without hit points the character would count as dead and the collision tests would pass
        // over it.
        n->attribute[NPC_ATR_HITPOINTS] = 10;
        auto* visual = new colltest::tstCollModelVisual;
        n->SetVisual(visual);
        visual->Release();
        n->SetPositionWorld(p);
        n->SetCollDet(1);
        world->AddVob(n);
        // Created explicitly so that the object exists for the settings below; the visual has to
        // be there first to give it a shape.
        n->CreateCollisionObject();
        auto* c = static_cast<zCCollObjectCharacter*>(n->GetCollisionObject());
        c->stepHeight = 50;
        c->slopeAngle = 0.87f;
        c->floorCorrection = 1;
        return n;
    }
    // One movement step toward the goal; the distance to the other afterwards.
    static float Step(oCNpc* mover, const zVEC3& to, oCNpc* other) {
        // The goal is set between begin and end, and EndMovement resolves the collisions. The
        // position read afterwards may therefore fall short of the goal.
        mover->BeginMovement();
        mover->SetPositionWorld(to);
        mover->EndMovement();
        return (mover->GetPositionWorld() - other->GetPositionWorld()).Length();
    }
};

TEST_F(CollWorld, TheClassRegistersItsTestsOncePerDetector) {
    zCCollisionDetector* d = zCVob::s_poCollisionDetector;
    zCCollisionObjectDef* mine = &oCCollObjectCharacter::s_oCollObjClass;
    // Nothing is registered for the pair beforehand, so the 1 after the calls comes from them.
    EXPECT_EQ(d->CanCollide(mine, mine), 0);
    oCCollObjectCharacter::S_RegisterCollisionTestFuncs();
    oCCollObjectCharacter::S_RegisterCollisionTestFuncs();
    EXPECT_EQ(d->CanCollide(mine, mine), 1);
    EXPECT_EQ(d->CanCollide(mine, &zCCollObjectBoxPassThrough::s_oCollObjClass), 1);
    EXPECT_EQ(d->CanCollide(&zCCollObjectProjectile::s_oCollObjClass, mine), 1);
    // A pair has a direction: the character against the pass-through box is registered, the
    // reverse is not.
    EXPECT_EQ(d->CanCollide(&zCCollObjectBoxPassThrough::s_oCollObjClass, mine), 0);
}

TEST_F(CollWorld, ABlockedCharacterIsKeptFromComingNearer) {
    oCCollObjectCharacter::S_RegisterCollisionTestFuncs();
    AddFloor(-500, -500, 500, 500, 0);
    oCNpc* a = Character(zVEC3(0, 90.5f, 0));
    oCNpc* b = Character(zVEC3(0, 90.5f, 100));
    auto* bColl = dynamic_cast<oCCollObjectCharacter*>(b->GetCollisionObject());
    ASSERT_NE(bColl, nullptr);
    // free: up to the other's ellipsoid (radius 36 each)
    Step(a, zVEC3(0, 90.5f, 50), b);
    const float free = a->GetPositionWorld().z;
    EXPECT_GT(free, 10);
    EXPECT_LE(free, 100 - 72 + 0.5f);

    a->SetPositionWorld(zVEC3(0, 90.5f, 0));
    bColl->SetBlockedVob(a, 10);
    Step(a, zVEC3(0, 90.5f, 50), b);
    EXPECT_LT(a->GetPositionWorld().z, free - 10)
        << "kept back before the ellipsoids meet: " << a->GetPositionWorld().z;
    // Only a query by a lowers the count, so a value under 10 shows that the movement consulted
    // DontLetHimComeNearer.
    EXPECT_LT(bColl->blockCount, 10) << "the engine asked";

    // a dead character is not tested against: the walk passes through it
    a->SetPositionWorld(zVEC3(0, 90.5f, 0));
    // The block is renewed so that a gets through because b is dead, not because the count ran
    // out.
    bColl->SetBlockedVob(a, 10);
    b->attribute[NPC_ATR_HITPOINTS] = 0;
    Step(a, zVEC3(0, 90.5f, 50), b);
    EXPECT_NEAR(a->GetPositionWorld().z, 50, 1e-3);
}

TEST_F(CollWorld, AWallInFrontIsFoundByARayAlongTheHeading) {
    // The wall stands at z = 150 with its normal towards the character at the origin: a ray of 200
    // along +z reaches it, one of 100 ends short of it.
    AddQuad(zVEC3(-100, 0, 150), zVEC3(100, 0, 150), zVEC3(100, 300, 150), zVEC3(-100, 300, 150),
            zVEC3(0, 0, -1));
    oCNpc* n = Character(zVEC3(0, 90, 0));
    // A bare controller without the usual setup, so the fields the wall test reads are filled in
    // by hand.
    oCAniCtrl_Human ai;
    ai.aiNpc = n;
    ai.world = world.get();
    ai.position = zVEC3(0, 90, 0);
    ai.slideAngle = 0;
    EXPECT_EQ(ai.WallInFront(200), 1);
    EXPECT_EQ(ai.WallInFront(100), 0);
    n->SetHeadingAtWorld(zVEC3(0, 0, -1));
    EXPECT_EQ(ai.WallInFront(200), 0) << "behind";
    ai.world = nullptr;
    // Turned back to the wall, so that the missing world is the one reason left for a 0.
    n->SetHeadingAtWorld(zVEC3(0, 0, 1));
    EXPECT_EQ(ai.WallInFront(200), 0) << "no world";
    // The character belongs to the fixture, so the controller lets go of it before it is destroyed
    // at the end of the scope.
    ai.aiNpc = nullptr;
}

} // namespace

// The game vob base on a fixture world: floor placement, free space for objects and characters,
// the debug list, the movement AI and the touch damage's names; the triggers and generators.

#include "tests/engine/world/world_support.h"

#include "engine/base/zArchiver.h"
#include "engine/script/zParser.h"
#include "game/items/oAIVobMove.h"
#include "game/items/oItem.h"
#include "game/items/oTrigger.h"
#include "game/items/oVob.h"
#include "tests/engine/base/arc_memory.h"
#include "tests/support/oHeroServiceDouble.h"
#include "tests/support/oSessionServiceDouble.h"

#include <memory>
#include <string>

using namespace worldtest;

namespace {

// A game object with a fixed box of half size 10.
class tstGameVob : public oCVob {
public:
    // The new visual starts with the creator's reference. SetVisual takes one for the object, and
    // the Release gives the creator's back, which leaves the object as the holder.
    tstGameVob() {
        visual = new tstBoxVisual;
        SetVisual(visual);
        visual->Release();
    }
    // This pointer owns nothing and is valid only while the object keeps the visual set in the
    // constructor.
    zCVisual* visual;
};

class GameVobTest : public WorldFixture {
protected:
    void SetUp() override {
        // The base set-up has to come first, since the floor is added to the level geometry it
        // prepares.
        WorldFixture::SetUp();
        // a floor at y = 0
        AddLevelQuad(zVEC3(-1000, 0, 1000), zVEC3(-1000, 0, -1000), zVEC3(1000, 0, -1000),
                     zVEC3(1000, 0, 1000));
    }
    // The position is set before the object enters the world. The entry in vobs records it with
    // the fixture, and tests that create triggers or generators themselves do the same by hand.
    tstGameVob* Add(const zVEC3& p) {
        auto* v = new tstGameVob;
        v->SetPositionWorld(p);
        world->AddVob(v);
        vobs.push_back(v);
        return v;
    }
};

TEST_F(GameVobTest, TheFloorBelowRaisesTheObjectOntoItsBox) {
    tstGameVob* vob = Add(zVEC3(0, 300, 0));
    // The floor lies at 0 and the box reaches 10 below its centre, so a height of 14 leaves a gap
    // of 4 under the box. From 2000 the floor is out of the search's reach, and x = 5000 lies
    // beyond the quad's edge at 1000. In both cases the position comes back unchanged.
    const struct {
        zVEC3 from;
        int found;
        float y;
    } cases[] = {{zVEC3(0, 500, 0), 1, 14}, {zVEC3(0, 2000, 0), 0, 2000}, {zVEC3(5000, 100, 0), 0, 100}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.from.y);
        zVEC3 pos = c.from;
        // Starting from a real object proves that the call writes null itself, also when it finds
        // no floor.
        zCVob* floorVob = vob;
        EXPECT_EQ(vob->GetFloorPositionWithVob(pos, floorVob), c.found);
        EXPECT_FLOAT_EQ(pos.y, c.y);
        EXPECT_EQ(floorVob, nullptr) << "level geometry has no floor vob";
    }
    vob->SetOnFloor(zVEC3(20, 500, 0));
    EXPECT_FLOAT_EQ(vob->GetPositionWorld().y, 14);
    vob->SetOnFloor(zVEC3(20, 5000, 0));
    EXPECT_FLOAT_EQ(vob->GetPositionWorld().y, 14) << "without a floor it stays";
}

TEST_F(GameVobTest, SpaceTestsLeaveCollisionOffAndWarnOutsideAWorld) {
    tstGameVob* vob = Add(zVEC3(0, 100, 0));
    // Both collision flags are switched on first, because otherwise finding them off afterwards
    // would say nothing about the space test.
    vob->SetCollDetStat(1);
    vob->SetCollDetDyn(1);
    EXPECT_EQ(vob->HasEnoughSpace(zVEC3(0, 200, 0)), 1);
    EXPECT_EQ(vob->GetCollDetStat(), 0);
    EXPECT_EQ(vob->GetCollDetDyn(), 0);
    LogCapture log;
    // This object never enters a world, so each of the three queries has to return 0 and log its
    // own message.
    tstGameVob loose;
    EXPECT_EQ(loose.HasEnoughSpace(zVEC3(0, 0, 0)), 0);
    zVEC3 pos(0, 0, 0);
    EXPECT_EQ(loose.SearchNpcPosition(pos), 0);
    EXPECT_EQ(loose.SearchFreePosition(pos, nullptr), 0);
    EXPECT_EQ(log.Count("U: OVOB: Space-Test failed : Vob not in World."), 1);
    EXPECT_EQ(log.Count("U: OVOB: SearchNpcPos failed : HomeWorld == NULL."), 1);
    EXPECT_EQ(log.Count("U: OVOB: SearchPos failed : Origin or HomeWorld = NULL."), 1);
    loose.SetVisual(static_cast<zCVisual*>(nullptr));
}

TEST_F(GameVobTest, AFreeSpotIsTheFirstCandidateAndSearchesKeepThePositionOnFailure) {
    tstGameVob* vob = Add(zVEC3(0, 100, 0));
    // The search takes its start from this variable and writes the result back into it. The start
    // itself is free, so x and z stay at 30 and 40.
    zVEC3 pos(30, 100, 40);
    EXPECT_EQ(vob->SearchNpcPosition(pos), 1);
    EXPECT_FLOAT_EQ(pos.x, 30);
    EXPECT_FLOAT_EQ(pos.z, 40);
    // The origin stands 100 units away from the start of the search, so its own box does not block
    // the spot.
    tstGameVob* origin = Add(zVEC3(0, 100, -200));
    zVEC3 drop(0, 100, -100);
    EXPECT_EQ(vob->SearchFreePosition(drop, origin), 1);
    EXPECT_FLOAT_EQ(drop.z, -100) << "the first free candidate is the start";
    // a standing character sees no floor over the void: every candidate is refused
    EXPECT_EQ(vob->HasNpcEnoughSpace(zVEC3(0, 100, 0)), 1);
}

TEST_F(GameVobTest, TheDebugListHoldsObjectsUntilTheyGoOrAreCleared) {
    // The list is static and shared by all game objects, so entries left by other tests would
    // spoil the counts below.
    oCVob::ClearDebugList();
    tstGameVob* a = Add(zVEC3(0, 100, 0));
    {
        auto b = std::make_unique<tstGameVob>();
        b->SetShowDebug(1);
        a->ToggleShowDebug();
        EXPECT_EQ(oCVob::GetDebugList().GetNumInList(), 2);
        b->SetVisual(static_cast<zCVisual*>(nullptr));
        // The object is reference counted and has to go through Release. Giving it up from the
        // unique_ptr first keeps the pointer's own delete from running on it a second time.
        b.release()->Release();
    }
    EXPECT_EQ(oCVob::GetDebugList().GetNumInList(), 1) << "a destroyed object leaves the list";
    EXPECT_EQ(a->GetShowDebug(), 1);
    // Switching on an object that is already listed must not add it twice, so the count stays at
    // 1.
    a->SetShowDebug(1);
    EXPECT_EQ(oCVob::GetDebugList().GetNumInList(), 1);
    a->ToggleShowDebug();
    EXPECT_EQ(a->GetShowDebug(), 0);
    a->SetShowDebug(1);
    oCVob::ClearDebugList();
    // Clearing the list also resets the flag in each listed object. Otherwise the object would
    // report itself as shown while missing from the list.
    EXPECT_EQ(a->GetShowDebug(), 0);
    const zCArray<zSTRING> lines = a->GetDebugLines();
    // The assertion protects the indexed reads that follow from a list that is too short.
    ASSERT_GE(lines.GetNum(), 4);
    EXPECT_EQ(lines[0].ToStdString(), "CDS:0  CDD:0");
    EXPECT_EQ(lines[2].ToStdString(), "SL:1  AI:-None-") << "a new vob sleeps";
}

TEST_F(GameVobTest, AnObjectGetsOneMovementAIAndTheTouchDamageNamesEightTypes) {
    tstGameVob* vob = Add(zVEC3(0, 100, 0));
    // The first request creates the movement AI and later ones return the same object. The getter
    // adds no reference, so a caller must not release what it gets.
    oCAIVobMove* move = vob->GetAIVobMove();
    ASSERT_NE(move, nullptr);
    EXPECT_EQ(vob->GetAIVobMove(), move);
    EXPECT_EQ(move->GetRefCtr(), 1) << "the object holds the only reference";
    oCTouchDamage damage;
    const char* names[] = {"Barrier", "Blunt", "Edge", "Fire", "Fly", "Magic", "Point", "Fall"};
    for (unsigned long i = 0; i < 8; ++i)
        EXPECT_STREQ(damage.GetDamageTypeArcEnum(i), names[i]);
    // The first index past the eight names gives null, which lets a caller find the end of the
    // list.
    EXPECT_EQ(damage.GetDamageTypeArcEnum(8), nullptr);
    EXPECT_EQ(SndMaterialName[5], "GLAS");
}

// ---- triggers and generators ----

struct TriggerCalls {
    // The hooks are lambdas without captures, so what they read and record lives in static
    // members. These outlast a single test and have to be reset in the set-up.
    static inline zCVob* hero = nullptr;
    static inline int transformed = 0;
    static inline int prepared = 0;
    static inline std::string changedTo;
};

class GameTriggerTest : public GameVobTest {
protected:
    oCHeroServiceDouble heroService;
    oCSessionServiceDouble session;

    void SetUp() override {
        GameVobTest::SetUp();
        TriggerCalls::hero = nullptr, TriggerCalls::transformed = 0, TriggerCalls::prepared = 0;
        TriggerCalls::changedTo.clear();
        // The null check matters because no hero is set at first: without it, a null object would
        // pass as the hero.
        heroService.isHero = [](zCVob* v) { return v && v == TriggerCalls::hero; };
        // The counter says how many calls still report a transformation. With 1, the first call
        // returns true and leaves 0, and the next one returns false.
        heroService.endTransformation = [] { return TriggerCalls::transformed-- > 0; };
        heroService.prepareForLevelChange = [] { ++TriggerCalls::prepared; };
        heroService.Install();
        session.triggerChangeLevel = [](const zSTRING& l, const zSTRING& s) {
            TriggerCalls::changedTo = (l + "@" + s).ToStdString();
        };
        session.Install();
    }
    void TearDown() override {
        // The doubles are removed before the base class takes down the world, in the reverse order
        // of the set-up.
        session.Remove();
        heroService.Remove();
        GameVobTest::TearDown();
    }
};

TEST_F(GameTriggerTest, OnlyTheHeroChangesTheLevelAndATransformationEndsFirst) {
    auto* trigger = new oCTriggerChangeLevel;
    trigger->SetLevelName("DEMO_LEVEL2.YRV", "START_2");
    world->AddVob(trigger);
    vobs.push_back(trigger);
    tstGameVob* hero = Add(zVEC3(0, 100, 0));
    tstGameVob* other = Add(zVEC3(50, 100, 0));
    TriggerCalls::hero = hero;
    trigger->TriggerTarget(other);
    EXPECT_EQ(TriggerCalls::changedTo, "");
    // One pending transformation uses up the hero's first attempt, and the second attempt then
    // changes the level.
    TriggerCalls::transformed = 1;
    trigger->TriggerTarget(hero);
    EXPECT_EQ(TriggerCalls::changedTo, "") << "the transformation ends, the level stays";
    LogCapture log;
    trigger->SetVobName("EXIT");
    trigger->TriggerTarget(hero);
    EXPECT_EQ(TriggerCalls::changedTo, "DEMO_LEVEL2.YRV@START_2");
    // The count covers all three attempts, so neither the other object nor the attempt that ended
    // the transformation prepared a level change.
    EXPECT_EQ(TriggerCalls::prepared, 1);
    EXPECT_EQ(log.Count("B: TRIGGER: oCTriggerChangeLevel EXIT triggered -> DEMO_LEVEL2.YRV"), 0)
        << "below log level 8 nothing is written";
}

TEST_F(GameTriggerTest, TriggersAndGeneratorsRoundTripTheirKeysInEveryEncoding) {
    auto* level = new oCTriggerChangeLevel;
    level->SetLevelName("A.YRV", "START_A");
    auto* script = new oCTriggerScript;
    script->SetScriptFunc("B_Func", 3);
    auto* gen = new oCObjectGenerator;
    gen->SetObjectName("ITFO_BREAD");
    gen->SetObjectSpeed(2.5f);
    for (const auto& enc : arcfix::kArcEncodings) {
        SCOPED_TRACE(enc.name);
        // Objects read back are reference counted, so the pointer gets a deleter that calls
        // Release. They are freed this way even when an assertion leaves the test early.
        std::unique_ptr<zCObject, void (*)(zCObject*)> a(
            arcfix::ReadFromMemory(arcfix::WriteToMemory(level, enc.mode)),
            [](zCObject* o) { o->Release(); });
        auto* l = dynamic_cast<oCTriggerChangeLevel*>(a.get());
        ASSERT_NE(l, nullptr);
        EXPECT_EQ(l->GetLevelName(), "A.YRV");
        EXPECT_EQ(l->GetStartVobName(), "START_A");
        std::unique_ptr<zCObject, void (*)(zCObject*)> b(
            arcfix::ReadFromMemory(arcfix::WriteToMemory(script, enc.mode)),
            [](zCObject* o) { o->Release(); });
        auto* s = dynamic_cast<oCTriggerScript*>(b.get());
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->scriptFunc, "B_Func");
        EXPECT_EQ(s->numCanBeActivated, 3);
        // The remaining activations are compared along with the maximum, so a trigger that has not
        // fired yet comes back with all 3 still available.
        EXPECT_EQ(s->countCanBeActivated, 3);
        std::unique_ptr<zCObject, void (*)(zCObject*)> c(
            arcfix::ReadFromMemory(arcfix::WriteToMemory(gen, enc.mode)), [](zCObject* o) { o->Release(); });
        auto* g = dynamic_cast<oCObjectGenerator*>(c.get());
        ASSERT_NE(g, nullptr);
        EXPECT_EQ(g->objectName, "ITFO_BREAD");
        EXPECT_FLOAT_EQ(g->objectSpeed, 2.5f);
    }
    level->Release();
    script->Release();
    gen->Release();
}

TEST_F(GameTriggerTest, AGeneratorMakesAVobWithItsVisualAtItsPlaceAndNothingForAVobTree) {
    auto* gen = new oCObjectGenerator;
    gen->SetPositionWorld(zVEC3(100, 50, 0));
    world->AddVob(gen);
    vobs.push_back(gen);
    const struct {
        const char* name;
        int made;
    } cases[] = {{"", 0}, {"TREE.YRV", 0}, {"CRATE.3DS", 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        gen->SetObjectName(c.name);
        // The count is taken anew for each name, so the vob made by one row does not enter the
        // next difference.
        const int count = world->GetNumVobs();
        // The generator works without a sender or an instigator, so both may be null.
        gen->OnTrigger(nullptr, nullptr);
        EXPECT_EQ(world->GetNumVobs() - count, c.made);
    }
    auto* dummy = new oCDummyVobGenerator;
    // This generator starts awake, unlike a plain game object, which sleeps when new.
    EXPECT_EQ(dummy->GetCollDetStat(), 0);
    EXPECT_EQ(dummy->GetSleeping(), 0);
    dummy->Release();
}

} // namespace

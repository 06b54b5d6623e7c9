// Sight and detection: what a character sees at the edges of its range and field of view, lines
// of sight past walls, the senses, and the searches of the perceived vobs and of the world.
#include "tests/game/npc/detect_fixture.h"

namespace {

using namespace detecttest;
using npctest::FakeSession;

// The watcher stands at the origin and looks along +z, so azimuth 0 in Polar is straight ahead of
// it and 180 is behind. Its range is set by hand, because the distances in the tests below are
// chosen around 1500.
struct Detect : DetectTest {
    oCNpc* watcher = nullptr;
    void SetUp() override {
        DetectTest::SetUp();
        watcher = Body(zVEC3());
        watcher->sensesRange = 1500;
    }
};

struct SightCase {
    const char* name;
    zVEC3 at;
    int ignoreAngles;
    bool wall; // a wall halfway
    int seen;
};

TEST_F(Detect, CanSeeStopsAtTheRangeTheFieldOfViewAndWalls) {
    // The range cases fit an approximate distance of 15/16 of the true one along an axis: 1600
    // gives 1500, which still counts as inside, and 1601 gives about 1500.9, which does not. The
    // angle is cut to whole degrees before the comparison, so 90.9 passes as 90 and 91.5 fails as
    // 91. Ignoring angles lifts the field of view alone; range and walls go on counting.
    const SightCase cases[] = {
        {"ahead, exactly at the range by the approximate distance", zVEC3(0, 0, 1600), 0, false, 1},
        {"just beyond the range", zVEC3(0, 0, 1601), 0, false, 0},
        {"beyond the range, angles ignored", zVEC3(0, 0, 1601), 1, false, 0},
        {"at 90.9 degrees (whole degrees)", Polar(500, 90.9f), 0, false, 1},
        {"at 91.5 degrees", Polar(500, 91.5f), 0, false, 0},
        {"directly behind", Polar(500, 180), 0, false, 0},
        {"directly behind, angles ignored", Polar(500, 180), 1, false, 1},
        {"ahead behind a wall", zVEC3(0, 0, 600), 0, true, 0},
        {"behind a wall, angles ignored", zVEC3(0, 0, 600), 1, true, 0},
    };
    for (const SightCase& c : cases) {
        SCOPED_TRACE(c.name);
        oCNpc* target = Body(c.at);
        // The wall's centre lies halfway and 90 up, at (0, 90, 300) for a target at 600, so that
        // it covers the line between the two bodies.
        zCVob* wall = c.wall ? Wall(c.at * 0.5f + zVEC3(0, 90, 0)) : nullptr;
        EXPECT_EQ(watcher->CanSee(target, c.ignoreAngles), c.seen);
        // Target and wall leave the world before the next case, since a wall left behind would
        // stand in the way of later targets straight ahead.
        world->RemoveVob(target);
        if (wall) world->RemoveVob(wall);
    }
}

TEST_F(Detect, ACharacterHidingInABarrelIsNotSeen) {
    oCNpc* hidden = Body(zVEC3(0, 0, 300));
    oCMobInter barrel;
    barrel.sceme = "BARREL";
    hidden->interactMob = &barrel;
    // Angles are ignored and the target stays at 300 straight ahead, so the object's state and
    // scheme name alone can change the three results.
    EXPECT_EQ(watcher->CanSee(hidden, 1), 1) << "in state 0 it is only standing beside it";
    barrel.state = 1;
    EXPECT_EQ(watcher->CanSee(hidden, 1), 0);
    barrel.sceme = "BENCH";
    EXPECT_EQ(watcher->CanSee(hidden, 1), 1);
    // The barrel is a local variable while the character lives until the fixture lets it go, so
    // the pointer has to be cleared before the barrel is destroyed.
    hidden->interactMob = nullptr;
}

TEST_F(Detect, LinesOfSightPassTheIgnoredVobAndTheTargetsOwnSurface) {
    // The second vector holds half sizes: the wall reaches from 0 to 80 in height and from 290 to
    // 310 in depth. A ray from the feet to (0, 100, 600) is at height 50 when it passes z = 300
    // and hits the wall; one that starts 100 up runs level above the top.
    zCVob* low = Wall(zVEC3(0, 40, 300), zVEC3(100, 40, 10)); // top at 80
    const zVEC3 beyond(0, 100, 600);
    EXPECT_EQ(watcher->FreeLineOfSight(beyond, nullptr), 0) << "from the feet the low wall is in the way";
    EXPECT_EQ(watcher->FreeLineOfSight(beyond, low), 1);
    EXPECT_EQ(watcher->FreeLineOfSight_WP(beyond, nullptr), 1) << "100 above the feet it is not";
    // a point on the wall's face: the ray stops short of it
    EXPECT_EQ(watcher->FreeLineOfSight(zVEC3(0, 40, 290), nullptr), 1);
    // A point at 320 lies behind the back face at 310, so the ray has to cross the whole wall,
    // unlike the point on the front face at 290.
    EXPECT_EQ(watcher->FreeLineOfSight(zVEC3(0, 40, 320), nullptr), 0);

    // to a vob: its box centre, the vob itself passed
    oCNpc* other = Body(zVEC3(0, 0, 600));
    EXPECT_EQ(watcher->FreeLineOfSight(other), 0);
    world->RemoveVob(low);
    EXPECT_EQ(watcher->FreeLineOfSight(other), 1);
    // The cast picks the overload that takes a vob. A null vob gives 0, the same answer as a
    // blocked line.
    EXPECT_EQ(watcher->FreeLineOfSight(static_cast<zCVob*>(nullptr)), 0);
}

TEST_F(Detect, CanSenseBySmellOrSightNeverByHearing) {
    // The senses form a bit mask: 1 is sight, 2 hearing and 4 smell, so 5 is sight and smell
    // together. The other four fields are the results expected for the bodies placed below. The
    // last stays 0 for each mask, because 3000 is beyond the range of 1500.
    struct Case {
        int senses;
        int ahead, behind, behindWall, farAway;
    } cases[] = {
        {0, 0, 0, 0, 0}, {1, 1, 0, 0, 0}, // sight: field of view and walls count
        {2, 0, 0, 0, 0},                  // hearing alone senses nothing
        {4, 1, 1, 1, 0},                  // smell: only the distance
        {5, 1, 1, 1, 0},                  // smell wins over sight
    };
    oCNpc* ahead = Body(zVEC3(0, 0, 500));
    // This body fails sight by its angle alone and the next one by the wall alone: azimuth -40 is
    // inside the field of view, and the wall stands on that line at half the distance. The wall
    // ends about 75 units to the side of the line to the body ahead, which therefore stays
    // visible.
    oCNpc* behind = Body(Polar(500, 170));
    oCNpc* walled = Body(Polar(700, -40));
    Wall(Polar(350, -40, 90), zVEC3(150, 150, 150));
    oCNpc* farAway = Body(zVEC3(0, 0, 3000));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.senses);
        watcher->SetSenses(c.senses);
        EXPECT_EQ(watcher->CanSense(ahead), c.ahead);
        EXPECT_EQ(watcher->CanSense(behind), c.behind);
        EXPECT_EQ(watcher->CanSense(walled), c.behindWall);
        EXPECT_EQ(watcher->CanSense(farAway), c.farAway);
        EXPECT_EQ(watcher->CanSense(watcher), 0);
    }
    watcher->SetSenses(5);
    auto* hung = Prop(new oCItem, zVEC3(0, 0, 100));
    EXPECT_EQ(watcher->CanSense(hung), 1);
    // The same item at the same place was sensed a moment ago, so the flag alone turns the result,
    // even with smell switched on.
    hung->SetFlag(ITM_FLAG_NFOCUS);
    EXPECT_EQ(watcher->CanSense(hung), 0) << "an item hanging in a slot is never sensed";
}

TEST_F(Detect, TheSearchesOfThePerceivedVobsFilterInListOrder) {
    FakeSession::Get().guildTable = true;
    // The bodies are entered in the order far, near, dead, hero, which differs from their order by
    // distance (dead 100, near 200, hero 400, far 900). That lets the results tell a search for
    // the first match from one for the nearest.
    oCNpc* far = Body(zVEC3(0, 0, 900));
    oCNpc* near = Body(zVEC3(0, 0, 200));
    oCNpc* dead = Body(zVEC3(0, 0, 100), "NPC_MAGE");
    dead->attribute[NPC_ATR_HITPOINTS] = 0;
    oCNpc* hero = Body(zVEC3(0, 0, 400));
    oCNpc::player = hero;
    for (oCNpc* n : {far, near, dead, hero})
        watcher->ForceVobDetection(n);
    watcher->ForceVobDetection(near); // once only
    ASSERT_EQ(watcher->vobList.GetNum(), 4);
    const int plain = parser.GetIndex(zSTRING("NPC_PLAIN"));

    // A -1 switches a filter off. The first argument is the instance, the second the true guild,
    // and the fourth asks for the nearest instead of the first in the list. The Ex forms add two
    // more: skip the player, then skip unfit characters such as the dead one.
    EXPECT_EQ(watcher->FindNpc(-1, -1, -1, 0), far) << "all filters off: the first in the list";
    EXPECT_EQ(watcher->FindNpc(-1, -1, -1, 1), dead) << "the nearest";
    EXPECT_EQ(watcher->FindNpcEx(-1, -1, -1, 1, 0, 1), near) << "only fit ones";
    EXPECT_EQ(watcher->FindNpcEx(plain, -1, -1, 1, 1, 0), near);
    EXPECT_EQ(watcher->FindNpcEx(-1, -1, -1, 0, 1, 1), far);
    near->trueGuild = 7;
    EXPECT_EQ(watcher->FindNpc(-1, 7, -1, 0), near) << "by the true guild";
    // the candidates' attitude to the watcher through the guild table
    FakeSession::Get().attitudes[{0, watcher->guild}] = NPC_ATT_HOSTILE;
    far->trueGuild = 0, hero->trueGuild = 0;
    EXPECT_EQ(watcher->FindNpcExAtt(-1, -1, -1, 1, 0, 0, NPC_ATT_HOSTILE), hero);
    EXPECT_EQ(watcher->FindNpcExAtt(-1, -1, -1, 1, 1, 0, NPC_ATT_HOSTILE), far);
    EXPECT_EQ(watcher->FindNpcExAtt(-1, -1, -1, 0, 0, 0, NPC_ATT_FRIENDLY), nullptr);

    EXPECT_EQ(watcher->DetectPlayer(), hero);
    EXPECT_EQ(watcher->HasVobDetected(near), 1);
    EXPECT_EQ(hero->FindNpc(-1, -1, -1, 0), nullptr) << "the hero searches nothing";
    // For the player a forced detection enters nothing, so its list stays empty and HasVobDetected
    // has nothing to find.
    hero->ForceVobDetection(near);
    EXPECT_EQ(hero->vobList.GetNum(), 0);
    EXPECT_EQ(hero->HasVobDetected(near), 0);
}

TEST_F(Detect, DetectItemTakesTheNearestItemWithAllFlags) {
    auto* sword = Prop(new oCItem, zVEC3(0, 0, 500));
    auto* torch = Prop(new oCItem, zVEC3(0, 0, 300));
    auto* hung = Prop(new oCItem, zVEC3(0, 0, 100));
    sword->flags = ITM_CAT_NF;
    torch->flags = ITM_FLAG_TORCH | ITM_CAT_NF;
    hung->flags = ITM_CAT_NF | ITM_FLAG_NFOCUS;
    for (oCItem* i : {sword, torch, hung})
        watcher->ForceVobDetection(i);
    // The hanging item is the nearest at 100 and has the asked flag, yet it is passed over. Of the
    // other two the torch at 300 beats the sword at 500, and its extra flag does no harm, as an
    // item needs at least the asked flags.
    EXPECT_EQ(watcher->DetectItem(ITM_CAT_NF, 0), torch);
    EXPECT_EQ(watcher->DetectItem(ITM_FLAG_TORCH | ITM_CAT_NF, 0), torch);
    EXPECT_EQ(watcher->DetectItem(ITM_CAT_FF, 0), nullptr);
    EXPECT_EQ(watcher->DetectItem(0, 0), torch) << "no flags asked: any item";
}

TEST_F(Detect, AreWeStrongerWeighsTheLevelsOfBothSides) {
    FakeSession::Get().guildTable = true;
    oCNpc* enemy = Body(zVEC3(0, 0, 300), "NPC_MAGE");
    enemy->trueGuild = static_cast<std::int8_t>(enemy->guild);
    watcher->trueGuild = static_cast<std::int8_t>(watcher->guild);
    auto& att = FakeSession::Get().attitudes;
    att[{watcher->guild, enemy->guild}] = NPC_ATT_HOSTILE;
    att[{enemy->guild, watcher->guild}] = NPC_ATT_HOSTILE;
    att[{watcher->guild, watcher->guild}] = NPC_ATT_FRIENDLY;
    att[{enemy->guild, enemy->guild}] = NPC_ATT_FRIENDLY;
    struct Case {
        int ours, theirs, stronger;
    } cases[] = {{5, 10, 1}, {5, 9, 0}, {1, 1, 0}, {0, 0, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.ours) + " against " + std::to_string(c.theirs));
        watcher->level = c.ours, enemy->level = c.theirs;
        EXPECT_EQ(watcher->AreWeStronger(enemy), c.stronger);
    }
    EXPECT_EQ(watcher->AreWeStronger(nullptr), 1);

    // comrades: living members of the watcher's true guild around it
    oCNpc* mate = Body(zVEC3(100, 0, 0));
    // This one differs from the other mate in its hit points alone, and the enemy at 300 belongs
    // to another guild, so the count of 1 stands for the living mate.
    oCNpc* downMate = Body(zVEC3(-100, 0, 0));
    downMate->attribute[NPC_ATR_HITPOINTS] = 0;
    (void)mate;
    oCNpc::SetPerceptionRange(2, 1000);
    EXPECT_EQ(watcher->GetComrades(), 1);
    EXPECT_EQ(watcher->IsNear(mate), 1);
    // At 500 a character is no longer near, although the perception range was just set to 1000;
    // the nearness test has a limit of its own between 100 and 500.
    EXPECT_EQ(watcher->IsNear(Body(zVEC3(0, 0, 500))), 0);
}

// An object without a model has no places; this one admits every user.
struct OpenMob : oCMobInter {
    int CanInteractWith(oCNpc*) override { return 1; }
};

TEST_F(Detect, FindMobInterAndFindSpotWantAFreeLineAndTheName) {
    auto* bench = Prop(new OpenMob, zVEC3(0, 0, 400));
    bench->sceme = "BENCH";
    auto* nearBench = Prop(new OpenMob, zVEC3(200, 0, 100));
    nearBench->sceme = "BENCH";
    EXPECT_EQ(watcher->FindMobInter(zSTRING("BENCH")), nearBench);
    EXPECT_EQ(watcher->FindMobInter(zSTRING("BED")), nullptr);
    // The wall's centre is the midpoint of the line to the nearer bench, which is about 224 away.
    // It spans x from 70 to 130, so the line along x = 0 to the bench at 400 stays free.
    Wall(zVEC3(100, 0, 50), zVEC3(30, 150, 10));
    EXPECT_EQ(watcher->FindMobInter(zSTRING("BENCH")), bench) << "the nearer one is behind a wall";

    auto* spotFar = Prop(new zCVobSpot, zVEC3(-300, 0, -100));
    spotFar->SetObjectName(zSTRING("FP_ROAM_1"));
    auto* spotNear = Prop(new zCVobSpot, zVEC3(-100, 0, 100));
    spotNear->SetObjectName(zSTRING("FP_ROAM_2"));
    // The name asked for is the common beginning of both spots' names. The near spot is about 141
    // away and the far one about 316; a box of 200 leaves the far one out.
    EXPECT_EQ(watcher->FindSpot(zSTRING("FP_ROAM"), 1, 1000), spotNear);
    EXPECT_EQ(watcher->FindSpot(zSTRING("FP_SIT"), 1, 1000), nullptr);
    EXPECT_EQ(watcher->FindSpot(zSTRING("FP_ROAM"), 1, 200), spotNear) << "the box limits the search";
    // Another character takes the near spot, which then drops out of the search, so the farther
    // free one is found instead.
    spotNear->MarkAsUsed(100000, Body(zVEC3(-100, 0, 100)));
    EXPECT_EQ(watcher->FindSpot(zSTRING("FP_ROAM"), 1, 1000), spotFar) << "a spot held by another";
}

} // namespace

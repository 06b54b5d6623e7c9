// Focus search: ranking by the focus mode, the collection interval, the hero's target lock,
// switching left and right, the unconscious fall-back in melee and the fight-target helpers.
#include "tests/game/npc/detect_fixture.h"

namespace {

using namespace detecttest;

// normal: characters first, then items and objects close by; melee: characters only;
// ranged: characters far off in a narrow cone.
const ModeSpec kNormal{1000, 45, 1, 300, 45, 0, 300, 45, 0};
// The numbers are three groups of range, angle window and priority, for characters, items and
// objects in that order. A higher priority wins, so in the normal mode characters with 1 come
// before the others with 0, and -1 shuts a kind out.
const ModeSpec kMelee{500, 60, 1, 0, 0, -1, 1000, 30, -1};
// The object group is the same as in melee. An object with the focus override is nevertheless
// taken in ranged combat and not in melee, so the fight mode must be set along with these numbers.
const ModeSpec kRanged{3000, 30, 1, 0, 0, -1, 1000, 30, -1};

struct Focus : DetectTest {
    oCNpc* hero = nullptr;
    void SetUp() override {
        DetectTest::SetUp();
        hero = Body(zVEC3());
        oCNpc::player = hero;
        FillMode(mode, kNormal);
    }
    // The 1 forces the collection, so a test gets its result at once and need not run the interval
    // timer down.
    void Collect() { hero->CollectFocusVob(1); }
};

struct Candidate {
    char kind; // 'n' character, 'i' item, 'm' interactive object, 'd' destroyed object,
               // 'o' object with focus override, 'x' dead character
    float distance, azimuth;
};

struct RankCase {
    const char* name;
    const ModeSpec* spec;
    int fightMode;
    std::vector<Candidate> candidates;
    // The index also applies to the vobs placed for the case, because they are stored in the order
    // of the candidates.
    int expected; // index into candidates, -1 none
};

TEST_F(Focus, TheFocusModeRanksTheCandidates) {
    // Priority counts first, then the angle, and the distance serves as a limit: a character at
    // 800 and 10 degrees off beats one at 400 and 20 degrees off. Angles are compared in whole
    // degrees, so 45.9 still fits a window of 45. A dead character is held to the object's range
    // of 300, which is why it stands at 250.
    const RankCase cases[] = {
        {"a character outranks a nearer item straight ahead",
         &kNormal,
         0,
         {{'i', 200, 0}, {'n', 500, 20}},
         1},
        {"of two characters the one nearer to straight ahead",
         &kNormal,
         0,
         {{'n', 400, 20}, {'n', 800, -10}},
         1},
        {"45.9 degrees lies in a window of 45 (whole degrees)", &kNormal, 0, {{'n', 400, 45.9f}}, 0},
        {"an item within its range", &kNormal, 0, {{'i', 200, 0}}, 0},
        {"an item beyond its range", &kNormal, 0, {{'i', 400, 0}}, -1},
        {"outside the angle window", &kNormal, 0, {{'n', 400, 50}}, -1},
        {"a dead character ranks as an object", &kNormal, 0, {{'x', 250, 0}, {'m', 250, 5}}, 0},
        {"melee: only characters, within reach", &kMelee, 3, {{'i', 100, 0}, {'n', 450, 30}}, 1},
        {"melee: a character too far", &kMelee, 3, {{'n', 600, 0}}, -1},
        {"melee: the dead are no candidates", &kMelee, 3, {{'x', 200, 0}}, -1},
        {"ranged: far off in the cone", &kRanged, 5, {{'n', 2500, 10}, {'n', 2000, 40}}, 0},
        {"ranged: an object with the override", &kRanged, 5, {{'o', 500, 0}}, 0},
        {"ranged: a destroyed object never", &kRanged, 5, {{'d', 500, 0}}, -1},
        {"melee: the override does not count", &kMelee, 3, {{'o', 300, 0}}, -1},
    };
    for (const RankCase& c : cases) {
        SCOPED_TRACE(c.name);
        FillMode(mode, *c.spec);
        hero->fightMode = c.fightMode;
        std::vector<zCVob*> placed;
        for (const Candidate& k : c.candidates) {
            const zVEC3 at = Polar(k.distance, k.azimuth);
            zCVob* v = nullptr;
            if (k.kind == 'n' || k.kind == 'x') {
                oCNpc* npc = Body(at);
                if (k.kind == 'x') npc->attribute[NPC_ATR_HITPOINTS] = 0;
                v = npc;
            } else if (k.kind == 'i') {
                v = Prop(new oCItem, at);
            } else {
                auto* mob = Prop(new oCMOB, at);
                mob->isDestroyed = k.kind == 'd';
                // The destroyed object gets the override as well, so its case shows that being
                // destroyed outweighs the override.
                mob->focusOverride = k.kind == 'o' || k.kind == 'd';
                v = mob;
            }
            placed.push_back(v);
        }
        Collect();
        EXPECT_EQ(hero->GetFocusVob(), c.expected < 0 ? nullptr : placed[c.expected]);
        // A dead character can get the focus as an object but does not become the enemy, so the
        // kind 'x' expects null here.
        const bool enemyExpected = c.expected >= 0 && c.candidates[c.expected].kind == 'n';
        EXPECT_EQ(hero->enemy, enemyExpected ? placed[c.expected] : nullptr)
            << "a focused character is the enemy";
        // Focus, enemy and perceived vobs are emptied before the bodies go, so that nothing from
        // this case is held or ranked in the next one.
        hero->ClearFocusVob();
        hero->SetEnemy(nullptr);
        hero->ClearVobList();
        for (zCVob* v : placed)
            world->RemoveVob(v);
    }
}

TEST_F(Focus, WallsAndTheHeroesHandsKeepVobsOutOfFocus) {
    oCNpc* behindWall = Body(zVEC3(0, 0, 600));
    Wall(zVEC3(0, 90, 300));
    Collect();
    EXPECT_EQ(hero->GetFocusVob(), nullptr);
    // The character goes but the wall stays at 300. The items that follow lie at a depth of 100 in
    // front of it, so it cannot be what keeps them out of focus.
    world->RemoveVob(behindWall);

    auto* held = Prop(new oCItem, zVEC3(0, 0, 100));
    hero->SetRightHand(held);
    ASSERT_EQ(hero->GetRightHand(), held);
    Collect();
    EXPECT_EQ(hero->GetFocusVob(), nullptr) << "the item in the hand";
    // The item is about 27 degrees off and well within 300, so it would qualify if it did not have
    // the flag.
    auto* hung = Prop(new oCItem, zVEC3(50, 0, 100));
    hung->SetFlag(ITM_FLAG_NFOCUS);
    Collect();
    EXPECT_EQ(hero->GetFocusVob(), nullptr) << "an item that hangs in a slot";
}

TEST_F(Focus, TheCollectionWaitsForItsIntervalUnlessForced) {
    oCNpc* target = Body(zVEC3(0, 0, 300));
    ztimer.frameTimeFloat = 100;
    struct Step {
        int fightMode;
        int calls; // unforced calls from a zero timer until the focus is found
    } steps[] = {{0, 4}, {3, 2}};
    for (const Step& s : steps) {
        SCOPED_TRACE(s.fightMode);
        FillMode(mode, s.fightMode ? kMelee : kNormal);
        hero->fightMode = s.fightMode;
        hero->ClearFocusVob();
        hero->focusCollectTimer = 0;
        int calls = 0;
        // Each call adds a frame of 100 ms. Starting from 0, the focus is found with the fourth
        // call outside a fight and with the second in melee. The limit of 10 ends the loop if no
        // focus ever comes.
        while (!hero->GetFocusVob() && calls < 10) {
            hero->CollectFocusVob(0);
            ++calls;
        }
        EXPECT_EQ(calls, s.calls);
        EXPECT_EQ(hero->GetFocusVob(), target);
    }
    hero->ClearFocusVob();
    const float timer = hero->focusCollectTimer;
    Collect();
    EXPECT_EQ(hero->GetFocusVob(), target);
    EXPECT_EQ(hero->focusCollectTimer, timer) << "a forced collection leaves the timer";
}

TEST_F(Focus, TheTargetLockHoldsALivingFocusWithinTwentyMetres) {
    FillMode(mode, kRanged);
    hero->fightMode = NPC_WEAPON_BOW;
    struct Case {
        const char* name;
        float distance;
        bool dead;
        bool kept;
    } cases[] = {
        {"19 m", 1900, false, true}, {"21 m", 2100, false, false}, {"dead at 10 m", 1000, true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The locked target is 25 degrees off, inside the cone of 30 but worse placed than the
        // other one straight ahead. Any normal ranking would choose the other, so keeping the
        // focus proves the lock.
        oCNpc* locked = Body(Polar(c.distance, 25));
        oCNpc* better = Body(zVEC3(0, 0, 800));
        hero->SetFocusVob(locked);
        if (c.dead) locked->attribute[NPC_ATR_HITPOINTS] = 0;
        // The lock is shared by all characters and falls to 0 when it is given up, so each case
        // has to set it anew.
        oCNpc::s_bTargetLocked = 1;
        Collect();
        EXPECT_EQ(hero->GetFocusVob(), c.kept ? static_cast<zCVob*>(locked) : better);
        EXPECT_EQ(oCNpc::s_bTargetLocked, c.kept ? 1 : 0);
        hero->ClearFocusVob();
        hero->SetEnemy(nullptr);
        hero->ClearVobList();
        world->RemoveVob(locked);
        world->RemoveVob(better);
    }
}

TEST_F(Focus, ToggleMovesToTheNearestCandidateOnThatSide) {
    oCNpc* left = Body(Polar(400, -30));
    oCNpc* mid = Body(Polar(400, 0));
    oCNpc* right = Body(Polar(400, 30));
    oCNpc* farRight = Body(Polar(400, 40));
    // The four bodies are equally far away, so the angle alone orders them. With no candidate left
    // on the asked side the focus stays where it is, as for the leftmost and the rightmost one.
    struct Case {
        oCNpc* from;
        int toLeft;
        oCNpc* to;
    } cases[] = {
        {mid, 1, left}, {mid, 0, right}, {right, 0, farRight}, {left, 1, left}, {farRight, 0, farRight}};
    for (const Case& c : cases) {
        hero->SetFocusVob(c.from);
        // No collection runs before this call; the toggle has to gather its candidates itself.
        hero->ToggleFocusVob(c.toLeft);
        EXPECT_EQ(hero->GetFocusVob(), c.to);
    }
}

TEST_F(Focus, InMeleeTheUnconsciousAreTheFallBack) {
    FillMode(mode, kMelee);
    hero->fightMode = NPC_WEAPON_1HS;
    hero->SetFightRangeBase(100);
    // Both lie 20 degrees off, one to each side, so the distance decides between them: 150 against
    // 400.
    oCNpc* downNear = Body(Polar(150, 20));
    oCNpc* downFar = Body(Polar(400, -20));
    MakeUnconscious(downNear);
    MakeUnconscious(downFar);
    Collect();
    EXPECT_EQ(hero->GetFocusVob(), downNear) << "the smallest score: distance over reach first";

    // This one is farther away and farther to the side than both unconscious bodies, yet still
    // inside the melee window of 500 and 60 degrees. It wins because it is standing, not by its
    // place.
    oCNpc* standing = Body(Polar(450, 50));
    Collect();
    EXPECT_EQ(hero->GetFocusVob(), standing) << "only when no other candidate qualified";
    EXPECT_EQ(hero->enemy, standing);
    (void)downFar;
}

TEST_F(Focus, FightHelpersWindowAndNeighbours) {
    struct Window {
        float azimuth, distance;
        // The window ends near 30 degrees to either side and near 3000 in distance; the cases stay
        // half a degree and 100 units off those limits.
        int in;
    } windows[] = {{0, 500, 1}, {29.5f, 500, 1}, {30.5f, 500, 0}, {-29.5f, 2900, 1}, {0, 3100, 0}};
    for (const Window& w : windows) {
        SCOPED_TRACE(w.azimuth);
        oCNpc* n = Body(Polar(w.distance, w.azimuth));
        EXPECT_EQ(hero->IsInFightFocus(n), w.in);
        world->RemoveVob(n);
    }
    EXPECT_EQ(hero->IsInFightFocus(nullptr), 0);

    hero->SetFightRangeBase(300);
    // The neighbours share a distance of 200, within the fight range set above, and differ in
    // angle. On the right the one at 60 degrees comes before the one at 120. Both queries must
    // leave the focus as it was.
    oCNpc* focused = Body(Polar(200, 0));
    oCNpc* l = Body(Polar(200, -40));
    oCNpc* r = Body(Polar(200, 60));
    oCNpc* r2 = Body(Polar(200, 120));
    hero->SetFocusVob(focused);
    EXPECT_EQ(hero->GetNearestFightNpcLeft(), l);
    EXPECT_EQ(hero->GetNearestFightNpcRight(), r);
    EXPECT_EQ(hero->GetFocusVob(), focused);
    (void)r2;

    oCNpc* above = Body(zVEC3(0, 400, 100));
    oCNpc* step = Body(zVEC3(0, 100, 100));
    EXPECT_EQ(hero->IsSameHeight(above), 0);
    EXPECT_EQ(hero->IsSameHeight(step), 1);
    EXPECT_EQ(hero->IsSameHeight(nullptr), 0);
}

TEST_F(Focus, NearestVobSearches) {
    FillMode(mode, kMelee);
    oCNpc* a = Body(Polar(300, 10));
    oCNpc* b = Body(Polar(200, -20));
    auto* item = Prop(new oCItem, Polar(100, 0));
    // A timer at 0 makes the search only count, as the end of this test shows, so it starts at 1
    // to get a real search at once.
    hero->focusCollectTimer = 1;
    hero->GetNearestVob(1000);
    EXPECT_EQ(hero->GetFocusVob(), item);
    hero->GetNearestValidVob(1000);
    EXPECT_EQ(hero->GetFocusVob(), b) << "the mode takes no items";
    EXPECT_EQ(hero->enemy, b);
    EXPECT_FALSE(hero->vobList.IsInList(hero));
    hero->focusCollectTimer = 0;
    // A search would have brought back the item at 100, the nearest vob. The focus staying on the
    // character shows that none took place.
    hero->GetNearestVob(1000);
    EXPECT_EQ(hero->GetFocusVob(), b) << "a timer at 0 only counts";
    (void)a;
}

} // namespace

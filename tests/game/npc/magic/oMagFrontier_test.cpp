// The border guard of the sea worlds: the distance to each border line (ends, height, the point
// at the origin), the zones by distance with the warning sound played once per entry, test
// mode's three texts, and the one death at the line with its video; the checks that do nothing;
// the defaults an entry given as null keeps.
#include "game/npc/magic/oMagFrontier.h"

#include "engine/sound/base/zSound.h"
#include "engine/ui/zview.h"
#include "engine/world/zWorld.h"
#include "game/npc/oNpc.h"
#include "game/npc/oNpcParts.h"
#include "tests/game/npc/npc_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

// Moves a hero to chosen distances from a sea border and checks what one DoCheck per position does
// to the zone, the warning sound, the hit points and the hook calls. The sound system is swapped
// for one that records loads, plays and stops, while world, mode flags, texts and videos pass
// through hooks into static members. Zone, warning sound and handle are static in oCMagFrontier,
// so the fixture resets them before a test, and within a test each check builds on the one before
// it.
class WarnSound : public zCSoundSystemDummy {
public:
    // Hands out the address of a member, so the pointer dies with the fixture; an oceanWarnSound
    // left set would dangle after the test.
    zCSoundFX* LoadSoundFXScript(const zSTRING& name) override {
        loads.push_back(name.ToStdString());
        return &fx;
    }
    // The handle is the number of plays so far: the first play gives 1, the second 2, and 0 stays
    // free for "no sound".
    zTSoundHandle PlaySound(zCSoundFX*, int slot) override {
        slots.push_back(slot);
        active = static_cast<int>(slots.size());
        return active;
    }
    // A sound does not run out by itself here. The latest handle stays active until StopSound, so
    // a second play cannot come from the first having ended.
    int IsSoundActive(const zTSoundHandle& h) override { return h != 0 && h == active; }
    void StopSound(const zTSoundHandle& h) override {
        stops.push_back(h);
        active = 0;
    }
    zCSoundFX fx;
    std::vector<std::string> loads;
    std::vector<int> slots, stops;
    int active = 0;
};

// The hooks are lambdas without captures and cannot reach the fixture, so what they report and
// record is static. It outlives a test, which is why SetUp sets each member again.
struct FrontierWorld {
    static inline zCWorld* world = nullptr;
    static inline std::string name;
    static inline bool cutscene = false;
    static inline bool testMode = false;
    static inline std::vector<std::string> texts;
    static inline std::vector<std::string> videos;
};

struct Frontier : npctest::NpcTest {
    WarnSound sound;
    zCSoundSystem* savedSound = nullptr;
    // The reference that TearDown releases. FrontierWorld::world is only a copy of the pointer, so
    // a test can set that one to null without losing the object.
    zCWorld* world = nullptr;
    oCNpc* hero = nullptr;

    void SetUp() override {
        NpcTest::SetUp();
        savedSound = zsound;
        zsound = &sound;
        world = new zCWorld;
        FrontierWorld::world = world;
        FrontierWorld::name = "NEWWORLD";
        FrontierWorld::cutscene = false;
        FrontierWorld::testMode = false;
        FrontierWorld::texts.clear();
        FrontierWorld::videos.clear();
        oTMagFrontierHooks h;
        h.gameWorld = [] { return FrontierWorld::world; };
        h.worldName = [](zCWorld*) { return zSTRING(FrontierWorld::name.c_str()); };
        h.globalCutscenePlaying = [] { return FrontierWorld::cutscene ? 1 : 0; };
        h.testMode = [] { return FrontierWorld::testMode ? 1 : 0; };
        h.print = [](const zSTRING& t) { FrontierWorld::texts.push_back(t.ToStdString()); };
        h.playVideoEx = [](const zSTRING& name, short blend, int exit) {
            FrontierWorld::videos.push_back(name.ToStdString() + " " + std::to_string(blend) + " " +
                                            std::to_string(exit));
        };
        oCMagFrontier::S_SetHooks(h);
        // A zone left by an earlier test would count as already entered, and a sound pointer left
        // set would skip the load that the tests count.
        oCMagFrontier::oceanZone = 0;
        oCMagFrontier::oceanWarnSound = nullptr;
        oCMagFrontier::oceanWarnHandle = 0;
        hero = New(nullptr);
        hero->attribute[NPC_ATR_HITPOINTS] = hero->attribute[NPC_ATR_HITPOINTSMAX] = 40;
        oCNpc::player = hero;
    }
    void TearDown() override {
        // The hooks go before the world is released, so gameWorld can no longer return the
        // released object.
        oCMagFrontier::S_SetHooks(oTMagFrontierHooks{});
        oCMagFrontier::oceanWarnSound = nullptr;
        oCMagFrontier::oceanZone = 0;
        world->Release();
        zsound = savedSound;
        NpcTest::TearDown();
    }
    // The hero at a distance from the middle of the first border segment of "NEWWORLD", on the
    // sea side, at height y; one check.
    void At(float distance, float y = 0) {
        // The segment runs from point 5 to point 6, and the y of a border point is the world's z.
        // Turning the segment by 90 degrees and dividing by its length gives a unit normal: from
        // (0, 0) to (10, 0) it is (0, 1), so distance counts in world units.
        const zVEC2 a = oCMagFrontier::newWorldBorder[5], b = oCMagFrontier::newWorldBorder[6];
        const zVEC2 mid = (a + b) * 0.5f;
        zVEC2 n(-(b.y - a.y), b.x - a.x);
        n = n / std::sqrt(n.x * n.x + n.y * n.y);
        hero->SetPositionWorld(zVEC3(mid.x + n.x * distance, y, mid.y + n.y * distance));
        hero->magFrontier.DoCheck();
    }
};

TEST_F(Frontier, DistancesMeasureToTheNearestSegmentAndItsEnds) {
    oCMagFrontier& f = hero->magFrontier;
    // The 7s are a marker: they are still there after the call only if the function leaves nearest
    // alone.
    zVEC3 nearest(7, 7, 7);
    float d = 0;
    // beyond the first point of "NEWWORLD" along the line: the end point itself
    const zVEC2 p0 = oCMagFrontier::newWorldBorder[0], p1 = oCMagFrontier::newWorldBorder[1];
    // Half a segment length beyond the first point, so the foot of the perpendicular falls outside
    // the segment and the distance must be the one to the end point, half the segment's length.
    const zVEC2 past = p0 + (p0 - p1) * 0.5f;
    const float expect = std::sqrt((past - p0) * (past - p0));
    EXPECT_NEAR(f.GetDistanceNewWorld(zVEC3(past.x, 0, past.y), d, nearest), expect, 1.0f);
    EXPECT_NEAR(d, expect, 1.0f);
    EXPECT_EQ(nearest.x, 7) << "nearest is not written";
    // above 200 in "NEWWORLD" nothing is measured; height does not matter on the island
    EXPECT_EQ(f.GetDistanceNewWorld(zVEC3(past.x, 201, past.y), d, nearest), 10000000.0f);
    const zVEC2 q = oCMagFrontier::dragonIslandBorder[2];
    EXPECT_NEAR(f.GetDistanceDragonIsland(zVEC3(q.x, 5000, q.y), d, nearest), 0.0f, 1.0f);
    // the origin is far from every border
    EXPECT_EQ(f.GetDistanceDragonIsland(zVEC3(0, 0, 0), d, nearest), 10000000.0f);
    // The previous island call left d near 0, so this shows that the "nothing measured" value is
    // written to d as well as returned.
    EXPECT_EQ(d, 10000000.0f);
}

TEST_F(Frontier, TheZonesFollowTheDistanceAndTheSoundPlaysOncePerEntry) {
    At(5000);
    EXPECT_EQ(oCMagFrontier::oceanZone, 0);
    // The limit belongs to the band: 3000 gives zone 1, while 3500 further down gives zone 0 and
    // stops the sound with handle 1.
    At(3000); // exactly 3000 is in the band
    EXPECT_EQ(oCMagFrontier::oceanZone, 1);
    At(2500);
    EXPECT_EQ(sound.loads, std::vector<std::string>{"OCEAN_WARN"});
    EXPECT_EQ(sound.slots, std::vector<int>{0}) << "one play for staying in the band";
    At(3500);
    EXPECT_EQ(oCMagFrontier::oceanZone, 0);
    EXPECT_EQ(sound.stops, std::vector<int>{1});
    // A second entry plays again with the sound already loaded. At 2000 the hero is still outside
    // the 1500 line, so the hit points stay at 40.
    At(2000);
    EXPECT_EQ(sound.loads.size(), 1u) << "loaded once for the whole run";
    EXPECT_EQ(sound.slots.size(), 2u);
    EXPECT_TRUE(FrontierWorld::videos.empty());
    EXPECT_EQ(hero->GetAttribute(NPC_ATR_HITPOINTS), 40);
}

TEST_F(Frontier, TheLineKillsOnceAndPlaysTheVideo) {
    At(2000);
    At(1500); // exactly 1500 is at the border
    EXPECT_EQ(oCMagFrontier::oceanZone, 2);
    EXPECT_EQ(hero->GetAttribute(NPC_ATR_HITPOINTS), 0);
    // The hook joins name, blend and exit with spaces, so this entry means blend 0 and exit 1.
    EXPECT_EQ(FrontierWorld::videos, std::vector<std::string>{"FishFood.bik 0 1"});
    At(100);
    // At 5000 a living player would go back to zone 0. The zone staying at 2 shows that the check
    // ends before it looks at the distance.
    At(5000);
    EXPECT_EQ(FrontierWorld::videos.size(), 1u) << "a dead player is not checked";
    EXPECT_EQ(oCMagFrontier::oceanZone, 2);
}

TEST_F(Frontier, TestModePrintsInsteadOfKilling) {
    FrontierWorld::testMode = true;
    // Five positions give four texts: 2000 enters the band, 1000 crosses the line, 500 stays in
    // the same zone and prints nothing, 2000 is back in the band and 4000 leaves it.
    At(2000);
    At(1000);
    At(500);
    At(2000);
    At(4000);
    EXPECT_EQ(FrontierWorld::texts, (std::vector<std::string>{"Snapfins are watching you.", "Snapfins crunching your boots.",
                                                              "Snapfins are watching you.", "Well, swim home to mommy."}));
    EXPECT_EQ(hero->GetAttribute(NPC_ATR_HITPOINTS), 40);
    EXPECT_EQ(sound.slots.size(), 2u) << "back into the band plays the warning again";
}

// Entries given as null keep the defaults of a program without the session: no test mode, no
// text, no video, and the line still kills.
TEST_F(Frontier, EntriesSetToNullKeepTheirDefaults) {
    // Starts from the hooks SetUp installed, so gameWorld and worldName stay in place and the
    // check still finds its border; only the other four become null.
    oTMagFrontierHooks h = oCMagFrontier::S_GetHooks();
    h.globalCutscenePlaying = nullptr;
    h.testMode = nullptr;
    h.print = nullptr;
    h.playVideoEx = nullptr;
    oCMagFrontier::S_SetHooks(h);
    const oTMagFrontierHooks& set = oCMagFrontier::S_GetHooks();
    const oTMagFrontierHooks absent;
    EXPECT_EQ(set.globalCutscenePlaying, absent.globalCutscenePlaying);
    EXPECT_EQ(set.testMode, absent.testMode);
    EXPECT_EQ(set.print, absent.print);
    EXPECT_EQ(set.playVideoEx, absent.playVideoEx);
    // Both flags are on, but no hook reads them now. If one still did, the cutscene would keep the
    // zone at 0 or test mode would spare the hero.
    FrontierWorld::testMode = true;
    FrontierWorld::cutscene = true;
    At(2000);
    At(1500);
    EXPECT_EQ(oCMagFrontier::oceanZone, 2);
    EXPECT_EQ(hero->GetAttribute(NPC_ATR_HITPOINTS), 0);
    EXPECT_TRUE(FrontierWorld::texts.empty());
    EXPECT_TRUE(FrontierWorld::videos.empty());
}

TEST_F(Frontier, TheCheckDoesNothingWhereItHasNoBorder) {
    struct Case {
        const char* what;
        const char* world;
        bool cutscene;
        bool player;
        float y;
    };
    const Case cases[] = {
        {"another world", "OLDCAMP", false, true, 0},
        {"a playing global cutscene", "NEWWORLD", true, true, 0},
        {"not the player", "NEWWORLD", false, false, 0},
        {"high above the sea of NEWWORLD", "NEWWORLD", false, true, 250},
    };
    // Each case stands 100 from the line, where a working check would kill, so zone 0 and 40 hit
    // points can only come from the one condition that differs.
    for (const Case& c : cases) {
        FrontierWorld::name = c.world;
        FrontierWorld::cutscene = c.cutscene;
        oCNpc::player = c.player ? hero : nullptr;
        oCMagFrontier::oceanZone = 0;
        At(100, c.y);
        EXPECT_EQ(oCMagFrontier::oceanZone, 0) << c.what;
        EXPECT_EQ(hero->GetAttribute(NPC_ATR_HITPOINTS), 40) << c.what;
    }
    // World name and player are valid again and the last case left the cutscene off, so the
    // missing world is the only thing that can stop this check.
    FrontierWorld::world = nullptr;
    FrontierWorld::name = "NEWWORLD";
    oCNpc::player = hero;
    At(100);
    EXPECT_EQ(oCMagFrontier::oceanZone, 0) << "no game world";
    // the island measures at any height
    FrontierWorld::world = world;
    FrontierWorld::name = "DRAGONISLAND";
    // Standing on a border point makes the distance 0. The hero must still be alive here, since a
    // dead player is not checked and the zone would stay at 0.
    const zVEC2 q = oCMagFrontier::dragonIslandBorder[3];
    hero->SetPositionWorld(zVEC3(q.x, 900, q.y));
    hero->magFrontier.DoCheck();
    EXPECT_EQ(oCMagFrontier::oceanZone, 2);
}

TEST_F(Frontier, TheBarrierEffectsStartOnceAndGo) {
    oCMagFrontier& f = hero->magFrontier;
    // The flag is set by hand and no effect exists, so DisposeShootFX must cope with a missing
    // effect and still clear it.
    f.isShooting = 1;
    f.DoWarningFX(2);
    EXPECT_EQ(f.warningEffect, nullptr) << "no warning while a strike was started";
    f.DisposeShootFX();
    EXPECT_EQ(f.isShooting, 0u);
    f.DisposeWarningFX();
    EXPECT_EQ(f.isWarning, 0u);
}

} // namespace

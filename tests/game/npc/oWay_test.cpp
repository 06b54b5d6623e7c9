// The game's waypoints and ways as route search asks them: water by swimming and diving, a
// ladder only for those that climb, a jump by its distance or else as a drop, a chasm by the
// fall-down height; objects on the way.

#include "game/npc/oNpc.h"
#include "game/npc/oWay.h"

#include <gtest/gtest.h>

namespace {

struct Walker {
    oCNpc* npc = new oCNpc;
    ~Walker() { npc->Release(); }
};

} // namespace

TEST(GameWaypoint, WaterIsUsedBySwimmersAndUnderWaterByDivers) {
    const struct {
        int depth, under;
        float swim, dive;
        int usable;
    } rows[] = {
        {0, 0, 0, 0, 1},      // dry
        {50, 0, 0, 0, 0},     // water, no swimmer
        {50, 0, 10, 0, 1},    // swims
        {50, 1, 10, 0, 1},    // under water: swimming is enough
        {50, 1, 0, 5, 1},     // dives without swimming
        {50, 1, 0, 0, 0},
    };
    Walker w;
    for (const auto& r : rows) {
        oCWaypoint wp;
        wp.waterDepth = r.depth;
        wp.underWater = r.under;
        w.npc->SetSwimDiveTime(r.swim, r.dive);
        EXPECT_EQ(wp.CanBeUsed(w.npc), r.usable) << r.depth << "/" << r.under << "/" << r.swim << "/" << r.dive;
    }
    oCWaypoint wp;
    wp.waterDepth = 50;
    EXPECT_EQ(wp.CanBeUsed(nullptr), 1) << "what is no character may use it";
}

TEST(GameWay, LadderJumpAndChasmDecideByTheCharacter) {
    zCWaypoint a, b;
    a.Init(zVEC3(0, 0, 0));
    b.Init(zVEC3(0, 0, 300));
    oCWay way;
    way.left = &a;
    way.right = &b;
    Walker human, beast;
    human.npc->trueGuild = 1;
    beast.npc->trueGuild = 20;
    // the jump distance is 0.8 of the horizontal length: 240 here, within the reach of 300
    way.jump = 1;
    EXPECT_EQ(way.CanBeUsed(human.npc), 1);
    b.Init(zVEC3(0, 0, 1000));
    way.chasm = -400; // a jump too far is taken as a drop of the chasm's depth
    EXPECT_EQ(way.CanBeUsed(human.npc), 1);
    way.chasm = -600; // deeper than the climb range of 500
    human.npc->SetFallDownHeight(1000);
    EXPECT_EQ(way.CanBeUsed(human.npc), 0);
    way.jump = 0;
    const struct {
        float chasm, fallDown;
        int usable;
    } drops[] = {{0, 0, 1}, {500, 500, 1}, {501, 500, 0}, {600, 1000, 1}};
    for (const auto& d : drops) {
        way.chasm = -d.chasm;
        human.npc->SetFallDownHeight(d.fallDown);
        EXPECT_EQ(way.CanBeUsed(human.npc), d.usable) << d.chasm << "/" << d.fallDown;
    }
    human.npc->flyDamage = 1;
    way.chasm = -10;
    EXPECT_EQ(way.CanBeUsed(human.npc), 0) << "a thrown character falls no distance";
    human.npc->flyDamage = 0;

    auto* ladder = new oCMobLadder;
    way.ladder = ladder; // the way's reference
    way.chasm = -5000;
    EXPECT_EQ(way.CanBeUsed(human.npc), 1) << "a ladder is climbed whatever the height";
    EXPECT_EQ(way.CanBeUsed(beast.npc), 0) << "monsters do not climb";
    EXPECT_EQ(way.IsObjectOnWay(ladder), 1);
    EXPECT_EQ(way.IsObjectOnWay(human.npc), 0);
    EXPECT_EQ(way.IsObjectOnWay(nullptr), 0);
    way.left = way.right = nullptr;
}

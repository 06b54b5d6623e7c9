// Fight ranges and combat queries in a world of box-shaped characters 180 high and 60 wide: the
// reach of fists and weapons to the near face of the other's box, the doubled reach, the height
// test, the halved box of the wide guilds, a character in the way, and ranged weapons with
// munition.
#include "tests/game/npc/detect_fixture.h"

#include "game/items/oItem.h"

#include <vector>

namespace {

using namespace detecttest;

struct FightRangeTest : DetectTest {
    oCNpc* self = nullptr;
    std::vector<oCItem*> items;

    void SetUp() override {
        DetectTest::SetUp();
        self = Body(zVEC3());
        self->SetFightRangeBase(50);
        self->SetFightRangeFist(40);
    }
    void TearDown() override {
        for (oCItem* i : items)
            i->Release();
        DetectTest::TearDown();
    }
    oCItem* Item(int flags, int range = 0) {
        auto* item = new oCItem;
        item->instanceIndex = 1; // an inventory takes only items of an instance
        item->flags = flags;
        item->range = range;
        items.push_back(item);
        return item;
    }
};

TEST_F(FightRangeTest, TheReachIsTheBasePlusTheWeaponOrTheFists) {
    EXPECT_EQ(self->GetFightRange(), 90);
    EXPECT_EQ(self->GetFightRangeDynamic(), 40);
    // a drawn sword of range 60 replaces the fists
    self->CreateInvSlot(zSTRING(NPC_NODE_RIGHTHAND));
    self->PutInSlot(zSTRING(NPC_NODE_RIGHTHAND), Item(ITM_CAT_NF, 60), 1);
    self->fightMode = NPC_WEAPON_1HS;
    EXPECT_EQ(self->GetFightRange(), 110);
    EXPECT_EQ(self->GetFightRangeDynamic(), 60);
    self->fightMode = NPC_WEAPON_FIST;
    EXPECT_EQ(self->GetFightRange(), 90) << "fists: the sword in the hand is not the weapon";
}

TEST_F(FightRangeTest, DistancesRunHorizontallyToTheNearFaceOfTheBox) {
    struct Case {
        const char* what;
        zVEC3 at;
        int guild;
        float dist;
        bool single, twice;
    };
    // the other's box reaches 30 towards the character (15 for the wide guilds in the single test)
    const Case cases[] = {
        {"just inside the reach", Polar(119, 0), 0, 89, true, true},
        {"just beyond it", Polar(121, 0), 0, 91, false, true},
        {"inside the doubled reach", Polar(159, 0), 0, 129, false, true},
        {"beyond the doubled reach", Polar(161, 0), 0, 131, false, false},
        {"to the side", Polar(119, 90), 0, 89, true, true},
        {"straight above: distance 0, but not at the same height", zVEC3(0, 500, 0), 0, 0, false, true},
        {"above, but the boxes overlap in height", zVEC3(0, 100, 0), 0, 0, true, true},
        {"a wide guild's box is halved", Polar(110, 0), 47, 95, false, true},
        {"the other wide guild", Polar(110, 0), 45, 95, false, true},
        {"another guild keeps its box", Polar(110, 0), 46, 80, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        oCNpc* other = Body(c.at);
        other->guild = c.guild;
        float dist = -1;
        EXPECT_EQ(self->IsInFightRange(other, dist), c.single ? 1 : 0);
        EXPECT_NEAR(dist, c.dist, 0.01f);
        float twice = -1;
        EXPECT_EQ(self->IsInDoubleFightRange(other, twice), c.twice ? 1 : 0);
        if (c.guild == 0) { EXPECT_NEAR(twice, c.dist, 0.01f); }
        world->RemoveVob(other);
    }
    float dist = 7;
    EXPECT_EQ(self->IsInFightRange(nullptr, dist), 0);
    EXPECT_EQ(self->IsInDoubleFightRange(nullptr, dist), 0);
    EXPECT_EQ(dist, 7) << "no vob leaves the distance alone";
}

TEST_F(FightRangeTest, OnlyACharacterRightInFrontBlocksTheLineToTheTarget) {
    oCNpc* target = Body(Polar(600, 0));
    EXPECT_EQ(self->IsNpcBetweenMeAndTarget(target), 0);
    struct Case {
        const char* what;
        zVEC3 at;
        bool blocks;
    };
    const Case cases[] = {
        {"right in front", Polar(150, 0), true},
        {"on the line but far ahead", Polar(400, 0), false},
        {"beside the line", Polar(150, 60), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        oCNpc* blocker = Body(c.at);
        blocker->SetCollDetDyn(1);
        EXPECT_EQ(self->IsNpcBetweenMeAndTarget(target), c.blocks ? 1 : 0);
        world->RemoveVob(blocker);
    }
    Wall(Polar(150, 0));
    EXPECT_EQ(self->IsNpcBetweenMeAndTarget(target), 0) << "a wall is no character";
    EXPECT_EQ(self->IsNpcBetweenMeAndTarget(nullptr), 0);
}

TEST_F(FightRangeTest, ARangedWeaponCountsOnlyWithMunition) {
    EXPECT_EQ(self->HasRangedWeaponAndAmmo(), 0);
    oCItem* bow = Item(ITM_CAT_FF | 0x80000);
    bow->munition = 12345; // an instance nobody carries
    self->PutInInv(bow);
    EXPECT_EQ(self->HasRangedWeaponAndAmmo(), 0);
    bow->SetFlag(0x2000000); // needs no munition
    EXPECT_EQ(self->HasRangedWeaponAndAmmo(), 1);
    bow->ClearFlag(ITM_CAT_FF);
    EXPECT_EQ(self->HasRangedWeaponAndAmmo(), 0) << "a melee weapon is no ranged one";
    EXPECT_EQ(self->CanDrawWeapon(), 0) << "without an animation controller";
}

} // namespace

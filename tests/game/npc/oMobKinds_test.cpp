// The small kinds: a ladder's rungs, entry end and climb, fire places with their vob tree through
// triggers, damage and a save, item slots, wheels and beds.
#include "tests/game/npc/mob_fixture.h"

#include <filesystem>

namespace {

using mobtest::MobTest;

struct Kinds : MobTest {
    void SetUp() override {
        MobTest::SetUp();
        NpcScheme("LADDER", 3);
        Hero(zVEC3(0, 0, -100));
        Compile(mobtest::kMobScripts);
    }
};

// A number in the name wins over the height: LADDER_7 gives a top state of 6 although it is only
// 100 high, and letters after the number don't matter. Without a number, each full 100 of height
// counts, less one: 480 gives 3, 150 gives 0 and 50 gives -1.
TEST_F(Kinds, ALaddersRungsComeFromItsNameOrItsHeight) {
    struct Case {
        const char* visual;
        float height;
        int stateNum;
    } const cases[] = {
        {"LADDER_7", 100, 6}, {"LADDER_5X", 100, 4}, {"LADDER", 480, 3},
        {"LADDER_X", 350, 2}, {"LADDER", 150, 0},    {"LADDER", 50, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.visual);
        ObjectModel(c.visual, {"ZS_POS0"}, 0);
        // The height is set in both boxes of the model, before the ladder is made from it.
        objModel->protoBBox3D.mins = zVEC3(-10, 0, -10);
        objModel->protoBBox3D.maxs = zVEC3(10, c.height, 10);
        objModel->bbox3D = objModel->protoBBox3D;
        auto* ladder = Object<oCMobLadder>();
        EXPECT_EQ(ladder->CountRungs(), c.stateNum);
        objModel->Release();
        objModel = nullptr;
    }
}

// The climb goes up from the bottom, with the third argument of Use for the action key, the fourth
// for Up and the fifth for Down.
TEST_F(Kinds, ALadderIsEnteredAtTheEndOfItsPlaceAndClimbedRungByRung) {
    ObjectModel("LADDER_4", {"ZS_POS0", "ZS_POS1"}, 3);
    auto* ladder = Object<oCMobLadder>();
    ladder->ScanIdealPositions();
    // LADDER_4 gives a top state of 3, so the ends of this ladder are the states 0 and 3.
    ladder->stateNum = ladder->CountRungs();
    // the bottom place near the hero's feet, the top one high above
    ladder->optimalPosList->Get(0)->trafo.SetTranslation(zVEC3(0, 0, -60));
    ladder->optimalPosList->Get(1)->trafo.SetTranslation(zVEC3(0, 400, -60));
    // The box is stretched to span both places, from 0 to 400, to match the translations given by
    // hand.
    ladder->bbox3D.mins = zVEC3(-10, 0, -10);
    ladder->bbox3D.maxs = zVEC3(10, 400, 10);
    // The question also picks the end: the place nearest the hero is the lower one, so the ladder
    // is put at 0 before the use starts.
    ASSERT_TRUE(ladder->CanInteractWith(npc));
    EXPECT_EQ(ladder->GetState(), 0) << "entered from the bottom place";
    Start(ladder);
    EXPECT_EQ(ladder->GetStateNum(), 3);
    EXPECT_EQ(npc->GetBodyState(), BS_CLIMB);
    // The hero first has to finish mounting; until then he isn't in the state 0 and no climbing is
    // tried.
    for (int i = 0; i < 10 && !ladder->IsInState(npc, 0); ++i)
        Advance();
    // the action key held from the start does not throw the hero off
    Use(ladder, 1, 1);
    EXPECT_TRUE(ladder->IsInteractingWith(npc));
    // Up is held until the ladder is at 2, a state between the ends, where leaving must be
    // refused.
    for (int i = 0; i < 60 && ladder->GetState() < 2; ++i)
        Use(ladder, 1, 0, 1);
    EXPECT_EQ(ladder->GetState(), 2);
    EXPECT_TRUE(ladder->IsInteractingWith(npc));
    EXPECT_FALSE(ladder->CanChangeState(npc, 2, -1)) << "a ladder is left only at its ends";
    for (int i = 0; i < 60 && ladder->GetState() < 3; ++i)
        Use(ladder, 1, 0, 1);
    EXPECT_EQ(ladder->GetState(), 3);
    // At the top there is no further rung, so the same key now leads to the leaving change.
    for (int i = 0; i < 60 && npc->GetInteractMob(); ++i)
        Use(ladder, 1, 0, 1);
    EXPECT_EQ(npc->GetInteractMob(), nullptr) << "going on up at the top leaves the ladder";
    EXPECT_EQ(ladder->GetState(), -1) << "the leaving change is the last one";
}

// From the loft: the action key mounts the ladder at its top, Down takes the hero down rung by
// rung (with the action key still held or let go) and off at the foot; a fresh press of the
// action key between the ends throws him off.
TEST_F(Kinds, ALadderIsClimbedDownFromItsTopAndJumpedOff) {
    ObjectModel("LADDER_4", {"ZS_POS0", "ZS_POS1"}, 3);
    auto* ladder = Object<oCMobLadder>();
    ladder->ScanIdealPositions();
    ladder->stateNum = ladder->CountRungs();
    // the top place by the hero's feet (he stands on the loft), the bottom one far below
    ladder->optimalPosList->Get(0)->trafo.SetTranslation(zVEC3(0, -400, -60));
    ladder->optimalPosList->Get(1)->trafo.SetTranslation(zVEC3(0, 0, -60));
    ladder->bbox3D.mins = zVEC3(-10, -400, -10);
    ladder->bbox3D.maxs = zVEC3(10, 0, 10);
    // The whole descent is run twice, as the key that mounted the ladder may still be down while
    // the hero climbs.
    for (const int held : {1, 0}) {
        SCOPED_TRACE(held ? "the action key held" : "the action key let go");
        ASSERT_TRUE(ladder->CanInteractWith(npc));
        EXPECT_EQ(ladder->GetState(), 3) << "entered from the top place";
        Start(ladder);
        for (int i = 0; i < 10 && !ladder->IsInState(npc, 3); ++i)
            Advance();
        ASSERT_TRUE(ladder->IsInState(npc, 3));
        // The action key is still down from mounting, so this frame must not count as a fresh
        // press.
        Use(ladder, 1, 1);
        int lowest = ladder->GetState();
        for (int i = 0; i < 80 && ladder->GetState() > 0; ++i) {
            Use(ladder, 1, held, 0, 1);
            EXPECT_LE(ladder->GetState(), lowest) << "Down never takes the hero up again";
            // Leaving sets the state to -1. Limiting it to 0 keeps the lowest rung a real one.
            lowest = std::min(lowest, std::max(ladder->GetState(), 0));
        }
        EXPECT_EQ(ladder->GetState(), 0) << "down to the foot";
        // Down is held for the first 30 frames to lead the hero off and then let go, so a leaving
        // change under way can finish without it.
        for (int i = 0; i < 60 && npc->GetInteractMob(); ++i)
            Use(ladder, 1, 0, 0, i < 30 ? 1 : 0);
        EXPECT_EQ(npc->GetInteractMob(), nullptr) << "off at the foot";
        for (int i = 0; i < 10; ++i)
            Advance();
        npc->SetPositionWorld(zVEC3(0, 0, -100)); // up on the loft again
        // The box is set again along with the hero's position, so the second pass starts from the
        // same layout as the first.
        ladder->bbox3D.mins = zVEC3(-10, -400, -10);
        ladder->bbox3D.maxs = zVEC3(10, 0, 10);
    }
    // a fresh press of the action key half way down: off the ladder, falling
    ASSERT_TRUE(ladder->CanInteractWith(npc));
    Start(ladder);
    for (int i = 0; i < 10 && !ladder->IsInState(npc, 3); ++i)
        Advance();
    Use(ladder, 1, 1);
    // Down is held only until the state 2, which lies between the ends 0 and 3.
    for (int i = 0; i < 60 && ladder->GetState() > 2; ++i)
        Use(ladder, 1, 0, 0, 1);
    ASSERT_EQ(ladder->GetState(), 2);
    // These frames without a key let the action key count as released, so the next press is a new
    // one and throws the hero off.
    for (int i = 0; i < 10; ++i)
        Use(ladder, 1, 0);
    Use(ladder, 1, 1);
    EXPECT_EQ(npc->GetInteractMob(), nullptr) << "jumped off between the ends";
}

// A vob tree of one plain vob in the world directory, as the fire places merge it.
struct Fires : Kinds {
    // The tree is saved from a flame that is then taken out of the world again. Each test so
    // begins with no flame, and a flame found later can only come from merging the file.
    void SetUp() override {
        Kinds::SetUp();
        std::filesystem::create_directories(root + "/WORLDS");
        // The game's directory setting has to name the folder just created, or the tree would be
        // written and looked for elsewhere.
        options.SetDirString(DIR_WORLD, "\\WORLDS\\");
        auto* flame = new zCVob;
        flame->SetVobName("FLAME");
        world->AddVob(flame);
        ASSERT_TRUE(world->SaveVobSubtree("FIRETREE_TEST.YRV", flame, 0, 0));
        world->RemoveVob(flame);
        flame->Release();
        ObjectModel("FIREPLACE_STONE", {"ZS_POS0", "BIP01 FIRE"}, 1);
    }
    // The tree holds one vob with this name, so the number found is the number of trees merged
    // into the world.
    int Flames() {
        zCArray<zCVob*> found;
        world->SearchVobListByName("FLAME", found);
        return found.GetNum();
    }
};

// The fire's state and its tree are followed together, as they may differ: during a save the fire
// stays lit while its tree is gone.
TEST_F(Fires, ATriggerLightsOnceAnUntriggerPutsOutAndASaveKeepsTheTreeOut) {
    auto* fire = Object<oCMobFire>();
    fire->fireVobtreeName = "FIRETREE_TEST.YRV";
    fire->OnUntrigger(nullptr, nullptr);
    EXPECT_EQ(Flames(), 0) << "an unlit fire stays unlit";
    fire->OnTrigger(nullptr, nullptr);
    fire->OnTrigger(nullptr, nullptr);
    EXPECT_EQ(fire->GetState(), 1);
    EXPECT_EQ(Flames(), 1) << "triggered twice, one tree";
    ASSERT_NE(fire->fireVobtree, nullptr);
    EXPECT_EQ(fire->fireVobtree->GetHomeWorld(), world.get());
    // The tree is taken out before saving so that it doesn't land in the save; the state of 1 is
    // what tells PostSave to merge it again.
    fire->PreSave();
    EXPECT_EQ(Flames(), 0);
    EXPECT_EQ(fire->GetState(), 1);
    fire->PostSave();
    EXPECT_EQ(Flames(), 1);
    fire->OnUntrigger(nullptr, nullptr);
    EXPECT_EQ(Flames(), 0);
    EXPECT_EQ(fire->GetState(), 0);

    // fire damage lights it, other damage or none does not
    fire->OnDamage(npc, npc, 0, 8, zVEC3());
    // The third argument is the amount of damage and the fourth a set of kinds, where 8 is fire.
    // An amount of 0 with fire and an amount of 5 without it both leave the fire unlit.
    fire->OnDamage(npc, npc, 5, 2, zVEC3());
    EXPECT_EQ(fire->GetState(), 0);
    // With two kinds at once, the fire bit among them is enough.
    fire->OnDamage(npc, npc, 5, 8 | 2, zVEC3());
    EXPECT_EQ(fire->GetState(), 1);
    EXPECT_EQ(Flames(), 1);

    // a tree that cannot be merged leaves the fire lit without one
    auto* other = Object<oCMobFire>();
    other->fireVobtreeName = "MISSING.YRV";
    other->OnTrigger(nullptr, nullptr);
    EXPECT_EQ(other->GetState(), 1);
    // Later code can't take a lit fire for one that has a tree; the pointer stays null if the
    // merge failed.
    EXPECT_EQ(other->fireVobtree, nullptr);
}

TEST_F(Kinds, AnItemSlotTakesOnlyItsItemAtItsSlotNode) {
    ObjectModel("STAND_X", {"ZS_POS0", "ZS_SLOT"}, 1);
    auto* slot = Object<oCMobItemSlot>();
    slot->SetUseWithItem("ITMI_HAMMER");
    auto* hammer = new oCItem;
    hammer->instanceIndex = parser.GetIndex(zSTRING("ITMI_HAMMER"));
    auto* stone = new oCItem;
    // The index of any other script symbol will do here, as it only has to differ from the
    // hammer's.
    stone->instanceIndex = parser.GetIndex(zSTRING("MAY_USE"));
    world->AddVob(stone);
    world->AddVob(hammer);
    vobs.insert(vobs.end(), {hammer, stone});
    EXPECT_EQ(slot->PlaceItem(stone), 0);
    EXPECT_EQ(stone->GetHomeWorld(), world.get()) << "a refused item stays where it was";
    EXPECT_EQ(slot->PlaceItem(nullptr), 0);
    // Physics is switched on first, so the checks below show that placing the item switches it
    // off.
    hammer->SetPhysicsEnabled(1);
    ASSERT_EQ(slot->PlaceItem(hammer), 1);
    EXPECT_EQ(slot->GetInsertedItem(), hammer);
    EXPECT_EQ(hammer->GetSleepingMode(), zVOB_SLEEPING);
    EXPECT_FALSE(hammer->GetPhysicsEnabled());
    EXPECT_FALSE(hammer->GetCollDetStat());
    // The slot gives -1 while it is filled, though its item's name is still set.
    EXPECT_EQ(slot->GetUseWithItem(), -1) << "an occupied slot needs no item";
    EXPECT_EQ(slot->IsIn(hammer->instanceIndex), 1);
    EXPECT_EQ(slot->PlaceItem(hammer), 0) << "one item at a time";
    // Taking the item out also removes it from the world and hands a reference to the caller, who
    // releases it below. A second call finds the slot empty and gives null.
    oCItem* out = slot->RemoveItem();
    EXPECT_EQ(out, hammer);
    EXPECT_EQ(hammer->GetHomeWorld(), nullptr);
    out->Release();
    EXPECT_EQ(slot->RemoveItem(), nullptr);

    // without a slot node nothing is placed
    objModel->Release();
    ObjectModel("STAND_Y", {"ZS_POS0"}, 1);
    auto* bare = Object<oCMobItemSlot>();
    bare->SetUseWithItem("ITMI_HAMMER");
    // The hammer is the right item and the slot is empty, so only the missing node can be the
    // reason for the refusal.
    EXPECT_EQ(bare->PlaceItem(hammer), 0);
    EXPECT_GE(CountLogged("U:MOBSI:No Slot ZS_SLOT found."), 1);
}

TEST_F(Kinds, AWheelFollowsEveryTriggerUnlessSomebodyTurnsIt) {
    ObjectModel("WHEEL_X", {"ZS_POS0"}, 2);
    auto* wheel = Object<oCMobWheel>();
    // The wheel brings its own count of 16 and doesn't take the 2 of its model.
    EXPECT_EQ(wheel->GetStateNum(), 16);
    wheel->OnTrigger(npc, npc);
    EXPECT_EQ(wheel->GetState(), 1);
    // The user count is set by hand to stand for a character at the wheel. The same untrigger is
    // ignored with 1 and obeyed with 0.
    wheel->userCount = 1;
    wheel->OnUntrigger(npc, npc);
    EXPECT_EQ(wheel->GetState(), 1) << "turned by a character: kept";
    wheel->userCount = 0;
    wheel->OnUntrigger(npc, npc);
    EXPECT_EQ(wheel->GetState(), 0);
}

TEST_F(Kinds, ABedTakesTheSideOfThePlaceFoundForTheSleeper) {
    ObjectModel("BED_X", {"ZS_POS0_FRONT", "ZS_POS1_BACK"}, 1);
    auto* bed = Object<oCMobBed>();
    bed->ScanIdealPositions();
    // The first link of the list carries no data, so the walk starts at the next one. The places
    // are told apart by name and not by order, and set 60 to either side of the bed.
    for (auto* c = bed->optimalPosList->next; c; c = c->next)
        c->data->trafo.SetTranslation(c->data->nodeName.Search("FRONT") > 0 ? zVEC3(0, 0, -60)
                                                                            : zVEC3(0, 0, 60));
    // At 100 the hero is 40 from the back place and 160 from the front one, so the search finds
    // the back and sets the bed's side by it.
    npc->SetPositionWorld(zVEC3(0, 0, 100));
    ASSERT_NE(bed->SearchFreePosition(npc, 150), nullptr);
    EXPECT_EQ(bed->GetScemeName(), zSTRING("BED_BACK"));
    bed->SetMobBodyState(npc);
    EXPECT_EQ(npc->GetBodyState(), BS_MOBINTERACT_INTERRUPT) << "MOB_LIE lists only BED_FRONT";
    // From the other side the search finds the front place and has to replace the side set before.
    npc->SetPositionWorld(zVEC3(0, 0, -100));
    ASSERT_NE(bed->SearchFreePosition(npc, 150), nullptr);
    bed->SetMobBodyState(npc);
    EXPECT_EQ(npc->GetBodyState(), BS_LIE);
}

} // namespace

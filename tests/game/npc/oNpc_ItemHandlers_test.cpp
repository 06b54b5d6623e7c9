// The item and manipulation messages on a fixture model: walking an item's animation states up
// and back with its state functions, a missing transition, taking with the reach blend, drinking
// and the messages that end at once.
#include "tests/game/npc/control/control_fixture.h"

#include "engine/model/zModelInstance.h"
#include "game/npc/oNpcMessage.h"
#include "game/npc/oNpc_Messages.h"

namespace {

using namespace ctltest;
using Mani = oCMsgManipulate;

// Calls a character's item and manipulation handlers directly and checks item states, script
// counters, hand slots and logged warnings afterwards. MakeUser has to run first in a test: it
// builds the animations and the character and compiles the script functions that Potion looks up
// by name. Run then stands in for the message queue, calling a handler and moving the model on by
// one frame until the handler reports that it is done.
struct Items : ControlTest {
    void MakeUser() {
        Loops({"S_RUN", "S_POTION_S0", "S_POTION_S1", "S_POTION_S2", "S_IGET", "S_BROOM_S0"});
        // Each pair is a transition and the animation it ends in, with STAND for item state -1.
        // The potion has no direct way from S2 to STAND, so the way back must pass S1 and S0. The
        // broom can only go from standing to S0, which the test of the missing transition relies
        // on.
        for (const auto& [t, next] :
             std::vector<std::pair<const char*, const char*>>{{"T_POTION_STAND_2_S0", "S_POTION_S0"},
                                                              {"T_POTION_S0_2_S1", "S_POTION_S1"},
                                                              {"T_POTION_S1_2_S2", "S_POTION_S2"},
                                                              {"T_POTION_S2_2_S1", "S_POTION_S1"},
                                                              {"T_POTION_S1_2_S0", "S_POTION_S0"},
                                                              {"T_POTION_S0_2_STAND", "S_RUN"},
                                                              {"T_BROOM_STAND_2_S0", "S_BROOM_S0"},
                                                              {"T_STAND_2_IGET", "S_IGET"},
                                                              {"T_IGET_2_STAND", "S_RUN"},
                                                              {"T_DRINKPOTION", "S_RUN"}})
            Transition(t, next, 5);
        MakeCharacter();
        Compile(R"(
var int calls[4];
func void Potion_S0() { calls[0] += 1; };
func void Potion_S1() { calls[1] += 1; };
func void Potion_S2() { calls[2] += 1; };
)");
        oCNpc::InstallItemHandlers();
        ai->StartAni(ai->_s_walk);
        SetFrameTime(40);
    }
    // The inventory keeps the item alive after the Release, so the returned pointer is borrowed
    // and must not be released by the test. The state functions are those of the potion whatever
    // the scheme, so a "BROOM" item counts in the same script array.
    oCItem* Potion(const char* scheme = "POTION") {
        auto* item = new oCItem;
        item->instanceIndex = 1; // an inventory takes only items of an instance
        item->scheme = scheme;
        item->onState[0] = parser.GetIndex(zSTRING("POTION_S0"));
        item->onState[1] = parser.GetIndex(zSTRING("POTION_S1"));
        item->onState[2] = parser.GetIndex(zSTRING("POTION_S2"));
        npc->inventory.Insert(item);
        item->Release();
        return item;
    }
    // Reads one element of the script array that MakeUser compiles; the script writes its name in
    // small letters, the lookup uses capitals.
    static int Calls(int i) {
        int v = -1;
        parser.GetSymbol(zSTRING("CALLS"))->GetValue(v, i);
        return v;
    }
    // Frames until the handler finishes (at most limit); the frames it took.
    template <class F> int Run(F&& handler, int limit = 200) {
        // The handler is asked before the frame advances, so one that ends on its first call
        // returns 1 without any time having passed.
        for (int frame = 1; frame <= limit; ++frame) {
            if (handler()) return frame;
            Frame(40);
        }
        // One more than the limit marks a handler that never finished: with the default limit that
        // is 201, which fails the tests' check for less than 200.
        return limit + 1;
    }
};

TEST_F(Items, AnItemIsUsedUpToItsTopStateAndBackWithEachStatesFunction) {
    MakeUser();
    oCItem* potion = Potion();
    // The highest state follows from the scheme's animations, S0 to S2 here; a scheme with none
    // gives -1, the same number that stands for "not using an item".
    EXPECT_EQ(npc->GetInteractItemMaxState(zSTRING("POTION")), 2);
    EXPECT_EQ(npc->GetInteractItemMaxState(zSTRING("NONE")), -1);
    EXPECT_NE(npc->InteractItemGetAni(zSTRING("POTION"), -1, 0), nullptr);
    EXPECT_EQ(npc->InteractItemGetAni(zSTRING("POTION"), 2, -1), nullptr);

    Mani msg(Mani::EV_USEITEMTOSTATE, static_cast<zCVob*>(potion), 2);
    EXPECT_LT(Run([&] { return npc->EV_UseItemToState(&msg); }), 200) << "up to state 2";
    EXPECT_EQ(npc->interactItemCurrentState, 2);
    // The same message is used again with only its target changed, so the way down starts from the
    // state 2 that the first run left in the character.
    msg.targetState = -1;
    EXPECT_LT(Run([&] { return npc->EV_UseItemToState(&msg); }), 200) << "back down";
    EXPECT_EQ(npc->interactItemCurrentState, -1) << "back standing";
    // up: 0 and 1 are left; at the top 2; down: 1 and 0 again
    EXPECT_EQ(Calls(0), 2);
    EXPECT_EQ(Calls(1), 2);
    EXPECT_EQ(Calls(2), 1);
    EXPECT_EQ(npc->GetBodyState(), BS_ITEMINTERACT);
}

TEST_F(Items, TheUseMessageWalksTheStatesByItself) {
    MakeUser();
    oCItem* potion = Potion();
    Mani msg(Mani::EV_USEITEM);
    msg.targetVob = potion;
    npc->interactItemCurrentState = -1;
    // Only the top state is asked for. The handler itself turns the target to -1 for the way down,
    // which is why the message reads -1 once it has finished.
    msg.targetState = 2;
    const int frames = Run([&] { return npc->EV_UseItem(&msg); });
    EXPECT_LT(frames, 200);
    EXPECT_EQ(msg.targetState, -1);
    EXPECT_EQ(Calls(2), 1) << "the top state was reached";
}

TEST_F(Items, AMissingTransitionWarnsOnceAndStays) {
    MakeUser();
    oCItem* broom = Potion("BROOM");
    Mani msg(Mani::EV_USEITEMTOSTATE, static_cast<zCVob*>(broom), 0);
    const int frames = Run([&] { return npc->EV_UseItemToState(&msg); }, 40);
    EXPECT_LT(frames, 40) << "state 0 reached";
    msg.targetState = 3;
    msg.SetInUse(1);
    // The result is ignored on purpose, since only the effects count: however many of the ten
    // calls take place, the warning must appear once and the state must stay 0.
    Run([&] { return npc->EV_UseItemToState(&msg); }, 10);
    EXPECT_EQ(Count("U: ITEMI: No Transition found : BROOM/0/3"), 1);
    EXPECT_EQ(npc->interactItemCurrentState, 0);
}

TEST_F(Items, TakingBlendsTheReachByTheHeightOfTheVob) {
    MakeUser();
    struct Case {
        float dy;
        float blend;
    };
    // The cases fit (dy + 100) / 200 held between 0 and 1: -100 gives 0, 0 gives 0.5, 100 gives 1,
    // and 300 would give 2 but stays at 1.
    for (const Case& c : {Case{-100, 0.0f}, Case{100, 1.0f}, Case{300, 1.0f}, Case{0, 0.5f}}) {
        SCOPED_TRACE(c.dy);
        auto* vob = new oCItem;
        vob->SetPositionWorld(zVEC3(0, c.dy, 50));
        Mani msg(Mani::EV_TAKEVOB, static_cast<zCVob*>(vob));
        // The case before has left the character in the reach, so each one begins from the walk
        // animation again.
        ai->StartAni(ai->_s_walk);
        EXPECT_EQ(npc->EV_TakeVob(&msg), 0);
        EXPECT_FLOAT_EQ(msg.aniCombY, c.blend);
        EXPECT_EQ(msg.targetState, Id("T_STAND_2_IGET"));
        EXPECT_EQ(npc->GetBodyState(), BS_TAKEITEM);
        vob->Release();
    }
}

TEST_F(Items, DrinkingTakesThePotionIntoTheHandUsesItAndLetsItGo) {
    MakeUser();
    oCItem* potion = Potion();
    // The first call only starts the drinking animation and returns 0; the loop below carries the
    // same message to its end.
    oCMsgUseItem msg(oCMsgUseItem::EV_DRINK, potion);
    EXPECT_EQ(npc->EV_Drink(&msg), 0);
    EXPECT_EQ(msg.ani, Id("T_DRINKPOTION"));
    bool inHand = false;
    const int frames = Run([&] {
        // The potion is in the hand for only part of the run and the slot is empty again at the
        // end, so a single sighting is remembered across the frames.
        inHand = inHand || npc->GetSlotVob(zSTRING(NPC_NODE_LEFTHAND)) != nullptr;
        return npc->EV_Drink(&msg);
    });
    EXPECT_LT(frames, 200);
    EXPECT_TRUE(inHand);
    EXPECT_EQ(npc->GetSlotVob(zSTRING(NPC_NODE_LEFTHAND)), nullptr);
    EXPECT_EQ(npc->inventory.GetNumItemsInCategory(), 0) << "drunk";
}

TEST_F(Items, MessagesWithoutWhatTheyNeedEndAtOnceWithTheirWarnings) {
    MakeUser();
    struct Case {
        Mani::TManipulateSubType sub;
        const char* scheme;
        const char* warning;
    };
    // The messages name their target by scheme or not at all, and nothing in the fixture matches.
    // A null warning means that the text is not checked, only the immediate end.
    const Case cases[] = {
        {Mani::EV_USEMOB, "NOBENCH", "EV_USEMOB : No Mobsi with specified schemeName (NOBENCH) found."},
        {Mani::EV_DROPVOB, "", "EV_DROPVOB : No targetVob found."},
        {Mani::EV_USEITEMTOSTATE, "ITNONE", "EV_USEITEMTOSTATE : No targetVob ITNONE found."},
        {Mani::EV_USEITEM, "ITNONE", "EV_USEITEM : No targetVob ITNONEfound."},
        {Mani::EV_EQUIPITEM, "ITNONE", nullptr},
        {Mani::EV_REMOVEINTERACTITEM, "", nullptr},
        {Mani::EV_TAKEMOB, "NOBENCH", nullptr},
        {Mani::EV_DROPMOB, "", nullptr}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sub);
        Mani msg(c.sub, zSTRING(c.scheme), -1);
        // The call goes through the handler table instead of the member function, so the entry for
        // each subtype is tested along with the handler.
        EXPECT_EQ(oNpcMessageHandlers.manipulate[c.sub](npc, &msg), 1);
        if (c.warning) { EXPECT_EQ(Count(c.warning), 1); }
    }
    // a target that is no interactive object ends the use instead of blocking the queue
    auto* plain = new oCItem;
    Mani use(Mani::EV_USEMOB, static_cast<zCVob*>(plain), 1);
    use.SetInUse(1);
    EXPECT_EQ(npc->EV_UseMob(&use), 1);
    plain->Release();
}

} // namespace

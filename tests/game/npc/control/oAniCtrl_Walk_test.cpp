// Walk modes: the toggles between run, walk and sneak with their transitions, the always-walk
// switch, the player's stop at chasms; the water check between dry ground, wading and swimming.
#include "tests/game/npc/control/control_fixture.h"

#include "engine/world/zEventMan.h"
#include "engine/world/zWorld.h"
#include "game/npc/oNpcMessage.h"

#include <memory>

namespace {

using namespace ctltest;
using C = oCAniCtrl_Human;
using Names = std::vector<std::string>;

// Talent index given to SetTalentSkill. Skill 1 lets the toggles go to sneaking, skill 0 keeps
// them out of it.
constexpr int kTalentSneak = 8;

// Fixture for the toggle tests. The animations go into the model before MakeCharacter, because the
// character's ids, such as _s_walk, are looked up from what the model then has.
struct WalkModes : ControlTest {
    void MakeWalker() {
        Loops({"S_RUN", "S_RUNL", "S_RUNR", "S_WALK", "S_WALKL", "S_SNEAK", "S_SNEAKL", "S_1HRUN"});
        Loops({"T_RUNTURNL"}, 20);
        // T_SNEAK_2_WALK is left out on purpose: the toggle case "a missing transition" relies on
        // it not being found.
        for (const char* t :
             {"T_RUN_2_WALK", "T_RUNL_2_WALKL", "T_RUN_2_SNEAK", "T_RUNL_2_SNEAKL", "T_WALK_2_RUN",
              "T_WALKL_2_RUNL", "T_SNEAK_2_RUN", "T_SNEAKL_2_RUNL", "T_WALK_2_SNEAK"})
            Transition(t, "S_RUN");
        // A disabled animation is still found by name. The toggle therefore stores its id but
        // answers 0, unlike a missing one, which leaves -1.
        Derived(proto, "T_WALKL_2_SNEAKL", zMDL_ANI_TYPE_DISABLED);
        MakeCharacter();
    }
    // The walk mode with its stand, its left foot's step or another step playing.
    void Pose(int walkMode, char pose) {
        // The mode comes first because SetWalkMode exchanges _s_walk and _s_walkl, which the start
        // below reads. In the other order the pose would belong to the previous mode.
        ai->SetWalkMode(walkMode);
        // Clears what an earlier case left playing. Otherwise the toggle could find the old stand
        // or step and take its transition.
        model->StopAnisLayerRange(0, 1000);
        ai->StartAni(pose == 's' ? ai->_s_walk : pose == 'l' ? ai->_s_walkl : Id("S_RUNR"));
    }
};

// One toggle request with the state before it and what it must leave behind. The result is the
// return value; nextWalkMode and transition are the two fields that ToggleWalkMode later uses.
struct ToggleCase {
    const char* what;
    int walkMode;
    char pose; // 's' stand, 'l' left foot, 'o' another step
    bool sneakTalent, alwaysWalk, player;
    int target; // -1: the cycle (CanToggleWalkMode)
    int result, nextWalkMode;
    const char* transition; // null: -1
};

TEST_F(WalkModes, TogglesPrepareTheTransitionOfTheCycleOrToATarget) {
    // The modes count run 0, walk 1, sneak 2. A refusal that still shows 5 in nextWalkMode came
    // before a target was stored, as with the missing talent. A refusal that shows the target
    // failed afterwards: "neither stand nor left foot" stores 1 and then finds no transition for
    // the pose.
    const ToggleCase cases[] = {
        {"run to walk", C::ANI_WALKMODE_RUN, 's', false, false, false, -1, 1, 1, "T_RUN_2_WALK"},
        {"run to walk from the step", C::ANI_WALKMODE_RUN, 'l', false, false, false, -1, 1, 1,
         "T_RUNL_2_WALKL"},
        {"run to sneak with the talent", C::ANI_WALKMODE_RUN, 's', true, false, false, -1, 1, 2,
         "T_RUN_2_SNEAK"},
        {"walk back to run", C::ANI_WALKMODE_WALK, 's', true, false, false, -1, 1, 0, "T_WALK_2_RUN"},
        {"sneak back to run from the step", C::ANI_WALKMODE_SNEAK, 'l', false, false, false, -1, 1, 0,
         "T_SNEAKL_2_RUNL"},
        {"the player walks always", C::ANI_WALKMODE_WALK, 's', false, true, true, -1, 0, 5, nullptr},
        {"the player sneaks always", C::ANI_WALKMODE_SNEAK, 's', false, true, true, -1, 0, 5, nullptr},
        {"a character with the switch runs", C::ANI_WALKMODE_WALK, 's', false, true, false, -1, 1, 0,
         "T_WALK_2_RUN"},
        {"neither stand nor left foot", C::ANI_WALKMODE_RUN, 'o', false, false, false, -1, 0, 1, nullptr},
        {"to sneak needs the talent", C::ANI_WALKMODE_WALK, 's', false, false, false, 2, 0, 5, nullptr},
        {"walk to sneak", C::ANI_WALKMODE_WALK, 's', true, false, false, 2, 1, 2, "T_WALK_2_SNEAK"},
        {"a disabled transition", C::ANI_WALKMODE_WALK, 'l', true, false, false, 2, 0, 2, "T_WALKL_2_SNEAKL"},
        {"a missing transition", C::ANI_WALKMODE_SNEAK, 's', false, false, false, 1, 0, 1, nullptr},
        {"already there", C::ANI_WALKMODE_RUN, 's', false, false, false, 0, 0, 0, nullptr},
        {"the player may not run", C::ANI_WALKMODE_SNEAK, 's', false, true, true, 0, 0, 5, nullptr},
        {"no dry target", C::ANI_WALKMODE_RUN, 's', false, false, false, 3, 0, 5, nullptr},
    };
    MakeWalker();
    for (const ToggleCase& c : cases) {
        // The character is shared by the whole table, so talent, player and switch are written
        // anew for every case, also where they are off.
        npc->SetTalentSkill(kTalentSneak, c.sneakTalent ? 1 : 0);
        oCNpc::player = c.player ? npc : nullptr;
        ai->alwaysWalk = c.alwaysWalk;
        Pose(c.walkMode, c.pose);
        // Marker values: 5 is a mode no case expects to be chosen, so it proves that the field was
        // left alone. The 7 below must vanish in every case, since a refused toggle has to reset
        // the transition to -1 and not keep a stale id.
        ai->nextWalkMode = 5;
        ai->toggleTransitionAni = 7;
        const int result = c.target < 0 ? ai->CanToggleWalkMode() : ai->CanToggleWalkModeTo(c.target);
        EXPECT_EQ(result, c.result) << c.what;
        EXPECT_EQ(ai->nextWalkMode, c.nextWalkMode) << c.what;
        EXPECT_EQ(ai->toggleTransitionAni, c.transition ? Id(c.transition) : -1) << c.what;
    }
}

TEST_F(WalkModes, ToggleWalkModePlaysThePreparedTransitionAndSwitches) {
    MakeWalker();
    Pose(C::ANI_WALKMODE_RUN, 's');
    // A turn runs beside the stand on a layer of its own, so that the toggle has something to fade
    // besides the stand it replaces.
    ai->StartAni(Id("T_RUNTURNL"));
    // This call is a precondition, not just a check: it stores the transition and the next mode
    // that ToggleWalkMode plays and applies.
    ASSERT_EQ(ai->CanToggleWalkMode(), 1);
    // The argument is the animation that follows the transition; it ends up as the nextAni of
    // T_RUN_2_WALK.
    ai->ToggleWalkMode(Id("S_WALK"));
    EXPECT_EQ(Layer1(), Names{"T_RUN_2_WALK"});
    EXPECT_EQ(Active("T_RUN_2_WALK")->nextAni, A("S_WALK"));
    EXPECT_TRUE(Active("T_RUNTURNL")->isFadingOut) << "the turn layer fades";
    EXPECT_EQ(ai->walkMode, C::ANI_WALKMODE_WALK);
    EXPECT_EQ(ai->_s_walk, Id("S_WALK"));
    EXPECT_EQ(npc->GetBodyState(), 1);
}

TEST_F(WalkModes, TheAlwaysWalkKeyTogglesOncePerPressAndOnlyThePlayerWalksAlways) {
    MakeWalker();
    // The switch flips when the key goes from 0 to 1. Step 0 turns it on, steps 1 and 2 are the
    // key held down, step 5 turns it off after the release, and step 7 turns it on again.
    const int presses[] = {1, 1, 1, 0, 0, 1, 0, 1};
    const int switched[] = {1, 1, 1, 1, 1, 0, 0, 1};
    for (std::size_t i = 0; i < std::size(presses); ++i) {
        ai->SetAlwaysWalk(presses[i]);
        EXPECT_EQ(ai->alwaysWalk, switched[i]) << "step " << i;
    }
    // The switch is on after the last step, yet the answer is 0, because IsAlwaysWalk also
    // compares the character with oCNpc::player.
    EXPECT_EQ(ai->IsAlwaysWalk(), 0) << "not the player";
    oCNpc::player = npc;
    EXPECT_EQ(ai->IsAlwaysWalk(), 1);
    // Reports the key as released. This does not turn the switch off, as steps 3 and 6 above show.
    ai->SetAlwaysWalk(0);
}

TEST_F(WalkModes, ThePlayerStopsAtChasmsExceptWhileRunning) {
    MakeWalker();
    // Starts from 0 so that a wrongly applied walk mode would show as 1 in the check below.
    npc->SetWalkStopChasm(0);
    ai->SetWalkMode(C::ANI_WALKMODE_WALK);
    EXPECT_EQ(npc->GetWalkStopChasm(), 0) << "another character keeps its setting";
    oCNpc::player = npc;
    // Run comes twice so that the flag is seen to be cleared again after both walking and
    // sneaking. The values also index bodyStates: run 0 gives 3, walk 1 gives 1, sneak 2 gives 2.
    const int modes[] = {C::ANI_WALKMODE_WALK, C::ANI_WALKMODE_RUN, C::ANI_WALKMODE_SNEAK,
                         C::ANI_WALKMODE_RUN};
    const int stops[] = {1, 0, 1, 0};
    const int bodyStates[] = {3, 1, 2}; // BS_RUN, BS_WALK, BS_SNEAK
    for (int i = 0; i < 4; ++i) {
        ai->SetWalkMode(modes[i]);
        EXPECT_EQ(npc->GetWalkStopChasm(), stops[i]) << modes[i];
        EXPECT_EQ(npc->GetBodyState(), bodyStates[modes[i]]);
    }
}

TEST_F(WalkModes, CorrectAniStatesFadesStandsOfOtherWeaponModes) {
    MakeWalker();
    // Set before SetWalkMode, so that the character's stand is S_1HRUN and the S_RUN started below
    // counts as foreign.
    npc->fightMode = 3;
    ai->SetWalkMode(C::ANI_WALKMODE_RUN);
    model->StopAnisLayerRange(0, 1000);
    ai->StartAni(Id("S_RUN"));
    ai->CorrectAniStates();
    EXPECT_TRUE(Active("S_RUN")->isFadingOut) << "the unarmed stand goes";
    model->StopAnisLayerRange(0, 1000);
    ai->CorrectAniStates();
    EXPECT_EQ(Layer1(), Names{"S_1HRUN"}) << "an empty state layer gets the stand again";
}

// ---- water -------------------------------------------------------------------------------------

struct WaterLevels : WalkModes {
    std::unique_ptr<zCWorld> world;
    void TearDown() override {
        // The character has to leave the world before the world is destroyed, and the base
        // teardown comes last because npc is still read here. A test that fails before AddVob has
        // no home world, hence the checks.
        if (world && npc && npc->GetHomeWorld()) world->RemoveVob(npc);
        world.reset();
        WalkModes::TearDown();
    }
    // The weapon messages waiting on the character: EV_FORCEREMOVEWEAPON, high priority.
    int WeaponRemovals() const {
        zCEventManager* em = npc->GetEM();
        int n = 0;
        for (int i = 0; i < em->GetNumMessages(); ++i) {
            // The queue may hold messages of other classes; the cast gives null for them and they
            // are not counted.
            auto* msg = dynamic_cast<oCMsgWeapon*>(em->GetEventMessage(i));
            n += msg && msg->GetSubType() == oCMsgWeapon::EV_FORCEREMOVEWEAPON && msg->IsHighPriority() ? 1
                                                                                                        : 0;
        }
        return n;
    }
    // The gaps in this set matter as much as its entries. T_SNEAK_2_WALK, T_WALKWL_2_RUNL and a
    // dry backward step are absent, and the tests below check what happens without them.
    void MakeSwimmer() {
        Loops({"S_RUN", "S_RUNL", "S_WALK", "S_WALKL", "S_SNEAK", "S_WALKWL", "S_WALKWBL", "S_SWIM",
               "S_SWIMF", "S_SWIMB", "S_DIVE", "S_1HRUN"});
        for (const char* t : {"T_RUN_2_WALK", "T_RUNL_2_WALKWL", "T_SWIMF_2_WALKWL", "T_WALK_2_RUN",
                              "T_WALKWBL_2_WALKBL", "T_STAND_2_IAIM"})
            Transition(t, "S_WALK");
        MakeCharacter();
        // messages wait in the queue of a character in a world
        world = std::make_unique<zCWorld>();
        world->AddVob(npc);
    }
    void Dry(int walkMode, char pose) {
        // Pose changes the walk mode but not the action mode. Without this reset a second case
        // would begin already wading and the check would start no transition.
        ai->SetActionMode(C::ANI_ACTION_NORMAL);
        Pose(walkMode, pose);
    }
};

TEST_F(WaterLevels, ACharacterWadesInThroughTheTransitionOfItsWalkMode) {
    MakeSwimmer();
    struct Case {
        const char* what;
        int walkMode;
        char pose;
        const char* plays;
    };
    // The transition's name joins the dry pose and the water pose: the left step goes to S_WALKWL,
    // while the stand in water is the plain S_WALK. Where no transition exists, that stand starts
    // directly.
    const Case cases[] = {
        {"running stand", C::ANI_WALKMODE_RUN, 's', "T_RUN_2_WALK"},
        {"running step", C::ANI_WALKMODE_RUN, 'l', "T_RUNL_2_WALKWL"},
        {"sneaking stand, no T_SNEAK_2_WALK", C::ANI_WALKMODE_SNEAK, 's', "S_WALK"},
    };
    for (const Case& c : cases) {
        Water(0, 0);
        Dry(c.walkMode, c.pose);
        Water(1, 30);
        EXPECT_EQ(ai->CheckWaterLevel(), 0);
        EXPECT_EQ(ai->actionMode, C::ANI_ACTION_WADE) << c.what;
        EXPECT_EQ(ai->walkMode, C::ANI_WALKMODE_WATER) << c.what;
        EXPECT_EQ(Layer1(), Names{c.plays}) << c.what;
    }
    // Wading keeps the dry mode it replaced, here that of the last case. Leaving the water goes
    // back to it.
    EXPECT_EQ(ai->lastWalkMode, C::ANI_WALKMODE_SNEAK);
    // wading on: nothing more; a walk mode that changed is set back to wading
    ai->CheckWaterLevel();
    EXPECT_EQ(ai->walkMode, C::ANI_WALKMODE_WATER);
    // Written straight into the field, past SetWalkMode, to imitate a mode changed from elsewhere
    // while the water level stays the same.
    ai->walkMode = C::ANI_WALKMODE_RUN;
    ai->CheckWaterLevel();
    EXPECT_EQ(ai->walkMode, C::ANI_WALKMODE_WATER);
    EXPECT_EQ(ai->_s_walkl, Id("S_WALKWL"));
    // water below the feet is no water
    Water(1, -5);
    // The level of 1 is set, but the height of -5 overrides it, so the answer is computed from
    // both.
    EXPECT_EQ(ai->GetWaterLevel(), 0);
    EXPECT_EQ(ai->IsInWater(), 0);
}

TEST_F(WaterLevels, AtSwimmingDepthAWadingCharacterSwimsOnceItsWeaponIsAway) {
    MakeSwimmer();
    Water(1, 30);
    Dry(C::ANI_WALKMODE_RUN, 'l');
    // Brings the character into wading first, since the step to swimming is taken from there.
    ai->CheckWaterLevel();
    ASSERT_EQ(ai->actionMode, C::ANI_ACTION_WADE);

    // An armed character at swimming depth stays wading and gets a removal message instead. The
    // second check below must see that message waiting and add no other.
    npc->fightMode = 3;
    Water(2, 150);
    EXPECT_EQ(ai->GetWaterLevel(), 2);
    ai->CheckWaterLevel();
    EXPECT_EQ(WeaponRemovals(), 1) << "the weapon is taken away first";
    EXPECT_EQ(ai->actionMode, C::ANI_ACTION_WADE);
    ai->CheckWaterLevel();
    EXPECT_EQ(WeaponRemovals(), 1) << "one message while it waits";
    npc->GetEM()->Clear();

    // Stands in for the weapon having been put away. The queue was emptied above, so that a new
    // message would show in the count.
    npc->fightMode = 0;
    model->StopAnisLayerRange(0, 1000);
    // The playing pose decides how swimming begins: from the left step it is S_SWIMF, whereas the
    // monster below, with nothing playing, gets S_SWIM.
    ai->StartAni(ai->_s_walkl);
    ai->CheckWaterLevel();
    EXPECT_EQ(ai->actionMode, C::ANI_ACTION_SWIM);
    EXPECT_EQ(Layer1(), Names{"S_SWIMF"}) << "forward from the step";
    EXPECT_EQ(ai->nextState, zCAIPlayer::zMOVE_SWIM);
    EXPECT_EQ(npc->GetBodyState(), 5);
    EXPECT_EQ(ai->surfaceAlign, 0);
    ai->CheckWaterLevel();
    EXPECT_EQ(WeaponRemovals(), 0) << "unarmed";

    // a monster swims with its weapon
    ai->SetActionMode(C::ANI_ACTION_WADE);
    npc->fightMode = 3;
    // The weapon mode is again 3, as in the refused attempt above, so the guild alone makes the
    // difference.
    npc->SetTrueGuild(30);
    model->StopAnisLayerRange(0, 1000);
    ai->CheckWaterLevel();
    EXPECT_EQ(ai->actionMode, C::ANI_ACTION_SWIM);
    EXPECT_EQ(Layer1(), Names{"S_SWIM"});
    EXPECT_EQ(WeaponRemovals(), 0);
}

TEST_F(WaterLevels, BackOnItsFeetASwimmerWadesAndOnDryGroundRunsAgain) {
    MakeSwimmer();
    Water(2, 150);
    // The swimmer is set up directly and not through the water check, so action mode, walk mode
    // and animation must be made to agree by hand.
    ai->SetActionMode(C::ANI_ACTION_SWIM);
    ai->SetWalkMode(C::ANI_WALKMODE_SWIM);
    model->StopAnisLayerRange(0, 1000);
    ai->StartAni(Id("S_SWIMF"));
    // Taken before the check, because the check itself moves the character when it gets back on
    // its feet.
    const zVEC3 before = npc->GetPositionWorld();
    Water(1, 60);
    ai->CheckWaterLevel();
    EXPECT_EQ(ai->actionMode, C::ANI_ACTION_WADE);
    EXPECT_EQ(ai->walkMode, C::ANI_WALKMODE_WATER);
    EXPECT_EQ(Layer1(), Names{"T_SWIMF_2_WALKWL"});
    EXPECT_NEAR((npc->GetPositionWorld() - before).Length(), 10, 1e-3) << "a step forward";
    // Swimming sets surfaceAlign to 0; wading restores it from the lower two bits of
    // surfaceAlignMode.
    EXPECT_EQ(ai->surfaceAlign, ai->surfaceAlignMode & 3);

    model->StopAnisLayerRange(0, 1000);
    ai->StartAni(ai->_s_walk);
    Water(0, 0);
    ai->CheckWaterLevel();
    EXPECT_EQ(ai->actionMode, C::ANI_ACTION_NORMAL);
    EXPECT_EQ(ai->walkMode, C::ANI_WALKMODE_RUN) << "the last dry walk mode";
    EXPECT_EQ(Layer1(), Names{"T_WALK_2_RUN"});
    EXPECT_EQ(Active("T_WALK_2_RUN")->nextAni, A("S_RUN")) << "into the new stand";
}

TEST_F(WaterLevels, LeavingTheWaterWithoutTheTransitionWarnsAndStaysWading) {
    MakeSwimmer();
    Water(1, 30);
    Dry(C::ANI_WALKMODE_RUN, 's');
    ai->CheckWaterLevel();
    model->StopAnisLayerRange(0, 1000);
    // From the left step the way out needs T_WALKWL_2_RUNL, which MakeSwimmer does not provide.
    ai->StartAni(ai->_s_walkl);
    Water(0, 0);
    // The failed attempt changes no mode, so the next check tries again and warns again: two
    // checks, two warnings.
    for (int frame = 0; frame < 2; ++frame)
        ai->CheckWaterLevel();
    EXPECT_EQ(Count("U: NPC: Transition T_WALKWL_2_RUNL not found."), 2) << "every frame";
    EXPECT_EQ(ai->actionMode, C::ANI_ACTION_WADE);
    EXPECT_EQ(ai->walkMode, C::ANI_WALKMODE_WATER);

    // backwards out: T_WALKWBL_2_WALKBL into the new backward step
    model->StopAnisLayerRange(0, 1000);
    ai->StartAni(ai->_s_walkbl);
    // A flying animation delays the change even though the transition exists. Once the flag is
    // cleared, the same call goes through.
    model->isFlying = 1;
    ai->CheckWaterLevel();
    EXPECT_EQ(ai->actionMode, C::ANI_ACTION_WADE) << "held by a flying animation";
    model->isFlying = 0;
    ai->CheckWaterLevel();
    EXPECT_EQ(ai->actionMode, C::ANI_ACTION_NORMAL);
    EXPECT_EQ(Layer1(), Names{"T_WALKWBL_2_WALKBL"});
    EXPECT_EQ(Active("T_WALKWBL_2_WALKBL")->nextAni, A("S_RUN")) << "no backward step: the stand";
}

TEST_F(WaterLevels, SwimmingDropsTheItemAimUntilTheNextLookUpAndTheDeadStayPut) {
    MakeSwimmer();
    EXPECT_EQ(ai->t_stand_2_iaim, Id("T_STAND_2_IAIM"));
    ai->SetWalkMode(C::ANI_WALKMODE_DIVE);
    EXPECT_EQ(ai->t_stand_2_iaim, -1);
    EXPECT_EQ(npc->GetBodyState(), 7);
    // Looks the animations up by name again, which brings back the id that the dive mode had set
    // to -1.
    ai->InitAnimations();
    EXPECT_EQ(ai->t_stand_2_iaim, Id("T_STAND_2_IAIM"));

    // diving: the water check leaves the diver alone; out of the water a swimmer stands
    ai->SetActionMode(C::ANI_ACTION_DIVE);
    // This level turns a swimmer into a wader in the test above; the diver must keep its mode.
    Water(1, 30);
    ai->CheckWaterLevel();
    EXPECT_EQ(ai->actionMode, C::ANI_ACTION_DIVE);
    EXPECT_EQ(ai->wallSliding, 1);
    Water(0, 0);
    ai->CheckWaterLevel();
    EXPECT_EQ(ai->actionMode, C::ANI_ACTION_NORMAL);
    EXPECT_EQ(ai->wallSliding, 0);

    ai->SetActionMode(C::ANI_ACTION_SWIM);
    // The water level is still 0, which has just put the diver back on its feet, so the missing
    // hit points are what holds the swimmer here.
    npc->attribute[NPC_ATR_HITPOINTS] = 0;
    ai->CheckWaterLevel();
    EXPECT_EQ(ai->actionMode, C::ANI_ACTION_SWIM) << "a dead character is left alone";
}

} // namespace

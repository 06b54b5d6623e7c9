// The human AI's frame: its steps in order for the hero, another character and a dead one, on a
// controller and a character that record their steps; bleeding by blood detail; the ignore list;
// the standing AI.
#include "game/npc/control/oAIHuman.h"
#include "game/npc/magic/oVisFX.h"
#include "game/npc/oFocus.h"
#include "tests/game/npc/control/control_fixture.h"
#include "tests/support/oLifeServiceDouble.h"

namespace {

using ctltest::ControlTest;

// One list shared by the controller, the character, the highlight and the life service double, so
// the order of calls across these objects can be compared as a whole. It outlives each test, so
// whoever compares it must clear it first.
std::vector<std::string>& Steps() {
    static std::vector<std::string> s;
    return s;
}

// A controller whose control, interaction and magic steps only record themselves.
class StepAI : public oCAIHuman {
public:
    void ChangeCamModeBySituation() override { Steps().push_back("camera"); }
    void CheckSpecialStates() override { Steps().push_back("specialStates"); }
    void CheckJump() override { Steps().push_back("jump"); }
    // The 0 lets the hero's frame go on: the expected order has the walk step right after this
    // one.
    int PC_CheckSpecialStates() override {
        Steps().push_back("pcSpecialStates");
        return 0;
    }
    void _WalkCycle() override { Steps().push_back("walk"); }
    int CheckItemInteraction() override {
        Steps().push_back("items");
        return 0;
    }
    int CheckMobInteraction() override {
        Steps().push_back("mobs");
        return 0;
    }
    void CheckFocusVob(int) override { Steps().push_back("focus"); }
    int CheckActiveSpells() override {
        Steps().push_back("activeSpells");
        return 0;
    }
};

// A character whose situation, spell and slot steps only record themselves.
class StepNpc : public oCNpc {
public:
    void CheckSpecialSituations() override { Steps().push_back("situations"); }
    void DoSpellBook() override { Steps().push_back("spellBook"); }
    void UpdateSlots() override { Steps().push_back("slots"); }
    int DoActiveSpells() override {
        Steps().push_back("doSpells");
        return 1;
    }
};

// The focus highlight's effect, which notes that the frame stopped it.
class StepHighlight : public oCVisualFX {
public:
    void Stop(int) override { Steps().push_back("noHighlight"); }
};

// Swaps the global AI factory and may have the blood detail changed by a test, so both are saved
// in SetUp and put back in TearDown.
struct HumanAI : ControlTest {
    oCAIHuman* human = nullptr;
    int savedBlood = 0;
    oCLifeServiceDouble life;
    oCAIHuman* (*savedCreate)() = nullptr;

    void SetUp() override {
        ControlTest::SetUp();
        Loops({"S_RUN", "S_FALLEN", "S_FALLENB", "S_HANG"});
        Transition("T_FALLEN_2_STAND", "S_RUN");
        Transition("T_FALLENB_2_STAND", "S_RUN");
        Transition("T_HANG_2_STAND", "S_RUN");
        savedCreate = oCNpc::s_createHumanAI;
        // Must be in place before MakeCharacter, so that the character gets a StepAI and the cast
        // below finds an oCAIHuman.
        oCNpc::s_createHumanAI = []() -> oCAIHuman* { return new StepAI; };
        MakeCharacter(new StepNpc);
        human = dynamic_cast<oCAIHuman*>(ai);
        // Drops whatever building the character recorded, so a test starts from an empty list.
        Steps().clear();
        savedBlood = oCNpc::modeBlood;
        life.checkRemoveNpc = [](oCNpc*) {
            Steps().push_back("spawn");
            return false;
        };
        life.Install();
    }
    void TearDown() override {
        oCNpc::s_createHumanAI = savedCreate;
        oCNpc::modeBlood = savedBlood;
        ControlTest::TearDown();
    }
    int Frame() {
        // Starts at a value no case expects, so a frame that leaves it unwritten fails the
        // comparison.
        int deleted = -1;
        human->DoAI(npc, deleted);
        return deleted;
    }
};

TEST_F(HumanAI, TheFrameRunsItsStepsInOrder) {
    ASSERT_NE(human, nullptr);
    struct Case {
        const char* who;
        std::vector<std::string> steps;
        int deleted;
    } cases[] = {
        {"another character", {"specialStates", "jump", "spellBook", "slots", "doSpells", "spawn"}, 1},
        {"the hero",
         {"camera", "specialStates", "noHighlight", "situations", "focus", "items", "mobs", "pcSpecialStates",
          "walk", "spellBook", "slots", "activeSpells", "doSpells", "spawn"},
         1},
        {"a dead hero", {"camera", "spawn"}, 0},
    };
    // The rows share one character and build on each other: the second makes it the player, the
    // third kills that same hero. Reordering them would change what each one tests.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.who);
        if (std::string(c.who) == "the hero") {
            npc->SetAsPlayer();
            oCNpcFocus::highLightFX = new StepHighlight;
        }
        if (std::string(c.who) == "a dead hero") {
            npc->attribute[NPC_ATR_HITPOINTS] = 0;
            npc->inventory.Open(0, 0, 0);
            npc->inventory.Activate();
        }
        // Cleared after the preparation above, so only steps from the frame itself are compared.
        Steps().clear();
        EXPECT_EQ(Frame(), c.deleted);
        EXPECT_EQ(Steps(), c.steps);
        if (std::string(c.who) == "a dead hero") {
            EXPECT_FALSE(npc->inventory.IsActive()) << "the dead hero's inventory stops taking keys";
        }
    }
}

TEST_F(HumanAI, AnotherCharactersFrameChecksItsPerceptionAtItsInterval) {
    // a world with a second character to sense, and the player perception enabled
    zCWorld* world = new zCWorld;
    world->AddVob(npc);
    auto* other = new oCNpc;
    other->attribute[NPC_ATR_HITPOINTS] = 5;
    // 100 away, well inside the senses range of 1000 set below.
    other->SetPositionWorld(zVEC3(100, 0, 0));
    world->AddVob(other);
    oCNpc::player = other;
    npc->sensesRange = 1000;
    npc->EnablePerception(1, 1);
    npc->SetPerceptionTime(500);
    SetFrameTime(200);
    // a check takes its interval off the time gathered
    auto checks = [&] {
        int n = 0;
        for (int i = 0; i < 5; ++i) {
            // Each frame gathers 200 and a check takes 500 off, so the value falls only in a frame
            // that checked. This way of counting holds only while the frame time is shorter than
            // the interval. From zero the time runs 200, 400, 600 less 500 = 100, 300, 500 less
            // 500 = 0: two checks.
            const float before = npc->percActiveTime;
            Frame();
            if (npc->percActiveTime < before) ++n;
        }
        return n;
    };
    EXPECT_EQ(checks(), 2) << "1000 ms of frames with a 500 ms interval";
    // switched off, the character AI senses nothing
    oCNpc::SetNpcAIDisabled(1);
    // Compared after five more frames: with the AI disabled, time is neither gathered nor spent.
    const float idle = npc->percActiveTime;
    EXPECT_EQ(checks(), 0);
    EXPECT_EQ(npc->percActiveTime, idle);
    oCNpc::SetNpcAIDisabled(0);
    // The global pointer is cleared and both vobs leave the world before the releases, so nothing
    // is left pointing at the second character once it is gone.
    oCNpc::player = nullptr;
    world->RemoveVob(other);
    world->RemoveVob(npc);
    other->Release();
    world->Release();
}

TEST_F(HumanAI, BleedingFollowsTheBloodDetailAndTheHitPoints) {
    struct Case {
        // The expected flow at detail 3 fits 1 - 2 * hp / hpMax, held at 0 from half health up: 2
        // of 10 gives 0.6, 1 of 10 gives 0.8, 5 of 10 gives 0. Detail 2 gives 0 even at 1 of 10,
        // and a maximum of 0 must give 0 rather than divide by it.
        int blood, hp, hpMax;
        float flow;
    } cases[] = {{2, 1, 10, 0},    {3, 10, 10, 0},   {3, 5, 10, 0},
                 {3, 2, 10, 0.6f}, {3, 1, 10, 0.8f}, {3, 5, 0, 0}};
    for (const Case& c : cases) {
        oCNpc::modeBlood = c.blood;
        npc->attribute[NPC_ATR_HITPOINTS] = c.hp;
        npc->attribute[NPC_ATR_HITPOINTSMAX] = c.hpMax;
        // No real flow is negative, so a row expecting 0 passes only if the frame wrote it.
        human->bloodFlow = -1;
        Frame();
        EXPECT_NEAR(human->bloodFlow, c.flow, 1e-4f) << c.blood << " " << c.hp << "/" << c.hpMax;
    }
    // the dead do not get that far
    npc->attribute[NPC_ATR_HITPOINTS] = 0;
    // Here the marker has to survive, which shows that a dead character's frame leaves the flow
    // untouched.
    human->bloodFlow = -1;
    Frame();
    EXPECT_EQ(human->bloodFlow, -1);
}

TEST_F(HumanAI, TheIgnoreListNeedsOneRemovalPerAddition) {
    auto* vob = new zCVob;
    EXPECT_EQ(human->CanThisCollideWith(vob), 1);
    human->AddIgnoreCD(vob);
    human->AddIgnoreCD(vob);
    EXPECT_EQ(human->CanThisCollideWith(vob), 0);
    human->SubIgnoreCD(vob);
    // Two additions less one removal leave one entry, so the vob is still ignored.
    EXPECT_EQ(human->CanThisCollideWith(vob), 0);
    human->SubIgnoreCD(vob);
    EXPECT_EQ(human->CanThisCollideWith(vob), 1);
    human->SubIgnoreCD(vob); // absent: nothing
    vob->Release();
    // Only the lowest bit is kept: 3 (binary 11) reads back as 1, and 2 (binary 10) as 0.
    human->SetShowAI(3);
    EXPECT_EQ(human->GetShowAI(), 1);
    human->SetShowAI(2);
    EXPECT_EQ(human->GetShowAI(), 0);
}

} // namespace

// Focus modes from a fixture script: the six instances by mode, squared ranges and the largest
// range, range, angle and priority answers for characters, items and interactive objects, mode
// switching with its log line, the highlight effect, and an instance of another class.

#include "game/npc/oFocus.h"
#include "tests/game/npc/npc_fixture.h"
#include "tests/support/oEffectServiceDouble.h"

namespace {

// Normal: the far range beyond the near one; Melee: no items; the others with their own ranges.
const char* kFocusScript = R"(
instance Focus_Normal (C_FOCUS) {
    npc_longrange = 1500; npc_range1 = 100; npc_range2 = 400; npc_azi = 45;
    npc_elevdo = -30; npc_elevup = 60; npc_prio = 2;
    item_range1 = 0; item_range2 = 300; item_azi = 20; item_elevdo = -89; item_elevup = 10; item_prio = 1;
    mob_range1 = 50; mob_range2 = 250; mob_azi = 30; mob_elevdo = -10; mob_elevup = 10; mob_prio = 0;
};
instance Focus_Melee (C_FOCUS) {
    npc_range2 = 500; npc_azi = 60; npc_elevdo = -89; npc_elevup = 89; npc_prio = 1;
    item_range2 = 5000; item_prio = -1; mob_prio = -1;
};
instance Focus_Ranged (C_FOCUS) { npc_range1 = 200; npc_range2 = 3000; npc_prio = 1; item_prio = -1; mob_prio = -1; };
instance Focus_Throw_Item (C_FOCUS) { item_range2 = 1200; npc_prio = 1; };
instance Focus_Throw_Mob (C_FOCUS) { mob_range2 = 900; npc_prio = 1; };
instance Focus_Magic (C_FOCUS) { npc_range2 = 2500; npc_prio = 1; };
)";

// Builds focus modes from a script with six instances and checks what they answer and when the
// current mode and the highlight effect change. The modes and the highlight are static state of
// oCNpcFocus, so the fixture clears the modes before and after each test. A test that uses the
// mode list compiles the script first and then calls InitFocusModes. Effects come from a double
// whose callback makes a tstFX and notes it in s_started, where the tests count the starts.
std::vector<oCVisualFX*> s_started;

// A highlight effect that notes its start and stop.
class tstFX : public oCVisualFX {
public:
    void Stop(int) override { ++stops; }
    int stops = 0;
};

struct FocusTest : npctest::NpcTest {
    void SetUp() override {
        NpcTest::SetUp();
        oCNpcFocus::ExitFocusModes();
        s_started.clear();
        effects.createAndPlay = [](const zSTRING& name, zCVob* origin, zCVob* target, int level) -> oCVisualFX* {
            EXPECT_EQ(name, "FOCUS_HIGHLIGHT");
            EXPECT_EQ(origin, target);
            EXPECT_EQ(level, 1);
            auto* fx = new tstFX;
            fx->SetOrigin(origin);
            // The list takes no reference, so it is good for counting, but an entry may be gone
            // once the focus has released its effect.
            s_started.push_back(fx);
            return fx;
        };
    }
    void TearDown() override {
        oCNpcFocus::ExitFocusModes();
        // The option is static too and would otherwise stay set for later tests.
        oCNpcFocus::s_iHightlightMeleeFocus = 0;
        NpcTest::TearDown();
    }
    testsupport::oCEffectServiceDouble effects;
};

constexpr int NPC = oCNpcFocus::TYPE_NPC, ITEM = oCNpcFocus::TYPE_ITEM, MOB = oCNpcFocus::TYPE_MOB;

} // namespace

TEST_F(FocusTest, ModesComeFromTheirInstancesWithSquaredRanges) {
    EXPECT_EQ(oCNpcFocus::GetFocusName(), "no focus");
    CompileScripts(kFocusScript);
    oCNpcFocus::InitFocusModes();
    EXPECT_EQ(oCNpcFocus::GetFocusName(), "FOCUS_NORMAL");
    EXPECT_TRUE(Logged("U:FCS:Focus-Mode set to FOCUS_NORMAL"));
    // The list index is the mode number: 0 normal, 1 melee, 2 ranged, 3 throw item, 4 throw mob, 5
    // magic.
    const oCNpcFocus& normal = *oCNpcFocus::focuslist[0];
    // GetMaxRange answers in plain units while the ranges below are squared: 1500 here, but 400 *
    // 400 = 160000 from GetRange2.
    EXPECT_FLOAT_EQ(normal.GetMaxRange(), 1500);
    EXPECT_FLOAT_EQ(normal.GetRange2(), 400.0f * 400.0f);
    EXPECT_FLOAT_EQ(normal.npcMinRange, 100.0f * 100.0f);
    EXPECT_FLOAT_EQ(normal.npcFarRange, 1500.0f * 1500.0f);
    EXPECT_FLOAT_EQ(normal.GetItemThrowRange(), 300.0f * 300.0f);
    EXPECT_FLOAT_EQ(normal.GetMobThrowRange(), 250.0f * 250.0f);
    EXPECT_FLOAT_EQ(normal.GetAzi(), 45);
    // Melee's item priority is -1, yet its item_range2 of 5000 still beats its npc_range2 of 500.
    EXPECT_FLOAT_EQ(oCNpcFocus::focuslist[1]->GetMaxRange(), 5000) << "an item range counts too";
    EXPECT_FLOAT_EQ(oCNpcFocus::focuslist[3]->GetItemThrowRange(), 1200.0f * 1200.0f);
    EXPECT_FLOAT_EQ(oCNpcFocus::focuslist[4]->GetMobThrowRange(), 900.0f * 900.0f);

    oCNpcFocus::SetFocusMode(2);
    EXPECT_EQ(oCNpcFocus::GetFocusName(), "FOCUS_RANGED");
    EXPECT_TRUE(Logged("U:FCS:Focus-Mode set to FOCUS_RANGED"));
    // Modes run from 0 to 5; numbers outside that must leave the current mode as it was.
    for (int bad : {-1, 6, 100})
        oCNpcFocus::SetFocusMode(bad);
    EXPECT_EQ(oCNpcFocus::GetFocusName(), "FOCUS_RANGED");
    oCNpcFocus::ExitFocusModes();
    EXPECT_EQ(oCNpcFocus::GetFocusName(), "no focus");
    EXPECT_EQ(oCNpcFocus::focuslist[0], nullptr);
}

TEST_F(FocusTest, RangeAngleAndPriorityAnswerPerKind) {
    CompileScripts(kFocusScript);
    oCNpcFocus::InitFocusModes();
    const oCNpcFocus& normal = *oCNpcFocus::focuslist[0];
    const oCNpcFocus& melee = *oCNpcFocus::focuslist[1];
    struct Range {
        int type;
        float dist;
        int want;
    } ranges[] = {
        {NPC, 99.9f, 0}, {NPC, 100, 1},
        {NPC, 400, 1},   {NPC, 900, 1},
        {NPC, 1500, 1},  {NPC, 1500.5f, 0},
        {ITEM, 0, 1},    {ITEM, 300, 1},
        {ITEM, 301, 0},  {MOB, 49, 0},
        {MOB, 50, 1},    {MOB, 250, 1},
        {MOB, 251, 0},   {zVOB_TYPE_NORMAL, 10, 0},
    };
    // IsInRange takes a squared distance. Both bounds count as inside: an item at 300 gives 90000
    // and passes, at 301 it gives 90601 and fails. For a character the upper bound is
    // npc_longrange, 1500, not npc_range2, 400, so 900 still passes.
    for (const Range& r : ranges)
        EXPECT_EQ(normal.IsInRange(r.type, r.dist * r.dist), r.want) << r.type << " at " << r.dist;
    struct Angle {
        int type;
        float azi, elev;
        int want;
    } angles[] = {
        {NPC, 45.9f, 0, 1},  {NPC, -45.9f, 0, 1},   {NPC, 46, 0, 0},      {NPC, 0, -30, 1},
        {NPC, 0, -30.1f, 0}, {NPC, 0, 60, 1},       {ITEM, 20.5f, 10, 1}, {ITEM, 21, 0, 0},
        {ITEM, 0, 10.5f, 0}, {MOB, -30.9f, -10, 1}, {MOB, 0, 11, 0},      {zVOB_TYPE_NORMAL, 0, 0, 0},
    };
    // The azimuth is judged as if its sign and fraction were dropped: -45.9 counts as 45 and
    // passes the limit of 45, while 46 fails. Elevation keeps its fraction, with the limits
    // inside: -30 passes, -30.1 fails.
    for (const Angle& a : angles)
        EXPECT_EQ(normal.IsInAngle(a.type, a.azi, a.elev), a.want)
            << a.type << " at " << a.azi << "/" << a.elev;

    EXPECT_EQ(normal.GetPriority(NPC), 2);
    EXPECT_EQ(normal.GetPriority(ITEM), 1);
    EXPECT_EQ(normal.GetPriority(MOB), 0);
    EXPECT_EQ(normal.GetPriority(zVOB_TYPE_LIGHT), -1);
    // Priority 0 is still valid; a negative one shuts the kind out, and a light, which has no
    // settings, gets -1.
    EXPECT_TRUE(normal.IsValid(MOB));
    EXPECT_FALSE(normal.IsValid(zVOB_TYPE_LIGHT));
    // True when the first priority is the smaller: item 1 against character 2. Equal priorities
    // give false.
    EXPECT_TRUE(normal.HasLowerPriority(ITEM, NPC));
    EXPECT_FALSE(normal.HasLowerPriority(NPC, ITEM));
    EXPECT_FALSE(normal.HasLowerPriority(NPC, NPC));
    EXPECT_TRUE(normal.HasLowerPriority(zVOB_TYPE_LIGHT, MOB));
    // no items in melee, however close
    EXPECT_FALSE(melee.IsValid(ITEM));
    EXPECT_FALSE(melee.IsValid(MOB));
    EXPECT_TRUE(melee.IsInRange(NPC, 0));
}

TEST_F(FocusTest, TheHighlightPlaysForItsOptionValuesAndIsNotRestarted) {
    oCNpc* a = New(nullptr);
    oCNpc* b = New(nullptr);
    struct Case {
        int option;
        bool plays;
    } cases[] = {{0, false}, {1, true}, {2, false}, {3, true}};
    // Options 1 and 3 play the effect, 0 and 2 don't. isHighLighted becomes 1 in all four cases,
    // so it doesn't tell whether an effect is running.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.option);
        oCNpcFocus::s_iHightlightMeleeFocus = c.option;
        s_started.clear();
        oCNpcFocus::StartHighlightningFX(a);
        EXPECT_EQ(oCNpcFocus::isHighLighted, 1);
        EXPECT_EQ(s_started.size(), c.plays ? 1u : 0u);
        oCNpcFocus::StartHighlightningFX(a);
        EXPECT_EQ(s_started.size(), c.plays ? 1u : 0u) << "the same character keeps its effect";
        // Without this stop, the next round's start for the same character would be taken as
        // already done.
        oCNpcFocus::StopHighlightningFX();
        EXPECT_EQ(oCNpcFocus::isHighLighted, 0);
        EXPECT_EQ(oCNpcFocus::highLightFX, nullptr);
    }
    oCNpcFocus::s_iHightlightMeleeFocus = 1;
    oCNpcFocus::StartHighlightningFX(a);
    auto* first = static_cast<tstFX*>(oCNpcFocus::highLightFX);
    // The test's reference keeps first readable after the switch to b, which stops it and gives up
    // the focus's own reference: 2 falls to 1.
    first->AddRef();
    oCNpcFocus::StartHighlightningFX(b);
    EXPECT_EQ(first->stops, 1);
    EXPECT_EQ(first->GetRefCtr(), 1) << "the old effect was released";
    EXPECT_EQ(oCNpcFocus::highLightFX->GetOrigin(), b);
    first->Release();
}

// The hero's focus follows his weapon mode: the normal focus with no weapon readied (he takes and
// uses things again once he puts it away), melee for fists and blades, ranged, magic.
TEST_F(FocusTest, TheHerosFocusFollowsHisWeaponMode) {
    CompileScripts(kFocusScript);
    oCNpcFocus::InitFocusModes();
    oCNpc* hero = New(nullptr);
    oCNpc::player = hero;
    const struct {
        int mode;
        const char* focus;
    } cases[] = {{NPC_WEAPON_FIST, "FOCUS_MELEE"}, {NPC_WEAPON_NONE, "FOCUS_NORMAL"}, {NPC_WEAPON_1HS, "FOCUS_MELEE"},
                 {NPC_WEAPON_NONE, "FOCUS_NORMAL"}, {NPC_WEAPON_2HS, "FOCUS_MELEE"}, {NPC_WEAPON_BOW, "FOCUS_RANGED"},
                 {NPC_WEAPON_CBOW, "FOCUS_RANGED"}, {NPC_WEAPON_MAG, "FOCUS_MAGIC"}, {-3, "FOCUS_NORMAL"}};
    // The order matters: NPC_WEAPON_NONE sits between the melee modes so that each has to switch
    // the focus anew, and -3 follows magic so that the fall back to normal is a real change.
    for (const auto& c : cases) {
        hero->SetWeaponMode(c.mode);
        EXPECT_EQ(oCNpcFocus::GetFocusName(), c.focus) << "weapon mode " << c.mode;
    }
    oCNpc* other = New(nullptr);
    // The loop ended on the normal focus, and this weapon mode would give melee if it came from
    // the hero, so a wrong switch would show.
    other->SetWeaponMode(NPC_WEAPON_1HS);
    EXPECT_EQ(oCNpcFocus::GetFocusName(), "FOCUS_NORMAL") << "another character leaves the hero's focus";
    // The player pointer is static and would otherwise carry this character into later tests.
    oCNpc::player = nullptr;
}

TEST_F(FocusTest, AnInstanceOfAnotherClassLeavesTheModeEmpty) {
    CompileScripts(std::string(kFocusScript) + "instance FOCUS_WRONG (C_NPC) { level = 3; };\n");
    oCNpcFocus mode;
    mode.Init(zSTRING("focus_wrong"));
    EXPECT_FLOAT_EQ(mode.GetMaxRange(), 0);
    EXPECT_EQ(mode.npcPriority, 0);
    EXPECT_TRUE(Logged("FOCUS_WRONG is not of a focus class"));
    // A name with no instance ends like one of the wrong class, with a largest range of 0.
    oCNpcFocus missing;
    missing.Init(zSTRING("NO_SUCH_FOCUS"));
    EXPECT_FLOAT_EQ(missing.GetMaxRange(), 0);
}

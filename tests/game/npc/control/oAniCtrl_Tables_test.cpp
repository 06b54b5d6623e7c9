// The human animation controller's animation tables composed from the weapon and walk words,
// an overlay over them, the start rules, the stand search and the guild values.
#include "tests/game/npc/control/control_fixture.h"

#include <functional>

namespace {

using namespace ctltest;
using C = oCAniCtrl_Human;

// Names the fixture model has; every other name the controller composes is missing.
const char* const kPresent[] = {"S_RUN",
                                "S_RUNL",
                                "T_RUN_2_RUNL",
                                "T_RUNL_2_RUN",
                                "S_RUNR",
                                "T_RUNTURNL",
                                "T_RUNSTRAFER",
                                "T_RUNBR_2_RUN",
                                "S_WALK",
                                "S_WALKL",
                                "T_WALKBL_2_WALK",
                                "S_SNEAK",
                                "T_SNEAKTURNR",
                                "T_JUMPB",
                                "T_RUN_2_WALK",
                                "T_SNEAK_2_RUN",
                                "T_RUNL_2_JUMP",
                                "T_JUMP_2_RUNL",
                                "S_1HRUN",
                                "S_1HRUNL",
                                "T_1HRUNL_2_1HRUNR",
                                "S_1HWALKBR",
                                "T_1HSNEAKSTRAFEL",
                                "T_1HJUMPB",
                                "T_1HWALK_2_1HRUN",
                                "T_JUMP_2_1HRUNL",
                                "S_FISTRUN",
                                "S_FISTWALK",
                                "S_1HSAIM",
                                "S_DAGAIM",
                                "T_1HWALK_2_1HSAIM",
                                "T_1HSAIM_2_1HWALK",
                                "T_1HATTACKL",
                                "S_1HATTACK",
                                "T_1HPARADES",
                                "T_1HATTACKMOVE",
                                "T_BOWAIM_2_BOWSHOOT",
                                "S_BOWSHOOT",
                                "T_BOWRELOAD",
                                "T_CBOWAIM_2_CBOWWALK",
                                "S_MAGAIM",
                                "S_DEAD",
                                "S_DEADB",
                                "S_HANG",
                                "T_HANG_2_STAND",
                                "T_STUMBLEB",
                                "S_JUMPSTAND",
                                "T_JUMPUP_2_FALLDN",
                                "S_FALLDN",
                                "T_WALK_2_WALKWL",
                                "S_WALKWL",
                                "T_WALKWBR_2_WALK",
                                "S_SWIM",
                                "S_SWIMF",
                                "T_SWIMB_2_WALKWBL",
                                "S_DIVE",
                                "T_DIVETURNR",
                                "S_DROWNED",
                                "T_LOOK",
                                "T_WARN",
                                "T_STAND_2_IAIM",
                                "S_TORCH",
                                "S_1H",
                                "S_MAG",
                                "T_STAND_2_JUMPUPMID",
                                "S_JUMPUPLOW"};

// One row ties a composed name to the table entry that must hold its id. The entry is a function
// of the controller and not a stored number, so the same rows can be read again after the tables
// are rebuilt, as the overlay test does.
struct TableRow {
    const char* name; // the composed name the entry must hold the id of
    std::function<int(const C&)> entry;
};

// Rows by weapon mode, walk family, fight table and single group, as the naming scheme gives them.
std::vector<TableRow> Rows() {
    // The index picks the weapon mode: 0 is unarmed, 1 fist, 2 dagger, 3 one-handed, 4 two-handed,
    // 5 bow, 6 crossbow, 7 magic. Names absent from kPresent, such as S_RUNBL, T_WALK_2_RUN or
    // S_2HRUN, are listed on purpose: their entries must be -1, which shows that a missing
    // animation is looked up and marked, not skipped.
    return {
        {"S_RUN", [](const C& c) { return c.s_run[0]; }},
        {"T_RUN_2_RUNL", [](const C& c) { return c.t_run_2_runl[0]; }},
        {"T_RUNL_2_RUN", [](const C& c) { return c.t_runl_2_run[0]; }},
        {"S_RUNR", [](const C& c) { return c.s_runr[0]; }},
        {"T_RUNR_2_RUNL", [](const C& c) { return c.t_runr_2_runl[0]; }},
        {"T_RUNTURNL", [](const C& c) { return c.t_runturnl[0]; }},
        {"T_RUNSTRAFER", [](const C& c) { return c.t_runstrafer[0]; }},
        {"T_RUNBR_2_RUN", [](const C& c) { return c.t_runbr_2_run[0]; }},
        {"S_RUNBL", [](const C& c) { return c.s_runbl[0]; }},
        {"T_JUMPB", [](const C& c) { return c.t_jumpb[0]; }},
        {"T_RUN_2_WALK", [](const C& c) { return c.t_run_2_walk[0]; }},
        {"T_WALK_2_RUN", [](const C& c) { return c.t_walk_2_run[0]; }},
        {"T_SNEAK_2_RUN", [](const C& c) { return c.t_sneak_2_run[0]; }},
        {"S_WALK", [](const C& c) { return c.s_walk[0]; }},
        {"S_WALKL", [](const C& c) { return c.s_walkl[0]; }},
        {"T_WALKBL_2_WALK", [](const C& c) { return c.t_walkbl_2_walk[0]; }},
        {"S_SNEAK", [](const C& c) { return c.s_sneak[0]; }},
        {"T_SNEAKTURNR", [](const C& c) { return c.t_sneakturnr[0]; }},
        {"T_RUNL_2_JUMP", [](const C& c) { return c.t_runl_2_jump[0]; }},
        {"T_JUMP_2_RUNL", [](const C& c) { return c.t_jump_2_runl[0]; }},
        {"S_FISTRUN", [](const C& c) { return c.s_run[1]; }},
        {"S_FISTWALK", [](const C& c) { return c.s_walk[1]; }},
        {"S_FISTSNEAK", [](const C& c) { return c.s_sneak[1]; }},
        // the dagger walks with the one-handed animations
        {"S_1HRUN", [](const C& c) { return c.s_run[2]; }},
        {"S_1HRUN", [](const C& c) { return c.s_run[3]; }},
        {"S_1HRUNL", [](const C& c) { return c.s_runl[3]; }},
        {"T_1HRUNL_2_1HRUNR", [](const C& c) { return c.t_runl_2_runr[3]; }},
        {"S_1HWALKBR", [](const C& c) { return c.s_walkbr[3]; }},
        {"T_1HSNEAKSTRAFEL", [](const C& c) { return c.t_sneakstrafel[3]; }},
        {"T_1HJUMPB", [](const C& c) { return c.t_jumpb[3]; }},
        {"T_1HWALK_2_1HRUN", [](const C& c) { return c.t_walk_2_run[3]; }},
        {"T_JUMP_2_1HRUNL", [](const C& c) { return c.t_jump_2_runl[3]; }},
        {"S_2HRUN", [](const C& c) { return c.s_run[4]; }},
        // aiming uses the hit word
        {"S_1HSAIM", [](const C& c) { return c.s_aim[3]; }},
        {"S_DAGAIM", [](const C& c) { return c.s_aim[2]; }},
        {"T_1HWALK_2_1HSAIM", [](const C& c) { return c.t_walk_2_aim[3]; }},
        {"T_1HSAIM_2_1HWALK", [](const C& c) { return c.t_aim_2_walk[3]; }},
        {"T_FISTWALKL_2_FISTAIM", [](const C& c) { return c.t_walkl_2_aim[1]; }},
        {"T_1HATTACKL", [](const C& c) { return c.t_attackl[3]; }},
        {"S_1HATTACK", [](const C& c) { return c.s_attack[3]; }},
        {"T_1HPARADES", [](const C& c) { return c.t_parades[3]; }},
        {"T_1HATTACKMOVE", [](const C& c) { return c.t_attackmove[3]; }},
        {"T_BOWAIM_2_BOWSHOOT", [](const C& c) { return c.s_attack[5]; }},
        {"S_BOWSHOOT", [](const C& c) { return c.s_shoot[5]; }},
        {"T_BOWRELOAD", [](const C& c) { return c.t_reload[5]; }},
        {"T_CBOWAIM_2_CBOWWALK", [](const C& c) { return c.t_aim_2_walk[6]; }},
        {"S_MAGAIM", [](const C& c) { return c.s_aim[7]; }},
        {"S_DEAD", [](const C& c) { return c.s_dead; }},
        {"S_DEADB", [](const C& c) { return c.s_deadb; }},
        {"S_HANG", [](const C& c) { return c.s_hang; }},
        {"T_HANG_2_STAND", [](const C& c) { return c.t_hang_2_stand; }},
        {"T_STUMBLEB", [](const C& c) { return c.t_stumbleb; }},
        {"S_JUMPSTAND", [](const C& c) { return c.s_jumpstand; }},
        {"T_JUMPUP_2_FALLDN", [](const C& c) { return c.t_jumpup_2_falldn; }},
        {"S_FALLDN", [](const C& c) { return c.s_falldn; }},
        {"T_STAND_2_JUMPUPMID", [](const C& c) { return c.t_stand_2_jumpupmid; }},
        {"S_JUMPUPLOW", [](const C& c) { return c.s_jumpuplow; }},
        {"T_WALK_2_WALKWL", [](const C& c) { return c.t_walk_2_walkwl; }},
        {"S_WALKWL", [](const C& c) { return c.s_walkwl; }},
        {"T_WALKWBR_2_WALK", [](const C& c) { return c.t_walkwbr_2_walk; }},
        {"S_SWIM", [](const C& c) { return c.s_swim; }},
        {"S_SWIMF", [](const C& c) { return c.s_swimf; }},
        {"T_SWIMB_2_WALKWBL", [](const C& c) { return c.t_swimb_2_walkwbl; }},
        {"S_DIVE", [](const C& c) { return c.s_dive; }},
        {"T_DIVETURNR", [](const C& c) { return c.t_diveturnr; }},
        {"S_DROWNED", [](const C& c) { return c.s_drowned; }},
        {"T_LOOK", [](const C& c) { return c.t_look; }},
        {"T_WARN", [](const C& c) { return c.t_warn; }},
        {"T_STAND_2_IAIM", [](const C& c) { return c.t_stand_2_iaim; }},
        {"S_TORCH", [](const C& c) { return c.s_torch; }},
        {"S_1H", [](const C& c) { return c.s_weapon[2]; }},
        {"S_1H", [](const C& c) { return c.s_weapon[3]; }},
        {"S_MAG", [](const C& c) { return c.s_weapon[7]; }},
        {"S_", [](const C& c) { return c.s_weapon[0]; }},
    };
}

// Shared set-up for the table tests. Tests that need their own set of animations leave MakeHuman
// out and add them before calling MakeCharacter themselves.
struct AniTables : ControlTest {
    void MakeHuman() {
        // The animations go in before the character is made, because the controller looks up its
        // ids while the character is created. A name added later would stay -1 in the tables until
        // InitAnimations runs again.
        for (const char* n : kPresent)
            AddAni(n, 10, 1, "", n);
        MakeCharacter();
    }
};

// Two kinds of empty entry must be told apart: -1 means a name was composed and the model lacks
// it, while 0 means that no name is composed for that entry at all.
TEST_F(AniTables, EveryEntryHoldsTheIdOfItsComposedNameOrMinusOne) {
    MakeHuman();
    // An absent name makes Id return -1, so one comparison covers both present and missing
    // animations.
    for (const TableRow& r : Rows())
        EXPECT_EQ(r.entry(*ai), Id(r.name)) << r.name;
    // entries 8 and 9 of a table and the fight tables of modes that do not have them stay 0
    EXPECT_EQ(ai->s_run[8], 0);
    EXPECT_EQ(ai->t_attackl[5], 0) << "a bow has no attack tables";
    EXPECT_EQ(ai->t_reload[3], 0) << "a sword has no reload";
    EXPECT_EQ(ai->s_aim[0], 0) << "no aiming without a weapon";
    EXPECT_EQ(ai->_t_defend, -1);
    EXPECT_EQ(ai->s_weapon[0], -1) << "\"S_\" alone is no animation";
}

// All cases run on one controller in the order given, so each one also shows that the slots of the
// case before are overwritten. The checks after the loop depend on wading coming last, right after
// a walking case.
TEST_F(AniTables, TheWalkModeCopiesItsFamilyOfTheWeaponModeIntoTheCurrentSlots) {
    MakeHuman();
    // The names are those expected in the current slots after the switch. A name the model lacks
    // still counts: T_WALKTURNL is not in kPresent, so the turn slot must go from the id of
    // T_RUNTURNL to -1.
    struct Case {
        int weaponMode, walkMode;
        // A null jumpb means that the walk mode has no backward jump, so the slot must be -1.
        const char *stand, *left, *turnl, *strafer, *backEnd, *jumpb;
    };
    // With weapon mode 3 the wading row mixes two sources: the stand S_1HWALK comes from the
    // weapon's column, while S_WALKWL and T_WALKWBR_2_WALK carry no weapon word and are the same
    // as for the unarmed row.
    const Case cases[] = {
        {0, C::ANI_WALKMODE_RUN, "S_RUN", "S_RUNL", "T_RUNTURNL", "T_RUNSTRAFER", "T_RUNBR_2_RUN", "T_JUMPB"},
        {0, C::ANI_WALKMODE_WALK, "S_WALK", "S_WALKL", "T_WALKTURNL", "T_WALKSTRAFER", "T_WALKBR_2_WALK",
         nullptr},
        {0, C::ANI_WALKMODE_SNEAK, "S_SNEAK", "S_SNEAKL", "T_SNEAKTURNL", "T_SNEAKSTRAFER",
         "T_SNEAKBR_2_SNEAK", nullptr},
        {3, C::ANI_WALKMODE_RUN, "S_1HRUN", "S_1HRUNL", "T_1HRUNTURNL", "T_1HRUNSTRAFER", "T_1HRUNBR_2_1HRUN",
         "T_1HJUMPB"},
        {3, C::ANI_WALKMODE_WALK, "S_1HWALK", "S_1HWALKL", "T_1HWALKTURNL", "T_1HWALKSTRAFER",
         "T_1HWALKBR_2_1HWALK", nullptr},
        // wading: the stand of the walk family, the steps of the wading set, turns by name
        {0, C::ANI_WALKMODE_WATER, "S_WALK", "S_WALKWL", "T_WALKWTURNL", "T_WALKWSTRAFER", "T_WALKWBR_2_WALK",
         nullptr},
        {3, C::ANI_WALKMODE_WATER, "S_1HWALK", "S_WALKWL", "T_WALKWTURNL", "T_WALKWSTRAFER",
         "T_WALKWBR_2_WALK", nullptr},
    };
    for (const Case& c : cases) {
        // The weapon mode is written straight into the npc and SetWalkMode picks the table column
        // by it, so it has to be set first. Setting it alone leaves the current slots as they
        // were.
        npc->fightMode = c.weaponMode;
        ai->SetWalkMode(c.walkMode);
        const std::string what = std::to_string(c.weaponMode) + "/" + std::to_string(c.walkMode);
        EXPECT_EQ(ai->walkMode, c.walkMode) << what;
        EXPECT_EQ(ai->_s_walk, Id(c.stand)) << what;
        EXPECT_EQ(ai->_s_walkl, Id(c.left)) << what;
        EXPECT_EQ(ai->_t_turnl, Id(c.turnl)) << what;
        EXPECT_EQ(ai->_t_strafer, Id(c.strafer)) << what;
        EXPECT_EQ(ai->_t_walkbr_2_walk, Id(c.backEnd)) << what;
        // Only running has a backward jump. After the first case stores T_JUMPB, the walking case
        // must reset the slot to -1; otherwise a walking character would keep the running jump.
        EXPECT_EQ(ai->_t_jumpb, c.jumpb ? Id(c.jumpb) : -1) << what;
    }
    // The last two cases both wade and the one before them walks with weapon mode 3, so
    // lastWalkMode must still hold the walk mode from then.
    EXPECT_EQ(ai->lastWalkMode, C::ANI_WALKMODE_WALK) << "wading leaves the last dry walk mode";
    EXPECT_EQ(npc->GetBodyState(), 1) << "and the body state of walking";
    // 6 is not one of the walk modes, so the call must return with the wading mode still in place.
    ai->SetWalkMode(6);
    EXPECT_EQ(ai->walkMode, C::ANI_WALKMODE_WATER) << "an unknown walk mode changes nothing";
    ai->SetWalkMode(C::ANI_WALKMODE_SWIM);
    // T_STAND_2_IAIM is in kPresent and its id was found when the tables were built, so -1 here
    // can only come from the switch to swimming.
    EXPECT_EQ(ai->t_stand_2_iaim, -1) << "no item aiming while swimming";
    EXPECT_EQ(npc->GetBodyState(), 5);
}

// The calls build on each other: what mode 3 stores is still looked at after mode 5, and what mode
// 5 stores after mode 7. SetFightAnis overwrites just the slots for which the new mode has a
// table.
TEST_F(AniTables, SetFightAnisCopiesTheModesTablesAndKeepsWhatAModeLacks) {
    MakeHuman();
    ai->SetFightAnis(3);
    EXPECT_EQ(ai->_s_aim, Id("S_1HSAIM"));
    EXPECT_EQ(ai->_t_attackl, Id("T_1HATTACKL"));
    EXPECT_EQ(ai->_t_parades, Id("T_1HPARADES"));
    ai->SetFightAnis(5);
    // For the bow, the attack slot holds the transition from aiming to shooting, since entry 5 of
    // s_attack is composed as T_BOWAIM_2_BOWSHOOT and not as an S_ name.
    EXPECT_EQ(ai->_s_attack, Id("T_BOWAIM_2_BOWSHOOT")) << "a bow shoots";
    EXPECT_EQ(ai->_s_shoot, Id("S_BOWSHOOT"));
    EXPECT_EQ(ai->_t_reload, Id("T_BOWRELOAD"));
    // Compare this with the aim slot below. The bow has no attack tables, so the slot is left
    // alone; it does have an aim table whose entry is -1, and that -1 is copied over the sword's
    // id.
    EXPECT_EQ(ai->_t_attackl, Id("T_1HATTACKL")) << "and keeps the sword's attacks";
    EXPECT_EQ(ai->_s_aim, -1) << "the bow's aim pose is missing";
    ai->SetFightAnis(7);
    EXPECT_EQ(ai->_s_aim, Id("S_MAGAIM"));
    EXPECT_EQ(ai->_s_shoot, Id("S_BOWSHOOT")) << "magic has only the aim tables";
    // One value below the tables and one above them. Both must be turned away before they are used
    // as an index, and the magic aim id set just before must survive.
    ai->SetFightAnis(-1);
    ai->SetFightAnis(12);
    EXPECT_EQ(ai->_s_aim, Id("S_MAGAIM")) << "a mode outside the tables changes nothing";
}

// An overlay replaces animations under the ids of the base. The tables can therefore stay as they
// are, and the swap takes place when an id is turned into an animation, in GetAni and StartAni.
TEST_F(AniTables, AnOverlayKeepsTheIdsAndIsPlayedForThoseItReplaces) {
    for (const char* n : kPresent)
        AddAni(n, 10, 1, "", n);
    // The base gets its references resolved before the overlay is prepared against it, and the
    // overlay has its own resolved in the same way first.
    proto->ResolveReferences();
    zCModelPrototype* overlay = Skeleton("HUMAN_FAST");
    // The replacements carry the names of base animations, which is how they find the ids they
    // take over. They are built with 4 where the base has 10, and the pointers are kept so that
    // the test can tell replacement and original apart.
    zCModelAni* fastRun = AddAni("S_RUNL", 4, 1, "", "S_RUNL", 0, 0, overlay);
    zCModelAni* fastSword = AddAni("S_1HRUN", 4, 1, "", "S_1HRUN", 0, 0, overlay);
    // An entry of the disabled type hides the base's S_WALKL: the lookup must find this entry, and
    // the start must then fail instead of falling back to the base.
    zCModelAni* walkOff = Derived(overlay, "S_WALKL", zMDL_ANI_TYPE_DISABLED);
    overlay->ResolveReferences();
    ASSERT_EQ(overlay->PrepareAsModelProtoOverlay(proto), 1);
    MakeCharacter();
    const std::vector<TableRow> before = Rows();
    std::vector<int> ids;
    // The ids are taken before the overlay is applied, as the reference for the second reading.
    for (const TableRow& r : before)
        ids.push_back(r.entry(*ai));

    ASSERT_EQ(model->ApplyModelProtoOverlay(overlay), 1);
    // The tables are composed again with the overlay in place. Had the overlay brought ids of its
    // own, the replaced names S_RUNL and S_1HRUN would now give other numbers.
    ai->InitAnimations();
    for (std::size_t i = 0; i < before.size(); ++i)
        EXPECT_EQ(before[i].entry(*ai), ids[i]) << before[i].name << ": the overlay reuses the base's ids";
    struct Played {
        int id;
        zCModelAni* expected;
        // False for an animation that is found but disabled: GetAni still returns it, while
        // StartAni answers 0.
        bool starts;
    };
    // Four situations by id: two replaced animations, S_RUN that the overlay does not touch and
    // that must still come from the base, and S_WALKL that the overlay switches off.
    const Played played[] = {
        {ai->s_runl[0], fastRun, true},
        {ai->s_run[3], fastSword, true},
        {ai->s_run[0], proto->SearchAni("S_RUN"), true},
        {ai->s_walkl[0], walkOff, false},
    };
    for (const Played& p : played) {
        EXPECT_EQ(ai->GetAni(p.id), p.expected);
        EXPECT_EQ(ai->StartAni(p.id), p.starts ? 1 : 0);
        if (p.starts) {
            EXPECT_TRUE(model->IsAniActive(p.expected));
        }
    }
    EXPECT_FALSE(model->IsAniActive(proto->SearchAni("S_WALKL")))
        << "a disabled animation is not started although the base has it";
}

// StartAni takes the animation and, if wanted, the id of what follows it. The follow-up belongs to
// the playing instance, so the animation shared through the prototype must keep its own next
// animation.
TEST_F(AniTables, StartAniRefusesMissingAndAttachesTheFollowUp) {
    Loops({"S_RUN", "S_WALK", "S_SNEAK"});
    Transition("T_RUN_2_WALK", "S_WALK");
    Derived(proto, "T_BLEND", zMDL_ANI_TYPE_BLEND, "S_WALK");
    Derived(proto, "S_OFF", zMDL_ANI_TYPE_DISABLED);
    AddAni("T_QUEUED", 5, 2, "E", "");
    AddAni("S_UPPER", 10, 2, "", "S_UPPER");
    MakeCharacter();
    Frame(10);

    // Three ways to be refused: the -1 that a table holds for a missing name, an animation of the
    // disabled type, and an id past those of the model. Callers can thus pass a table entry
    // without checking it first.
    EXPECT_EQ(ai->StartAni(-1), 0);
    EXPECT_EQ(ai->StartAni(Id("S_OFF")), 0);
    EXPECT_EQ(ai->StartAni(999), 0) << "an id the model does not have";

    // T_RUN_2_WALK leads to S_WALK by itself, and S_SNEAK is given here to differ from that. The
    // two checks on nextAni below would prove nothing if both were the same.
    ASSERT_EQ(ai->StartAni(Id("T_RUN_2_WALK"), Id("S_SNEAK")), 1);
    ASSERT_NE(Active("T_RUN_2_WALK"), nullptr);
    EXPECT_EQ(Active("T_RUN_2_WALK")->nextAni, A("S_SNEAK")) << "the playing instance carries the follow-up";
    EXPECT_EQ(A("T_RUN_2_WALK")->nextAni, A("S_WALK")) << "the animation keeps its own";
    // -1 as follow-up clears the next animation of the instance; it does not bring back the S_WALK
    // of the animation.
    ai->SetNextAni(Id("T_RUN_2_WALK"), -1);
    EXPECT_EQ(Active("T_RUN_2_WALK")->nextAni, nullptr);
    ai->SetNextAni(Id("T_RUN_2_WALK"), Id("S_RUN"));
    EXPECT_EQ(Active("T_RUN_2_WALK")->nextAni, A("S_RUN"));

    // a blend plays its next animation: the follow-up is given for this start only
    ASSERT_EQ(ai->StartAni(Id("T_BLEND"), Id("S_SNEAK")), 1);
    // T_BLEND leads to S_WALK by its own definition, so S_SNEAK playing and S_WALK not playing
    // shows that the given follow-up took its place.
    EXPECT_TRUE(Plays("S_SNEAK"));
    EXPECT_FALSE(Plays("S_WALK"));
    // The override has to be gone after the start. If it stayed in the shared animation, the next
    // plain start of T_BLEND would lead to S_SNEAK too.
    EXPECT_EQ(A("T_BLEND")->nextAni, A("S_WALK"));

    // an animation that waits in the queue of its layer has no instance to carry it
    ai->StartAni(Id("S_UPPER"));
    // S_UPPER already holds layer 2, so T_QUEUED has to wait behind it. With no active instance to
    // attach S_RUN to, the call answers 0 and logs the name of the animation.
    EXPECT_EQ(ai->StartAni(Id("T_QUEUED"), Id("S_RUN")), 0);
    EXPECT_EQ(Count("U: ANI: cannot set nextAni of T_QUEUED"), 1);
}

// The search tries the stands in the fixed order run, walk, sneak and takes the first that can be
// started. The walk mode follows the stand found, so that movement and pose agree.
TEST_F(AniTables, TheStandSearchTakesTheFirstStandOfRunWalkSneak) {
    struct Case {
        std::vector<const char*> stands;
        // Stands that exist but cannot be started. With S_RUN disabled the search must pass over
        // it and settle on S_WALK, just as if it were missing.
        std::vector<const char*> disabled;
        // With no stand at all the walk mode stays at running, and the failure shows only in the
        // log.
        int walkMode;
        const char* playing;
    };
    const Case cases[] = {
        {{"S_RUN", "S_WALK", "S_SNEAK"}, {}, C::ANI_WALKMODE_RUN, "S_RUN"},
        {{"S_WALK", "S_SNEAK"}, {}, C::ANI_WALKMODE_WALK, "S_WALK"},
        {{"S_SNEAK"}, {}, C::ANI_WALKMODE_SNEAK, "S_SNEAK"},
        {{"S_WALK", "S_SNEAK"}, {"S_RUN"}, C::ANI_WALKMODE_WALK, "S_WALK"},
        {{}, {}, C::ANI_WALKMODE_RUN, nullptr},
    };
    for (const Case& c : cases) {
        // Each case needs a model of its own, or S_RUN from the first case would be found in the
        // later ones. Tearing down before setting up keeps the calls paired with those GoogleTest
        // makes around the test.
        TearDown();
        SetUp();
        for (const char* s : c.stands)
            AddAni(s, 10, 1, "", s);
        for (const char* s : c.disabled)
            Derived(proto, s, zMDL_ANI_TYPE_DISABLED);
        MakeCharacter(); // InitAnimations searches the stand
        EXPECT_EQ(ai->walkMode, c.walkMode) << (c.playing ? c.playing : "none");
        // The whole layer is compared, so a second animation left running next to the stand would
        // fail as well.
        EXPECT_EQ(Layer1(), c.playing ? std::vector<std::string>{c.playing} : std::vector<std::string>{});
        EXPECT_EQ(Count("U: ANI: No Stand-Ani for current Weaponmode found."), c.playing ? 0 : 1);
    }
}

// S_RUN is available here and would win by the usual order, so finding the dive or swim pose shows
// that the action mode is looked at first.
TEST_F(AniTables, TheStandSearchLeavesSwimmersAndDiversInTheWater) {
    Loops({"S_RUN", "S_SWIM", "S_DIVE"});
    MakeCharacter();
    // Physics is switched on first, so that finding it off after the search shows that the search
    // turned it off.
    npc->SetPhysicsEnabled(1);
    Water(2, 100);
    ai->actionMode = C::ANI_ACTION_DIVE;
    ai->SearchStandAni(1);
    EXPECT_EQ(Layer1(), std::vector<std::string>{"S_DIVE"});
    EXPECT_FALSE(npc->GetPhysicsEnabled()) << "a diver floats";
    // The pose of diving is still playing at this point, and the search must replace it, not add
    // to it.
    ai->actionMode = C::ANI_ACTION_SWIM;
    ai->SearchStandAni(1);
    EXPECT_EQ(Layer1(), std::vector<std::string>{"S_SWIM"});
}

// ---- guild values -------------------------------------------------------------------------

const char* const kGilClass = R"(
const int G = 62;
class C_GilValues {
    var int water_depth_knee[G]; var int water_depth_chest[G]; var int jumpup_height[G];
    var int swim_time[G]; var int dive_time[G]; var int step_height[G]; var int jumplow_height[G];
    var int jumpmid_height[G]; var int slide_angle[G]; var int slide_angle2[G];
    var int disable_autoroll[G]; var int surface_align[G]; var int climb_heading_angle[G];
    var int climb_horiz_angle[G]; var int climb_ground_angle[G]; var int fight_range_base[G];
    var int fight_range_fist[G]; var int fight_range_g[G]; var int reserved1[G]; var int reserved2[G];
    var int reserved3[G]; var int reserved4[G]; var int falldown_height[G]; var int falldown_damage[G];
    var int blood_disabled[G]; var int blood_max_distance[G]; var int blood_amount[G]; var int blood_flow[G];
    var string blood_emitter[G]; var string blood_texture[G]; var int turn_speed[G];
};
)";

// Only a few columns are filled, and a member without an assignment reads 0. That zero is what
// sets off the fallback: guild 5 sets its own knee depth of 70 but no chest depth, so it must end
// up with the 120 of guild 1.
const char* const kGilInstance = R"(
instance GIL_VALUES (C_GilValues) {
    water_depth_knee[1] = 40;    water_depth_chest[1] = 120;  jumpup_height[1] = 250;
    swim_time[1] = 30;           dive_time[1] = 20;           step_height[1] = 60;
    slide_angle[1] = 45;         slide_angle2[1] = 60;        climb_heading_angle[1] = 30;
    surface_align[1] = 6;        fight_range_base[1] = 100;   fight_range_fist[1] = 50;
    falldown_height[1] = 400;    falldown_damage[1] = 80;     blood_amount[1] = 20;
    blood_flow[1] = 1;           blood_emitter[1] = "PFX_HUMAN"; blood_texture[1] = "HUMANSPLAT.TGA";
    turn_speed[1] = 200;
    water_depth_knee[5] = 70;    blood_disabled[5] = 1;
    water_depth_knee[20] = 90;   disable_autoroll[20] = 1;    fight_range_fist[20] = 0;
    swim_time[20] = 5;           blood_texture[20] = "BEASTSPLAT.TGA";
};
)";

// One guild and the values expected on the controller and the npc, in the units used there and not
// in those of the script.
struct GuildCase {
    int guild;
    // The slide angle is in radians: 45 in the script becomes about 0.785.
    float knee, chest, stepHeight, slide;
    // autoRoll and bloodEnabled are the opposite of the script's disable_autoroll and
    // blood_disabled, so a 1 there gives a 0 here. The swim time is given in seconds and kept in
    // milliseconds: 30 becomes 30000.
    int autoRoll, surfaceAlign, swimMs, bloodEnabled, bloodAmount, bloodFlow, fist, fallDamage;
    const char *emitter, *texture, *controllerTexture;
    // The script value is divided by 1000, so 200 gives 0.2. A zero leaves the default of 0.15.
    float turnSpeed;
};

// Below guild 16 a zero is replaced by the value of guild 1; from 16 on that step is left out and
// the target keeps its default. The fist range is the exception: guild 20 has 0 there and still
// gets the 50 of guild 1.
TEST_F(AniTables, GuildValuesFallBackToGuildOneBelowSixteenAndElseKeepTheirDefaults) {
    Compile(std::string(kGilClass) + kGilInstance);
    Loops({"S_RUN"});
    MakeCharacter();
    // what the movement controller takes from the model's size
    zCAIPlayer sized;
    // A plain movement controller on the same npc works out its depths, step height and slide
    // angle without the guild values. These depend on the model, so the expected defaults are read
    // from it and not written as numbers.
    sized.SetVob(npc);
    const float kneeDefault = sized.waterDepthKnee, chestDefault = sized.waterDepthChest;
    const float stepDefault = sized.stepHeight, slideDefault = sized.slideAngle;
    // Degrees to radians, pi / 180.
    constexpr float d = 0.017453292f;
    const GuildCase cases[] = {
        // guild 1 itself, guild 5 with two values of its own, both human
        {1, 40, 120, 60, 45 * d, 1, 2, 30000, 1, 20, 1, 50, 80, "PFX_HUMAN", "HUMANSPLAT.TGA",
         "HUMANSPLAT.TGA", 0.2f},
        {5, 70, 120, 60, 45 * d, 1, 2, 30000, 0, 20, 1, 50, 80, "PFX_HUMAN", "HUMANSPLAT.TGA",
         "HUMANSPLAT.TGA", 0.2f},
        // guild 20 has no fallback: zero values keep the defaults or take the last column
        {20, 90, chestDefault, stepDefault, slideDefault, 0, 0, 5000, 1, 10, 0, 50, 0, "PFX_BLOOD",
         "BEASTSPLAT.TGA", "BEASTSPLAT.TGA", 0.15f},
        // a guild outside the record reads zeros
        {70, kneeDefault, chestDefault, stepDefault, slideDefault, 1, 0, 0, 1, 10, 0, 0, 0, "PFX_BLOOD",
         "ZBLOODSPLAT2.TGA", "ZBLOODSPLAT2.TGA", 0.15f},
    };
    for (const GuildCase& c : cases) {
        // The guild values are read while the controller is built, so the guild has to be changed
        // between deleting the old one and creating the new one.
        npc->DeleteHumanAI();
        npc->SetTrueGuild(c.guild);
        // The npc lives on through all cases. The 80 that guild 5 gives it must not be carried
        // into the case of guild 20, which expects 0.
        npc->SetFallDownDamage(0);
        npc->InitHumanAI();
        // DeleteHumanAI ends the old controller, so the fixture's pointer has to be fetched again
        // before anything reads through it.
        ai = npc->GetAnictrl();
        const std::string g = "guild " + std::to_string(c.guild);
        EXPECT_FLOAT_EQ(ai->waterDepthKnee, c.knee) << g;
        EXPECT_FLOAT_EQ(ai->waterDepthChest, c.chest) << g;
        EXPECT_FLOAT_EQ(ai->stepHeight, c.stepHeight) << g;
        EXPECT_FLOAT_EQ(ai->slideAngle, c.slide) << g;
        EXPECT_EQ(ai->autoRollEnabled, c.autoRoll) << g;
        // Guild 1 has 6, binary 110, of which the low two bits are binary 10, so 2 is expected.
        EXPECT_EQ(ai->surfaceAlign, c.surfaceAlign) << g << ": the low two bits";
        EXPECT_EQ(npc->swimTime, float(c.swimMs)) << g;
        EXPECT_EQ(npc->bloodEnabled, c.bloodEnabled) << g;
        EXPECT_EQ(npc->bloodAmount, c.bloodAmount) << g;
        EXPECT_EQ(npc->bloodFlow, c.bloodFlow) << g;
        EXPECT_EQ(npc->fallDownDamage, c.fallDamage) << g;
        EXPECT_EQ(npc->bloodEmitter.ToStdString(), c.emitter) << g;
        EXPECT_EQ(npc->bloodTexture.ToStdString(), c.texture) << g;
        EXPECT_EQ(ai->bloodDefaultTexture.ToStdString(), c.controllerTexture) << g;
        EXPECT_FLOAT_EQ(npc->turnSpeed, c.turnSpeed) << g;
        ai->SetFightAnis(1);
        EXPECT_EQ(npc->GetFightRangeFist(), c.fist) << g << ": the fist range falls back below guild 62";
    }
    // The last case of the loop was guild 70, outside the 62 columns, so the mode is 0. Guild 1 is
    // then set up again for the values that the table of cases does not cover.
    EXPECT_EQ(ai->surfaceAlignMode, 0);
    npc->DeleteHumanAI();
    npc->SetTrueGuild(1);
    npc->InitHumanAI();
    ai = npc->GetAnictrl();
    EXPECT_EQ(ai->surfaceAlignMode, 6) << "the guild's whole value is kept";
    EXPECT_FLOAT_EQ(ai->maxGroundAngle, 60 * d);
    EXPECT_FLOAT_EQ(ai->climbHeadingAngle, 30 * d);
    EXPECT_NEAR(ai->GetJumpUpHeight(), 250, 0.1);
    // The console works in degrees while the controller keeps radians. The call fills the degree
    // fields from the current angles, so it has to come before they are read.
    ai->InitAngleValuesForConsole();
    EXPECT_NEAR(ai->angleSlide1Deg, 45, 1e-4);
    EXPECT_NEAR(ai->angleClimbHeadingDeg, 30, 1e-4);
}

// Values are taken from the script only if the instance exists and its class has the expected
// layout. Otherwise nothing is copied, not even members whose names would match.
TEST_F(AniTables, WithoutGuildValuesEveryTargetKeepsItsDefault) {
    struct Case {
        const char* what;
        std::string script;
        // The log line expected for the case, or null where the test looks for none.
        const char* fault;
    };
    const Case cases[] = {
        {"no instance", std::string(kGilClass) + "const int FIXTURE = 1;", nullptr},
        {"a class of another layout",
         "class C_GilValues { var int water_depth_knee[62]; var string blood_emitter[62]; };\n"
         "instance GIL_VALUES (C_GilValues) { water_depth_knee[1] = 40; blood_emitter[1] = \"X\"; };\n",
         "U: AI: GIL_VALUES: its class does not have the 31 members"},
    };
    for (const Case& c : cases) {
        // A new fixture for each case also gives each script its own parser state and lets the log
        // be counted afresh.
        TearDown();
        SetUp();
        Compile(c.script);
        Loops({"S_RUN"});
        MakeCharacter();
        npc->SetTrueGuild(1);
        // The depth is noted after the character is made and before the second read. The
        // mismatched script has 40 for guild 1, so a partial copy would show up as a changed
        // depth.
        const float knee = ai->waterDepthKnee;
        ai->SetScriptValues();
        EXPECT_FLOAT_EQ(ai->waterDepthKnee, knee) << c.what;
        EXPECT_NEAR(ai->GetJumpUpHeight(), 200, 0.1) << c.what;
        EXPECT_EQ(npc->bloodEmitter.ToStdString(), "PFX_BLOOD") << c.what;
        EXPECT_FLOAT_EQ(npc->turnSpeed, 0.15f) << c.what;
        EXPECT_EQ(npc->bloodDistance, 1000) << c.what;
        // The shared record itself must stay at zero. Checking only the npc and controller would
        // miss values that were copied into the record but not yet used.
        EXPECT_EQ(TGilValues.waterDepthKnee[1], 0) << c.what;
        if (c.fault) {
            EXPECT_EQ(Count(c.fault), 1) << "reported once";
        }
    }
}

} // namespace

// The fight script's tables: loading, the per-situation blocks, drawing a move, bad scripts.

#include "tests/game/npc/combat/fightai_fixture.h"

#include <gtest/gtest.h>

#include <set>

namespace {

using faitest::FightAITest;
using faitest::FightInstance;
using faitest::kFightClass;

// Adds nothing to the fixture; it gives these tests a suite name of their own.
struct FightTablesTest : FightAITest {};

// Follows the tables through their whole life: filled from the script, drawn from, and given back.
TEST_F(FightTablesTest, LoadsEveryTacticAndSituationFromItsInstance) {
    // MAX_FIGHTAI sets the number of tactics, here 0 to 2, and the number at the end of an
    // instance's name picks the tactic it fills.
    FightScript(std::string("const int MAX_FIGHTAI = 3;\n") + kFightClass +
                FightInstance("FA_MY_W_FOCUS_0", "move[0] = 1; move[1] = 6; move[2] = 0; move[3] = 5;") +
                FightInstance("FA_MY_G_FK_NOFOCUS_1", "move[0] = 1; move[1] = 2; move[2] = 3; move[3] = 4; "
                                                      "move[4] = 5; move[5] = 6;") +
                FightInstance("FA_MY_FK_NOFOCUS_MAG_2", "move[0] = 19;"));
    oCNpc::InitFightAI();
    EXPECT_EQ(Count("U:AI: Reading Script-fight-ai finished"), 1);
    ASSERT_EQ(oCNpc::fightAITable.GetNum(), 3);

    // the list ends at the first 0: 1, 6, 0, 5 has two moves
    EXPECT_EQ(Block(0, oFA_MY_W_FOCUS).count, 2);
    // The 0 ends the count but not the copying: the 5 behind it is stored, although no draw can
    // reach it.
    EXPECT_EQ(Block(0, oFA_MY_W_FOCUS).moves[3], 5);
    EXPECT_EQ(Block(1, oFA_MY_G_FK_NOFOCUS).count, 6);
    // situations 12 and 14 are filled from the same instances
    EXPECT_EQ(Block(1, oFA_MY_G_FK_NOFOCUS2).count, 6);
    EXPECT_EQ(Block(1, oFA_MY_G_FK_NOFOCUS2).moves[5], 6);
    EXPECT_EQ(Block(2, oFA_MY_FK_NOFOCUS_MAG).moves[0], 19);
    EXPECT_EQ(Block(2, oFA_MY_FK_NOFOCUS_MAG).count, 1);
    // a tactic's instance does not fill another tactic's block
    EXPECT_EQ(Block(1, oFA_MY_W_FOCUS).count, 0);
    EXPECT_EQ(Block(0, oFA_MY_FK_NOFOCUS_MAG).count, 0);

    // draws come only from the first count moves; an empty block gives 0
    std::set<int> drawn;
    // With two moves to choose from, 200 draws make it practically impossible to miss one by
    // chance. The same goes for the 400 draws over six moves.
    for (int i = 0; i < 200; ++i)
        drawn.insert(oCNpc::fightAITable[0]->GetOwnAction(oFA_MY_W_FOCUS));
    EXPECT_EQ(drawn, (std::set<int>{1, 6}));
    std::set<int> all;
    for (int i = 0; i < 400; ++i)
        all.insert(Block(1, oFA_MY_G_FK_NOFOCUS).GetOwnAction(0));
    EXPECT_EQ(all, (std::set<int>{1, 2, 3, 4, 5, 6}));
    // No instance was written for this situation, so its block is empty and gives 0.
    EXPECT_EQ(oCNpc::fightAITable[0]->GetOwnAction(oFA_ENEMY_PREHIT), 0);
    EXPECT_EQ(oCNpc::fightAITable[0]->GetOwnAction(19), 0) << "a situation outside the table";

    // the same seed draws the same moves
    auto sequence = [] {
        // The seed is set inside the lambda, so both calls start from the same state of the
        // generator.
        zSRand(99);
        std::vector<int> s;
        for (int i = 0; i < 20; ++i)
            s.push_back(Block(1, oFA_MY_G_FK_NOFOCUS).GetOwnAction(0));
        return s;
    };
    EXPECT_EQ(sequence(), sequence());

    oCNpc::ExitFightAI();
    EXPECT_EQ(oCNpc::fightAITable.GetNum(), 0);
    // The storage is given back as well, not just the entries dropped.
    EXPECT_EQ(oCNpc::fightAITable.numAlloc, 0);
}

// With the parse switch off, the first load still has to compile the script because no compiled
// file exists, and the second must do with the compiled file alone.
TEST_F(FightTablesTest, TheCompiledTwinLoadsWithoutTheParseSwitch) {
    FightScript(std::string("const int MAX_FIGHTAI = 1;\n") + kFightClass +
                FightInstance("FA_ENEMY_PREHIT_0", "move[0] = 17;"));
    zCParser::enableParsing = 0;
    oCNpc::InitFightAI(); // the missing twin is compiled and written
    ASSERT_TRUE(std::filesystem::exists(root + "/SCRIPTS/_COMPILED/FIGHT.DAT"));
    oCNpc::ExitFightAI();
    // With the source gone, the move 17 found below can only come from the compiled file.
    std::filesystem::remove(root + "/SCRIPTS/CONTENT/FIGHT/FIGHTAI.D");
    // The file layer remembers directory contents, so it must be told to forget them after files
    // were removed behind its back.
    zFILE::FlushDirectoryCache();
    oCNpc::InitFightAI();
    ASSERT_EQ(oCNpc::fightAITable.GetNum(), 1);
    EXPECT_EQ(Block(0, oFA_ENEMY_PREHIT).moves[0], 17);
    // The first load compiled in spite of the switch, so this shows that the loader did not leave
    // it turned on.
    EXPECT_EQ(zCParser::enableParsing, 0) << "the switch is left as it was";
}

// Scripts the loader refuses: the table stays empty (or the block), with a warning.
TEST_F(FightTablesTest, BadScriptsLeaveTablesEmptyWithAWarning) {
    // Two degrees of refusal: with tables 0 the whole script is turned down, with tables 1 the
    // table exists but the faulty instance leaves its block empty.
    struct Case {
        const char* what;
        std::string text;
        int tables;       // expected table entries
        const char* warn; // part of the warning
    };
    // The script that does not compile does state MAX_FIGHTAI = 1, yet it is reported like one
    // that gives none.
    const Case cases[] = {
        {"no MAX_FIGHTAI", std::string(kFightClass) + FightInstance("FA_ENEMY_PREHIT_0", "move[0] = 1;"), 0,
         "gives no MAX_FIGHTAI"},
        {"MAX_FIGHTAI is a string", "const string MAX_FIGHTAI = \"2\";\n", 0, "gives no MAX_FIGHTAI"},
        {"MAX_FIGHTAI negative", "const int MAX_FIGHTAI = -1;\n", 0, "lies outside"},
        {"MAX_FIGHTAI huge", "const int MAX_FIGHTAI = 2000000000;\n", 0, "lies outside"},
        {"a script that does not compile", "const int MAX_FIGHTAI = 1;\ninstance (", 0, "gives no MAX_FIGHTAI"},
        {"seven ints", "const int MAX_FIGHTAI = 1;\nclass C_Big { var int move[7]; };\n"
                       "instance FA_ENEMY_PREHIT_0 (C_Big) { move[0] = 1; move[6] = 3; };\n",
         1, "not of a class of six ints"},
        {"a string member", "const int MAX_FIGHTAI = 1;\nclass C_Str { var int a; var string s; };\n"
                            "instance FA_ENEMY_PREHIT_0 (C_Str) { a = 1; s = \"x\"; };\n",
         1, "not of a class of six ints"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The log is emptied per row, so a warning of an earlier row cannot satisfy this one.
        log.clear();
        FightScript(c.text);
        oCNpc::InitFightAI();
        EXPECT_EQ(oCNpc::fightAITable.GetNum(), c.tables);
        EXPECT_GE(Count(c.warn), 1);
        if (c.tables) {
            EXPECT_EQ(Block(0, oFA_ENEMY_PREHIT).count, 0);
            // The class of seven ints sets move[0] to 1, so a 0 here shows that nothing was copied
            // from the refused instance.
            EXPECT_EQ(Block(0, oFA_ENEMY_PREHIT).moves[0], 0);
        } else {
            EXPECT_EQ(Count("Reading Script-fight-ai finished"), 0);
        }
        // Clears the table, so the next row's count is not the one left by this row.
        oCNpc::ExitFightAI();
    }
    // no script at all
    std::filesystem::remove_all(root + "/SCRIPTS/CONTENT");
    // The compiled file has to go too, since it would be enough to fill the tables without the
    // source.
    std::filesystem::remove(root + "/SCRIPTS/_COMPILED/FIGHT.DAT");
    zFILE::FlushDirectoryCache();
    oCNpc::InitFightAI();
    EXPECT_EQ(oCNpc::fightAITable.GetNum(), 0);
}

TEST_F(FightTablesTest, ATacticWithoutATableGivesNoMove) {
    FightScript(std::string("const int MAX_FIGHTAI = 1;\n") + kFightClass +
                FightInstance("FA_MY_W_NOFOCUS_0", "move[0] = 6;"));
    oCNpc::InitFightAI();
    oCNpc npc;
    // Only tactic 0 exists. The three values lie below the range, just past its end and far beyond
    // it.
    for (int tactic : {-1, 1, 5000}) {
        npc.fightTactic = tactic;
        log.clear();
        // A missing table has its own result, different from the 0 that an empty block gives.
        EXPECT_EQ(npc.GetFightActionFromTable(oFA_MY_W_NOFOCUS), oFA_MOVE_NOTFOUND) << tactic;
        EXPECT_EQ(Count("has no fight-ai table"), 1);
    }
    // The counter-check: the same call finds the move once the tactic has a table.
    npc.fightTactic = 0;
    EXPECT_EQ(npc.GetFightActionFromTable(oFA_MY_W_NOFOCUS), 6);
}

// Both functions need only a number, so no fixture is used. Each row passes one number to both,
// though situations and moves are counted separately.
TEST(FightNames, SituationAndMoveTexts) {
    struct Case {
        int n;
        const char* situation;
        const char* move;
    };
    // Texts are compared to the letter, including the blank at the end of situation 4. Situations
    // 17 and 18 share one text, and numbers without a name are printed behind the placeholder,
    // negative ones too.
    const Case cases[] = {{0, "[ENEMY_PREHIT]", "NOT INITIALISED"},
                          {4, "[My_W_RunTo] ", "TURN"},
                          {12, "[My_G_FK_noFocus]", "PREHIT"},
                          {14, "[My_G_FK_noFocus] (2)", "POSTHIT"},
                          {17, "[MY_MAG_NOFOCUS_FAR]", "PARADE"},
                          {18, "[MY_MAG_NOFOCUS_FAR]", "STANDUP"},
                          {19, "[UNKNOWN]19", "WAIT"},
                          {21, "[UNKNOWN]21", "STUMBLE"},
                          {22, "[UNKNOWN]22", "UNKNOWN 22"},
                          {-3, "[UNKNOWN]-3", "UNKNOWN -3"}};
    for (const Case& c : cases) {
        EXPECT_EQ(GetSituationStringFromConstant(c.n).ToStdString(), c.situation) << c.n;
        EXPECT_EQ(GetFightMoveStringFromConstant(c.n).ToStdString(), c.move) << c.n;
    }
}

} // namespace

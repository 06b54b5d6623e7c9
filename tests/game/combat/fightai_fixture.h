#pragma once
// Test support for the fight AI: the control fixture with a scratch scripts directory for the fight
// script ("content//fight.src") and its compiled twin, and the fight tables emptied around
// each test.

#include "engine/base/zRandom.h"
#include "game/combat/oFightAI.h"
#include "tests/game/control/control_fixture.h"

#include <filesystem>
#include <string>

namespace faitest {

// The script class of the demo's fight instances and a block builder.
inline const char* kFightClass = "class C_FightAI { var int move[6]; };\n";
inline std::string FightInstance(const std::string& name, const std::string& moves) {
    return "instance " + name + " (C_FightAI) { " + moves + " };\n";
}

struct FightAITest : ctltest::ControlTest {
    int parsingBefore = 0;

    void SetUp() override {
        ControlTest::SetUp();
        std::filesystem::create_directories(root + "/SCRIPTS/CONTENT");
        std::filesystem::create_directories(root + "/SCRIPTS/_COMPILED");
        options.SetDirString(DIR_COMPILED_SCRIPTS, "\\SCRIPTS\\_COMPILED\\");
        parsingBefore = zCParser::enableParsing;
        oCNpc::ExitFightAI();
        zSRand(7);
    }
    void TearDown() override {
        oCNpc::ExitFightAI();
        zCParser::enableParsing = parsingBefore;
        ControlTest::TearDown();
    }
    // The fight script's source list with one file of that text.
    void FightScript(const std::string& text) {
        Write("SCRIPTS/CONTENT/FIGHT.SRC", "FIGHT\\FIGHTAI.D\r\n");
        Write("SCRIPTS/CONTENT/FIGHT/FIGHTAI.D", text);
        std::filesystem::remove(root + "/SCRIPTS/_COMPILED/FIGHT.DAT");
        zFILE::FlushDirectoryCache();
    }
    static oCNpc::oSActionBlock& Block(int tactic, int situation) {
        return oCNpc::fightAITable[tactic]->blocks[situation];
    }
};

} // namespace faitest

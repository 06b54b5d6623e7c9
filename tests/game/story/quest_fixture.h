#pragma once
// Test support for missions and the quest log: the demo's classes with fixture missions whose
// functions count their calls, compiled with the game's built-ins; a session with its world and
// clock; plain characters (the giver and the hero); save-game archives in memory.

#include "tests/game/items/item_fixture.h"

#include "engine/base/zArchiver.h"
#include "engine/base/zBuffer.h"
#include "game/externals/oExternals.h"
#include "game/npc/oNpc.h"
#include "game/session/oGame.h"
#include "game/session/oWorld.h"
#include "game/session/oWorldTimer.h"
#include "game/story/oLogManager.h"
#include "game/session/life/oMission.h"

#include <functional>

namespace questtest {

// What write puts into a save game's BIN_SAFE archive, into buffer and ready to be read.
inline void WriteSave(zCBuffer& buffer, const std::function<void(zCArchiver&)>& write) {
    zCArchiver* w = zarcFactory.CreateArchiverWrite(zARC_MODE_BINARY_SAFE, 1);
    write(*w);
    w->Close();
    buffer.Write(w->GetBuffer()->GetBuffer(), w->GetBuffer()->GetSize());
    w->Release();
    buffer.SetPos(0);
}
inline void ReadSave(zCBuffer& buffer, const std::function<void(zCArchiver&)>& read) {
    zCArchiver* r = zarcFactory.CreateArchiverRead(&buffer);
    ASSERT_NE(r, nullptr);
    read(*r);
    r->Close();
    r->Release();
}

// Each reaction appends its digit to "reactions": 1 success, 2 failure, 3 obsolete, 4 running,
// 5 offer; the conditions answer the variables of the same name.
inline const char* const kMissions = R"(
var int offerable;
var int offerCalls;
var int succeeds;
var int fails;
var int outdated;
var int reactions;
func int M_Offerable() { offerCalls += 1; return offerable; };
func int M_Succeeds() { return succeeds; };
func int M_Fails() { return fails; };
func int M_Outdated() { return outdated; };
func void M_Success() { reactions = reactions * 10 + 1; };
func void M_Failure() { reactions = reactions * 10 + 2; };
func void M_Obsolete() { reactions = reactions * 10 + 3; };
func void M_Running() { reactions = reactions * 10 + 4; };
func void M_Offer() { reactions = reactions * 10 + 5; };
instance MIS_FULL (C_MISSION) {
    name = "Full"; description = ""; duration = 2;
    offerConditions = M_Offerable; offer = M_Offer;
    successConditions = M_Succeeds; success = M_Success;
    failureConditions = M_Fails; failure = M_Failure;
    obsoleteConditions = M_Outdated; obsolete = M_Obsolete;
    running = M_Running;
};
instance MIS_IMPORTANT (C_MISSION) { name = "Important"; important = 1; offerConditions = M_Offerable; };
instance MIS_PLAIN (C_MISSION) { name = "Plain"; description = "Bring the axe."; offerConditions = M_Offerable; };
instance NOT_A_MISSION (C_NPC) { name[0] = "Nobody"; };
)";

struct QuestTest : itemtest::ItemTest {
    oCGame* game = nullptr;
    std::vector<oCNpc*> npcs;
    oCNpc* giver = nullptr;
    oCNpc* hero = nullptr;

    void SetUp() override {
        ItemTest::SetUp();
        Compile(std::string(kMissions) + Extra(), [](zCParser* par) { oDefineExternals_Moxi(par); });
        game = new oCGame;
        game->SetWorld(new oCWorld);
        game->WorldInit();
        misMan.ClearMissions();
        oCLogManager::GetLogManager().Clear();
        giver = Npc("Giver");
        hero = Npc("Hero");
        oCNpc::player = hero;
        lines.clear(); // the world's making is not under test
    }
    void TearDown() override {
        misMan.ClearMissions();
        oCLogManager::GetLogManager().Clear();
        for (const char* name : {"SELF", "OTHER"})
            parser.SetInstance(zSTRING(name), nullptr);
        oCNpc::player = nullptr;
        for (oCNpc* n : npcs)
            n->Release();
        delete game;
        ItemTest::TearDown();
    }
    virtual std::string Extra() const { return std::string(); }
    oCNpc* Npc(const char* name) {
        auto* n = new oCNpc;
        n->SetVobName(name);
        npcs.push_back(n);
        return n;
    }
    int Var(const char* name) const {
        int v = 0;
        parser.GetSymbol(zSTRING(name))->GetValue(v, 0);
        return v;
    }
    void SetVar(const char* name, int v) { parser.GetSymbol(zSTRING(name))->SetValue(v, 0); }
    // The full game time, day 0, at that many ms after midnight.
    void Clock(float ms) { game->GetWorldTimer()->timeOfDay = ms; }

};

} // namespace questtest

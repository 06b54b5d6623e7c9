/*
 * Compiles scripts whose functions count their own calls, and puts a routine manager, clock and
 * world under the test's control. SetUp lays these over the base fixture, and TearDown removes
 * them before the base teardown. The routine manager is one static object shared by the whole test
 * program, so Install resets its entries, clock and update counter for each test. Tests act on
 * characters, then read the script counters back by name.
 */
#pragma once
// Test support for the character AI: fixture states, perception reactions and routines compiled
// with the demo's scripts, a stand-in routine manager and clock, and characters in a world.

#include "engine/base/zTimer.h"
#include "engine/world/zWorld.h"
#include "game/npc/oNpc_Messages.h"
#include "game/npc/oNpc_States.h"
#include "tests/game/npc/npc_fixture.h"

#include <memory>
#include <string>
#include <vector>

namespace aitest {

// Each state counts its begin, loop and end; the loop returns zsLoopResult.
inline const char* kAIScripts = R"(
var int zsBegin;
var int zsLoop;
var int zsEnd;
var int zsLoopResult;
var int zsLoopSelfHp;
var int plainCalls;
var int otherBegin;
var int heroStateBegin;
var int rtnCalls;
var int reacted[33];
var int reactedOtherHp;
func void ZS_Fixture() { zsBegin += 1; };
func int ZS_Fixture_Loop() { zsLoop += 1; zsLoopSelfHp = self.attribute[ATR_HITPOINTS]; return zsLoopResult; };
func void ZS_Fixture_End() { zsEnd += 1; };
func void ZS_Other() { otherBegin += 1; };
func void ZS_Talk() { };
func int ZS_Talk_Loop() { return 0; };
func void ZS_MagicSleep() { heroStateBegin += 1; };
func int ZS_MagicSleep_Loop() { return 0; };
func void B_Plain() { plainCalls += 1; };
func void Rtn_Day_7() { rtnCalls += 1; };
func void ZS_Perc1() { reacted[1] += 1; reactedOtherHp = other.attribute[ATR_HITPOINTS]; };
func void ZS_Perc2() { reacted[2] += 1; };
func void ZS_Perc3() { reacted[3] += 1; };
func void ZS_Perc4() { reacted[4] += 1; };
func void ZS_Perc5() { reacted[5] += 1; };
func void ZS_Perc8() { reacted[8] += 1; };
func void ZS_Perc9() { reacted[9] += 1; };
func void ZS_Perc10() { reacted[10] += 1; };
func void ZS_Perc13() { reacted[13] += 1; };
func void ZS_Perc14() { reacted[14] += 1; };
)";

// An unknown name yields -1, so a result of 0 shows that the variable exists and was not counted
// up. The element picks an array slot, as in ScriptInt("reacted", 4).
inline int ScriptInt(const char* name, int element = 0) {
    int v = -1;
    if (zCPar_Symbol* sym = parser.GetSymbol(zSTRING(name))) sym->GetValue(v, element);
    return v;
}
// An unknown name is ignored silently and no script value changes.
inline void SetScriptInt(const char* name, int value, int element = 0) {
    if (zCPar_Symbol* sym = parser.GetSymbol(zSTRING(name))) sym->SetValue(value, element);
}
inline int Func(const char* name) {
    return parser.GetIndex(zSTRING(name));
}

// A routine manager that keeps the entries and chooses by the clock.
struct FakeRoutines {
    // Owns the entries: a pointer handed to insert belongs to this list from then on, and each
    // erase below also deletes the entry.
    std::vector<std::unique_ptr<oCRtnEntry>> entries;
    int hour = 8, minute = 0;
    int updates = 0;

    static FakeRoutines& Get() {
        static FakeRoutines r;
        return r;
    }
    // Works in minutes of the day, with the start included and the end excluded. An entry from
    // 22:00 to 6:00 has a = 1320 and b = 360, so it wraps midnight: 23:00 (1380) and 5:00 (300)
    // are covered, 6:00 is not. Equal start and end cover nothing.
    static bool Covers(const oCRtnEntry& e, int h, int m) {
        const int t = h * 60 + m, a = e.hour1 * 60 + e.min1, b = e.hour2 * 60 + e.min2;
        return a <= b ? t >= a && t < b : t >= a || t < b;
    }
    static void Install() {
        Get().entries.clear();
        Get().hour = 8, Get().minute = 0, Get().updates = 0;
        oCRoutineServiceDouble& h = npctest::FakeSession::Routines();
        h.insert = [](oCNpc*, oCRtnEntry* e) { Get().entries.emplace_back(e); };
        h.removeRoutine = [](oCNpc* npc) {
            std::erase_if(Get().entries, [npc](const auto& e) { return e->npc == npc; });
        };
        h.removeOverlay = [](oCNpc* npc) {
            std::erase_if(Get().entries, [npc](const auto& e) { return e->npc == npc && e->overlay; });
        };
        h.removeEntry = [](oCRtnEntry* entry) {
            std::erase_if(Get().entries, [entry](const auto& e) { return e.get() == entry; });
        };
        // When several entries cover the time, the last inserted wins. "before" is the last
        // inserted entry that does not cover it, not the one that ended most recently. Either
        // result may stay null.
        h.findRoutine = [](oCNpc* npc, oCRtnEntry*& now, oCRtnEntry*& before) {
            now = before = nullptr;
            for (auto& e : Get().entries) {
                if (e->npc != npc || e->stateFunc < 0) continue;
                if (Covers(*e, Get().hour, Get().minute))
                    now = e.get();
                else
                    before = e.get();
            }
        };
        // The counter rises before the lookup, so it also counts updates that find no entry. On a
        // hit the routine is set before its state is started.
        h.updateSingleRoutine = [](oCNpc* npc) {
            ++Get().updates;
            oCRtnEntry *now = nullptr, *before = nullptr;
            oServices::Routines().FindRoutine(npc, now, before);
            if (!now) return;
            npc->state.SetRoutine(now, before);
            npc->state.StartRtnState(0);
        };
        npctest::FakeSession::Session().getTime = [](int& day, int& hour, int& minute) {
            day = 0, hour = Get().hour, minute = Get().minute;
            return true;
        };
    }
    // Back to a session without a routine manager (the fixture's way boxes stay).
    static void Remove() {
        // Replacing the whole double drops every handler from Install at once; forget is carried
        // across because Install did not set it.
        oCRoutineServiceDouble& h = npctest::FakeSession::Routines();
        const auto forget = h.forget;
        h = oCRoutineServiceDouble{};
        h.forget = forget;
        npctest::FakeSession::Session().getTime = nullptr;
    }
};

struct AITest : npctest::NpcTest {
    zCWorld* world = nullptr;
    float savedFrameTime = 0;
    std::uint32_t savedFrameMs = 1;

    void SetUp() override {
        NpcTest::SetUp();
        CompileScripts(kAIScripts);
        // The table goes back to its defaults first, so no handler from an earlier test remains
        // beside the AI ones.
        oNpcMessageHandlers = oTNpcMessageHandlers{};
        oCNpc::InstallAIMessageHandlers();
        FakeRoutines::Install();
        world = new zCWorld;
        s_world = world;
        npctest::FakeSession::Session().getWorld = [] { return s_world; };
        savedFrameTime = ztimer.frameTimeFloat;
        savedFrameMs = ztimer.frameTime;
        ztimer.frameTimeFloat = 100;
    }
    void TearDown() override {
        // Characters leave the world before it is released, while the base fixture's list of them
        // still exists.
        for (oCNpc* n : npcs)
            if (n->GetHomeWorld()) world->RemoveVob(n);
        world->Release();
        s_world = nullptr;
        // The entries hold plain character pointers, so they go before the base teardown.
        FakeRoutines::Get().entries.clear();
        FakeRoutines::Remove();
        oNpcMessageHandlers = oTNpcMessageHandlers{};
        ztimer.frameTimeFloat = savedFrameTime;
        ztimer.frameTime = savedFrameMs;
        NpcTest::TearDown();
    }
    // A living character of the instance at the position, in the world and awake.
    oCNpc* Placed(const char* instance, const zVEC3& at = zVEC3()) {
        oCNpc* npc = New(instance);
        // Set after New, so these values replace whatever the instance gave.
        npc->attribute[NPC_ATR_HITPOINTS] = 40;
        npc->attribute[NPC_ATR_HITPOINTSMAX] = 40;
        npc->SetPositionWorld(at);
        world->AddVob(npc);
        npc->SetSleeping(0);
        return npc;
    }
    // Static because the getWorld lambda captures nothing and has no fixture to ask.
    static inline zCWorld* s_world = nullptr;
};

} // namespace aitest

// The news-memory and routine built-ins through the interpreter on characters in a game world,
// with a recording routine manager: the entries a routine function gives, overlays, switching one
// character's routine or every character's whose routine name matches, SELF, OTHER and VICTIM
// kept around the switch, news in a witness's memory, and the warnings of null characters.

#include "tests/game/externals/character_builtins_fixture.h"

#include "game/npc/oNews.h"
#include "game/npc/oNpc_States.h"
#include "game/session/life/oNewsManager.h"
#include "tests/support/oRoutineServiceDouble.h"

#include <algorithm>
#include <memory>

using characterbuiltins::CharacterBuiltinsTest;

namespace {

// Compiles kScript, places its three characters and checks what the built-ins hand to the routine
// service. The service double's hooks write into one Recorded object reached through g_rec, so
// both must be ready before the characters are placed, because their daily routines already insert
// entries then. A test calls a script function and compares the recorded entries as text, the
// order of service calls, the characters' own routine state and news, or the number of matching
// log lines. Some tests first clear the calls or log lines that came earlier.
const char* const kScript = R"(
func void ZS_Work() {};
func void ZS_Sleep() {};
var int bindsDuringSwitch;
func void Rtn_Start_7() { TA(self, 6, 22, ZS_Work, "WP_FIELD"); TA_Min(self, 22, 15, 6, 0, ZS_Sleep, "WP_BED"); };
func void Rtn_Night_7() {
    Wld_DetectPlayer(self); // binds OTHER to nothing: no one detected
    bindsDuringSwitch += 1;
    TA(self, 0, 24, ZS_Sleep, "WP_BED");
};
func void Rtn_Field_8() { TA(self, 0, 24, ZS_Work, "WP_FIELD"); };
func void Rtn_Start_9() { TA(self, 0, 24, ZS_Work, "WP_HOME"); };
func void Rtn_Night_9() { TA(self, 0, 24, ZS_Sleep, "WP_HOME"); };
instance R_FARMER (C_NPC) { name[0] = "Farmer"; id = 7; dailyRoutine = Rtn_Start_7; };
instance R_HERDER (C_NPC) { name[0] = "Herder"; id = 8; dailyRoutine = Rtn_Field_8; };
instance R_HERO (C_NPC) { name[0] = "Hero"; id = 9; dailyRoutine = Rtn_Start_9; };
var C_NPC noNpc;
func void ToNight() { Npc_ExchangeRoutine(R_FARMER, "Night"); };
func void AllToNight() { Rtn_Exchange("start", "NIGHT"); };
func void NobodyToNight() { Rtn_Exchange("NOBODY", "NIGHT"); };
func void Overlay() {
    TA_BeginOverlay(R_HERDER);
    TA_Min(R_HERDER, 1, 30, 2, 0, ZS_Sleep, "WP_BED");
    TA_EndOverlay(R_HERDER);
};
func void NoOverlay() { TA_RemoveOverlay(R_HERDER); };
func void Scene() { TA_CS(R_HERDER, "barn_scene", "herder"); };
func void Gossip() { Npc_MemoryEntry(R_HERDER, 1, R_FARMER, 12, R_HERO); Npc_MemoryEntryGuild(R_FARMER, 0, R_HERDER, 13, R_HERO); };
func void NoWitness() { Npc_MemoryEntry(noNpc, 0, R_FARMER, 14, R_HERO); };
func int Failing() {
    var int x;
    x = 21;
    TA(noNpc, 1, 2, ZS_Work, "WP_LOST");
    TA_Min(noNpc, 1, 0, 2, 0, ZS_Work, "WP_LOST_MIN");
    TA_CS(noNpc, "SCENE", "ROLE");
    TA_BeginOverlay(noNpc);
    TA_EndOverlay(noNpc);
    TA_RemoveOverlay(noNpc);
    Npc_ExchangeRoutine(noNpc, "GONE");
    return x;
};
)";

// What the routine manager was given; it owns the entries.
struct Recorded {
    // An entry passed to the insert hook is owned here from then on: erasing it deletes the
    // object, so no raw pointer to it may be used after a removal.
    std::vector<std::unique_ptr<oCRtnEntry>> entries;
    // Removals and updates in call order, such as "remove overlay R_HERDER". Inserts are not
    // logged here; they show in entries.
    std::vector<std::string> calls;
};
// Points at the running fixture's rec without owning it. The hooks are lambdas that capture
// nothing, so this global is their way to the recorder; it must be set whenever a hook can run.
Recorded* g_rec = nullptr;

// Turns an entry into one comparable line, for example "22:15-6:0 ZS_SLEEP WP_BED -1". Minutes are
// not padded, and a stateFunc without a symbol is printed as its number, which is how the closing
// entry of an overlay shows "-1" in place of a state name.
std::string Describe(const oCRtnEntry& e) {
    zCPar_Symbol* state = parser.GetSymbol(e.stateFunc);
    return std::to_string(e.hour1) + ":" + std::to_string(e.min1) + "-" + std::to_string(e.hour2) + ":" +
           std::to_string(e.min2) + " " + (state ? state->name.ToStdString() : std::to_string(e.stateFunc)) + " " +
           e.waypoint.ToStdString() + (e.overlay ? " overlay" : "") + " " + std::to_string(e.instance);
}

struct RoutineBuiltins : CharacterBuiltinsTest {
    Recorded rec;
    oCRoutineServiceDouble routines;
    oCNpc* farmer = nullptr;
    oCNpc* herder = nullptr;
    oCNpc* hero = nullptr;

    // The hooks go in before Start and Placed, since the entries of the daily routines are
    // recorded while the characters are being set up; the first test reads them without calling
    // any script function.
    void SetUp() override {
        CharacterBuiltinsTest::SetUp();
        g_rec = &rec;
        oCRoutineServiceDouble& h = routines;
        h.insert = [](oCNpc*, oCRtnEntry* e) { g_rec->entries.emplace_back(e); };
        h.removeRoutine = [](oCNpc* npc) {
            // Entries are matched by the address of their character, daily and overlay ones alike,
            // and are deleted on the spot.
            std::erase_if(g_rec->entries, [npc](const auto& e) { return e->npc == npc; });
            g_rec->calls.push_back("remove " + npc->GetInstanceName().ToStdString());
        };
        h.removeOverlay = [](oCNpc* npc) {
            // Daily entries stay untouched here. If they are back after an overlay is removed,
            // they were inserted anew, as this hook restores nothing.
            std::erase_if(g_rec->entries, [npc](const auto& e) { return e->npc == npc && e->overlay; });
            g_rec->calls.push_back("remove overlay " + npc->GetInstanceName().ToStdString());
        };
        h.updateSingleRoutine = [](oCNpc* npc) {
            g_rec->calls.push_back("update " + npc->GetInstanceName().ToStdString());
        };
        h.Install();
        Start(kScript);
        hero = Placed("R_HERO", zVEC3(0, 0, 0), true);
        farmer = Placed("R_FARMER");
        herder = Placed("R_HERDER");
        game->newsManager = new oCNewsManager;
    }
    // The base is torn down first, while the hooks and g_rec still work, so a hook called during
    // that step finds its recorder. The double is removed before g_rec becomes null, for otherwise
    // a late call would dereference null.
    void TearDown() override {
        CharacterBuiltinsTest::TearDown();
        rec.entries.clear();
        routines.Remove();
        g_rec = nullptr;
    }
    // Keeps the order of insertion and does not sort by hour, so the expected lists below also fix
    // the order in which a routine function gives its entries.
    std::vector<std::string> EntriesOf(oCNpc* npc) const {
        std::vector<std::string> out;
        for (const auto& e : rec.entries)
            if (e->npc == npc) out.push_back(Describe(*e));
        return out;
    }
    using V = std::vector<std::string>;
};

TEST_F(RoutineBuiltins, TheRoutineFunctionGivesEntriesInWholeHoursOrWithMinutes) {
    // TA takes hours alone and yields minute 0 at both ends. The second entry runs past midnight,
    // from 22:15 to 6:0, and is still one entry, not split at 0:0.
    EXPECT_EQ(EntriesOf(farmer), (V{"6:0-22:0 ZS_WORK WP_FIELD -1", "22:15-6:0 ZS_SLEEP WP_BED -1"}));
    EXPECT_TRUE(farmer->state.HasRoutine());
    EXPECT_EQ(farmer->state.GetRoutineName(), "RTN_START_7");
}

// Rtn_Night_7 calls Wld_DetectPlayer, which clears OTHER in the middle of the switch. Finding the
// hero there afterwards therefore shows that the binding was put back, not just left alone.
TEST_F(RoutineBuiltins, ExchangingOneRoutineKeepsSelfOtherAndVictimAsTheyWere) {
    itemtest::Ref<oCItem> bread(new oCItem(Index("ITFO_BREAD"), 1));
    Bind("SELF", herder);
    Bind("OTHER", hero);
    Bind("VICTIM", bread.get());
    Call("ToNight");
    // Proves that the new routine function ran, and ran once; without that, the checks of the
    // bindings would show nothing.
    EXPECT_EQ(Var("bindsDuringSwitch"), 1);
    // Both entries of the old routine are gone. The end hour stays 24 and is not folded to 0.
    EXPECT_EQ(EntriesOf(farmer), (V{"0:0-24:0 ZS_SLEEP WP_BED -1"}));
    EXPECT_EQ(farmer->state.GetRoutineName(), "RTN_NIGHT_7");
    EXPECT_EQ(Bound("SELF"), herder);
    EXPECT_EQ(Bound("OTHER"), hero);
    EXPECT_EQ(Bound("VICTIM"), nullptr) << "an item in VICTIM is not kept";
}

// A routine's function name is built from the short name and the character's id: "start" and id 7
// match RTN_START_7, and NIGHT then gives RTN_NIGHT_7. The hero also matches with RTN_START_9, and
// Rtn_Night_9 exists, so his unchanged routine is not due to a missing function.
TEST_F(RoutineBuiltins, ExchangingByNameChangesEveryMatchingCharacterButTheHero) {
    Call("AllToNight");
    EXPECT_EQ(farmer->state.GetRoutineName(), "RTN_NIGHT_7") << "\"start\" matches in any case";
    EXPECT_EQ(herder->state.GetRoutineName(), "RTN_FIELD_8");
    EXPECT_EQ(hero->state.GetRoutineName(), "RTN_START_9") << "the hero keeps his routine";
    // Has to be checked before the next call, which logs this very warning.
    EXPECT_EQ(Count("no npc found with routine"), 0);

    Call("NobodyToNight");
    EXPECT_EQ(Count("C: SCRIPT: Rtn_Exchange(): no npc found with routine: NOBODY"), 1);
    EXPECT_EQ(Count("C: SCRIPT: last parser func-name: NOBODYTONIGHT"), 1);
}

TEST_F(RoutineBuiltins, AnOverlayIsInsertedClosedAndRemoved) {
    // Drops the calls made during set-up, so that the update found below comes from the overlay.
    rec.calls.clear();
    Call("Overlay");
    // The closing entry starts and ends at 2:0, where the overlay's last entry stops, and repeats
    // its waypoint. Its first -1 is the missing state, the last one the instance.
    EXPECT_EQ(EntriesOf(herder), (V{"1:30-2:0 ZS_SLEEP WP_BED overlay -1", "2:0-2:0 -1 WP_BED overlay -1"}))
        << "the daily entries make way while the overlay is inserted; a closing entry ends it";
    EXPECT_NE(std::find(rec.calls.begin(), rec.calls.end(), "update R_HERDER"), rec.calls.end());
    // Cleared again so that front() is the first call NoOverlay causes: the overlay must go before
    // the daily routine is given again.
    rec.calls.clear();
    Call("NoOverlay");
    EXPECT_EQ(rec.calls.front(), "remove overlay R_HERDER");
    EXPECT_EQ(EntriesOf(herder), (V{"0:0-24:0 ZS_WORK WP_FIELD -1"})) << "the daily routine again";
}

TEST_F(RoutineBuiltins, ACutsceneEntryTakesTheSceneAndRoleOfTheLastEntry) {
    Call("Scene");
    const oCRtnEntry* last = herder->state.GetRoutineBefore();
    ASSERT_NE(last, nullptr);
    ASSERT_NE(last->cutscene, nullptr);
    // The scene name is put in upper case and gets the ending .CS, while the role is put in upper
    // case alone: "barn_scene" becomes BARN_SCENE.CS and "herder" becomes HERDER.
    EXPECT_EQ(last->cutscene->csName, "BARN_SCENE.CS");
    EXPECT_EQ(last->cutscene->roleName, "HERDER");
}

// Gossip makes one entry with each built-in, and each lands in the memory of the character passed
// first: news 12 with the herder, news 13 with the farmer. The guild variant differs in the flag
// it sets.
TEST_F(RoutineBuiltins, NewsGoesToTheWitnessWithTheGuildFlag) {
    Call("Gossip");
    ASSERT_EQ(herder->knownNews.GetNumNews(), 1);
    oCNews* n = herder->knownNews.GetNews(12, farmer, hero);
    ASSERT_NE(n, nullptr);
    EXPECT_EQ(n->IsGuildVictim(), 0);
    ASSERT_EQ(farmer->knownNews.GetNumNews(), 1);
    oCNews* g = farmer->knownNews.GetNews(13, herder, hero);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->IsGuildVictim(), 1);

    // Empties the log so that the count below covers the NoWitness call alone.
    lines.clear();
    Call("NoWitness");
    EXPECT_EQ(farmer->knownNews.GetNumNews(), 1);
    EXPECT_EQ(Count("Npc_MemoryEntry(): illegal param: \"NONPC\" is NULL."), 1) << "one warning, no news";
}

TEST_F(RoutineBuiltins, NullCharactersWarnWithTheirArgumentsAndKeepTheStackBalanced) {
    // Taken before the call because set-up has already recorded entries; a null character must
    // neither add one nor remove one.
    const size_t entries = rec.entries.size();
    EXPECT_EQ(CallInt("Failing"), 21);
    EXPECT_EQ(rec.entries.size(), entries);
    // Count finds a text inside longer lines, so the expected numbers include each line that
    // contains it. Failing makes seven calls with a null character and each reports the caller
    // once, hence 7 for the func-name line.
    const struct {
        const char* text;
        int times;
    } warnings[] = {
        {"C: SCRIPT: TA(): illegal param: \"NONPC\" is NULL.", 1},
        {"C: SCRIPT: ... wp-name: WP_LOST", 2}, // TA_Min's ends with the same text
        {"C: SCRIPT: ... wp-name: WP_LOST_MIN", 1},
        {"C: SCRIPT: ... cs-name: SCENE, role-name: ROLE", 1},
        {"C: SCRIPT: TA_BeginOverlay(): illegal param: \"NONPC\" is NULL.", 1},
        {"C: SCRIPT: TA_EndOverlay(): illegal param: \"NONPC\" is NULL.", 1},
        {"C: SCRIPT: TA_RemoveOverlay(): illegal param: \"NONPC\" is NULL.", 1},
        {"C: SCRIPT: ... routineName: GONE", 1},
        // each own warning and each one of reportCaller 1 names the caller
        {"C: SCRIPT: last parser func-name: FAILING", 7},
    };
    for (const auto& w : warnings) EXPECT_EQ(Count(w.text), w.times) << w.text;
}

} // namespace

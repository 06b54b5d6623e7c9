// The dialogue on fixture scripts with two characters: the info manager's queries, choices and
// save entries (with malformed saves), the voice lines' "$" names, the information manager's
// phases (important infos, the list, choices, trade, the ending and its faults), and the trade
// screen's prices.

#include "tests/game/session/dialogue_fixture.h"

#include "engine/base/zArchiver.h"
#include "engine/cutscene/zCCSManager.h"
#include "game/npc/oItemContainer.h"
#include "game/session/oSVM.h"
#include "game/session/oViewDialogTrade.h"
#include "platform/dinput7/dinput7_keys.h"

#include <map>

using dialoguetest::DialogueTest;

namespace {

// Infos of FIX_TALKER sorted by nr: C (important), D (important 2), E (condition 2), F
// (permanent), A and B (both nr 5, in symbol order); G belongs to FIX_SILENT; H has no character.
const char* const kQueryInfos = R"(
var int condCalls;
func int Yes() { condCalls += 1; return 1; };
func int Two() { condCalls += 1; return 2; };
var int toldA;
func void TellA() { toldA += 1; };
func void Nothing() {};
instance I_A (C_INFO) { npc = FIX_TALKER; nr = 5; condition = Yes; information = TellA; description = "a"; };
instance I_B (C_INFO) { npc = FIX_TALKER; nr = 5; condition = Yes; information = Nothing; description = "b"; };
instance I_C (C_INFO) { npc = FIX_TALKER; nr = 1; important = 1; condition = Yes; information = Nothing; };
instance I_D (C_INFO) { npc = FIX_TALKER; nr = 2; important = 2; condition = Yes; information = Nothing; };
instance I_E (C_INFO) { npc = FIX_TALKER; nr = 3; condition = Two; information = Nothing; description = "e"; };
instance I_F (C_INFO) { npc = FIX_TALKER; nr = 4; permanent = 1; condition = Yes; information = Nothing; description = "f"; };
instance I_G (C_INFO) { npc = FIX_SILENT; nr = 0; condition = Yes; information = Nothing; description = "g"; };
instance I_H (C_INFO) { nr = 6; condition = Yes; information = Nothing; description = "orphan"; };
)";

// A null entry becomes the word "null", so an expected list can also state that a query found
// nothing at some position.
std::vector<std::string> Names(const std::vector<oCInfo*>& infos) {
    std::vector<std::string> out;
    for (oCInfo* i : infos)
        out.push_back(i ? i->name.ToStdString() : "null");
    return out;
}

// Sets the query infos up for tests that work below the dialogue. A test that needs a manager
// builds its own oCInfoManager on the shared parser, so told marks set in one manager do not show
// in another.
struct Infos : DialogueTest {
    void SetUp() override {
        DialogueTest::SetUp();
        Cast(kQueryInfos, false);
    }
    // Takes the query as a member pointer, so the three indexed queries share one walk. The walk
    // ends at the first null: a query has to give null past its last match, and a gap in the
    // middle would cut the list short.
    std::vector<oCInfo*> All(oCInfoManager& man, oCInfo* (oCInfoManager::*at)(oCNpc*, oCNpc*, int)) {
        std::vector<oCInfo*> out;
        for (int i = 0; oCInfo* info = (man.*at)(hero, talker, i); ++i)
            out.push_back(info);
        return out;
    }
};

TEST_F(Infos, QueriesWalkTheAvailableInfosInTheirOrder) {
    oCInfoManager man(&parser);
    // The count covers the infos of both characters and I_H too, which names no character.
    EXPECT_EQ(Count("U: INF: 8 Infos found."), 1);
    EXPECT_EQ(Count("U: INF: Skriptinfo:npc is not/wrong initialised:"), 1) << "I_H";
    // The list runs by nr over all characters together: G 0, C 1, D 2, E 3, F 4, A 5, B 5, H 6.
    // That puts A at index 5, B at 6 and H at 7.
    EXPECT_EQ(Names({man.GetInfoByListIndex(0), man.GetInfoByListIndex(5), man.GetInfoByListIndex(6),
                     man.GetInfoByListIndex(7)}),
              (std::vector<std::string>{"I_G", "I_A", "I_B", "I_H"}))
        << "equal numbers keep the script's order";

    // I_E is missing because its condition gives 2: an info counts as available at 1, not at any
    // nonzero value. I_G belongs to the other character and I_H to none.
    EXPECT_EQ(Names(All(man, &oCInfoManager::GetInfo)), (std::vector<std::string>{"I_C", "I_D", "I_F", "I_A", "I_B"}));
    // I_D has important = 2, so it is neither in this list nor in the unimportant one below,
    // although GetInfo does return it.
    EXPECT_EQ(Names(All(man, &oCInfoManager::GetInfoImportant)), (std::vector<std::string>{"I_C"}));
    EXPECT_EQ(Names(All(man, &oCInfoManager::GetInfoUnimportant)), (std::vector<std::string>{"I_F", "I_A", "I_B"}));
    EXPECT_EQ(man.GetInfoCount(hero, talker), 5);
    EXPECT_EQ(man.GetInfoCountImportant(hero, talker), 1);
    // The two partial counts do not add up to the full one: 1 important and 3 unimportant make 4,
    // while GetInfoCount gives 5 because it includes I_D.
    EXPECT_EQ(man.GetInfoCountUnimportant(hero, talker), 3);
    EXPECT_EQ(man.GetInfoCountUnimportant(hero, silent), 1);
    // The number given to GetInformation is matched against the info's important value and is not
    // a position. 2 finds I_D, 0 finds I_F, the first available info with important 0, and 7
    // matches none. As positions, 2 and 0 would have given I_F and I_C. For GetInfo the number is
    // a position, and a negative one gives null.
    EXPECT_EQ(Names({man.GetInformation(hero, talker, 2), man.GetInformation(hero, talker, 0),
                     man.GetInformation(hero, talker, 7), man.GetInfo(hero, talker, -1)}),
              (std::vector<std::string>{"I_D", "I_F", "null", "null"}));
    EXPECT_EQ(man.GetInformation(Index("I_E"))->InfoConditions(), 2) << "given back as it is";

    // the condition runs with SELF the character and OTHER the hero, for every candidate
    EXPECT_EQ(parser.GetSymbol(zSTRING("SELF"))->GetInstanceAdr(), talker);
    EXPECT_EQ(parser.GetSymbol(zSTRING("OTHER"))->GetInstanceAdr(), hero);
    int calls = 0;
    // The queries above have already raised the script's counter, so it goes back to zero before
    // the calls that are counted.
    parser.GetSymbol(zSTRING("CONDCALLS"))->SetValue(0, 0);
    man.GetInfoCountUnimportant(hero, talker);
    parser.GetSymbol(zSTRING("CONDCALLS"))->GetValue(calls, 0);
    // C and D drop out by their important value, G and H by their character, all before a
    // condition runs. E is still asked, since its refusal is known only from the answer. Script
    // conditions can have side effects, so how often they run matters.
    EXPECT_EQ(calls, 4) << "E, F, A, B";

    // the choice list in one walk: each candidate's condition once
    parser.GetSymbol(zSTRING("CONDCALLS"))->SetValue(0, 0);
    EXPECT_EQ(Names(man.GetInfosUnimportant(hero, talker)), (std::vector<std::string>{"I_F", "I_A", "I_B"}));
    parser.GetSymbol(zSTRING("CONDCALLS"))->GetValue(calls, 0);
    EXPECT_EQ(calls, 4) << "E, F, A, B";
}

TEST_F(Infos, ToldInfosLeaveTheListUnlessPermanent) {
    oCInfoManager man(&parser);
    oCInfo* a = man.GetInformation(Index("I_A"));
    oCInfo* f = man.GetInformation(Index("I_F"));
    // Info() runs the script's information function and sets the told mark. TellA raises toldA,
    // which proves that the function really ran.
    a->Info();
    f->Info();
    int told = 0;
    parser.GetSymbol(zSTRING("TOLDA"))->GetValue(told, 0);
    EXPECT_EQ(told, 1);
    // Both infos were told, but I_F is permanent and stays, while I_A goes.
    EXPECT_EQ(Names(All(man, &oCInfoManager::GetInfoUnimportant)), (std::vector<std::string>{"I_F", "I_B"}));
    // InformationTold gives 0 for I_F although it was told, because a permanent info does not
    // count as told. FIX_HERO is a symbol but not an info, and gives 0 as well.
    const struct {
        const char* info;
        int told;
    } cases[] = {{"I_A", 1}, {"I_F", 0}, {"I_B", 0}, {"FIX_HERO", 0}};
    for (const auto& c : cases)
        EXPECT_EQ(man.InformationTold(Index(c.info)), c.told) << c.info;
    EXPECT_EQ(f->WasTold(), 0);
    // The raw mark is set even for a permanent info. WasTold() hides it, so code that needs the
    // bare fact has to read the field.
    EXPECT_EQ(f->told, 1);
}

TEST_F(Infos, ChoicesStandNewestFirstAndLeaveByText) {
    // An info without a script instance is enough here, as the choice list depends on neither the
    // parser nor a manager.
    oCInfo info;
    for (const char* t : {"one", "two", "three"})
        info.AddChoice(t, 1);
    auto texts = [&] {
        std::vector<std::string> out;
        for (int i = 0; i < info.listChoices.GetNumInList(); ++i)
            out.push_back(info.listChoices.Get(i)->Text.ToStdString());
        return out;
    };
    EXPECT_EQ(texts(), (std::vector<std::string>{"three", "two", "one"}));
    info.RemoveChoice("two");
    // By now no such entry is left, so this call shows that removing an unknown text leaves the
    // list as it is.
    info.RemoveChoice("TWO");
    EXPECT_EQ(texts(), (std::vector<std::string>{"three", "one"}));
    // Two choices may carry the same text. The list is now one (7), three, one (1), and removal by
    // text takes the first match from the front, leaving three, one (1).
    info.AddChoice("one", 7);
    info.RemoveChoice("one");
    ASSERT_EQ(texts(), (std::vector<std::string>{"three", "one"}));
    EXPECT_EQ(info.listChoices.Get(1)->Function, 1) << "the one nearer the front went";
    info.RemoveAllChoices();
    EXPECT_TRUE(texts().empty());
}

// Archives the manager into memory and returns the bytes, with saveGame handed on to the archiver.
// The string is built with an explicit length because binary data can contain zero bytes, and it
// is a copy that outlives the local stream.
std::string SaveOf(oCInfoManager& man, int saveGame) {
    zCArchiveStreamMemory stream;
    zCArchiver* arc = zarcFactory.CreateArchiverWrite(&stream, zARC_MODE_BINARY_SAFE, saveGame);
    man.Archive(*arc);
    arc->Close();
    arc->Release();
    return std::string(stream.Bytes(), static_cast<std::size_t>(stream.Size()));
}

// Returns nothing because ASSERT_NE leaves the function with a plain return. Such a failure ends
// this helper but not the calling test, which goes on with its manager unchanged.
void LoadInto(oCInfoManager& man, const std::string& bytes) {
    zCArchiveStreamMemory stream(bytes.data(), bytes.size());
    zCArchiver* arc = zarcFactory.CreateArchiverRead(&stream, 0);
    ASSERT_NE(arc, nullptr);
    man.Unarchive(*arc);
    arc->Close();
    arc->Release();
}

TEST_F(Infos, TheSaveKeepsTheToldMarksInTheirOrder) {
    oCInfoManager man(&parser);
    // I_B shares its nr with I_A, so the saved mark has to come back on the right one of two infos
    // that sort next to each other.
    man.GetInformation(Index("I_B"))->Info();
    const std::string saved = SaveOf(man, 1);
    oCInfoManager loaded(&parser);
    LoadInto(loaded, saved);
    ASSERT_EQ(loaded.GetNumInfos(), 8);
    std::vector<std::string> order;
    for (int i = 0; i < loaded.GetNumInfos(); ++i)
        order.push_back(loaded.GetInfoByListIndex(i)->name.ToStdString());
    // This is the order by nr again, with A before B as in the script.
    EXPECT_EQ(order, (std::vector<std::string>{"I_G", "I_C", "I_D", "I_E", "I_F", "I_A", "I_B", "I_H"}));
    EXPECT_EQ(loaded.InformationTold(Index("I_B")), 1);
    EXPECT_EQ(loaded.InformationTold(Index("I_A")), 0);
    EXPECT_EQ(loaded.GetInformation(Index("I_A"))->GetText(), "a") << "the members come from the script";

    // an archive that is no save game: nothing written, nothing read
    oCInfoManager untouched(&parser);
    // The manager being written has I_B told, so a mark that slipped through would show up in the
    // check on I_B below.
    LoadInto(untouched, SaveOf(man, 0));
    EXPECT_EQ(untouched.GetNumInfos(), 8);
    EXPECT_EQ(untouched.InformationTold(Index("I_B")), 0);
}

// Writes a save of the infos by hand: the count, then (told, name) pairs.
std::string HandSave(int count, const std::vector<std::pair<int, std::string>>& entries) {
    // The count is written as given and not taken from the entries, so a test can make the two
    // disagree.
    zCArchiveStreamMemory stream;
    zCArchiver* arc = zarcFactory.CreateArchiverWrite(&stream, zARC_MODE_BINARY_SAFE, 1);
    arc->WriteInt("NumOfEntries", count);
    for (const auto& [told, name] : entries) {
        arc->WriteBool("Told", told);
        arc->WriteString("InstName", zSTRING(name.c_str()));
    }
    arc->Close();
    arc->Release();
    return std::string(stream.Bytes(), static_cast<std::size_t>(stream.Size()));
}

TEST_F(Infos, MalformedSavesAreRefusedOrKeptHarmless) {
    // a name the script lacks: a warning and an info no one tells, sorted first
    oCInfoManager man(&parser);
    LoadInto(man, HandSave(2, {{1, "I_A"}, {1, "I_GONE"}}));
    EXPECT_EQ(Count("Info instance not found."), 1);
    // Loading replaces the list: the 8 infos from the script give way to the 2 entries of the
    // save.
    ASSERT_EQ(man.GetNumInfos(), 2);
    EXPECT_EQ(man.GetInfoByListIndex(0)->GetNpcID(), -1);
    // I_A is the one entry that belongs to the talker and it is told. The unknown one has no
    // character, so nothing is left to offer.
    EXPECT_EQ(man.GetInfoCount(hero, talker), 0) << "A was told";
    // a character's instance where an info's belongs: its members are not laid over the info's
    lines.clear();
    // A fresh manager and an emptied log keep the warnings of the first load out of the counts
    // that follow.
    oCInfoManager other(&parser);
    LoadInto(other, HandSave(1, {{1, "FIX_HERO"}}));
    EXPECT_EQ(Count("FIX_HERO is an instance of C_NPC, not of C_INFO"), 1);
    EXPECT_EQ(Count("Info instance not found."), 1);
    ASSERT_EQ(other.GetNumInfos(), 1);
    // The name exists in the script, but the info is not tied to that symbol. It ends up in the
    // same state as one whose name is unknown.
    EXPECT_EQ(other.GetInfoByListIndex(0)->GetInstance(), -1);
    EXPECT_EQ(other.GetInfoByListIndex(0)->GetNpcID(), -1);
    // a count beyond the entries, a negative count: refused with a clear fault
    for (int count : {1000000, -3, 0x7fffffff}) {
        SCOPED_TRACE(count);
        lines.clear();
        oCInfoManager m(&parser);
        LoadInto(m, HandSave(count, {{1, "I_A"}}));
        EXPECT_EQ(Count("U: INF: the save game's info count"), 1);
        // The count has to be judged before the old list is dropped, otherwise a refused save
        // would leave the manager empty.
        EXPECT_EQ(m.GetNumInfos(), 8) << "the script's infos stay";
    }
    // fewer entries than counted, within the byte budget: what is there is read
    lines.clear();
    oCInfoManager m(&parser);
    LoadInto(m, HandSave(3, {{1, "I_A"}}));
    // Just an upper bound is checked: how many infos remain for the entries that are not there is
    // left open. The one real entry has to arrive with its mark.
    EXPECT_LE(m.GetNumInfos(), 3);
    EXPECT_EQ(m.InformationTold(Index("I_A")), 1);
}

// ---- voice lines ---------------------------------------------------------------------------------

const char* const kVoices = R"(
const int SVM_MODULES = 3;
instance SVM_0 (C_SVM) { GREETINGS = "UNIT_GREET_0"; HELP = "UNIT_HELP_0"; };
instance SVM_2 (C_SVM) { GREETINGS = "UNIT_GREET_2"; };
// a character's instance where voice 1's module belongs: no module
instance SVM_1 (C_NPC) { name[0] = "not a voice"; voice = 1; };
)";

// A library that knows three units.
struct FakeLibrary : zCCSManager {
    // Stands in for the library of output units. The three numbers differ from one another, so a
    // test can tell which unit was found, and -1 means unknown.
    int LibValidateOU(const zSTRING& token) override {
        static const std::map<std::string, int> units = {{"UNIT_GREET_0", 4}, {"UNIT_HELP_0", 5}, {"UNIT_GREET_2", 6}};
        const auto it = units.find(token.ToStdString());
        return it == units.end() ? -1 : it->second;
    }
};

TEST_F(DialogueTest, VoiceLinesResolveThroughTheSpeakersModule) {
    Compile(kVoices);
    FakeLibrary lib;
    // The manager is set on the class and not on an object, so it has to be in place before GetOU
    // looks up a unit.
    oCSVMManager::S_SetCutsceneManager(&lib);
    // The modules are read on construction. SVM_MODULES = 3 allows voices 0 to 2, and voice 1
    // stays without a module because its instance has the wrong class.
    oCSVMManager svm;
    EXPECT_EQ(Count("U: SVM: Voice Module not found :SVM_1"), 1);
    EXPECT_EQ(Count("SVM_1 is an instance of C_NPC, not of C_SVM"), 1);
    // A name with "$" names a member of the speaker's module, whatever its case or the blanks
    // around it: "$  greetings " with voice 0 finds GREETINGS, which holds UNIT_GREET_0, unit 4.
    // SVM_2 sets no HELP, so "$HELP" fails there. Without "$" the name goes to the library as it
    // stands and the voice plays no part: UNIT_HELP_0 gives 5 even for voice 2. A null warning
    // means that the log is not checked.
    const struct {
        const char* name;
        int voice;
        int unit;
        const char* warning;
    } cases[] = {
        {"$GREETINGS", 0, 4, nullptr},
        {"$  greetings ", 0, 4, nullptr},
        {"$Help", 0, 5, nullptr},
        {"$HELP", 2, -1, "U: SVM: Output-Unit \"$HELP\" not found (SVM_2)"},
        {"$GREETINGS", 2, 6, nullptr},
        {"$GREETINGS", 1, -1, "U: SVM: Output-Unit \"$GREETINGS\" not found (SVM_1)"},
        {"$NOSUCHLINE", 0, -1, "not found (SVM_0)"},
        {"$GREETINGS", 3, -1, "U: SVM: Voice-number too high (3)"},
        {"$GREETINGS", -1, -1, "U: SVM: Voice-number negative (-1)"},
        {"UNIT_HELP_0", 2, 5, nullptr},
        {"UNIT_MISSING", 0, -1, "U: SVM: Output-Unit \"UNIT_MISSING\" not found."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.voice));
        lines.clear();
        EXPECT_EQ(svm.GetOU(c.name, c.voice), c.unit);
        if (c.warning) { EXPECT_EQ(Count(c.warning), 1); }
    }
    // The library is a local object, so the class must let go of it before the test returns, or it
    // would keep a dangling pointer.
    oCSVMManager::S_SetCutsceneManager(nullptr);
}

TEST_F(DialogueTest, WithoutVoiceModulesEveryLineIsMissing) {
    // The script lacks SVM_MODULES, which leaves no modules at all, so even voice 0 is reported as
    // too high.
    Compile("const int NO_VOICES = 1;\n");
    oCSVMManager svm;
    EXPECT_EQ(Count("U: SVM:  No Voice-Modules found."), 1);
    EXPECT_EQ(svm.GetOU("$GREETINGS", 0), -1);
    EXPECT_EQ(Count("U: SVM: Voice-number too high (0)"), 1);
}

// ---- the information manager ------------------------------------------------------------------

// FIX_TALKER: two important infos, questions, one with choices, a trade info, an ending that
// stops the dialogue. FIX_SILENT has nothing to say.
const char* const kTalk = R"(
var int asked;
func int Yes() { asked += 1; return 1; };
instance T_Greet (C_INFO) { npc = FIX_TALKER; nr = 1; important = 1; condition = Yes; information = T_Greet_Info; };
func void T_Greet_Info() { AI_Output(self, other, "GREET_1"); AI_Output(other, self, "GREET_2"); };
instance T_Greet2 (C_INFO) { npc = FIX_TALKER; nr = 2; important = 1; condition = Yes; information = T_Greet2_Info; };
func void T_Greet2_Info() { AI_Output(self, other, "GREET2_1"); };
instance T_Ask (C_INFO) { npc = FIX_TALKER; nr = 3; condition = Yes; information = T_Ask_Info; description = "Ask"; };
func void T_Ask_Info() { AI_Output(other, self, "ASK_1"); AI_Output(self, other, "ASK_2"); };
instance T_Pick (C_INFO) { npc = FIX_TALKER; nr = 4; condition = Yes; information = T_Pick_Info; description = "Pick"; };
func void T_Pick_Info() {
    AI_Output(self, other, "PICK_1");
    Info_AddChoice(T_Pick, "first", T_Pick_First);
    Info_AddChoice(T_Pick, "second", T_Pick_Second);
};
var int picked;
func void T_Pick_First() { picked = 1; AI_Output(other, self, "FIRST"); };
func void T_Pick_Second() { picked = 2; AI_Output(other, self, "SECOND"); Info_AddChoice(T_Pick, "third", T_Pick_First); };
instance T_Trade (C_INFO) { npc = FIX_TALKER; nr = 5; condition = Yes; information = T_Trade_Info; description = "Trade"; trade = 1; permanent = 1; };
func void T_Trade_Info() { AI_Output(other, self, "TRADE_1"); };
instance T_Bye (C_INFO) { npc = FIX_TALKER; nr = 9; condition = Yes; information = T_Bye_Info; description = "Bye"; permanent = 1; };
func void T_Bye_Info() { AI_Output(self, other, "BYE_1"); AI_StopProcessInfos(self); };
)";

// Runs whole dialogues through the one shared information manager. Tests that want the choice list
// at once mark the two greetings as told before SetNpc, since important infos are told ahead of
// the list.
struct Talk : DialogueTest {
    void SetUp() override {
        DialogueTest::SetUp();
        Cast(kTalk, true);
    }
    oCInformationManager& M() { return oCInformationManager::GetInformationManager(); }
    // Gives the info held by the fixture's own list, so SetTold on it changes what the dialogue
    // offers.
    oCInfo* Info(const char* name) { return infos->GetInformation(Index(name)); }
};

TEST_F(Talk, ACharacterWithNothingToSayOffersOnlyTheEnd) {
    oCInformationManager& m = M();
    m.SetNpc(silent);
    EXPECT_FALSE(m.HasFinished());
    // The hero is locked as soon as SetNpc is called, before the first step, and every way of
    // ending the dialogue has to undo that.
    EXPECT_TRUE(hero->IsMovLock());
    ASSERT_TRUE(StepUntilSelecting(m));
    EXPECT_EQ(Entries(m), (std::vector<std::string>{"ENDE."}));
    // With no info to list, the manager adds an end entry of its own and keeps its position here.
    // It stays -1 when the script's infos fill the list.
    EXPECT_EQ(m.IndexBye, 0);
    Pick(m, 0);
    // The end takes some steps to come through. The bound turns a dialogue that hangs into a
    // failed check instead of an endless loop.
    for (int i = 0; i < 10 && !m.HasFinished(); ++i)
        Step(m);
    EXPECT_TRUE(m.HasFinished());
    EXPECT_FALSE(hero->IsMovLock());
    EXPECT_EQ(oCNpc::s_bEnabledDialogCamStop, 1);
}

TEST_F(Talk, ImportantInfosAreToldAndTheSecondWaitsForTheNextDialogue) {
    oCInformationManager& m = M();
    m.SetNpc(talker);
    ASSERT_TRUE(StepUntilSelecting(m));
    EXPECT_EQ(transcript, (std::vector<std::string>{"Talker: GREET_1", "Hero: GREET_2"}))
        << "position 1 of the remaining important infos is empty";
    // Both greetings were open when the dialogue began, and the number is not lowered after the
    // first is told. The manager therefore goes on to position 1, but T_Greet2 has moved up to
    // position 0.
    EXPECT_EQ(m.ImportantMax, 2);
    EXPECT_EQ(Entries(m), (std::vector<std::string>{"Ask", "Pick", "Trade", "Bye"}));
    EXPECT_EQ(m.IndexBye, -1);
    // the ending entry stops the dialogue after its line
    Pick(m, 3);
    for (int i = 0; i < 20 && !m.HasFinished(); ++i)
        Step(m);
    EXPECT_TRUE(m.HasFinished());
    EXPECT_EQ(transcript.back(), "Talker: BYE_1");
    EXPECT_FALSE(hero->IsMovLock());
    // the next dialogue tells the second greeting
    transcript.clear();
    // The told mark of the first greeting outlives the dialogue, so T_Greet2 now stands at
    // position 0 and is found.
    m.SetNpc(talker);
    ASSERT_TRUE(StepUntilSelecting(m));
    EXPECT_EQ(transcript, (std::vector<std::string>{"Talker: GREET2_1"}));
}

TEST_F(Talk, TheChoiceListAsksEachInfosConditionOnce) {
    Info("T_Greet")->SetTold(1);
    Info("T_Greet2")->SetTold(1);
    oCInformationManager& m = M();
    // The reset has to come before SetNpc, so that the count covers everything from the opening of
    // the dialogue to the list.
    parser.GetSymbol(zSTRING("ASKED"))->SetValue(0, 0);
    m.SetNpc(talker);
    ASSERT_TRUE(StepUntilSelecting(m));
    EXPECT_EQ(Entries(m), (std::vector<std::string>{"Ask", "Pick", "Trade", "Bye"}));
    int asked = 0;
    parser.GetSymbol(zSTRING("ASKED"))->GetValue(asked, 0);
    // The two greetings add nothing, as infos already told drop out before their condition is
    // asked.
    EXPECT_EQ(asked, 4) << "one walk over the four infos, not a walk for each";
}

TEST_F(Talk, ChoicesAreOfferedNewestFirstAndThePickedOneGoes) {
    Info("T_Greet")->SetTold(1);
    Info("T_Greet2")->SetTold(1);
    oCInformationManager& m = M();
    m.SetNpc(talker);
    ASSERT_TRUE(StepUntilSelecting(m));
    Pick(m, 1); // Pick
    ASSERT_TRUE(StepUntilSelecting(m));
    EXPECT_EQ(m.Mode, oCInformationManager::INFO_MGR_MODE_CHOICE);
    // T_Pick_Info adds "first" and then "second", and the newer one stands in front.
    EXPECT_EQ(Entries(m), (std::vector<std::string>{"second", "first"}));
    Pick(m, 0); // second: adds "third"
    ASSERT_TRUE(StepUntilSelecting(m));
    // The picked "second" is gone, and its function has put "third" ahead of the remaining
    // "first".
    EXPECT_EQ(Entries(m), (std::vector<std::string>{"third", "first"}));
    Pick(m, 1); // first
    ASSERT_TRUE(StepUntilSelecting(m));
    Pick(m, 0); // third, the last
    ASSERT_TRUE(StepUntilSelecting(m));
    EXPECT_EQ(m.Mode, oCInformationManager::INFO_MGR_MODE_INFO) << "no choice left: the list again";
    // T_Pick is told and not permanent, so it has left the list. The second "Hero: FIRST" below
    // comes from "third", which runs the same function as "first".
    EXPECT_EQ(Entries(m), (std::vector<std::string>{"Ask", "Trade", "Bye"}));
    EXPECT_EQ(transcript, (std::vector<std::string>{"Talker: PICK_1", "Hero: SECOND", "Hero: FIRST", "Hero: FIRST"}));
    m.Exit();
    for (int i = 0; i < 10 && !m.HasFinished(); ++i)
        Step(m);
    EXPECT_TRUE(m.HasFinished());
}

TEST_F(Talk, TheTradeInfoOpensTheTradeScreenAndComesBackToTheList) {
    Info("T_Greet")->SetTold(1);
    Info("T_Greet2")->SetTold(1);
    oCInformationManager& m = M();
    m.SetNpc(talker);
    ASSERT_TRUE(StepUntilSelecting(m));
    Pick(m, 2); // Trade
    // Both conditions are needed: the trade mode alone does not yet mean that the screen is open
    // and waiting for the player.
    for (int i = 0; i < 10 && !(m.Mode == oCInformationManager::INFO_MGR_MODE_TRADE && m.IsWaitingForSelection); ++i)
        Step(m);
    ASSERT_EQ(m.Mode, oCInformationManager::INFO_MGR_MODE_TRADE);
    EXPECT_EQ(m.DlgTrade->npcLeft, talker);
    EXPECT_EQ(m.DlgTrade->npcRight, hero);
    EXPECT_EQ(talker->GetTradeNpc(), hero);
    EXPECT_EQ(hero->GetTradeNpc(), talker);
    EXPECT_NE(talker->tradeContainer, nullptr);
    EXPECT_TRUE(m.DlgTrade->IsActive());
    // leaving the screen (Escape as keyEnd is the trade screen's own test; here its exit)
    m.DlgTrade->StopSelection();
    m.DlgTrade->Activate(0);
    ASSERT_TRUE(StepUntilSelecting(m));
    EXPECT_EQ(m.Mode, oCInformationManager::INFO_MGR_MODE_INFO);
    EXPECT_EQ(Entries(m), (std::vector<std::string>{"Ask", "Pick", "Trade", "Bye"}));
    // The trade partners were set on both characters, so both have to be cleared. One left behind
    // would still point to the other after the trade.
    EXPECT_EQ(talker->GetTradeNpc(), nullptr);
    EXPECT_EQ(hero->GetTradeNpc(), nullptr);
    m.Exit();
    for (int i = 0; i < 10 && !m.HasFinished(); ++i)
        Step(m);
    EXPECT_TRUE(m.HasFinished());
}

TEST_F(Talk, AnEndRequestWhileTheListOpensStillEndsTheDialogue) {
    zoptions->WriteBool("GAME", "animatedWindows", 1);
    Info("T_Greet")->SetTold(1);
    Info("T_Greet2")->SetTold(1);
    oCInformationManager& m = M();
    // The manager takes the option over in this call, so it has to follow the write and come
    // before the dialogue opens its list.
    m.UpdateViewSettings();
    m.SetNpc(talker);
    for (int i = 0; i < 10 && !m.IsWaitingForOpen; ++i)
        Step(m);
    ASSERT_TRUE(m.IsWaitingForOpen);
    // The list is still opening and cannot take a selection yet. The request has to be remembered
    // until the window is ready, or the hero would stay locked.
    m.Exit();
    for (int i = 0; i < 10 && !m.HasFinished(); ++i)
        Step(m);
    EXPECT_TRUE(m.HasFinished());
    EXPECT_FALSE(hero->IsMovLock());
}

TEST_F(Talk, ACharacterThatLeavesTheWorldEndsTheDialogue) {
    oCInformationManager& m = M();
    m.SetNpc(talker);
    Step(m);
    world->RemoveVob(talker);
    // The removal is noticed at the next step, which ends the dialogue without an Exit and lets go
    // of the character.
    Step(m);
    EXPECT_TRUE(m.HasFinished());
    EXPECT_FALSE(hero->IsMovLock());
    EXPECT_EQ(m.Npc, nullptr);
    // a character that is busy keeps the dialogue waiting
    world->AddVob(talker);
    m.SetNpc(talker);
    // A very long wait message keeps the talker's queue busy, so the manager goes on waiting for
    // the script through all five updates.
    talker->GetEM()->OnMessage(new oCMsgState(oCMsgState::EV_WAIT, 1e9f), talker);
    for (int i = 0; i < 5; ++i) {
        Tick(50);
        m.Update();
    }
    EXPECT_TRUE(m.IsWaitingForScript);
    EXPECT_FALSE(m.HasFinished());
    // Abort ends the dialogue at once, with no further step, even while the script is still busy.
    // Exit needs steps afterwards.
    m.Abort();
    EXPECT_TRUE(m.HasFinished());
}

TEST_F(Talk, TheStatusDisplayListsTheFlags) {
    oCInformationManager& m = M();
    m.SetNpc(talker);
    m.ToggleStatus();
    std::vector<std::string> shown;
    for (int i = 0; i < m.DlgStatus->Choices; ++i)
        shown.push_back(m.DlgStatus->ListTextLines[i]->Text.ToStdString());
    // The checks below index up to 12, so a list that is too short has to stop the test here.
    ASSERT_GE(shown.size(), 14u);
    // Fills the label with blanks to 23 characters, so the values line up: "IsDone:" has 7 and
    // gets 16 more. A label longer than that would be cut.
    auto padded = [](std::string label, const std::string& value) {
        label.resize(23, ' ');
        return label + value;
    };
    EXPECT_EQ(shown[0], padded("IsDone:", "FALSE"));
    // No step has run since SetNpc, so the dialogue is still in its first phase.
    EXPECT_EQ(shown[7], padded("Mode:", "INFO_MGR_MODE_IMPORTANT"));
    EXPECT_EQ(shown[8], padded("IndexBye:", "-1"));
    EXPECT_EQ(shown[11], "Npc:\t\t\t\t\t Talker");
    EXPECT_EQ(shown[12], "Player:\t\t\t\t Hero");
    EXPECT_EQ(shown.back(), "Last Method:\t\t\t PrintStatus");
    m.ToggleStatus();
    // The flag belongs to the class and not to one dialogue, so the second toggle has to bring it
    // back to 0.
    EXPECT_EQ(oCInformationManager::s_statusShown, 0);
    m.Abort();
}

// ---- the trade screen's prices ------------------------------------------------------------------

TEST(TradePrices, TheFactorTimesTheValueRoundsHalfToEvenAndIsAtLeastOne) {
    // Halves go to the even neighbour: 0.3 * 5 = 1.5 gives 2, 0.5 * 5 = 2.5 gives 2 and 0.5 * 7 =
    // 3.5 gives 4. For 0.3 * 15 the product has to be rounded to float, which gives exactly 4.5
    // and so 4. In double it would lie just above 4.5 and give 5. A value of 0 or 1 at 0.3 rounds
    // to 0 and is raised to 1.
    const struct {
        float factor;
        int value, price;
    } cases[] = {{0.3f, 10, 3}, {0.3f, 1, 1}, {0.3f, 5, 2}, {0.3f, 15, 4}, {0.5f, 5, 2}, {0.5f, 7, 4},
                 {1.0f, 40000, 40000}, {0.3f, 0, 1}};
    for (const auto& c : cases)
        EXPECT_EQ(oCViewDialogTrade::SalePrice(c.factor, c.value), c.price) << c.factor << " " << c.value;
    // the inventory's info panel shows the worth the trade pays
    for (int value = 1; value <= 200; ++value)
        EXPECT_EQ(oCItemContainer::SaleValue(value),
                  oCViewDialogTrade::SalePrice(oCItemContainer::GetValueMultiplier(), value))
            << value;
}

} // namespace

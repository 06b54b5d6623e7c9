// The built-in frame on compiled fixture scripts: registration in table order with the
// parameter symbols, binding a compiled file by name, the argument routines and their warnings,
// the saved instances and string results; the sound, model, time and exit built-ins acting on
// fixture characters through the interpreter with a balanced data stack.

#include "tests/game/items/item_fixture.h"

#include "game/externals/oExternals.h"
#include "game/items/oItem.h"
#include "game/npc/oNpc.h"
#include "game/npc/oNpcMessage.h"
#include "game/session/oGame.h"
#include "engine/world/zEventMan.h"

#include <climits>
#include <limits>
#include <set>
#include <string>

using itemtest::ItemTest;

namespace {

// The T_ functions are thin script wrappers, so each built-in is reached with parameters pushed by
// compiled code. T_Stack starts at 40 and adds six int results after six void calls; a handler
// that pops too few or too many parameters would spoil the sum, which the tests expect to be 42.
// The scale, fatness and wait functions read the global edge because NaN and infinity are set from
// C++.
const char* const kFixture = R"(
var C_NPC fixNpc;
var int stackProbe;
func void T_Visual() { Mdl_SetVisual(self, "HUMANS.MDS"); };
func void T_Body() { Mdl_SetVisualBody(self, "HUM_BODY_COAT0", 1, 2, "HUM_HEAD_BALD", 3, 4, NO_ARMOR); };
func int T_Dist() { return Snd_GetDistToSource(self); };
func int T_SourceNpc() { return Snd_IsSourceNpc(self); };
func int T_SourceItem() { return Snd_IsSourceItem(self); };
func int T_Stack() {
    var int x;
    x = 40;
    Mdl_SetVisualBody(self, "B", 1, 2, "H", 3, 4, 5);
    Mdl_SetVisual(self, "M");
    Mdl_SetModelScale(self, 1.0, 2.0, 3.0);
    Mdl_ApplyRandomFaceAni(self, "A", 1.0, 2.0, 3.0, 4.0, 5.0);
    AI_Snd_Play3D(self, self, "S");
    AI_PlayCutscene(self, "S");
    x = x + Game_InitGerman() + Game_InitEnglish() + Wld_IsTime(1, 2, 3, 4) + Wld_IsRaining();
    return x + Npc_CanSeeSource(self) + Snd_IsSourceNpc(self);
};
func int T_Item() { return T_TakeItem(item); };
func void T_Cutscene() { AI_PlayCutscene(self, "intro"); };
var float edge;
func void T_EdgeScale() { Mdl_SetModelScale(self, 1.0, edge, 1.0); };
func void T_EdgeFatness() { Mdl_SetModelFatness(self, edge); };
func void T_EdgeWait() { AI_Wait(self, edge); };
var string joined;
func void T_Join() { joined = T_Cat(T_Str(1), T_Str(2)); };
)";

// Last outcome of T_TakeItem: 1 when PopItemParam gave an item, 0 when it gave null.
int s_itemTaken = 0;

// Handed to Compile as its callback, which runs after the parser reset and before parsing, so the
// fixture script can already name these functions. The three additions are the 3 that the
// registration test adds to its count.
void DefineWithTestBuiltins(zCParser* par) {
    oDefineExternals_Moxi(par);
    // The type list gives the return type first, then the parameter types, and ends with 0.
    par->DefineExternal(
        "T_TakeItem",
        [] {
            s_itemTaken = PopItemParam("T_TakeItem", 1) ? 1 : 0;
            zCParser::GetParser()->SetReturn(s_itemTaken);
            return 0;
        },
        zPAR_TYPE_INT, zPAR_TYPE_INSTANCE, 0);
    par->DefineExternal(
        "T_Str",
        [] {
            // T_Join needs two of these results alive at once, so a single shared return buffer
            // would make both arguments read the same text.
            int v = 0;
            zCParser::GetParser()->GetParameter(v);
            ReturnString(zCParser::GetParser(), zSTRING(v));
            return 0;
        },
        zPAR_TYPE_STRING, zPAR_TYPE_INT, 0);
    par->DefineExternal(
        "T_Cat",
        [] {
            // Parameters come off the stack last one first, so b is fetched before a. For
            // T_Cat("1", "2") the first pop gives "2", the second "1", and a + b is "12".
            zSTRING b, a;
            zCParser::GetParser()->GetParameter(b);
            zCParser::GetParser()->GetParameter(a);
            ReturnString(zCParser::GetParser(), a + b);
            return 0;
        },
        zPAR_TYPE_STRING, zPAR_TYPE_STRING, zPAR_TYPE_STRING, 0);
}

// The base SetUp has to come first, because Compile writes its scripts below root and finds them
// through the options set there.
struct ExternalsTest : ItemTest {
    void SetUp() override {
        ItemTest::SetUp();
        Compile(kFixture, &DefineWithTestBuiltins);
        oCNpc::InitStatics();
    }
    // For script functions that return int: the address CallFunc gives back is read at once as an
    // int. Names are passed in upper case, as the symbols are stored.
    int CallInt(const char* fn) { return *static_cast<int*>(parser.CallFunc(zSTRING(fn))); }
    // Tests bind a name back to null before releasing the object, so that the symbol does not keep
    // the address of a freed one.
    void Bind(const char* name, void* object) { parser.SetInstance(zSTRING(name), object); }
};

// Walks the registered names and checks that each function symbol is followed directly by its
// parameter symbols, then looks closely at one signature and at the return flag.
TEST_F(ExternalsTest, RegistrationWritesTheTableInOrderWithItsParameterSymbols) {
    zCPar_SymbolTable& table = parser.GetSymbolTable();
    // Index of the last symbol used by the function before. A function at index n with 8
    // parameters fills n to n + 8, so the next one must lie above n + 8.
    int last = -1;
    for (int i = 0; i < oGetNumRegisteredExternals(); ++i) {
        zSTRING name = oGetRegisteredExternal(i);
        name.Upper();
        SCOPED_TRACE(name.ToStdString());
        const int index = parser.GetIndex(name);
        ASSERT_GT(index, last) << "table order";
        zCPar_Symbol* fn = table.GetSymbol(index);
        EXPECT_TRUE(fn->HasFlag(zPAR_FLAG_EXTERNAL) && fn->HasFlag(zPAR_FLAG_CONST));
        for (int k = 0; k < fn->GetEle(); ++k)
            EXPECT_EQ(table.GetSymbol(index + 1 + k)->name, name + ".PAR" + zSTRING(k));
        last = index + fn->GetEle();
    }
    zCPar_Symbol* body = parser.GetSymbol(zSTRING("MDL_SETVISUALBODY"));
    ASSERT_EQ(body->GetEle(), 8);
    // The expected signature: the character, body name and two numbers, head name and two numbers,
    // then the armour number, matching the call in T_Body.
    const int types[] = {zPAR_TYPE_INSTANCE, zPAR_TYPE_STRING, zPAR_TYPE_INT, zPAR_TYPE_INT,
                         zPAR_TYPE_STRING,   zPAR_TYPE_INT,    zPAR_TYPE_INT, zPAR_TYPE_INT};
    const int at = parser.GetIndex(zSTRING("MDL_SETVISUALBODY"));
    for (int k = 0; k < 8; ++k)
        EXPECT_EQ(table.GetSymbol(at + 1 + k)->GetType(), types[k]) << k;
    // The return flag separates functions that leave a result from void ones.
    EXPECT_TRUE(parser.GetSymbol(zSTRING("PLAYVIDEOEX"))->HasFlag(zPAR_FLAG_RETURN));
    EXPECT_FALSE(parser.GetSymbol(zSTRING("MDL_SETVISUAL"))->HasFlag(zPAR_FLAG_RETURN));
    EXPECT_EQ(oCountBoundExternals(parser), oGetNumRegisteredExternals() + 3);
}

// A family's row whose name has no place in the order, or two rows of one name, would register
// nothing or the wrong function without a word.
TEST(ExternalsOrder, EveryRowHasOnePlaceInTheOrderOf310) {
    ASSERT_EQ(oGetNumExternalsInOrder(), 310);
    // A set drops repeats, so 310 insertions that leave 310 entries prove the names differ.
    std::set<std::string> order;
    for (int i = 0; i < oGetNumExternalsInOrder(); ++i) order.insert(oGetExternalInOrder(i));
    EXPECT_EQ(order.size(), 310u) << "a name twice in the order";
    std::set<std::string> registered;
    for (int i = 0; i < oGetNumRegisteredExternals(); ++i) {
        const std::string name = oGetRegisteredExternal(i);
        EXPECT_TRUE(order.count(name)) << name;
        EXPECT_TRUE(registered.insert(name).second) << name << " has two rows";
    }
    // Repeats are excluded above, so a difference here means a row whose name the order lacks and
    // which was therefore never registered.
    EXPECT_EQ(oGetNumExternalRows(), oGetNumRegisteredExternals()) << "a row outside the order";
}

// Registers the same table twice on an empty parser. The symbol count must not grow the second
// time, which shows that the repeated definitions add nothing.
TEST_F(ExternalsTest, ASecondRegistrationReportsEveryNameAndKeepsTheFirst) {
    parser.Reset();
    // The repeated names are reported as errors, and the run has to go on past the first one to
    // reach the others.
    parser.SetStopOnError(0);
    lines.clear();
    oDefineExternals_Moxi(&parser);
    const int symbols = parser.GetSymbolTable().GetNumInList();
    oDefineExternals_Moxi(&parser);
    EXPECT_EQ(parser.GetSymbolTable().GetNumInList(), symbols);
    for (int i = 0; i < oGetNumRegisteredExternals(); ++i) {
        zSTRING name = oGetRegisteredExternal(i);
        name.Upper();
        // At least one, not exactly one, because Count looks for a part of a line: the text for
        // MDL_SETVISUAL is also found in the line for MDL_SETVISUALBODY.
        EXPECT_GE(Count(("Redefined External . " + name).ToStdString()), 1) << name.ToStdString();
    }
}

// Saves the compiled fixture, empties the parser and loads the file again, so the handlers must be
// found by name and not through the symbols left from compiling.
TEST_F(ExternalsTest, ACompiledFileBindsTheBuiltInsByName) {
    ASSERT_EQ(parser.SaveDat("FIXTURE.DAT"), 0);
    parser.Reset();
    lines.clear();
    // one name the file lacks
    parser.DefineExternal(
        "T_Extra", [] { return 0; }, zPAR_TYPE_VOID, 0);
    // Registration comes before LoadDat, since loading matches the names in the file against the
    // externals known by then.
    DefineWithTestBuiltins(&parser);
    ASSERT_EQ(parser.LoadDat("FIXTURE.DAT"), 0);
    EXPECT_EQ(Count("U: PAR: External T_EXTRA not found."), 1);
    auto* npc = new oCNpc;
    Bind("SELF", npc);
    parser.CallFunc(zSTRING("T_VISUAL"));
    // The name reaches the character only if the loaded script really calls the C++ handler.
    EXPECT_EQ(npc->mdsName, "HUMANS.MDS");
    Bind("SELF", nullptr);
    npc->Release();
}

TEST_F(ExternalsTest, ArgumentWarningsNameTheBuiltInTheSymbolAndTheCaller) {
    auto* item = new oCItem(Index("ITFO_BREAD"), 1);
    auto* vob = new zCVob;
    // Three ways for SELF to be wrong: nothing bound, an item, and a plain vob that is neither
    // item nor character. Each has its own wording.
    const struct {
        void* self;
        const char* ending;
        int callerLines;
    } cases[] = {{nullptr, "\"SELF\" is NULL.", 1},
                 {item, "\"SELF\" is an item and not a npc. ", 1},
                 {vob, "\"SELF\" is invalid (bug? -> contact me!). ", 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ending);
        lines.clear();
        Bind("SELF", c.self);
        parser.CallFunc(zSTRING("T_VISUAL"));
        EXPECT_EQ(Count(std::string("C: SCRIPT: Mdl_SetVisual(): illegal param: ") + c.ending), 1);
        // The visual is still logged when SELF is bad, so the string parameter is taken off the
        // stack in the failing case too.
        EXPECT_EQ(Count("C: SCRIPT: ... visual: HUMANS.MDS"), 1);
        EXPECT_EQ(Count("C: SCRIPT: last parser func-name: T_VISUAL"), c.callerLines);
    }
    // an item argument: a character is not one
    auto* npc = new oCNpc;
    const struct {
        void* bound;
        int taken;
        const char* warning;
    } items[] = {{item, 1, nullptr},
                 {npc, 0, "\"ITEM\" is invalid (bug? -> contact me!). "},
                 {nullptr, 0, "\"ITEM\" is NULL."}};
    for (const auto& c : items) {
        lines.clear();
        Bind("ITEM", c.bound);
        EXPECT_EQ(CallInt("T_ITEM"), c.taken);
        // A null warning marks the good case, for which the message count is not checked.
        if (c.warning) { EXPECT_EQ(Count(std::string("T_TakeItem(): illegal param: ") + c.warning), 1); }
    }
    Bind("SELF", nullptr);
    Bind("ITEM", nullptr);
    npc->Release();
    item->Release();
    vob->Release();
}

TEST_F(ExternalsTest, FailingBuiltInsKeepTheDataStackBalanced) {
    Bind("SELF", nullptr);
    // With no character each call in T_Stack takes its failing path, and the sum must still come
    // out as 42.
    EXPECT_EQ(CallInt("T_STACK"), 42);
    auto* item = new oCItem(Index("ITFO_BREAD"), 1);
    Bind("SELF", item);
    EXPECT_EQ(CallInt("T_STACK"), 42) << "a wrong kind of object fails the same way";
    Bind("SELF", nullptr);
    item->Release();
    // Without a character there is no distance, and the answer is the largest int rather than 0,
    // which would read as being right at the source.
    EXPECT_EQ(CallInt("T_DIST"), INT_MAX);
    auto* npc = new oCNpc;
    Bind("SELF", npc);
    parser.CallFunc(zSTRING("T_VISUAL"));
    EXPECT_EQ(npc->mdsName, "HUMANS.MDS") << "the model is made from it when needed";
    Bind("SELF", nullptr);
    npc->Release();
}

TEST_F(ExternalsTest, TheModelAndSoundBuiltInsActOnTheCharacter) {
    auto* npc = new oCNpc;
    auto* other = new oCNpc;
    auto* item = new oCItem(Index("ITFO_BREAD"), 1);
    Bind("SELF", npc);
    parser.CallFunc(zSTRING("T_BODY"));
    EXPECT_EQ(npc->GetVisualBody(), "HUM_BODY_COAT0");
    // The field is set directly and no reference is added, so it is cleared again before the
    // objects are released.
    npc->soundVob = other;
    EXPECT_EQ(CallInt("T_SOURCENPC"), 1);
    // The query has a side effect: when the source is a character, it also binds OTHER to it for
    // the script.
    EXPECT_EQ(parser.GetSymbol(zSTRING("OTHER"))->GetInstanceAdr(), other);
    EXPECT_EQ(CallInt("T_SOURCEITEM"), 0);
    npc->soundVob = item;
    EXPECT_EQ(CallInt("T_SOURCENPC"), 0);
    EXPECT_EQ(parser.GetSymbol(zSTRING("OTHER"))->GetInstanceAdr(), nullptr) << "OTHER is bound to nothing";
    EXPECT_EQ(CallInt("T_SOURCEITEM"), 1);
    EXPECT_EQ(parser.GetSymbol(zSTRING("ITEM"))->GetInstanceAdr(), item);
    npc->soundVob = nullptr;
    Bind("SELF", nullptr);
    Bind("OTHER", nullptr);
    Bind("ITEM", nullptr);
    item->Release();
    other->Release();
    npc->Release();
}

// Keeps what the character is sent.
class tSpyEM : public zCEventManager {
public:
    // The spy never carries out what it receives; it holds the messages until the test clears them
    // or the manager goes.
    ~tSpyEM() override {
        for (zCEventMessage* m : got)
            m->Release();
    }
    // Replaces the normal handling, so a message stays in got for the test to inspect and nothing
    // acts on the character.
    void OnMessage(zCEventMessage* msg, zCVob*) override { got.push_back(msg); }
    std::vector<zCEventMessage*> got;
};

// A scale, fatness or wait time that is no number or has no end is refused with a warning by
// the built-in's name; any other is taken.
TEST_F(ExternalsTest, AScaleFatnessOrWaitOfNoNumberIsRefused) {
    auto* npc = new oCNpc;
    auto* em = new tSpyEM;
    em->SetHostVob(npc);
    // With the spy in place of the character's own manager, the message from AI_Wait lands in got.
    npc->eventManager = em;
    Bind("SELF", npc);
    const struct {
        float value;
        bool taken;
    } cases[] = {{2.5f, true},
                 {-0.0f, true},
                 {1e30f, true},
                 {std::numeric_limits<float>::quiet_NaN(), false},
                 {std::numeric_limits<float>::infinity(), false},
                 {-std::numeric_limits<float>::infinity(), false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        // Starting values are put back for each case, so a value taken in one round cannot pass
        // for the result of the next.
        npc->modelScale = zVEC3(1, 1, 1);
        npc->modelFatness = 0;
        for (zCEventMessage* m : em->got) m->Release();
        em->got.clear();
        parser.GetSymbol(zSTRING("EDGE"))->SetValue(c.value, 0);
        // The log is not cleared between cases, so the count before the calls is subtracted
        // afterwards.
        const int warnings = Count("illegal param: ");
        parser.CallFunc(zSTRING("T_EDGESCALE"));
        parser.CallFunc(zSTRING("T_EDGEFATNESS"));
        parser.CallFunc(zSTRING("T_EDGEWAIT"));
        // NaN equals nothing, itself included, and a refused infinity leaves the scale at 1, so
        // the comparison is false in each refused case. Negative zero compares equal to 0 and
        // counts as taken.
        EXPECT_EQ(npc->modelScale[1] == c.value, c.taken);
        EXPECT_EQ(npc->modelFatness == c.value, c.taken);
        EXPECT_EQ(em->got.size(), c.taken ? 1u : 0u);
        // One warning from each of the three built-ins.
        EXPECT_EQ(Count("illegal param: ") - warnings, c.taken ? 0 : 3);
    }
    for (const char* name : {"Mdl_SetModelScale(): illegal param: scale ",
                             "Mdl_SetModelFatness(): illegal param: fatness ", "AI_Wait(): illegal param: wait time "})
        EXPECT_EQ(Count(std::string("C: SCRIPT: ") + name), 3) << name;
    Bind("SELF", nullptr);
    npc->Release();
}

TEST_F(ExternalsTest, PlayCutsceneQueuesTheCutsceneWithTheCharactersName) {
    auto* npc = new oCNpc;
    npc->SetObjectName("ALDO");
    auto* em = new tSpyEM;
    em->SetHostVob(npc);
    npc->eventManager = em;
    Bind("SELF", npc);
    parser.CallFunc(zSTRING("T_CUTSCENE"));
    ASSERT_EQ(em->got.size(), 1u);
    // The cast checks that a conversation message was sent before its subtype and texts are read.
    auto* msg = dynamic_cast<oCMsgConversation*>(em->got[0]);
    ASSERT_NE(msg, nullptr);
    EXPECT_EQ(msg->GetSubType(), oCMsgConversation::EV_CUTSCENE);
    EXPECT_EQ(msg->name, "intro") << "the handler adds the extension";
    EXPECT_EQ(msg->text, "ALDO");
    Bind("SELF", nullptr);
    npc->Release();
}

// Saves work as a stack: a is saved, then b, so the first restore brings back b and the second a.
// Each save needs its own restore.
TEST_F(ExternalsTest, SavedInstancesNestAndStringResultsStayApart) {
    auto* a = new oCNpc;
    auto* b = new oCNpc;
    Bind("SELF", a);
    SaveScriptInstances();
    Bind("SELF", b);
    SaveScriptInstances();
    Bind("SELF", nullptr);
    RestoreScriptInstances();
    EXPECT_EQ(parser.GetSymbol(zSTRING("SELF"))->GetInstanceAdr(), b);
    RestoreScriptInstances();
    EXPECT_EQ(parser.GetSymbol(zSTRING("SELF"))->GetInstanceAdr(), a);
    Bind("SELF", nullptr);
    a->Release();
    b->Release();
    // T_Join holds the results of T_Str(1) and T_Str(2) at the same time before joining them.
    parser.CallFunc(zSTRING("T_JOIN"));
    zSTRING joined;
    parser.GetSymbol(zSTRING("JOINED"))->GetValue(joined);
    EXPECT_EQ(joined, "12") << "each result keeps its own text";
}

} // namespace

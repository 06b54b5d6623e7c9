// The conversion, printing and effect-stopping built-ins through the interpreter, on a game
// session whose text view and six dialogue views lie on a 640 x 480 screen: conversions and
// their edge values, print positions by the percent rule, fonts accepted only by their exact
// name, the hero's queued print, the numbered dialogue views, the debug printers' conditions,
// a random pick among the leading texts on a seeded generator, and effects stopped by name.

#include "tests/game/session/dialogue_fixture.h"

#include "engine/base/zRandom.h"
#include "engine/ui/zFonts.h"
#include "game/npc/magic/oVisFX.h"
#include "game/npc/magic/oVisFX_MultiTarget.h"
#include "tests/support/oDialogueServiceDouble.h"

#include <climits>
#include <cmath>
#include <limits>

using dialoguetest::DialogueTest;

namespace {

// Runs the conversion, print and effect built-ins through script functions that take their input
// from script variables and leave conversion results in others. A test writes the variables with
// Set or Print, calls the function, then looks at the output variable, the view's text list, the
// hero's queue or the log. The fixture builds a game session with one text view and its dialogue
// views, all covering the whole virtual screen, so the expected positions follow directly from the
// percentages. Texts stay in a view until they are cleared, which is why the tests empty the lists
// between cases.
const char* const kScript = R"(
var int iv;
var float fv;
var string sv;
var string out;
var int outI;
var float outF;
func void I2S() { out = IntToString(iv); };
func void F2S() { out = FloatToString(fv); };
func void F2I() { outI = FloatToInt(fv); };
func void I2F() { outF = IntToFloat(iv); };
func void Cat() { out = ConcatStrings(sv, ""); };
func void CatNested() { out = ConcatStrings(IntToString(12), IntToString(34)); };

var string txt;
var string fnt;
var int px;
var int py;
var int secs;
var int vn;
func int PS() { return PrintScreen(txt, px, py, fnt, secs); };
func int APS() { return AI_PrintScreen(txt, px, py, fnt, secs); };
func int PD() { return PrintDialog(vn, txt, px, py, fnt, secs); };
func void Hello() { Print("Hello"); };
func void Multi() { PrintMulti("A", "B", "", "C", "D"); };
func void MultiNone() { PrintMulti("", "B", "C", "D", "E"); };
func void Dbg() { PrintDebug("plain"); };
func void DbgCh() { PrintDebugCh(3, "channel"); };
func void DbgInst() { PrintDebugInst("instance"); };
func void DbgInstCh() { PrintDebugInstCh(3, "both"); };
func int Balanced() {
    var int x;
    x = 40;
    PrintDialog(7, "no view", 0, 0, "", 1);
    Print("p");
    PrintMulti("", "", "", "", "");
    Wld_StopEffect("NONE");
    return x + PrintScreen("t", 1, 2, "", 3);
};
func void Stop() { Wld_StopEffect("FX_A"); };
)";

// Effects that count their stops; the plain one keeps the class of a scripted effect.
struct CountingFX : oCVisualFX {
    // The override replaces the real stop, so the effect is merely counted and remains in the
    // world, where a second call could find it again.
    int stops = 0;
    void Stop(int) override { ++stops; }
};
// Given the same name as the plain effects in the stop test, so that only its class can keep it
// from being chosen.
struct CountingMultiFX : oCVisFX_MultiTarget {
    int stops = 0;
    void Stop(int) override { ++stops; }
};

// Owns the game session and offers short ways to the script variables, the script functions and
// the texts a view holds.
struct PrintBuiltins : DialogueTest {
    oCGame* game = nullptr;

    // The session is put together by hand from an empty oCGame, with just the views the built-ins
    // print to.
    void SetUp() override {
        DialogueTest::SetUp();
        Cast(kScript, false);
        game = new oCGame;
        game->textView = NewView();
        // Taken by reference, so the new view is stored in the array slot and not in a copy of its
        // pointer.
        for (zCView*& v : game->dialogViews) v = NewView();
    }
    // The session goes before the base fixture. The debug switch is static and would otherwise
    // stay on for the next test.
    void TearDown() override {
        delete game;
        zCView::SetShowDebug(0);
        DialogueTest::TearDown();
    }
    // A view from 0 to 8192 in both directions fills the screen, so its coordinates equal those of
    // the screen. The font pointer starts as null, which lets the font test see which name a print
    // puts there.
    static zCView* NewView() {
        auto* v = new zCView(0, 0, 8192, 8192);
        screen->InsertItem(v);
        v->SetFont(static_cast<zCFont*>(nullptr)); // the grid font
        return v;
    }
    // The type of the argument chooses what is stored, so the callers pass an int, a float or a
    // zSTRING to match the script variable.
    template <class T> void Set(const char* name, const T& v) { parser.GetSymbol(zSTRING(name))->SetValue(v); }
    template <class T> T Get(const char* name) {
        T v{};
        parser.GetSymbol(zSTRING(name))->GetValue(v);
        return v;
    }
    std::string Str(const char* name) { return Get<zSTRING>(name).ToStdString(); }
    // Reads the int behind the pointer that CallFunc returns, so it fits only script functions
    // that return an int; the others go through Call.
    int CallInt(const char* fn) { return *static_cast<int*>(parser.CallFunc(zSTRING(fn))); }
    void Call(const char* fn) { parser.CallFunc(zSTRING(fn)); }
    // Everything the view holds as text, oldest first.
    static std::string Texts(zCView* v) {
        std::string all;
        // The newest text stands at index 0, so the list is walked from its end to give the texts
        // in the order they were printed.
        for (int i = v->textList.GetNumInList() - 1; i >= 0; --i) all += v->textList.Get(i)->text.ToStdString();
        return all;
    }
    // Gives null for a view without texts, which is why the tests assert on the result before
    // reading it.
    static zCViewText* Newest(zCView* v) { return v->textList.GetNumInList() ? v->textList.Get(0) : nullptr; }
    // Only fills the variables shared by PS, APS and PD and prints nothing itself. The caller runs
    // one of the three afterwards, and PD needs VN set as well.
    void Print(const char* text, int x, int y, const char* font, int seconds) {
        Set("TXT", zSTRING(text));
        Set("FNT", zSTRING(font));
        Set("PX", x);
        Set("PY", y);
        Set("SECS", seconds);
    }
};

// Each value passes through the script variables in both directions, so the text and the number
// are checked for the same input.
TEST_F(PrintBuiltins, ConversionsGiveTheirTextsAndNumbersAtTheEdges) {
    const struct {
        int value;
        const char* text;
    } ints[] = {{-5, "-5"}, {0, "0"}, {INT_MIN, "-2147483648"}, {INT_MAX, "2147483647"}};
    for (const auto& c : ints) {
        Set("IV", c.value);
        Call("I2S");
        EXPECT_EQ(Str("OUT"), c.text);
        Call("I2F");
        // INT_MAX has no exact float and becomes 2147483648; the cast on the expected side rounds
        // in the same way.
        EXPECT_EQ(Get<float>("OUTF"), static_cast<float>(c.value));
    }
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The text has six decimals, so 0.0000004 shows as zero. Truncation turns -2.7 into -2 and not
    // -3, 3e9 is held at INT_MAX, and a value that is no number becomes 0.
    const struct {
        float value;
        const char* text;
        int truncated;
    } floats[] = {
        {1.5f, "1.500000", 1},
        {-2.7f, "-2.700000", -2},
        {0.0000004f, "0.000000", 0},
        {3e9f, "3000000000.000000", INT_MAX},
        {-3e9f, "-3000000000.000000", INT_MIN},
        {nan, "nan", 0},
    };
    for (const auto& c : floats) {
        SCOPED_TRACE(c.text);
        Set("FV", c.value);
        Call("F2S");
        EXPECT_EQ(Str("OUT"), c.text);
        Call("F2I");
        EXPECT_EQ(Get<int>("OUTI"), c.truncated) << "truncated toward zero, held to the int range";
    }
    Set("SV", zSTRING("ab"));
    Call("CAT");
    EXPECT_EQ(Str("OUT"), "ab");
    // If both IntToString results shared one buffer, the joined text would repeat a single number,
    // such as 3434.
    Call("CATNESTED");
    EXPECT_EQ(Str("OUT"), "1234") << "two results of one built-in in one expression stay apart";
}

TEST_F(PrintBuiltins, ScreenPrintsStandWherePercentTimes8192DividedBy100Truncated) {
    zCView* v0 = game->GetDialogView(0);
    const int width = v0->FontSize("msg");
    // 10 percent stands at 819 and 20 at 1638. 50 percent gives 4095 and 100 gives 8191, one below
    // the 4096 and 8192 of exact integer arithmetic, so a change to the calculation can move these
    // edges. -1 centres one direction and leaves the other as given.
    const struct {
        int x, y;
        int vx, vy; // -2: centred, computed from the view
    } cases[] = {
        {-1, 50, -2, 4095}, {50, -1, 4095, -2}, {10, 20, 819, 1638}, {100, 0, 8191, 0}, {-1, -1, -2, -2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "/" << c.y);
        // Cleared first, so that Newest cannot return the text of the case before.
        v0->textList.DeleteListDatas();
        Print("msg", c.x, c.y, "", 3);
        EXPECT_EQ(CallInt("PS"), 1);
        zCViewText* t = Newest(v0);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->text.ToStdString(), "msg");
        // Centring takes half of what the text leaves free: one 400 units wide would start at
        // 3896.
        EXPECT_EQ(t->posX, c.vx == -2 ? (8192 - width) / 2 : c.vx);
        EXPECT_EQ(t->posY, c.vy == -2 ? (8192 - v0->FontY()) / 2 : c.vy);
        // The script gives seconds, the view counts milliseconds.
        EXPECT_FLOAT_EQ(t->timer, 3000.0f);
        EXPECT_FALSE(t->colored) << "the view's own colour";
    }
}

// A refused font does not stop the print. The result 0 reports the font, not a missing text.
TEST_F(PrintBuiltins, AFontIsAcceptedOnlyByItsExactStoredName) {
    zCView* v0 = game->GetDialogView(0);
    const struct {
        const char* font;
        int result;
        const char* viewFont; // afterwards
    } cases[] = {
        {"", 1, ""},
        {"FONT_DEFAULT.TGA", 1, "FONT_DEFAULT.TGA"},
        {"font_default.tga", 0, "FONT_DEFAULT.TGA"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.font);
        // With the font dropped before each case, the name expected in the last row cannot be left
        // over from the row above: the refused lower-case name itself leaves the view with
        // FONT_DEFAULT.TGA.
        v0->font = nullptr;
        v0->textList.DeleteListDatas();
        Print("f", 1, 1, c.font, 1);
        EXPECT_EQ(CallInt("PS"), c.result);
        EXPECT_EQ(v0->GetFontName().ToStdString(), c.viewFont);
        EXPECT_EQ(v0->textList.GetNumInList(), 1) << "printed in either case";
    }
}

// The hero's print has two halves: the built-in only queues a message, and EV_PrintScreen later
// looks for the view and font and prints. The test runs the second half by hand.
TEST_F(PrintBuiltins, TheHerosPrintIsQueuedForHimOrNothingWithoutAHeroOrView) {
    Print("later", 10, -1, "font_default.tga", 4);
    EXPECT_EQ(CallInt("APS"), 1);
    zCEventManager* em = hero->GetEM(1);
    ASSERT_EQ(em->GetNumMessages(), 1);
    auto* msg = dynamic_cast<oCMsgConversation*>(em->GetEventMessage(0));
    ASSERT_NE(msg, nullptr);
    EXPECT_EQ(msg->GetSubType(), 21);
    EXPECT_EQ(msg->text.ToStdString(), "later");
    EXPECT_EQ(msg->name.ToStdString(), "font_default.tga");
    // The coordinates are crossed in the message: paramB carries x, here 10, and paramA carries y,
    // here -1.
    EXPECT_EQ(msg->paramB, 10);
    EXPECT_EQ(msg->paramA, -1);
    // The message keeps the seconds as given; they become 4000 milliseconds only when the text
    // reaches the view.
    EXPECT_FLOAT_EQ(msg->timer, 4.0f);
    EXPECT_EQ(game->GetDialogView(0)->textList.GetNumInList(), 0) << "nothing printed before its turn";
    // its turn: a font name in lower case is refused and nothing printed, the stored name prints
    testsupport::oCDialogueServiceDouble dialogue;
    // EV_PrintScreen gets its view through the dialogue service, so the double hands out the
    // session's own views.
    dialogue.getTextView = [](int index) { return ogame ? ogame->GetDialogView(index) : nullptr; };
    // Called directly, so the message stays in the queue and can be used again below with another
    // font name.
    hero->EV_PrintScreen(msg);
    EXPECT_EQ(Count("C: oCNpc::EV_PrintScreen: could not load font:font_default.tga"), 1);
    EXPECT_EQ(game->GetDialogView(0)->textList.GetNumInList(), 0);
    msg->name = "FONT_DEFAULT.TGA";
    hero->EV_PrintScreen(msg);
    ASSERT_EQ(game->GetDialogView(0)->textList.GetNumInList(), 1);
    EXPECT_EQ(Newest(game->GetDialogView(0))->posX, 819);
    EXPECT_FLOAT_EQ(Newest(game->GetDialogView(0))->timer, 4000.0f);
    // From here on msg must not be used. The empty queue also lets the later counts of 0 prove
    // that nothing new was queued.
    em->KillMessages();
    game->GetDialogView(0)->textList.DeleteListDatas();

    oCNpc::player = nullptr;
    EXPECT_EQ(CallInt("APS"), 1) << "no hero: 1, and nothing queued";
    EXPECT_EQ(em->GetNumMessages(), 0);
    oCNpc::player = hero;
    // The slot is cleared along with the view, or GetDialogView would hand out a deleted one.
    // Without a view the call gives 0, while without a hero it gave 1.
    delete game->dialogViews[0];
    game->dialogViews[0] = nullptr;
    EXPECT_EQ(CallInt("APS"), 0);
    EXPECT_EQ(CallInt("PS"), 0);
    EXPECT_EQ(em->GetNumMessages(), 0);
}

// The view is closed first, so the first case shows that printing opens it; the later ones find it
// open already.
TEST_F(PrintBuiltins, DialogPrintsOpenTheirNumberedViewInWhite) {
    game->CloseView(1);
    // An x of -1 centres in both directions here: the first row passes 30 for y and still expects
    // the middle, where PrintScreen would keep the given height. The numbers 7 and -1 name no view
    // and give 0.
    const struct {
        int view, x, y;
        int result;
        int vx, vy; // -2: centred
    } cases[] = {
        {1, -1, 30, 1, -2, -2}, {1, 50, -1, 1, 4095, -2}, {1, 10, 20, 1, 819, 1638}, {7, 0, 0, 0, 0, 0},
        {-1, 0, 0, 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.view << ": " << c.x << "/" << c.y);
        // View 1 is cleared in the refused rows too, so the check over all views below can expect
        // them to be empty.
        zCView* v = game->GetDialogView(1);
        v->textList.DeleteListDatas();
        Print("said", c.x, c.y, "", 2);
        Set("VN", c.view);
        EXPECT_EQ(CallInt("PD"), c.result);
        if (!c.result) {
            for (zCView* any : game->dialogViews) EXPECT_EQ(any->textList.GetNumInList(), 0);
            continue;
        }
        EXPECT_TRUE(game->IsDialogViewOpen(1));
        zCViewText* t = Newest(v);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->posX, c.vx == -2 ? (8192 - v->FontSize("said")) / 2 : c.vx);
        EXPECT_EQ(t->posY, c.vy == -2 ? (8192 - v->FontY()) / 2 : c.vy);
        // These prints carry their own white, unlike those of PrintScreen, which leave the colour
        // to the view.
        EXPECT_TRUE(t->colored);
        EXPECT_EQ(t->textColor, zCOLOR(255, 255, 255, 255));
        EXPECT_FLOAT_EQ(t->timer, 2000.0f);
    }
}

// First a plain line, then the random choice. Of the five texts A, B, an empty one, C and D, just
// A and B may be picked.
TEST_F(PrintBuiltins, TheTextViewGetsALineOrOneOfTheLeadingTextsAtRandom) {
    Call("HELLO");
    EXPECT_EQ(Texts(game->GetTextView()), "Hello") << "the line feed ends the line";
    EXPECT_GT(game->GetTextView()->cursorY, 0) << "the next print starts a line below";

    // The first view already holds a line and has moved its cursor, so the picks start on a new
    // one.
    zCView* fresh = NewView();
    delete game->textView;
    game->textView = fresh;
    // each pick is the window's one line
    auto picks = [&] {
        std::string all;
        for (int i = 0; i < 60; ++i) {
            // Clearing before each call leaves one letter to collect, so 60 calls must give 60
            // letters.
            fresh->ClrPrintwin();
            Call("MULTI");
            all += Texts(fresh);
        }
        return all;
    };
    // A fixed seed makes the run repeatable, so the checks that both letters turn up do not depend
    // on luck.
    zSRand(1234);
    const std::string picked = picks();
    EXPECT_EQ(picked.size(), 60u);
    EXPECT_EQ(picked.find_first_not_of("AB"), std::string::npos) << "never a text behind the first empty one";
    EXPECT_NE(picked.find('A'), std::string::npos);
    EXPECT_NE(picked.find('B'), std::string::npos);
    // the same seed, the same picks
    zSRand(1234);
    EXPECT_EQ(picks(), picked);

    fresh->ClrPrintwin();
    Call("MULTINONE");
    EXPECT_EQ(fresh->textList.GetNumInList(), 0) << "an empty first text leaves nothing to pick";
}

TEST_F(PrintBuiltins, DebugPrintersWriteToTheLogOnlyWhenAllTheirConditionsHold) {
    // PrintDebug needs the debug switch alone, the channel form also its channel, and the instance
    // form the switch plus either SELF in the list or the setting for all instances. The combined
    // form needs all three. Rows with false at the end mostly lack one condition while others
    // hold, so a condition that is ignored shows up.
    const struct {
        const char* fn;
        const char* line;
        bool show, channel3, selfDebugged, allDebugged, written;
    } cases[] = {
        {"DBG", "U:Skript: plain", true, false, false, false, true},
        {"DBG", "U:Skript: plain", false, true, true, true, false},
        {"DBGCH", "U:Skript: channel", true, true, false, false, true},
        {"DBGCH", "U:Skript: channel", true, false, true, true, false},
        {"DBGCH", "U:Skript: channel", false, true, false, false, false},
        {"DBGINST", "U:Skript: instance", true, false, true, false, true},
        {"DBGINST", "U:Skript: instance", true, false, false, true, true},
        {"DBGINST", "U:Skript: instance", true, true, false, false, false},
        {"DBGINSTCH", "U:Skript: both", true, true, true, false, true},
        {"DBGINSTCH", "U:Skript: both", true, false, true, true, false},
        {"DBGINSTCH", "U:Skript: both", true, true, false, false, false},
        {"DBGINSTCH", "U:Skript: both", false, true, true, true, false},
    };
    // The instance printers judge the character bound to SELF, so the talker is bound once for all
    // rows.
    parser.SetInstance(zSTRING("SELF"), talker);
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.fn << " show " << c.show << " ch3 " << c.channel3 << " self "
                                        << c.selfDebugged << " all " << c.allDebugged);
        lines.clear();
        zCView::SetShowDebug(c.show ? 1 : 0);
        // channel 3 is bit 2; its neighbours never count
        game->debugChannels = c.channel3 ? 0x4u : 0x1Bu;
        game->debugInstances.DeleteList();
        if (c.selfDebugged) game->debugInstances.InsertEnd(talker);
        game->debugAllInstances = c.allDebugged ? 1 : 0;
        Call(c.fn);
        EXPECT_EQ(Count(c.line), c.written ? 1 : 0);
    }
    // The list holds a plain pointer to the talker and is emptied before the fixture removes him.
    game->debugInstances.DeleteList();
}

// Four effects compete: one of another class, one with the name in lower case and two that match
// fully. Only one of the last two may be stopped.
TEST_F(PrintBuiltins, StoppingAnEffectStopsTheFirstPlainEffectOfThatExactName) {
    auto* multi = new CountingMultiFX;
    auto* lower = new CountingFX;
    auto* first = new CountingFX;
    auto* second = new CountingFX;
    multi->fxName = "FX_A";
    lower->fxName = "fx_a";
    first->fxName = "FX_A";
    second->fxName = "FX_A";
    for (zCVob* v : std::initializer_list<zCVob*>{multi, lower, first, second}) world->AddVob(v);
    // the first of the two in the world's walk
    zCArray<zCVob*> walk;
    // The world's walk need not follow the order in which the effects were added, so the test asks
    // the world which match comes first.
    world->SearchVobListByClass(oCVisualFX::GetStaticClassDef(), walk);
    CountingFX* earlier = nullptr;
    for (zCVob* v : walk)
        if (v == first || v == second) {
            earlier = static_cast<CountingFX*>(v);
            break;
        }
    ASSERT_NE(earlier, nullptr);
    CountingFX* later = earlier == first ? second : first;
    Call("STOP");
    EXPECT_EQ(multi->stops, 0) << "a multi-target effect is of another class";
    EXPECT_EQ(lower->stops, 0) << "names are compared as stored";
    EXPECT_EQ(earlier->stops, 1);
    EXPECT_EQ(later->stops, 0) << "only the first";
    // The effects are still in the world under the same names, so an unchanged count shows that
    // the search did not run.
    oCNpc::player = nullptr;
    Call("STOP");
    EXPECT_EQ(earlier->stops, 1) << "no hero, no world to search";
    oCNpc::player = hero;
    // The world lets go of the effects first, then the test gives up the references it got from
    // new.
    for (zCVob* v : std::initializer_list<zCVob*>{multi, lower, first, second}) {
        world->RemoveVob(v);
        v->Release();
    }
}

// The script adds the final PrintScreen result 1 to the 40 stored before four other calls. A value
// left on the stack or taken once too often would spoil the 41. PrintScreen still succeeds because
// it prints to a dialogue view, not to the missing text view.
TEST_F(PrintBuiltins, CallsThatPrintNothingStillKeepTheDataStackBalanced) {
    delete game->textView;
    game->textView = nullptr;
    EXPECT_EQ(CallInt("BALANCED"), 41);
}

} // namespace

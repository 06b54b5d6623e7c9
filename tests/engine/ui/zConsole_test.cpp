// The developer console driven through injected key events: typing, completion, history,
// evaluation with the built-in commands, focus hand-over, variables and the instance editor.
#include <gtest/gtest.h>

#include "engine/script/zParser.h"
#include "engine/ui/zConsole.h"
#include "engine/ui/zInputCallback.h"
#include "tests/engine/ui/zinput_fixture.h"
#include "tests/engine/ui/zview_fixture.h"

#include <map>
#include <string>
#include <vector>

namespace {

// DirectInput scan codes, the numbers that DoEvents and GetCharFromDIK work with. The editing keys
// from 0xC8 up lie beyond the range SetUp searches for characters, so tests send them through Key
// and not through Type.
constexpr int kShift = 0x2A;
constexpr int kEnter = 0x1C, kBackspace = 0x0E, kEscape = 0x01, kInsert = 0xD2, kDelete = 0xD3;
constexpr int kUp = 0xC8, kPageDown = 0xD1;

// A keyboard whose Shift the test holds down.
struct Keyboard : inputtest::BareInput {
    bool shift = false;
    // Only this one Shift key can ever be down; every other key reads as released, so no other
    // modifier can change what is typed.
    int KeyPressed(int key) override { return shift && key == kShift; }
};

// Evaluation and changed functions are plain function pointers without a context argument, so what
// they see has to be recorded in globals.
std::vector<std::string> g_asked;
zSTRING g_changed;

// Records the call before deciding, so a refused command shows up in g_asked too. The comparison
// is with upper case, which works because the console passes on typed lines upper-cased.
int EchoWorld(const zSTRING& command, zSTRING& reply) {
    g_asked.push_back("world:" + command.ToStdString());
    if (command.PickWord(1, " ", zSTR_SKIP) != "ZWORLD") return 0;
    reply = "world says " + command;
    return 1;
}
// Returning 0 means "not mine", and the console goes on to ask the next function.
int Silent(const zSTRING& command, zSTRING&) {
    g_asked.push_back("silent:" + command.ToStdString());
    return 0;
}
void Changed(const zSTRING& name) {
    g_changed = name;
}

// Fixture with one screen and a fake keyboard. Tests use either local consoles or the global zcon;
// what they leave in globals is reset between tests.
class ConsoleTest : public uitest::ViewTest {
protected:
    Keyboard keyboard;
    // The reverse of GetCharFromDIK, so that Type can turn a character back into a key press.
    std::map<unsigned char, std::pair<int, bool>> keyOf; // character -> key code, shift

    void SetUp() override {
        ViewTest::SetUp();
        zoptions->SetDirString(DIR_SYSTEM, "\\SYSTEM\\");
        std::filesystem::create_directories(root + "/SYSTEM");
        MakeScreen();
        zinput = &keyboard;
        // The shifted pass runs first and the plain pass overwrites it. A character that a key
        // gives both ways, such as the blank, therefore ends up typed without Shift.
        for (int shift = 1; shift >= 0; --shift)
            for (int code = 1; code < 0x60; ++code)
                if (unsigned char c = GetCharFromDIK(code, shift ? kShift : 0, 0))
                    keyOf[c] = {code, shift != 0};
        g_asked.clear();
        g_changed.Clear();
    }
    void TearDown() override {
        // The view goes before the base class takes the screen down. The two pointers are cleared
        // because they may refer to a test's local console and to this fixture's keyboard, both of
        // which end with the test.
        zcon.DeleteView();
        zCConsole::cur_console = nullptr;
        zinput = nullptr;
        ViewTest::TearDown();
    }

    // Types the text through the receivers as key events; returns how many were consumed.
    int Type(const std::string& text) {
        int consumed = 0;
        for (unsigned char c : text) {
            auto it = keyOf.find(c);
            if (it == keyOf.end()) {
                // A character without a key fails the test but does not stop it; the rest of the
                // text is still typed.
                ADD_FAILURE() << "no key for " << c;
                continue;
            }
            // Shift is held for this single event only, so a later Key call is never shifted by
            // accident.
            keyboard.shift = it->second.second;
            consumed += zCInputCallback::DoEvents(it->second.first);
            keyboard.shift = false;
        }
        return consumed;
    }
    static int Key(int code) { return zCInputCallback::DoEvents(code); }
    // Compares whole texts, not parts: the prompt, the cursor and trailing blanks have to be in
    // the expected string.
    static bool ViewHolds(zCConsole& con, const std::string& text) {
        for (const std::string& t : Texts(*con.GetView()))
            if (t == text) return true;
        return false;
    }
};

TEST_F(ConsoleTest, TypesCompletesEvaluatesAndRecalls) {
    zCConsole con;
    con.Register("ZTOGGLE A", "toggles a");
    con.Register("ZWORLD B", "world b");
    con.Register("ZWORLD C", "world c");
    // Silent is registered before EchoWorld so that g_asked can show both the order of asking and
    // that a 0 does not end the search.
    con.AddEvalFunc(&Silent);
    con.AddEvalFunc(&EchoWorld);
    con.SetPos(0, 0);
    con.SetDim(8191, 1500);
    con.Show();
    ASSERT_TRUE(con.IsVisible());
    EXPECT_EQ(zCConsole::cur_console, &con);

    EXPECT_EQ(Type(" "), 1);
    EXPECT_EQ(con.GetInput(), ""); // a blank on an empty line is dropped
    Type("z");
    EXPECT_EQ(con.GetInput(), "z"); // ZTOGGLE and ZWORLD both fit
    // After "zw" only the ZWORLD entries are left, so the word is completed with a blank after it.
    // It stops there because B and C still differ; the next letter decides between them.
    Type("w");
    EXPECT_EQ(con.GetInput(), "zworld ");
    Type("b");
    EXPECT_EQ(con.GetInput(), "zworld b ");
    EXPECT_TRUE(ViewHolds(con, ": zworld b |"));
    Type("x");
    EXPECT_EQ(con.GetInput(), "zworld b x"); // no third word to complete
    Key(kBackspace);
    EXPECT_EQ(con.GetInput(), "zworld b ");
    // The line is evaluated upper-cased and with the blank that completion added, and it enters
    // the history in that same form.
    EXPECT_EQ(Key(kEnter), 1);
    EXPECT_EQ(g_asked, (std::vector<std::string>{"silent:ZWORLD B ", "world:ZWORLD B "}));
    EXPECT_EQ(con.GetLastResult(), "world says ZWORLD B ");
    EXPECT_TRUE(ViewHolds(con, "world says ZWORLD B "));
    EXPECT_EQ(con.GetInput(), "");
    ASSERT_EQ(con.history.GetNumInList(), 1);
    EXPECT_EQ(con.history[0], "ZWORLD B ");

    // Recalling brings the history line back in lower case: "ZWORLD B " is stored, "zworld b " is
    // shown.
    Key(kInsert);
    EXPECT_EQ(con.GetInput(), "zworld b ");
    Key(kInsert); // nothing older
    EXPECT_EQ(con.GetInput(), "zworld b ");
    Key(kDelete);
    EXPECT_EQ(con.GetInput(), "");
    EXPECT_EQ(Key(kUp), 0); // arrows go on to the next receiver

    // an unknown command: asked everywhere, no reply
    g_asked.clear();
    // With completion off the letters stay as typed. Both functions refuse the command, and the
    // empty result shows that the reply to the earlier ZWORLD command is not kept.
    con.SetAutoCompletion(0);
    Type("nothing");
    Key(kEnter);
    EXPECT_EQ(g_asked.size(), 2u);
    EXPECT_EQ(con.GetLastResult(), "");
}

TEST_F(ConsoleTest, KeysWithoutAFocusedConsoleAreNotConsumed) {
    zCConsole con;
    // Switched on by hand instead of through Show, so the console can receive events while
    // cur_console is still null.
    con.SetEnableHandleEvent(1);
    EXPECT_EQ(Key(0x1E), 0);
    EXPECT_EQ(Key(kEscape), 0);
    con.SetEnableHandleEvent(0);
}

TEST_F(ConsoleTest, HelpLogsEveryEntryAfterTheBuiltIns) {
    zcon.Register("ZFIRST", "the first");
    // Needed although it is never asked: a console with no evaluation function does not run its
    // built-ins, as the bare console below shows.
    zcon.AddEvalFunc(&Silent);
    zcon.SetPos(0, 0);
    zcon.SetDim(8191, 1500);
    zcon.Show();
    // the word typed out in full after its completion is the same word, not a longer line
    Type("help");
    // The h alone already completed to "help ", since no other entry starts with it. The e, l and
    // p that follow repeat the completed word and are absorbed, and so is the extra blank.
    EXPECT_EQ(zcon.GetInput(), "help ");
    Type(" ");
    EXPECT_EQ(zcon.GetInput(), "help ");
    Key(kEnter);
    // The built-ins come first, in their own order, and registered entries follow.
    const std::vector<std::string> expected = {
        "U:CON: console commands:", "U:CON: SAVE INFOFILE   : save infofile with current console-commands",
        "U:CON: HELP   : list commands on spy", "U:CON: ZFIRST   : the first"};
    for (const std::string& e : expected)
        EXPECT_TRUE(Logged(e)) << e;
    EXPECT_TRUE(g_asked.empty()); // HELP is the console's own
    // and the list shows in the console too
    for (const char* e : {"SAVE INFOFILE   : save infofile with current console-commands",
                          "HELP   : list commands on spy", "ZFIRST   : the first"})
        EXPECT_TRUE(ViewHolds(zcon, e)) << e;
    // a letter that is not the completion's next one is typed as it comes
    Type("hx");
    EXPECT_EQ(zcon.GetInput(), "help x");
    Key(kDelete);
    // a console without evaluation functions ignores its built-ins
    zCConsole bare;
    // Drops the log of the first HELP, which would otherwise satisfy the search for "console
    // commands" below.
    lines.clear();
    EXPECT_EQ(bare.Evaluate("HELP"), 1);
    EXPECT_FALSE(Logged("console commands"));
    zcon.Hide();
}

TEST_F(ConsoleTest, InfoFileFollowsTheTabRuleAndReportsFailure) {
    zCConsole con;
    con.AddEvalFunc(&Silent);
    // Tabs bring the colon to column 24 with tab stops every 8 columns. HELP with 4 letters takes
    // three tabs, 8 and 13 letters take two, 20 letters take one, and 24 letters already reach the
    // column and take none.
    con.Register(std::string(8, 'E'), "eight");
    con.Register(std::string(20, 'T'), "twenty");
    con.Register(std::string(24, 'F'), "twentyfour");
    EXPECT_EQ(con.Evaluate("PLEASE SAVE INFOFILE NOW"), 1); // searched, not compared
    EXPECT_EQ(con.GetLastResult(), "File saved (DIR_CONFIG : Readme_Console.txt)");
    EXPECT_EQ(Read("SYSTEM/Readme_Console.txt"),
              "SAVE INFOFILE\t\t: save infofile with current console-commands\n"
              "HELP\t\t\t: list commands on spy\n"
              "EEEEEEEE\t\t: eight\n" +
                  std::string(20, 'T') + "\t: twenty\n" + std::string(24, 'F') + ": twentyfour\n");

    // A directory that is not empty now stands under the file's name, so the file cannot be opened
    // for writing. The old file has to go first, because a directory cannot be created over it.
    std::filesystem::remove(root + "/SYSTEM/Readme_Console.txt");
    std::filesystem::create_directories(root + "/SYSTEM/Readme_Console.txt/blocked");
    zFILE::FlushDirectoryCache();
    con.Evaluate("SAVE INFOFILE");
    EXPECT_EQ(con.GetLastResult(), "File not saved (DIR_CONFIG : Readme_Console.txt)");
}

TEST_F(ConsoleTest, EvalFunctionsAreKeptOnceAndAtMostFourteen) {
    zCConsole con;
    con.AddEvalFunc(&Silent);
    con.AddEvalFunc(&Silent);
    EXPECT_EQ(con.GetNumEvalFuncs(), 1);
    // fourteen distinct functions: thirteen more lambdas without capture
    zTConsoleEvalFunc more[] = {
        [](const zSTRING&, zSTRING&) { return 0; }, [](const zSTRING&, zSTRING&) { return 0; },
        [](const zSTRING&, zSTRING&) { return 0; }, [](const zSTRING&, zSTRING&) { return 0; },
        [](const zSTRING&, zSTRING&) { return 0; }, [](const zSTRING&, zSTRING&) { return 0; },
        [](const zSTRING&, zSTRING&) { return 0; }, [](const zSTRING&, zSTRING&) { return 0; },
        [](const zSTRING&, zSTRING&) { return 0; }, [](const zSTRING&, zSTRING&) { return 0; },
        [](const zSTRING&, zSTRING&) { return 0; }, [](const zSTRING&, zSTRING&) { return 0; },
        [](const zSTRING&, zSTRING&) { return 0; }, [](const zSTRING&, zSTRING&) { return 0; },
    };
    // Silent already holds one place, so the list is full before the array ends, and the last
    // function is turned down with a log line.
    for (zTConsoleEvalFunc f : more)
        con.AddEvalFunc(f);
    EXPECT_EQ(con.GetNumEvalFuncs(), zCConsole::kMaxEvalFuncs);
    EXPECT_TRUE(Logged("too many evaluation functions"));
}

TEST_F(ConsoleTest, ClosingHandsTheFocusToTheNextShownConsole) {
    zcon.SetPos(0, 0);
    zcon.SetDim(8191, 1500);
    zcon.Show();
    zCConsole tool(0, 2000, "Tool");
    int value = 1;
    tool.InsertVar("", "V", zCON_TYPE_INT, &value, 1);
    tool.SetChangedFunc(&Changed);
    tool.Show();
    // Showing a second console takes the focus and switches off event handling in the first, so a
    // key reaches one console only.
    EXPECT_EQ(zCConsole::cur_console, &tool);
    EXPECT_EQ(zcon.GetEnableHandleEvent(), 0);
    Key(kEscape);
    EXPECT_FALSE(tool.IsVisible());
    EXPECT_EQ(zCConsole::cur_console, &zcon);
    // the changed function went with the close
    tool.Show();
    // For a variable, completion adds " = " after the name, so the value can be typed straight
    // away.
    Type("v");
    EXPECT_EQ(tool.GetInput(), "v = ");
    Type("5");
    Key(kEnter);
    EXPECT_EQ(value, 5);
    // The value did change to 5, yet nothing was reported, which proves that closing the console
    // dropped the function.
    EXPECT_EQ(g_changed, "");
    tool.Toggle();
    EXPECT_EQ(zCConsole::cur_console, &zcon);
    // No other shown console is left to take the focus, so cur_console becomes null.
    zcon.Toggle();
    EXPECT_EQ(zCConsole::cur_console, nullptr);
}

TEST_F(ConsoleTest, VariablesShowAndTakeAssignments) {
    zCConsole con(0, 0, "Edit");
    int spawn = 10;
    float speed = 0.5f;
    zSTRING name = "nobody";
    zSTRING target = "here";
    // A string reference is registered by the address of the pointer, one step further than a
    // plain string; the assignment must still arrive in target.
    zSTRING* targetRef = &target;
    con.InsertVar("Spawntime (ms)", "SPAWN", zCON_TYPE_INT, &spawn, 1);
    con.InsertVar("", "SPEED", zCON_TYPE_FLOAT, &speed, 1);
    con.InsertVar("", "NAME", zCON_TYPE_STRING, &name, 1);
    con.InsertVar("", "TARGET", zCON_TYPE_STRINGREF, &targetRef, 1);
    con.SetChangedFunc(&Changed);
    con.Show();
    EXPECT_TRUE(ViewHolds(con, "Edit"));
    EXPECT_TRUE(ViewHolds(con, "Spawntime (ms)"));
    EXPECT_TRUE(ViewHolds(con, "SPAWN"));
    EXPECT_TRUE(ViewHolds(con, ":  10"));
    EXPECT_TRUE(ViewHolds(con, ":  0.5"));
    EXPECT_TRUE(ViewHolds(con, ":  nobody"));

    Type("sp");
    EXPECT_EQ(con.GetInput(), "sp"); // SPAWN and SPEED
    Type("a");
    EXPECT_EQ(con.GetInput(), "spawn = ");
    Type("250");
    Key(kEnter);
    EXPECT_EQ(spawn, 250);
    EXPECT_EQ(g_changed, "SPAWN");
    EXPECT_TRUE(ViewHolds(con, ":  250"));

    // The rows build on each other, because the variables are not reset between them. Each row
    // lists all four values after its line, so a change to the wrong variable is noticed too. An
    // empty value sets the integer from 250 to 0, and blanks before a string value are dropped
    // while those inside it stay.
    struct Case {
        const char* line;
        int spawn;
        float speed;
        const char* name;
        const char* target;
    } cases[] = {
        {"SPAWN =", 0, 0.5f, "nobody", "here"},
        {"SPAWN 7", 0, 0.5f, "nobody", "here"}, // no "=": nothing changes
        {"SPEED = 2.25", 0, 2.25f, "nobody", "here"},
        {"NAME = Big bad wolf", 0, 2.25f, "Big bad wolf", "here"},
        {"TARGET =   over there", 0, 2.25f, "Big bad wolf", "over there"},
    };
    for (const Case& c : cases) {
        con.Evaluate(c.line);
        EXPECT_EQ(spawn, c.spawn) << c.line;
        EXPECT_FLOAT_EQ(speed, c.speed) << c.line;
        EXPECT_EQ(name, c.name) << c.line;
        EXPECT_EQ(target, c.target) << c.line;
    }
    // typed lines arrive upper-cased
    Type("nBig");
    // The n completes to "name = " and the rest is shown as typed; only Enter turns the line into
    // upper case. Lines given to Evaluate directly, as in the table above, keep their case.
    EXPECT_EQ(con.GetInput(), "name = Big");
    Key(kEnter);
    EXPECT_EQ(name, "BIG");
}

TEST_F(ConsoleTest, AnArrayNameReplacesTheVariablesByItsElements) {
    zCConsole con(0, 0, "");
    int values[3] = {4, 5, 6};
    int other = 1;
    con.InsertVar("", "OTHER", zCON_TYPE_INT, &other, 1);
    con.InsertVar("", "VALUES", zCON_TYPE_INT, values, 3);
    con.Show();
    // A variable with more than one element shows its count in place of a value.
    EXPECT_TRUE(ViewHolds(con, ":  (3)"));
    EXPECT_EQ(con.Evaluate("VALUES"), 1);
    std::vector<std::string> names;
    for (zCConDat* e = con.GetEntries().GetFirst(); e; e = e->next)
        names.push_back(e->name.ToStdString());
    // OTHER has gone from the list as well. The elements are named by their index, so "1 = 50"
    // below writes values[1].
    EXPECT_EQ(names, (std::vector<std::string>{"0", "1", "2"}));
    EXPECT_TRUE(con.IsVisible());
    con.Evaluate("1 = 50");
    EXPECT_EQ(values[1], 50);
    EXPECT_TRUE(ViewHolds(con, ":  6"));
}

TEST_F(ConsoleTest, PageKeysScrollWithinTheEntries) {
    zCConsole con(0, 0, "");
    int v[30] = {};
    std::vector<std::string> names;
    for (int i = 0; i < 30; ++i) {
        names.push_back("V" + std::to_string(i));
        con.InsertVar("", names.back().c_str(), zCON_TYPE_INT, &v[i], 1);
    }
    con.Show();
    EXPECT_EQ(con.showmax, 24);
    for (int i = 0; i < 10; ++i)
        Key(kPageDown);
    // Scrolling stops when the last entry is in view: 30 entries less 24 shown gives 6. V0 to V5
    // are then above the view and V29 is its last line.
    EXPECT_EQ(con.skip, 6);
    EXPECT_TRUE(ViewHolds(con, "V29"));
    EXPECT_FALSE(ViewHolds(con, "V5"));
}

// Script data of the edited class, laid out as the parser places it.
#pragma pack(push, 4)
struct TMonster {
    // The members follow C_MONSTER in the test's script in order and type, because the editor
    // reaches them by the parser's layout and not by these names.
    int hp;
    float speed;
    zSTRING name;
    int func;
};
#pragma pack(pop)

TEST_F(ConsoleTest, InstanceEditorEditsAndSavesAScriptInstance) {
    Write("SCRIPTS/T.D", "class C_MONSTER {\r\n var int HP;\r\n var float SPEED;\r\n var string NAME;\r\n"
                         " var func ON_DEATH;\r\n};\r\n"
                         "func void DIE() { };\r\n"
                         "instance WOLF (C_MONSTER)\r\n{\r\n     hp = 3;\r\n};\r\n");
    zoptions->SetDirString(DIR_SCRIPTS, "\\SCRIPTS\\");
    zoptions->SetDirString(DIR_COMPILED_SCRIPTS, "\\SCRIPTS\\");
    zCParser p;
    // Parsing is enabled through a static switch shared by all parsers, so it is turned off again
    // once the code is created.
    zCParser::enableParsing = 1;
    zoptions->ChangeDir(DIR_SCRIPTS);
    p.Parse("T.D");
    p.CreatePCode();
    zCParser::enableParsing = 0;
    ASSERT_FALSE(p.Error());

    // Speed and name differ from the script, whose WOLF sets only hp. This lets the test see that
    // saving writes members the instance did not mention.
    TMonster wolf{3, 1.5f, "wolf", 0};
    zCConsole con(0, 0, "");
    EXPECT_EQ(con.EditInstance("WOLF", &wolf), 0); // no parser yet
    con.SetParser(&p);
    // DIE exists in the script but is a function, not an instance. The null address below is
    // refused as well.
    EXPECT_EQ(con.EditInstance("DIE", &wolf), 0);
    EXPECT_EQ(con.EditInstance("WOLF", nullptr), 0);
    ASSERT_EQ(con.EditInstance("wolf", &wolf), 1);
    EXPECT_EQ(con.id, "WOLF(C_MONSTER)");
    std::vector<std::string> names;
    for (zCConDat* e = con.GetEntries().GetFirst(); e; e = e->next)
        names.push_back(e->name.ToStdString());
    EXPECT_EQ(names, (std::vector<std::string>{"HP", "SPEED", "NAME"})); // the function member is no variable
    EXPECT_TRUE(ViewHolds(con, "WOLF(C_MONSTER)"));
    EXPECT_TRUE(ViewHolds(con, ":  wolf"));

    // The h completes to "hp = ", so the digits land directly in the value.
    Type("h12");
    EXPECT_EQ(con.GetInput(), "hp = 12");
    Key(kEnter);
    EXPECT_EQ(wolf.hp, 12);
    con.SetAutoCompletion(0); // else the S of SAVE completes to SPEED
    Type("save");
    Key(kEnter);
    EXPECT_EQ(con.GetLastResult(), "Saved,");
    const std::string saved = Read("SCRIPTS/T.D");
    // The saved script holds the edited 12 in place of 3, and a speed line that it did not have
    // before.
    EXPECT_NE(saved.find("hp = 12;"), std::string::npos) << saved;
    EXPECT_NE(saved.find("speed = 1.5;"), std::string::npos) << saved;
}

} // namespace

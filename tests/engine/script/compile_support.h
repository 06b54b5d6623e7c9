#pragma once
// Helpers for the compiler tests: an installation in a scratch directory (scripts and
// compiled scripts directories), the fixture script set, captured compiler messages and the
// built-ins the fixture scripts call.

#include "engine/base/zDisk.h"
#include "engine/base/zoption.h"
#include "tests/engine/script/script_support.h"

#include <filesystem>
#include <string>
#include <vector>

namespace scripttest {

// The messages the parser hands to its message function.
inline std::vector<std::string>& Messages() {
    static std::vector<std::string> m;
    return m;
}
inline void CollectMessage(zSTRING text) {
    Messages().push_back(text.ToStdString());
}

// The script data of C_ITEM and C_NPC of the fixture set, as a native object lays it out.
#pragma pack(push, 4)
struct TItem {
    int value;
    int flags[3];
    float weight;
    zSTRING name;
    zSTRING text[2];
    int on_use;
};
struct TNpc {
    int id;
    int hp;
    zSTRING name;
};
#pragma pack(pop)

inline TItem& WorldItem() {
    static TItem item{};
    return item;
}

inline int Ext_ConcatStrings() {
    static zSTRING result;
    zSTRING a, b;
    zCParser* p = zCParser::GetParser();
    p->GetParameter(b);
    p->GetParameter(a);
    result = a + b;
    p->SetReturn(result);
    return 0;
}
inline int Ext_IntToString() {
    static zSTRING result;
    int v = 0;
    zCParser::GetParser()->GetParameter(v);
    result = zSTRING(v);
    zCParser::GetParser()->SetReturn(result);
    return 0;
}
inline int Ext_Twice() {
    int v = 0;
    zCParser::GetParser()->GetParameter(v);
    zCParser::GetParser()->SetReturn(2 * v);
    return 0;
}
inline int Ext_GetItem() {
    zCParser::GetParser()->SetReturn(static_cast<void*>(&WorldItem()));
    return 0;
}

inline void DefineFixtureExternals(zCParser& p) {
    p.DefineExternal("ConcatStrings", &Ext_ConcatStrings, zPAR_TYPE_STRING, zPAR_TYPE_STRING,
                     zPAR_TYPE_STRING, 0);
    p.DefineExternal("IntToString", &Ext_IntToString, zPAR_TYPE_STRING, zPAR_TYPE_INT, 0);
    p.DefineExternal("Ext_Twice", &Ext_Twice, zPAR_TYPE_INT, zPAR_TYPE_INT, 0);
    p.DefineExternal("Wld_GetItem", &Ext_GetItem, zPAR_TYPE_INSTANCE, 0);
}

// A scratch installation: "\scripts\" and "\compiled\" under a fresh root.
struct CompileFixture : LogFixture {
    std::string root;
    zCOption* savedOptions = nullptr;

    void SetUp() override {
        LogFixture::SetUp();
        root = testsupport::ScratchDir(::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(root + "/scripts");
        zFILE::SetRootDirectory(zSTRING(root.c_str()));
        savedOptions = zoptions;
        zoptions = new zCOption();
        zoptions->SetDirString(DIR_SCRIPTS, "\\scripts\\");
        zoptions->SetDirString(DIR_COMPILED_SCRIPTS, "\\compiled\\");
        Messages().clear();
        zCParser::enableParsing = 1;
    }
    void TearDown() override {
        zCParser::enableParsing = 0;
        delete zoptions;
        zoptions = savedOptions;
        LogFixture::TearDown();
    }

    // A file below the scripts directory.
    void Write(const std::string& name, const std::string& text) {
        std::filesystem::path p = root + "/scripts/" + name;
        std::filesystem::create_directories(p.parent_path());
        testsupport::WriteFileBytes(p.string(), text);
        zFILE::FlushDirectoryCache();
    }
    std::string Read(const std::string& name) { return testsupport::ReadFileBytes(root + "/" + name); }

    // Copies the fixture script set into the scripts directory.
    void CopyFixtureSet() {
        std::filesystem::copy(testsupport::Source("tests/engine/script/data/compiler"), root + "/scripts",
                              std::filesystem::copy_options::recursive |
                                  std::filesystem::copy_options::overwrite_existing);
        zFILE::FlushDirectoryCache();
    }

    // Stop-on-error off, messages collected.
    static void CollectAll(zCParser& p) {
        p.SetStopOnError(0);
        p.SetMessageFunc(&CollectMessage);
    }
    // Compiles one script text (as "T.D") into p; stop-on-error off, messages collected.
    void CompileText(zCParser& p, const std::string& text) {
        Write("T.D", text);
        CollectAll(p);
        zoptions->ChangeDir(DIR_SCRIPTS);
        p.Parse("T.D");
        p.CreatePCode();
    }
    // The first message that is no progress report.
    std::string FirstError() const {
        for (const std::string& m : Messages()) {
            if (m.find(" : Parse...") != std::string::npos || m.rfind("Linking", 0) == 0 ||
                m.rfind("Symbols", 0) == 0 || m.rfind("Code Size", 0) == 0 || m.rfind("Saving", 0) == 0)
                continue;
            return m;
        }
        return std::string();
    }
};

inline float FloatOf(zCParser& p, const char* name, int i = 0) {
    float f = 0;
    p.GetSymbol(name)->GetValue(f, i);
    return f;
}

// Runs the fixture set's functions and instances; every road to a runnable parser must give
// these results.
inline void CheckFixtureRuns(zCParser& p) {
    struct Case {
        const char* func;
        std::vector<int> args;
        int expected;
    };
    const Case cases[] = {
        {"ADD", {2, 3}, 5},    {"CALC", {}, 57},    {"CHOOSE", {-5}, -1},  {"CHOOSE", {0}, 0},
        {"CHOOSE", {5}, 1},    {"CHOOSE", {50}, 2}, {"ARRAYS", {}, 12},    {"LOGIC", {1, 0}, 90},
        {"LOGIC", {0, 0}, 52}, {"NESTED", {}, 17},  {"USEEXTERN", {}, 46}, {"LOCALS", {4}, 12},
        {"SHIFTS", {5}, 23},   {"LAST", {}, 42},
    };
    for (const Case& c : cases) {
        int index = p.GetIndex(c.func);
        ASSERT_GE(index, 0) << c.func;
        void* r = c.args.size() == 2   ? p.CallFunc(index, c.args[0], c.args[1])
                  : c.args.size() == 1 ? p.CallFunc(index, c.args[0])
                                       : p.CallFunc(index);
        EXPECT_EQ(IntResult(r), c.expected) << c.func;
    }
    EXPECT_EQ(p.GetInt(p.GetIndex("GRID"), 4), 4);
    EXPECT_EQ(p.GetText(p.GetIndex("LINES"), 0), "Hello ");
    EXPECT_EQ(p.GetText(p.GetIndex("LINES"), 1), "two");

    p.CallFunc(zSTRING("CALLCOUNT"));
    EXPECT_EQ(p.GetInt(p.GetIndex("COUNTER"), 0), 2);
    p.CallFunc(zSTRING("NOREF"));
    int ref = 0;
    p.GetSymbol("TAKEREF.F")->GetValue(ref, 0);
    EXPECT_EQ(ref, -1);
    p.CallFunc(p.GetIndex("SETRATIO"), 1.25f);
    EXPECT_EQ(FloatOf(p, "RATIO"), 0.5f);
    EXPECT_EQ(FloatOf(p, "SETRATIO.F"), 1.25f);
    p.CallFunc(zSTRING("SETSPEED"));
    EXPECT_EQ(FloatOf(p, "RATIO"), -0.25f);
    p.CallFunc(p.GetIndex("MAKELABEL"), 1);
    EXPECT_EQ(p.GetText(p.GetIndex("LABEL"), 0), "yes");
    p.CallFunc(p.GetIndex("MAKELABEL"), 0);
    EXPECT_EQ(p.GetText(p.GetIndex("LABEL"), 0), "0");

    WorldItem() = TItem{};
    p.CallFunc(zSTRING("SETITEM"));
    EXPECT_EQ(WorldItem().value, 77);
    EXPECT_EQ(WorldItem().name, "from script");

    // constants, folded at compile time
    const int table[] = {1, 2, 3, 4};
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(p.GetInt(p.GetIndex("TABLE"), k), table[k]);
    EXPECT_EQ(p.GetInt(p.GetIndex("PREC"), 0), 3);
    EXPECT_EQ(p.GetInt(p.GetIndex("BITS"), 0), 18);
    EXPECT_EQ(p.GetInt(p.GetIndex("NEG"), 0), -5);
    EXPECT_EQ(FloatOf(p, "SPEED"), 2.5f);
    EXPECT_EQ(FloatOf(p, "CURVE", 0), -1.5f);
    EXPECT_FLOAT_EQ(FloatOf(p, "CURVE", 1), 0.0015f);
    EXPECT_EQ(p.GetText(p.GetIndex("NAMES"), 2), "c");

    // a prototype's body runs first; members of every type, arrays, a function reference
    TItem sword{};
    ASSERT_EQ(p.CreateInstance("IT_SWORD", &sword, "C_ITEM"), 1);
    EXPECT_EQ(sword.value, 50);
    EXPECT_EQ(sword.flags[1], 4);
    EXPECT_EQ(sword.weight, 3.25f);
    EXPECT_EQ(sword.name, "sword");
    EXPECT_EQ(sword.text[1], "sharp");
    EXPECT_EQ(sword.on_use, p.GetIndex("COUNT"));
    TItem plain{};
    ASSERT_EQ(p.CreateInstance("IT_B", &plain, "C_ITEM"), 1);
    EXPECT_EQ(plain.value, 0);
    EXPECT_EQ(plain.name, "");

    // SELF as an argument, a string function result, a member through a parameter
    TNpc hero{};
    ASSERT_EQ(p.CreateInstance("HERO", &hero, "C_NPC"), 1);
    EXPECT_EQ(hero.id, 1);
    EXPECT_EQ(hero.hp, 35);
    EXPECT_EQ(hero.name, "Hello hero");
    EXPECT_EQ(IntResult(p.CallFunc(zSTRING("HEROHP"))), 35);
}

} // namespace scripttest

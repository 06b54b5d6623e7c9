/*
 * Gives each test its own directory tree, options and captured log, and compiles scripts into the
 * shared game parser. SetUp has to run before Compile, which writes its sources below root and
 * relies on the directory options installed there. Compile then resets the parser, registers
 * externals, parses, lays out the classes and creates the code, in that order. Afterwards Index
 * looks up instances and Count searches the log lines, while TearDown puts the global options and
 * log settings back.
 */
#pragma once
// Test support for the game objects: a scratch installation, the demo's constants and classes
// with fixture items compiled into the game parser as the game loads them, the log captured.

#include "engine/base/zDisk.h"
#include "engine/base/zError.h"
#include "engine/base/zoption.h"
#include "engine/script/zParser.h"
#include "game/items/oItem.h"
#include "game/story/oText.h"
#include "tests/support/testsupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace itemtest {

// The fixture's items: a two-type weapon, a barrier mistake, food, armour and a torch.
inline const char* const kFixtureItems = R"(
instance ItMw_Axe (C_ITEM) {
    name = "Axe"; mainflag = ITEM_KAT_NF; flags = ITEM_SWD; value = 100; weight = 2;
    damageType = DAM_BLUNT | DAM_EDGE; damageTotal = 9; hitPoints = 50; hitPointsMax = 100;
    ownerNpc = 0; ownerGuild = 3; visualChange = "arm_body.asc"; material = MAT_METAL;
};
instance ItMw_Preset (C_ITEM) {
    name = "Preset"; mainflag = ITEM_KAT_NF; damageType = DAM_BLUNT | DAM_EDGE; damageTotal = 9;
    damage[DAM_INDEX_EDGE] = 2;
};
instance ItMw_Barrier (C_ITEM) {
    name = "Wrong"; mainflag = ITEM_KAT_NF; damage[DAM_INDEX_BARRIER] = 7;
};
instance ItFo_Bread (C_ITEM) {
    name = "Bread"; mainflag = ITEM_KAT_FOOD; flags = ITEM_MULTI; weight = 2; value = 4;
    effectAttribute[1] = ATR_MANA; effectValue[1] = 6;
};
instance ItLs_Fixture (C_ITEM) {
    name = "Torch"; mainflag = ITEM_KAT_NONE; flags = ITEM_TORCH;
};
var int fixtureCalls;
func void Fixture_Script() { fixtureCalls += 1; };
)";

// The global zoptions points at the options member while a test runs, so a derived TearDown must
// call this one before the fixture is destroyed.
struct ItemTest : ::testing::Test {
    std::string root;
    zCOption options;
    zCOption* savedOptions = nullptr;
    std::vector<std::string> lines;

    void SetUp() override {
        // The directory is named after the running test, which keeps the files of different tests
        // apart.
        root = testsupport::ScratchDir(::testing::UnitTest::GetInstance()->current_test_info()->name());
        namespace fs = std::filesystem;
        fs::create_directories(root + "/SCRIPTS/CONTENT");
        fs::create_directories(root + "/COMPILED");
        fs::create_directories(root + "/WORLDS");
        zFILE::SetRootDirectory(zSTRING(root.c_str()));
        savedOptions = zoptions;
        options.Init("", false);
        options.SetDirString(DIR_SCRIPTS, "\\SCRIPTS\\");
        options.SetDirString(DIR_COMPILED_SCRIPTS, "\\COMPILED\\");
        options.SetDirString(DIR_WORLD, "\\WORLDS\\");
        zoptions = &options;
        zerr.SetTarget(0);
        zerr.SetFilterLevel(10);
        // The listener captures this and writes to lines, so TearDown removes it while the fixture
        // still exists.
        zerr.SetLineListener([this](const zSTRING& l) { lines.push_back(l.ToStdString()); });
    }
    void TearDown() override {
        zerr.SetLineListener(nullptr);
        zerr.SetFilterLevel(-1);
        zoptions = savedOptions;
    }

    // The demo's constants, texts and classes with the fixture items and extra, compiled into the
    // game parser; the class offsets laid over the items.
    void Compile(const std::string& extra = std::string(), void (*defineExternals)(zCParser*) = nullptr) {
        namespace fs = std::filesystem;
        const std::string demo = testsupport::Source("demo/data/scripts/content/");
        for (const char* f : {"constants.d", "classes.d", "texts.d"})
            fs::copy_file(demo + f, root + "/SCRIPTS/CONTENT/" + f, fs::copy_options::overwrite_existing);
        testsupport::WriteFileBytes(root + "/SCRIPTS/ITEMS.D", kFixtureItems);
        // The source list always names EXTRA.D, so an empty extra is replaced by one harmless
        // constant.
        testsupport::WriteFileBytes(root + "/SCRIPTS/EXTRA.D",
                                    extra.empty() ? "const int FIXTURE_EXTRA = 0;\n" : extra);
        // The order matters: constants and classes stand before the items that use them, and the
        // extra script comes last so it can refer to both.
        testsupport::WriteFileBytes(
            root + "/SCRIPTS/ITEMS.SRC",
            "CONTENT\\CONSTANTS.D\r\nCONTENT\\CLASSES.D\r\nCONTENT\\TEXTS.D\r\nITEMS.D\r\nEXTRA.D\r\n");
        // The files were written through std::filesystem, behind the back of zFILE, whose cached
        // listing may not have them.
        zFILE::FlushDirectoryCache();
        parser.Reset();
        // Must come before parsing, so that calls to the externals in the script can be resolved.
        if (defineExternals) defineExternals(&parser);
        zCParser::enableParsing = 1;
        parser.EnableTreeLoad(0);
        parser.EnableTreeSave(0);
        ASSERT_EQ(parser.Parse("ITEMS.SRC"), 0);
        oCItem::AddScriptClassOffset(parser);
        parser.AddClassOffset(zSTRING("C_NPC"), 288);
        parser.CreatePCode();
        ASSERT_EQ(parser.Error(), 0);
        oCText::InitText();
    }
    // Counts lines that contain the part, not occurrences: a line holding it twice adds 1.
    int Count(const std::string& part) const {
        int n = 0;
        for (const std::string& l : lines)
            n += l.find(part) != std::string::npos ? 1 : 0;
        return n;
    }
    int Index(const char* name) const { return parser.GetIndex(zSTRING(name)); }
};

// An owned reference, released at the end of the scope.
template <class T> struct Ref {
    // Takes over the reference the caller already has and adds none. Copying is forbidden because
    // two holders would release the same reference twice.
    T* p;
    explicit Ref(T* object) : p(object) {}
    ~Ref() {
        if (p) p->Release();
    }
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;
    T* operator->() const { return p; }
    T* get() const { return p; }
};

} // namespace itemtest

// The options start-up on temporary options files (migration, crash markers, start counter,
// removed entries, the dump file), the log's console commands and the render toggles with the
// option change handlers.
#include <gtest/gtest.h>

#include "engine/startup/zEngine.h"
#include "engine/window/zWin32.h"
#include "engine/base/zDisk.h"
#include "engine/base/zError.h"
#include "engine/base/zFPU.h"
#include "engine/base/zoption.h"
#include "engine/camera/zCSCamera.h"
#include "engine/effects/zParticle.h"
#include "engine/mesh/render/zCamera.h"
#include "engine/sound/base/zSound.h"
#include "engine/world/spatial/zBspTree.h"
#include "engine/ui/zConsole.h"
#include "engine/world/zVob.h"
#include "engine/world/zWorld.h"
#include "tests/engine/render/zRenderer_stub.h"
#include "tests/support/testsupport.h"

#include <array>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// Each test gets a fresh scratch directory as the root of the engine's file system and parks the
// global option set, so zInitOptions builds its state from the options file the test wrote.
// Results are then checked from three sides: the live zoptions object, the file read back from
// disk by Saved, and the log lines caught by a listener. Table tests repeat one cycle per row:
// write the file, flush the directory cache, start up, compare, drop zoptions. The later tests
// place local stub renderers, sound systems and cameras in the engine's globals and must null
// those pointers again before the locals go out of scope.
class StartupTest : public ::testing::Test {
protected:
    testsupport::ScratchTree tree;
    std::vector<std::string> lines;
    zCOption* savedOptions = nullptr;
    zSTRING savedCommandLine;

    void SetUp() override {
        tree.root = testsupport::ScratchDir("startup");
        tree.Write("paths.d", "const string DIR_SYSTEM = \"\\system\\\";\n");
        std::filesystem::create_directories(tree.Host("system"));
        zFILE::SetRootDirectory(zSTRING(tree.root.c_str()));
        // The earlier option set is put aside, not deleted: from here on whatever zoptions points
        // at belongs to the test, and TearDown deletes it before putting the old one back.
        savedOptions = zoptions;
        zoptions = nullptr;
        savedCommandLine = sysCommandLine;
        sysCommandLine = "";
        // The dump file is looked for in the parent of the program's directory, so this path makes
        // it inst/VDFS.DMP inside the scratch tree.
        zengineProgramPath = tree.Host("inst/bin/korvad");
        zerr.SetTarget(0);
        zerr.SetFilterLevel(10);
        // The lambda captures this fixture, so TearDown has to take the listener out before the
        // fixture is destroyed.
        zerr.SetLineListener([this](const zSTRING& l) { lines.push_back(l.ToStdString()); });
    }
    void TearDown() override {
        // Deleting null is harmless, but a test that deletes zoptions itself must also null it, or
        // this would delete it twice.
        delete zoptions;
        zoptions = savedOptions;
        sysCommandLine = savedCommandLine;
        zengineProgramPath.clear();
        zerr.SetLineListener(nullptr);
        // The log's filter is global and LogCommandsAnswer narrows it, so all letters are let
        // through again for the tests that follow.
        zerr.SetFilterAuthors("ABCDEFGHIJKLMNOPQRSTUVWXYZ");
        zerr.SetFilterLevel(-1);
        zFILE::FlushDirectoryCache();
    }

    // The saved value of an entry in the options file on disk, "<missing>" without one.
    std::string Saved(const std::string& file, const char* sec, const char* key) {
        // A separate option object is loaded from disk, so the result shows what was really
        // written and not what zoptions holds in memory. As a side effect the current directory is
        // left at \system\, which the bare file name needs.
        zCOption o;
        o.Init("", false);
        zFILE::SetCurrentDirectory("\\system\\");
        EXPECT_TRUE(o.Load(file.c_str()));
        // Asking for the entry first keeps a missing entry apart from one saved with empty text.
        return o.EntryExists(sec, key) ? o.ReadString(sec, key).ToStdString() : "<missing>";
    }
    // A saved real as 2 decimals (the file holds the float's full digits), or the text as it is.
    static std::string Number(const std::string& text) {
        // The marker has to be passed through before the conversion, because std::stod throws on
        // text that does not start with a number.
        if (text == "<missing>") return text;
        char buf[32];
        std::snprintf(buf, sizeof buf, "%.2f", std::stod(text));
        return buf;
    }
    bool Logged(const std::string& part) const { return testsupport::CountContaining(lines, part) > 0; }
};

TEST_F(StartupTest, MigrationStepsFollowThePatchVersion) {
    // The rows show two thresholds. Without a version, or with a negative one, enableJoystick goes
    // back to 0 and the distances are written; version 1 keeps its joystick value of 1 but still
    // gets the distances; version 2 gets neither. A higher version such as 7 is kept and not
    // lowered to 2.
    struct Case {
        const char* what;
        const char* file; // "" : no file
        const char* version;
        const char* joystick;
        const char* farPlane1;
        const char* farPlane4;
        const char* scale;
    } cases[] = {
        {"no file", nullptr, "2", "0", "0.80", "3.00", "1.30"},
        {"no version", "[GAME]\nenableJoystick=1\n", "2", "0", "0.80", "3.00", "1.30"},
        {"version 1", "[GAME]\nPATCHVERSION=1\nenableJoystick=1\n", "2", "1", "0.80", "3.00", "1.30"},
        {"negative", "[GAME]\nPATCHVERSION=-5\nenableJoystick=1\n", "2", "0", "0.80", "3.00", "1.30"},
        {"current", "[GAME]\nPATCHVERSION=2\nenableJoystick=1\n", "2", "1", "<missing>", "<missing>",
         "<missing>"},
        {"newer", "[GAME]\nPATCHVERSION=7\n", "7", "<missing>", "<missing>", "<missing>", "<missing>"},
    };
    for (const Case& c : cases) {
        // The row before saved its own korvad.ini, which would otherwise be migrated again here.
        // Removing a file that does not exist is no error, so the first pass needs no special
        // case.
        std::filesystem::remove(tree.Host("system/korvad.ini"));
        // Only a null pointer leaves the file out; an empty string would create an empty file.
        if (c.file) tree.Write("system/korvad.ini", c.file);
        // The files are changed through std::filesystem, past the engine's own file layer, so its
        // cached directory listing has to be dropped before the start-up looks for them.
        zFILE::FlushDirectoryCache();
        zInitOptions();
        ASSERT_NE(zoptions, nullptr);
        EXPECT_EQ(Saved("korvad.ini", "GAME", "PATCHVERSION"), c.version) << c.what;
        EXPECT_EQ(Saved("korvad.ini", "GAME", "enableJoystick"), c.joystick) << c.what;
        EXPECT_EQ(Number(Saved("korvad.ini", "GAME", "SHORTKEY1FARPLANEDIST")), c.farPlane1) << c.what;
        EXPECT_EQ(Number(Saved("korvad.ini", "GAME", "SHORTKEY4FARPLANEDIST")), c.farPlane4) << c.what;
        EXPECT_EQ(Number(Saved("korvad.ini", "ENGINE", "zInventoryItemsDistanceScale")), c.scale) << c.what;
        // Picks the rows in which the migration wrote its entries. The "current" row also ends at
        // version 2, but its scale is missing, so it is left out.
        if (std::string(c.version) == "2" && std::string(c.scale) != "<missing>") {
            EXPECT_EQ(Saved("korvad.ini", "RENDERER_D3D", "zSyncAmbientCol"), "0") << c.what;
            EXPECT_EQ(Saved("korvad.ini", "INTERNAL", "logStatistics"), "0") << c.what;
            EXPECT_EQ(Saved("korvad.ini", "INTERNAL", "extendedMenu"), "0") << c.what;
        }
        zInitOptions(); // a second call changes nothing
        delete zoptions;
        zoptions = nullptr;
    }
}

TEST_F(StartupTest, MarkersCounterAndRemovedEntries) {
    // The start counter is the saved number plus one, so 4 becomes 5, and a file without the entry
    // counts as 0 and ends at 1.
    struct Case {
        const char* what;
        const char* file;
        bool failedBefore, abnormalBefore;
        const char* starts;
    } cases[] = {
        {"clean run", "[GAME]\nPATCHVERSION=2\n[INTERNAL]\ngameStarts=4\n", false, false, "5"},
        {"start failed", "[GAME]\nPATCHVERSION=2\n[INTERNAL]\ngameStartFailed=1\n", true, false, "1"},
        {"crashed", "[GAME]\nPATCHVERSION=2\n[INTERNAL]\ngameAbnormalExit=1\n", false, true, "1"},
        // the migration clears the marker, but only after it was read
        {"crashed, old file", "[GAME]\nPATCHVERSION=1\n[INTERNAL]\ngameAbnormalExit=1\n", false, true, "1"},
    };
    for (const Case& c : cases) {
        lines.clear();
        // Every row's text ends inside its [INTERNAL] section, so the first two appended entries
        // land there. The [GAME] header then opens that section a second time for weatherEffects.
        // A new row must end in [INTERNAL] too, or the lookups below would ask for the wrong
        // section.
        tree.Write("system/korvad.ini",
                   std::string(c.file) + "testmode=1\nzFastUnsafeSaveGames=1\n[GAME]\nweatherEffects=1\n");
        // Written anew for each row, because the start-up deletes it in the rows with an abnormal
        // exit.
        tree.Write("inst/VDFS.DMP", "dump");
        zFILE::FlushDirectoryCache();
        zInitOptions();
        EXPECT_EQ(Logged("B: KORVAD: Start of korvad failed before."), c.failedBefore) << c.what;
        EXPECT_EQ(Logged("B: KORVAD: Abnormal exit of korvad detected."), c.abnormalBefore) << c.what;
        EXPECT_EQ(Logged("N: Force Initializing VDFS after Crash."), c.abnormalBefore) << c.what;
        EXPECT_EQ(std::filesystem::exists(tree.Host("inst/VDFS.DMP")), !c.abnormalBefore) << c.what;
        // Both markers stand at 1 once the options are up, whatever the file said before. A run
        // that never reaches zDeinitOptions therefore leaves gameAbnormalExit at 1 for the next
        // start to find.
        EXPECT_EQ(Saved("korvad.ini", "INTERNAL", "gameAbnormalExit"), "1") << c.what;
        EXPECT_EQ(Saved("korvad.ini", "INTERNAL", "gameStartFailed"), "1") << c.what;
        EXPECT_EQ(Saved("korvad.ini", "INTERNAL", "gameStarts"), c.starts) << c.what;
        for (auto [sec, key] : {std::pair{"INTERNAL", "testmode"}, std::pair{"GAME", "weatherEffects"},
                                std::pair{"INTERNAL", "zFastUnsafeSaveGames"}})
            EXPECT_EQ(Saved("korvad.ini", sec, key), "<missing>") << c.what << " " << key;
        // The default passed is 0, so a result of 1 proves that the entry was set during start-up.
        EXPECT_EQ(zoptions->ReadBool("PERFORMANCE", "recalc", 0), 1) << c.what;

        // This call also nulls zoptions, so the next row starts without an option set, and it
        // saves the file, which the two checks after it read from disk.
        zDeinitOptions(); // the ordered end
        EXPECT_EQ(zoptions, nullptr);
        EXPECT_EQ(Saved("korvad.ini", "INTERNAL", "gameAbnormalExit"), "0") << c.what;
        EXPECT_EQ(Saved("korvad.ini", "PERFORMANCE", "recalc"), "1") << c.what;
    }
}

// A missing or empty options file is made from the defaults shipped beside it, so a new game
// finds the demo's world; a file with entries is the player's and stays.
TEST_F(StartupTest, AMissingOrEmptyOptionsFileStartsFromTheDefaults) {
    // Written once and used by all the rows: only korvad.ini is replaced between them.
    tree.Write("system/korvad.ini.default", "[INTERNAL]\ngamePath=DEMO_LEVEL.YRV\n");
    struct Case {
        const char* what;
        const char* file; // null: no file
        const char* gamePath;
    } cases[] = {
        {"no file", nullptr, "DEMO_LEVEL.YRV"},
        {"an empty file", "", "DEMO_LEVEL.YRV"},
        {"only blank lines", "\r\n\r\n", "DEMO_LEVEL.YRV"},
        {"the player's file", "[INTERNAL]\ngamePath=OTHER.YRV\n", "OTHER.YRV"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The old set is dropped at the head of the loop, so the set of the last row is left for
        // TearDown.
        delete zoptions;
        zoptions = nullptr;
        std::filesystem::remove(tree.Host("system/korvad.ini"));
        if (c.file) tree.Write("system/korvad.ini", c.file);
        zFILE::FlushDirectoryCache();
        zInitOptions();
        ASSERT_NE(zoptions, nullptr);
        // The value is checked in memory and then on disk, so the defaults must have reached
        // korvad.ini itself and not just the running options.
        EXPECT_EQ(zoptions->ReadString(zOPT_SEC_INTERNAL, "gamePath", "").ToStdString(), c.gamePath);
        EXPECT_EQ(Saved("korvad.ini", "INTERNAL", "gamePath"), c.gamePath);
    }
}

TEST_F(StartupTest, TheIniSwitchNamesTheFile) {
    // The switch gives the name in lower case while the file on disk is in upper case, and a
    // second switch follows to show that the name ends at the blank. The counter going from 9 to
    // 10 proves that the existing file was read and written back.
    sysCommandLine = "-ini:other.ini -zwindow";
    tree.Write("system/OTHER.INI", "[INTERNAL]\ngameStarts=9\n");
    zFILE::FlushDirectoryCache();
    zInitOptions();
    EXPECT_EQ(Saved("OTHER.INI", "INTERNAL", "gameStarts"), "10");
    EXPECT_FALSE(std::filesystem::exists(tree.Host("system/korvad.ini")));
}

TEST_F(StartupTest, TheDumpLiesInTheParentOfTheProgramsDirectory) {
    // Two separators are needed, one before the program's name and one before its directory.
    // "/opt/korvad/bin/korvad" loses "korvad", then "bin", and leaves "/opt/korvad" for the dump.
    // "/bin/korvad" just has both and gives the root, while "bin/korvad" and "C:\korvad.exe" have
    // one and give an empty path.
    struct Case {
        const char* program;
        const char* dump;
    } cases[] = {
        {"/opt/korvad/bin/korvad", "/opt/korvad/VDFS.DMP"},
        {"C:\\Games\\Korvad\\system\\korvad.exe", "C:\\Games\\Korvad\\VDFS.DMP"},
        {"/korvad", ""},        // only a leading separator
        {"korvad", ""},         // none
        {"C:\\korvad.exe", ""}, // a drive's root: never the current directory's dump
        {"bin/korvad", ""},
        {"/bin/korvad", "/VDFS.DMP"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(zStartupDumpFilePath(c.program), c.dump) << c.program;

    // a program in no directory deletes no dump of the current directory
    zengineProgramPath = "korvad";
    // The marker makes the start-up take its crash branch, the one that deletes the dump. With an
    // empty dump path the file lying beside the options must survive it.
    tree.Write("system/korvad.ini", "[INTERNAL]\ngameAbnormalExit=1\n");
    tree.Write("system/VDFS.DMP", "dump");
    zFILE::FlushDirectoryCache();
    zInitOptions();
    EXPECT_TRUE(std::filesystem::exists(tree.Host("system/VDFS.DMP")));
}

TEST_F(StartupTest, LogCommandsAnswer) {
    zerr.SetFilterAuthors("A");
    // The rows run in order on the one global log, so each starts from the state the last one
    // left. "LOUD" is no number and sets level 0; the next row sets 3, the level that the status
    // check after the loop expects.
    struct Case {
        const char* line;
        int handled;
        const char* reply;
    } cases[] = {
        {"ZERR AUTHORS ABX", 1, "logged authors are now: ABX"},
        {"ZERR LEVEL 7", 1, "max.level is now: 7"},
        {"ZERR LEVEL LOUD", 1, "max.level is now: 0"},
        {"ZERR LEVEL 3", 1, "max.level is now: 3"},
        {"ZERR SEARCHSPY", 1, "spy not found"},
        {"ZERR STATUS", 1, nullptr},
        {"ZERR REM FIRST SECOND", 1, "added remark \"FIRST\""},
        {"ZERR ZVIEW", 0, ""},
        {"ZERR", 0, ""},
        {"ZERRS LEVEL 1", 0, ""},
        {"zerr level 1", 0, ""}, // the comparison is exact
    };
    for (const Case& c : cases) {
        zSTRING reply;
        EXPECT_EQ(zPelso_EvalFunc(c.line, reply), c.handled) << c.line;
        // The status text depends on the log's current flags and targets, so its row checks just
        // that the command was handled; the text is compared after the loop.
        if (c.reply) {
            EXPECT_EQ(reply.ToStdString(), c.reply) << c.line;
        }
    }
    // Still 3, so the rejected lines "ZERRS LEVEL 1" and "zerr level 1" changed nothing besides
    // giving no reply.
    EXPECT_EQ(zerr.GetFilterLevel(), 3);
    zSTRING status;
    zPelso_EvalFunc("ZERR STATUS", status);
    EXPECT_EQ(status.ToStdString(),
              "max.level: 3  (authors: ABX)\nflags: " + zerr.GetFilterFlagDescription().ToStdString() +
                  "\ntargets: " + zerr.GetTargetDescription().ToStdString() + "\n");
    // the remark passes although no author letter of it is let through
    zerr.SetFilterAuthors("Q");
    // The level goes back up from 3 so that the author filter alone could hold the remark back.
    zerr.SetFilterLevel(10);
    lines.clear();
    zSTRING reply;
    zPelso_EvalFunc("ZERR REM NOTE MORE", reply);
    EXPECT_TRUE(Logged("Remark: NOTE"));
    // Just the first word after REM is logged, and the author filter must read "Q" again once the
    // command is done.
    EXPECT_FALSE(Logged("MORE"));
    EXPECT_EQ(zerr.GetFilterAuthors(), "Q");
}

TEST_F(StartupTest, PelsoRegistersTheLogCommandsAndMasksTheExceptions) {
    // Starts from a word other than the expected one, so the check below passes only if
    // zPelso_StartUp changed it.
    zfpuControler.SetControlWord(0x0F40);
    zPelso_StartUp();
    EXPECT_EQ(zfpuControler.GetCurrentControlWord(), 0x037Du);
    std::vector<std::string> names;
    for (zCConDat* e = zcon.GetEntries().GetFirst(); e; e = e->next)
        if (e->name.Search("ZERR") == 0) names.push_back(e->name.ToStdString());
    // the binary's engine tests may have registered them before: the last six are these
    ASSERT_GE(names.size(), 6u);
    // Keeps the last six names, which relies on new commands being appended at the end of the
    // console's list. The size check above must come first, since stepping back six from the end
    // of a shorter vector is undefined.
    names.erase(names.begin(), names.end() - 6);
    EXPECT_EQ(names, (std::vector<std::string>{"ZERR AUTHORS", "ZERR SEARCHSPY", "ZERR LEVEL", "ZERR STATUS",
                                               "ZERR REM", "ZERR ZVIEW"}));
    // Goes through the console, so it also proves that the registered entry leads to the handler
    // that the other tests call directly.
    EXPECT_EQ(zcon.Evaluate("ZERR LEVEL 4"), 1);
    EXPECT_EQ(zcon.GetLastResult(), "max.level is now: 4");
    // The control word outlives the test, so the start value is put back for whatever runs next.
    zfpuControler.SetControlWord(zCFPUControler::kStartWord);
}

// ---- render toggles and change handlers ----

struct GammaRenderer : rndstub::StubRenderer {
    // One entry per call in the order gamma, contrast, brightness, which the handler test reads by
    // index.
    std::vector<std::array<float, 3>> calls;
    int sync = 0;
    void Vid_SetGammaCorrection(float g, float c, float b) override { calls.push_back({g, c, b}); }
    // The toggle reads the present state and sets the opposite, so the stub has to remember what
    // it was given.
    int GetSyncOnAmbientCol() const override { return sync; }
    void SetSyncOnAmbientCol(int on) override { sync = on; }
};

// The render switches of the world, particle, tree and camera-path classes, kept for one test.
struct tSwitches {
    // The constructor's values are matched to these addresses by position, so the order here and
    // in the caller's list must change together, as must the three sizes of 6.
    int* at[6] = {&zCParticleFX::s_bAmbientPFXEnabled, &zCWorld::s_bAmbientVobsEnabled,
                  &zCWorld::s_bEnvMappingEnabled,      &zCWorld::s_bAlternateRenderOrder,
                  &zCBspTree::s_renderAllPortals,      &zCCSCamera::draw};
    int saved[6];
    // Saved here but not set by the constructor; the test picks its own start value afterwards.
    int savedTimeDemo = zCCSCamera::evaluateAvgFPS;
    tSwitches(std::array<int, 6> values) {
        for (int i = 0; i < 6; ++i)
            saved[i] = *at[i], *at[i] = values[i];
    }
    // Restoring in the destructor also covers a test left early by a fatal assertion.
    ~tSwitches() {
        for (int i = 0; i < 6; ++i)
            *at[i] = saved[i];
        zCCSCamera::evaluateAvgFPS = savedTimeDemo;
    }
};

// A camera path that only records that the time demo triggered it.
struct tTimeDemoPath : zCCSCamera {
    // Static, so all the paths write to one list in the order they are triggered. It also survives
    // from one test to the next and has to be cleared before use.
    static inline std::vector<std::string> triggered;
    void OnTrigger(zCVob*, zCVob*) override { triggered.push_back(GetVobName().ToStdString()); }
};

// The master volume the handlers give the sound system.
struct tVolumeSound : zCSoundSystemDummy {
    // Lies outside the range 0 to 1 that the handler may pass on, so a call that never came would
    // show.
    float volume = -1;
    void SetMasterVolume(float v) override { volume = v; }
};

TEST_F(StartupTest, TogglesFlipTheSwitchesAndAnswerTheirNewState) {
    GammaRenderer rnd;
    zrenderer = &rnd;
    // ambient effects, ambient vobs, environment mapping, render order, all portals, splines
    tSwitches switches({1, 1, 1, 0, 0, 1});
    // The averaging must start switched off: the first TIMEDEMO row then switches it on and looks
    // for a camera, and the second switches it off with an empty reply.
    zCCSCamera::evaluateAvgFPS = 0;
    struct Case {
        const char* line;
        int handled;
        const char* reply;
    } cases[] = {
        {"ZTOGGLE RENDERORDER", 1, "alternate on"},
        {"ztoggle renderorder", 1, "alternate off"},
        {"ZTOGGLE ENVMAP", 1, "env off"},
        {"ZTOGGLE AMBIENTVOBS", 1, "ambient vobs off"},
        {"ZTOGGLE AMBIENTPFX", 1, "ambient pfx off"},
        {"ZTOGGLE AMBIENTPFX", 1, "ambient pfx on"},
        {"ZTOGGLE RENDERPORTALS", 1, "render all portals on"},
        {"ZTOGGLE FLUSHONAMBIENTCOL", 1, "sync on"},
        {"ZTOGGLE SHOWSPLINES", 1, ""},
        {"ZTOGGLE TIMEDEMO", 1, "no timedemo camera found"}, // no active camera
        {"ZTOGGLE TIMEDEMO", 1, ""},                         // the averaging is off again
        {"ZTOGGLE NOTHING", 0, ""},
        {"ZSET NEARCLIPZ 2", 1, "set new znear value"},
        {"ZSET FARCLIPZ 2", 0, ""},
        {"FORCECRASH", 0, ""},
    };
    // The switches carry over from row to row. RENDERORDER goes from 0 to 1 and back to 0, its
    // second row in lower case, which this command accepts. AMBIENTPFX is toggled twice and ends
    // at 1 again, while ENVMAP and AMBIENTVOBS are toggled once and end at 0.
    for (const Case& c : cases) {
        zSTRING reply;
        EXPECT_EQ(zVardel_EvalFunc(c.line, reply), c.handled) << c.line;
        EXPECT_EQ(reply.ToStdString(), c.reply) << c.line;
    }
    EXPECT_EQ(zCWorld::s_bAlternateRenderOrder, 0);
    EXPECT_EQ(zCWorld::s_bEnvMappingEnabled, 0);
    EXPECT_EQ(zCWorld::s_bAmbientVobsEnabled, 0);
    EXPECT_EQ(zCParticleFX::s_bAmbientPFXEnabled, 1);
    EXPECT_EQ(zCBspTree::s_renderAllPortals, 1);
    EXPECT_EQ(zCCSCamera::draw, 0);
    EXPECT_EQ(rnd.sync, 1);

    // the time demo triggers the camera path of the number in the active camera's world, else the
    // last one named "TIMEDEMO"; every second toggle switches the averaging off
    zCWorld world;
    // The test keeps its own reference to this vob so that it can take it out of the world and
    // release it at the end. The paths below are released at once and live on through the world.
    zCVob* camVob = new zCVob;
    world.AddVob(camVob);
    zCCamera cam;
    cam.connectedVob = camVob;
    zCCamera::activeCam = &cam;
    for (const char* name : {"TIMEDEMO_3", "TIMEDEMO", "TIMEDEMO_1"}) {
        auto* path = new tTimeDemoPath;
        path->SetVobName(name);
        world.AddVob(path);
        path->Release();
    }
    tTimeDemoPath::triggered.clear();
    zSTRING reply;
    // Each toggle that switches the averaging on triggers one path. Number 3 finds TIMEDEMO_3, -2
    // ends at TIMEDEMO_1, and 7 has no path of its own and falls back to TIMEDEMO. The two toggles
    // between them switch it off and trigger nothing, so five commands give three triggers.
    const struct {
        const char* line;
        const char* reply;
    } demos[] = {
        {"ZTOGGLE TIMEDEMO 3", "timedemo camera triggered"},  {"ZTOGGLE TIMEDEMO 3", ""},
        {"ZTOGGLE TIMEDEMO -2", "timedemo camera triggered"}, {"ZTOGGLE TIMEDEMO", ""},
        {"ZTOGGLE TIMEDEMO 7", "timedemo camera triggered"},
    };
    for (const auto& d : demos) {
        EXPECT_EQ(zVardel_EvalFunc(d.line, reply), 1) << d.line;
        EXPECT_EQ(reply.ToStdString(), d.reply) << d.line;
    }
    EXPECT_EQ(tTimeDemoPath::triggered, (std::vector<std::string>{"TIMEDEMO_3", "TIMEDEMO_1", "TIMEDEMO"}));
    // The camera lets go of the vob before it is removed and released, so it never holds a
    // dangling pointer while the near plane is tested.
    cam.connectedVob = nullptr;
    world.RemoveVob(camVob);
    camVob->Release();

    // the near plane goes to the active camera
    zVardel_EvalFunc("ZSET NEARCLIPZ 12", reply);
    EXPECT_EQ(cam.GetNearClipZ(), 12.0f);
    zVardel_EvalFunc("ZSET NEARCLIPZ -4", reply);
    // A negative distance is raised to 0 and not refused.
    EXPECT_EQ(cam.GetNearClipZ(), 0.0f);
    // The camera and the renderer are locals of this test, so the globals must not point at them
    // once it returns.
    zCCamera::activeCam = nullptr;
    zrenderer = nullptr;
}

TEST_F(StartupTest, HandlersClampAndKeepTheFileText) {
    GammaRenderer rnd;
    zrenderer = &rnd;
    // Built by hand and not through zInitOptions, so the two handlers inserted below are the ones
    // the writes can reach. TearDown deletes it.
    zoptions = new zCOption();
    zoptions->Init("", false);
    tVolumeSound sound;
    zsound = &sound;
    zoptions->InsertChangeHandler(zOPT_SEC_SOUND, "soundVolume", &zOpt_Sound_ChangeFXVol);
    zoptions->InsertChangeHandler(zOPT_SEC_VIDEO, "zVidGamma", &zOpt_Video_ChangeVidOptions);
    struct Case {
        const char* text;
        float volume;
    } volumes[] = {{"1.5", 1.0f}, {"-0.5", 0.0f}, {"0.25", 0.25f}};
    // The limit applies to the value handed to the sound system, not to the option: "1.5" arrives
    // as 1.0, yet the stored text is still "1.5".
    for (const Case& c : volumes) {
        zoptions->WriteString(zOPT_SEC_SOUND, "soundVolume", c.text);
        EXPECT_EQ(sound.volume, c.volume) << c.text;
        EXPECT_EQ(zoptions->ReadString(zOPT_SEC_SOUND, "soundVolume"), c.text);
    }
    // No handler is inserted for this entry, so the write alone reaches no renderer. The gamma
    // write after it makes one call with all three values: 0.7 as written, 0.5 for the contrast
    // that was never set, and the brightness of 3 cut to 1.
    zoptions->WriteString(zOPT_SEC_VIDEO, "zVidBrightness", "3");
    zoptions->WriteString(zOPT_SEC_VIDEO, "zVidGamma", "0.7");
    ASSERT_EQ(rnd.calls.size(), 1u);
    EXPECT_FLOAT_EQ(rnd.calls[0][0], 0.7f);                    // gamma
    EXPECT_FLOAT_EQ(rnd.calls[0][1], 0.5f);                    // contrast
    EXPECT_FLOAT_EQ(rnd.calls[0][2], 1.0f);                    // brightness, clamped
    zoptions->WriteString(zOPT_SEC_VIDEO, "zVidGamma", "0.7"); // same text: no call
    EXPECT_EQ(rnd.calls.size(), 1u);
    zsound = nullptr;
    zrenderer = nullptr;
}

} // namespace

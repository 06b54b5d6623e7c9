// The program on a copy of the demo: asked by the system to end while its main menu runs, it
// ends in order as by "Leave game" (options saved, exit code 0), quickly; its report of the
// start-up says what happened.
#include "platform/win32/childprocess.h"
#include "tests/support/testsupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;

// A fresh copy of the demo installation without the files earlier runs left there.
std::string DemoCopy(const std::string& name) {
    const std::string dir = testsupport::ScratchDir(name);
    fs::copy(testsupport::Source("demo"), dir, fs::copy_options::recursive);
    for (const char* made : {"system", "saves", "data/anims/_compiled", "data/meshes/_compiled",
                             "data/textures/_compiled", "data/scripts/_work"})
        fs::remove_all(fs::path(dir) / made);
    return dir;
}

std::string Options(const std::string& dir) {
    return testsupport::ReadFileBytes(dir + "/system/korvad.ini");
}

// Starts the program in dir, headless; the lock of the single instance lives in dir, so other
// runs cannot meet it.
bool Start(win32::ChildProgram& korvad, const std::string& dir, std::vector<std::string> args) {
    return korvad.Start(KORVAD_PROGRAM, args, dir,
                        {"SDL_VIDEODRIVER=offscreen", "SDL_AUDIODRIVER=dummy", "ALSOFT_DRIVERS=null",
                         "XDG_RUNTIME_DIR=" + dir, "TMPDIR=" + dir});
}

// Runs the program to its end (at most a minute); its exit code and what it wrote.
int RunToEnd(const std::string& dir, std::vector<std::string> args, std::string& output) {
    win32::ChildProgram korvad;
    if (!Start(korvad, dir, std::move(args))) return -1;
    const int code = korvad.Wait(60000);
    output = korvad.Output();
    return code;
}

// The report's line that starts with the text.
std::string ReportLine(const std::string& output, const std::string& start) {
    const std::size_t at = output.find(start);
    if (at == std::string::npos) return {};
    return output.substr(at, output.find('\n', at) - at);
}

TEST(ProgramQuit, AQuitSignalInTheMainMenuEndsTheRunInOrder) {
    // The first run also converts the menu's textures as it shows the menu: it is not timed.
    // The later ones find them converted and must end soon after the signal: the bound is loose
    // so that a loaded two-core machine, whose disk may take seconds to sync the options file,
    // does not fail it, yet far below a hang.
    const std::string dir = DemoCopy("quit");
    const struct {
        const char* what;
        bool interrupt;
        int withinMs;
    } cases[] = {
        {"terminate, first run", false, 30000}, {"terminate", false, 30000}, {"interrupt", true, 30000}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        win32::ChildProgram korvad;
        ASSERT_TRUE(Start(korvad, dir, {"-zlog:5,s"}));
        ASSERT_TRUE(korvad.WaitForOutput("B: GMAN: Menu started (outgame)", 60000)) << korvad.Output();
        ASSERT_EQ(korvad.Wait(300), -1) << "the menu waits for the player\n" << korvad.Output();
        ASSERT_NE(Options(dir).find("gameAbnormalExit=1"), std::string::npos)
            << "the start marks the run as not ended yet";

        const auto sent = std::chrono::steady_clock::now();
        if (c.interrupt)
            korvad.Interrupt();
        else
            korvad.Terminate();
        const int code = korvad.Wait(c.withinMs);
        const auto took = std::chrono::steady_clock::now() - sent;
        EXPECT_EQ(code, 0) << korvad.Output();
        EXPECT_LT(took, std::chrono::milliseconds(c.withinMs));
        EXPECT_NE(korvad.Output().find("B: GMAN: Menu-Selection \"exit\""), std::string::npos);
        EXPECT_NE(Options(dir).find("gameAbnormalExit=0"), std::string::npos) << "the options were saved";
    }
}

// Every run reports how the demo mesh came: imported on the first, its compiled twin or, when
// another part of the start-up loaded it before, that it was there already.
TEST(ProgramReport, TheMeshLineSaysWhatHappened) {
    const std::string dir = DemoCopy("report");
    for (int run = 0; run < 2; ++run) {
        // -NOMENU goes straight into the game, which a quit signal ends once the report is out
        win32::ChildProgram korvad;
        ASSERT_TRUE(Start(korvad, dir, {"-NOMENU"}));
        ASSERT_TRUE(korvad.WaitForOutput("korvad: mesh DEMO_CRATE.3DS:", 60000)) << korvad.Output();
        korvad.Terminate();
        EXPECT_EQ(korvad.Wait(30000), 0) << korvad.Output();
        const std::string out = korvad.Output();
        const std::string line = ReportLine(out, "korvad: mesh DEMO_CRATE.3DS:");
        ASSERT_FALSE(line.empty()) << out;
        EXPECT_EQ(line.find("twin not written"), std::string::npos) << run << ": " << line;
    }
}

// The report says which world a new game enters: the one the installation's options name (the
// demo ships them), else the one named by the switch. Without one in the installation a run that
// skips the menu ends by itself: it does not show a hero alone in an empty, black world.
TEST(ProgramReport, TheNewGameLineNamesItsWorldOrThatItIsMissing) {
    const std::string dir = DemoCopy("newgame");
    {
        std::string out;
        EXPECT_EQ(RunToEnd(dir, {"-NOMENU"}, out), 0) << out;
        const std::string line = ReportLine(out, "korvad: new game:");
        EXPECT_NE(line.find("newworld\\newworld.yrv not found"), std::string::npos) << out;
        EXPECT_NE(line.find("-3D:"), std::string::npos) << line;
    }
    // the switches name the demo level; then the options the demo ships with, no switch
    const std::vector<std::string> switched = {"-3D:DEMO_LEVEL.YRV", "-OUTDOOR"};
    for (const std::vector<std::string>& args : {switched, std::vector<std::string>{}}) {
        SCOPED_TRACE(args.size());
        if (args.empty()) {
            fs::create_directories(dir + "/system");
            fs::copy_file(testsupport::Source("demo/system/korvad.ini.default"), dir + "/system/korvad.ini",
                          fs::copy_options::overwrite_existing);
        }
        win32::ChildProgram korvad;
        ASSERT_TRUE(Start(korvad, dir, args));
        ASSERT_TRUE(korvad.WaitForOutput("korvad: new game:", 60000)) << korvad.Output();
        korvad.Terminate();
        EXPECT_EQ(korvad.Wait(30000), 0) << korvad.Output();
        const std::string line = ReportLine(korvad.Output(), "korvad: new game:");
        EXPECT_NE(line.find("world DEMO_LEVEL.YRV (an uncompiled level is compiled outdoors)"),
                  std::string::npos)
            << line;
    }
}

// A compiled script named on the command line that is not there is reported as missing.
TEST(ProgramReport, AMissingScriptFileIsNamed) {
    const std::string dir = DemoCopy("parse");
    std::string out;
    EXPECT_NE(RunToEnd(dir, {"-NOMENU", "-PARSE:NOSUCH.DAT"}, out), 0);
    EXPECT_NE(out.find("Dat-File NOSUCH.DAT not found"), std::string::npos) << out;
    EXPECT_EQ(out.find("not compatible"), std::string::npos) << out;
}

} // namespace

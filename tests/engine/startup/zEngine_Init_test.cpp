// The engine brought up and taken down headless in a scratch installation: the order of the
// modules in the log, the systems they bring up, the services between Init and Shutdown, the
// renderer fallback and the options file after the ordered exit.
#include <gtest/gtest.h>

#include "engine/startup/zEngine.h"
#include "engine/window/zWin32.h"
#include "engine/base/zDisk.h"
#include "engine/base/zError.h"
#include "engine/base/zObject.h"
#include "engine/base/zResource.h"
#include "engine/base/zoption.h"
#include "engine/effects/zParticle.h"
#include "engine/render/zRenderer.h"
#include "engine/sound/base/zMusic.h"
#include "engine/sound/base/zSound.h"
#include "engine/sound/zSoundMan.h"
#include "engine/ui/zConsole.h"
#include "engine/ui/zFonts.h"
#include "engine/ui/zinput.h"
#include "engine/ui/zview.h"
#include "engine/world/zVob.h"
#include "tests/engine/startup/startup_scripts.h"
#include "tests/engine/render/zRenderer_stub.h"
#include "tests/support/testsupport.h"

#include <algorithm>
#include <filesystem>
#include <string>
#include <typeinfo>
#include <vector>

// Mesa keeps memory of its own past exit: no leak checking in this binary.
extern "C" int __lsan_is_turned_off() {
    return 1;
}

namespace {

class EngineTest : public ::testing::Test {
protected:
    testsupport::ScratchTree tree;
    std::vector<std::string> lines;
    zSTRING savedCommandLine;

    void SetUp() override {
        tree.root = testsupport::ScratchDir("engine");
        tree.Write("paths.d", std::string("const string DIR_SYSTEM = \"\\system\\\";\n"
                                          "const string DIR_TEX = \"\\textures\\\";\n"
                                          "const string DIR_COMPILED_TEXTURES = \"\\textures\\_compiled\\\";\n") +
                                  starttest::kScriptDirs);
        // the particle presets and the sound effects the start-up parses
        starttest::CopySystemScripts(tree);
        std::filesystem::create_directories(tree.Host("system"));
        std::filesystem::create_directories(tree.Host("textures/_compiled"));
        zFILE::SetRootDirectory(zSTRING(tree.root.c_str()));
        savedCommandLine = sysCommandLine;
        zengineProgramPath = "/nowhere/bin/korvad";
        zerr.SetTarget(0);
        zerr.SetFilterLevel(10);
        zerr.SetLineListener([this](const zSTRING& l) { lines.push_back(l.ToStdString()); });
        zerr.SetMessageBoxHandler(nullptr); // the scratch installation has no font to convert
    }
    void TearDown() override {
        sysCommandLine = savedCommandLine;
        zengineProgramPath.clear();
        zerr.SetLineListener(nullptr);
        zerr.SetExitHandler(nullptr);
        zerr.SetFilterLevel(-1);
        zFILE::FlushDirectoryCache();
    }
    // Index of the first log line holding the text, -1 for none.
    int LineOf(const std::string& part) const {
        for (std::size_t i = 0; i < lines.size(); ++i)
            if (lines[i].find(part) != std::string::npos) return static_cast<int>(i);
        return -1;
    }
    std::string Saved(const char* sec, const char* key) {
        zCOption o;
        o.Init("", false);
        zFILE::SetCurrentDirectory("\\system\\");
        EXPECT_TRUE(o.Load("korvad.ini"));
        return o.ReadString(sec, key).ToStdString();
    }
};

TEST_F(EngineTest, InitStartsTheModulesInOrderAndShutdownUndoesThem) {
    sysCommandLine = "-zwindow -zres:320,240,32 -znosound";
    ASSERT_EQ(zCEngine::Init(nullptr), 1);
    ASSERT_NE(zoptions, nullptr);
    EXPECT_NE(zfactory, nullptr);
    EXPECT_NE(zresMan, nullptr);
    EXPECT_NE(zfontman, nullptr);
    ASSERT_NE(zrenderer, nullptr);
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->pixelWidth, 320);
    EXPECT_NE(zinput, nullptr);
    EXPECT_NE(zCView::s_inputHooks.getKey, nullptr);
    EXPECT_EQ(zcon.px, 0);
    EXPECT_EQ(zcon.lx, 8191);
    EXPECT_EQ(zcon.ly, 1500);

    // the log shows the modules in their order inside the engine's block
    const int begin = LineOf("*** initializing engine");
    const int renderer = LineOf("no renderer specified, trying D3D (dev0)");
    const int done = LineOf("*** engine initialization done");
    ASSERT_GE(begin, 0);
    EXPECT_LT(begin, renderer);
    EXPECT_LT(renderer, done);
    // the silent sound system of "-znosound" with the music and sound manager; the vob system's
    // collision detector, the particle pool
    ASSERT_NE(zsound, nullptr);
    EXPECT_EQ(typeid(*zsound), typeid(zCSoundSystemDummy));
    EXPECT_NE(zmusic, nullptr);
    EXPECT_NE(zsndMan, nullptr);
    EXPECT_NE(zCVob::s_poCollisionDetector, nullptr);
    EXPECT_NE(zCParticleFX::s_globPartList, nullptr);

    // the commands of the modules and the engine's own answer through the system console
    zSTRING reply;
    EXPECT_EQ(zcon.Evaluate("ZWORLD STATUS"), 1);
    EXPECT_EQ(zcon.GetLastResult(), "ERROR: no zCWorld registered to zcon !");
    EXPECT_EQ(zcon.Evaluate("ZERR LEVEL 10"), 1);
    EXPECT_EQ(zcon.GetLastResult(), "max.level is now: 10");
    EXPECT_EQ(zcon.Evaluate("ZTOGGLE ENVMAP"), 1);
    EXPECT_EQ(zcon.GetLastResult(), "env off");
    zcon.Evaluate("ZTOGGLE ENVMAP");
    // the sound switch lasts for the run only
    EXPECT_EQ(zoptions->ReadBool(zOPT_SEC_SOUND, "soundEnabled", 1), 0);

    ASSERT_EQ(zCEngine::Shutdown(), 1);
    EXPECT_EQ(zsound, nullptr);
    EXPECT_EQ(zmusic, nullptr);
    EXPECT_EQ(zsndMan, nullptr);
    EXPECT_EQ(zCParticleFX::s_globPartList, nullptr);
    EXPECT_EQ(zoptions, nullptr);
    EXPECT_EQ(zresMan, nullptr);
    EXPECT_EQ(zrenderer, nullptr);
    EXPECT_EQ(zinput, nullptr);
    EXPECT_EQ(screen, nullptr);
    EXPECT_EQ(zfontman, nullptr);
    EXPECT_EQ(zfactory, nullptr);
    EXPECT_GE(LineOf("*** engine shut down"), 0);
    EXPECT_EQ(Saved("INTERNAL", "gameAbnormalExit"), "0");
    EXPECT_EQ(Saved("INTERNAL", "gameStarts"), "1");
    EXPECT_EQ(Saved("SOUND", "soundEnabled"), "1"); // the saved value as it was
}

TEST_F(EngineTest, AnUnknownRendererFallsBackToD3DInAWindow) {
    sysCommandLine = "-zrnd:software -zres:320,240,32";
    zCEngine::Init(nullptr);
    EXPECT_GE(LineOf("no renderer named \"SOFTWARE\", using D3D in a window"), 0);
    ASSERT_NE(zrenderer, nullptr);
    EXPECT_NE(screen, nullptr);
    zCEngine::Shutdown();
}

// A display with three modes that records what the start-up asks of it.
struct ModeRenderer : rndstub::StubRenderer {
    std::vector<zTRnd_VidModeInfo> modes = {{800, 600, 32, 0}, {1024, 768, 16, 0}, {1024, 768, 32, 0}};
    std::vector<int> screenModes, devices, modesSet;
    std::vector<float> gamma;
    int Vid_GetNumModes() override { return static_cast<int>(modes.size()); }
    int Vid_GetModeInfo(zTRnd_VidModeInfo& info, int mode) override {
        if (mode < 0 || mode >= Vid_GetNumModes()) return 0;
        info = modes[static_cast<std::size_t>(mode)];
        return 1;
    }
    int Vid_GetActiveModeNr() override { return modesSet.empty() ? 0 : modesSet.back(); }
    int Vid_SetDevice(int d) override {
        devices.push_back(d);
        return 1;
    }
    using zCRenderer::Vid_SetMode;
    int Vid_SetMode(int mode, HWND*) override {
        modesSet.push_back(mode);
        return 1;
    }
    void Vid_SetScreenMode(zTRnd_ScreenMode m) override { screenModes.push_back(m); }
    void Vid_SetGammaCorrection(float g, float c, float b) override { gamma = {g, c, b}; }
    int SupportsTextureFormat(const zTRnd_TextureFormat) override { return 1; }

protected:
    void GetScreenSize(int& w, int& h) const override {
        const zTRnd_VidModeInfo& m = modes[static_cast<std::size_t>(modesSet.empty() ? 0 : modesSet.back())];
        w = m.xdim;
        h = m.ydim;
    }
};

TEST_F(EngineTest, VideoSwitchesAndOptionsChooseTheMode) {
    struct Case {
        const char* what;
        const char* commandLine;
        const char* ini;
        std::vector<int> screenModes; // as asked, in order
        int mode;                     // index set
        int device;
        bool warned;
    } cases[] = {
        {"defaults", "", "", {zRND_SCRMODE_FULLSCREEN}, 0, 0, false},
        {"zres", "-zres:1024,768,16", "", {zRND_SCRMODE_FULLSCREEN}, 1, 0, false},
        {"options",
         "",
         "[VIDEO]\nzVidResFullscreenX=1024\nzVidResFullscreenY=768\nzVidDevice=2\nzStartupWindowed=1\n",
         {zRND_SCRMODE_WINDOWED},
         2,
         2,
         false},
        {"zwindow over the options",
         "-zwindow",
         "[VIDEO]\nzStartupWindowed=0\n",
         {zRND_SCRMODE_WINDOWED},
         0,
         0,
         false},
        // 1024 by 0 in 0 bits: no such mode; reported, then a window of the default mode
        {"zres width only", "-zres:1024", "", {zRND_SCRMODE_FULLSCREEN, zRND_SCRMODE_WINDOWED}, 0, 0, true},
    };
    for (const Case& c : cases) {
        lines.clear();
        tree.Write("system/korvad.ini", c.ini);
        zFILE::FlushDirectoryCache();
        sysCommandLine = c.commandLine;
        zInitOptions();
        auto* owned = new ModeRenderer(); // the shut-down deletes the renderer
        ModeRenderer& rnd = *owned;
        zrenderer = owned;
        zfontman = new zCFontMan();
        zQuellin_StartUp(nullptr);
        EXPECT_EQ(zrenderer, &rnd) << c.what; // an existing renderer is kept without "ZRND"
        EXPECT_EQ(rnd.screenModes, c.screenModes) << c.what;
        ASSERT_FALSE(rnd.modesSet.empty()) << c.what;
        EXPECT_EQ(rnd.modesSet.back(), c.mode) << c.what;
        EXPECT_EQ(rnd.devices, std::vector<int>{c.device}) << c.what;
        EXPECT_EQ(rnd.gamma, (std::vector<float>{0.5f, 0.5f, 0.5f})) << c.what;
        EXPECT_EQ(LineOf("failed, trying a window") >= 0, c.warned) << c.what;
        ASSERT_NE(screen, nullptr) << c.what;
        zQuellin_ShutDown();
        EXPECT_EQ(screen, nullptr);
        EXPECT_EQ(zrenderer, nullptr);
        delete zfontman;
        zfontman = nullptr;
        delete zoptions;
        zoptions = nullptr;
    }
}

} // namespace

// The developer consoles in the started program (a copy of the demo): the engine's commands and
// the game's two groups on zcon in their order, the engine commands' dispatch, answers and log
// listings on the demo world, the hero's export and import inside the save-game directory, and
// the status screen's typed phrases with their modes. A binary of its own: the program starts
// once per process.
#include <gtest/gtest.h>

#include "game/shell/oGameManager.h"
#include "app/console/oGameStartup_Console.h"
#include "engine/startup/zEngine_Console.h"
#include "app/zProgram.h"
#include "engine/window/zWin32.h"
#include "engine/base/zArchiver.h"
#include "engine/base/zDisk.h"
#include "engine/base/zTimer.h"
#include "engine/base/zoption.h"
#include "engine/camera/zAICamera.h"
#include "engine/cutscene/zCCSContext.h"
#include "engine/cutscene/zCCSManager.h"
#include "engine/cutscene/zCCSPlayer.h"
#include "engine/effects/zSky.h"
#include "engine/mesh/zProgMesh.h"
#include "engine/model/zModelInstance.h"
#include "engine/mesh/render/zCamera.h"
#include "engine/mesh/render/zRenderManager.h"
#include "engine/render/zRenderer.h"
#include "engine/script/zParser.h"
#include "engine/ui/zConsole.h"
#include "engine/ui/zinput_win32.h"
#include "engine/world/zEventMan.h"
#include "engine/world/zVobLight.h"
#include "engine/world/zZone.h"
#include "game/npc/oNpc.h"
#include "game/npc/oNpcMessage.h"
#include "game/session/oGame.h"
#include "game/session/oGameConsole.h"
#include "game/session/oMenu_Status.h"
#include "game/session/oWorld.h"
#include "tests/support/installation_copy.h"
#include "tests/support/logcapture.h"
#include "tests/support/testsupport.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

// Mesa keeps memory of its own past exit: no leak checking in this binary.
extern "C" int __lsan_is_turned_off() {
    // LeakSanitizer asks this hook by its fixed name, and a non-zero answer turns its check off
    // for the whole process.
    return 1;
}

namespace {

namespace fs = std::filesystem;

// Shares one started program between the tests and gives each test a hero and a camera vob of its
// own. SetUp puts both in place of the program's, and TearDown puts the old ones back, so a test
// may move, change or replace them. Other engine switches are not covered: a test that flips one
// restores it itself.
class Consoles : public ::testing::Test {
protected:
    // Null until the first SetUp has started the program; that is how later tests know not to
    // start it again.
    static inline CGameManager* manager = nullptr;
    static inline std::string root;
    static inline zSTRING savedCommandLine;

    // In the first test's SetUp: the scratch directory is named after the running test, which
    // keeps the processes that ctest runs side by side apart.
    static void StartProgram() {
        root = testsupport::ScratchDir("program-consoles");
        testsupport::CopyInstallation(testsupport::Source("demo"), root);
        // Must come before the start-up, so that the program finds its files in the copy and the
        // exported heroes land there, not in the source tree.
        zFILE::SetRootDirectory(zSTRING(root.c_str()));
        savedCommandLine = sysCommandLine;
        // Replaced before zProgram_StartUp runs, since the program takes its start options from
        // here; TearDownTestSuite puts the old line back.
        sysCommandLine = "-zres:1024,768,32 -ZNOFASTEXIT -NOMENU -3D:DEMO_LEVEL.YRV -OUTDOOR";
        manager = zProgram_StartUp();
    }
    static void TearDownTestSuite() {
        // The program goes down while its command line and root directory are still the ones it
        // was started with.
        zProgram_ShutDown(manager);
        manager = nullptr;
        sysCommandLine = savedCommandLine;
        zFILE::FlushDirectoryCache();
    }

    void SetUp() override {
        // The first test to run pays for the start, whichever it is, so each test can also be run
        // alone with a filter.
        if (!manager) StartProgram();
        ASSERT_NE(manager, nullptr);
        ASSERT_NE(ogame, nullptr);
        world = ogame->GetGameWorld();
        ASSERT_NE(world, nullptr);
        // The commands work on the console's world, so it has to be the one the tests fill.
        ASSERT_EQ(zcon.GetWorld(), world);
        // Kept because the hero made next takes the player's place; PLAY CS, HERO EXPORT and the
        // typed phrases act on oCNpc::player.
        savedPlayer = oCNpc::player;
        hero = MakeNpc("PC_HERO", zVEC3(100, 0, 200));
        oCNpc::player = hero;
        // Stands in for the camera's own vob. It is not put into made, so TearDown removes and
        // releases it separately, after the camera has let go of it.
        camVob = new zCVob;
        camVob->SetVobName("TESTCAMERA");
        world->AddVob(camVob);
        savedCamera = zCCamera::activeCam;
        // The fixture's own camera steps in just when the program has none active, so connectedVob
        // can be set either way.
        if (!zCCamera::activeCam) zCCamera::activeCam = &camera;
        // Read after the fallback above, so it belongs to whichever camera is now active and
        // TearDown can give it back to the same one.
        savedCamVob = zCCamera::activeCam->connectedVob;
        zCCamera::activeCam->connectedVob = camVob;
    }
    void TearDown() override {
        // Goes first, while activeCam is still the camera that SetUp changed; after the next line
        // it may be null again.
        zCCamera::activeCam->connectedVob = savedCamVob;
        zCCamera::activeCam = savedCamera;
        // The vobs leave the world before the references are dropped. One that is already out,
        // such as a hero replaced by HERO IMPORT, has no home world and is skipped.
        for (zCVob* v : made)
            if (v->GetHomeWorld()) v->GetHomeWorld()->RemoveVob(v);
        for (zCVob* v : made)
            v->Release();
        made.clear();
        world->RemoveVob(camVob);
        camVob->Release();
        // Last, as a test may have left the player null or pointing at a character released above.
        oCNpc::player = savedPlayer;
    }

    // Creates a character from its script instance name and enters it in made, which passes its
    // reference to TearDown. A wrong instance name is recorded as a failure by EXPECT_NE, which
    // does not stop the test.
    oCNpc* MakeNpc(const char* instance, const zVEC3& at) {
        auto* npc = dynamic_cast<oCNpc*>(world->CreateVob(zVOB_TYPE_NSC, zSTRING(instance)));
        EXPECT_NE(npc, nullptr);
        npc->SetPositionWorld(at);
        world->AddVob(npc);
        made.push_back(npc);
        return npc;
    }
    // Takes over the caller's reference to a fresh vob: made holds it from here on and TearDown
    // releases it, so the caller must not. The name and place are set before the vob enters the
    // world.
    zCVob* MakeVob(zCVob* v, const char* name, const zVEC3& at) {
        v->SetVobName(name);
        v->SetPositionWorld(at);
        world->AddVob(v);
        made.push_back(v);
        return v;
    }
    // The line through the console as typed; its answer.
    zSTRING Type(const char* line) {
        zSTRING l(line);
        // The whole line is made upper case, file names included: \"hero export other.yrv\" asks
        // for OTHER.YRV. Tests that need the line unchanged, or the handled flag, call the groups'
        // functions directly.
        l.Upper();
        zcon.Evaluate(l);
        return zcon.GetLastResult();
    }
    // The save-game directory as a path of the host's file system, with a closing slash so that a
    // file name can be appended.
    static std::string SaveDir() {
        return zFILE::ToHostPath(zoptions->GetDirString(DIR_SAVEGAMES)).ToStdString() + "/";
    }

    oCWorld* world = nullptr;
    oCNpc* hero = nullptr;
    oCNpc* savedPlayer = nullptr;
    zCVob* camVob = nullptr;
    zCVob* savedCamVob = nullptr;
    zCCamera* savedCamera = nullptr;
    // Used as the active camera when the program has none; TearDown takes it out of activeCam
    // before it is destroyed with the fixture.
    zCCamera camera;
    // Each entry holds one reference that TearDown releases, so whatever is added here must bring
    // one along.
    std::vector<zCVob*> made;
};

// The lines of the log from the first one holding start, count of them.
std::vector<std::string> LinesFrom(const testsupport::LogCapture& log, const std::string& start, std::size_t count) {
    std::vector<std::string> out;
    for (const std::string& l : log.lines) {
        // The text is searched for only until the first hit; after that each line is taken as it
        // comes. Fewer than count lines come back when the log ends early, so callers check the
        // size.
        if (out.empty() && l.find(start) == std::string::npos) continue;
        out.push_back(l);
        if (out.size() == count) break;
    }
    return out;
}

// ---- registration and help ----

TEST_F(Consoles, HelpListsTheEngineAndGameCommandsInTheirOrder) {
    // The names are copied in the order of the console's own list, which is the order under test.
    std::vector<std::string> names;
    for (zCConDat* e = zcon.GetEntries().GetFirst(); e; e = e->next)
        names.push_back(e->name.ToStdString());
    // Looks for the first expected name and compares the stretch that starts there. Other commands
    // may stand before or after a group, but none between two of its names.
    const auto run = [&](const std::vector<std::string>& expected) {
        std::size_t i = 0;
        while (i < names.size() && names[i] != expected.front())
            ++i;
        // Also catches a group that is missing: i then equals names.size(), the sum is too large,
        // and the slice below is never taken past the end.
        ASSERT_LE(i + expected.size(), names.size()) << expected.front();
        EXPECT_EQ(std::vector<std::string>(names.begin() + static_cast<long>(i),
                                           names.begin() + static_cast<long>(i + expected.size())),
                  expected);
    };
    // Order matters beyond the listing, because a line is matched by what it contains: \"ZLIST
    // MESH\" has to come before the bare \"ZLIST\", which it contains too.
    run({"ZMARK",
         "ZWORLD STATUS",
         "ZWORLD ACTIVEVOBS",
         "ZWORLD VOBTREE",
         "ZWORLD VOBPROPS",
         "ZRMODE MAT",
         "ZRMODE WMAT",
         "ZRMODE FLAT",
         "ZRMODE WIRE",
         "ZTOGGLE LIGHTSTAT",
         "ZTOGGLE VOBBOX",
         "ZTOGGLE RENDERVOB",
         "ZTOGGLE MODELSKELETON",
         "ZTOGGLE SMOOTHROOTNODE",
         "ZTOGGLE TEXSTATS",
         "ZRNDSTAT",
         "ZRNDMODELIST",
         "ZVIDEORES",
         "ZLIST MAT",
         "ZLIST TEX",
         "ZLIST MESH",
         "ZLIST CLASSTREE",
         "ZMODEL PRINTTREE",
         "ZMOVECAMTOVOB",
         "ZSOUNDMAN DEBUG",
         "ZTRIGGER",
         "ZUNTRIGGER",
         "ZARCTEST",
         "ZOVERLAYMDS APPLY",
         "ZOVERLAYMDS REMOVE",
         "ZLIST",
         "ZTOGGLE SHOWZONES",
         "ZTOGGLE SHOWTRACERAY",
         "ZTOGGLE SHOWPORTALS",
         "ZTOGGLE SHOWHELPVERVISUALS",
         "ZTOGGLE PFXINFOS",
         "ZSTARTANI",
         "ZLIST VOBSWITHBIGBBOX",
         "ZLIST MESHESWITHLOTSOFMATERIALS",
         "ZTOGGLE RESMANSTATS",
         "ZPROGMESHLOD",
         "ZTOGGLE MARKPMESHMATERIALS",
         "ZTOGGLE PMESHSUBDIV",
         "ZTOGGLE SHOWMEM",
         "ZTOGGLE VOBMORPH",
         "ZTOGGLE MATMORPH",
         "ZTOGGLE TNL",
         "ZMEM DUMPHEAP BYTESPERLINE",
         "ZMEM DUMPHEAP BLOCKSPERLINE",
         "ZMEM CHECKHEAP",
         "ZSTARTRAIN",
         "ZSTARTSNOW",
         "ZSET VOBFARCLIPZSCALER",
         "ZSET LEVELFARCLIPZSCALER",
         "ZHIGHQUALITYRENDER",
         "ZTIMER MULTIPLIER",
         "ZTIMER REALTIME",
         "ZFOGZONE"});
    // The first of the game's two groups, the one answered by oPelso_EvalFunc.
    run({"SET CLIPPINGFACTOR", "LIST CS", "LIST CS STATES", "LIST CS PROPS", "LIST CS HISTORY", "SHOW CS",
         "PLAY CS", "PLAY VIDEO", "TOGGLE CS LIST", "TOGGLE CUTSCENES ENABLED", "HERO EXPORT", "HERO IMPORT"});
    // The second group, answered by oVardel_EvalFunc.
    run({"FIRSTPERSON", "GOTO CAMERA", "GOTO POS", "SPAWNMASS", "SPAWNMASS GIGA", "DEBUG DAMAGE", "REPARSE",
         "PLAY FX", "STOP FX"});
    // the unlisted ones stay unlisted
    for (const char* hidden : {"ZSET RELIGHTTIME", "ZTOGGLE FARFADE", "ZLIST TEX FULL", "ZMEM DUMPHEAP SORTBYTIME"})
        EXPECT_EQ(std::count(names.begin(), names.end(), hidden), 0) << hidden;

    // HELP writes them with their help texts
    testsupport::LogCapture log;
    // Evaluated after the capture is set up, so that the help lines land in log.
    zcon.Evaluate("HELP");
    const struct {
        const char* name;
        const char* help;
    } samples[] = {
        {"ZMARK", "marks outdoor occluder polys"},
        {"ZTOGGLE PFXINFOS", ""},
        {"ZFOGZONE", "inserts test fog-zones"},
        {"SET CLIPPINGFACTOR", "Setting the clipping-factor. Default is 1. Usually check 0.1 ... 2.0"},
        {"HERO IMPORT", "Imports your hero from the given file."},
        {"REPARSE", "reparses game scripts, warning: you have to know what you are doing (you are probably not)"},
        {"STOP FX", "stops the previously played fx"},
    };
    // The match includes the separator and the help text, so \"ZMARK\" cannot be satisfied by
    // another command's line; a command with no help still gets its line.
    for (const auto& s : samples)
        EXPECT_EQ(log.Count(std::string("U:CON: ") + s.name + "   : " + s.help), 1) << s.name;
}

// ---- the engine's commands ----

TEST_F(Consoles, EngineCommandsAnswerInTheirDispatchOrder) {
    // These three are program-wide and outlive the test, so they are saved here and put back at
    // the end.
    const zTRnd_PolyDrawMode savedMode = zrenderer->GetPolyDrawMode();
    const int savedTNL = zCRenderManager::s_useRendererTNL;
    const int savedSmooth = zCModel::s_bSmoothRootNode;
    // Fixed starting values make the replies predictable: from 0 the first ZTOGGLE TNL says \"tnl
    // on\", and from 1 the first ZTOGGLE SMOOTHROOTNODE says \"smoothing off\".
    zCRenderManager::s_useRendererTNL = 0;
    zCModel::s_bSmoothRootNode = 1;
    struct Case {
        const char* line;
        // The return value of zEngine_EvalFunc: 1 for a line it took, 0 for one it leaves to
        // others. A failed look-up such as \"no vob found\" still counts as taken.
        int handled;
        const char* reply;
    } const cases[] = {
        {"ZRMODE WIRE", 1, "ok"},
        {"ZTOGGLE TNL", 1, "tnl on"},
        {"ZTOGGLE TNL", 1, "tnl off"},
        {"ZTOGGLE SMOOTHROOTNODE", 1, "smoothing off"},
        {"ZTOGGLE SMOOTHROOTNODE", 1, "smoothing on"},
        {"ZMARK", 1, "marking occluder polys (outdoor)"},
        {"ZMOVECAMTOVOB NOSUCHVOB", 1, "no vob found"},
        {"ZWORLD VOBPROPS NOSUCHVOB", 1, "no vob found"},
        {"ZOVERLAYMDS APPLY NOSUCHVOB HUMANS_RELAXED.MDS", 1, "not found"},
        {"ZOVERLAYMDS REMOVE TESTCAMERA HUMANS_RELAXED.MDS", 1, "not found"},
        {"ZSTARTANI TESTCAMERA T_STAND", 1, "no animatable visual"},
        {"ZTIMER MULTIPLIER 0.5", 1, "ok"},
        {"ZLIST NOSUCHCLASS", 1, "ok"},
        {"NOTHING OF THE ENGINE", 0, ""},
        // contained anywhere in the line, the first in the order wins
        {"PLEASE ZRMODE FLAT NOW", 1, "ok"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // Fresh for each case, so the empty reply expected from an unknown line cannot be left
        // over from the case before.
        zSTRING reply;
        EXPECT_EQ(zEngine_EvalFunc(zSTRING(c.line), reply), c.handled);
        EXPECT_EQ(reply, c.reply);
    }
    // Left by the last case, whose ZRMODE FLAT sits in the middle of other words; it replaced the
    // wire mode of the first case. The timer factor below comes from ZTIMER MULTIPLIER 0.5.
    EXPECT_EQ(zrenderer->GetPolyDrawMode(), zRND_DRAW_FLAT);
    EXPECT_FLOAT_EQ(ztimer.factorMotion, 0.5f);
    zSTRING reply;
    zEngine_EvalFunc("ZTIMER REALTIME", reply);
    EXPECT_FLOAT_EQ(ztimer.factorMotion, 1.0f);
    // ZRMODE MAT runs last on purpose: the check without a world relies on the material mode being
    // set.
    for (const auto& [line, mode] : {std::pair{"ZRMODE WMAT", zRND_DRAW_MATERIAL_WIRE}, std::pair{"ZRMODE MAT", zRND_DRAW_MATERIAL}}) {
        zEngine_EvalFunc(zSTRING(line), reply);
        EXPECT_EQ(zrenderer->GetPolyDrawMode(), mode) << line;
    }
    // without a world nothing runs
    zcon.SetWorld(nullptr);
    // The refused line names a different mode from the current one, so an unchanged mode shows
    // that the command did not run.
    EXPECT_EQ(zEngine_EvalFunc("ZRMODE WIRE", reply), 0);
    EXPECT_EQ(reply, "ERROR: no zCWorld registered to zcon !");
    EXPECT_EQ(zrenderer->GetPolyDrawMode(), zRND_DRAW_MATERIAL);
    // Needed by the tests that follow: SetUp asserts that the console holds the game's world.
    zcon.SetWorld(world);
    zrenderer->SetPolyDrawMode(savedMode);
    zCRenderManager::s_useRendererTNL = savedTNL;
    zCModel::s_bSmoothRootNode = savedSmooth;
}

TEST_F(Consoles, EngineSwitchesFlipTheClassesOwn) {
    // The tree's own copy of the light setting, which the table checks like the plain switches;
    // the world's mode is checked with it at the end.
    int* const lightmapped = &world->GetBspTree().lightmapped;
    struct Case {
        const char* line;
        int* value;
    } const cases[] = {
        {"ZTOGGLE SHOWZONES", &world->showZones},
        {"ZTOGGLE SHOWTRACERAY", &world->showTraceRay},
        {"ZTOGGLE VOBBOX", &world->GetBspTree().showVobBoxes},
        {"ZTOGGLE RENDERVOB", &zCVob::s_renderVobs},
        {"ZTOGGLE MODELSKELETON", &zCModel::s_drawSkeleton},
        {"ZTOGGLE MARKPMESHMATERIALS", &zCProgMeshProto::s_markMeshMaterials},
        {"ZTOGGLE PMESHSUBDIV", &zCProgMeshProto::s_autoSubdivEnabled},
        {"ZTOGGLE FARFADE", &zCWorld::s_bFadeOutFarVerts},
        {"ZTOGGLE TEXSTATS", &world->showTextureStats},
        {"ZTOGGLE MATMORPH", &zCWorld::s_bWaveAnisEnabled},
        {"ZTOGGLE SHOWPORTALS", &zCBspTree::s_showPortals},
        {"ZTOGGLE LIGHTSTAT", lightmapped},
    };
    // Each switch is sent twice, which proves that it flips both ways and also leaves the engine
    // as it was found. That second check expects a starting value of 0 or 1.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const int before = *c.value;
        EXPECT_EQ(Type(c.line), "ok");
        EXPECT_EQ(*c.value, before ? 0 : 1);
        Type(c.line);
        EXPECT_EQ(*c.value, before);
    }
    // the light display: the world's mode and the tree's copy go together
    world->levelLightmapped = 1;
    Type("ZTOGGLE LIGHTSTAT");
    // From mode 1 the command switches the light display off in both places.
    EXPECT_EQ(world->levelLightmapped, 0);
    EXPECT_EQ(*lightmapped, 0);
    // Mode 2 is not kept: the tree's copy is 0 from the step before, and the command leaves the
    // copy and the world's mode at 1.
    world->levelLightmapped = 2;
    Type("ZTOGGLE LIGHTSTAT");
    EXPECT_EQ(world->levelLightmapped, 1);
    EXPECT_EQ(*lightmapped, 1);
}

TEST_F(Consoles, VobsAreFoundByIdOrByNameAndTriggeredFromTheCamera) {
    // Named \"0\" for the last check here, where the text is a number but must still be taken as a
    // name.
    zCVob* numbered = MakeVob(new zCVob, "0", zVEC3(5, 6, 7));
    zCVob* named = MakeVob(new zCVob, "FARPOST", zVEC3(-50, 10, 900));
    // A known place away from FARPOST, so that the first command has to move the camera to pass.
    camVob->SetPositionWorld(zVEC3(0, 0, 0));
    EXPECT_EQ(Type("ZMOVECAMTOVOB FARPOST"), "ok");
    EXPECT_EQ(camVob->GetPositionWorld(), named->GetPositionWorld());
    // a number is an ID (every vob reports 1: the first of the tree)
    zCVob* first = world->SearchVobByID(1);
    // Stops here if the tree holds no such vob, since the comparison below reads its position.
    ASSERT_NE(first, nullptr);
    Type("ZMOVECAMTOVOB 1");
    EXPECT_EQ(camVob->GetPositionWorld(), first->GetPositionWorld());
    // "0" is no ID: it is a name
    Type("ZMOVECAMTOVOB 0");
    EXPECT_EQ(camVob->GetPositionWorld(), numbered->GetPositionWorld());

    // two dynamic lights of one name: TIMEDEMO in the name keeps the trigger off them
    auto* a = new zCVobLight;
    auto* b = new zCVobLight;
    // Both lights start with range 500 and not static. An untrigger takes the range to 0, so the
    // range tells which message arrived.
    for (zCVobLight* l : {a, b}) {
        l->SetIsStatic(0);
        l->SetRange(500);
        MakeVob(l, "TIMEDEMO_LAMP", zVEC3(0, 100, 0));
    }
    Type("ZUNTRIGGER TIMEDEMO_LAMP");
    for (zCVobLight* l : {a, b}) {
        // The commands only queue a message with the vob's event manager; processing the list here
        // delivers it without waiting for a frame.
        l->GetEM()->ProcessMessageList();
        EXPECT_FLOAT_EQ(l->GetRange(), 0.0f);
    }
    Type("ZTRIGGER TIMEDEMO_LAMP");
    for (zCVobLight* l : {a, b}) {
        l->GetEM()->ProcessMessageList();
        // A delivered trigger would have brought the range back to 500, as it does for LAMP below.
        EXPECT_FLOAT_EQ(l->GetRange(), 0.0f) << "not triggered";
    }
    // The counter-check with an ordinary name: the range goes from 500 to 0 and back to 500, so it
    // is the name that held the trigger back above.
    auto* lamp = new zCVobLight;
    lamp->SetIsStatic(0);
    lamp->SetRange(500);
    MakeVob(lamp, "LAMP", zVEC3(0, 100, 0));
    Type("ZUNTRIGGER LAMP");
    lamp->GetEM()->ProcessMessageList();
    EXPECT_FLOAT_EQ(lamp->GetRange(), 0.0f);
    Type("ZTRIGGER LAMP");
    lamp->GetEM()->ProcessMessageList();
    EXPECT_FLOAT_EQ(lamp->GetRange(), 500.0f);
    // no camera: a defined answer, nothing sent
    zCCamera::activeCam->connectedVob = nullptr;
    EXPECT_EQ(Type("ZUNTRIGGER LAMP"), "no active camera");
    lamp->GetEM()->ProcessMessageList();
    // Had the untrigger been sent, the range would be 0.
    EXPECT_FLOAT_EQ(lamp->GetRange(), 500.0f);
    zCCamera::activeCam->connectedVob = camVob;
}

TEST_F(Consoles, FogZonesGoInOncePerRun) {
    // Counts fog zones together with the classes derived from them, so the default zones are
    // included.
    const auto zones = [&] {
        zCArray<zCVob*> list;
        world->SearchVobListByBaseClass(&zCZoneZFog::classDef, list);
        return list.GetNum();
    };
    const int before = zones();
    zSTRING reply;
    // The insertion works once per process, so no other test in this binary may send ZFOGZONE: the
    // count here would then not rise.
    EXPECT_EQ(zEngine_EvalFunc("ZFOGZONE", reply), 1);
    EXPECT_EQ(zones(), before + 3);
    zCArray<zCVob*> fallbacks;
    world->SearchVobListByClass(&zCZoneZFogDefault::classDef, fallbacks);
    ASSERT_GE(fallbacks.GetNum(), 1);
    // Takes the last default zone of the list as the new one; the world may have had one before.
    EXPECT_FLOAT_EQ(static_cast<zCZoneZFog*>(fallbacks[fallbacks.GetNum() - 1])->fogRangeCenter, 50000.0f);
    // The second call is not taken (0), though it still answers \"ok\", and the zone count stays
    // at three more than before.
    EXPECT_EQ(zEngine_EvalFunc("ZFOGZONE", reply), 0);
    EXPECT_EQ(reply, "ok");
    EXPECT_EQ(zones(), before + 3);
}

TEST_F(Consoles, ListingsWriteTheirLinesToTheLog) {
    // a big dynamic light and a big plain vob; zones and small vobs are left out
    auto* big = MakeVob(new zCVob, "BIGBOX", zVEC3(1, 2.5f, 3));
    zTBBox3D box{};
    // 6000 units wide along one axis and 10 along the other two; one long side is enough for the
    // listing.
    box.mins = zVEC3(-3000, 0, 0);
    box.maxs = zVEC3(3000, 10, 10);
    big->SetBBox3DWorld(box);
    auto* lamp = new zCVobLight;
    lamp->SetIsStatic(0);
    MakeVob(lamp, "BIGLAMP", zVEC3(0, 0, 0));
    // Set after the light has been placed, and the listing must show this value.
    lamp->SetRange(6000);
    lamp->lightData.canMove = 1;
    testsupport::LogCapture log;
    zerr.SetFilterLevel(10);
    Type("ZLIST VOBSWITHBIGBBOX");
    // The five lines of one entry follow each other directly. The size is checked first because
    // the loop below compares only as many lines as were found.
    EXPECT_EQ(LinesFrom(log, "D: Name: BIGBOX", 5).size(), 5u);
    const std::vector<std::string> lines = LinesFrom(log, "D: Name: BIGBOX", 5);
    const char* expected[] = {"D: Name: BIGBOX, class: zCVob", "D: objname: BIGBOX", "D:   visual: -none-",
                              "D:   bbox  : ", "D:   pos: X: 1 Y: 2.5 Z: 3"};
    for (std::size_t i = 0; i < lines.size(); ++i)
        EXPECT_NE(lines[i].find(expected[i]), std::string::npos) << lines[i];
    EXPECT_EQ(log.Count("D:   lightRange : 6000"), 1);
    EXPECT_EQ(log.Count("D:   canMove:1"), 1);
    EXPECT_EQ(log.Count("D: ***********"), 2);

    // Emptied before each new command, so that the counts below see that command's lines alone.
    log.lines.clear();
    Type("ZRNDSTAT");
    const std::vector<std::string> stats = LinesFrom(log, "D: *** zCRenderer Statistics ***", 3);
    ASSERT_EQ(stats.size(), 3u);
    EXPECT_NE(stats[1].find("D: texture memory fetched   : "), std::string::npos);
    EXPECT_NE(stats[2].find("D: texture memory used      : "), std::string::npos);

    log.lines.clear();
    Type("ZLIST MESHESWITHLOTSOFMATERIALS 2");
    // The listing groups meshes by their number of materials and writes a line for each number
    // from 0 to 7.
    for (int k = 0; k < 8; ++k)
        EXPECT_EQ(log.Count("D: numMat: " + std::to_string(k) + ", numMeshes: "), 1) << k;
    EXPECT_EQ(log.Count("D: avgMatsPerMesh: "), 1);

    log.lines.clear();
    Type("ZLIST MESH");
    EXPECT_EQ(log.Count("D: *** enumerating zCMesh ***"), 1);
    // The line also contains the general ZLIST command, which would list a class named MESH; the
    // absence of its heading shows that the longer command won.
    EXPECT_EQ(log.Count("Enumerating MESH"), 0) << "not the class listing";

    log.lines.clear();
    Type("ZLIST TEX");
    EXPECT_EQ(log.Count("D: numLiving objects: "), 1);
    // The log is not emptied before the next command, so the count going from 0 to 1 ties the
    // memory line to FULL.
    EXPECT_EQ(log.Count("D: mem total: "), 0);
    Type("ZLIST TEX FULL");
    EXPECT_EQ(log.Count("D: mem total: "), 1);

    log.lines.clear();
    EXPECT_EQ(Type("ZWORLD VOBPROPS BIGBOX"), "ok");
    EXPECT_GE(log.Count("D: "), 3);
    EXPECT_GE(log.Count("BIGBOX"), 1);
}

// ---- the game's groups ----

struct FakeSky : zCSkyControler_Indoor {
    // Keeps each value in passed and applies nothing, so the test can read what the command made
    // of its argument.
    void SetFarZScalability(float f) override { passed.push_back(f); }
    std::vector<float> passed;
};

TEST_F(Consoles, ClippingFactorIsClampedAndLeftToLaterFunctions) {
    auto* sky = new FakeSky;
    sky->AddRef();
    zCSkyControler* savedIndoor = world->GetSkyControlerIndoor();
    zCSkyControler* savedOutdoor = world->GetSkyControlerOutdoor();
    // The old controllers get a reference of their own before they are replaced, so that they are
    // still alive when they are put back.
    if (savedIndoor) savedIndoor->AddRef();
    if (savedOutdoor) savedOutdoor->AddRef();
    // One object serves as both the indoor and the outdoor controller, hence the extra references.
    // The test lets go of its own only after reading passed.
    sky->AddRef();
    world->SetSkyControlerIndoor(sky);
    world->SetSkyControlerOutdoor(sky);
    zSTRING reply;
    // A return of 0 with the reply \"ok\" means that the factor has been set but the line is still
    // offered to the functions after this one.
    EXPECT_EQ(oPelso_EvalFunc("SET CLIPPINGFACTOR 20", reply), 0);
    EXPECT_EQ(reply, "ok");
    EXPECT_EQ(oPelso_EvalFunc("SET CLIPPINGFACTOR", reply), 0);
    EXPECT_EQ(oPelso_EvalFunc("SET CLIPPINGFACTOR 0.5", reply), 0);
    // One value for each command, though the fake fills both places: 20 is cut to the upper limit
    // 10, a missing number ends at the lower limit 0.05, and 0.5 passes unchanged.
    EXPECT_EQ(sky->passed, (std::vector<float>{10.0f, 0.05f, 0.5f}));
    world->SetSkyControlerIndoor(savedIndoor);
    world->SetSkyControlerOutdoor(savedOutdoor);
    sky->Release();
}

TEST_F(Consoles, CutsceneCommandsAnswerAndReachThePlayer) {
    // The world and the game hand out general types; the tests need the members of the concrete
    // player and manager.
    auto* player = dynamic_cast<zCCSPlayer*>(world->GetCutscenePlayer());
    auto* man = dynamic_cast<zCCSManager*>(ogame->GetCutsceneManager());
    ASSERT_NE(player, nullptr);
    ASSERT_NE(man, nullptr);
    const int savedDisabled = zCCSCutsceneContext::playDisabled;
    // Playing is switched on first, so that the first TOGGLE CUTSCENES ENABLED below has to
    // disable it.
    zCCSCutsceneContext::DisablePlayCutscenes(0);
    testsupport::LogCapture log;
    zerr.SetFilterLevel(10);
    const int debugShown = player->debugInfoOn;

    EXPECT_EQ(Type("LIST CS STATES"), "toggled cutscene-debuginfos");
    EXPECT_EQ(log.Count("B: CS: LIST OF CUTSCENES (STATES)"), 1);
    EXPECT_EQ(Type("TOGGLE CS LIST"), "toggled cutscene-debuginfos");
    // Two commands gave the same answer, yet the display has flipped once: LIST CS STATES only
    // lists, and TOGGLE CS LIST does the switching.
    EXPECT_EQ(player->debugInfoOn, debugShown ? 0 : 1);
    EXPECT_EQ(Type("TOGGLE CUTSCENES ENABLED"), "Cutscene-System disabled ");
    EXPECT_EQ(zCCSCutsceneContext::playDisabled, 1);
    EXPECT_EQ(log.Count("B: CS: Stopping all Cutscene "), 1);
    EXPECT_EQ(Type("TOGGLE CUTSCENES ENABLED"), "Cutscene-System enabled");
    EXPECT_EQ(zCCSCutsceneContext::playDisabled, 0);
    EXPECT_EQ(log.Count("B: CS: Stopping all Cutscene "), 1) << "enabling stops nothing";
    // Flips the display back to what it was before the test.
    player->ToggleDebugInfo();

    // without the pool the cutscene was never played; the lines in the log
    EXPECT_EQ(Type("SHOW CS INTRO.CS"), "ok");
    EXPECT_EQ(log.Count("B: CS: Informations about cutscene \"INTRO.CS\""), 1);
    EXPECT_EQ(log.Count("B: CS: CSPool: It wasn't played yet."), 1);
    // a pool entry played three times, and a context of the name that the player holds asleep
    auto* ctx = new zCCSCutsceneContext(zSTRING("INTRO.CS"));
    man->InitiateCSwithContext(ctx);
    zSTRING name = "INTRO.CS";
    for (int i = 0; i < 3; ++i)
        man->PoolCountStart(name);
    // Inserted without being started, which is why the player reports it as sleeping.
    player->InsertCutscene(ctx);
    Type("SHOW CS INTRO.CS");
    EXPECT_EQ(log.Count("B: CS: CSPool: Has been started."), 1);
    EXPECT_EQ(log.Count("B: CS: CSPool: Has been played 3 times"), 1);
    EXPECT_EQ(log.Count("B: CS: CSPlayer: Cutscenes is sleeping."), 1);
    // The player has to let go of the context before the test drops its reference.
    player->RemoveCutscene(ctx);
    ctx->Release();

    // PLAY CS sends the conversation message to the hero without a focus
    hero->SetObjectName("HERO_FOR_CS");
    zCEventManager* em = hero->GetEM();
    // Messages are appended, so the number waiting now is also the index of the one that PLAY CS
    // adds.
    const int queued = em->GetNumMessages();
    EXPECT_EQ(Type("PLAY CS TESTSCENE"), "Started playing cutscene for npc \"HERO_FOR_CS\"");
    ASSERT_EQ(em->GetNumMessages(), queued + 1);
    auto* msg = dynamic_cast<oCMsgConversation*>(em->GetEventMessage(queued));
    ASSERT_NE(msg, nullptr);
    EXPECT_EQ(msg->subType, oCMsgConversation::EV_CUTSCENE);
    EXPECT_EQ(msg->name, "TESTSCENE");
    EXPECT_EQ(msg->text, "HERO_FOR_CS");
    // Throws the message away unplayed, so that no conversation starts from it later.
    em->Clear();
    oCNpc::player = nullptr;
    zSTRING reply;
    // Without a player there is nobody to send the message to, and the line is left unhandled.
    // TearDown puts the program's player back.
    EXPECT_EQ(oPelso_EvalFunc("PLAY CS TESTSCENE", reply), 0);
    zCCSCutsceneContext::DisablePlayCutscenes(savedDisabled);
}

TEST_F(Consoles, TheHeroGoesOutAndComesBackInsideTheSaveGameDirectory) {
    const std::string dir = SaveDir();
    fs::create_directories(dir);
    // An unusual value that marks this hero, so that the character read back can be recognised as
    // the exported one.
    hero->attribute[NPC_ATR_STRENGTH] = 77;
    EXPECT_EQ(Type("HERO EXPORT"),
              "Exported your hero to file \"" + zoptions->GetDirString(DIR_SAVEGAMES) + "hero_export.yrv\".");
    // The name used when the command is given none.
    EXPECT_TRUE(fs::exists(dir + "hero_export.yrv"));
    Type("HERO EXPORT TEST");
    // A name without an extension gets \".yrv\" added.
    EXPECT_TRUE(fs::exists(dir + "TEST.yrv"));
    Type("hero export other.yrv");
    // A name that already ends in the extension is kept as it is, in the upper case that Type
    // gives it.
    EXPECT_TRUE(fs::exists(dir + "OTHER.YRV"));
    EXPECT_FALSE(fs::exists(dir + "OTHER.YRV.yrv"));
    // The name of the temporary file; after a finished export it must be gone.
    EXPECT_FALSE(fs::exists(dir + "TEST.yrv.tmp~"));

    // names that would leave the directory are refused, nothing written
    for (const char* name : {"../ESCAPED", "SUB/FILE", "..\\ESCAPED", "C:FILE", ".."}) {
        SCOPED_TRACE(name);
        zSTRING reply;
        // Taken (1) although refused: the refusal is the answer, and no later function gets to see
        // the line.
        EXPECT_EQ(oPelso_EvalFunc(zSTRING("HERO EXPORT ") + name, reply), 1);
        EXPECT_TRUE(reply.Contains("is no file name of the save-game directory")) << reply.ToStdString();
        EXPECT_EQ(oPelso_EvalFunc(zSTRING("HERO IMPORT ") + name, reply), 1);
        EXPECT_TRUE(reply.Contains("is no file name of the save-game directory")) << reply.ToStdString();
    }
    // SaveDir ends with a slash, so the first parent_path only drops that and the second goes up
    // one directory, to where \"../ESCAPED\" would have landed.
    EXPECT_FALSE(fs::exists(fs::path(dir).parent_path().parent_path() / "ESCAPED.yrv"));

    // the import replaces the hero at his place
    hero->SetPositionWorld(zVEC3(300, 0, -40));
    // The file was written with the hero elsewhere, at (100, 0, 200). Landing here proves that the
    // import uses the present hero's place and not the saved one.
    const zVEC3 place = hero->GetPositionWorld();
    EXPECT_EQ(Type("HERO IMPORT TEST"), "Imported your hero from file \"" +
                                            zoptions->GetDirString(DIR_SAVEGAMES) + "TEST.yrv\".");
    oCNpc* imported = oCNpc::player;
    ASSERT_NE(imported, nullptr);
    // The import makes a new character. The old one is still held by made, so reading its home
    // world below is valid.
    EXPECT_NE(imported, hero);
    EXPECT_EQ(imported->attribute[NPC_ATR_STRENGTH], 77);
    EXPECT_EQ(imported->GetHomeWorld(), world);
    EXPECT_EQ(hero->GetHomeWorld(), nullptr);
    EXPECT_LT((imported->GetPositionWorld() - place).Length(), 1.0f);
    // TearDown releases each entry of made once; this reference is the one it gives back, leaving
    // the program's own alone.
    imported->AddRef();
    made.push_back(imported);

    // a missing file, a damaged one, and one that holds no character
    EXPECT_EQ(Type("HERO IMPORT NOSUCH"), "\"" + zoptions->GetDirString(DIR_SAVEGAMES) + "NOSUCH.yrv\" does not exist.");
    {
        // The temporary stream closes at the end of the statement, so the file is complete before
        // the import reads it.
        std::ofstream(dir + "BROKEN.yrv") << "Yorvan Archive\nver 1\nnothing else";
    }
    EXPECT_TRUE(Type("HERO IMPORT BROKEN").Contains("is damaged"));
    // A failed import must leave the present hero as the player.
    EXPECT_EQ(oCNpc::player, imported);
    {
        // Builds a sound archive in memory whose one object is a plain vob, to reach the case
        // where reading succeeds but yields no character.
        zCArchiver* arc = zarcFactory.CreateArchiverWrite(zARC_MODE_ASCII, 1, 0);
        auto* plain = new zCVob;
        arc->WriteObject(plain);
        zSTRING text;
        // The text is taken out before Close, while the archiver still has its buffer.
        arc->GetBufferString(text);
        arc->Close();
        arc->Release();
        plain->Release();
        std::ofstream(dir + "PLAIN.yrv", std::ios::binary) << text.ToStdString();
    }
    // The answer is \"ok\" even so; it is the unchanged player below that shows nothing was
    // imported.
    EXPECT_EQ(Type("HERO IMPORT PLAIN"), "ok");
    EXPECT_EQ(oCNpc::player, imported);
}

TEST_F(Consoles, SecondGroupHandlesItsLinesAndLeavesTheRest) {
    const int savedDebug = oCNpc::isEnabledDamageDebug;
    zSTRING reply;
    struct Case {
        const char* line;
        int handled;
    } const cases[] = {
        {"debug damage 1", 1}, {"DEBUG DAMAGE 0", 1}, {"DEBUG DAMAGE 2", 0}, {"STOP FX", 1},
        {"GOTO NOWHERE", 0},   {"SOMETHING ELSE", 0},
    };
    // Called directly, without the upper case that Type adds, so \"debug damage 1\" shows that the
    // function itself ignores case. A value other than 0 or 1 and an unknown GOTO target are left
    // unhandled.
    for (const Case& c : cases)
        EXPECT_EQ(oVardel_EvalFunc(zSTRING(c.line), reply), c.handled) << c.line;
    oVardel_EvalFunc("DEBUG DAMAGE 1", reply);
    EXPECT_EQ(oCNpc::isEnabledDamageDebug, 1);
    oVardel_EvalFunc("DEBUG DAMAGE 0", reply);
    EXPECT_EQ(oCNpc::isEnabledDamageDebug, 0);
    oCNpc::isEnabledDamageDebug = savedDebug;

    // the first-person switch flips between locked and free camera changes
    const int savedChanges = zCAICamera::bCamChanges;
    // Set to a known value so that two calls go from 1 to 0 and back to 1.
    zCAICamera::bCamChanges = 1;
    EXPECT_EQ(oVardel_EvalFunc("FIRSTPERSON", reply), 1);
    EXPECT_EQ(zCAICamera::bCamChanges, 0);
    oVardel_EvalFunc("FIRSTPERSON", reply);
    EXPECT_EQ(zCAICamera::bCamChanges, 1);
    zCAICamera::bCamChanges = savedChanges;

    // beaming: to a position, and one unit ahead of the camera; the collision flags come back
    hero->SetCollDetStat(1);
    // Both collision flags are switched on first, as the checks after the move are about their
    // being on again afterwards.
    hero->SetCollDetDyn(1);
    EXPECT_EQ(oVardel_EvalFunc("GOTO POS 150 20 -75.5", reply), 1);
    EXPECT_LT((hero->GetPositionWorld() - zVEC3(150, 20, -75.5f)).Length(), 0.01f);
    EXPECT_EQ(hero->GetCollDetStat(), 1);
    EXPECT_EQ(hero->GetCollDetDyn(), 1);
    // An identity matrix with only a translation leaves the camera unturned, and the hero must
    // land at (500, 40, 60) plus the camera's forward direction.
    zMAT4 m = zMAT4::s_identity;
    m.SetTranslation(zVEC3(500, 40, 60));
    camVob->SetTrafoObjToWorld(m);
    oVardel_EvalFunc("GOTO CAMERA", reply);
    EXPECT_LT((hero->GetPositionWorld() - (zVEC3(500, 40, 60) + camVob->GetAtVectorWorld())).Length(), 0.01f);

    // the demo has none of the monsters: each kind is reported once
    testsupport::LogCapture log;
    // The command counts as handled even though no character could be made.
    EXPECT_EQ(oVardel_EvalFunc("SPAWNMASS", reply), 1);
    EXPECT_EQ(log.Count("C: Wld_SpawnNpcRange(): Monster Instance not found"), 6);
}

// ---- the status screen's phrases ----

// The phrases of the hidden modes; the program keeps only what they reduce to.
const struct {
    const char* phrase;
    // A label used to group phrases in the comparison below: GOLDRAIN and COINFLOOD share
    // \"coins\" and so are not required to differ.
    const char* mode;
} kPhrases[] = {
    {"ALLAGAIN", "reset"},
    {"WHOAREYOU", "statistics"},
    {"MENDME", "heal"},
    {"TRADEPLACE", "take control"},
    {"TICKTOCK", "time display"},
    {"FRAMECOUNT", "frame info"},
    {"NEXTFACE", "next character"},
    {"GOLDRAIN", "coins"},
    {"COINFLOOD", "coins"},
    {"HONEYFLOW", "slow focus"},
    {"QUICKFOOT", "fast focus"},
    {"LEANYEAR", "thin"},
    {"PLUMPUDDING", "fat"},
    {"PAPERFOLK", "flat"},
    {"TALLTALE", "giants"},
    {"TINYFOLK", "dwarfs"},
    {"DEEPWATER", "slow motion"},
    {"WILDWIND", "fast motion"},
    {"WIREFRAME", "draw mode 3"},
    {"FLATLAND", "draw mode 2"},
    {"TINKERTIME", "test mode"},
    {"UNTOUCHED", "god mode"},
    {"DRYWEATHER", "rain"},
    {"HOWLONG", "play time"},
    {"REELONE", "video 1"},
    {"REELTWO", "video 2"},
    {"REELTHREE", "video 3"},
    {"REELFOUR", "video 4"},
    {"THUNDERCLAP", "strike"},
};

// Tests the reduction alone, with no fixture and so no started program. Two modes whose phrases
// reduced to the same number could not be told apart, so a phrase added to the table is checked
// against those of the other modes here.
TEST(ResultString, PhrasesOfDifferentModesNeverMeetAndCaseDoesNotMatter) {
    for (const auto& a : kPhrases)
        for (const auto& b : kPhrases)
            if (std::string(a.mode) != b.mode) {
                EXPECT_NE(oReduceResultString(a.phrase), oReduceResultString(b.phrase)) << a.phrase << " " << b.phrase;
            }
    EXPECT_EQ(oReduceResultString("tinkertime"), oReduceResultString("TINKERTIME"));
    EXPECT_EQ(oReduceResultString(""), 0);
    // the first character stands at position 0 and so adds nothing
    EXPECT_EQ(oReduceResultString("ABC"), oReduceResultString("XBC"));
    // Worked out by hand: 'A' at position 0 adds nothing, and 'B', code 66, at position 1 adds 66
    // * 7919 = 522654.
    EXPECT_EQ(oReduceResultString("AB"), 66 * 7919);
}

TEST_F(Consoles, EachModeFiresOnItsPhraseAndOnNothingElse) {
    // A second character beside the hero, for the modes that change the others or the one in
    // focus.
    oCNpc* other = MakeNpc("PC_HERO", zVEC3(400, 0, 200));
    zCModel* otherModel = other->GetModel();
    ASSERT_NE(otherModel, nullptr);
    const int savedTest = ogame->testMode;
    const int savedGod = oCNpc::godmode;
    // Both modes start switched off, so that the first phrase for each has to switch it on.
    Game_ToggleTestMode(0);
    oCNpc::godmode = 0;

    // texts that are no phrase change nothing
    for (const char* text : {"", "HELLO", "TINKERTIMEX", "TIMETINKER"}) {
        // \"TINKERTIMEX\" is a phrase with one letter too many, and \"TIMETINKER\" has the same
        // letters in another order, so both length and position must count.
        HandleResultString(text);
        EXPECT_EQ(ogame->testMode, 0) << text;
        EXPECT_FLOAT_EQ(ztimer.factorMotion, 1.0f) << text;
    }
    HandleResultString("tinkertime");
    EXPECT_EQ(ogame->testMode, 1);
    // The global copy has to follow the game's own flag.
    EXPECT_EQ(game_testmode, 1);
    HandleResultString("UNTOUCHED");
    EXPECT_EQ(oCNpc::godmode, 1);
    HandleResultString("UNTOUCHED");
    EXPECT_EQ(oCNpc::godmode, 0) << "twice leaves it as it was";
    // The two speeds replace each other and do not multiply: 0.4 first, then 3 and not 1.2.
    HandleResultString("DEEPWATER");
    EXPECT_FLOAT_EQ(ztimer.factorMotion, 0.4f);
    HandleResultString("WILDWIND");
    EXPECT_FLOAT_EQ(ztimer.factorMotion, 3.0f);
    HandleResultString("WIREFRAME");
    EXPECT_EQ(zrenderer->GetPolyDrawMode(), zRND_DRAW_WIRE);
    HandleResultString("FLATLAND");
    EXPECT_EQ(zrenderer->GetPolyDrawMode(), zRND_DRAW_FLAT);
    // The starting state is not known here, so the check is for a flip and not for a fixed value.
    const int showTime = ogame->showTime;
    HandleResultString("TICKTOCK");
    EXPECT_EQ(ogame->showTime, showTime ? 0 : 1);
    const int showFrame = ogame->showFrameInfo;
    HandleResultString("FRAMECOUNT");
    EXPECT_EQ(ogame->showFrameInfo, showFrame ? 0 : 1);
    // Values well below their maximum, and different maxima, so that healing has to fill each
    // attribute from its own: 1 to 40 and 0 to 9.
    hero->attribute[NPC_ATR_HITPOINTS] = 1;
    hero->attribute[NPC_ATR_HITPOINTSMAX] = 40;
    hero->attribute[NPC_ATR_MANA] = 0;
    hero->attribute[NPC_ATR_MANAMAX] = 9;
    HandleResultString("MENDME");
    EXPECT_EQ(hero->attribute[NPC_ATR_HITPOINTS], 40);
    EXPECT_EQ(hero->attribute[NPC_ATR_MANA], 9);
    // the demo's scripts have no "ITMI_COIN": both coin phrases give their currency
    ASSERT_LT(parser.GetIndex(zSTRING("ITMI_COIN")), 0);
    // The index by which the inventory counts this item; a negative one would mean that the
    // scripts do not know it.
    const int gold = parser.GetIndex(zSTRING("ITMI_GOLD"));
    ASSERT_GE(gold, 0);
    const int goldBefore = hero->inventory.GetAmount(gold);
    HandleResultString("GOLDRAIN");
    EXPECT_EQ(hero->inventory.GetAmount(gold), goldBefore + 1000);
    HandleResultString("COINFLOOD");
    // The second phrase adds another 1000 on top of the first.
    EXPECT_EQ(hero->inventory.GetAmount(gold), goldBefore + 2000);
    // the others change shape, the hero does not
    const float heroFat = hero->GetModel()->fatness;
    // Fatness is set and not added up: 6 and then -6, where adding would end at 0.
    HandleResultString("PLUMPUDDING");
    EXPECT_FLOAT_EQ(otherModel->fatness, 6.0f);
    HandleResultString("LEANYEAR");
    EXPECT_FLOAT_EQ(otherModel->fatness, -6.0f);
    EXPECT_FLOAT_EQ(hero->GetModel()->fatness, heroFat);
    // Each scale replaces the one before: after 5 on each axis the next phrase gives 0.2, 1.3 and
    // 1.3, not multiples of 5.
    HandleResultString("TALLTALE");
    EXPECT_EQ(otherModel->modelScale, zVEC3(5, 5, 5));
    HandleResultString("PAPERFOLK");
    EXPECT_EQ(otherModel->modelScale, zVEC3(0.2f, 1.3f, 1.3f));
    HandleResultString("TINYFOLK");
    EXPECT_EQ(otherModel->modelScale, zVEC3(0.4f, 0.4f, 0.4f));
    // without a focus the focus modes and the statistics window do nothing
    HandleResultString("WHOAREYOU");
    // With nobody in focus the time scale must stay at 1; the same phrase works below once a focus
    // is set.
    HandleResultString("HONEYFLOW");
    EXPECT_FLOAT_EQ(otherModel->timeScale, 1.0f);
    hero->SetFocusVob(other);
    HandleResultString("HONEYFLOW");
    EXPECT_FLOAT_EQ(otherModel->timeScale, 0.4f);
    HandleResultString("QUICKFOOT");
    EXPECT_FLOAT_EQ(otherModel->timeScale, 3.0f);
    HandleResultString("TRADEPLACE");
    // The player pointer moves to the character in focus, while hero still names the old one.
    EXPECT_EQ(oCNpc::player, other);
    // The focus is cleared and the hero made the player again, so that the reset and the strike
    // start from the same state as the earlier phrases.
    hero->SetFocusVob(nullptr);
    oCNpc::player = hero;
    // the reset brings it all back
    HandleResultString("ALLAGAIN");
    EXPECT_FLOAT_EQ(ztimer.factorMotion, 1.0f);
    EXPECT_EQ(zrenderer->GetPolyDrawMode(), zRND_DRAW_MATERIAL);
    EXPECT_EQ(ogame->testMode, 0);
    EXPECT_EQ(oCNpc::godmode, 0);
    // Holds whichever way the display stood at first, because the reset switches it off and does
    // not flip it.
    EXPECT_EQ(ogame->showTime, 0);
    EXPECT_EQ(ogame->showFrameInfo, 0);
    EXPECT_EQ(otherModel->modelScale, zVEC3(1, 1, 1));
    EXPECT_FLOAT_EQ(otherModel->fatness, 1.0f);
    // the strike reaches the one character of that name
    oCNpc* dummy = MakeNpc("PC_HERO", zVEC3(0, 0, 900));
    // The strike looks for its target by this vob name, so the character must carry it before the
    // phrase is handled.
    dummy->SetVobName("VLK_574_DUMMY");
    dummy->attribute[NPC_ATR_HITPOINTS] = dummy->attribute[NPC_ATR_HITPOINTSMAX] = 50;
    HandleResultString("THUNDERCLAP");
    // The damage reaches the character as a message, so its hit points change only when the list
    // is processed.
    dummy->GetEM()->ProcessMessageList();
    EXPECT_LT(dummy->attribute[NPC_ATR_HITPOINTS], 50);

    // The game's own setting goes back at the very end, after the reset has been checked.
    Game_ToggleTestMode(savedTest);
    oCNpc::godmode = savedGod;
}

TEST_F(Consoles, TheStatusScreensTypedPhraseSwitchesTestMode) {
    const int savedTest = ogame->testMode;
    Game_ToggleTestMode(0);
    {
        // Lives just for this block: the typed text is evaluated when the screen is destroyed at
        // the closing brace.
        oCStatusScreen status;
        using namespace dinput7;
        // Keyboard scan codes that spell the phrase one key at a time, fed straight to the
        // screen's menu.
        for (int key : {DIK_T, DIK_I, DIK_N, DIK_K, DIK_E, DIK_R, DIK_T, DIK_I, DIK_M, DIK_E})
            status.menu->HandleEvent(key);
        // The text is collected in lower case, which the phrase check accepts as well.
        EXPECT_EQ(oCStatusScreen::GetTypedText(), "tinkertime");
        EXPECT_EQ(ogame->testMode, 0) << "only when the screen closes";
    }
    // Read after the block, when the screen has gone and its phrase has taken effect.
    EXPECT_EQ(ogame->testMode, 1);
    Game_ToggleTestMode(savedTest);
}

} // namespace

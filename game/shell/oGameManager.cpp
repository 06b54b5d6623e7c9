// The game manager's start, main loop and exit, the session's life, the start screen, the
// splash and the batch conversion.
#include "game/shell/oGameManager.h"

#include "game/shell/oBinkPlayer.h"
#include "game/shell/oGameLink.h"
#include "game/shell/oGameStartup.h"
#include "game/shell/oMenuSavegame.h"
#include "game/shell/oMenu_ChgKeys.h"
#include "game/shell/oMenu_Options.h"
#include "game/shell/oObjectFactory.h"
#include "game/shell/oSavegame.h"
#include "engine/startup/zEngine.h"
#include "engine/startup/zEngine_Sound.h"
#include "engine/window/zWin32.h"
#include "engine/base/zContainer.h"
#include "engine/base/zDisk.h"
#include "engine/base/zError.h"
#include "engine/base/zoption.h"
#include "engine/mesh/zMeshConvert.h"
#include "engine/model/zModelConvert.h"
#include "engine/render/zRenderer.h"
#include "engine/sound/zMusic_DM.h"
#include "engine/sound/base/zSound.h"
#include "engine/ui/zMenu.h"
#include "engine/ui/zview.h"
#include "platform/win32/splash.h"
#include "platform/win32/sysinfo.h"

#include <cstdlib>
#include <ctime>
#include <vector>

// Brings the program up in a fixed order, holds it in one loop and takes it down again. Init
// starts the engine through GameInit, reads options and creates the session; Run then switches
// between the menu over the start screen and the running game. The flags exitGame and exitSession
// steer that loop, and IsGameRunning decides whether there is a game to show. The constructor
// stores the manager in gameMan, through which the free functions and the menu hooks reach it.
// Done comes last and either ends the process at once or takes down the session first and the
// engine after it.
CGameManager* gameMan = nullptr;

namespace {

// _Exit runs no static destructors and no atexit handlers, so whatever has to reach the disk must
// be written before this call; emergency_exit closes the log first for that reason.
void DefaultFastExit(int code) {
    std::_Exit(code);
}

std::int64_t DefaultNowSeconds() {
    return static_cast<std::int64_t>(std::time(nullptr));
}

void Log(int level, const zSTRING& text, unsigned flags = 0) {
    zERR_MESSAGE(level, flags, text);
}

// The splash picture: an uncompressed 24- or 32-bit Targa of 500 x 200 pixels, framed by one
// pixel to the window's 502 x 202. False for anything else.
bool LoadSplashPicture(const zSTRING& path, win32::Pixmap& out) {
    zFILE_FILE file(path);
    if (!file.Exists() || file.Open(false) != 0) return false;
    const long size = file.Size();
    // A Targa header is 18 bytes long, and the reads up to data[17] below rely on that minimum.
    // The upper limit bounds the buffer that a wrong file can ask for.
    if (size < 18 || size > 4 * 1024 * 1024) {
        file.Close();
        return false;
    }
    std::vector<unsigned char> data(static_cast<std::size_t>(size));
    const long got = file.Read(data.data(), size);
    file.Close();
    // The buffer starts out zeroed, so a short read would otherwise pass its missing tail off as
    // black pixels.
    if (got != size) return false;
    const int idLength = data[0];
    const int type = data[2];
    // Targa stores numbers low byte first: 500 arrives as 0xF4 0x01, that is 244 + 256.
    const int width = data[12] | (data[13] << 8);
    const int height = data[14] | (data[15] << 8);
    const int bpp = data[16];
    const bool topDown = (data[17] & 0x20) != 0;
    // Type 2 is Targa's uncompressed true-colour form, and data[1] must be 0 because a colour map
    // would lie between the id field and the pixels and shift their start.
    if (data[1] != 0 || type != 2 || (bpp != 24 && bpp != 32) || width != 500 || height != 200) return false;
    const std::size_t bytes = static_cast<std::size_t>(bpp / 8);
    // The optional id field follows the header: with an idLength of 10 the pixels begin at byte
    // 28.
    const std::size_t start = 18 + static_cast<std::size_t>(idLength);
    // The first test keeps the unsigned subtraction from wrapping. The second counts whole rows:
    // at 24 bits, 300000 pixel bytes give 300000 / 3 / 500 = 200 and pass, one byte less gives 199
    // and is refused. Extra bytes behind the pixels are ignored.
    if (static_cast<std::size_t>(size) < start ||
        (static_cast<std::size_t>(size) - start) / bytes / width < static_cast<std::size_t>(height))
        return false;
    out.Resize(width + 2, height + 2, 0x000000);
    for (int y = 0; y < height; ++y) {
        const int row = topDown ? y : height - 1 - y;
        for (int x = 0; x < width; ++x) {
            const unsigned char* p = &data[start + (static_cast<std::size_t>(row) * width + x) * bytes];
            // The file holds blue, green, red; the fourth byte of a 32-bit pixel is not used. The
            // offset of one leaves the black frame from Resize untouched.
            out.Set(x + 1, y + 1, (std::uint32_t(p[2]) << 16) | (std::uint32_t(p[1]) << 8) | p[0]);
        }
    }
    return true;
}

void RenderScreenFrame() {
    // Without a renderer or a screen nothing is drawn, so InitScreen_Open and InitScreen_Menu can
    // call this without a test of their own.
    if (!zrenderer || !screen) return;
    zrenderer->BeginFrame();
    screen->Render();
    zrenderer->EndFrame();
    zrenderer->Vid_Blit(1, nullptr, nullptr);
}

} // namespace

std::int64_t (*CGameManager::s_nowSeconds)() = &DefaultNowSeconds;
zCTimerClock* CGameManager::s_chapterClock = nullptr;
void (*CGameManager::s_fastExit)(int code) = &DefaultFastExit;

// Can be called before the options exist: a null zoptions and an empty switch value both give the
// default name.
zSTRING oOptionsFileName() {
    const zSTRING name = zoptions ? zoptions->ParmValue("ini") : zSTRING();
    return name.IsEmpty() ? zSTRING("korvad.ini") : name;
}

void oSaveOptions() {
    if (!zoptions) return;
    // the file layer's current directory moves with every load: the file lives in DIR_SYSTEM
    zoptions->ChangeDir(DIR_SYSTEM);
    zoptions->Save(oOptionsFileName());
}

CGameManager::CGameManager() {
    gameMan = this;
    videoPlayer = new oCBinkPlayer;
}

CGameManager::~CGameManager() {
    // A fallback only: after an ordered exit GameSessionDone has already cleared gameSession and
    // this block is skipped.
    if (gameSession) {
        zERR_WARNING("B: GMAN: gameSession is existing. Call CGameManager::Done() before!");
        oCGameLink::S_Get().DestroySession();
        gameSession = 0;
    }
    delete videoPlayer;
    videoPlayer = nullptr;
    delete initScreen;
    initScreen = nullptr;
    // Only the manager that is registered clears the pointer, so destroying another one does not
    // unregister it.
    if (gameMan == this) gameMan = nullptr;
}

void CGameManager::Init(HWND& window) {
    Log(3, "B: GMAN: Initialize GameManager", zERR_BEGIN);
    hwnd = window;
    Log(6, "B: GMAN: Initializing the game");
    sysEvent();
    // Has to come before the rest of Init, which uses zoptions without a null test and builds on
    // the started engine.
    GameInit();
    sysEvent();
    if (zoptions->Parm("ZCONVERTALL")) Tool_ConvertData();

    zoptions->InsertChangeHandler(zOPT_SEC_SOUND, "musicEnabled", &ChangeMusicEnabled);
    oMenuOfferKeyboardLayout();
    const float soundVolume = zoptions->ReadReal(zOPT_SEC_SOUND, "soundVolume", 1.0f);
    zSound_SetVolume(soundVolume);
    const float musicVolume = zoptions->ReadReal(zOPT_SEC_SOUND, "musicVolume", 1.0f);
    if (oCGameLink::S_Get().HasMusicSystem()) zMusic_SetVolume(musicVolume);

    // Must exist before GameSessionInit below, which hands this pointer to the session.
    savegameManager = new oCSavegameManager;
    savegameManager->Reinit();
    sysEvent();

    Log(6, "B: GMAN: Initializing the menu-system");
    zCMenu::CreateParser();
    DefineMenuScriptFunctions();

    // only so that each entry lands in the options file with its default
    const int extendedMenu = zoptions->ReadBool(zOPT_SEC_INTERNAL, "extendedMenu", 0);
    zoptions->ReadInt("PERFORMANCE", "sightValue", 4);
    zoptions->ReadReal("PERFORMANCE", "modelDetail", 1.0f);
    zoptions->ReadReal(zOPT_SEC_INTERNAL, "texDetailIndex", 1.0f);
    zoptions->ReadInt("GAME", "skyEffects", 1);
    // The default depends on extendedMenu, which therefore has to be read first: 2 with it, 0
    // without.
    zoptions->ReadInt("GAME", "bloodDetail", extendedMenu ? 2 : 0);
    zoptions->ReadReal("VIDEO", "zVidBrightness", 0.5f);
    zoptions->ReadReal("VIDEO", "zVidContrast", 0.5f);
    zoptions->ReadReal("VIDEO", "zVidGamma", 0.5f);

    Log(6, "B: GMAN: Analysing commandline-parameters");
    if (zoptions->Parm("PLAYER"))
        zoptions->WriteString(zOPT_SEC_INTERNAL, "playerInstanceName", zoptions->ParmValue("PLAYER"), 1);

    sysEvent();
    SetEnableHandleEvent(1);
    GameSessionInit();
    sysEvent();
    zCMenu::Startup();
    Log(3, "", zERR_END);
}

// With the default s_fastExit, Done returns only when ZNOFASTEXIT is given, so the lines after it
// run only then or when the process end was replaced. Clearing gameMan makes a second call skip
// Done.
void ExitGameFunc() {
    if (CGameManager* man = gameMan) {
        man->Done();
        gameMan = nullptr;
    }
    sysExit();
}

void CGameManager::GameInit() {
    // Set before the engine starts, so that an exit taken through the log during start-up already
    // runs Done.
    zerr.SetExitHandler(&ExitGameFunc);
    ShowSplashScreen();
    zCEngine::Init(&hwnd);
    RemoveSplashScreen();

    if (zoptions->ReadBool("GAME", "playLogoVideos", 1)) {
        PlayVideo("logo1.bik");
        PlayVideo("logo2.bik");
    }
    sysEvent();
    // The mark defaults to 1 and is written back as 0 at once, so InitSettings runs on the first
    // start and later only when the option has been set to 1 again.
    const int recalc = zoptions->ReadBool("PERFORMANCE", "recalc", 1);
    zoptions->WriteBool("PERFORMANCE", "recalc", 0);
    if (recalc) InitSettings();

    InitScreen_Open();

    // A factory already in place is released before the pointer is overwritten, or its reference
    // would be lost.
    if (zfactory) zfactory->Release();
    zfactory = new oCObjectFactory;

    oPelso_StartUp();
    screenView = screen;
    if (screenView) screenView->SetEnableHandleEvent(1);
    sysEvent();
    oVardel_StartUp();
    // The hooks test for a running game themselves, so installing them this early does not make
    // the first menu touch the session.
    zCMenu::EnterCallback = &oMenuEnterCallback;
    zCMenu::LeaveCallback = &oMenuLeaveCallback;
}

void CGameManager::ShowSplashScreen() {
    // the directory table before the engine reads it: the picture lies in the desktop textures
    zCOption probe;
    // Failed options or a missing picture cost only the splash; the start goes on without it.
    if (!probe.Init(sysCommandLine)) return;
    win32::Pixmap picture;
    if (LoadSplashPicture(probe.GetDirString(DIR_TEX_DESKTOP) + "SPLASH.TGA", picture))
        win32::ShowSplash(picture);
    sysEvent();
}

void CGameManager::RemoveSplashScreen() {
    win32::RemoveSplash();
}

// A second call is refused and leaves the existing session alone. The flag is raised after
// CreateSession, and IsGameRunning and ExitSession test it before they use the link.
void CGameManager::GameSessionInit() {
    if (gameSession) {
        zERR_FATAL("B: GameMan: Call GameSessionInit once, not twice!");
        return;
    }
    oCGameLink& link = oCGameLink::S_Get();
    link.CreateSession();
    gameSession = 1;
    link.SetSessionSavegameManager(savegameManager);
    link.ClearSessionGameInfo();
}

// The session itself stays; only the current savegame and the game info are cleared. Menu and
// Read_Savegame call this right before they load, so a running game is given up here.
void CGameManager::GameSessionReset() {
    if (!gameSession) {
        zERR_FATAL("B: GameMan: Call GameSessionInit before GameSessionReset() ");
        return;
    }
    if (savegameManager) savegameManager->ClearCurrent();
    oCGameLink::S_Get().ClearSessionGameInfo();
}

void CGameManager::GameSessionDone() {
    if (!gameSession) {
        zERR_FATAL("B: GameMan: Call GameSessionInit before GameSessionDone");
        return;
    }
    oCGameLink::S_Get().DestroySession();
    // With the flag down, the destructor does not destroy the session a second time.
    gameSession = 0;
}

void CGameManager::GameDone() {
    oVardel_ShutDown();
    // its texture belongs to the resource manager the engine's shut-down ends
    if (initScreen) InitScreen_Close();
    zCEngine::Shutdown();
}

// A start screen that is still open is replaced, not covered by a second one. The frame is drawn
// at once, so the picture shows before a menu draws anything.
void CGameManager::InitScreen_Open() {
    Log(4, "B: GMAN: Open InitScreen");
    if (initScreen) {
        Log(4, "B: GMAN: Close InitScreen");
        delete initScreen;
        initScreen = nullptr;
    }
    initScreen = new zCView(0, 0, 8192, 8192, VIEW_ITEM);
    if (screen) {
        screen->InsertItem(initScreen);
        initScreen->InsertBack(zSTRING("startscreen.tga"));
    }
    RenderScreenFrame();
}

void CGameManager::InitScreen_Menu() {
    Log(4, "B: GMAN: MenuScreen");
    RenderScreenFrame();
}

void CGameManager::InitScreen_Close() {
    Log(4, "B: GMAN: Close InitScreen");
    // The view leaves the screen's list before it is deleted, or the next Render would reach a
    // dead object. With no start screen open the whole method does nothing but log, so closing
    // twice is allowed.
    if (initScreen && screen) screen->RemoveItem(initScreen);
    delete initScreen;
    initScreen = nullptr;
}

void CGameManager::Run() {
    exitGame = 0;
    exitSession = 0;
    // The menu objects are made before the first Menu call, because Menu takes the chosen slot
    // from menuLoad and menuSave.
    menuControls = new oCMenu_ChgKeys("MENU_OPT_CONTROLS");
    menuControlsExt = new oCMenu_ChgKeys("MENU_OPT_CONTROLS_EXTKEYS");
    menuHelp = new oCMenu_ChgKeys("MENU_HELP");
    menuSave = new oCMenuSavegame("MENU_SAVEGAME_SAVE", oTMenuSavegameMode(0));
    menuLoad = new oCMenuSavegame("MENU_SAVEGAME_LOAD", oTMenuSavegameMode(1));
    menuSave->SetSavegameManager(savegameManager);
    menuLoad->SetSavegameManager(savegameManager);

    InitScreen_Menu();
    // reaching the menu clears the mark that start-up set
    zoptions->WriteBool(zOPT_SEC_INTERNAL, "gameStartFailed", 0);
    oSaveOptions();

    oCGameLink& link = oCGameLink::S_Get();
    // Menu returns after one choice, so it is opened again until that choice gave a game with a
    // camera or set exitGame.
    while (!exitGame && !IsGameRunning()) {
        zCMenu::inGameMenu = 0;
        Menu(0);
        zCMenu::inGameMenu = 1;
    }
    InitScreen_Close();

    // One pass either plays a frame or, with exitSession set, runs a whole menu phase. ExitSession
    // therefore takes effect on the next pass, not within the frame that called it.
    while (!exitGame) {
        if (!exitSession) {
            sysEvent();
            if (sysQuitRequested()) {
                // a quit signal in the game: the run ends in order, as by "Leave game"
                Log(4, "B: GMAN: the system asks the program to end");
                exitGame = 1;
                zoptions->WriteBool(zOPT_SEC_INTERNAL, "gameAbnormalExit", 0);
                oSaveOptions();
                break;
            }
            zCInputCallback::GetInput();
            if (IsGameRunning()) {
                link.RenderSession();
                link.RenderBlitSession();
            }
            int fullMenu = 0;
            // MenuEnabled also serves as the test for a quiet moment: while the hero falls, sits
            // or casts, the chapter stays pending and is tried again on the next pass.
            if (oChapterPending() && MenuEnabled(fullMenu) && fullMenu) IntroduceChapter();
            // a session without a camera has nothing to show: back to the menu
            if (!IsGameRunning() && !exitSession && !exitGame) exitSession = 1;
        } else {
            InitScreen_Open();
            if (screenView) screenView->SetEnableHandleEvent(1);
            InitScreen_Menu();
            // Menu clears exitSession itself for a new game. If that world gave no camera, this
            // loop still ends, but the next pass finds no running game, sets the flag again and
            // the menu comes back.
            while (!exitGame && exitSession) {
                zCMenu::inGameMenu = 0;
                Menu(0);
                zCMenu::inGameMenu = 1;
                // a world with a camera ends the menu phase
                if (IsGameRunning()) exitSession = 0;
            }
            InitScreen_Close();
            exitSession = 0;
        }
    }
    delete menuControls;
    delete menuControlsExt;
    delete menuHelp;
    delete menuSave;
    delete menuLoad;
    // Menu tests menuLoad and menuSave for null, so they must not keep pointing at deleted
    // objects.
    menuControls = menuControlsExt = menuHelp = nullptr;
    menuSave = menuLoad = nullptr;
}

void emergency_exit() {
    zsound = nullptr; // left running: the process ends now
    win32::OSVERSIONINFO version;
    // Platform id 1 is the Windows 95/98/Me line, which gets both full shut-downs. Other systems,
    // and a failed version query, get the fast one.
    if (win32::GetVersionEx(&version) && version.platformId == 1) {
        zQuellin_ShutDown();
        zVardel_ShutDown();
    } else {
        zQuellin_ShutDown_Fast();
    }
    zerr.Shutdown(); // the log on disk before the process goes
    CGameManager::s_fastExit(0);
}

void CGameManager::Done() {
    Log(3, "B: KORVAD: Exiting game ...");
    zCCacheBase::S_ClearCaches();
    sysKillWindowsKeys(false);
    // Without options nobody can have asked for the ordered shut-down, so that case takes the fast
    // exit too.
    if (!zoptions || !zoptions->Parm("ZNOFASTEXIT")) {
        emergency_exit();
        return; // only where a test replaced the process end
    }
    // The session holds the savegame manager it was given in GameSessionInit, so it ends before
    // that object is deleted below.
    if (gameSession) GameSessionDone();
    GameDone();
    delete savegameManager;
    savegameManager = nullptr;
}

// Nothing is shut down here: Run sees the flag at its next loop test and returns to its caller.
int CGameManager::ExitGame() {
    exitGame = 1;
    return 1;
}

int CGameManager::ExitSession() {
    exitSession = 1;
    if (gameSession) {
        oCGameLink& link = oCGameLink::S_Get();
        // An earlier pause is lifted first, so that the pause in force afterwards is the one
        // requested here.
        if (link.IsSessionPaused()) link.UnpauseSession();
        link.PauseSession(1);
        link.SetShowPlayerStatus(0);
    }
    return 1;
}

int CGameManager::IsGameRunning() {
    // The link is asked for a camera only when gameSession is set. A session without a camera
    // gives 0, which keeps Run in its menu phase.
    return gameSession && oCGameLink::S_Get().GetSessionCamera() ? 1 : 0;
}

namespace {
// A conversion handler that counts the files it compiled.
template <class Handler> struct tCounting : Handler {
    int converted = 0;
    int HandleFile(const zSTRING& fileName, const zSTRING& dir, const zTFileFindData& data) override {
        // The base handler's result is passed on unchanged; a file for which it returns 0 is not
        // counted.
        const int ok = Handler::HandleFile(fileName, dir, data);
        if (ok) ++converted;
        return ok;
    }
};
} // namespace

void CGameManager::Tool_ConvertData() {
    Log(1, "B: Converting all data ...", zERR_BEGIN);
    zCScanDir scanner;
    tCounting<zCModelConvertFileHandler> models;
    tCounting<zCMorphMeshConvertFileHandler> morphs;
    tCounting<zCProgMeshConvertFileHandler> progMeshes;
    // The scanner receives pointers to local handlers, so Scan has to run before this function
    // returns.
    scanner.RegisterFileHandler(&models, "zCModel");
    scanner.RegisterFileHandler(&morphs, "zCMorphMesh");
    scanner.RegisterFileHandler(&progMeshes, "zCProgMeshProto");
    scanner.Scan(zoptions->GetDirString(DIR_DATA));
    // The counts replace those of an earlier run and are not added to them.
    convertCounts.models = models.converted;
    convertCounts.morphMeshes = morphs.converted;
    convertCounts.meshes = progMeshes.converted;
    Log(1, "B: converted " + zSTRING(models.converted) + " models, " + zSTRING(morphs.converted) +
               " morph meshes, " + zSTRING(progMeshes.converted) + " meshes");
    Log(1, "B: finished", zERR_END);
}

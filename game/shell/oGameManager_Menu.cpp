// The game manager around the script menus: one menu section with its action, the checks
// before and the settings after every menu, the game keys, save and load, the play time and the
// menu system's hooks.
#include "game/shell/oGameLink.h"
#include "game/shell/oGameManager.h"
#include "game/shell/oGameStartup.h"
#include "game/shell/oMenuSavegame.h"
#include "game/shell/oMenu_Options.h"
#include "game/shell/oSavegame.h"
#include "engine/window/zWin32.h"
#include "engine/base/zError.h"
#include "engine/base/zoption.h"
#include "engine/render/zRenderer.h"
#include "engine/render/zTexture.h"
#include "engine/script/zParser.h"
#include "engine/ui/zMenu.h"
#include "engine/ui/zinput.h"
#include "engine/ui/zview.h"

#include <cstdlib>
#include <memory>
#include <string>

namespace {

// Carries out what the player asks for in the menus or by key. HandleEvent turns a key into a
// menu, a cancel, a quick save or load or a script call. Menu runs MENU_MAIN between PreMenu,
// which prepares the options, and PostMenu, which applies them, and acts on the text it finds in
// the menuAction option. Read_Savegame and Write_Savegame report failures through
// ShowSavegameProblem. The play time is a total plus the moment it was last brought up to date,
// and the hooks at the end take input from the session while a menu covers it.
enum : int { KEY_ESC = 1, KEY_LCTRL = 29, KEY_LSHIFT = 42, KEY_F5 = 63, KEY_F9 = 67, MOUSE_RIGHT = 525 };
enum : unsigned short { LOGICAL_POTION = 28, LOGICAL_HEAL = 29 };

// Body states (low bits of the state) and the modifier bits that keep the menu small.
enum : int {
    BS_FALL = 10,
    BS_SIT = 11,
    BS_LIE = 12,
    BS_INVENTORY = 13,
    BS_ITEMINTERACT = 14,
    BS_MOBINTERACT = 15,
    BS_MOBINTERACT_INTERRUPT = 16,
    BS_TAKEITEM = 17,
    BS_DROPITEM = 18,
    BS_PICKPOCKET = 20,
    BS_CASTING = 28,
    // The body states are numbers, not bits, and have to be cut out before they are compared: a
    // state of 0x80B gives 0x80B & 0x7F = 11, BS_SIT, while the modifier 0x800 lies above the
    // mask.
    BS_MASK = 0x7F,
    // Any one of these three bits is enough to keep the menu small, whatever the body state is.
    BS_MOD_SMALL_MENU = 0x800 | 0x1000 | 0x2000,
};

void Log(int level, const zSTRING& text, unsigned flags = 0) {
    zERR_MESSAGE(level, flags, text);
}

void ResetInput(bool process) {
    if (!zinput) return;
    // Events still waiting are processed before the buffer is cleared, so that the keys they bring
    // are dropped as well.
    if (process) zinput->ProcessInputEvents();
    zinput->ClearKeyBuffer();
    zinput->ResetRepeatKey(1);
}

} // namespace

zSTRING CGameManager::NewGameWorldPath() {
    const zSTRING path = zoptions->ReadString(zOPT_SEC_INTERNAL, "gamePath", "");
    return path.IsEmpty() ? zSTRING("newworld\\newworld.yrv") : path;
}

// Adds the time since the last call and moves the mark, so no second is counted twice. A clock
// that was set back adds its distance instead of taking time away: from 1000 to 940 counts 60
// seconds. StartPlayTime must have set the mark before.
void CGameManager::AccountPlayTime() {
    const std::int64_t now = s_nowSeconds();
    std::int64_t diff = now - playTimeLast;
    if (diff < 0) diff = -diff;
    playTimeSeconds += static_cast<int>(diff);
    playTimeLast = now;
}

// Called once a game has been loaded, so the loading time itself is not counted. Seconds is 0 for
// a new game and the stored total for a loaded one.
void CGameManager::StartPlayTime(int seconds) {
    playTimeSeconds = seconds;
    playTimeLast = s_nowSeconds();
}

// Not a plain read: the call also brings the total and its time mark up to date.
int CGameManager::GetPlaytimeSeconds() {
    AccountPlayTime();
    return playTimeSeconds;
}

void CGameManager::ShowRealPlayTime() {
    AccountPlayTime();
    const int hours = playTimeSeconds / 3600;
    // Minutes beyond the full hours, with the seconds dropped: 7500 seconds give 2 hours and 125 -
    // 120 = 5 minutes, shown as "2:05 played".
    const int minutes = playTimeSeconds / 60 - hours * 60;
    zSTRING text = zSTRING(hours) + ":" + (minutes < 10 ? "0" : "") + zSTRING(minutes) + " played";
    oCGameLink::S_Get().PrintSessionViewTimed(0, 100, 300, text, 3000.0f);
}

void CGameManager::Menu(int fullInGameMenu) {
    Log(3, "B: GMAN: Entering Menu-Section");
    oCGameLink& link = oCGameLink::S_Get();
    if (zinput) zinput->ResetRepeatKey(1);
    link.SetShowPlayerStatus(0);
    // Written before the menu opens, so a menu that closes without a choice counts as resume and
    // not as the choice made last time.
    zoptions->WriteString(zOPT_SEC_INTERNAL, "menuAction", "RESUME_GAME");
    if (exitGame) return;

    const bool noMenu = zoptions->Parm("NOMENU") != 0;
    PreMenu();
    if (IsGameRunning()) {
        // NOMENU leaves nothing to open over a running game, so asking for the menu ends the run
        // instead. PostMenu is not reached on this path.
        if (noMenu) {
            exitGame = 1;
            return;
        }
        Log(4, "B: GMAN: Menu started (ingame)");
        link.PauseSession(exitSession);
        // The previous value is put back afterwards, because the callers differ: Run sets 0 around
        // its call, while a key pressed in the game finds 1.
        const int previous = zCMenu::inGameMenu;
        if (!fullInGameMenu) zCMenu::inGameMenu = 0;
        // Create may give no menu; the section then goes on with the action written above. A
        // created menu is released here once it has run.
        if (zCMenu* menu = zCMenu::Create("MENU_MAIN")) {
            menu->Run();
            menu->Release();
        }
        zCMenu::inGameMenu = previous;
        link.UnpauseSession();
        Log(4, "B: GMAN: Menu finished");
    } else if (noMenu) {
        // Takes the place of the player's choice, so the code below starts a new game by the same
        // path as the menu does.
        zoptions->WriteString(zOPT_SEC_INTERNAL, "menuAction", "NEW_GAME");
    } else {
        Log(4, "B: GMAN: Menu started (outgame)");
        if (zCMenu* menu = zCMenu::Create("MENU_MAIN")) {
            menu->Run();
            menu->Release();
        }
        Log(4, "B: GMAN: Menu finished");
    }
    if (zrenderer && screen) {
        screen->DrawItems();
        zrenderer->Vid_Blit(0, nullptr, nullptr);
    }

    // the system asks the program to end (a quit signal): the run ends as by "Leave game"
    const zSTRING action = sysQuitRequested() ? zSTRING("LEAVE_GAME")
                                              : zoptions->ReadString(zOPT_SEC_INTERNAL, "menuAction", "");
    Log(4, "B: MENU: " + action);
    if (action == "LEAVE_GAME") {
        Log(4, "B: GMAN: Menu-Selection \"exit\"");
        exitGame = 1;
        zoptions->WriteBool(zOPT_SEC_INTERNAL, "gameAbnormalExit", 0);
    } else if (action == "NEW_GAME") {
        const zSTRING path = NewGameWorldPath();
        Log(4, "B: GMAN: Menu-Selection \"New Game\" " + path);
        // The old game is cleared before the world loads, and exitSession is taken back so that
        // Run can go on to play.
        GameSessionReset();
        exitSession = 0;
        Log(1, "B: GMAN: Loading the World ...");
        link.LoadGame(SAVEGAME_SLOT_NEW, path);
        if (link.HasMusicSystem()) link.StopMusic();
        Log(1, "B: GMAN: Completed loading the world ...");
        // Starts the count after the load; a world that gave no game is handled below.
        StartPlayTime(0);
        // without a menu nothing else could start a game: a world that gave no camera ends the run
        if (noMenu && !IsGameRunning()) {
            zERR_WARNING("B: GMAN: the world \"" + path + "\" gave no game to play; leaving");
            exitGame = 1;
            zoptions->WriteBool(zOPT_SEC_INTERNAL, "gameAbnormalExit", 0);
        } else if (!IsGameRunning()) {
            // back in the menu: the player is told why, not only the report; a file that is
            // there but damaged in the loader's own words
            const zSTRING why = link.GetNewGameError();
            ShowSavegameProblem(why.IsEmpty() ? "New game: the world " + path +
                                                    " gave no game to play (missing or empty)"
                                              : "New game: " + why);
        }
    } else if (action == "SAVEGAME_LOAD") {
        if (menuLoad) Read_Savegame(menuLoad->GetSelectedSlot());
    } else if (action == "SAVEGAME_SAVE") {
        if (menuSave) Write_Savegame(menuSave->GetSelectedSlot());
    } else if (action == "RESUME_GAME") {
    } else {
        // Resume has an empty branch of its own so that it does not end up here. An empty
        // menuAction does end up here.
        zERR_FATAL("C: oGameManager(CGameManager::Menu()): Menu Selection not known :" + action);
    }
    // PostMenu's settings save the options file
    PostMenu(action);
    // The status display was hidden on entry. It stays hidden when the session is being left,
    // since the start screen comes next.
    if (!exitSession) link.SetShowPlayerStatus(1);
    ResetInput(true);
    Log(3, "B: GMAN: Leaving Menu-Section");
}

void CGameManager::PreMenu() {
    zoptions->SetFlag("VIDEO", "vidResIndex", ENTRY_DONT_SAVE);
    const int wantX = zoptions->ReadInt("VIDEO", "zVidResFullscreenX", 800);
    const int wantY = zoptions->ReadInt("VIDEO", "zVidResFullscreenY", 600);
    const int wantBpp = zoptions->ReadInt("VIDEO", "zVidResFullscreenBPP", 32);
    int found = -1, fallback = -1;
    if (zrenderer) {
        int counted = 0;
        const int modes = zrenderer->Vid_GetNumModes();
        for (int i = 0; i < modes; ++i) {
            zTRnd_VidModeInfo info{};
            zrenderer->Vid_GetModeInfo(info, i);
            // Modes that fail this test are left out of the count as well, so the index written
            // below is a position among the valid modes only. If mode 0 is refused and mode 1 is
            // the wanted one, found becomes 0.
            if (!VidIsResolutionValid(info.xdim, info.ydim, info.bpp)) continue;
            // Testing found < 0 keeps the first match when the renderer lists a mode more than
            // once.
            if (found < 0 && info.xdim == wantX && info.ydim == wantY && info.bpp == wantBpp) {
                found = counted;
                Log(3, "B: VID: Videomode found");
            }
            if (fallback < 0 && info.xdim == 800 && info.ydim == 600 && info.bpp == 32) {
                fallback = counted;
                Log(3, "B: VID: Secure videomode found: 800x600x32");
            }
            ++counted;
        }
    }
    // An unavailable choice is replaced in the options too, so the stored size and the index
    // agree. The index is -1 when 800x600x32 is not offered either, or when there is no renderer.
    if (found < 0) {
        zoptions->WriteInt("VIDEO", "zVidResFullscreenX", 800);
        zoptions->WriteInt("VIDEO", "zVidResFullscreenY", 600);
        zoptions->WriteInt("VIDEO", "zVidResFullscreenBPP", 32);
        found = fallback;
    }
    zoptions->WriteInt(zOPT_SEC_INTERNAL, "vidResIndex", found);

    const int texMax = zoptions->ReadInt("VIDEO", "zTexMaxSize", 16384);
    // Each step covers the sizes up to its limit: 256 gives 0.6, 300 already falls under 512 and
    // gives 0.8, and anything above 512 gives 1.0.
    const float detail = texMax <= 32    ? 0.1f
                         : texMax <= 64  ? 0.2f
                         : texMax <= 128 ? 0.4f
                         : texMax <= 256 ? 0.6f
                         : texMax <= 512 ? 0.8f
                                         : 1.0f;
    zoptions->WriteReal(zOPT_SEC_INTERNAL, "texDetailIndex", detail);

    if (zinput) {
        zinput->SetDeviceEnabled(zINPUT_MOUSE, zoptions->ReadBool("GAME", "enableMouse", 0));
        // Maps the option's 0 to 1 onto 0.3 to 0.8, so the mouse still moves at the lowest
        // setting; the default 0.5 gives 0.55. Both axes get the same value.
        const float sens = zoptions->ReadReal("GAME", "mouseSensitivity", 0.5f) * 0.5f + 0.3f;
        zinput->SetMouseSensitivity(sens, sens);
        zinput->SetDeviceEnabled(zINPUT_JOYSTICK, zoptions->ReadBool("GAME", "enableJoystick", 0));
    }
}

// The action makes no difference: settings are applied after every choice. The screen resolution
// is passed on only when a session exists, and input is cleared last so that keys from the menu do
// not reach the game.
void CGameManager::PostMenu(zSTRING) {
    ApplySomeSettings();
    if (gameSession) oCGameLink::S_Get().UpdateScreenResolution();
    ResetInput(true);
}

// Return value and fullMenu are separate answers: a sitting hero gives 1 with fullMenu 0, a
// falling one gives 0 with fullMenu 0. Callers that need the full form can test fullMenu alone,
// since it is 0 whenever the menu may not open.
int CGameManager::MenuEnabled(int& fullMenu) {
    oCGameLink& link = oCGameLink::S_Get();
    const int state = link.HasHero() ? link.GetHeroBodyState() : 0;
    const int body = state & BS_MASK;
    // HasHero stands first, so the questions about the hero further along the chain are not asked
    // without one. Talking blocks the menu only while the partner is in the talk state too.
    const bool open = link.HasHero() && IsGameRunning() && !link.IsGlobalCutscenePlaying() &&
                      body != BS_FALL && body != BS_INVENTORY && body != BS_PICKPOCKET &&
                      !(link.IsHeroTalking() && link.IsPartnerInTalkState()) &&
                      link.HasInfoManagerFinished() && link.GetNpcGameMode() == 0 &&
                      !link.IsHeroInventoryOpen();
    if (!open) {
        fullMenu = 0;
        return 0;
    }
    const bool small = body == BS_SIT || body == BS_LIE || body == BS_ITEMINTERACT ||
                       body == BS_MOBINTERACT || body == BS_MOBINTERACT_INTERRUPT || body == BS_TAKEITEM ||
                       body == BS_DROPITEM || body == BS_CASTING || (state & BS_MOD_SMALL_MENU) != 0 ||
                       link.IsHeroDead();
    fullMenu = small ? 0 : 1;
    return 1;
}

int CGameManager::HandleCancelKey(int) {
    oCGameLink& link = oCGameLink::S_Get();
    // The cancel calls below work on the session's cutscene player and the hero, so each of these
    // has to be present; otherwise the key counts as unused.
    if (!IsGameRunning() || !link.GetSessionWorld() || !link.HasHero() || !link.HasCutscenePlayer()) return 0;
    // A global cutscene takes precedence over a dialogue. The key is used up even when the
    // cutscene refuses to stop, so it does not go on to something else.
    if (link.IsGlobalCutscenePlaying()) {
        if (link.TryToCancelGlobalCutscene())
            Log(4, "B: CS: User canceled global cutscene");
        else
            Log(4, "B: CS: User tried to cancel global cutscene: Not allowed at this moment!");
        return 1;
    }
    if (link.IsHeroTalking()) {
        Log(4, "B: CS: User tried to cancel OutputUnits ...", zERR_BEGIN);
        const int stopped = link.StopHeroDialogue();
        Log(4, "", zERR_END);
        // The key counts as used only when something was stopped; a talking hero with no output to
        // end leaves it to other receivers.
        return stopped > 0 ? 1 : 0;
    }
    return 0;
}

// The result tells whether the key was used: 1 for a key that did something here, 0 for one left
// to others. Without a session no key is taken.
int CGameManager::HandleEvent(int key) {
    if (!gameSession) return 0;
    oCGameLink& link = oCGameLink::S_Get();
    switch (key) {
    case KEY_ESC: {
        // With the left Shift key held, the menu opens without asking MenuEnabled, so it can be
        // reached in a cutscene or a dialogue, in its small form.
        if (zinput && zinput->KeyPressed(KEY_LSHIFT)) {
            Menu(0);
            return 1;
        }
        int fullMenu = 0;
        if (MenuEnabled(fullMenu)) {
            Menu(fullMenu);
            return 1;
        }
        // Escape acts as the cancel key only where the menu may not open, such as in a cutscene.
        [[fallthrough]];
    }
    case MOUSE_RIGHT: {
        const int cancelled = HandleCancelKey(key);
        // After a cancel the buffer is emptied, so that the same key press does not also act on
        // what follows.
        if (cancelled && zinput) {
            zinput->ClearKeyBuffer();
            zinput->ResetRepeatKey(1);
        }
        return cancelled;
    }
    case KEY_F5:
    case KEY_F9: {
        // outside test mode the plain key, in test mode Ctrl with it
        if (!oGame_s_bUseQuickSave || !zinput || !zinput->KeyToggled(key) || !IsGameRunning()) return 0;
        // Both sides must agree: Ctrl up outside test mode, Ctrl down in test mode. Ctrl with the
        // key outside test mode is refused.
        if ((zinput->KeyPressed(KEY_LCTRL) != 0) != link.IsInTestMode()) return 0;
        // Quick load does not ask MenuEnabled, so it also works while the hero is falling or dead.
        if (key == KEY_F9) {
            Read_Savegame(SAVEGAME_SLOT_QUICK);
            return 1;
        }
        int fullMenu = 0;
        // The return value can be ignored, because fullMenu is 0 when the menu may not open. Quick
        // save thus needs the full menu: it is refused for a dead, sitting or casting hero.
        MenuEnabled(fullMenu);
        if (!fullMenu) return 0;
        Write_Savegame(SAVEGAME_SLOT_QUICK);
        return 1;
    }
    default:
        break;
    }
    if (!zinput) return 0;
    // The potion keys are found by their logical key, so they follow the player's own key
    // bindings, unlike the fixed keys above.
    const unsigned short logical = zinput->GetFirstBindedLogicalKey(static_cast<unsigned short>(key));
    if (logical != LOGICAL_POTION && logical != LOGICAL_HEAL) return 0;
    if (!oGame_s_bUsePotionKeys || !zinput->KeyToggled(key) || !IsGameRunning() || link.IsInTestMode() ||
        !link.HasHero())
        return 0;
    const int index =
        parser.GetIndex(logical == LOGICAL_POTION ? "PLAYER_HOTKEY_LAME_POTION" : "PLAYER_HOTKEY_LAME_HEAL");
    // the message needs the hero's own event manager; none is made for it here
    if (index <= 0 || !link.HeroHasEventManager()) return 0;
    link.SendHeroCallScript(index);
    return 1;
}

// Everything that can be refused is tested before GameSessionReset. Up to that call a return
// leaves the running game as it was; after it the old game is gone. A negative slot or an unknown
// one returns without a message.
void CGameManager::Read_Savegame(int slot) {
    if (slot < 0 || !savegameManager) return;
    oCSavegameInfo* info = savegameManager->GetSavegame(slot);
    if (!info) return;
    if (info->notCompatible) {
        // the menus list it as "xxx": choosing it tells why nothing is loaded
        ShowSavegameProblem("Savegame " + zSTRING(slot) + " was written by version " + zSTRING(info->versionMajor) +
                            "." + zSTRING(info->versionMinor) + " and cannot be loaded");
        return;
    }
    // An empty slot without a recorded problem is passed over silently.
    if (!info->DoesSavegameExist()) {
        // a slot that holds files but could not be listed says why
        const zSTRING problem = savegameManager->GetSlotProblem(slot);
        if (!problem.IsEmpty()) ShowSavegameProblem(problem);
        return;
    }
    Log(4, "B: GMAN: Loading game from slot " + zSTRING(slot));
    oCGameLink& link = oCGameLink::S_Get();
    // a slot that cannot be loaded leaves the running game (and its visited levels) alone
    zSTRING problem;
    if (!link.CheckSavegame(info->GetSlot(), problem)) {
        ShowSavegameProblem(problem);
        return;
    }
    // When the load fails after this point, exitSession is 0 but no game is running; Run notices
    // that in its next frame and sets the flag itself.
    exitSession = 0;
    GameSessionReset();
    if (!link.LoadSavegame(info->GetSlot(), 1)) {
        // the session has no game left to show: the main loop returns to the menu
        ShowSavegameProblem(link.GetSavegameError());
        return;
    }
    if (link.HasMusicSystem()) link.StopMusic();
    // The play time continues from the total in the save's header, not from that of the game just
    // left.
    StartPlayTime(info->playTimeSeconds);
}

void CGameManager::ShowSavegameProblem(const zSTRING& problem) {
    // the player reads the text without the log's prefix ("U: GAME: ")
    zSTRING text = problem;
    const std::string raw = problem.ToStdString();
    // The length test comes first because the next two read characters 1 and 2.
    if (raw.size() > 3 && raw[1] == ':' && raw[2] == ' ') {
        const std::size_t second = raw.find(": ", 3);
        // Strips the prefix only if a second ": " follows soon, with no space before it. In "U:
        // GAME: text" it is found at 7 and the first space at 8, so the text from 9 on is kept.
        // "U: the slot: text" has a space at 6, before its colon at 11, and stays whole.
        if (second != std::string::npos && second < 12 && raw.find(' ', 3) > second)
            text = zSTRING(raw.substr(second + 2).c_str());
    }
    zERR_WARNING("B: GMAN: " + text);
    // Holds the shortened text. A later load that succeeds does not clear it.
    lastSavegameProblem = text;
    oCGameLink::S_Get().PrintSessionViewTimed(0, 0, 0, text, 5000.0f);
}

void CGameManager::Write_Savegame(int slot) {
    if (slot < 0 || !savegameManager) return;
    oCSavegameInfo* old = savegameManager->GetSavegame(slot);
    if (!old) return;
    oCGameLink& link = oCGameLink::S_Get();
    // the new header is a copy: a failed save leaves the slot's header as it was
    oCSavegameInfo* info = new oCSavegameInfo(old->GetSlot());
    info->title = old->title;
    info->worldName = old->worldName;
    // An untitled slot gets a title made from the world name in its old header, so a new save does
    // not stay nameless.
    if (info->title.IsEmpty()) info->title = "... " + old->worldName;
    Log(4, "B: GMAN: Saving game to slot " + zSTRING(slot));
    // Brings the total up to the moment of saving, before it is copied into the header.
    AccountPlayTime();
    info->playTimeSeconds = playTimeSeconds;
    link.GetSessionTime(info->timeDay, info->timeHour, info->timeMin);
    info->worldName = link.GetSessionWorldName();

    // Without a renderer there is no picture, and the save goes ahead with a null one.
    std::unique_ptr<zCTextureConvert> thumb(zrenderer ? zrenderer->CreateTextureConvert() : nullptr);
    if (thumb) {
        link.RenderSession();
        zrenderer->Vid_GetFrontBufferCopy(*thumb);
    }
    // the header and the picture go into the slot with the state, in the one commit
    savegameManager->SetSlotWriteHeader(slot, info, thumb.get());
    const int saved = link.WriteSavegame(info->GetSlot(), 1);
    // The manager must let go of both pointers here: info is released in the next line and the
    // picture is deleted at the end of this method. This holds for a failed save as well.
    savegameManager->SetSlotWriteHeader(slot, nullptr, nullptr);
    info->Release();
    if (!saved) {
        zERR_WARNING("B: GMAN: Saving game to slot " + zSTRING(slot) +
                     " failed; the slot keeps its last save");
        // the player must not believe the game is saved
        const zSTRING problem = link.GetSavegameError();
        ShowSavegameProblem(problem.IsEmpty() ? zSTRING("Saving failed: the slot keeps its last save")
                                              : problem);
    }
}

void oMenuFrameCallback() {
    // The game can end while its menu is still open, so the test is repeated for every frame.
    if (!gameMan || !gameMan->IsGameRunning()) return;
    oCGameLink& link = oCGameLink::S_Get();
    link.RenderSession();
    link.RenderBlitSession();
}

void oMenuEnterCallback() {
    if (!gameMan || !gameMan->IsGameRunning()) return;
    oCGameLink& link = oCGameLink::S_Get();
    // Clears the input without processing waiting events first, then takes keys and movement from
    // the game so that menu input does not steer the hero.
    ResetInput(false);
    link.SetSessionKeyReceiver(0);
    if (link.HasHero()) link.SetHeroMovLock(1);
    zCMenu::world = link.GetSessionWorld();
    zCMenu::camera = link.GetSessionCamera();
    zCMenu::FrameCallback = &oMenuFrameCallback;
    link.CloseSessionView(2);
}

void oMenuLeaveCallback() {
    // If the game ended inside the menu there is nothing to hand back; only the frame hook is
    // removed, so that later menus do not call it.
    if (!gameMan || !gameMan->IsGameRunning()) {
        zCMenu::FrameCallback = nullptr;
        return;
    }
    oCGameLink& link = oCGameLink::S_Get();
    ResetInput(false);
    // Undoes the steps of oMenuEnterCallback: keys, hero movement and session view go back to the
    // game. World and camera are fetched again instead of reusing the values from the menu's
    // opening. The frame hook stays installed.
    link.SetSessionKeyReceiver(1);
    if (link.HasHero()) link.SetHeroMovLock(0);
    zCMenu::world = link.GetSessionWorld();
    zCMenu::camera = link.GetSessionCamera();
    link.OpenSessionView(2);
}

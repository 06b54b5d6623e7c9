#pragma once
// What the shell's option code reaches of the libraries above it: the game session and its
// world, the characters, the dialogue information manager and the music system. The base answers
// as a program without them (no session, no sky, no music system) and changes nothing; the
// program installs its implementation (app/oGameLinkImpl.h). Main thread only.
#include "engine/base/zstring.h"

class zCWorld;
class zCCamera;
class oCSavegameManager;

class oCGameLink {
public:
    virtual ~oCGameLink() = default;

    // ---- the game session ----
    virtual bool HasSession() { return false; }
    // The session's world, or null.
    virtual zCWorld* GetSessionWorld() { return nullptr; }
    // oCGame::UpdateViewSettings: the session's views re-read the subtitle options.
    virtual void UpdateSessionViewSettings() {}
    // oCNpc::s_bUseOldControls and oCNpc::s_fUseSpeechReverb.
    virtual void SetUseOldControls(int on) { (void)on; }
    virtual void SetSpeechReverb(float level) { (void)level; }

    // ---- characters ----
    // oCNpc::modeBlood, 0 .. 3.
    virtual void SetBloodMode(int mode) { (void)mode; }
    // oCNpc::isEnabledTalkBox, ...Player, ...Ambient, ...Noise.
    virtual void SetTalkBoxes(int all, int player, int ambient, int noise) {
        (void)all, (void)player, (void)ambient, (void)noise;
    }
    // oCNpcFocus::s_iHightlightMeleeFocus and s_bHighlightInteractFocus.
    virtual void SetFocusHighlight(int melee, int interact) { (void)melee, (void)interact; }

    // ---- dialogue: oCInformationManager::UpdateViewSettings ----
    virtual void UpdateInfoManagerViews() {}

    // ---- music ----
    virtual bool HasMusicSystem() { return false; }
    // zCMusicSystem::DisableMusicSystem: all music off (1) or on (0).
    virtual void DisableMusicSystem(int disable) { (void)disable; }
    // zCMusicSystem::Stop.
    virtual void StopMusic() {}
    // zCZoneMusic::SetAutochange: whether music zones may change the theme.
    virtual void SetMusicZoneAutochange(int on) { (void)on; }

    // ---- the session's life and frame (CGameManager) ----
    // Creates the one session (oCGame, also ogame) and runs its Init; Destroy runs its Done.
    virtual void CreateSession() {}
    virtual void DestroySession() {}
    // The session's save-game manager pointer (not owned) and SetGameInfo with no game info.
    virtual void SetSessionSavegameManager(oCSavegameManager* manager) { (void)manager; }
    virtual void ClearSessionGameInfo() {}
    // The session's camera: null until a world with a camera is entered.
    virtual zCCamera* GetSessionCamera() { return nullptr; }
    virtual bool IsSessionPaused() { return false; }
    // oCGame::Pause: noPauseText 1 hides the pause text.
    virtual void PauseSession(int noPauseText) { (void)noPauseText; }
    virtual void UnpauseSession() {}
    virtual void SetShowPlayerStatus(int on) { (void)on; }
    // One game frame drawn, not presented; RenderBlit presents it.
    virtual void RenderSession() {}
    virtual void RenderBlitSession() {}
    // oCGame::LoadGame (slot SAVEGAME_SLOT_NEW with a world path), LoadSavegame, WriteSavegame;
    // WriteSavegame answers 1 when the game state was written.
    virtual void LoadGame(int slot, const zSTRING& worldPath) { (void)slot, (void)worldPath; }
    // LoadSavegame answers 1 when the game was loaded; 0 with a refused slot (the running game
    // untouched) or a slot without a hero (no game runs then); SavegameError says why.
    virtual int LoadSavegame(int slot, int loadGlobals) {
        (void)slot, (void)loadGlobals;
        return 0;
    }
    // Whether the slot can be loaded; message says why not.
    virtual int CheckSavegame(int slot, zSTRING& message) {
        (void)slot, (void)message;
        return 0;
    }
    virtual zSTRING GetSavegameError() { return zSTRING(); }
    // Why the world of the last new game could not be loaded although its file is there (the
    // loader's own words); empty when it loaded or its file is missing or empty.
    virtual zSTRING GetNewGameError() { return zSTRING(); }
    virtual int WriteSavegame(int slot, int saveGlobals) {
        (void)slot, (void)saveGlobals;
        return 0;
    }
    // The session's game time and the world's file name without path and extension.
    virtual void GetSessionTime(int& day, int& hour, int& min) { day = 0, hour = 0, min = 0; }
    virtual zSTRING GetSessionWorldName() { return zSTRING(); }
    virtual void UpdateScreenResolution() {}
    virtual bool IsInTestMode() { return false; }
    // The session as key receiver.
    virtual void SetSessionKeyReceiver(int on) { (void)on; }
    // The session's dialog views: open, close, timed print (false when the view is missing).
    virtual void OpenSessionView(int view) { (void)view; }
    virtual void CloseSessionView(int view) { (void)view; }
    virtual bool PrintSessionViewTimed(int view, int x, int y, const zSTRING& text, float ms) {
        (void)view, (void)x, (void)y, (void)text, (void)ms;
        return false;
    }

    // ---- the hero (oCNpc::player) ----
    virtual bool HasHero() { return false; }
    // The body state with its modifier bits.
    virtual int GetHeroBodyState() { return 0; }
    virtual bool IsHeroDead() { return false; }
    virtual bool IsHeroInventoryOpen() { return false; }
    // oCNpc::game_mode.
    virtual int GetNpcGameMode() { return 0; }
    virtual bool IsHeroTalking() { return false; }
    // The dialogue partner is in the script state "ZS_TALK".
    virtual bool IsPartnerInTalkState() { return false; }
    virtual bool HasInfoManagerFinished() { return true; }
    virtual void SetHeroMovLock(int on) { (void)on; }
    // Whether the hero has an event manager (none is created by asking).
    virtual bool HeroHasEventManager() { return false; }
    // An EV_CALLSCRIPT manipulation message with the function index to the hero's event manager.
    virtual void SendHeroCallScript(int funcIndex) { (void)funcIndex; }
    // Stops the spoken lines, voices and talking face of the hero and the partner; the number
    // of output units stopped.
    virtual int StopHeroDialogue() { return 0; }

    // ---- the world's cutscene player ----
    virtual bool HasCutscenePlayer() { return false; }
    virtual bool IsGlobalCutscenePlaying() { return false; }
    // zCCutscene::TryToCancel on the global cutscene; true when it agreed.
    virtual bool TryToCancelGlobalCutscene() { return false; }
    // zCCSCamera::playing.
    virtual bool IsCameraPathPlaying() { return false; }

    // ---- the active camera's vob (zCCamera::activeCam) ----
    // False without an active camera with a vob; else its world position and at axis.
    virtual bool GetActiveCameraPose(float pos[3], float at[3]) {
        (void)pos, (void)at;
        return false;
    }
    // Turns it about the world's up axis, then about its own x axis (degrees).
    virtual void RotateActiveCamera(float worldYDeg, float localXDeg) { (void)worldYDeg, (void)localXDeg; }

    // ---- visual effects ----
    virtual void InitEffectParser() {}
    virtual void ExitEffectParser() {}
    // "BLACK_SCREEN" started on the hero.
    virtual void PlayBlackScreenOnHero() {}
    // oCGame::s_bUsePotionKeys, s_bUseQuickSave; oCItem::s_fGlobalItemZBiasScale.
    virtual void SetGameKeyOptions(int usePotionKeys, int useQuickSave) {
        (void)usePotionKeys, (void)useQuickSave;
    }
    virtual void SetItemZBiasScale(float scale) { (void)scale; }

    // ---- sound ----
    virtual void StopAllSounds() {}
    virtual void PlaySound2D(const zSTRING& name) { (void)name; }

    // ---- videos: CGameManager::PlayVideo; 1 when the video played ----
    virtual int PlayVideo(const zSTRING& fileName) {
        (void)fileName;
        return 0;
    }

    // The installed link; never null (the base when none is installed).
    static oCGameLink& S_Get();
    // Not owned; null returns to the base.
    static void S_SetActive(oCGameLink* link);
};
